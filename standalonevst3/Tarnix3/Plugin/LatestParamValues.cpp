#include "standalonevst3/Tarnix3/Plugin/LatestParamValues.h"

namespace Meridane {
namespace Standalone {

bool LatestParamValues::Push(Steinberg::Vst::ParamID inId, double inValue)
{
    if (inId == kFree)
        return false;
    uint32_t slot = (inId * 2654435761u) & (kCapacity - 1);
    for (uint32_t probe = 0; probe < kCapacity; ++probe, slot = (slot + 1) & (kCapacity - 1))
    {
        Entry& entry = mEntries[slot];
        const Steinberg::Vst::ParamID id = entry.mId.load(std::memory_order_relaxed);
        if (id != inId && id != kFree)
            continue;
        entry.mValue.store(inValue, std::memory_order_relaxed);
        if (id == kFree)
            entry.mId.store(inId, std::memory_order_relaxed);
        // Publishes the id and the value with the mark, and the mark with the table's.
        entry.mWaiting.store(true, std::memory_order_release);
        mAnyWaiting.store(true, std::memory_order_release);
        return true;
    }
    mDropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

int LatestParamValues::Drain(int inMaxCount, const Forward& inForward)
{
    // A mark made after this finds the table's set again: a later drain looks for it.
    if (!mAnyWaiting.exchange(false, std::memory_order_acquire))
        return 0;
    int forwarded = 0;
    for (uint32_t visited = 0; visited < kCapacity && forwarded < inMaxCount; ++visited)
    {
        Entry& entry = mEntries[mDrainPosition];
        mDrainPosition = (mDrainPosition + 1) & (kCapacity - 1);
        if (!entry.mWaiting.load(std::memory_order_relaxed) ||
            !entry.mWaiting.exchange(false, std::memory_order_acquire))
            continue;
        // A value pushed after the exchange marks the entry again: it is forwarded (again) by a
        // later drain, so the last value always arrives.
        inForward(entry.mId.load(std::memory_order_relaxed),
                  entry.mValue.load(std::memory_order_relaxed));
        ++forwarded;
    }
    // Stopped at the most it may forward: entries beyond may still wait.
    if (forwarded == inMaxCount)
        mAnyWaiting.store(true, std::memory_order_relaxed);
    return forwarded;
}

}  // namespace Standalone
}  // namespace Meridane
