// The note layer: held notes, voice choice by play mode, stealing, mono priorities and legato,
// glide set-up, key-state notices and the per-voice gate state.
#include "engine/core/CTarnix.h"

#include "engine/interface/NKSHostNotifier.h"

#include <algorithm>

namespace TarnixEngine {

// The listener is optional; without one the notice is dropped and the note layer works the same.
void CTarnix::NotifyKey(int note, bool on)
{
    if (mKeyListener)
        mKeyListener->NotifyHost19(note, on);
}

// Keeps the sequence strictly between 0 and 1. A logistic map that lands on either end stays at 0
// from then on, so the nudged value is also written back as the state for the next draw.
double CTarnix::NextGuardedLogistic()
{
    double x = mLogistic.Next();
    if (x == 0.0)
        x = 0.000001;
    else if (x == 1.0)
        x = 0.999999;
    mLogistic.mX = x;
    return x;
}

// Counts the key, decides whether it opens a new chord, and passes it to the voices or the
// arpeggiator.
void CTarnix::HandleNoteOn(int note, int velocity)
{
    const int previousKeys = mNotes.mKeysHeld;
    ++mNotes.mKeysHeld;
    // Read before a new chord overwrites it, so the first key of a chord glides from the first key
    // of the chord before. After a chord on 60, the keys 64 and 67 pressed together start from 60
    // and 64.
    const int glideSource = mNotes.mChordFirstNote;
    bool newChord = false;
    if (mNotes.mBlocksSinceChordStart > mNotes.mChordWindow)
    {
        mNotes.mChordFirstNote = note;
        mNotes.mBlocksSinceChordStart = 0;
        newChord = true;
    }
    if (!mArp.mOn)
        StartNote(note, velocity, glideSource);
    else
        ArpeggiatorNoteOn(note, velocity, newChord, previousKeys);
}

// A negative note lets go of everything. Otherwise the key count falls, never below 0, and with
// the arpeggiator on the release goes to its list and not directly to a voice.
void CTarnix::HandleNoteOff(int note, int velocity)
{
    if (note < 0)
    {
        mNotes.mKeysHeld = 0;
        // StopNote comes before the arpeggiator is told, because it reads the arpeggiator's sorted
        // notes to send their key-off notices.
        StopNote(-1, 0);
        if (mArp.mOn)
            ArpeggiatorNoteOff(-1);
        return;
    }
    if (mNotes.mKeysHeld > 0)
        --mNotes.mKeysHeld;
    note = std::clamp(note, kLowestNote, kHighestNote);
    if (!mArp.mOn)
        StopNote(note, velocity);
    else
        ArpeggiatorNoteOff(note);
}

// Records the key as held, then finds a voice by play mode. A voice's mNote is positive while its
// key sounds and negative once released, so "below 0" means free throughout. A steal leaves
// mSoundingCount alone, since that voice is already counted; StopNote relies on this to see that
// keys are waiting.
void CTarnix::StartNote(int note, int velocity, int glideSource)
{
    const int playMode = mNotes.mPlayMode;
    int& lastVoice = mNotes.mLastVoice;
    int& heldCount = mNotes.mHeldCount;
    int& soundingCount = mNotes.mSoundingCount;
    int* heldNotes = mNotes.mHeldNotes.data();
    NotifyKey(note, true);
    velocity = std::clamp(velocity, 0, kNoteCount - 1);
    const int count = mVoiceCount;

    // A note already held restarts the first voice that plays it, and nothing else changes.
    {
        int seen = 0;
        // The held list may have holes, so the scan ends after heldCount occupied slots rather
        // than at the first empty one.
        for (int i = 0; i < kHeldNotes && (i == 0 || seen < heldCount); ++i)
        {
            if (heldNotes[i] == -1)
                continue;
            ++seen;
            if (heldNotes[i] == note)
            {
                for (int v = 0; v < count; ++v)
                {
                    if (mVoice[v].mNote == note)
                    {
                        // The voice restarts with the velocity it already had; the new one is not
                        // stored.
                        StartVoice(note, v);
                        break;
                    }
                }
                return;
            }
        }
    }

    for (int i = 0; i < kHeldNotes; ++i)
    {
        if (heldNotes[i] == -1)
        {
            heldNotes[i] = note;
            mNotes.mHeldVelocities[i] = velocity;
            ++heldCount;
            break;
        }
    }

    const float velocityValue = mVelocityTable.mValue[velocity];
    int chosen = -1;
    switch (playMode)
    {
    case PlayMode::kRandom:
    {
        int freeVoices[kMaxVoices];
        int k = 0;
        for (int v = 0; v < count; ++v)
            if (mVoice[v].mNote < 0)
                freeVoices[k++] = v;
        // With four free voices and x = 0.6 the pick is index 2. With none free no voice is
        // chosen: the key stays in the held list without sounding until StopNote can hand it a
        // voice.
        if (k > 0)
        {
            const double x = NextGuardedLogistic();
            int pick = static_cast<int>(k * x);
            if (pick >= k)
                pick = k - 1;
            chosen = freeVoices[pick];
            ++soundingCount;
        }
        break;
    }
    case PlayMode::kPoly:
        // The search starts after the last voice used and reaches that voice last: with four
        // voices and lastVoice 2 the order is 3, 0, 1, 2. If all are busy, the next in the
        // rotation is stolen.
        for (int i = 1; i <= count; ++i)
        {
            const int v = (lastVoice + i) % count;
            if (mVoice[v].mNote < 0)
            {
                chosen = v;
                ++soundingCount;
                break;
            }
        }
        if (chosen < 0)
            chosen = (lastVoice + 1) % count;
        break;
    case PlayMode::kSameNote:
        for (int v = 0; v < count; ++v)
        {
            // Prefers the voice that last played this very note, recognised by the negated number.
            // Failing that, the first free voice is used, and then the highest-numbered one is
            // stolen.
            if (mVoice[v].mNote == -note)
            {
                chosen = v;
                ++soundingCount;
                break;
            }
        }
        if (chosen >= 0)
            break;
        [[fallthrough]];
    case PlayMode::kFirstFree:
        for (int v = 0; v < count; ++v)
        {
            if (mVoice[v].mNote < 0)
            {
                chosen = v;
                ++soundingCount;
                break;
            }
        }
        if (chosen < 0)
            chosen = count - 1;
        break;
    case PlayMode::kMonoLow:
    case PlayMode::kMonoHigh:
    case PlayMode::kMonoLast:
    {
        // In the mono modes all voices play the one note, and the whole stack counts as a single
        // sounding note.
        const bool fresh = soundingCount == 0;
        if (fresh)
        {
            soundingCount = 1;
        }
        else if (playMode == PlayMode::kMonoLow)
        {
            int threshold = mVoice[0].mNote;
            for (int v = 1; v < count; ++v)
                threshold = std::max(threshold, mVoice[v].mNote);
            // With 48 sounding in the low mode, a new 52 returns here. It is already in the held
            // list, so it can take over when 48 is let go.
            if (note > threshold)
                return;
        }
        else if (playMode == PlayMode::kMonoHigh)
        {
            int threshold = mVoice[0].mNote;
            for (int v = 1; v < count; ++v)
                threshold = std::min(threshold, mVoice[v].mNote);
            if (note <= threshold)
                return;
        }
        for (int v = 0; v < count; ++v)
        {
            mVoice[v].mNote = note;
            mVoice[v].mVelocity = velocityValue;
            if (mNotes.mLegatoMode == LegatoMode::kOff || fresh)
                StartVoice(note, v);
            else
                RetargetVoice(note, v);
            // The first note of a phrase starts its glide on its own pitch, so only the notes
            // joined to it are heard gliding.
            if (mNotes.mLegatoMode == LegatoMode::kGlideLegato && fresh)
                mVoice[v].mGlidedNote = static_cast<float>(note);
        }
        lastVoice = 0;
        return;
    }
    default:
        return;
    }

    if (chosen < 0)
        return;
    VoiceState& voice = mVoice[chosen];
    // Note and velocity must be in place before StartVoice, which copies the voice's velocity into
    // its buffer.
    voice.mNote = note;
    voice.mVelocity = velocityValue;
    StartVoice(note, chosen);
    // A source of 0 or below, such as the -1 from RestartHeldKeys, leaves the voice's glide
    // position where it was.
    if (glideSource > 0)
        voice.mGlidedNote = static_cast<float>(glideSource);
    lastVoice = chosen;
}

// Plays the keys saved by SetVoiceCount again. The pending flag falls first, so each saved list is
// used once, and with the arpeggiator on it is dropped.
void CTarnix::RestartHeldKeys()
{
    NoteLayer& notes = mNotes;
    if (!notes.mRestartPending)
        return;
    notes.mRestartPending = false;
    // The arpeggiator plays its own list, which a new voice count leaves as it is.
    if (mArp.mOn)
        return;
    for (int i = 0; i < notes.mRestartCount; ++i)
    {
        // A polyphonic layout takes the voice that played the key again (the rotation goes on
        // after the voice before it): the key goes on where it was, from the level it stands at.
        const int note = notes.mRestartNotes[i];
        for (int v = 0; v < mVoiceCount; ++v)
        {
            if (mVoice[v].mNote == -note && notes.mPlayMode == PlayMode::kPoly)
            {
                // StartNote begins one voice after lastVoice: for voice 0 of 4 this stores 3, and
                // (3 + 1) % 4 is 0 again.
                notes.mLastVoice = (v + mVoiceCount - 1) % mVoiceCount;
                break;
            }
        }
        StartNote(note, notes.mRestartVelocities[i], -1);
    }
    notes.mRestartCount = 0;
}

// Pressure is reset only when no voice holds a sounding note. Target and current value go
// together, so the next note does not fade down from an old pressure.
void CTarnix::ClearPressureWhenSilent()
{
    for (int v = 0; v < kMaxVoices; ++v)
        if (mVoice[v].mNote >= 0)
            return;
    for (VoiceState& voice : mVoice)
    {
        voice.mPressureTarget = 0.0f;
        voice.mPressure = 0.0f;
    }
}

// Negating the note frees the voice yet remembers what it played, which the same-note mode and
// RestartHeldKeys look for. The test for a positive note keeps a second release from flipping the
// sign back.
void CTarnix::ReleaseVoice(int v)
{
    VoiceState& voice = mVoice[v];
    if (voice.mNote > 0)
        voice.mNote = -voice.mNote;
    voice.mGate.mGate = 0;
    voice.mGate.mRetrigger = 0;
    voice.mGate.mReleased = 1;
}

// A negative note stops everything. For a single key, the path depends on whether more keys are
// held than sound.
void CTarnix::StopNote(int note, int /*velocity*/)
{
    const int playMode = mNotes.mPlayMode;
    int& heldCount = mNotes.mHeldCount;
    int& soundingCount = mNotes.mSoundingCount;
    int* heldNotes = mNotes.mHeldNotes.data();
    const int count = mVoiceCount;
    if (note < 0)
    {
        heldCount = 0;
        soundingCount = 0;
        for (int v = 0; v < kMaxVoices; ++v)
            ReleaseVoice(v);
        ClearPressureWhenSilent();
        for (int e = 0; e < mArp.mCount && e < kArpeggiatorNotes; ++e)
        {
            const int entry = mArp.mSortedNote[e];
            if (entry < 0)
                continue;
            // An arpeggiator entry stands for one key per octave: 60 with two octaves sends
            // notices for 60 and 72. Keys past the note range are skipped.
            for (int o = 0; o < mArp.mOctaves; ++o)
                if (entry + 12 * o < kNoteCount)
                    NotifyKey(entry + 12 * o, false);
        }
        for (int i = 0; i < kHeldNotes; ++i)
            heldNotes[i] = -1;
        return;
    }

    NotifyKey(note, false);

    auto removeFromList = [&]() {
        for (int i = 0; i < kHeldNotes; ++i)
        {
            if (heldNotes[i] == note)
            {
                heldNotes[i] = -1;
                if (heldCount > 0)
                    --heldCount;
            }
        }
    };

    // Equal counts mean no held key is waiting for a voice, so the voices of this key can simply
    // be released.
    if (soundingCount == heldCount)
    {
        removeFromList();
        for (int v = 0; v < count; ++v)
        {
            if (mVoice[v].mNote == note)
            {
                ReleaseVoice(v);
                if (soundingCount > 0)
                    --soundingCount;
            }
        }
        ClearPressureWhenSilent();
        return;
    }

    bool playing = false;
    for (int v = 0; v < count; ++v)
        if (mVoice[v].mNote == note)
            playing = true;

    // The key was held but had no voice, having been stolen from or passed over; only the list
    // changes.
    if (!playing)
    {
        removeFromList();
        return;
    }

    // A mono or unison phrase, or a stolen voice: hand the voices to another held note.
    int replacement = -1;
    for (int i = 0; i < kHeldNotes; ++i)
    {
        const int candidate = heldNotes[i];
        if (candidate == note)
        {
            heldNotes[i] = -1;
            continue;
        }
        if (candidate == -1)
            continue;
        bool owned = false;
        for (int v = 0; v < count; ++v)
            if (mVoice[v].mNote == candidate)
                owned = true;
        if (owned)
            continue;
        // Picks among the held keys that no voice plays: with 48 and 55 waiting, the high mode
        // takes 55 and the other modes 48.
        if (replacement == -1 ||
            (playMode == PlayMode::kMonoHigh ? candidate > replacement : candidate < replacement))
            replacement = candidate;
    }
    if (replacement != -1)
    {
        for (int v = 0; v < count; ++v)
            if (mVoice[v].mNote == note)
                RetargetVoice(replacement, v);
    }
    // Only the held count falls. The voices went over to another key, so the number of sounding
    // notes is the same.
    if (heldCount > 0)
        --heldCount;
}

// Begins a note on a voice whose mNote and mVelocity the caller has set: it takes the pitch, draws
// new random values while keeping the previous pair, and opens the gate.
void CTarnix::StartVoice(int note, int v)
{
    VoiceState& voice = mVoice[v];
    voice.mFrequency = kNoteFrequency[std::clamp(note, 0, kNoteCount - 1)];
    std::fill(std::begin(voice.mVelocityBuffer), std::end(voice.mVelocityBuffer), voice.mVelocity);
    voice.mRandom1[0] = voice.mRandom1[1];
    voice.mRandom2[0] = voice.mRandom2[1];
    mRandomPair.Next(voice.mRandom1[1], voice.mRandom2[1]);
    // A voice still gated or marked released must be told to start again, since setting an already
    // open gate to 1 would show no change. A voice with neither flag needs only the gate.
    if (voice.mGate.mGate == 1)
        voice.mGate.mRetrigger = 1;
    if (voice.mGate.mReleased == 1)
        voice.mGate.mRetrigger = 1;
    voice.mGate.mGate = 1;
    voice.mGlideStep = 127.0f / mControls.mGlideSpan;
}

// Moves a voice to another pitch without touching its gate or random values, so the envelopes are
// not retriggered. The velocity is the one stored in the voice: after a hand-over from StopNote,
// that of the key let go.
void CTarnix::RetargetVoice(int note, int v)
{
    VoiceState& voice = mVoice[v];
    voice.mNote = note;
    voice.mFrequency = kNoteFrequency[std::clamp(note, 0, kNoteCount - 1)];
    std::fill(std::begin(voice.mVelocityBuffer), std::end(voice.mVelocityBuffer), voice.mVelocity);
    voice.mGlideStep = 127.0f / mControls.mGlideSpan;
}

}  // namespace TarnixEngine
