// CTarnix: the lane width of its per-voice modules.
#include "engine/core/CTarnix.h"

namespace TarnixEngine {

void CTarnix::SetLaneWidth(int width)
{
    mFilter.SetLaneWidth(width);
    mAmplifier.SetLaneWidth(width);
    for (Envelope& bank : mEnvelope)
        bank.SetLaneWidth(width);
}

int CTarnix::GetLaneWidth() const
{
    return mFilter.GetLaneWidth();
}

}  // namespace TarnixEngine
