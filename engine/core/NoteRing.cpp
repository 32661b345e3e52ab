/*
 * Passes note events on in arrival order through two parallel circular arrays, where equal read
 * and write indices mean empty.
 */
#include "engine/core/NoteRing.h"

namespace TarnixEngine {

int NoteRing::Pending() const
{
    int pending = mWrite - mRead;
    // The write index has wrapped: write 2 and read 60 give -58 + 64 = 6.
    if (pending < 0)
        pending += kCapacity;
    return pending;
}

bool NoteRing::Push(int note, int velocity)
{
    // One cell stays unused, since filling it would make the indices equal.
    if (Pending() >= kCapacity - 1)
    {
        if (note != kAllNotesOff)
            return false;
        const int newest = (mWrite + kCapacity - 1) % kCapacity;
        mNote[newest] = note;
        mVelocity[newest] = velocity;
        return true;
    }
    mNote[mWrite] = note;
    mVelocity[mWrite] = velocity;
    mWrite = (mWrite + 1) % kCapacity;
    return true;
}

bool NoteRing::Pop(int& note, int& velocity)
{
    if (IsEmpty())
        return false;
    note = mNote[mRead];
    velocity = mVelocity[mRead];
    mRead = (mRead + 1) % kCapacity;
    return true;
}

void NoteRing::Clear()
{
    for (int i = 0; i < kCapacity; ++i)
    {
        mNote[i] = -1;
        mVelocity[i] = 0;
    }
    mWrite = 0;
    mRead = 0;
}

}  // namespace TarnixEngine
