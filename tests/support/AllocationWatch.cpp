/*
 * Routes the replaced operator new forms through one malloc-based function that updates a
 * program-wide count, a per-thread count and, while a LargestAllocation lives, a maximum. That
 * flag and maximum are global, so watches must not overlap: a second one resets the first's
 * maximum.
 */
#include "tests/support/AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> gAllocations{0};
thread_local long tAllocations = 0;
std::atomic<bool> gWatchingLargest{false};
std::atomic<std::size_t> gLargest{0};

void* Allocate(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    ++tAllocations;
    if (gWatchingLargest.load(std::memory_order_relaxed))
    {
        std::size_t largest = gLargest.load(std::memory_order_relaxed);
        // A failed exchange reloads largest: with 64 held, a request of 100 retries if another
        // thread stores 80 first, but stops if it stores 128.
        while (size > largest && !gLargest.compare_exchange_weak(largest, size))
        {
        }
    }
    // malloc(0) may return null, which the throwing forms would report as bad_alloc.
    return std::malloc(size ? size : 1);
}

}  // namespace

namespace TarnixTest {

long AllocationCount()
{
    return gAllocations.load();
}

long ThreadAllocationCount()
{
    return tAllocations;
}

LargestAllocation::LargestAllocation()
{
    // Cleared before the flag rises, so no request recorded under this watch is wiped.
    gLargest = 0;
    gWatchingLargest = true;
}

LargestAllocation::~LargestAllocation()
{
    gWatchingLargest = false;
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
