// The voice amplifier's lane kernels in 8 lanes of AVX2 (and twice that). Compiled with
// -mavx2 (and, like the whole engine, -ffp-contract=off); called only where the processor
// supports AVX2.
#if defined(__x86_64__)

#include "engine/lanes/AmplifierLaneKernel.h"
#include "engine/lanes/Avx2Lanes.h"
#include "engine/lanes/LanePair.h"

namespace TarnixEngine {
namespace Lanes {

void RenderAmplifierLanesAvx2(AmplifierLaneGroup& group)
{
    AmplifierLaneKernel<Avx2Lanes>::Render(group);
}

void RenderAmplifierLanesAvx2Pair(AmplifierLaneGroup& group)
{
    AmplifierLaneKernel<LanePair<Avx2Lanes>>::Render(group);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
