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

// All 128 slots are reset, not just the first mCount, and mCount itself is left alone, so a caller
// that empties the arpeggiator has to zero it as well.
void CTarnix::ArpeggiatorClearLists()
{
    mArp.mSortedNote.fill(-1);
    mArp.mSortedVelocity.fill(-1);
    mArp.mPlayedNote.fill(-1);
    mArp.mPlayedVelocity.fill(-1);
}

// New settings apply to a running arpeggio without disturbing its lists or position; only a change
// of the on switch empties them. A new mode waits in mMode until the next step takes it over.
void CTarnix::SetArpeggiator(const EngineMessage& message)
{
    mArp.mHold = message.mArpHold;
    if (message.mTempoSync)
    {
        // A positive factor divides the beat and a negative one multiplies it. At tempo 120,
        // factor 4 gives 60000 / 480 = 125 ms per step and factor -2 gives 2 * 60000 / 120 = 1000
        // ms. A tempo of 0 counts as 120, which also avoids dividing by zero.
        const float tempo = message.mTempo == 0.0f ? 120.0f : message.mTempo;
        const float factor = message.mTempoFactor;
        if (factor > 0.0f)
            mArp.mPeriod = 60000.0f / (factor * tempo);
        else if (factor < 0.0f)
            mArp.mPeriod = -factor * 60000.0f / tempo;
        // A factor of 0 has no step rate; the period stays as it was.
    }
    else
    {
        mArp.mPeriod = message.mTime;
    }
    // Fewer than one octave or repeat would play below the pressed notes; one is the least.
    mArp.mOctaves = std::max(message.mArpOctaves, 1);
    mArp.mRepeats = std::max(message.mArpRepeats, 1);
    mArp.mMode = message.mArpMode;

    if (message.mArpOn != mArp.mOn)
    {
        // Switching either way drops the note events still queued and releases all sounding notes,
        // so nothing started by the keyboard or by a step is left hanging when the other takes
        // over.
        mArp.mOn = message.mArpOn;
        mNoteRing.Clear();
        StopNote(-1, 0);
        mArp.mCount = 0;
        ArpeggiatorClearLists();
    }
}

void CTarnix::ArpeggiatorNoteOn(int note, int velocity, bool newChord, int previousKeys)
{
    const bool firstKey = newChord && previousKeys == 0;
    if (firstKey && (mArp.mHold == ArpHold::kOff || mArp.mHold == ArpHold::kLegato))
    {
        // A full period on the clock makes the next ArpeggiatorStep pass its test at once, so the
        // first key sounds without waiting out a step.
        mArp.mTime = mArp.mPeriod;
        mArp.mRestart = 1;
    }
    if (mArp.mHold == ArpHold::kLegato)
    {
        // In legato hold the old chord plays on after its keys are up. The first key of a new
        // chord, pressed with no other key down, replaces it: sounding notes stop before the lists
        // that name them are emptied.
        if (mNotes.mBlocksSinceChordStart == 0 && previousKeys == 0)
        {
            StopNote(-1, 0);
            for (int i = 0; i < mArp.mCount; ++i)
            {
                mArp.mSortedNote[i] = -1;
                mArp.mSortedVelocity[i] = -1;
                mArp.mPlayedNote[i] = -1;
                mArp.mPlayedVelocity[i] = -1;
            }
            mArp.mCount = 0;
        }
        ++mNotes.mBlocksSinceChordStart;
    }

    // A note still (or again) in the lists is held again and keeps its first velocity.
    bool found = false;
    for (int i = 0; i < mArp.mCount; ++i)
    {
        // Released entries are stored negated until the next step, so both signs must match: a
        // released 60 is held as -60 with velocity -100, and pressing it again restores 60 and
        // 100.
        if (Abs(mArp.mSortedNote[i]) == note)
        {
            mArp.mSortedNote[i] = note;
            mArp.mSortedVelocity[i] = Abs(mArp.mSortedVelocity[i]);
            found = true;
        }
        if (Abs(mArp.mPlayedNote[i]) == note)
        {
            mArp.mPlayedNote[i] = note;
            mArp.mPlayedVelocity[i] = Abs(mArp.mPlayedVelocity[i]);
        }
    }
    if (found && mArp.mCount > 0)
        return;

    int position = -1;
    for (int i = 0; i < mArp.mCount; ++i)
    {
        // Comparing absolute values keeps the list ascending even while released entries still
        // wait in it.
        if (Abs(mArp.mSortedNote[i]) > note)
        {
            position = i;
            break;
        }
    }
    if (position >= 0)
    {
        // The index must stay on the note now sounding, or the next step would stop the wrong one.
        // With 60, 64, 67 and index 1, inserting 62 at position 1 moves 64 to 2, and the index
        // follows. In as-played order the index refers to the other list and stays.
        if (mArp.mStepMode != ArpMode::kAsPlayed && mArp.mIndex >= position)
            ++mArp.mIndex;
        // Entries move up by one; a full list pushes its highest entry beyond the count.
        for (int i = std::min(mArp.mCount, kArpeggiatorNotes - 1); i > position; --i)
        {
            mArp.mSortedNote[i] = mArp.mSortedNote[i - 1];
            mArp.mSortedVelocity[i] = mArp.mSortedVelocity[i - 1];
        }
        mArp.mCount = std::min(mArp.mCount + 1, kMaxArpeggiatorCount);
        mArp.mSortedNote[position] = note;
        mArp.mSortedVelocity[position] = velocity;
    }
    else
    {
        const int at = std::min(mArp.mCount, kArpeggiatorNotes - 1);
        mArp.mSortedNote[at] = note;
        mArp.mSortedVelocity[at] = velocity;
        mArp.mCount = std::min(mArp.mCount + 1, kMaxArpeggiatorCount);
    }
    // Both lists share mCount, which was raised just above, so the new note goes into the last
    // counted slot.
    mArp.mPlayedNote[mArp.mCount - 1] = note;
    mArp.mPlayedVelocity[mArp.mCount - 1] = velocity;
}

void CTarnix::ArpeggiatorNoteOff(int note)
{
    // A negative note empties the lists and readies the clock for an immediate restart. It stops
    // no voice itself.
    if (note < 0)
    {
        for (int i = 0; i < mArp.mCount; ++i)
        {
            mArp.mSortedNote[i] = -1;
            mArp.mSortedVelocity[i] = -1;
            mArp.mPlayedNote[i] = -1;
            mArp.mPlayedVelocity[i] = -1;
        }
        mArp.mTime = mArp.mPeriod;
        mArp.mCount = 0;
        mArp.mRestart = 1;
        return;
    }
    // With any hold mode on, lifting a key leaves its note in the pattern.
    if (mArp.mHold != ArpHold::kOff)
        return;
    for (int i = 0; i < mArp.mCount; ++i)
    {
        if (mArp.mSortedNote[i] == note)
        {
            // The entry is only marked, not removed: the next step needs it to stop the note and
            // to correct the index.
            mArp.mSortedNote[i] = -note;
            mArp.mSortedVelocity[i] = -mArp.mSortedVelocity[i];
        }
        if (mArp.mPlayedNote[i] == note)
        {
            mArp.mPlayedNote[i] = -note;
            mArp.mPlayedVelocity[i] = -mArp.mPlayedVelocity[i];
        }
    }
}

void CTarnix::ArpeggiatorStartNote(int note, int velocity)
{
    // Octave shifts can lift a note past the highest one. Such a step is silent, and
    // ArpeggiatorStopNote applies the same limit.
    if (note > kHighestNote)
        return;
    StartNote(note, velocity, mNotes.mChordFirstNote);
}

void CTarnix::ArpeggiatorStopNote(int note)
{
    if (note > kHighestNote)
        return;
    StopNote(note, 0);
}

namespace {
// Removes released entries (note < -1) from one list; the index follows when `tracksIndex`:
// each entry removed at or below the index as it stood before the step moves it down by one.
void Compact(int* notes, int* velocities, int count, int& index, bool tracksIndex, int& remaining)
{
    // Positions refer to the list before removal, so they are compared with the starting index,
    // not the moving one. For 60, -64, 67 with index 1, the index drops to 0 and an upward step
    // then goes on to 67.
    const int before = index;
    int write = 0;
    for (int read = 0; read < count; ++read)
    {
        if (notes[read] < -1)
        {
            if (tracksIndex && read <= before && index > 0)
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
    if (mArp.mCount <= 0)
    {
        mArp.mTime = mArp.mPeriod;
        mArp.mRestart = 1;
        return;
    }
    mArp.mTime += mSmoothing.mMsPerBlock;
    if (!(mArp.mTime > mArp.mPeriod))
        return;
    // The remainder is carried over, so steps keep their average rate although they can only fall
    // on block boundaries.
    mArp.mTime -= mArp.mPeriod;
    // A period shorter than one block gives one step per block.
    if (mArp.mTime > mArp.mPeriod)
        mArp.mTime = mArp.mPeriod > 0.0f ? mArp.mPeriod : 0.0f;

    // This must come before Compact, which discards the negated entries. mOctave still belongs to
    // the previous step: -60 in octave 1 stops note 72.
    for (int i = 0; i < mArp.mCount; ++i)
        if (mArp.mSortedNote[i] < -1)
            ArpeggiatorStopNote(-mArp.mSortedNote[i] + 12 * mArp.mOctave);

    int sortedRemaining = 0, playedRemaining = 0;
    // mStepMode is still the order of the previous step, which tells which list mIndex points
    // into.
    const bool asPlayed = mArp.mStepMode == ArpMode::kAsPlayed;
    Compact(mArp.mSortedNote.data(), mArp.mSortedVelocity.data(), mArp.mCount, mArp.mIndex,
            !asPlayed, sortedRemaining);
    Compact(mArp.mPlayedNote.data(), mArp.mPlayedVelocity.data(), mArp.mCount, mArp.mIndex,
            asPlayed, playedRemaining);
    mArp.mCount = sortedRemaining;

    if (mArp.mCount <= 0)
    {
        mArp.mCount = 0;
        mArp.mRestart = 1;
        return;
    }

    {
        // The previous note is stopped before index, octave and order change, since together they
        // are the only record of what was started.
        const auto& notes = asPlayed ? mArp.mPlayedNote : mArp.mSortedNote;
        if (mArp.mIndex >= 0 && mArp.mIndex < kArpeggiatorNotes && notes[mArp.mIndex] != -1)
            ArpeggiatorStopNote(notes[mArp.mIndex] + 12 * mArp.mOctave);
    }

    mArp.mStepMode = mArp.mMode;
    const bool restarting = mArp.mRestart == 1;
    if (restarting)
    {
        mArp.mIndex = 0;
        mArp.mDirection = 0;
        mArp.mRepeat = 0;
        mArp.mOctave = 0;
    }

    bool wrap = false;
    switch (mArp.mStepMode)
    {
    case ArpMode::kUp:
    case ArpMode::kAsPlayed:
        if (!restarting)
            ++mArp.mIndex;
        if (mArp.mIndex >= mArp.mCount)
        {
            mArp.mIndex = 0;
            wrap = true;
        }
        break;
    // A restart goes from index 0 to -1 and wraps to the last entry in the top octave. This order
    // steps its octaves downwards, so it does its own counting and leaves wrap false.
    case ArpMode::kDown:
        --mArp.mIndex;
        if (mArp.mIndex < 0)
        {
            mArp.mIndex = mArp.mCount - 1;
            if (restarting)
                mArp.mOctave = mArp.mOctaves - 1;
            else
                ++mArp.mRepeat;
            if (mArp.mRepeat >= mArp.mRepeats)
            {
                --mArp.mOctave;
                if (mArp.mOctave < 0)
                    mArp.mOctave = mArp.mOctaves - 1;
                mArp.mRepeat = 0;
            }
        }
        break;
    // The end notes are not doubled: three notes give indices 0, 1, 2, 1, 0, 1. The pass ends on
    // the return to 0, which already plays in the next octave if one is due. With one or two notes
    // the turn lands on 0 directly.
    case ArpMode::kUpDown:
        if (mArp.mDirection == 0)
        {
            if (!restarting)
                ++mArp.mIndex;
            if (mArp.mIndex >= mArp.mCount)
            {
                mArp.mIndex = mArp.mCount - 2;
                mArp.mDirection = 1;
                if (mArp.mIndex <= 0)
                {
                    mArp.mIndex = 0;
                    mArp.mDirection = 0;
                    wrap = true;
                }
            }
        }
        else
        {
            --mArp.mIndex;
            if (mArp.mIndex <= 0)
            {
                mArp.mIndex = 0;
                mArp.mDirection = 0;
                wrap = true;
            }
        }
        break;
    case ArpMode::kRandom:
    {
        const double x = NextGuardedLogistic();
        ++mArp.mRepeat;
        // Adding 0.5 before truncation rounds to the nearest index: four notes and x = 0.5 give 3
        // * 0.5 + 0.5 = 2. Each random step counts as one repeat.
        mArp.mIndex = static_cast<int>((mArp.mCount - 1) * x + 0.5);
        if (mArp.mRepeat >= mArp.mRepeats)
        {
            ++mArp.mOctave;
            if (mArp.mOctave >= mArp.mOctaves)
                mArp.mOctave = 0;
            mArp.mRepeat = 0;
        }
        break;
    }
    default:
        break;
    }
    if (wrap)
    {
        if (!restarting)
            ++mArp.mRepeat;
        // With two repeats and two octaves, the first wrap replays the list in the same octave,
        // and the second resets the count and moves up one. After the top octave it returns to 0.
        if (mArp.mRepeat >= mArp.mRepeats)
        {
            mArp.mRepeat = 0;
            if (!restarting)
                ++mArp.mOctave;
            if (mArp.mOctave >= mArp.mOctaves)
                mArp.mOctave = 0;
        }
    }
    if (mArp.mStepMode >= ArpMode::kUp && mArp.mStepMode <= ArpMode::kAsPlayed)
        mArp.mRestart = 0;

    // The order may have changed with this step.
    const bool stepAsPlayed = mArp.mStepMode == ArpMode::kAsPlayed;
    const auto& notes = stepAsPlayed ? mArp.mPlayedNote : mArp.mSortedNote;
    const auto& velocities = stepAsPlayed ? mArp.mPlayedVelocity : mArp.mSortedVelocity;
    if (mArp.mIndex < 0 || mArp.mIndex >= kArpeggiatorNotes)
        return;
    // A free slot holds -1 and fails the test below, so the step becomes a rest.
    const int note = notes[mArp.mIndex];
    const int velocity = velocities[mArp.mIndex];
    if (note > 0 && velocity > 0)
        ArpeggiatorStartNote(note + 12 * mArp.mOctave, velocity);
}

}  // namespace TarnixEngine
