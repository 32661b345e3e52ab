/*
 * Replaces global operator new and delete so that allocations made through them raise one atomic
 * counter. Releases do not lower it, so a test compares two readings taken around the code it
 * examines.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> gAllocations{0};

void* Allocate(std::size_t size)
{
    ++gAllocations;
    // malloc may return null for size 0, which the throwing forms would report as bad_alloc.
    return std::malloc(size ? size : 1);
}
}  // namespace

long TarnixTest::AllocationCount()
{
    return gAllocations.load();
}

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
