/*
 * Finds, at run time, the filter code compiled for one vector width. FilterLaneKernelFor looks a
 * kernel up in a table and leaves it to the caller to use only a supported width, whereas
 * EvaluateFilterCurves checks the width itself before it runs the curves. Outside x86-64 they
 * answer null and false.
 */
#include "engine/lanes/FilterLanes.h"

namespace TarnixEngine {
namespace Lanes {

FilterLaneKernelFunction FilterLaneKernelFor(int width, int lanes)
{
#if defined(__x86_64__)
    static constexpr KernelFamily<FilterLaneKernelFunction> kKernels = {
        &RenderFilterLanesSse2,     &RenderFilterLanesSse2Pair, &RenderFilterLanesAvx2,
        &RenderFilterLanesAvx2Pair, &RenderFilterLanesAvx512,   &RenderFilterLanesAvx512Pair};
    // The filter works in floats, so a vector holds `width` lanes: at width 8, 16 lanes give the
    // AVX2 pair and 12 give null.
    return kKernels.For(width, lanes, width);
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
