#pragma once
// SpscRing: a fixed-capacity ring between exactly one producer thread and one consumer thread,
// without locks, in the manner of juce::AbstractFifo.
//
// - N elements fit: the ring has N + 1 cells and one always stays free, so "write == read"
//   means empty and "write + 1 == read" (modulo N + 1) means full.
// - The write index and the read index live on different 64-byte lines, so the two threads do
//   not share a cache line for their own index.
// - Push copies the element into its cell before it publishes the write index (release);
//   Pop copies the cell out before it publishes the read index (release); each side reads the
//   other side's index with acquire. Cells are copied by value.
//
// Threads: Push, IsFull and GetWriteMark belong to the producer; Pop, Peek, Clear, CountUpTo
// and IsEmpty to the consumer. GetSize may be asked from either side and is then exact only
// for that side's own view. Nothing here allocates, locks or throws once constructed; the
// cells live inside the object (construct big rings inside a heap block).

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Meridane {
namespace LockFree {

template <typename T, std::size_t N>
class SpscRing
{
public:
    static_assert(N > 0, "a ring holds at least one element");
    static constexpr std::size_t kCapacity = N;
    static constexpr uint64_t kNbCells = N + 1;

    SpscRing() = default;
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    // Producer: false, nothing written, when the ring already holds N elements.
    bool Push(const T& inElement)
    {
        const uint64_t write = mWrite.load(std::memory_order_relaxed);
        const uint64_t next = Next(write);
        if (next == mRead.load(std::memory_order_acquire))
            return false;
        mCells[write] = inElement;
        mWrite.store(next, std::memory_order_release);
        return true;
    }

    // Consumer: false, outElement untouched, when the ring is empty.
    bool Pop(T& outElement)
    {
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return false;
        outElement = mCells[read];
        mRead.store(Next(read), std::memory_order_release);
        return true;
    }

    // Consumer: the oldest element without taking it; null when empty.
    const T* Peek() const
    {
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        if (read == mWrite.load(std::memory_order_acquire))
            return nullptr;
        return &mCells[read];
    }

    // Consumer: drops everything the producer has published so far (read = write).
    void Clear() { mRead.store(mWrite.load(std::memory_order_acquire), std::memory_order_release); }

    bool IsEmpty() const
    {
        return mRead.load(std::memory_order_acquire) == mWrite.load(std::memory_order_acquire);
    }
    bool IsFull() const
    {
        return Next(mWrite.load(std::memory_order_acquire)) ==
               mRead.load(std::memory_order_acquire);
    }
    std::size_t GetSize() const
    {
        const uint64_t write = mWrite.load(std::memory_order_acquire);
        const uint64_t read = mRead.load(std::memory_order_acquire);
        return static_cast<std::size_t>((write + kNbCells - read) % kNbCells);
    }

    // Producer: the position the next pushed element will take. A consumer given this mark
    // later can drop exactly what was pushed before it (CountUpTo).
    uint64_t GetWriteMark() const { return mWrite.load(std::memory_order_relaxed); }

    // Consumer: how many elements lie between the read position and a mark taken by the
    // producer; 0 when the consumer has already passed the mark.
    std::size_t CountUpTo(uint64_t inMark) const
    {
        if (inMark >= kNbCells)
            return 0;
        const uint64_t read = mRead.load(std::memory_order_relaxed);
        const uint64_t available =
            (mWrite.load(std::memory_order_acquire) + kNbCells - read) % kNbCells;
        const uint64_t distance = (inMark + kNbCells - read) % kNbCells;
        return distance <= available ? static_cast<std::size_t>(distance) : 0;
    }

private:
    static uint64_t Next(uint64_t inIndex) { return inIndex + 1 == kNbCells ? 0 : inIndex + 1; }

    alignas(64) std::atomic<uint64_t> mWrite{0};
    alignas(64) std::atomic<uint64_t> mRead{0};
    alignas(64) T mCells[kNbCells] = {};
};

}  // namespace LockFree
}  // namespace Meridane
