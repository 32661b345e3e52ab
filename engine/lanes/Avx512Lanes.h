#pragma once
// Lane operations on 16 lanes of AVX-512, for files compiled with -mavx512f; called only where
// the processor supports AVX-512F.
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

struct Avx512Lanes
{
    using V = __m512;
    using M = __mmask16;
    static constexpr int kLanes = 16;

    static TARNIX_LANE_INLINE V Set(float x) { return _mm512_set1_ps(x); }
    static TARNIX_LANE_INLINE V Zero() { return _mm512_setzero_ps(); }
    static TARNIX_LANE_INLINE V Load(const float* p) { return _mm512_loadu_ps(p); }
    static TARNIX_LANE_INLINE void Store(float* p, V v) { _mm512_storeu_ps(p, v); }
    static TARNIX_LANE_INLINE V Abs(V x)
    {
        return _mm512_castsi512_ps(
            _mm512_and_si512(_mm512_castps_si512(x), _mm512_set1_epi32(0x7fffffff)));
    }
    // The masked form with every lane set: the plain one draws a spurious warning from GCC 12.
    static TARNIX_LANE_INLINE V Sqrt(V x) { return _mm512_mask_sqrt_ps(x, 0xFFFF, x); }
    static TARNIX_LANE_INLINE M Lt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OQ); }
    static TARNIX_LANE_INLINE M Le(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OQ); }
    static TARNIX_LANE_INLINE M Gt(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GT_OQ); }
    static TARNIX_LANE_INLINE M Ge(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    static TARNIX_LANE_INLINE M Eq(V a, V b) { return _mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ); }
    static TARNIX_LANE_INLINE M And(M a, M b) { return static_cast<M>(a & b); }
    static TARNIX_LANE_INLINE V Select(M m, V a, V b) { return _mm512_mask_blend_ps(m, b, a); }
    static TARNIX_LANE_INLINE bool All(M m) { return m == 0xFFFF; }
};

// Eight doubles per vector.
struct Avx512DoubleLanes
{
    using V = __m512d;
    using M = __mmask8;
    static constexpr int kLanes = 8;

    static TARNIX_LANE_INLINE V Set(double x) { return _mm512_set1_pd(x); }
    static TARNIX_LANE_INLINE V Zero() { return _mm512_setzero_pd(); }
    static TARNIX_LANE_INLINE V Load(const double* p) { return _mm512_loadu_pd(p); }
    static TARNIX_LANE_INLINE void Store(double* p, V v) { _mm512_storeu_pd(p, v); }
    // Rounded to float as a scalar conversion rounds, and stored. (The masked form with every
    // lane set: the plain one draws a spurious warning from GCC 12.)
    static TARNIX_LANE_INLINE void StoreFloat(float* p, V v)
    {
        _mm256_storeu_ps(p, _mm512_maskz_cvtpd_ps(0xFF, v));
    }
    static TARNIX_LANE_INLINE V Abs(V x)
    {
        return _mm512_castsi512_pd(
            _mm512_and_si512(_mm512_castpd_si512(x), _mm512_set1_epi64(0x7fffffffffffffffLL)));
    }
    static TARNIX_LANE_INLINE M Lt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    static TARNIX_LANE_INLINE M Gt(V a, V b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    static TARNIX_LANE_INLINE M And(M a, M b) { return static_cast<M>(a & b); }
    static TARNIX_LANE_INLINE M AndNot(M a, M b) { return static_cast<M>(a & ~b); }
    static TARNIX_LANE_INLINE M Or(M a, M b) { return static_cast<M>(a | b); }
    static TARNIX_LANE_INLINE V Select(M m, V a, V b) { return _mm512_mask_blend_pd(m, b, a); }
};

}  // namespace
}  // namespace Lanes
}  // namespace TarnixEngine
