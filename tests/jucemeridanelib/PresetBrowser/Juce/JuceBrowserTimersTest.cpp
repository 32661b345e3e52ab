/*
 * Drives the timer shell without waiting for real time: timers are started, queried and stopped,
 * and the ticks are made by calling timerCallback() directly.
 */
#include "jucemeridanelib/PresetBrowser/Juce/JuceBrowserTimers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

using Meridane::JuceMeridaneLib::JuceBrowserTimers;

// The shell starts and stops JUCE timers and hands each tick to the controller's callback.
TEST(JuceBrowserTimersTest, TicksReachTheCallbackAndTimersRunAsStarted)
{
    // JUCE timers need its message system, so this must outlive the shell in the inner scope.
    juce::ScopedJuceInitialiser_GUI juce;
    std::vector<int> ticks;
    {
        JuceBrowserTimers timers;
        timers.SetCallback([&](int timerId) { ticks.push_back(timerId); });
        timers.StartTimer(0, 100);
        timers.StartTimer(1, 1000);
        EXPECT_TRUE(timers.IsTimerRunning(0));
        EXPECT_EQ(timers.GetTimerInterval(1), 1000);
        timers.StopTimer(1);
        EXPECT_FALSE(timers.IsTimerRunning(1));
        EXPECT_EQ(timers.GetTimerInterval(1), 0);
        // Timer 1 is already stopped; a direct call still reaches the callback.
        timers.timerCallback(1);
        timers.timerCallback(0);
    }
    EXPECT_EQ(ticks, (std::vector<int>{1, 0}));
}
