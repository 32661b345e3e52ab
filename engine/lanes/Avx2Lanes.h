#pragma once
// Lane operations on 8 lanes of AVX2, for files compiled with -mavx2; called only where the
// processor supports AVX2.
//
// Included only by the per-width kernel files (one translation unit each): the operations live
// in an unnamed namespace, so no instance compiled for one instruction set can stand in for
// another at link time. The kernels (see FilterLaneKernel.h) use Set, Zero, Load and Store
// (unaligned), Abs, Sqrt, the comparisons (false for NaN, as in the scalar code), Eq, And,
// Select (mask ? a : b), All (every lane of a mask set) and the operators + - * / and unary
// minus of the vector type; the double lanes (for the envelopes) also StoreFloat, Or and
// AndNot.

#include <immintrin.h>

#ifndef TARNIX_LANE_INLINE
#define TARNIX_LANE_INLINE inline __attribute__((always_inline))
#endif

namespace TarnixEngine {
namespace Lanes {
namespace {

struct Avx2Lanes
{
    using V = __m256;
    using M = __m256;
    static constexpr int kLanes = 8;

    static TARNIX_LANE_INLINE V Set(float x) { return _mm256_set1_ps(x); }
    static TARNIX_LANE_INLINE V Zero() { return _mm256_setzero_ps(); }
    static TARNIX_LANE_INLINE V Load(const float* p) { return _mm256_loadu_ps(p); }
    static TARNIX_LANE_INLINE void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static TARNIX_LANE_INLINE V Abs(V x)
    {
        return _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
    }
    static TARNIX_LANE_INLINE V Sqrt(V x) { return _mm256_sqrt_ps(x); }
    static TARNIX_LANE_INLINE M Lt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static TARNIX_LANE_INLINE M Le(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static TARNIX_LANE_INLINE M Gt(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static TARNIX_LANE_INLINE M Ge(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static TARNIX_LANE_INLINE M Eq(V a, V b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    static TARNIX_LANE_INLINE M And(M a, M b) { return _mm256_and_ps(a, b); }
    static TARNIX_LANE_INLINE V Select(M m, V a, V b) { return _mm256_blendv_ps(b, a, m); }
    static TARNIX_LANE_INLINE bool All(M m) { return _mm256_movemask_ps(m) == 0xFF; }
};

// Four doubles per vector.
struct Avx2DoubleLanes
{
    using V = __m256d;
    using M = __m256d;
    static constexpr int kLanes = 4;

    static TARNIX_LANE_INLINE V Set(double x) { return _mm256_set1_pd(x); }
    static TARNIX_LANE_INLINE V Zero() { return _mm256_setzero_pd(); }
    static TARNIX_LANE_INLINE V Load(const double* p) { return _mm256_loadu_pd(p); }
    static TARNIX_LANE_INLINE void Store(double* p, V v) { _mm256_storeu_pd(p, v); }
    // Rounded to float as a scalar conversion rounds, and stored.
    static TARNIX_LANE_INLINE void StoreFloat(float* p, V v)
    {
        _mm_storeu_ps(p, _mm256_cvtpd_ps(v));
    }
    static TARNIX_LANE_INLINE V Abs(V x)
    {
        return _mm256_and_pd(x, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL)));
    }
    static TARNIX_LANE_INLINE M Lt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    static TARNIX_LANE_INLINE M Gt(V a, V b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    static TARNIX_LANE_INLINE M And(M a, M b) { return _mm256_and_pd(a, b); }
    static TARNIX_LANE_INLINE M AndNot(M a, M b) { return _mm256_andnot_pd(b, a); }
    static TARNIX_LANE_INLINE M Or(M a, M b) { return _mm256_or_pd(a, b); }
    static TARNIX_LANE_INLINE V Select(M m, V a, V b) { return _mm256_blendv_pd(b, a, m); }
};

}  // namespace
}  // namespace Lanes
}  // namespace TarnixEngine
