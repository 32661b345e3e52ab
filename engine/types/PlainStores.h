#pragma once
// Clears a short run of floats of a length known at compile time with plain stores.
//
// A library fill or a string instruction costs more to start than a run of a block's length:
// the engine clears blocks this way where it does so for many voices every block. Written out
// store by store, because the compiler turns a loop of stores back into a library fill.
//
// Threading: pure functions; any thread.

#include <cstddef>
#include <utility>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace TarnixEngine {

namespace PlainStoresDetail {

template <std::size_t... k>
inline void StoreZeroVectors(float* to, std::index_sequence<k...>)
{
#if defined(__SSE__)
    const __m128 zero = _mm_setzero_ps();
    (_mm_storeu_ps(to + 4 * k, zero), ...);
#else
    ((to[4 * k] = 0.0f, to[4 * k + 1] = 0.0f, to[4 * k + 2] = 0.0f, to[4 * k + 3] = 0.0f), ...);
#endif
}

template <std::size_t... k>
inline void StoreZeroFloats(float* to, std::index_sequence<k...>)
{
    ((to[k] = 0.0f), ...);
}

}  // namespace PlainStoresDetail

// Sets the kCount floats from `to` on to zero.
template <std::size_t kCount>
inline void StoreZeros(float* to)
{
    PlainStoresDetail::StoreZeroVectors(to, std::make_index_sequence<kCount / 4>());
    PlainStoresDetail::StoreZeroFloats(to + kCount / 4 * 4, std::make_index_sequence<kCount % 4>());
}

}  // namespace TarnixEngine
