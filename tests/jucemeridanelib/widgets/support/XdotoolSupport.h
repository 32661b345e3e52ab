#pragma once
// Helpers of the window tests that drive a real window from outside the process, as a person
// would: xdotool runs while the message loop turns (so the window's events arrive in order),
// and screen positions are given as xdotool reads them.
//
//   RunXdotool("mousemove " + ScreenPosition(*pin) + " mousedown 1 mousemove 10 10 mouseup 1");

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace TarnixTest {

// Turns the message loop for that long.
inline void DispatchFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Runs "xdotool <words>" to its end with the message loop turning, then lets the last events
// arrive.
inline void RunXdotool(const juce::String& words)
{
    juce::ChildProcess xdotool;
    ASSERT_TRUE(xdotool.start("xdotool " + words));
    for (int wait = 0; wait < 250 && xdotool.isRunning(); ++wait)
        DispatchFor(20);
    xdotool.waitForProcessToFinish(5000);
    DispatchFor(200);
}

// "x y" of the component's centre on the screen, moved by `offset`.
inline juce::String ScreenPosition(const juce::Component& component, juce::Point<int> offset = {})
{
    const juce::Point<int> at = component.getScreenBounds().getCentre() + offset;
    return juce::String(at.x) + " " + juce::String(at.y);
}

}  // namespace TarnixTest
