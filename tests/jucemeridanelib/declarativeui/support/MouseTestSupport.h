#pragma once
// Mouse events for tests that call a component's handlers directly.

#include <juce_gui_basics/juce_gui_basics.h>

namespace TarnixTest {

// A mouse event at (x, y) of the component, from the main mouse source.
inline juce::MouseEvent MouseAt(juce::Component& component, float x, float y, int clicks = 1)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {x, y},
                            juce::ModifierKeys(), 0.0f, juce::MouseInputSource::defaultOrientation,
                            juce::MouseInputSource::defaultRotation,
                            juce::MouseInputSource::defaultTiltX,
                            juce::MouseInputSource::defaultTiltY, &component, &component,
                            juce::Time::getCurrentTime(), {x, y}, juce::Time::getCurrentTime(),
                            clicks, false);
}

}  // namespace TarnixTest
