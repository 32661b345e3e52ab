#pragma once
// The queues that carry parameter changes between the wrapper's threads.
//
// ControllerQueue (FakeHostVST3.h) is the foundation's one-producer, one-consumer ring
// (basictools/lockfree/SpscRing.h); a push into a full ring is dropped.
//
// PendingParameterChanges: the latest value of every parameter id below its capacity, waiting
// for the render thread. A change replaces a pending change of the same id, so a burst of edits
// between two blocks never loses the newest value and every parameter can have one pending.
// Producers: any non-real-time thread through Push (the producers share a mutex among
// themselves), or the one real-time thread through PushFromRenderThread while no other thread
// pushes. Consumer: one thread (Drain), lock-free.
//
// OutputChangeQueue: every (id, value) the processor wrote, in order, from the render thread
// (the one producer) to the timer (the one consumer); sized at construction, it holds at most
// its capacity and drops a change that finds it full. Neither side locks or allocates.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Ambrel {

class PendingParameterChanges
{
public:
    explicit PendingParameterChanges(uint32_t inCapacity)
        : mCapacity(inCapacity),
          mValues(new std::atomic<double>[inCapacity]),
          mDirty(new std::atomic<bool>[inCapacity]),
          mIds(new uint32_t[inCapacity + 1])
    {
        for (uint32_t i = 0; i < inCapacity; ++i)
        {
            mValues[i].store(0.0);
            mDirty[i].store(false);
        }
    }

    uint32_t GetCapacity() const { return mCapacity; }

    // False for an id at or above the capacity.
    bool Push(uint32_t inId, double inValue)
    {
        std::lock_guard<std::mutex> lock(mProducers);
        return PushFromRenderThread(inId, inValue);
    }
    bool PushFromRenderThread(uint32_t inId, double inValue)
    {
        if (inId >= mCapacity)
            return false;
        mValues[inId].store(inValue, std::memory_order_release);
        if (mDirty[inId].exchange(true, std::memory_order_acq_rel))
            return true;  // already waiting: the consumer reads the new value
        const uint64_t write = mWrite.load(std::memory_order_relaxed);
        mIds[write] = inId;
        mWrite.store((write + 1) % (mCapacity + 1), std::memory_order_release);
        return true;
    }

    // Hands every pending (id, value) to inApply, oldest id first.
    template <typename Apply>
    void Drain(Apply&& inApply)
    {
        uint64_t read = mRead.load(std::memory_order_relaxed);
        while (read != mWrite.load(std::memory_order_acquire))
        {
            const uint32_t id = mIds[read];
            read = (read + 1) % (mCapacity + 1);
            mRead.store(read, std::memory_order_release);
            mDirty[id].exchange(false, std::memory_order_acq_rel);
            inApply(id, mValues[id].load(std::memory_order_acquire));
        }
    }

private:
    const uint32_t mCapacity;
    std::unique_ptr<std::atomic<double>[]> mValues;
    std::unique_ptr<std::atomic<bool>[]> mDirty;
    std::unique_ptr<uint32_t[]> mIds;  // each id at most once: capacity + 1 slots never fill
    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
    std::mutex mProducers;
};

class OutputChangeQueue
{
public:
    explicit OutputChangeQueue(uint32_t inCapacity)
        : mCells(inCapacity + 1ull), mSlots(new Change[inCapacity + 1ull])
    {
    }

    // Producer: false, nothing queued, when full.
    bool Push(uint32_t inId, double inValue)
    {
        const uint64_t write = mWrite.load(std::memory_order_relaxed);
        const uint64_t next = (write + 1) % mCells;
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        mSlots[write] = {inId, inValue};
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    // Consumer: hands every queued (id, value) to inApply, oldest first.
    template <typename Apply>
    void Drain(Apply&& inApply)
    {
        uint64_t read = mRead.load(std::memory_order_relaxed);
        while (read != mWrite.load(std::memory_order_acquire))
        {
            const Change change = mSlots[read];
            read = (read + 1) % mCells;
            mRead.store(read, std::memory_order_release);
            inApply(change.mId, change.mValue);
        }
    }

private:
    struct Change
    {
        uint32_t mId = 0;
        double mValue = 0.0;
    };
    const uint64_t mCells;
    std::unique_ptr<Change[]> mSlots;
    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
};

}  // namespace Ambrel
