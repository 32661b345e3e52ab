/*
 * Builds a step sequencer from markup over test parameters, then works it with mouse gestures,
 * tool choices and host changes. The fixture writes the markup and registers the parameters
 * together, and its helpers turn a step and a value into a pixel and read the values back from the
 * model. Gestures enter through the widget and are checked in the model, as values and as a log of
 * begin, set and end entries. Host changes travel the other way and are checked through the
 * widget's getters and its painted pixels.
 */
#include "jucemeridanelib/widgets/pads/StepSequencer.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include <gtest/gtest.h>

#include <functional>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::StepSequencer;

// 16 steps on 50 parameters (ids 1..50) over 400 x 100: the scale column is 16 px, each step
// 24 px, the grid starts at y = 14 and is 86 px high.
class StepSequencerTest : public WidgetBuilderTest
{
protected:
    // Parameters are added only while the model lacks them, so one test can ask for 49 and then 50
    // without registering an id twice. The step count is passed as a whole attribute, which lets
    // an empty argument leave it out of the markup.
    std::string Element(int params, const std::string& maxStep = R"(max-step="16")")
    {
        std::string body = R"(<step-sequencer title="S" x="0" y="0" w="400" h="100" )" + maxStep +
                           R"( off-color="FF808080" accent-color="FFFFA040" current-color="FF40C0FF"
                               step-bg-color="FF202020" length-over-color="FF303030">)";
        for (int i = 1; i <= params; ++i)
        {
            if (mModel.mParams.count(static_cast<ParamId>(i)) == 0)
                mModel.AddContinuous(static_cast<ParamId>(i), "P" + std::to_string(i), 0.5f);
            body += R"(<multiple_params param=")" + std::to_string(i) + R"("/>)";
        }
        return body + "</step-sequencer>";
    }
    // The null check is an EXPECT because GoogleTest's ASSERT macros need a function that returns
    // void, and this one returns a reference.
    StepSequencer& Build()
    {
        BuildOrFail(Element(50));
        StepSequencer* sequencer = Get<StepSequencer>("S");
        EXPECT_NE(sequencer, nullptr);
        return *sequencer;
    }
    // Gives the middle of a step's column at the height of a value, with 1 at y = 14 and 0 at y =
    // 100. Step 2 at 0.9 is x = 16 + 48 + 12 = 76 and y = 14 + 8.6 = 22.6.
    static juce::Point<float> At(int step, float value)
    {
        return {16.0f + 24.0f * static_cast<float>(step) + 12.0f, 14.0f + (1.0f - value) * 86.0f};
    }
    float Step(int step) { return mModel.mParams[static_cast<ParamId>(step + 1)].mValue; }
    std::vector<float> Steps()
    {
        std::vector<float> values;
        for (int i = 0; i < 16; ++i)
            values.push_back(Step(i));
        return values;
    }
};

// Sixteen steps need 50 parameters: values 1 to 16, the current step 17, links 18 to 33, accents
// 34 to 49 and the length 50. With 49 the length is the one left out.
TEST_F(StepSequencerTest, CountsOfStepsAndParametersAreChecked)
{
    // The markup is held in named strings because the cases keep bare pointers into it.
    const std::string fortyNine = Element(49);
    const std::string noCount = Element(50, "");
    const std::string oneStep = Element(50, R"(max-step="1")");
    const ErrorCase cases[] = {
        {fortyNine.c_str(), "Invalid number of parameters, missing lenght param"},
        {noCount.c_str(), "Invalid number of steps, must be at least 2"},
        {oneStep.c_str(), "Invalid number of steps, must be at least 2"},
    };
    ExpectBuildErrors(cases);
    StepSequencer& sequencer = Build();
    EXPECT_EQ(sequencer.GetStepValues().size(), 16u);
}

// The help names the step under the mouse: "Step" until the mouse has been over one.
TEST_F(StepSequencerTest, TheStepUnderTheMouseNamesItsHelp)
{
    StepSequencer& sequencer = Build();
    EXPECT_EQ(sequencer.GetParamTooltip(0), "Step");
    struct Case
    {
        std::function<void()> mGesture;
        const char* mName;
    };
    // The rows share one widget and depend on their order: the second expects the name that the
    // first one left behind.
    const Case cases[] = {
        {[&] { sequencer.mouseMove(MouseEventAt(sequencer, At(3, 0.5f))); }, "Step 4"},
        // The scale column names no step.
        {[&] {
             sequencer.mouseMove(MouseEventAt(sequencer, {4.0f, 50.0f}));
         },
         "Step 4"},
        {[&] { Drag(sequencer, At(0, 0.5f), {At(15, 0.5f)}); }, "Step 16"},
    };
    for (const Case& c : cases)
    {
        c.mGesture();
        EXPECT_EQ(sequencer.GetTooltipName(), c.mName);
        EXPECT_EQ(Meridane::JuceMeridaneLib::ParamHelpText(sequencer).rfind(c.mName, 0), 0u)
            << Meridane::JuceMeridaneLib::ParamHelpText(sequencer);
    }
}

// The step numbers are written in the component's text colour, the current one's in
// "current-text-color".
TEST_F(StepSequencerTest, StepNumbersAreInTheTextColour)
{
    StepSequencer& sequencer = Build();
    const juce::Colour green(0xFF00FF00u);
    sequencer.SetTextColour(green);
    // At scale 2 the searched area is the header right of the scale column: 16 px becomes x = 32,
    // 384 px becomes 768 wide and 14 px becomes 28 high.
    const juce::Image image = PaintComponent(sequencer, 2.0f);
    auto greenish = [](juce::Colour c) {
        return c.getGreen() > 150 && c.getRed() < 100 && c.getBlue() < 100;
    };
    EXPECT_GT(CountPixels(image, {32, 0, 768, 28}, greenish), 10);
}

TEST_F(StepSequencerTest, ParametersReadAsLinksAccentsCurrentStepAndLength)
{
    StepSequencer& sequencer = Build();
    struct Case
    {
        int mId;
        float mValue;
        int mCurrent;
        int mLength;
        int mLink0;
        int mAccent3;
    };
    // Each row changes one parameter and keeps what the earlier rows set, so the length stays 15
    // after the fourth row. Links start at 0.5 and read as on, since 0.5 counts as on and 0.49 as
    // off.
    const Case cases[] = {
        {17, 1.0f, 15, 8, 1, 1},  // current step: never N
        {17, 0.0f, 0, 8, 1, 1},   {50, 0.5f, 0, 8, 1, 1},  {50, 1.0f, 0, 15, 1, 1},
        {18, 0.49f, 0, 15, 0, 1}, {18, 0.5f, 0, 15, 1, 1}, {37, 0.2f, 0, 15, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mId) + " " + std::to_string(c.mValue));
        mModel.SetFromHost(static_cast<ParamId>(c.mId), c.mValue);
        EXPECT_EQ(sequencer.GetCurrentStep(), c.mCurrent);
        EXPECT_EQ(sequencer.GetLength(), c.mLength);
        EXPECT_EQ(sequencer.GetLinks()[0], c.mLink0);
        EXPECT_EQ(sequencer.GetAccents()[3], c.mAccent3);
    }
    // A painted step: 1.0 fills from the grid top to the middle in the bar colour.
    mModel.SetFromHost(17, 0.5f);  // the current step elsewhere
    mModel.SetFromHost(2, 1.0f);
    mModel.SetFromHost(35, 0.0f);  // step 1 without accent
    const juce::Image image = PaintComponent(sequencer, 1.0f);
    // The column's centre is x = 52. A bar for 1.0 spans y = 14 to the middle at 57, so y = 20 is
    // inside it and y = 80 shows the step background.
    EXPECT_EQ(image.getPixelAt(static_cast<int>(At(1, 0.0f).x), 20), juce::Colour(0xFF808080u));
    EXPECT_EQ(image.getPixelAt(static_cast<int>(At(1, 0.0f).x), 80), juce::Colour(0xFF202020u));
}

TEST_F(StepSequencerTest, ToolsDrawLinesAndResetInOneBracketPerStep)
{
    StepSequencer& sequencer = Build();
    mModel.TakeLog();
    Drag(sequencer, At(2, 0.9f), {At(3, 0.1f)});
    EXPECT_NEAR(Step(2), 0.9f, 0.02f);
    EXPECT_NEAR(Step(3), 0.1f, 0.02f);
    // A drag opens and closes a gesture on all 16 steps, although it passes over two of them.
    const std::map<int, GestureCounts> counts = CountGestures(mModel.TakeLog());
    EXPECT_EQ(counts.size(), 16u);
    for (const auto& [id, c] : counts)
        EXPECT_TRUE(c.mBegins == 1 && c.mEnds == 1 && c.mOrdered) << id;

    // A line drawn right to left equals one drawn left to right.
    sequencer.CallSlot<void(int)>("selectCurrentTool", 1);
    Drag(sequencer, At(4, 0.2f), {At(8, 0.8f)});
    const std::vector<float> forward = Steps();
    // Tool 4 puts the steps back to 0.5, so the second line starts from a plain pattern and owes
    // nothing to the first.
    sequencer.CallSlot<void(int)>("selectCurrentTool", 4);
    sequencer.CallSlot<void(int)>("selectCurrentTool", 1);
    Drag(sequencer, At(8, 0.8f), {At(4, 0.2f)});
    EXPECT_EQ(Steps()[4], forward[4]);
    EXPECT_EQ(Steps()[6], forward[6]);
    EXPECT_EQ(Steps()[8], forward[8]);
    EXPECT_NEAR(forward[6], 0.5f, 0.02f);

    sequencer.CallSlot<void(int)>("selectCurrentTool", 2);
    // The height of the click does not matter to tool 2: pressed at 0.95, the step becomes exactly
    // 0.5.
    Click(sequencer, At(6, 0.95f));
    EXPECT_EQ(Step(6), 0.5f);
    // Presses in the header and the scale column do nothing.
    mModel.TakeLog();
    Click(sequencer, {100.0f, 5.0f});
    Click(sequencer, {5.0f, 50.0f});
    EXPECT_TRUE(mModel.TakeLog().empty());
}

TEST_F(StepSequencerTest, OneShotToolsWriteEveryStepAndPressesThenChangeNothing)
{
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 2; ++run)
    {
        // A fresh model and widget for both runs leaves the seed as the one thing they share.
        // GoogleTest has already called SetUp and will call TearDown at the end, so this order
        // keeps the calls paired.
        TearDown();
        SetUp();
        StepSequencer& sequencer = Build();
        // The seed has to come before the choice of tool 3, which writes its random values as soon
        // as it is selected.
        sequencer.SetRandomSeed(7);
        mModel.TakeLog();
        sequencer.CallSlot<void(int)>("selectCurrentTool", 3);
        runs.push_back(Steps());
        EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
        Drag(sequencer, At(2, 0.9f), {At(5, 0.1f)});
        EXPECT_EQ(Steps(), runs.back());
        sequencer.CallSlot<void(int)>("selectCurrentTool", 4);
        EXPECT_EQ(Steps(), std::vector<float>(16, 0.5f));
        EXPECT_EQ(sequencer.GetStepValues(), std::vector<float>(16, 0.5f));
    }
    EXPECT_EQ(runs[0], runs[1]);
    for (float v : runs[0])
    {
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

}  // namespace
}  // namespace TarnixTest
