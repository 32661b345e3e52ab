/*
 * Picks the amplifier loop for a vector width and lane count from a fixed table.
 */
#include "engine/lanes/AmplifierLanes.h"

namespace TarnixEngine {
namespace Lanes {

AmplifierLaneKernelFunction AmplifierLaneKernelFor(int width, int lanes)
{
#if defined(__x86_64__)
    // Entries go by position, each single kernel before its pair.
    static constexpr KernelFamily<AmplifierLaneKernelFunction> kKernels = {
        &RenderAmplifierLanesSse2,   &RenderAmplifierLanesSse2Pair,
        &RenderAmplifierLanesAvx2,   &RenderAmplifierLanesAvx2Pair,
        &RenderAmplifierLanesAvx512, &RenderAmplifierLanesAvx512Pair};
    return kKernels.For(width, lanes, width);
#else
    (void)width;
    (void)lanes;
    // Other processors get null, so callers must test the result.
    return nullptr;
#endif
}

}  // namespace Lanes
}  // namespace TarnixEngine
