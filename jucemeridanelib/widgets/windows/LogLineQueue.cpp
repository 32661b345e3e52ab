/*
 * Implements the writing half of a ring of numbered slots; the reading half is the Drain template
 * in the header. A slot whose number equals a queue position is free for that position, and
 * position + 1 marks it written. Drain then stores position + capacity, which frees the slot for
 * the next lap. Push claims a run by advancing mEnqueue, fills it and publishes it.
 */
#include "jucemeridanelib/widgets/windows/LogLineQueue.h"

#include <algorithm>
#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

std::size_t NextPowerOfTwo(std::size_t value)
{
    std::size_t power = 1;
    while (power < value)
        power <<= 1;
    return power;
}

}  // namespace

LogLineQueue::LogLineQueue(std::size_t slots)
    : mSlots(new Slot[NextPowerOfTwo(std::max(slots, kMaxSlotsPerLine))]),
      mMask(NextPowerOfTwo(std::max(slots, kMaxSlotsPerLine)) - 1)
{
    // Slot i starts as free for position i, the first lap's numbering.
    for (std::size_t i = 0; i <= mMask; ++i)
        mSlots[i].mSequence.store(i, std::memory_order_relaxed);
    mAssembly.reserve(kSlotText * kMaxSlotsPerLine);
}

bool LogLineQueue::Push(std::string_view line)
{
    // Rounds up: 233 bytes need 2 slots. An empty line still takes one, so it reaches the reader.
    const std::size_t needed = std::max<std::size_t>(1, (line.size() + kSlotText - 1) / kSlotText);
    const std::size_t count = std::min(needed, kMaxSlotsPerLine);
    const std::size_t length = std::min(line.size(), count * kSlotText);

    std::uint64_t position = mEnqueue.load(std::memory_order_relaxed);
    for (;;)
    {
        // The slots are freed in queue order: when the last one of the run is free, so are the
        // ones before it.
        const std::uint64_t last = position + count - 1;
        const std::uint64_t sequence =
            mSlots[last & mMask].mSequence.load(std::memory_order_acquire);
        // Negative: the slot still belongs to the previous lap, so the ring is full. Positive:
        // another writer has already claimed this position, so ours is stale.
        const auto difference = static_cast<std::int64_t>(sequence - last);
        if (difference == 0)
        {
            // A failed exchange reloads position, and the loop checks the room again from there.
            if (mEnqueue.compare_exchange_weak(position, position + count,
                                               std::memory_order_relaxed))
                break;
        }
        else if (difference < 0)
        {
            mDropped.fetch_add(1, std::memory_order_relaxed);
            return false;
        }
        else
        {
            position = mEnqueue.load(std::memory_order_relaxed);
        }
    }

    for (std::size_t i = 0; i < count; ++i)
    {
        Slot& slot = mSlots[(position + i) & mMask];
        const std::size_t offset = i * kSlotText;
        const std::size_t bytes = std::min(kSlotText, length - offset);
        std::memcpy(slot.mText.data(), line.data() + offset, bytes);
        slot.mLength = static_cast<std::uint16_t>(bytes);
        slot.mContinues = i + 1 < count;
    }
    // Last to first: the reader waits at the first slot, which makes the whole line visible.
    for (std::size_t i = count; i-- > 0;)
        mSlots[(position + i) & mMask].mSequence.store(position + i + 1, std::memory_order_release);
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
