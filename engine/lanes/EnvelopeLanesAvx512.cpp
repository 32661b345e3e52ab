// The envelopes' lane kernels in 8 doubles of AVX-512 (and twice that). Compiled with
// -mavx512f (and, like the whole engine, -ffp-contract=off); called only where the processor
// supports AVX-512F.
#if defined(__x86_64__)

#include "engine/lanes/Avx512Lanes.h"
#include "engine/lanes/EnvelopeLaneKernel.h"
#include "engine/lanes/LanePair.h"

namespace TarnixEngine {
namespace Lanes {

void RenderEnvelopeLanesAvx512(EnvelopeLaneGroup& group)
{
    EnvelopeLaneKernel<Avx512DoubleLanes>::Render(group);
}

void RenderEnvelopeLanesAvx512Pair(EnvelopeLaneGroup& group)
{
    EnvelopeLaneKernel<LanePair<Avx512DoubleLanes>>::Render(group);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
