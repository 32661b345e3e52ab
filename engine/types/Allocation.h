#pragma once
// The engine's one way to allocate: set-up code (Init, a sample-rate change) asks here and gets
// a null pointer, never an exception, when memory runs out, so that it can free what it holds
// and report the failure (Init returns 1). Arrays and objects come value-initialised: numbers
// zeroed, classes default-constructed. Never called on the per-block path.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace TarnixEngine {

template <typename T>
std::unique_ptr<T[]> AllocateArray(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// Frees what AllocateZeroedArray gave.
struct FreeDeleter
{
    void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using ZeroedArray = std::unique_ptr<T[], FreeDeleter>;

// A zeroed array of numbers taken from calloc, for long buffers that may never be written (the
// delay lines: seconds of audio): the system hands large blocks over as untouched zero pages,
// which take no resident memory until written, so an engine that is set up but never plays
// (an instance a host only created, or the controller's value-text engine) holds none of it.
template <typename T>
ZeroedArray<T> AllocateZeroedArray(size_t count)
{
    static_assert(std::is_arithmetic_v<T>, "numbers only: calloc's zero bytes are their zero");
    return ZeroedArray<T>(static_cast<T*>(std::calloc(count, sizeof(T))));
}

template <typename T>
std::unique_ptr<T> AllocateObject()
{
    return std::unique_ptr<T>(new (std::nothrow) T());
}

}  // namespace TarnixEngine
