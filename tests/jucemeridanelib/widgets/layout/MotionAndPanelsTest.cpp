// The moving actions and the utility panels built from their elements: easing curves, frame
// animations and fades on a test clock, multi-step animators, the CPU meter's bars, the about
// panel's fields, click-and-drag sweeps over buttons and sliders, the file navigator, the
// zoomable viewport's arithmetic, the corner resizer's limits and the colour picker's file.

#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/Slider.h"
#include "jucemeridanelib/widgets/displays/CpuMeter.h"
#include "jucemeridanelib/widgets/layout/Animation.h"
#include "jucemeridanelib/widgets/layout/ClickAndDragSelector.h"
#include "jucemeridanelib/widgets/layout/Easing.h"
#include "jucemeridanelib/widgets/layout/MultipleStepComponentAnimator.h"
#include "jucemeridanelib/widgets/layout/ZoomableComponent.h"
#include "jucemeridanelib/widgets/windows/AboutPanel.h"
#include "jucemeridanelib/widgets/windows/ColorSelector.h"
#include "jucemeridanelib/widgets/windows/FileNavigator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;
using Lib::DeclarativeUI::SmartComponent;

// Shared fixture for the action and panel tests. Time-driven tests install a clock that reads a
// nanosecond counter held here and call timerCallback by hand, so a frame plays exactly when the
// test asks for one. Frame-counted fades need no clock, only the calls. The other tests use just
// the builder helpers of the base class.
class MotionTest : public WidgetBuilderTest
{
protected:
    // The cast yields null when the listener registered under the title is of another class, so
    // the expectation checks the action's type as well as its presence.
    template <typename Action>
    Action& GetAction(const std::string& title)
    {
        auto* action = dynamic_cast<Action*>(mBuilder->GetComponentListener(title));
        EXPECT_NE(action, nullptr) << title;
        return *action;
    }
    // The clock lambda reads the fixture's counter through this at each call, so advancing the
    // time after the environment is installed still takes effect. The environment must not be used
    // after the fixture is gone. Every component counts as shown, whatever its real visibility.
    Lib::MotionEnvironment TestMotion()
    {
        Lib::MotionEnvironment motion;
        motion.mNow = [this] { return mNow; };
        motion.mIsShown = [](const juce::Component&) { return true; };
        return motion;
    }
    // The widening comes before the multiplication: 50 ms gives 50,000,000 ns, while a plain int
    // product would overflow from 2148 ms on.
    void AdvanceMs(int ms) { mNow += static_cast<std::int64_t>(ms) * 1000000; }

    // Nanoseconds; the clock starts at one second rather than at zero.
    std::int64_t mNow = 1000000000;
};

// Each curve is looked up by name, then sampled at four points. The two inner values tell the
// families and powers apart, the ends must be exact for all.
TEST(EasingTest, CurvesByTable)
{
    struct Case
    {
        const char* mName;
        float mAtQuarter;
        float mAtHalf;
    };
    // With power n, an In curve gives t^n, an Out curve 1 - (1 - t)^n, and an InOut curve 2^(n-1)
    // * t^n up to the middle. At 0.25 the cubic ones give 0.015625, 1 - 0.421875 = 0.578125 and 4
    // * 0.015625 = 0.0625. Bouncy has the same values as Linear at both sampled points.
    const Case cases[] = {
        {"Linear", 0.25f, 0.5f},
        {"InQuad", 0.0625f, 0.25f},
        {"OutQuad", 0.4375f, 0.75f},
        {"InOutQuad", 0.125f, 0.5f},
        {"InCubic", 0.015625f, 0.125f},
        {"OutCubic", 0.578125f, 0.875f},
        {"InOutCubic", 0.0625f, 0.5f},
        {"InQuart", 0.00390625f, 0.0625f},
        {"OutQuart", 0.68359375f, 0.9375f},
        {"InOutQuart", 0.03125f, 0.5f},
        {"InQuint", 0.0009765625f, 0.03125f},
        {"OutQuint", 0.76269531f, 0.96875f},
        {"InOutQuint", 0.015625f, 0.5f},
        {"Bouncy", 0.25f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const int type = Lib::GetEasingType(c.mName);
        EXPECT_NEAR(Lib::Ease(type, 0.25f), c.mAtQuarter, 1e-6f);
        EXPECT_NEAR(Lib::Ease(type, 0.5f), c.mAtHalf, 1e-6f);
        // Whatever the shape, a curve has to start at 0 and finish at 1, or a motion would jump at
        // its first or last frame.
        EXPECT_NEAR(Lib::Ease(type, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Lib::Ease(type, 1.0f), 1.0f, 1e-6f);
    }
}

// A show and a hide animation watch the same panel, and setVisible sets them off. The hiding one
// has to delay the real change of visibility, since a hidden panel could not be seen fading.
TEST_F(MotionTest, FadesFrameByFrameAndHoldsAHidingUntilTheLastFrame)
{
    ASSERT_TRUE(Build(Skin(R"(<smartcomponent title="Panel" x="0" y="0" w="50" h="50"/>)", "",
                           R"(<animation title="In" component="Panel" type="show" time-ms="400"
                                nb-step="5" alpha-fading="1"/>
                              <animation title="Out" component="Panel" type="hide" time-ms="400"
                                nb-step="5" alpha-fading="1" alpha-begin="0.8" easing="InQuad"/>)")))
        << LogText();
    SmartComponent& panel = *Component("Panel");
    auto& fadeIn = GetAction<Lib::Animation>("In");
    auto& fadeOut = GetAction<Lib::Animation>("Out");
    SignalJournal signals;
    signals.Void(fadeOut, "AnimationStarted");
    signals.Void(fadeOut, "AnimationEnded");
    panel.setVisible(true);  // the first change is only recorded

    panel.setVisible(false);
    // Hiding eases (InQuad) the alpha from 0.8 to 0, the panel stays until the end.
    const float hiding[] = {0.64f, 0.36f, 0.16f, 0.04f, 0.0f};
    // The linear position falls from 0.8 by 0.8 / (5 - 1) = 0.2 a frame and InQuad squares it: 0.8
    // gives 0.64, 0.6 gives 0.36, down to 0. The first value is there before any tick, so the
    // check precedes the callback, and the fifth callback ends the animation.
    for (float alpha : hiding)
    {
        EXPECT_TRUE(panel.isVisible());
        EXPECT_NEAR(panel.getAlpha(), alpha, 0.01f);
        // Asking again must neither hide the panel early nor restart the fade; a restart would
        // break the alpha sequence and add a second AnimationStarted to the journal.
        panel.setVisible(false);  // vetoed while it plays
        fadeOut.timerCallback();
    }
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(signals.Take(), (std::vector<std::string>{"AnimationStarted", "AnimationEnded"}));
    EXPECT_FALSE(fadeOut.isTimerRunning());

    // Showing is the opposite case: the panel becomes visible at once and the alpha catches up
    // afterwards.
    panel.setVisible(true);
    EXPECT_TRUE(panel.isVisible());
    // No easing and a full range: each step is 1 / (5 - 1) = 0.25. The callback comes before the
    // check here, so the list begins with the second frame.
    const float showing[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float alpha : showing)
    {
        fadeIn.timerCallback();
        EXPECT_NEAR(panel.getAlpha(), alpha, 0.01f);
    }
}

// Each snippet ends the components section itself and leaves its actions section open, so the text
// wrapped around it has to open the first and close the second.
TEST_F(MotionTest, AnimationErrors)
{
    // The type "on" is a known word refused because P is not a button, while "spin" is unknown for
    // anything, hence two different messages. One step is too few because the fade moves by its
    // range / (nb-step - 1), which has no value at 1.
    const ErrorCase cases[] = {
        {R"(<smartcomponent title="P" x="0" y="0" w="5" h="5"/></components><actions><animation title="A" component="P" type="show" time-ms="100" nb-step="1"/>)",
         "\"nb-step\" must be at least 2"},
        {R"(<smartcomponent title="P" x="0" y="0" w="5" h="5"/></components><actions><animation title="A" component="P" type="on" time-ms="100" nb-step="3"/>)",
         "P should be a button to have access to type on or off"},
        {R"(<smartcomponent title="P" x="0" y="0" w="5" h="5"/></components><actions><animation title="A" component="P" type="spin" time-ms="100" nb-step="3"/>)",
         "Type not known for animation A. Enabled are show or hide"},
        {R"(<smartcomponent title="P" x="0" y="0" w="5" h="5"/></components><actions><animation title="A" component="P" type="show" nb-step="3"/>)",
         "Attribute (time-ms) required not defined"},
        {R"(<smartcomponent title="P" x="0" y="0" w="5" h="5"/></components><actions><ms-component-animator title="M"><smartcomponent title="P"><step time-ms="0"/></smartcomponent></ms-component-animator>)",
         "a step's \"time-ms\" must be at least 1"},
    };
    ExpectBuildErrors(cases);
}

// One run goes through a forward play, a reversal in the middle of the second step and the jump
// mode, so each stage starts from the state the previous one left.
TEST_F(MotionTest, MultiStepAnimatorPlaysStepsReversesAndJumps)
{
    // Parameter 9 switches the jump mode; at 0 the steps are really played.
    mModel.mParams[9] = FakeParameter("Jump", 0.0f, 0.0f);
    ASSERT_TRUE(
        Build(Skin(R"(<smartcomponent title="Box" x="0" y="0" w="10" h="10"/>)", "",
                   R"(<ms-component-animator title="M" param="9"><smartcomponent title="Box">
          <step time-ms="100" initial-pos-x="0" final-pos-x="0.5" initial-width="0.1" final-width="0.1"
                initial-height="0.1" final-height="0.1"/>
          <step time-ms="100" initial-pos-x="0.5" initial-pos-y="0" final-pos-x="0.5" final-pos-y="0.5"
                initial-width="0.1" final-width="0.1" initial-height="0.1" final-height="0.1"/>
        </smartcomponent></ms-component-animator>)")))
        << LogText();
    auto& animator = GetAction<Lib::MultipleStepComponentAnimator>("M");
    // The test clock has to be in place before the first "animate", which takes the start time of
    // step A.
    animator.SetMotionEnvironment(TestMotion());
    SignalJournal running;
    running.Int(animator, "mscompanim_isrunning");
    SmartComponent& box = *Component("Box");
    // The root is 400 x 300: step A goes from x 0 to 200, step B from y 0 to 150.
    animator.CallSlot<void(int)>("animate", 1);
    // The starting bounds are applied by the call itself, before any tick: 0.1 of 400 and 0.1 of
    // 300 give 40 x 30.
    EXPECT_EQ(box.getBounds().toString(), "0 0 40 30");
    // Half of A's 100 ms is half of its 200 pixels.
    AdvanceMs(50);
    animator.timerCallback();
    EXPECT_EQ(box.getX(), 100);
    AdvanceMs(60);
    animator.timerCallback();  // past A's end: B is next, counted from its first tick
    // 150 ms after the start B is still at y 0: the time between A's last tick and B's first one
    // is not counted, so a late tick cannot make B skip ahead.
    AdvanceMs(40);
    animator.timerCallback();
    EXPECT_EQ(box.getBounds().toString(), "200 0 40 30");
    // 50 ms after B's first tick is half of its way, 75 of 150 pixels.
    AdvanceMs(50);
    animator.timerCallback();
    EXPECT_EQ(box.getBounds().toString(), "200 75 40 30");
    // Reversed during B: back up from where it is, then A backwards.
    animator.CallSlot<void(int)>("animate", 0);
    // The way back runs at B's own speed, 150 pixels in 100 ms, and counts from the call: 40 ms
    // take 60 pixels off the 75 already travelled and leave 15.
    AdvanceMs(40);
    animator.timerCallback();
    EXPECT_EQ(box.getY(), 15);
    // The limit of ten ticks, 400 ms in all, keeps an animator that never stops from hanging the
    // test. What is left is 10 ms of B and the 100 ms of A.
    for (int i = 0; i < 10 && animator.IsRunning(); ++i)
    {
        AdvanceMs(40);
        animator.timerCallback();
    }
    EXPECT_FALSE(animator.IsRunning());
    EXPECT_EQ(box.getPosition().toString(), "0, 0");
    // A single 0, and that one last, shows that neither the change from one step to the next nor
    // the reversal is reported as a stop.
    const std::vector<std::string> emitted = running.Take();
    ASSERT_GE(emitted.size(), 3u);
    EXPECT_EQ(std::count(emitted.begin(), emitted.end(), "mscompanim_isrunning:0"), 1);
    EXPECT_EQ(emitted.back(), "mscompanim_isrunning:0");
    EXPECT_FALSE(animator.isTimerRunning());

    // Jump mode: the end state at once, no timer.
    mModel.SetFromHost(9, 1.0f);
    EXPECT_TRUE(animator.GetJumpMode());
    animator.CallSlot<void(int)>("animate", 1);
    EXPECT_EQ(box.getPosition().toString(), "200, 150");
    EXPECT_FALSE(animator.isTimerRunning());
    // A jump has no duration, so it does not announce itself as running either. The journal was
    // emptied by the previous Take, so this sees the jump alone.
    EXPECT_TRUE(running.Take().empty());
}

// The parameter is changed from the host's side and the meter has to follow without being called
// directly.
TEST_F(MotionTest, CpuMeterBarsFollowTheParameter)
{
    mModel.mParams[3] = FakeParameter("CPU", 0.0f, 0.0f);
    BuildOrFail(R"(<cpumeter title="Cpu" x="0" y="0" w="93" h="20" param="3"/>)");
    auto* meter = Get<Lib::CpuMeter>("Cpu");
    ASSERT_NE(meter, nullptr);
    // The count is the value times 10, rounded, plus one: 0.04 gives 0 + 1, 0.05 rounds up to 1 +
    // 1 and 1.0 gives 10 + 1. One bar therefore remains at zero.
    const std::pair<float, std::size_t> cases[] = {{0.04f, 1}, {0.05f, 2}, {1.0f, 11}, {0.0f, 1}};
    for (const auto& [value, bars] : cases)
    {
        mModel.SetFromHost(3, value);
        EXPECT_EQ(meter->GetBars().size(), bars) << value;
    }
    // The last case left the meter at zero with one bar, so it is filled again. The eleventh bar
    // is at 4 + 10 * 6 = 64.
    mModel.SetFromHost(3, 1.0f);
    // b = (93 - 3) / 30 = 3: bars 3 wide every 6 pixels from x 4.
    EXPECT_EQ(meter->GetBars().back().toString(), "64 4 3 12");
}

// Three labels have no text and take the build's data; the name label has its own, which must win
// over the product name.
TEST_F(MotionTest, AboutPanelFillsTheFieldsTheDescriptionLeftEmpty)
{
    BuildOrFail(R"(<aboutpanel title="AboutPanel" x="0" y="0" w="200" h="100">
        <label title="AboutPanel_Version" x="0" y="0" w="100" h="20"/>
        <label title="AboutPanel_Name" x="0" y="20" w="100" h="20" text="Our synth"/>
        <label title="AboutPanel_BuildArch" x="0" y="40" w="100" h="20"/>
        <label title="AboutPanel_BuildTime" x="0" y="60" w="100" h="20"/></aboutpanel>)");
    const Lib::AboutPanel::ProductInfo info = Lib::AboutPanel::BuildProductInfo();
    EXPECT_EQ(Component("AboutPanel_Version")->GetText(), info.mVersion);
    // Three dots, so a version of four parts.
    EXPECT_EQ(std::count(info.mVersion.begin(), info.mVersion.end(), '.'), 3);
    EXPECT_EQ(Component("AboutPanel_Name")->GetText(), "Our synth");
    EXPECT_EQ(Component("AboutPanel_BuildArch")->GetText(), "64");
    // The build time differs from build to build, so just its shape is compared.
    EXPECT_TRUE(juce::String(Component("AboutPanel_BuildTime")->GetText())
                    .matchesWildcard("*-*h*m*_*", false))
        << Component("AboutPanel_BuildTime")->GetText();
    EXPECT_EQ(info.mName, "Tarnix");

    // Opening goes through the builder, not the panel; a click inside the panel is then enough to
    // close it.
    mBuilder->OpenAboutBox();
    EXPECT_TRUE(Component("AboutPanel")->isVisible());
    Click(*Component("AboutPanel"), {10.0f, 10.0f});
    EXPECT_FALSE(Component("AboutPanel")->isVisible());
}

// Six step buttons in a row, 20 pixels apart.
std::string StepButtons(const char* element, const char* extra)
{
    std::string text = R"(<smartcomponent title="Row" x="0" y="0" w="120" h="20">)";
    for (int i = 0; i < 6; ++i)
        text += std::string("<") + element + " title=\"S" + std::to_string(i) + "\" x=\"" +
                std::to_string(i * 20) + "\" y=\"0\" w=\"20\" h=\"20\" " + extra + "/>";
    return text + "</smartcomponent>";
}

TEST_F(MotionTest, SweepingSetsEveryButtonToTheFirstOnesNewState)
{
    ASSERT_TRUE(Build(
        Skin(StepButtons("button", R"(istoggle="1" istrigonmousedown="1" bg-color="FF202020")"), "",
             R"(<click_and_drag_selector title="Sweep" parent-name="Row">
          <replace src="$I" from="0" to="5"/><children component="S$I"/></click_and_drag_selector>)")))
        << LogText();
    auto* first = Get<Lib::Button>("S0");
    // S3 is already on before the sweep. If passing over a button toggled it rather than giving it
    // the first one's state, S3 would end up off.
    Get<Lib::Button>("S3")->SetToggleState(true);
    // With istrigonmousedown the press alone switches S0 on, and that new state is what the sweep
    // hands to the others.
    first->mouseDown(MouseEventAt(*first, {5.0f, 5.0f}, kLeftButton));
    ASSERT_TRUE(first->GetToggleState());
    // The events stay with the pressed button and use its coordinates, so x runs past its own
    // width of 20. Steps of 7 from 10 to 115 put at least two points on each button.
    for (float x = 10.0f; x < 120.0f; x += 7.0f)
        first->mouseDrag(MouseEventAt(*first, {x, 5.0f}, kLeftButton, {5.0f, 5.0f}));
    first->mouseUp(MouseEventAt(*first, {115.0f, 5.0f}, {}, {5.0f, 5.0f}));
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(Get<Lib::Button>("S" + std::to_string(i))->GetToggleState()) << i;
    // A plain toggle button cannot be a member.
    TearDown();
    // A second description needs a fresh fixture; the pointers taken from the first build are not
    // used after this.
    SetUp();
    EXPECT_FALSE(Build(Skin(StepButtons("button", R"(istoggle="1")"), "",
                            R"(<click_and_drag_selector title="Sweep" parent-name="Row">
          <children component="S1"/></click_and_drag_selector>)")));
    EXPECT_NE(BuildError().find(
                  "Button S1 should be trigonmousedown to be used on ClickAndDragSelector"),
              std::string::npos);
}

// Dragging across faders passes the gesture from one parameter to the next. Each edit begun on the
// way has to be ended, or the host would go on seeing that parameter as held.
TEST_F(MotionTest, SliderHandOverGivesBalancedEdits)
{
    // Six parameters, 20 to 25, all starting at 0, one for each fader, so a value above 0 can only
    // come from the sweep.
    for (int i = 0; i < 6; ++i)
        mModel.mParams[static_cast<Lib::ParamId>(20 + i)] = FakeParameter("F", 0.0f, 0.0f);
    std::string row = R"(<smartcomponent title="Row" x="0" y="0" w="120" h="100">)";
    for (int i = 0; i < 6; ++i)
        row += "<fader title=\"S" + std::to_string(i) + "\" x=\"" + std::to_string(i * 20) +
               "\" y=\"0\" w=\"20\" h=\"100\" style=\"kVerticalBar\" param=\"" +
               std::to_string(20 + i) + "\"/>";
    row += "</smartcomponent>";
    ASSERT_TRUE(Build(Skin(row, "", R"(<click_and_drag_selector title="Sweep" parent-name="Row">
          <replace src="$I" from="0" to="5"/><children component="S$I"/></click_and_drag_selector>)")))
        << LogText();
    auto* first = Get<Lib::Slider>("S0");
    ASSERT_NE(first, nullptr);
    first->mouseDown(MouseEventAt(*first, {10.0f, 50.0f}, kLeftButton));
    // The pointer climbs while it moves right: y is 74 at x 12 and 21.5 at x 117. The faders
    // farther right therefore end higher.
    for (float x = 12.0f; x < 120.0f; x += 3.0f)
        first->mouseDrag(MouseEventAt(*first, {x, 80.0f - x / 2.0f}, kLeftButton, {10.0f, 50.0f}));
    first->mouseUp(MouseEventAt(*first, {115.0f, 20.0f}, {}, {10.0f, 50.0f}));
    // Zero at the end for each controller, including the faders that were merely passed over.
    for (FakeParameterController* controller : mModel.mControllers)
        EXPECT_EQ(controller->mEdits, 0) << controller->GetName();
    // Each slider passed over moved to the pointer.
    EXPECT_GT(mModel.mParams[25].mValue, 0.5f);
    // S2 covers x 40 to 60, where y goes from 59 to 51.5, so it ends a little under the middle.
    // The last fader sees y below 30 and ends well above it.
    EXPECT_GT(mModel.mParams[22].mValue, 0.4f);
}

// A click on a member slider takes its value as the gesture's, or 1 - value for a reversed one.
TEST_F(MotionTest, AClickOnAReversedSliderTakesOneLessItsValue)
{
    // Both parameters hold the same 0.3, so the different results, 0.3 and 1 - 0.3 = 0.7, come
    // from style-reverse alone.
    mModel.mParams[20] = FakeParameter("Plain", 0.3f, 0.0f);
    mModel.mParams[21] = FakeParameter("Reversed", 0.3f, 0.0f);
    ASSERT_TRUE(Build(Skin(R"(<smartcomponent title="Row" x="0" y="0" w="40" h="100">
          <fader title="S0" x="0" y="0" w="20" h="100" style="kVerticalBar" param="20"/>
          <fader title="S1" x="20" y="0" w="20" h="100" style="kVerticalBar" style-reverse="1"
                 param="21"/></smartcomponent>)",
                           "", R"(<click_and_drag_selector title="Sweep" parent-name="Row">
          <children component="S0"/><children component="S1"/></click_and_drag_selector>)")))
        << LogText();
    auto& sweep = GetAction<Lib::ClickAndDragSelector>("Sweep");
    const struct
    {
        const char* mSlider;
        float mValue;
    } cases[] = {{"S0", 0.3f}, {"S1", 0.7f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mSlider);
        auto* slider = Get<Lib::Slider>(c.mSlider);
        ASSERT_NE(slider, nullptr);
        // The press is at half the height, yet 0.3 or 0.7 is expected: a click starts the gesture
        // from the slider's current value, not from the pointer's position.
        slider->mouseDown(MouseEventAt(*slider, {10.0f, 50.0f}, kLeftButton));
        EXPECT_NEAR(sweep.GetSelectionValue(), c.mValue, 1e-6f);
        EXPECT_TRUE(Logged(std::string("Click on slider ") + c.mSlider +
                           " on the ClickAndDragSelector : " + (c.mValue < 0.5f ? "0.3" : "0.7")))
            << LogText();
        slider->mouseUp(MouseEventAt(*slider, {10.0f, 50.0f}, {}, {10.0f, 50.0f}));
        // Outside a gesture the selection value is -1, which no slider value between 0 and 1 can
        // be mistaken for.
        EXPECT_FLOAT_EQ(sweep.GetSelectionValue(), -1.0f);
    }
}

// Covers both modes: the first navigator accepts files that match its wildcard, the second, with
// mode 1, accepts folders.
TEST_F(MotionTest, FileNavigatorStepsThroughMatchingFilesAndWraps)
{
    TempFolder folder;
    // Created out of order and with two names that must be left out: c.txt, and d.WAV because the
    // wildcard is matched with its case. The list to step through is a.wav, b.wav.
    for (const char* name : {"b.wav", "a.wav", "c.txt", "d.WAV"})
        WriteFile(folder / name, "x");
    std::filesystem::create_directories(std::string(folder / "sub1"));
    std::filesystem::create_directories(std::string(folder / "sub2"));
    BuildOrFail(R"(<file_navigator title="Nav" x="0" y="0" w="100" h="20" wildcard="*.wav">
        <button title="previous_file" x="0" y="0" w="10" h="20" bg-color="FF202020"/>
        <smartcomponent title="file_selector" x="10" y="0" w="80" h="20"/>
        <button title="next_file" x="90" y="0" w="10" h="20" bg-color="FF202020"/></file_navigator>)
        <file_navigator title="Folders" x="0" y="30" w="100" h="20" mode="1"/>)");
    auto* nav = Get<Lib::FileNavigator>("Nav");
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(Component("file_selector")->GetText(), "Click to choose a file");
    EXPECT_FALSE(nav->NextFile());  // nothing chosen yet
    // A folder is refused in file mode even though it exists.
    EXPECT_FALSE(nav->SetFile(folder / "sub1", true));
    ASSERT_TRUE(nav->SetFile(folder / "b.wav", true));
    EXPECT_EQ(Component("file_selector")->GetText(), "b.wav");
    // From b.wav, the last match, the next file wraps to a.wav. If d.WAV counted as a match it
    // would come first here.
    const char* expected[] = {"a.wav", "b.wav", "a.wav"};
    for (const char* name : expected)
    {
        Click(*Component("next_file"), {5.0f, 5.0f});
        EXPECT_EQ(Component("file_selector")->GetText(), name);
    }
    // The loop ended on a.wav, the first match, so going back wraps to b.wav.
    Click(*Component("previous_file"), {5.0f, 5.0f});
    EXPECT_EQ(nav->GetCurrentFile(), std::string(folder / "b.wav"));

    auto* folders = Get<Lib::FileNavigator>("Folders");
    // The reverse of the check above: a file is refused in folder mode.
    EXPECT_FALSE(folders->SetFile(folder / "a.wav", false));
    ASSERT_TRUE(folders->SetFile(folder / "sub1", false));
    EXPECT_TRUE(folders->NextFile());
    EXPECT_EQ(folders->GetCurrentFile(), std::string(folder / "sub2"));
}

// Zooms with the buttons, with a drag and back with a double click; each part starts from the
// width the last one left.
TEST_F(MotionTest, ZoomKeepsItsLimitsAndTheButtonsScale)
{
    BuildOrFail(R"(<zoomablecomponent title="Zoom" x="0" y="0" w="200" h="100" attached_comp="Wave"
                        show-scrollbar="0">
        <smartcomponent title="Wave" x="0" y="0" w="200" h="100"/>
        <button title="h_zoom_in" x="0" y="0" w="10" h="10" bg-color="FF202020"/>
        <button title="h_zoom_out" x="10" y="0" w="10" h="10" bg-color="FF202020"/></zoomablecomponent>)");
    auto* zoom = Get<Lib::ZoomableComponent>("Zoom");
    ASSERT_NE(zoom, nullptr);
    juce::Component* wave = zoom->GetAttachedComponent();
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->getParentComponent(),
              zoom->GetViewport().getViewedComponent()->getParentComponent());
    // One click scales by 1.1, 200 to 220. Zooming out multiplies by 0.9 and would give 198, which
    // is held at 200 so the content never gets narrower than its view.
    Click(*Component("h_zoom_in"), {0.0f, 5.0f});
    EXPECT_EQ(wave->getWidth(), 220);
    Click(*Component("h_zoom_out"), {0.0f, 5.0f});
    EXPECT_EQ(wave->getWidth(), 200);  // 198 is below the view's width
    // Ctrl-drag down zooms in about the press; a plain drag does not zoom.
    zoom->mouseDown(MouseEventAt(*zoom, {100.0f, 50.0f}, kCtrlLeft));
    EXPECT_TRUE(zoom->IsDragging());
    // 50 pixels down make the content 1.5 times as wide. The point under the press stays put: it
    // was at 100, it is now at 150 in the content, so the left edge moves to 100 - 150 = -50.
    zoom->mouseDrag(MouseEventAt(*zoom, {100.0f, 100.0f}, kCtrlLeft, {100.0f, 50.0f}));
    EXPECT_EQ(wave->getWidth(), 300);
    EXPECT_EQ(wave->getX(), -50);
    zoom->mouseUp(MouseEventAt(*zoom, {100.0f, 100.0f}, {}, {100.0f, 50.0f}));
    EXPECT_FALSE(zoom->IsDragging());
    // Without Ctrl the press does not even start a drag.
    zoom->mouseDown(MouseEventAt(*zoom, {100.0f, 50.0f}, kLeftButton));
    EXPECT_FALSE(zoom->IsDragging());
    // A double click with Ctrl undoes the zoom and the offset together.
    zoom->mouseDoubleClick(MouseEventAt(*zoom, {100.0f, 50.0f}, kCtrlLeft));
    EXPECT_EQ(wave->getBounds().toString(), "0 0 200 100");
}

// A list in a zoomable view with "fit-width": as wide as the view less the bar, as tall as it
// makes itself; at twice the view's width the bar is twice as thick, the list's height its own.
TEST_F(MotionTest, AFittedListTakesTheViewsWidthLessTheBarThatScalesWithIt)
{
    BuildOrFail(R"(<smartcomponent title="Box" x="0" y="0" w="200" h="100">
        <zoomablecomponent title="Zoom" x="0" y="0" w="200" h="100" attached_comp="List"
                           zooming="0" fit-width="1" show-scrollbar="vertical" scrollbar-width="8">
          <smartcomponent title="List" x="0" y="0" w="192" h="100"/>
        </zoomablecomponent></smartcomponent>)");
    auto* zoom = Get<Lib::ZoomableComponent>("Zoom");
    ASSERT_NE(zoom, nullptr);
    juce::Component* list = zoom->GetAttachedComponent();
    ASSERT_NE(list, nullptr);
    // Just the height is changed. Being taller than the view of 100 is what brings up the vertical
    // bar.
    list->setSize(list->getWidth(), 1000);
    EXPECT_EQ(list->getBounds().toString(), "0 0 192 1000");
    EXPECT_EQ(zoom->GetViewport().getScrollBarThickness(), 8);
    EXPECT_TRUE(zoom->GetViewport().isVerticalScrollBarShown());
    // Doubling the parent doubles the bar from 8 to 16 and leaves 400 - 16 = 384 for the list,
    // while the 1000 pixels of height are not scaled.
    Component("Box")->setSize(400, 200);
    EXPECT_EQ(zoom->GetViewport().getScrollBarThickness(), 16);
    EXPECT_EQ(list->getWidth(), 384);
    EXPECT_EQ(list->getHeight(), 1000);
    // A position far past the end is held so that the visible area stops at the list's last row.
    zoom->GetViewport().setViewPosition(0, 5000);
    EXPECT_EQ(zoom->GetViewArea().getBottom(), 1000);
}

// A view that stretches its content to its width: the content keeps its aspect ratio (the
// latest one it took), and loses the bar's thickness while the vertical bar shows.
TEST_F(MotionTest, AStretchedViewLeavesRoomForItsVerticalBarAndFollowsNewRatios)
{
    // At 200 x 100 the content fills the view exactly, so there is no bar to begin with.
    BuildOrFail(R"(<zoomablecomponent title="Zoom" x="0" y="0" w="200" h="100"
                        attached_comp="Holder" zooming="0" stretch-width="1"
                        show-scrollbar="vertical" scrollbar-width="8">
          <smartcomponent title="Holder" x="0" y="0" w="200" h="100"/></zoomablecomponent>)");
    auto* zoom = Get<Lib::ZoomableComponent>("Zoom");
    ASSERT_NE(zoom, nullptr);
    juce::Component* holder = zoom->GetAttachedComponent();
    ASSERT_NE(holder, nullptr);
    const juce::ScrollBar& bar = zoom->GetViewport().getVerticalScrollBar();
    EXPECT_EQ(holder->getBounds().toString(), "0 0 200 100");
    EXPECT_FALSE(bar.isVisible());
    struct Case
    {
        int mW;
        int mH;
        const char* mStretched;
        bool mBar;
    };
    // Each case starts from the layout of the one before, which is how the bar is seen both
    // appearing and going away. In the last, 100 x 200 stretched to 200 would be 400 high, so the
    // bar takes its 8 pixels and 192 * 2 = 384 remains.
    const Case cases[] = {
        // Taller than the view: the bar shows beside the content, 200 - 8 wide, 192 x 3 / 4.
        {200, 150, "0 0 192 144", true},
        // Wider than before: the new ratio holds and the whole width is the content's again.
        {200, 50, "0 0 200 50", false},
        {100, 200, "0 0 192 384", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mW) + " x " + std::to_string(c.mH));
        holder->setSize(c.mW, c.mH);
        // The size just set supplies the new ratio; the layout then turns it into the stretched
        // size.
        zoom->ResizeChildren();
        EXPECT_EQ(holder->getBounds().toString().toStdString(), c.mStretched);
        EXPECT_EQ(bar.isVisible(), c.mBar);
    }
}

// The view scrolls only for a point within the border of its top or bottom edge, by at most
// the speed, and not at all without an attached component.
TEST_F(MotionTest, AutoScrollMovesTheViewNearItsEdges)
{
    // The second view names an attached component that is not in the description, which leaves it
    // with nothing to scroll.
    BuildOrFail(R"(<zoomablecomponent title="Zoom" x="0" y="0" w="200" h="100" attached_comp="List"
                        zooming="0" show-scrollbar="0">
          <smartcomponent title="List" x="0" y="0" w="200" h="100"/></zoomablecomponent>
        <zoomablecomponent title="Empty" x="0" y="100" w="200" h="100" attached_comp="None"/>)");
    auto* zoom = Get<Lib::ZoomableComponent>("Zoom");
    ASSERT_NE(zoom, nullptr);
    ASSERT_NE(zoom->GetAttachedComponent(), nullptr);
    // 1000 pixels of content in a view of 100 leave room to scroll in every case below.
    zoom->GetAttachedComponent()->setSize(200, 1000);
    juce::Viewport& view = zoom->GetViewport();
    struct Case
    {
        int mY;
        int mViewY;
    };
    // The position adds up from case to case. The bottom border starts at 100 - 10 = 90, so y 95
    // scrolls by 5, 99 by 9 more and 150 by 60 more. At the top, y 3 is 7 pixels inside the border
    // and takes 74 back to 67. The points are relative to the view, not to its content.
    const Case cases[] = {
        {50, 0},              // the middle: nothing
        {95, 5},              // 5 pixels into the bottom border
        {99, 14}, {150, 74},  // far below: 60 pixels beyond the border's edge
        {3, 67},              // back up, near the top edge
    };
    for (const Case& c : cases)
    {
        zoom->AutoScroll(100, c.mY, 10, 100);
        EXPECT_EQ(view.getViewPositionY(), c.mViewY) << c.mY;
    }
    // The speed caps the step.
    zoom->AutoScroll(100, 150, 10, 20);
    EXPECT_EQ(view.getViewPositionY(), 87);
    auto* empty = Get<Lib::ZoomableComponent>("Empty");
    ASSERT_NE(empty, nullptr);
    // With content, y 99 would have scrolled by 9.
    empty->AutoScroll(100, 99, 10, 100);
    EXPECT_EQ(empty->GetViewport().getViewPositionY(), 0);
}

// Apply takes the wanted bounds first and the old ones second. The old ones matter once a ratio is
// set, as the last check shows.
TEST(ResizeLimitsTest, KeepsSizesAndAspect)
{
    Lib::ResizeLimits limits;
    limits.mMinWidth = 100;
    limits.mMinHeight = 50;
    limits.mMaxHeight = 300;
    // Without a ratio each side is limited on its own: 20 is raised to 100 and 900 lowered to 300.
    EXPECT_EQ(limits.Apply({0, 0, 20, 900}, {0, 0, 200, 100}).toString(), "0 0 100 300");
    limits.mAspectRatio = 2.0;
    // Taller than the ratio: the width follows the height.
    EXPECT_EQ(limits.Apply({0, 0, 300, 200}, {0, 0, 200, 100}).toString(), "0 0 400 200");
    // Too wide, so the height follows the width: 900 / 2 = 450. That exceeds the maximum of 300,
    // so the width is brought back to 600 to keep the ratio.
    EXPECT_EQ(limits.Apply({0, 0, 900, 100}, {0, 0, 200, 100}).toString(), "0 0 600 300");
    // SetBounds limits against the component's own bounds and gives it the result.
    juce::Component component;
    component.setBounds(10, 20, 200, 100);
    limits.SetBounds(component, {10, 20, 900, 100});
    EXPECT_EQ(component.getBounds().toString(), "10 20 600 300");
    component.setBounds(0, 0, 100, 200);
    // The same 300 x 200 gave 400 x 200 above. There the old ratio of 2 was larger than the wanted
    // 1.5 and the width was adjusted; here the old ratio of 0.5 is smaller, so the height becomes
    // 300 / 2 = 150.
    limits.SetBounds(component, {0, 0, 300, 200});
    EXPECT_EQ(component.getBounds().toString(), "0 0 300 150");
}

// The limits are written for the parent's size at loading and have to shrink with it, or a
// scaled-down panel could be dragged out of proportion.
TEST_F(MotionTest, CornerResizerScalesItsLimitsWithTheParent)
{
    BuildOrFail(R"(<smartcomponent title="Box" x="0" y="0" w="400" h="300">
        <resizablecornercomponent title="Corner" x="390" y="290" w="10" h="10" mode="vertical"
                                  min-height="100" max-height="200"/></smartcomponent>)");
    auto* corner = Get<Lib::ResizableCornerComponent>("Corner");
    ASSERT_NE(corner, nullptr);
    Component("Box")->setSize(200, 150);  // half the width it was loaded with
    // The limits are worked out at the press: 200 * 0.5 = 100. The resize therefore has to come
    // before it.
    corner->mouseDown(MouseEventAt(*corner, {5.0f, 5.0f}, kLeftButton));
    EXPECT_EQ(corner->GetLimits().mMaxHeight, 100);
    // 200 pixels down would make the box 350 high; the limit gives 100, less than the 150 it had.
    // The 80 pixels to the right are ignored in vertical mode.
    corner->mouseDrag(MouseEventAt(*corner, {85.0f, 205.0f}, kLeftButton, {5.0f, 5.0f}));
    EXPECT_EQ(Component("Box")->getBounds().toString(), "0 0 200 100");
    // The corner stays in the parent's bottom-right corner.
    EXPECT_EQ(corner->getRight(), 200);
    EXPECT_EQ(corner->getBottom(), 100);
}

// A uniform corner drag stops where the target would leave the screens on the right, keeping
// its proportions, as it stops at their bottom.
TEST_F(MotionTest, CornerResizerKeepsTheTargetInsideTheScreens)
{
    BuildOrFail(R"(<smartcomponent title="Box" x="0" y="0" w="200" h="100">
        <resizablecornercomponent title="Corner" x="190" y="90" w="10" h="10" mode="uniform"/>
        </smartcomponent>)");
    auto* corner = Get<Lib::ResizableCornerComponent>("Corner");
    ASSERT_NE(corner, nullptr);
    // Has to be set before the press, which turns it into the widest size allowed. The box starts
    // at x 0, so that is the whole 300.
    corner->SetScreenRight(300);
    corner->mouseDown(MouseEventAt(*corner, {5.0f, 5.0f}, kLeftButton));
    EXPECT_EQ(corner->GetLimits().mMaxWidth, 300);
    // The drag asks for 400 x 300. The width stops at 300 and the height follows the box's 2 to 1
    // proportions to 150, rather than taking the 300 it was dragged to.
    corner->mouseDrag(MouseEventAt(*corner, {205.0f, 205.0f}, kLeftButton, {5.0f, 5.0f}));
    EXPECT_EQ(Component("Box")->getBounds().toString(), "0 0 300 150");
}

TEST_F(MotionTest, ColorSelectorWritesItsLinesIntoTheDesktopFolder)
{
    TempFolder desktop;
    // Set before the selector exists, so that its file goes into the temporary folder and not onto
    // the user's real desktop. The inner block destroys the selector before the variable is
    // removed.
    setenv("TARNIX_DESKTOP_DIR", desktop.Path().c_str(), 1);
    {
        Lib::ColorSelector selector(nullptr);
        selector.SetColors({{juce::Colour(0xFFFF0000u), "MyColor"}, {juce::Colours::blue, "Two"}});
        // As the picker announces a choice.
        selector.GetPicker().setCurrentColour(juce::Colour(0xFF00FF00u),
                                              juce::dontSendNotification);
        // The colour was set without a notification and the callback is called directly, so the
        // change is handled here and now, without a message loop.
        selector.changeListenerCallback(&selector.GetPicker());
        std::ifstream file(std::string(desktop / "color.txt"));
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The whole list is written at each change, in ARGB hex: the first entry, current at the
        // start, went from red to green and the second is unchanged. The file is read while the
        // selector still exists, so the writing does not wait for its destruction.
        EXPECT_EQ(text, "MyColor : ff00ff00\nTwo : ff0000ff\n");
        // With two colours, a step back from 0 wraps to 1 and a step forward from 1 wraps to 0.
        // The selector's name follows the current entry.
        selector.Step(-1);
        EXPECT_EQ(selector.GetCurrentIndex(), 1);
        EXPECT_EQ(selector.getName(), "Color Selector : Two");
        selector.Step(1);
        EXPECT_EQ(selector.GetCurrentIndex(), 0);
    }
    unsetenv("TARNIX_DESKTOP_DIR");
}

}  // namespace
