// The arpeggiator: two note lists (sorted and as played), a block-accurate step clock and the
// five play orders, playing through StartNote and StopNote like the keyboard does.
#include "engine/core/CTarnix.h"

#include <algorithm>

namespace TarnixEngine {

namespace {
int Abs(int x)
{
    return x < 0 ? -x : x;
}
}  // namespace

void CTarnix::ArpeggiatorClearLists()
{
    for (int i = 0; i < kArpeggiatorNotes; ++i)
    {
        mArpSortedNote[i] = -1;
        mArpSortedVelocity[i] = -1;
        mArpPlayedNote[i] = -1;
        mArpPlayedVelocity[i] = -1;
    }
}

void CTarnix::SetArpeggiator(const EngineMessage& message)
{
    mArpHold = message.mArpHold;
    if (message.mTempoSync)
    {
        const float tempo = message.mTempo == 0.0f ? 120.0f : message.mTempo;
        const float factor = message.mTempoFactor;
        if (factor > 0.0f)
            mArpPeriod = 60000.0f / (factor * tempo);
        else if (factor < 0.0f)
            mArpPeriod = -factor * 60000.0f / tempo;
        // A factor of 0 has no step rate; the period stays as it was.
    }
    else
    {
        mArpPeriod = message.mTime;
    }
    // Fewer than one octave or repeat would play below the pressed notes; one is the least.
    mArpOctaves = std::max(message.mArpOctaves, 1);
    mArpRepeats = std::max(message.mArpRepeats, 1);
    mArpMode = message.mArpMode;

    if (message.mArpOn != mArpOn)
    {
        mArpOn = message.mArpOn;
        mNoteRing.Clear();
        StopNote(-1, 0, mPlayMode, mLastVoice, mHeldCount, mSoundingCount, mHeldNotes);
        mArpCount = 0;
        ArpeggiatorClearLists();
    }
}

void CTarnix::ArpeggiatorNoteOn(int note, int velocity, bool newChord, int previousKeys)
{
    const bool firstKey = newChord && previousKeys == 0;
    if (firstKey && (mArpHold == ArpHold::kOff || mArpHold == ArpHold::kLegato))
    {
        mArpTime = mArpPeriod;
        mArpRestart = 1;
    }
    if (mArpHold == ArpHold::kLegato)
    {
        if (mBlocksSinceChordStart == 0 && previousKeys == 0)
        {
            StopNote(-1, 0, mPlayMode, mLastVoice, mHeldCount, mSoundingCount, mHeldNotes);
            for (int i = 0; i < mArpCount; ++i)
            {
                mArpSortedNote[i] = -1;
                mArpSortedVelocity[i] = -1;
                mArpPlayedNote[i] = -1;
                mArpPlayedVelocity[i] = -1;
            }
            mArpCount = 0;
        }
        ++mBlocksSinceChordStart;
    }

    // A note still (or again) in the lists is held again and keeps its first velocity.
    bool found = false;
    for (int i = 0; i < mArpCount; ++i)
    {
        if (Abs(mArpSortedNote[i]) == note)
        {
            mArpSortedNote[i] = note;
            mArpSortedVelocity[i] = Abs(mArpSortedVelocity[i]);
            found = true;
        }
        if (Abs(mArpPlayedNote[i]) == note)
        {
            mArpPlayedNote[i] = note;
            mArpPlayedVelocity[i] = Abs(mArpPlayedVelocity[i]);
        }
    }
    if (found && mArpCount > 0)
        return;

    int position = -1;
    for (int i = 0; i < mArpCount; ++i)
    {
        if (Abs(mArpSortedNote[i]) > note)
        {
            position = i;
            break;
        }
    }
    if (position >= 0)
    {
        if (mArpStepMode != ArpMode::kAsPlayed && mArpIndex >= position)
            ++mArpIndex;
        // Entries move up by one; a full list pushes its highest entry beyond the count.
        for (int i = std::min(mArpCount, kArpeggiatorNotes - 1); i > position; --i)
        {
            mArpSortedNote[i] = mArpSortedNote[i - 1];
            mArpSortedVelocity[i] = mArpSortedVelocity[i - 1];
        }
        mArpCount = std::min(mArpCount + 1, kMaxArpeggiatorCount);
        mArpSortedNote[position] = note;
        mArpSortedVelocity[position] = velocity;
    }
    else
    {
        const int at = std::min(mArpCount, kArpeggiatorNotes - 1);
        mArpSortedNote[at] = note;
        mArpSortedVelocity[at] = velocity;
        mArpCount = std::min(mArpCount + 1, kMaxArpeggiatorCount);
    }
    mArpPlayedNote[mArpCount - 1] = note;
    mArpPlayedVelocity[mArpCount - 1] = velocity;
}

void CTarnix::ArpeggiatorNoteOff(int note)
{
    if (note < 0)
    {
        for (int i = 0; i < mArpCount; ++i)
        {
            mArpSortedNote[i] = -1;
            mArpSortedVelocity[i] = -1;
            mArpPlayedNote[i] = -1;
            mArpPlayedVelocity[i] = -1;
        }
        mArpTime = mArpPeriod;
        mArpCount = 0;
        mArpRestart = 1;
        return;
    }
    if (mArpHold != ArpHold::kOff)
        return;
    for (int i = 0; i < mArpCount; ++i)
    {
        if (mArpSortedNote[i] == note)
        {
            mArpSortedNote[i] = -note;
            mArpSortedVelocity[i] = -mArpSortedVelocity[i];
        }
        if (mArpPlayedNote[i] == note)
        {
            mArpPlayedNote[i] = -note;
            mArpPlayedVelocity[i] = -mArpPlayedVelocity[i];
        }
    }
}

void CTarnix::ArpeggiatorStartNote(int note, int velocity)
{
    if (note > kHighestNote)
        return;
    StartNote(note, velocity, mPlayMode, mLastVoice, mHeldCount, mSoundingCount, mHeldNotes,
              mChordFirstNote);
}

void CTarnix::ArpeggiatorStopNote(int note)
{
    if (note > kHighestNote)
        return;
    StopNote(note, 0, mPlayMode, mLastVoice, mHeldCount, mSoundingCount, mHeldNotes);
}

namespace {
// Removes released entries (note < -1) from one list; the index follows when `tracksIndex`.
void Compact(int* notes, int* velocities, int count, int& index, bool tracksIndex, int& remaining)
{
    int write = 0;
    for (int read = 0; read < count; ++read)
    {
        if (notes[read] < -1)
        {
            if (tracksIndex && read <= index && index > 0)
                --index;
            continue;
        }
        notes[write] = notes[read];
        velocities[write] = velocities[read];
        ++write;
    }
    for (int i = write; i < count; ++i)
    {
        notes[i] = -1;
        velocities[i] = -1;
    }
    remaining = write;
}
}  // namespace

void CTarnix::ArpeggiatorStep()
{
    if (mArpCount <= 0)
    {
        mArpTime = mArpPeriod;
        mArpRestart = 1;
        return;
    }
    mArpTime += mMsPerBlock;
    if (!(mArpTime > mArpPeriod))
        return;
    mArpTime -= mArpPeriod;
    // A period shorter than one block gives one step per block.
    if (mArpTime > mArpPeriod)
        mArpTime = mArpPeriod > 0.0f ? mArpPeriod : 0.0f;

    for (int i = 0; i < mArpCount; ++i)
        if (mArpSortedNote[i] < -1)
            ArpeggiatorStopNote(-mArpSortedNote[i] + 12 * mArpOctave);

    int sortedRemaining = 0, playedRemaining = 0;
    const bool asPlayed = mArpStepMode == ArpMode::kAsPlayed;
    Compact(mArpSortedNote, mArpSortedVelocity, mArpCount, mArpIndex, !asPlayed, sortedRemaining);
    Compact(mArpPlayedNote, mArpPlayedVelocity, mArpCount, mArpIndex, asPlayed, playedRemaining);
    mArpCount = sortedRemaining;

    if (mArpCount <= 0)
    {
        mArpCount = 0;
        mArpRestart = 1;
        return;
    }

    {
        const int* notes = mArpStepMode == ArpMode::kAsPlayed ? mArpPlayedNote : mArpSortedNote;
        if (mArpIndex >= 0 && mArpIndex < kArpeggiatorNotes && notes[mArpIndex] != -1)
            ArpeggiatorStopNote(notes[mArpIndex] + 12 * mArpOctave);
    }

    mArpStepMode = mArpMode;
    const bool restarting = mArpRestart == 1;
    if (restarting)
    {
        mArpIndex = 0;
        mArpDirection = 0;
        mArpRepeat = 0;
        mArpOctave = 0;
    }

    bool wrap = false;
    switch (mArpStepMode)
    {
    case ArpMode::kUp:
    case ArpMode::kAsPlayed:
        if (!restarting)
            ++mArpIndex;
        if (mArpIndex >= mArpCount)
        {
            mArpIndex = 0;
            wrap = true;
        }
        break;
    case ArpMode::kDown:
        --mArpIndex;
        if (mArpIndex < 0)
        {
            mArpIndex = mArpCount - 1;
            if (restarting)
                mArpOctave = mArpOctaves - 1;
            else
                ++mArpRepeat;
            if (mArpRepeat >= mArpRepeats)
            {
                --mArpOctave;
                if (mArpOctave < 0)
                    mArpOctave = mArpOctaves - 1;
                mArpRepeat = 0;
            }
        }
        break;
    case ArpMode::kUpDown:
        if (mArpDirection == 0)
        {
            if (!restarting)
                ++mArpIndex;
            if (mArpIndex >= mArpCount)
            {
                mArpIndex = mArpCount - 2;
                mArpDirection = 1;
                if (mArpIndex <= 0)
                {
                    mArpIndex = 0;
                    mArpDirection = 0;
                    wrap = true;
                }
            }
        }
        else
        {
            --mArpIndex;
            if (mArpIndex <= 0)
            {
                mArpIndex = 0;
                mArpDirection = 0;
                wrap = true;
            }
        }
        break;
    case ArpMode::kRandom:
    {
        const double x = NextGuardedLogistic();
        ++mArpRepeat;
        mArpIndex = static_cast<int>((mArpCount - 1) * x + 0.5);
        if (mArpRepeat >= mArpRepeats)
        {
            ++mArpOctave;
            if (mArpOctave >= mArpOctaves)
                mArpOctave = 0;
            mArpRepeat = 0;
        }
        break;
    }
    default: break;
    }
    if (wrap)
    {
        if (!restarting)
            ++mArpRepeat;
        if (mArpRepeat >= mArpRepeats)
        {
            mArpRepeat = 0;
            if (!restarting)
                ++mArpOctave;
            if (mArpOctave >= mArpOctaves)
                mArpOctave = 0;
        }
    }
    if (mArpStepMode >= ArpMode::kUp && mArpStepMode <= ArpMode::kAsPlayed)
        mArpRestart = 0;

    const int* notes = mArpStepMode == ArpMode::kAsPlayed ? mArpPlayedNote : mArpSortedNote;
    const int* velocities =
        mArpStepMode == ArpMode::kAsPlayed ? mArpPlayedVelocity : mArpSortedVelocity;
    if (mArpIndex < 0 || mArpIndex >= kArpeggiatorNotes)
        return;
    const int note = notes[mArpIndex];
    const int velocity = velocities[mArpIndex];
    if (note > 0 && velocity > 0)
        ArpeggiatorStartNote(note + 12 * mArpOctave, velocity);
}

}  // namespace TarnixEngine
