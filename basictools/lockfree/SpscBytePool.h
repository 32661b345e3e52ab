#pragma once
// SpscBytePool: the storage of the data blocks that travel beside a SpscRing of ParamData
// records, so that neither thread allocates or frees per block.
//
// The producer takes a contiguous block for each record it pushes (Allocate) and writes the
// bytes there; the consumer, once it has used a record's bytes, gives the storage back
// (ReleaseThrough). Blocks are handed out and given back in the same order as the records in
// the ring, so the pool is itself a ring of bytes: giving back one block also gives back every
// block taken before it. A block never wraps around the end: when the tail is too short, the
// producer skips it and starts again at the front, and the skipped tail comes back with the
// next block that is given back.
//
// Threads: Allocate belongs to the producer, ReleaseThrough to the consumer. The consumer
// publishes its release position with release order once it has read the bytes; the producer
// reads it with acquire before it reuses storage. The bytes themselves reach the consumer
// through the record ring's own release/acquire. No lock, no allocation, no exception.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Meridane {
namespace LockFree {

template <std::size_t Bytes>
class SpscBytePool
{
public:
    static_assert(Bytes > 1, "a pool holds at least one byte");
    static constexpr std::size_t kCapacity = Bytes;

    SpscBytePool() = default;
    SpscBytePool(const SpscBytePool&) = delete;
    SpscBytePool& operator=(const SpscBytePool&) = delete;

    // Producer: a block of inSize contiguous bytes, or null when the pool has no such room
    // now (or inSize is 0: empty records need no storage).
    uint8_t* Allocate(std::size_t inSize)
    {
        if (inSize == 0 || inSize >= Bytes)
            return nullptr;
        const std::size_t read = mRead.load(std::memory_order_acquire);
        std::size_t start = mWrite;
        if (mWrite >= read)
        {
            // Free: [write, end) and [0, read). The front may be used only up to one byte
            // before the read position, so that write == read keeps meaning "empty".
            if (Bytes - mWrite < inSize)
            {
                if (inSize >= read)
                    return nullptr;
                start = 0;
            }
        }
        else if (read - mWrite <= inSize)
        {
            return nullptr;
        }
        mWrite = start + inSize;
        return &mStorage[start];
    }

    // Consumer: gives back the block at inData of inSize bytes and every block taken before
    // it. A null block (an empty record) gives back nothing.
    void ReleaseThrough(const void* inData, std::size_t inSize)
    {
        if (inData == nullptr)
            return;
        const auto* bytes = static_cast<const uint8_t*>(inData);
        if (bytes < mStorage || bytes + inSize > mStorage + Bytes)
            return;
        mRead.store(static_cast<std::size_t>(bytes - mStorage) + inSize, std::memory_order_release);
    }

    // True when the block lies in this pool's storage.
    bool Owns(const void* inData) const
    {
        const auto* bytes = static_cast<const uint8_t*>(inData);
        return bytes >= mStorage && bytes < mStorage + Bytes;
    }

private:
    std::size_t mWrite = 0;  // producer only
    alignas(64) std::atomic<std::size_t> mRead{0};
    alignas(64) uint8_t mStorage[Bytes];
};

}  // namespace LockFree
}  // namespace Meridane
