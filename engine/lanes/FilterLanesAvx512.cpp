// The voice filter's lane kernels in 16 lanes of AVX-512 (and twice that). Compiled with
// -mavx512f (and, like the whole engine, -ffp-contract=off); called only where the processor
// supports AVX-512F.
#if defined(__x86_64__)

#include "engine/lanes/Avx512Lanes.h"
#include "engine/lanes/FilterLaneKernel.h"
#include "engine/lanes/LanePair.h"

namespace TarnixEngine {
namespace Lanes {

void RenderFilterLanesAvx512(FilterLaneGroup& group)
{
    FilterLaneKernel<Avx512Lanes>::Render(group);
}

void RenderFilterLanesAvx512Pair(FilterLaneGroup& group)
{
    FilterLaneKernel<LanePair<Avx512Lanes>>::Render(group);
}

void EvaluateFilterCurvesAvx512(const float* x, int count, float* saturated, float* ratio,
                                float* correction)
{
    FilterLaneKernel<Avx512Lanes>::EvaluateCurves(x, count, saturated, ratio, correction);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
