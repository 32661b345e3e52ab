// Slider built from its elements over the fake parameter model: drags and their sensitivities,
// discrete snapping, circular wrapping, the fine remainder, jumps, double clicks, the glide back
// to the default, MIDI learn first, and exactly one begin and end edit per gesture.

#include "jucemeridanelib/widgets/support/SliderTestSupport.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::ParamId;

// Gives the complete expected list for one gesture, in order. Comparing it whole means that a
// second begin, a missing end or an edit of another parameter fails the test as well.
const std::vector<std::string> kOneGesture(ParamId id)
{
    return {"begin " + std::to_string(id), "end " + std::to_string(id)};
}

// Runs a whole press, move and release for each row and checks both where the value ends and that
// the model saw a single gesture.
TEST_F(SliderTest, DragsMoveByTheirSensitivityInOneGesture)
{
    struct Case
    {
        const char* mName;
        std::string mElement;
        ParamId mParam;
        float mStart;
        juce::ModifierKeys mModifiers;
        float mDy;  // pixels, down is positive
        float mExpected;
    };
    // The element is left open here; each row adds its parameter and attributes and closes it.
    const std::string knob = R"(<knob title="S" image="__SIZE__/strip_16.png" x="0" y="0" )";
    // A knob's full range is 250 pixels, so 125 give 0.5; fine tuning takes 16 times as many,
    // 4000, so 125 give 0.03125. Circular values wrap by 1: 0.9 + 75 / 250 = 1.2 becomes 0.2, and
    // 0.1 - 0.3 = -0.2 becomes 0.8. Five items lie 1 / 4 apart, so the first step is 0.25. The
    // 120-pixel fader spreads its range over 240 pixels, so the drag covers half and reaches index
    // 4 of 0..7, or 4 / 7.
    const std::vector<Case> cases = {
        {"a 125-pixel drag up moves half the range", knob + R"(param="1"/>)", kContinuous, 0.25f,
         kLeftButton, -125.0f, 0.75f},
        {"with Ctrl a sixteenth of that", knob + R"(param="1"/>)", kContinuous, 0.25f, kCtrlLeft,
         -125.0f, 0.25f + 0.03125f},
        {"the right button fine-tunes too", knob + R"(param="1"/>)", kContinuous, 0.25f,
         kRightButton, -125.0f, 0.25f + 0.03125f},
        {"a drag down stops at 0", knob + R"(param="1"/>)", kContinuous, 0.25f, kLeftButton, 200.0f,
         0.0f},
        {"a discrete knob snaps to its items", knob + R"(param="2"/>)", kFiveItems, 0.0f,
         kLeftButton, -60.0f, 0.25f},
        {"short of the next item it stays", knob + R"(param="2"/>)", kFiveItems, 0.0f, kLeftButton,
         -40.0f, 0.0f},
        {"a circular knob wraps over the top", knob + R"(param="1" circular="1"/>)", kContinuous,
         0.9f, kLeftButton, -75.0f, 0.2f},
        {"and under the bottom", knob + R"(param="1" circular="1"/>)", kContinuous, 0.1f,
         kLeftButton, 75.0f, 0.8f},
        {"follow-mouse: the fader's height is the range",
         R"(<fader title="S" param="1" style="kVerticalFader" follow-mouse="1" x="0" y="0" w="20" h="100"/>)",
         kContinuous, 0.25f, kLeftButton, -50.0f, 0.75f},
        {"a discrete vertical fader needs twice its height",
         R"(<fader title="S" param="4" style="kVerticalFader" x="0" y="0" w="20" h="120"/>)",
         kEightItems, 0.0f, kLeftButton, -120.0f, 4.0f / 7.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // GoogleTest runs this pair only around the whole test, so each row renews the fixture by
        // hand. Otherwise the value and the logged edits of one row would leak into the next.
        TearDown();
        SetUp();
        mModel.mParams[c.mParam].mValue = c.mStart;
        Slider& slider = BuildSlider(c.mElement);
        Drag(slider, {10.0f, 10.0f}, 0.0f, c.mDy, c.mModifiers);
        EXPECT_NEAR(Value(c.mParam), c.mExpected, 1e-5f);
        // This also holds for the row whose value does not move: a drag that changes nothing still
        // begins and ends its edit once.
        EXPECT_EQ(Gestures(), kOneGesture(c.mParam));
    }
}

TEST_F(SliderTest, TheFineRemainderSurvivesANormalDragAndCtrlDoubleClickDropsIt)
{
    // The two precisions differ on purpose: none after the point normally, two when fine-tuned, so
    // the text shows which one is in force.
    Slider& slider = BuildSlider(R"(<knob title="S" param="3" image="__SIZE__/strip_16.png"
        x="0" y="0" mapping-min="0" mapping-max="100" mapping-precision="0"
        mapping-precision-finetune="2"/>)");
    // A fine drag writes the fine precision: 4 pixels of 4000 are 0.1 of 0..100.
    mModel.mParams[kPercent].mValue = 0.41f;
    Drag(slider, {10.0f, 10.0f}, 0.0f, -4.0f, kCtrlLeft);
    EXPECT_EQ(slider.GetParamValue(0), "41.10");
    // Called only to empty the log, so that the comparison below sees the next drag alone.
    Gestures();

    // Fine-tuned to 41.37, a normal drag of one unit keeps the .37.
    mModel.SetFromHost(kPercent, 0.4137f);
    Drag(slider, {10.0f, 10.0f}, 0.0f, -2.5f);
    // 2.5 pixels of 250 are 0.01, one unit of 0..100: 41.37 becomes 42.37. Rounding to the normal
    // precision would have given 42.
    EXPECT_NEAR(Value(kPercent), 0.4237f, 1e-5f);
    EXPECT_EQ(slider.GetParamValue(0), "42.37");
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 3", "end 3"}));

    // Ctrl and a double click drop it: the value snaps to the normal precision.
    slider.mouseDown(MouseEventAt(slider, {10.0f, 10.0f}, kCtrlLeft));
    // The modifier decides what a double click does: with Ctrl it rounds 42.37 to 42 instead of
    // going back to the default.
    slider.mouseDoubleClick(MouseEventAt(slider, {10.0f, 10.0f}, kCtrlLeft, {10.0f, 10.0f}, 2));
    slider.mouseUp(MouseEventAt(slider, {10.0f, 10.0f}, juce::ModifierKeys::ctrlModifier));
    EXPECT_NEAR(Value(kPercent), 0.42f, 1e-5f);
    // With the remainder gone the text returns to the normal precision, 42 and not 42.00.
    EXPECT_EQ(slider.GetParamValue(0), "42");
}

TEST_F(SliderTest, ADoubleClickResetsToTheDefaultWithinItsGesture)
{
    // Starts away from the default of 0.25, so that the reset can be seen.
    mModel.mParams[kContinuous].mValue = 0.8f;
    Slider& slider =
        BuildSlider(R"(<knob title="S" param="1" image="__SIZE__/strip_16.png" x="0" y="0"/>)");
    slider.mouseDown(MouseEventAt(slider, {10.0f, 10.0f}, kLeftButton));
    slider.mouseUp(MouseEventAt(slider, {10.0f, 10.0f}));
    slider.mouseDown(MouseEventAt(slider, {10.0f, 10.0f}, kLeftButton, {10.0f, 10.0f}, 2));
    // The double click arrives between the second press and its release. The reset therefore
    // belongs to the gesture that press opened, and the log holds two pairs, not three.
    slider.mouseDoubleClick(MouseEventAt(slider, {10.0f, 10.0f}, kLeftButton, {10.0f, 10.0f}, 2));
    slider.mouseUp(MouseEventAt(slider, {10.0f, 10.0f}, {}, {10.0f, 10.0f}, 2));
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.25f);
    EXPECT_EQ(Gestures(), (std::vector<std::string>{"begin 1", "end 1", "begin 1", "end 1"}));
}

TEST_F(SliderTest, AFaderJumpsToAClickOnlyAwayFromItsCursor)
{
    // A 100-pixel fader whose cursor is 20 pixels: a click within 10 pixels of it stays.
    Slider& slider = BuildSlider(R"(<fader title="S" param="1" style="kVerticalFaderAndBar"
        fader-cursor-size="20" x="0" y="0" w="20" h="100"/>)");
    slider.mouseDown(MouseEventAt(slider, {10.0f, 80.0f}, kLeftButton));
    slider.mouseUp(MouseEventAt(slider, {10.0f, 80.0f}));
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.25f);
    // On the 100-pixel height the value 0.25 lies at y = 75. The click at 80 was 5 pixels from it
    // and changed nothing; this one is 15 away, beyond half the cursor, and sets 1 - 90 / 100 =
    // 0.1.
    slider.mouseDown(MouseEventAt(slider, {10.0f, 90.0f}, kLeftButton));
    slider.mouseUp(MouseEventAt(slider, {10.0f, 90.0f}));
    EXPECT_NEAR(Value(kContinuous), 0.1f, 1e-5f);
    // A knob never jumps.
    TearDown();
    // The fixture is renewed because the fader left 0.1 behind; the knob has to start from 0.25
    // again.
    SetUp();
    Slider& knob =
        BuildSlider(R"(<knob title="S" param="1" image="__SIZE__/strip_16.png" x="0" y="0"/>)");
    knob.mouseDown(MouseEventAt(knob, {10.0f, 19.0f}, kLeftButton));
    knob.mouseUp(MouseEventAt(knob, {10.0f, 19.0f}));
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.25f);
}

TEST_F(SliderTest, AfterTheReleaseItGlidesBackToTheDefault)
{
    Slider& slider = BuildSlider(R"(<knob title="S" param="1" image="__SIZE__/strip_16.png"
        x="0" y="0" automatic-reset-ms="30"/>)");
    Drag(slider, {10.0f, 10.0f}, 0.0f, -125.0f);
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.75f);
    // The ticks below are called by hand, so the test first makes sure that the release really
    // started the timer.
    ASSERT_TRUE(slider.GetResetTimer().isTimerRunning());
    // Drops the drag's own begin and end, leaving only the glide's edits for the count at the end.
    mModel.TakeLog();
    std::vector<float> glide;
    for (int tick = 0; tick < 3; ++tick)
    {
        // Calling the callback directly needs neither a message loop nor waiting. The 30 ms glide
        // is over in three ticks.
        slider.GetResetTimer().timerCallback();
        glide.push_back(Value(kContinuous));
    }
    // The distance of 0.5 shrinks by a third of itself per tick: 0.75 goes to about 0.583, then
    // 0.417, then 0.25. The last tick lands on the default and stops the timer.
    EXPECT_NEAR(glide[0], 0.25f + 2.0f * 0.5f / 3.0f, 1e-5f);
    EXPECT_NEAR(glide[1], 0.25f + 0.5f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(glide[2], 0.25f);
    EXPECT_FALSE(slider.GetResetTimer().isTimerRunning());
    // Each step is a gesture of its own.
    EXPECT_EQ(Gestures().size(), 6u);
}

TEST_F(SliderTest, MidiLearnComesFirstAndChangesNothing)
{
    mModel.mParams[kContinuous].mMidiAssignable = true;
    Slider& slider =
        BuildSlider(R"(<knob title="S" param="1" image="__SIZE__/strip_16.png" x="0" y="0"/>)");
    // The 0 is the slider's own parameter index, not a ParamId.
    slider.FindMidiAssignable(0)->SetLearning(true);
    // Outside learn mode this right-button drag would fine-tune the value by 125 / 4000 = 0.03125.
    Drag(slider, {10.0f, 10.0f}, 0.0f, -125.0f, kRightButton);
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.25f);
    const std::vector<std::string> log = mModel.TakeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "learn 1 1"), log.end());
    slider.mouseDoubleClick(MouseEventAt(slider, {10.0f, 10.0f}, kLeftButton, {10.0f, 10.0f}, 2));
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.25f);
}

TEST_F(SliderTest, InALearnStateAPressReachesNeitherActionsNorTooltips)
{
    mModel.mParams[kContinuous].mMidiAssignable = true;
    // The journal action is registered before the build because the description below creates one
    // and connects to it.
    AddJournalAction("journal");
    // The connection turns each MouseDownVoid of the slider into a poke:J entry, which makes
    // presses countable. The automatic reset is there for the last check, on the release.
    ASSERT_TRUE(Build(Skin(R"(<knob title="S" param="1" image="__SIZE__/strip_16.png" x="0" y="0"
                              automatic-reset-ms="100"/>)",
                           "",
                           R"(<journal title="J"/>
                              <connect title="c" src="S" signal="MouseDownVoid" dest="J"
                                       slot="Poke"/>)")))
        << LogText();
    Slider& slider = *Get<Slider>("S");
    Meridane::JuceMeridaneLib::ParamTooltipManager tooltips(nullptr);
    tooltips.RecordComponent(&slider, &slider);
    // Out of learn mode the press reaches both.
    Drag(slider, {10.0f, 10.0f}, 0.0f, 0.0f);
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "poke:J"), 1);
    EXPECT_EQ(tooltips.GetHovered(), &slider);
    // Clears what the first press left in the tooltip manager, so that the null found later speaks
    // for the learn press alone.
    tooltips.HideTooltip(0);
    // The first release may have started the glide back. It is stopped here so that the final
    // check concerns only releases made while learning.
    slider.GetResetTimer().stopTimer();

    slider.FindMidiAssignable(0)->SetLearning(true);
    mModel.TakeLog();
    Click(slider, {10.0f, 10.0f});
    // The journal is not emptied in between, so a count still at 1 means that the learn press
    // added nothing.
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "poke:J"), 1);
    EXPECT_EQ(tooltips.GetHovered(), nullptr);
    EXPECT_FALSE(tooltips.isTimerRunning());
    // Repeated with real movement, as a click alone would not show whether a drag can still change
    // the value.
    Drag(slider, {10.0f, 10.0f}, 0.0f, -125.0f);
    EXPECT_EQ(std::count(mJournal.begin(), mJournal.end(), "poke:J"), 1);
    EXPECT_FLOAT_EQ(Value(kContinuous), 0.25f);
    // Nor does the release start the glide back.
    EXPECT_FALSE(slider.GetResetTimer().isTimerRunning());
}

TEST_F(SliderTest, AHostChangeMovesTheFrameAndTellsTheValueScale)
{
    Slider& slider = BuildSlider(R"(<knob title="S" param="3" image="__SIZE__/strip_16.png"
        x="0" y="0" mapping-min="0" mapping-max="100"/>)");
    std::vector<double> scaled;
    // Each signal appends two entries, the parameter's id and then the scaled value, so one signal
    // makes a size of 2. The id arrives as a double because the signal carries two doubles.
    Listen<Meridane::JuceMeridaneLib::DeclarativeUI::e_void_double_double>(
        slider, "ValueScaledChanged", [&](double id, double value) {
            scaled.push_back(id);
            scaled.push_back(value);
        });
    mModel.SetFromHost(kPercent, 1.0f);
    EXPECT_EQ(slider.GetFrameIndex(), kStripFrames);
    mModel.SetFromHost(kPercent, 0.0f);
    EXPECT_EQ(slider.GetFrameIndex(), 1);
    // The host's changes moved the frame but raised no signal; only the user's drag below does.
    EXPECT_TRUE(scaled.empty());
    Drag(slider, {10.0f, 10.0f}, 0.0f, -125.0f);
    ASSERT_EQ(scaled.size(), 2u);
    EXPECT_EQ(scaled[0], 3.0);
    // The drag starts from the 0 last set by the host: 125 / 250 = 0.5, which the mapping turns
    // into 50.
    EXPECT_NEAR(scaled[1], 50.0, 1e-4);
    // Frames count from 1: int(16 x 0.5) + 1 = 9. At 1.0 the same sum would give 17, so the index
    // is held at the last frame.
    EXPECT_EQ(slider.GetFrameIndex(), 9);
}

}  // namespace
