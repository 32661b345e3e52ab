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

}  // namespace Lanes
}  // namespace TarnixEngine
