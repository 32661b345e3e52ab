#pragma once
// LargeObject<T>: one object of several megabytes that a real-time thread shares, in memory
// mapped apart from the heap.
//
// What making such an object costs is mostly its pages: the kernel maps and zeroes each 4 KB
// page when it is first written, a fault per page. Here the mapping starts on a 2 MB boundary
// and the whole 2 MB pages inside the object's first `writtenBytes` (the part its constructor
// writes) are asked for as transparent huge pages, one fault each where the system grants them
// (an ordinary page each otherwise). Pages past that stay ordinary, so a part that construction
// leaves untouched takes no memory until it is used.
//
//   LargeObject<ProcessDataQueues> queues(offsetof(ProcessDataQueues, mMessageInputData));
//   queues->mParamInputQueue[0] ...
//
// T is default-initialised in zeroed memory. A mapping the system refuses throws std::bad_alloc,
// as `new` would. Not copyable; the object lives as long as its holder.

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace Meridane {

template <class T>
class LargeObject
{
public:
    static constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;
    static_assert(alignof(T) <= kHugePageBytes, "the mapping's start is the object's");

    explicit LargeObject(std::size_t writtenBytes = sizeof(T))
    {
        // One huge page more than needed, so that a 2 MB boundary lies inside; what lies
        // before and after the aligned span is given back at once.
        const std::size_t span = RoundUp(sizeof(T), kPageBytes);
        const std::size_t mapped = span + kHugePageBytes;
        void* raw =
            ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED)
            throw std::bad_alloc();
        const auto rawStart = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t start = RoundUp(rawStart, kHugePageBytes);
        if (start > rawStart)
            ::munmap(raw, start - rawStart);
        if (rawStart + mapped > start + span)
            ::munmap(reinterpret_cast<void*>(start + span), rawStart + mapped - (start + span));
        mMemory = reinterpret_cast<void*>(start);
        mBytes = span;
        const std::size_t huge =
            (writtenBytes < span ? writtenBytes : span) / kHugePageBytes * kHugePageBytes;
        if (huge > 0)
            ::madvise(mMemory, huge, MADV_HUGEPAGE);
        try
        {
            mObject = new (mMemory) T;
        }
        catch (...)
        {
            ::munmap(mMemory, mBytes);
            throw;
        }
    }
    ~LargeObject()
    {
        mObject->~T();
        ::munmap(mMemory, mBytes);
    }
    LargeObject(const LargeObject&) = delete;
    LargeObject& operator=(const LargeObject&) = delete;

    T& operator*() const { return *mObject; }
    T* operator->() const { return mObject; }
    T* get() const { return mObject; }

private:
    static constexpr std::size_t kPageBytes = 4096;
    static constexpr std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t unit)
    {
        return (value + unit - 1) / unit * unit;
    }

    void* mMemory = nullptr;
    std::size_t mBytes = 0;
    T* mObject = nullptr;
};

}  // namespace Meridane
