// Text tooltips in the bubble, driven by a test clock with the timer callbacks run by hand: the
// life of a tooltip (shown at once, refreshed, hidden 50 ms after the mouse leaves as seen by the
// 77 ms check, faded over 150 ms), the press that keeps the bubble, the bubble's size and
// wrapping, and the manager's records. Each runs with the text bubble and with the parameter
// help's bubble (ParamTooltip), which behaves as the text bubble in every respect.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/tooltips/TextTooltipManager.h"

namespace {

using Meridane::JuceMeridaneLib::ParamTooltip;
using Meridane::JuceMeridaneLib::TextTooltipManager;
using Meridane::JuceMeridaneLib::Tooltip;
using namespace TarnixTest;

// The parameter: whether the bubble is a ParamTooltip.
class TooltipTest : public BuilderTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        BuilderTest::SetUp();
        mAlpha = AddChild(*mRoot, "Alpha", {0, 0, 100, 20});
        mAlpha->SetTooltip("Alpha help");
        mBeta = AddChild(*mRoot, "Beta", {0, 40, 100, 20});
        mBeta->SetTooltip("Beta help");
        const auto clock = [this] { return mNow; };
        if (GetParam())
            mBubble = std::make_unique<ParamTooltip>(clock);
        else
            mBubble = std::make_unique<Tooltip>(clock);
        mManager = std::make_unique<TextTooltipManager>(mBubble.get());
        mManager->RecordTooltipOf(mAlpha);
        mManager->RecordTooltipOf(mBeta);
    }
    void TearDown() override
    {
        mManager.reset();
        mBubble.reset();
        BuilderTest::TearDown();
    }

    void Enter(SmartComponent& c) { c.mouseEnter(MouseEventAt(c, {5.0f, 5.0f})); }
    void Exit(SmartComponent& c) { c.mouseExit(MouseEventAt(c, {500.0f, 5.0f})); }
    // The bubble's timer step at a time.
    void BubbleStepAt(juce::uint32 now)
    {
        mNow = now;
        mBubble->timerCallback();
    }

    juce::uint32 mNow = 1000;
    SmartComponent* mAlpha = nullptr;
    SmartComponent* mBeta = nullptr;
    std::unique_ptr<Tooltip> mBubble;
    std::unique_ptr<TextTooltipManager> mManager;
};

TEST_P(TooltipTest, ShownAtOnceRefreshedThenHiddenAndFadedByTheClock)
{
    Enter(*mAlpha);
    EXPECT_EQ(mManager->GetHovered(), mAlpha);
    EXPECT_TRUE(mBubble->isVisible());
    EXPECT_EQ(mBubble->GetText(), "Alpha help");
    EXPECT_TRUE(mManager->isTimerRunning());
    EXPECT_EQ(mManager->getTimerInterval(), 50);
    // Every 50 ms the help is rebuilt from the component.
    mAlpha->SetTooltip("Alpha help, changed");
    mManager->timerCallback();
    EXPECT_EQ(mBubble->GetText(), "Alpha help, changed");

    // Leaving at 1000: hide planned at 1050, seen by the 77 ms check.
    Exit(*mAlpha);
    EXPECT_EQ(mManager->GetHovered(), nullptr);
    EXPECT_FALSE(mManager->isTimerRunning());
    EXPECT_EQ(mBubble->GetHideTime(), 1050u);
    EXPECT_EQ(mBubble->getTimerInterval(), 77);
    BubbleStepAt(1049);
    EXPECT_TRUE(mBubble->isVisible());
    EXPECT_FALSE(mBubble->IsFading());
    // The first check after the hide time starts the fade: 150 ms to nothing.
    BubbleStepAt(1077);
    EXPECT_TRUE(mBubble->IsFading());
    BubbleStepAt(1077 + 75);
    EXPECT_NEAR(mBubble->getAlpha(), 0.5f, 0.02f);
    EXPECT_TRUE(mBubble->isVisible());
    BubbleStepAt(1077 + 150);
    EXPECT_FALSE(mBubble->isVisible());
    EXPECT_FALSE(mBubble->IsFading());
    EXPECT_FALSE(mBubble->isTimerRunning());
    EXPECT_FLOAT_EQ(mBubble->getAlpha(), 1.0f);
}

TEST_P(TooltipTest, WhatKeepsTheBubbleAndWhatHidesIt)
{
    // A press on the bubble before the fade cancels the planned hide, until the next hide.
    Enter(*mAlpha);
    Exit(*mAlpha);
    mNow = 1020;
    mBubble->mouseDown(MouseEventAt(*mBubble, {2.0f, 2.0f}, kLeftButton));
    EXPECT_EQ(mBubble->GetHideTime(), 0u);
    BubbleStepAt(5000);
    EXPECT_TRUE(mBubble->isVisible());
    EXPECT_FALSE(mBubble->IsFading());

    // Moving on to a neighbour before the fade: the bubble stays up with the neighbour's help.
    Enter(*mAlpha);
    mNow = 6000;
    Exit(*mAlpha);
    Enter(*mBeta);
    BubbleStepAt(6100);
    EXPECT_TRUE(mBubble->isVisible());
    EXPECT_FALSE(mBubble->IsFading());
    EXPECT_EQ(mBubble->GetText(), "Beta help");
    // Even while it fades.
    Exit(*mBeta);
    BubbleStepAt(6200);
    ASSERT_TRUE(mBubble->IsFading());
    Enter(*mAlpha);
    EXPECT_FALSE(mBubble->IsFading());
    EXPECT_FLOAT_EQ(mBubble->getAlpha(), 1.0f);

    // A click hides the help; a drag and a press change nothing.
    Click(*mAlpha, {5.0f, 5.0f});
    EXPECT_EQ(mManager->GetHovered(), nullptr);
    EXPECT_NE(mBubble->GetHideTime(), 0u);
    Enter(*mAlpha);
    mManager->onSmartComponentMouseDrag(mBeta, MouseEventAt(*mBeta, {5.0f, 5.0f}));
    EXPECT_EQ(mManager->GetHovered(), mAlpha);

    // Disabled: nothing is shown, but the hovered component still follows the mouse.
    Exit(*mAlpha);
    BubbleStepAt(mNow + 100);
    BubbleStepAt(mNow + 300);
    ASSERT_FALSE(mBubble->isVisible());
    mManager->SetEnabled(false);
    Enter(*mBeta);
    EXPECT_EQ(mManager->GetHovered(), mBeta);
    EXPECT_FALSE(mBubble->isVisible());
}

TEST_P(TooltipTest, BubbleSizeWrapsLongTextsAt256Pixels)
{
    mAlpha->SetTooltip("Cutoff");
    Enter(*mAlpha);
    const juce::TextLayout& shortLayout = mBubble->GetLayout();
    EXPECT_EQ(shortLayout.getNumLines(), 1);
    int width = 0;
    int height = 0;
    mBubble->getContentSize(width, height);
    EXPECT_EQ(width, static_cast<int>(std::ceil(shortLayout.getWidth())) + 16);
    EXPECT_EQ(height, static_cast<int>(std::ceil(shortLayout.getHeight())) + 16);

    mAlpha->SetTooltip(
        "The cutoff frequency of the ladder filter, in hertz, moved by the "
        "envelope, the keyboard and the LFO as the matrix routes them");
    mManager->timerCallback();
    const juce::TextLayout& longLayout = mBubble->GetLayout();
    EXPECT_GT(longLayout.getNumLines(), 2);
    EXPECT_LE(longLayout.getWidth(), 256.0f);
    mBubble->getContentSize(width, height);
    EXPECT_LE(width, 256 + 16);

    // The text in the look and feel's tooltip colour.
    juce::Image image = Canvas(width, height);
    {
        juce::Graphics g(image);
        mBubble->paintContent(g, width, height);
    }
    const juce::Colour text = mBubble->findColour(juce::TooltipWindow::textColourId);
    EXPECT_GT(CountNear(image, image.getBounds(), text, 40), 20);
}

TEST_P(TooltipTest, RecordsAreKeptOnceAndForgottenWithTheirComponent)
{
    mManager->RecordTooltipOf(mAlpha);
    EXPECT_TRUE(
        Logged("TooltipManager<class Meridane::JuceMeridaneLib::DeclarativeUI::"
               "SmartComponent>::RecordComponent ] Component already recorded in "
               "tooltip manager"
               "Alpha"))
        << LogText();
    EXPECT_TRUE(mAlpha->HasListener(mManager.get()));

    // A hovered component the manager does not know shows nothing and is logged.
    SmartComponent* stranger = AddChild(*mRoot, "Stranger", {0, 80, 10, 10});
    stranger->SetTooltip("Unknown");
    mManager->onSmartComponentMouseEnter(stranger, MouseEventAt(*stranger, {1.0f, 1.0f}));
    EXPECT_TRUE(Logged("Component Stranger not found in map, should never happened"));
    EXPECT_FALSE(mBubble->isVisible());

    // A recorded component that goes is hidden first, then forgotten.
    Enter(*mBeta);
    ASSERT_TRUE(mBubble->isVisible());
    mRoot->RemoveChildEntry("Beta").reset();
    EXPECT_FALSE(mManager->IsRecorded(mBeta));
    EXPECT_EQ(mManager->GetHovered(), nullptr);
    EXPECT_NE(mBubble->GetHideTime(), 0u);

    // The manager stops listening when it goes.
    const auto* gone = mManager.get();
    mManager.reset();
    EXPECT_FALSE(mAlpha->HasListener(const_cast<TextTooltipManager*>(gone)));
}

INSTANTIATE_TEST_SUITE_P(Bubbles, TooltipTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& bubble) {
                             return bubble.param ? "ParamTooltip" : "Tooltip";
                         });

}  // namespace
