// The voice filter's lane kernels in 4 lanes of SSE2 (and twice that), the x86-64 baseline.
#if defined(__x86_64__)

#include "engine/lanes/FilterLaneKernel.h"
#include "engine/lanes/LanePair.h"
#include "engine/lanes/Sse2Lanes.h"

namespace TarnixEngine {
namespace Lanes {

void RenderFilterLanesSse2(FilterLaneGroup& group)
{
    FilterLaneKernel<Sse2Lanes>::Render(group);
}

void RenderFilterLanesSse2Pair(FilterLaneGroup& group)
{
    FilterLaneKernel<LanePair<Sse2Lanes>>::Render(group);
}

void EvaluateFilterCurvesSse2(const float* x, int count, float* saturated, float* ratio,
                              float* correction)
{
    FilterLaneKernel<Sse2Lanes>::EvaluateCurves(x, count, saturated, ratio, correction);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
