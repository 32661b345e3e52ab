// The mouse-state seam and the fake parameter model's item rule, which the widget tests build on.

#include "jucemeridanelib/declarativeui/components/MouseState.h"

#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMouse.h"

#include <gtest/gtest.h>

namespace {

using Meridane::JuceMeridaneLib::DeclarativeUI::GetMouseState;
using Meridane::JuceMeridaneLib::DeclarativeUI::IsPointerOver;

// Scripted mice nest: the innermost one answers, and leaving its scope brings back the outer one's
// position and buttons.
TEST(MouseStateTest, AScriptedMouseAnswersHoverAndButtonsAndIsRestoredAfterItsScope)
{
    juce::Component parent;
    juce::Component child;
    parent.setBounds(0, 0, 200, 100);
    child.setBounds(50, 20, 30, 10);
    parent.addAndMakeVisible(child);
    {
        TarnixTest::ScriptedMouse outer;
        outer.MoveOver(child, 1, 1);
        {
            TarnixTest::ScriptedMouse inner;
            // The position is relative to the child, which is 30 wide, so x = 40 misses it. In the
            // parent this is (50+40, 20+1) = (90, 21), still inside 200 by 100.
            inner.MoveOver(child, 40, 1);
            inner.mState.mRight = true;
            EXPECT_FALSE(IsPointerOver(child));
            EXPECT_TRUE(IsPointerOver(parent));
            EXPECT_TRUE(GetMouseState().mRight);
        }
        EXPECT_TRUE(IsPointerOver(child));
        EXPECT_FALSE(GetMouseState().mRight);
        // Moving away leaves the parent as well, not just the child.
        outer.MoveAway();
        EXPECT_FALSE(IsPointerOver(parent));
    }
}

TEST(MouseStateTest, EveryItemOfADiscreteParameterReadsBackAsItself)
{
    TarnixTest::FakeParameterModel model;
    // The counts include 1, where item 0 is the sole choice. Each round adds parameter 1 again,
    // and the latest definition must be the one read back.
    for (int n : {1, 2, 3, 5, 8, 37, 128})
        for (int k = 0; k < n; ++k)
        {
            model.AddDiscrete(1, "P", n, k);
            EXPECT_EQ(k, model.ItemIndex(1)) << k << " of " << n;
        }
}

}  // namespace
