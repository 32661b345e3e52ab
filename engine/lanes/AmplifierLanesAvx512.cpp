// The voice amplifier's lane kernels in 16 lanes of AVX-512 (and twice that). Compiled with
// -mavx512f (and, like the whole engine, -ffp-contract=off); called only where the processor
// supports AVX-512F.
#if defined(__x86_64__)

#include "engine/lanes/AmplifierLaneKernel.h"
#include "engine/lanes/Avx512Lanes.h"
#include "engine/lanes/LanePair.h"

namespace TarnixEngine {
namespace Lanes {

void RenderAmplifierLanesAvx512(AmplifierLaneGroup& group)
{
    AmplifierLaneKernel<Avx512Lanes>::Render(group);
}

void RenderAmplifierLanesAvx512Pair(AmplifierLaneGroup& group)
{
    AmplifierLaneKernel<LanePair<Avx512Lanes>>::Render(group);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
