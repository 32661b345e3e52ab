/*
 * Converts an editor view's rectangle into window dimensions with plain arithmetic, without any
 * state.
 */
#include "standalonevst3/Tarnix3/Plugin/ViewSizeRule.h"

namespace Meridane {
namespace Standalone {

WindowSize ViewToWindowSize(int inLeft, int inTop, int inRight, int inBottom, int inTitleBarHeight,
                            float inDisplayScale)
{
    int right = inRight;
    int left = inLeft;
    int height = inBottom - inTop + inTitleBarHeight;
    if (inDisplayScale > 1.001f)
    {
        const float inverse = 1.0f / inDisplayScale;
        // Each edge is truncated before the subtraction: edges 1 and 902 at scale 2 give 451 - 0 =
        // 451, not 450.
        right = static_cast<int>(static_cast<float>(right) * inverse);
        left = static_cast<int>(static_cast<float>(left) * inverse);
        height = static_cast<int>(static_cast<float>(height) * inverse);
    }
    return {right - left, height};
}

}  // namespace Standalone
}  // namespace Meridane
