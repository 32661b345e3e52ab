/*
 * Replaces the unaligned forms of the global operator new and delete with malloc and free, and
 * counts each request in a variable that belongs to the requesting thread. ThreadAllocationCount
 * reads the caller's own variable, so a test takes the difference between two calls on the thread
 * it measures.
 */
#include "tests/jucemeridanelib/Midi/ThreadAllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local long tAllocations = 0;

void* Allocate(std::size_t size)
{
    ++tAllocations;
    // malloc(0) may return null, which the throwing forms would report as bad_alloc.
    return std::malloc(size ? size : 1);
}
}  // namespace

long TarnixTest::ThreadAllocationCount()
{
    return tAllocations;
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
