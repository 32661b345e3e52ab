#pragma once
// The engine's one way to allocate: set-up code (Init, a sample-rate change) asks here and gets
// a null pointer, never an exception, when memory runs out, so that it can free what it holds
// and report the failure (Init returns 1). Arrays and objects come value-initialised: numbers
// zeroed, classes default-constructed. Never called on the per-block path.

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

namespace TarnixEngine {

template <typename T>
std::unique_ptr<T[]> AllocateArray(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// From this size on, a zeroed array is a mapping of its own.
constexpr size_t kMappedZeroedBytes = 64 * 1024;

// Frees what AllocateZeroedArray gave: its mapping (of mMappedBytes), or calloc's block.
struct ZeroedDeleter
{
    size_t mMappedBytes = 0;
    void operator()(void* memory) const
    {
        if (mMappedBytes != 0)
            ::munmap(memory, mMappedBytes);
        else
            std::free(memory);
    }
};
template <typename T>
using ZeroedArray = std::unique_ptr<T[], ZeroedDeleter>;

// A zeroed array of numbers, for long buffers that may never be written (the delay lines:
// seconds of audio). From kMappedZeroedBytes on it is a mapping of its own, which the system
// hands over as untouched zero pages: they take no resident memory and cost nothing until
// written, so an engine that is set up but never plays (an instance a host only created, or the
// controller's value-text engine) holds none of it. (calloc gives such pages only while it takes
// a block from the system: a block of a size freed before, as a sample-rate change frees the
// old lines, comes from its heap, and it clears that by writing every page.) Shorter arrays come
// from calloc.
template <typename T>
ZeroedArray<T> AllocateZeroedArray(size_t count)
{
    static_assert(std::is_arithmetic_v<T>, "numbers only: zero bytes are their zero");
    if (count > std::numeric_limits<size_t>::max() / sizeof(T))
        return ZeroedArray<T>();
    const size_t bytes = count * sizeof(T);
    if (bytes < kMappedZeroedBytes)
        return ZeroedArray<T>(static_cast<T*>(std::calloc(count, sizeof(T))), ZeroedDeleter());
    void* memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return ZeroedArray<T>();
    return ZeroedArray<T>(static_cast<T*>(memory), ZeroedDeleter{bytes});
}

template <typename T>
std::unique_ptr<T> AllocateObject()
{
    return std::unique_ptr<T>(new (std::nothrow) T());
}

}  // namespace TarnixEngine
