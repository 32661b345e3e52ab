// The voice filter's lane kernels in 16 lanes (and twice that) of AVX-512. Compiled with -mavx512f (and, like the
// whole engine, -ffp-contract=off); called only where the processor supports AVX-512F.
#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/lanes/FilterLaneKernel.h"
#include "engine/lanes/LanePair.h"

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
    static TARNIX_LANE_INLINE V Select(M m, V a, V b) { return _mm512_mask_blend_ps(m, b, a); }
    static TARNIX_LANE_INLINE bool All(M m) { return m == 0xFFFF; }
};

}  // namespace

void RenderFilterLanesAvx512(FilterLaneGroup& group)
{
    FilterLaneKernel<Avx512Lanes>::Render(group);
}

void RenderFilterLanesAvx512Pair(FilterLaneGroup& group)
{
    FilterLaneKernel<LanePair<Avx512Lanes>>::Render(group);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
