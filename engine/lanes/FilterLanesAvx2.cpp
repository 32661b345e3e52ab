// The voice filter's lane kernels in 8 lanes (and twice that) of AVX2. Compiled with -mavx2 (and, like the whole
// engine, -ffp-contract=off); called only where the processor supports AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/lanes/FilterLaneKernel.h"
#include "engine/lanes/LanePair.h"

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
    static TARNIX_LANE_INLINE V Select(M m, V a, V b) { return _mm256_blendv_ps(b, a, m); }
    static TARNIX_LANE_INLINE bool All(M m) { return _mm256_movemask_ps(m) == 0xFF; }
};

}  // namespace

void RenderFilterLanesAvx2(FilterLaneGroup& group)
{
    FilterLaneKernel<Avx2Lanes>::Render(group);
}

void RenderFilterLanesAvx2Pair(FilterLaneGroup& group)
{
    FilterLaneKernel<LanePair<Avx2Lanes>>::Render(group);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
