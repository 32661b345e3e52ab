#pragma once
// NearestPoint picks the dragged point. PrecisionDrag: the drag rule of the editors whose painted points carry two values in 0..1
// (the envelope editor, the envelope mixer, the modulation curve). The press keeps the mouse's
// model position and the point's two values and picks the divisor: the fine one with the right
// button or Ctrl, else the normal one. A drag then gives start - (mouse - start) / divisor on
// each axis, clamped to 0..1: with the divisors -1 and -5 the point follows the mouse, or
// moves at a fifth of its speed. A divisor of 0 is refused when the attributes are read.
//
// Message thread only.
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// The 1-based number of the point nearest to `at` by squared distance (the earlier one on
// ties); -1 when even that one lies farther than the square root of `radiusSquared`.
inline int NearestPoint(const std::vector<juce::Point<float>>& points, juce::Point<float> at,
                        float radiusSquared)
{
    int best = -1;
    float bestDistance = 0.0f;
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const juce::Point<float> d = at - points[i];
        const float distance = d.x * d.x + d.y * d.y;
        if (best < 0 || distance < bestDistance)
        {
            best = static_cast<int>(i) + 1;
            bestDistance = distance;
        }
    }
    return best < 0 || bestDistance > radiusSquared ? -1 : best;
}

class PrecisionDrag
{
public:
    // Throws "<className>: a mouse precision of 0 is not allowed".
    PrecisionDrag(const char* className, int precision, int fineTunePrecision)
        : mPrecision(precision), mFineTunePrecision(fineTunePrecision), mCurrent(precision)
    {
        if (precision == 0 || fineTunePrecision == 0)
            WIDGET_THROW(className,
                         std::string(className) + ": a mouse precision of 0 is not allowed");
    }

    void Begin(const juce::ModifierKeys& mods, juce::Point<float> mouse, juce::Point<float> values)
    {
        mCurrent = mods.isRightButtonDown() || mods.isCtrlDown() ? mFineTunePrecision : mPrecision;
        mStartMouse = mouse;
        mStartValues = values;
    }
    // The two values for the mouse at a model position.
    juce::Point<float> Values(juce::Point<float> mouse) const
    {
        const float k = 1.0f / static_cast<float>(mCurrent);
        return {std::clamp(mStartValues.x - (mouse.x - mStartMouse.x) * k, 0.0f, 1.0f),
                std::clamp(mStartValues.y - (mouse.y - mStartMouse.y) * k, 0.0f, 1.0f)};
    }
    void Clear() { mStartMouse = {}; }
    juce::Point<float> GetStartValues() const { return mStartValues; }
    int GetCurrentPrecision() const { return mCurrent; }

private:
    int mPrecision;
    int mFineTunePrecision;
    int mCurrent;
    juce::Point<float> mStartMouse;
    juce::Point<float> mStartValues;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
