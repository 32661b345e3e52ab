/*
 * Replaces the unaligned global operator new and delete with malloc and free, and records the
 * largest size that any thread requests while watching is on. A LargestAllocation holds no state
 * itself: its constructor and destructor switch the shared globals, so two of them must not
 * overlap, as the second would reset the first.
 */
#include "LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargest{0};

void* Allocate(std::size_t size)
{
    if (gWatching.load(std::memory_order_relaxed))
    {
        std::size_t largest = gLargest.load(std::memory_order_relaxed);
        // A failed exchange reloads largest, so a request of 100 stops trying once another thread
        // has stored 200.
        while (size > largest && !gLargest.compare_exchange_weak(largest, size))
        {
        }
    }
    return std::malloc(size ? size : 1);
}

}  // namespace

namespace TarnixTest {

LargestAllocation::LargestAllocation()
{
    // Cleared before watching starts; the other order could wipe a size just recorded by another
    // thread.
    gLargest = 0;
    gWatching = true;
}

LargestAllocation::~LargestAllocation()
{
    gWatching = false;
}

std::size_t LargestAllocation::Bytes() const
{
    return gLargest.load();
}

}  // namespace TarnixTest

void* operator new(std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
