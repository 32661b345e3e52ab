/*
 * Maps a SIMD width and group size to an envelope kernel; builds for targets other than x86-64 get
 * null.
 */
#include "engine/lanes/EnvelopeLanes.h"

namespace TarnixEngine {
namespace Lanes {

EnvelopeLaneKernelFunction EnvelopeLaneKernelFor(int width, int lanes)
{
#if defined(__x86_64__)
    static constexpr KernelFamily<EnvelopeLaneKernelFunction> kKernels = {
        &RenderEnvelopeLanesSse2,     &RenderEnvelopeLanesSse2Pair, &RenderEnvelopeLanesAvx2,
        &RenderEnvelopeLanesAvx2Pair, &RenderEnvelopeLanesAvx512,   &RenderEnvelopeLanesAvx512Pair};
    // Widths count floats, so width 8 means 4 double lanes, or 8 for the pair kernel.
    return kKernels.For(width, lanes, DoubleLanes(width));
#else
    (void)width;
    (void)lanes;
    return nullptr;
#endif
}

}  // namespace Lanes
}  // namespace TarnixEngine
