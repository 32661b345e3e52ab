// The voice filter's lane kernels in 8 lanes of AVX2 (and twice that). Compiled with -mavx2 (and,
// like the whole engine, -ffp-contract=off); called only where the processor supports AVX2.
#if defined(__x86_64__)

#include "engine/lanes/Avx2Lanes.h"
#include "engine/lanes/FilterLaneKernel.h"
#include "engine/lanes/LanePair.h"

namespace TarnixEngine {
namespace Lanes {

void RenderFilterLanesAvx2(FilterLaneGroup& group)
{
    FilterLaneKernel<Avx2Lanes>::Render(group);
}

void RenderFilterLanesAvx2Pair(FilterLaneGroup& group)
{
    FilterLaneKernel<LanePair<Avx2Lanes>>::Render(group);
}

void EvaluateFilterCurvesAvx2(const float* x, int count, float* saturated, float* ratio,
                              float* correction)
{
    FilterLaneKernel<Avx2Lanes>::EvaluateCurves(x, count, saturated, ratio, correction);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
