#include "engine/lanes/EnvelopeLanes.h"

namespace TarnixEngine {
namespace Lanes {

EnvelopeLaneKernelFunction EnvelopeLaneKernelFor(int width, int lanes)
{
#if defined(__x86_64__)
    const int single = DoubleLanes(width);
    const bool pair = lanes == 2 * single;
    if (!pair && lanes != single)
        return nullptr;
    switch (width)
    {
    case 4:
        return pair ? &RenderEnvelopeLanesSse2Pair : &RenderEnvelopeLanesSse2;
    case 8:
        return pair ? &RenderEnvelopeLanesAvx2Pair : &RenderEnvelopeLanesAvx2;
    case 16:
        return pair ? &RenderEnvelopeLanesAvx512Pair : &RenderEnvelopeLanesAvx512;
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
