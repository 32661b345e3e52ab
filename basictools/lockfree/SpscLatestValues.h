#pragma once
// SpscLatestValues: the latest float value of each of N keys, between exactly one producer
// thread and one consumer thread, without locks. It is the overflow of a queue of values: when
// the queue is full, later values of a key replace the earlier ones instead of being lost.
//
// - Store writes the key's value, and queues the key when it was not waiting yet: a key waits
//   at most once, so the key ring (N places) never overflows.
// - TakeAll (or TakeUpTo, a bounded share) hands each waiting key with its value to the consumer, in the order the keys began
//   to wait. The consumer unmarks a key before it reads its value: a value stored meanwhile
//   queues the key again (it is then taken once more, never lost).
// - HasPending tells the producer that taken values are still outstanding: a producer that
//   keeps sending to this table while it has any keeps every later value after the earlier
//   ones of its queue.
//
// Threads: Store and HasPending belong to the producer, TakeAll and Clear to the consumer.
// Nothing here allocates, locks or throws once constructed; construct it inside a heap block.

#include "basictools/lockfree/SpscRing.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Meridane {
namespace LockFree {

template <std::size_t N>
class SpscLatestValues
{
public:
    static constexpr std::size_t kNbKeys = N;

    SpscLatestValues() = default;
    SpscLatestValues(const SpscLatestValues&) = delete;
    SpscLatestValues& operator=(const SpscLatestValues&) = delete;

    // Producer: false, nothing stored, for a key not below N.
    bool Store(uint32_t inKey, float inValue)
    {
        if (inKey >= N)
            return false;
        mValues[inKey].store(inValue, std::memory_order_relaxed);
        if (!mWaiting[inKey].exchange(true, std::memory_order_acq_rel))
        {
            mOutstanding.fetch_add(1, std::memory_order_relaxed);
            mKeys.Push(inKey);
        }
        return true;
    }

    // Producer: true while stored values have not all been taken.
    bool HasPending() const { return mOutstanding.load(std::memory_order_acquire) != 0; }

    // Consumer: inTake (key, value) for every key waiting when the call began, oldest first;
    // the number taken.
    template <typename Take>
    std::size_t TakeAll(Take&& inTake)
    {
        return TakeUpTo(N, inTake);
    }

    // Consumer: as TakeAll, for at most inMax keys; the others keep waiting, in their order.
    template <typename Take>
    std::size_t TakeUpTo(std::size_t inMax, Take&& inTake)
    {
        std::size_t count = std::min(mKeys.GetSize(), inMax);
        std::size_t taken = 0;
        uint32_t key = 0;
        for (; count > 0 && mKeys.Pop(key); --count, ++taken)
        {
            mWaiting[key].exchange(false, std::memory_order_acq_rel);
            inTake(key, mValues[key].load(std::memory_order_relaxed));
            mOutstanding.fetch_sub(1, std::memory_order_release);
        }
        return taken;
    }

    // Consumer: every waiting value dropped.
    void Clear()
    {
        TakeAll([](uint32_t, float) {});
    }

private:
    std::atomic<float> mValues[N] = {};
    std::atomic<bool> mWaiting[N] = {};
    std::atomic<uint32_t> mOutstanding{0};
    SpscRing<uint32_t, N> mKeys;
};

}  // namespace LockFree
}  // namespace Meridane
