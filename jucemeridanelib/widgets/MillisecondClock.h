#pragma once
// The clock that the tooltip and message timers read: JUCE's millisecond counter in the
// product, a test's own in tests (which then run the timer callbacks directly). Message thread.

#include <juce_core/juce_core.h>

#include <functional>

namespace Meridane {
namespace JuceMeridaneLib {

using MillisecondClock = std::function<juce::uint32()>;

inline MillisecondClock SystemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounter(); };
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
