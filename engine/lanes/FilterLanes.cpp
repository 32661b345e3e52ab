#include "engine/lanes/FilterLanes.h"

namespace TarnixEngine {
namespace Lanes {

FilterLaneKernelFunction FilterLaneKernelFor(int width, int lanes)
{
#if defined(__x86_64__)
    const bool pair = lanes == 2 * width;
    if (!pair && lanes != width)
        return nullptr;
    switch (width)
    {
    case 4:
        return pair ? &RenderFilterLanesSse2Pair : &RenderFilterLanesSse2;
    case 8:
        return pair ? &RenderFilterLanesAvx2Pair : &RenderFilterLanesAvx2;
    case 16:
        return pair ? &RenderFilterLanesAvx512Pair : &RenderFilterLanesAvx512;
    default:
        return nullptr;
    }
#else
    (void)width;
    (void)lanes;
    return nullptr;
#endif
}

bool EvaluateFilterCurves(int width, const float* x, int count, float* saturated, float* ratio,
                          float* correction)
{
    FilterCurvesFunction evaluate = nullptr;
#if defined(__x86_64__)
    if (width == 4)
        evaluate = &EvaluateFilterCurvesSse2;
    else if (width == 8)
        evaluate = &EvaluateFilterCurvesAvx2;
    else if (width == 16)
        evaluate = &EvaluateFilterCurvesAvx512;
#endif
    if (evaluate == nullptr || !SupportedWidths().Contains(width))
        return false;
    evaluate(x, count, saturated, ratio, correction);
    return true;
}

}  // namespace Lanes
}  // namespace TarnixEngine
