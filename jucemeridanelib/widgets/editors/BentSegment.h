#pragma once
// The exponentially bent segment of the envelope and note-curve editors. Between (x0, y0) and
// (x1, y1) with tension o (clamped to -40..40 for the drawing), at s = (x - x0) / (x1 - x0):
// y = y0 + (y1 - y0) expm1(o s) / expm1(o), the straight line for o = 0. The handle that bends
// it sits on the curve's middle, y0 + (y1 - y0) / (1 + e^(o / 2)); dragging the handle inverts
// that, the handle's fraction of the rise clamped to 0.01..0.99 (so |o| <= 2 ln 99).
//
// Pure functions: any thread.
#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {
namespace BentSegment {

constexpr float kMaxDrawnTension = 40.0f;

inline float CurveY(float x0, float y0, float x1, float y1, float tension, float x)
{
    if (x1 == x0)
        return y1;
    const float s = std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f);
    const float o = std::clamp(tension, -kMaxDrawnTension, kMaxDrawnTension);
    if (o == 0.0f)
        return y0 + (y1 - y0) * s;
    return y0 + (y1 - y0) * std::expm1(o * s) / std::expm1(o);
}

// The handle's centre y between two centre heights (integer halving when straight).
inline int HandleCentreY(int y0, int y1, float tension)
{
    if (tension == 0.0f)
        return (y0 + y1) / 2;
    return static_cast<int>(static_cast<float>(y0) +
                            static_cast<float>(y1 - y0) / (1.0f + std::exp(tension / 2.0f)));
}

// The tension that puts the handle's centre at `handleY` (y0 != y1).
inline float TensionFromHandle(int y0, int y1, int handleY)
{
    const float b =
        std::clamp(1.0f - std::abs(static_cast<float>(handleY - y1) / static_cast<float>(y0 - y1)),
                   0.01f, 0.99f);
    return 2.0f * std::log(1.0f / b - 1.0f);
}

}  // namespace BentSegment
}  // namespace JuceMeridaneLib
}  // namespace Meridane
