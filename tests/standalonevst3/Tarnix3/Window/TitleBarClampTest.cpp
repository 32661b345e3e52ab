// The title bar kept on screen: a frame that leaves the displays' work areas in any direction
// moves to the top of its display's work area, keeping its x.
#include "standalonevst3/Tarnix3/Window/TitleBarClamp.h"

#include <gtest/gtest.h>

using Meridane::Standalone::ClampTitleBar;

TEST(TitleBarClamp, FramesOutsideTheWorkAreasMoveToTheTop)
{
    const juce::Rectangle<int> left(0, 20, 1920, 1060);  // a 20-pixel panel at the top
    const juce::Rectangle<int> right(1920, 0, 1280, 1024);
    struct Case
    {
        const char* mName;
        juce::Rectangle<int> mClient;
        std::vector<juce::Rectangle<int>> mAreas;
        int mTop;
        juce::Point<int> mExpected;
    };
    const Case cases[] = {
        {"inside", {100, 100, 800, 600}, {left}, 20, {100, 100}},
        {"title bar above the top", {100, 40, 800, 600}, {left}, 20, {100, 50}},
        {"below the bottom", {100, 600, 800, 600}, {left}, 20, {100, 50}},
        {"out to the left keeps x", {-50, 300, 800, 600}, {left}, 20, {-50, 50}},
        {"across two displays", {1500, 100, 800, 600}, {left, right}, 20, {1500, 100}},
        {"on the second display, too low", {2000, 600, 800, 600}, {left, right}, 0, {2000, 30}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        EXPECT_EQ(ClampTitleBar(test.mClient, 30, test.mAreas, test.mTop), test.mExpected);
    }
}
