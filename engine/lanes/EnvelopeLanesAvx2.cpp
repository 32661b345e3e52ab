// The envelopes' lane kernels in 4 doubles of AVX2 (and twice that). Compiled with -mavx2 (and,
// like the whole engine, -ffp-contract=off); called only where the processor supports AVX2.
#if defined(__x86_64__)

#include "engine/lanes/Avx2Lanes.h"
#include "engine/lanes/EnvelopeLaneKernel.h"
#include "engine/lanes/LanePair.h"

namespace TarnixEngine {
namespace Lanes {

void RenderEnvelopeLanesAvx2(EnvelopeLaneGroup& group)
{
    EnvelopeLaneKernel<Avx2DoubleLanes>::Render(group);
}

void RenderEnvelopeLanesAvx2Pair(EnvelopeLaneGroup& group)
{
    EnvelopeLaneKernel<LanePair<Avx2DoubleLanes>>::Render(group);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
