#include "engine/lanes/AmplifierLanes.h"

namespace TarnixEngine {
namespace Lanes {

AmplifierLaneKernelFunction AmplifierLaneKernelFor(int width, int lanes)
{
#if defined(__x86_64__)
    const bool pair = lanes == 2 * width;
    if (!pair && lanes != width)
        return nullptr;
    switch (width)
    {
    case 4:
        return pair ? &RenderAmplifierLanesSse2Pair : &RenderAmplifierLanesSse2;
    case 8:
        return pair ? &RenderAmplifierLanesAvx2Pair : &RenderAmplifierLanesAvx2;
    case 16:
        return pair ? &RenderAmplifierLanesAvx512Pair : &RenderAmplifierLanesAvx512;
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
