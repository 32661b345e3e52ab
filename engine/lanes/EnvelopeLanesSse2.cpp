// The envelopes' lane kernels in 2 doubles of SSE2 (and twice that), the x86-64 baseline.
#if defined(__x86_64__)

#include "engine/lanes/EnvelopeLaneKernel.h"
#include "engine/lanes/LanePair.h"
#include "engine/lanes/Sse2Lanes.h"

namespace TarnixEngine {
namespace Lanes {

void RenderEnvelopeLanesSse2(EnvelopeLaneGroup& group)
{
    EnvelopeLaneKernel<Sse2DoubleLanes>::Render(group);
}

void RenderEnvelopeLanesSse2Pair(EnvelopeLaneGroup& group)
{
    EnvelopeLaneKernel<LanePair<Sse2DoubleLanes>>::Render(group);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
