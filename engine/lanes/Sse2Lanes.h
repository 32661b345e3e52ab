#pragma once
// Lane operations on 4 lanes of SSE2, the x86-64 baseline; no target flag.
//
// Included only by the per-width kernel files (one translation unit each): the operations live
// in an unnamed namespace, so no instance compiled for one instruction set can stand in for
// another at link time. The kernels (see FilterLaneKernel.h) use Set, Zero, Load and Store
// (unaligned), Abs, Sqrt, the comparisons (false for NaN, as in the scalar code), Eq, And,
// Select (mask ? a : b), All (every lane of a mask set) and the operators + - * / and unary
// minus of the vector type; the double lanes (for the envelopes) also StoreFloat, Or and
// AndNot.

#include <emmintrin.h>

#ifndef TARNIX_LANE_INLINE
#define TARNIX_LANE_INLINE inline __attribute__((always_inline))
#endif

namespace TarnixEngine {
namespace Lanes {
namespace {

struct Sse2Lanes
{
    using V = __m128;
    using M = __m128;
    static constexpr int kLanes = 4;

    static TARNIX_LANE_INLINE V Set(float x) { return _mm_set1_ps(x); }
    static TARNIX_LANE_INLINE V Zero() { return _mm_setzero_ps(); }
    static TARNIX_LANE_INLINE V Load(const float* p) { return _mm_loadu_ps(p); }
    static TARNIX_LANE_INLINE void Store(float* p, V v) { _mm_storeu_ps(p, v); }
    static TARNIX_LANE_INLINE V Abs(V x)
    {
        return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    }
    static TARNIX_LANE_INLINE V Sqrt(V x) { return _mm_sqrt_ps(x); }
    static TARNIX_LANE_INLINE M Lt(V a, V b) { return _mm_cmplt_ps(a, b); }
    static TARNIX_LANE_INLINE M Le(V a, V b) { return _mm_cmple_ps(a, b); }
    static TARNIX_LANE_INLINE M Gt(V a, V b) { return _mm_cmpgt_ps(a, b); }
    static TARNIX_LANE_INLINE M Ge(V a, V b) { return _mm_cmpge_ps(a, b); }
    static TARNIX_LANE_INLINE M Eq(V a, V b) { return _mm_cmpeq_ps(a, b); }
    static TARNIX_LANE_INLINE M And(M a, M b) { return _mm_and_ps(a, b); }
    static TARNIX_LANE_INLINE V Select(M m, V a, V b)
    {
        return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b));
    }
    static TARNIX_LANE_INLINE bool All(M m) { return _mm_movemask_ps(m) == 0xF; }
};

// Two doubles per vector.
struct Sse2DoubleLanes
{
    using V = __m128d;
    using M = __m128d;
    static constexpr int kLanes = 2;

    static TARNIX_LANE_INLINE V Set(double x) { return _mm_set1_pd(x); }
    static TARNIX_LANE_INLINE V Zero() { return _mm_setzero_pd(); }
    static TARNIX_LANE_INLINE V Load(const double* p) { return _mm_loadu_pd(p); }
    static TARNIX_LANE_INLINE void Store(double* p, V v) { _mm_storeu_pd(p, v); }
    // Rounded to float as a scalar conversion rounds, and stored.
    static TARNIX_LANE_INLINE void StoreFloat(float* p, V v)
    {
        _mm_storel_pi(reinterpret_cast<__m64*>(p), _mm_cvtpd_ps(v));
    }
    static TARNIX_LANE_INLINE V Abs(V x)
    {
        return _mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)));
    }
    static TARNIX_LANE_INLINE M Lt(V a, V b) { return _mm_cmplt_pd(a, b); }
    static TARNIX_LANE_INLINE M Gt(V a, V b) { return _mm_cmpgt_pd(a, b); }
    static TARNIX_LANE_INLINE M And(M a, M b) { return _mm_and_pd(a, b); }
    static TARNIX_LANE_INLINE M AndNot(M a, M b) { return _mm_andnot_pd(b, a); }  // a and not b
    static TARNIX_LANE_INLINE M Or(M a, M b) { return _mm_or_pd(a, b); }
    static TARNIX_LANE_INLINE V Select(M m, V a, V b)
    {
        return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b));
    }
};

}  // namespace
}  // namespace Lanes
}  // namespace TarnixEngine
