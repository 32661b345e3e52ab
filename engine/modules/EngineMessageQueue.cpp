/*
 * Passes messages between two threads through a ring of atomic words whose values show whether a
 * slot is taken. The sides share no counter; each moves its own index after finishing a slot.
 */
#include "engine/modules/EngineMessageQueue.h"

#include <cstddef>

namespace TarnixEngine {

EngineMessageQueue::EngineMessageQueue(int count)
    : mCount(count < 0 ? 0 : (count > kMaxCount ? kMaxCount : count))
{
    for (std::atomic<int32_t>& entry : mEntries)
        entry.store(kEmpty, std::memory_order_relaxed);
}

bool EngineMessageQueue::Push(const int32_t message[kWords])
{
    if (mCount == 0)
        return false;
    // A word equal to kEmpty would look unwritten to Pop and block the ring at this slot.
    for (int w = 0; w < kWords; ++w)
        if (message[w] == kEmpty)
            return false;
    std::atomic<int32_t>* slot = &mEntries[static_cast<size_t>(mWriteIndex) * kWords];
    for (int w = 0; w < kWords; ++w)
        if (slot[w].load(std::memory_order_acquire) != kEmpty)
            return false;
    for (int w = 0; w < kWords; ++w)
        slot[w].store(message[w], std::memory_order_release);
    mWriteIndex = (mWriteIndex + 1) % mCount;
    return true;
}

bool EngineMessageQueue::Pop(int32_t message[kWords])
{
    if (mCount == 0)
        return false;
    std::atomic<int32_t>* slot = &mEntries[static_cast<size_t>(mReadIndex) * kWords];
    // The words are copied first, so a half-written message is left in place and the caller's
    // array stays untouched.
    int32_t copy[kWords];
    for (int w = 0; w < kWords; ++w)
    {
        copy[w] = slot[w].load(std::memory_order_acquire);
        if (copy[w] == kEmpty)
            return false;
    }
    for (int w = 0; w < kWords; ++w)
    {
        message[w] = copy[w];
        slot[w].store(kEmpty, std::memory_order_release);
    }
    mReadIndex = (mReadIndex + 1) % mCount;
    return true;
}

}  // namespace TarnixEngine
