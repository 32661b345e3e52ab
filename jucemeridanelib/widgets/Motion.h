#pragma once
// What the moving actions (layouts, animators, animations) read of the outside world: a
// monotonic clock in nanoseconds, and whether a component is on screen. The product reads JUCE's
// high-resolution counter and the JUCE showing state; tests give their own clock and answer
// "shown" for components that live without a window, then run the timer callbacks directly.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace Meridane {
namespace JuceMeridaneLib {

using NanosecondClock = std::function<std::int64_t()>;
using ShownTest = std::function<bool(const juce::Component&)>;

struct MotionEnvironment
{
    NanosecondClock mNow = [] {
        const double ticks = static_cast<double>(juce::Time::getHighResolutionTicks());
        const double perSecond = static_cast<double>(juce::Time::getHighResolutionTicksPerSecond());
        return static_cast<std::int64_t>(ticks * 1.0e9 / perSecond);
    };
    ShownTest mIsShown = [](const juce::Component& component) { return component.isShowing(); };
};

// One slide of a layout item: from its position at the start to its target, linear in time.
// A finished move has from, to, step and item index at -1 and elapsed 0.
struct MoveAnimation
{
    int mFromX = -1;
    int mFromY = -1;
    int mToX = -1;
    int mToY = -1;
    int mStep = -1;
    int mItemIndex = -1;
    std::int64_t mLastTick = 0;  // nanoseconds; 0 before the first tick
    double mElapsed = 0.0;       // whole milliseconds

    bool IsFinished() const { return mStep == -1; }
    void Finish() { *this = MoveAnimation(); }
};

// Whole milliseconds between two clock readings (truncated).
inline double ElapsedMilliseconds(std::int64_t from, std::int64_t to)
{
    return static_cast<double>((to - from) / 1000000);
}

// `value` limited so that it never passes `to` when travelling from `from`.
inline int NotBeyond(int value, int from, int to)
{
    if (to >= from)
        return value > to ? to : value;
    return value < to ? to : value;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
