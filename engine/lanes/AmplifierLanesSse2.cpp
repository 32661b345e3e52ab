// The voice amplifier's lane kernels in 4 lanes of SSE2 (and twice that), the x86-64 baseline.
#if defined(__x86_64__)

#include "engine/lanes/AmplifierLaneKernel.h"
#include "engine/lanes/LanePair.h"
#include "engine/lanes/Sse2Lanes.h"

namespace TarnixEngine {
namespace Lanes {

void RenderAmplifierLanesSse2(AmplifierLaneGroup& group)
{
    AmplifierLaneKernel<Sse2Lanes>::Render(group);
}

void RenderAmplifierLanesSse2Pair(AmplifierLaneGroup& group)
{
    AmplifierLaneKernel<LanePair<Sse2Lanes>>::Render(group);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
