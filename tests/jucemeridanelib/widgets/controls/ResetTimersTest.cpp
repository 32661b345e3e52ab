// The two reset timers, their callbacks driven directly: the button's fade to off and the
// slider's glide back to its default.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/ButtonTimerReset.h"
#include "jucemeridanelib/widgets/controls/TimerReset.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Meridane::JuceMeridaneLib::Button;
using Meridane::JuceMeridaneLib::ButtonTimerReset;
using Meridane::JuceMeridaneLib::TimerReset;
using namespace TarnixTest;

// Each tick's alpha and state, as "<alpha>/<on>".
std::vector<std::string> Fade(Button& button, ButtonTimerReset& timer, int ticks)
{
    std::vector<std::string> seen;
    for (int i = 0; i < ticks; ++i)
    {
        timer.timerCallback();
        // One decimal place hides the rounding error that repeated float steps leave in the alpha,
        // so the strings compare exactly.
        seen.push_back(juce::String(button.getAlpha(), 1).toStdString() + "/" +
                       (button.GetToggleState() ? "on" : "off"));
    }
    return seen;
}

class ButtonTimerResetTest : public UiSingletonsTest
{
protected:
    Button mButton{"B", true};
    // Holds a pointer to mButton, so it is declared after it: members are destroyed in reverse
    // order and the timer goes first.
    ButtonTimerReset mTimer{&mButton};
    SignalJournal mSignals;
};

TEST_F(ButtonTimerResetTest, ALitButtonFadesAndGoesOffBelowHalf)
{
    mButton.SetToggleState(true);
    // Listening starts only once the button is lit, so the journal holds nothing from the switch
    // on.
    mSignals.Int(mButton, "ToggleStatus");
    mTimer.SetResetTime(100);
    mTimer.Start();
    EXPECT_TRUE(mTimer.isTimerRunning());
    // 100 ms gives 10 steps, so each tick takes 0.1 off the alpha. The fifth tick shows 0.5 and is
    // still on; the sixth would show 0.4, so the button goes off and returns to full alpha.
    EXPECT_EQ(mTimer.GetStepsLeft(), 10);
    EXPECT_EQ(Fade(mButton, mTimer, 7),
              (std::vector<std::string>{"0.9/on", "0.8/on", "0.7/on", "0.6/on", "0.5/on", "1.0/off",
                                        "1.0/off"}));
    // The switch off is the look only, then every later tick reports the state again.
    EXPECT_EQ(mSignals.Take(), (std::vector<std::string>{"ToggleStatus:0", "ToggleStatus:0"}));
    // Only seven of the ten steps were driven, so the timer is stopped by hand.
    mTimer.stopTimer();
}

TEST_F(ButtonTimerResetTest, NoResetTimeOrAnOffButtonSwitchesOffAtOnce)
{
    mButton.SetToggleState(true);
    mTimer.SetResetTime(0);
    mTimer.Start();
    EXPECT_FALSE(mTimer.isTimerRunning());
    EXPECT_FALSE(mButton.GetToggleState());

    // The button is already off here, so the first of the three steps shows full alpha instead of
    // 0.7.
    mTimer.SetResetTime(30);
    mTimer.Start();
    EXPECT_EQ(Fade(mButton, mTimer, 1), (std::vector<std::string>{"1.0/off"}));
    mTimer.stopTimer();
}

// A slider stand-in: a position, a default, and the positions the timer gave it.
class GlidingOwner : public TimerReset::Owner
{
public:
    float GetResetStartPosition() override { return mPosition; }
    float GetResetTargetPosition() override { return mDefault; }
    void SetResetPosition(float position) override
    {
        // The start position is read from this same field, so a restarted glide begins where the
        // last tick left the owner.
        mPosition = position;
        mSet.push_back(position);
    }

    float mPosition = 0.0f;
    float mDefault = 0.0f;
    std::vector<float> mSet;
};

TEST(TimerResetTest, TheSliderGlidesLinearlyToItsDefaultOverTheDelay)
{
    struct Case
    {
        int mDelay;
        float mStart;
        float mDefault;
        std::vector<float> mSteps;
    };
    // The step count is the delay over 10 ms, rounded up: 50 gives five steps of (0.2 - 0.8) / 5 =
    // -0.12, and 25 gives three of 0.3.
    const Case cases[] = {
        {50, 0.8f, 0.2f, {0.68f, 0.56f, 0.44f, 0.32f, 0.2f}},
        {25, 0.0f, 0.9f, {0.3f, 0.6f, 0.9f}},  // 3 steps, the last at the default
        {10, 1.0f, 0.5f, {0.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mDelay);
        GlidingOwner owner;
        owner.mPosition = c.mStart;
        owner.mDefault = c.mDefault;
        TimerReset timer(&owner);
        timer.SetDelay(c.mDelay);
        timer.Start();
        EXPECT_TRUE(timer.isTimerRunning());
        for (std::size_t i = 0; i < c.mSteps.size(); ++i)
            timer.timerCallback();
        // The last step stops the timer without a call from outside.
        EXPECT_FALSE(timer.isTimerRunning());
        // Fatal on a mismatch, because the loop below indexes mSet by the expected count.
        ASSERT_EQ(owner.mSet.size(), c.mSteps.size());
        for (std::size_t i = 0; i < c.mSteps.size(); ++i)
            EXPECT_NEAR(owner.mSet[i], c.mSteps[i], 1e-6f) << i;
    }
}

TEST(TimerResetTest, NoDelayNeverStartsAndARestartGlidesFromWhereItIs)
{
    GlidingOwner owner;
    owner.mPosition = 0.7f;
    TimerReset timer(&owner);
    timer.Start();
    EXPECT_FALSE(timer.isTimerRunning());
    // A tick driven by hand without a started glide must leave the owner untouched.
    timer.timerCallback();
    EXPECT_TRUE(owner.mSet.empty());

    timer.SetDelay(20);
    timer.Start();
    timer.timerCallback();
    EXPECT_NEAR(owner.mPosition, 0.35f, 1e-6f);
    // Restarting halfway takes a full two steps again from 0.35, so the next tick moves by 0.175
    // instead of finishing the first glide.
    timer.Start();
    EXPECT_EQ(timer.GetStepsLeft(), 2);
    timer.timerCallback();
    EXPECT_NEAR(owner.mPosition, 0.175f, 1e-6f);
    timer.timerCallback();
    // Compared exactly: the last step has to land on the default itself, with no rounding residue.
    EXPECT_EQ(owner.mPosition, 0.0f);
}

}  // namespace
