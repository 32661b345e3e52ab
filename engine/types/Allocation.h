#pragma once
// The engine's one way to allocate: set-up code (Init, a sample-rate change) asks here and gets
// a null pointer, never an exception, when memory runs out, so that it can free what it holds
// and report the failure (Init returns 1). Arrays and objects come value-initialised: numbers
// zeroed, classes default-constructed. Never called on the per-block path.

#include <cstddef>
#include <memory>
#include <new>

namespace TarnixEngine {

template <typename T>
std::unique_ptr<T[]> AllocateArray(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

template <typename T>
std::unique_ptr<T> AllocateObject()
{
    return std::unique_ptr<T>(new (std::nothrow) T());
}

}  // namespace TarnixEngine
