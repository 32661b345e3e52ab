/*
 * Checks a bar editor by building it from an XML skin over a fake parameter model, then acting on
 * it through named slots, simulated mouse drags, values set from the host and hand-fired timer
 * ticks. Results are read on two sides: the parameter's value in the model and the bar's displayed
 * value, which differ once a shift is set. The model also keeps a log of edits. Tests that check
 * for one bracket per parameter empty that log just before the action, so that earlier edits are
 * not counted.
 */
#include "jucemeridanelib/widgets/pads/Histogram.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::Histogram;

// Bars on parameters 1..n, on a histogram 160 wide and 100 high (10 px per bar with 16 bars).
class HistogramTest : public WidgetBuilderTest
{
protected:
    // Adds the parameters to the model before building, because the skin refers to them by id.
    // Bars count from 0 and ids from 1, so bar 4 is parameter 5 throughout these tests.
    Histogram& BuildHistogram(int bars, const std::string& attributes = "", int params = -1)
    {
        // A negative count stands for one parameter per bar, the match the widget insists on.
        if (params < 0)
            params = bars;
        std::string body = R"(<histogram title="H" x="0" y="0" w=")" + std::to_string(bars * 10) +
                           R"(" h="100" fg-color="FF40C0FF" bars-count=")" + std::to_string(bars) +
                           "\" " + attributes + ">";
        for (int i = 1; i <= params; ++i)
        {
            mModel.AddContinuous(static_cast<ParamId>(i), "Bar" + std::to_string(i), 0.0f);
            body += R"(<multiple_params param=")" + std::to_string(i) + R"("/>)";
        }
        BuildOrFail(body + "</histogram>");
        Histogram* histogram = Get<Histogram>("H");
        EXPECT_NE(histogram, nullptr);
        return *histogram;
    }
    float Value(int id) { return mModel.mParams[static_cast<ParamId>(id)].mValue; }
    // The mouse at the middle of bar `bar` and at value `value`.
    static juce::Point<float> At(int bar, float value)
    {
        // Screen y grows downwards, hence 1 - value: bar 3 at value 0.8 is the point (35, 20).
        return {static_cast<float>(bar) * 10.0f + 5.0f, (1.0f - value) * 100.0f};
    }
};

TEST_F(HistogramTest, PresetsFillTheHarmonicSeries)
{
    Histogram& histogram = BuildHistogram(16);
    struct Case
    {
        const char* mSlot;
        std::vector<float> mFirst;  // the first eight bars
    };
    // Bar i holds harmonic n = i + 1. Square keeps 1/n for odd n, sawtooth 1/n for each n,
    // triangle 1/n² for odd n. Reset comes last so that it has the 0.5 bars of TrianglePhases to
    // clear.
    const Case cases[] = {
        {"SquareHarmonics", {1.0f, 0.0f, 1.0f / 3, 0.0f, 0.2f, 0.0f, 1.0f / 7, 0.0f}},
        {"SawtoothHarmonics", {1.0f, 0.5f, 1.0f / 3, 0.25f, 0.2f, 1.0f / 6, 1.0f / 7, 0.125f}},
        {"TriangleHarmonics", {1.0f, 0.0f, 1.0f / 9, 0.0f, 1.0f / 25, 0.0f, 1.0f / 49, 0.0f}},
        {"SineHarmonics", {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"TrianglePhases", {0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f}},
        {"Reset", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mSlot);
        mModel.TakeLog();
        histogram.CallSlot<void()>(c.mSlot);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_NEAR(Value(i + 1), c.mFirst[static_cast<std::size_t>(i)], 1e-6f) << i;
            EXPECT_NEAR(histogram.GetValues()[static_cast<std::size_t>(i)],
                        c.mFirst[static_cast<std::size_t>(i)], 1e-6f);
        }
        EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    }
    // The loop ended on Reset, so the phases are applied again before the upper eight bars are
    // read.
    histogram.CallSlot<void()>("TrianglePhases");
    // The pattern repeats every four bars: 0.5 at bars 2 and 6 above goes on at 10 and 14, which
    // are harmonics 11 and 15.
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(Value(i + 1), i == 10 || i == 14 ? 0.5f : 0.0f) << i;
}

TEST_F(HistogramTest, RefusesACountOtherThanItsParameters)
{
    mModel.AddContinuous(1, "A");
    // The first case declares two bars for one parameter. In the second the counts agree, so only
    // the unreadable shift can fail, with the message of the standard library's float conversion.
    const ErrorCase cases[] = {
        {R"(<histogram title="H" bars-count="2"><multiple_params param="1"/></histogram>)",
         "Histogram: The number of bars is different from the number of parameters"},
        {R"(<histogram title="H" bars-count="1" shift="abc"><multiple_params param="1"/></histogram>)",
         "invalid stof argument"},
    };
    ExpectBuildErrors(cases);
}

TEST_F(HistogramTest, ToolsDrawLinesEraseAndScaleInOneBracketPerBar)
{
    Histogram& histogram = BuildHistogram(16);
    mModel.TakeLog();
    // Draw: each bar under the mouse takes its height.
    Drag(histogram, At(0, 0.8f), {At(1, 0.6f), At(2, 0.4f)});
    // One pixel of the 100 is worth 0.01, so the tolerance of 0.011 allows for an error of one
    // pixel.
    EXPECT_NEAR(Value(1), 0.8f, 0.011f);
    EXPECT_NEAR(Value(2), 0.6f, 0.011f);
    EXPECT_NEAR(Value(3), 0.4f, 0.011f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // Line from the press, drawn right to left.
    histogram.CallSlot<void(int)>("SwitchTool", 1);
    // From 0.8 at bar 8 to 0.2 at bar 4 the line falls 0.15 per bar, which gives 0.5 at bar 6.
    // Going leftwards checks that the ends may come in either order.
    Drag(histogram, At(8, 0.8f), {At(6, 0.5f), At(4, 0.2f)});
    EXPECT_NEAR(Value(5), 0.2f, 0.011f);
    EXPECT_NEAR(Value(7), 0.5f, 0.011f);
    EXPECT_NEAR(Value(9), 0.8f, 0.011f);
    // Tool 4: Shift gives the line, the right button erases.
    histogram.CallSlot<void(int)>("SwitchTool", 4);
    // The mouse is held at 0.9, yet the bars must go to exactly 0. Bars 5 to 7, between the two
    // mouse positions, have to be erased too.
    Drag(histogram, At(4, 0.9f), {At(8, 0.9f)},
         juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier));
    for (int id = 5; id <= 9; ++id)
        EXPECT_EQ(Value(id), 0.0f) << id;
    Drag(histogram, At(10, 0.1f), {At(12, 0.3f)},
         juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                            juce::ModifierKeys::shiftModifier));
    // Parameter 12 is bar 11, which the mouse skipped: halfway between 0.1 and 0.3 the line gives
    // 0.2.
    EXPECT_NEAR(Value(12), 0.2f, 0.011f);
    // Scale: an upward drag of 10 % of the height grows every bar that is not at zero.
    histogram.CallSlot<void(int)>("SwitchTool", 3);
    // Bar 0 still has about 0.8 from the first stroke, as the later ones began at bar 4 or beyond.
    // Scaling by 1.1 takes it to about 0.88, while the erased bar 4 stays at 0.
    const float before = Value(1);
    Drag(histogram, {50.0f, 50.0f}, {{50.0f, 40.0f}});
    EXPECT_NEAR(Value(1), before * 1.1f, 1e-4f);
    EXPECT_EQ(Value(5), 0.0f);
    // Beyond the edges: the last bar, value 1.
    int bar = 0;
    float value = 0.0f;
    // x = 900 is far right of the 160 pixels and y = -20 is above the top, so both results must be
    // clamped, not extrapolated.
    histogram.PositionToBar(900.0f, -20.0f, bar, value);
    EXPECT_EQ(bar, 15);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(HistogramTest, RestrictionsLockClassesOfHarmonics)
{
    struct Case
    {
        int mBars;
        int mMode;
        std::vector<int> mFree;
    };
    // In harmonics (bar + 1), mode 1 frees the odd ones, mode 2 the even ones, mode 3 the powers
    // of two and mode 4 three times a power of two: 3, 6, 12, 24. That last one needs 24 bars.
    // Mode 9 locks nothing.
    const Case cases[] = {{16, 1, {0, 2, 4, 6, 8, 10, 12, 14}},
                          {16, 2, {1, 3, 5, 7, 9, 11, 13, 15}},
                          {16, 3, {0, 1, 3, 7, 15}},
                          {24, 4, {2, 5, 11, 23}},
                          {16, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mMode);
        // A fresh fixture per case: the bars must start at 0 again, since a nonzero value is what
        // marks a bar as free below.
        TearDown();
        SetUp();
        Histogram& histogram = BuildHistogram(c.mBars);
        histogram.CallSlot<void(int)>("SwitchRestriction", c.mMode);
        histogram.CallSlot<void(int)>("SwitchTool", 1);
        // A single flat line crosses the whole width, so a bar left at 0 was refused by the
        // restriction, not missed by the mouse.
        Drag(histogram, At(0, 0.7f), {At(c.mBars - 1, 0.7f)});
        for (int bar = 0; bar < c.mBars; ++bar)
        {
            const bool free = std::find(c.mFree.begin(), c.mFree.end(), bar) != c.mFree.end();
            EXPECT_EQ(Value(bar + 1) != 0.0f, free) << bar;
            EXPECT_EQ(histogram.IsBarRestricted(bar), !free) << bar;
        }
    }
}

TEST_F(HistogramTest, AShiftedBarShowsWhatWasDrawn)
{
    Histogram& histogram = BuildHistogram(4, R"(shift="0.5")");
    struct Case
    {
        float mDrawn;
        float mParam;
    };
    // The parameter is the drawn value plus 0.5, wrapped into 0..1: 0.8 gives 1.3, hence 0.3, and
    // 0.5 gives 1.0, hence 0. Drawing 1.0 stores 0.5, which could also mean a drawn 0, yet the bar
    // must go on showing 1.0.
    const Case cases[] = {{0.2f, 0.7f}, {0.5f, 0.0f}, {0.8f, 0.3f}, {1.0f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mDrawn);
        Click(histogram, At(1, c.mDrawn));
        EXPECT_NEAR(Value(2), c.mParam, 1e-5f);
        EXPECT_NEAR(histogram.GetValues()[1], c.mDrawn, 1e-5f);
    }
    // A value from the host shows the same way.
    mModel.SetFromHost(3, 0.75f);
    EXPECT_NEAR(histogram.GetValues()[2], 0.25f, 1e-5f);
}

TEST_F(HistogramTest, AnimationRegrowsTheBarsTickByTick)
{
    Histogram& histogram = BuildHistogram(4, R"(signed="1")");
    SignalJournal signals;
    signals.Void(histogram, "AnimationTriggered");
    // Targets on both sides of 0.5, where signed bars rest, make some bars grow up and others
    // down, and one has no way to go.
    const float targets[] = {0.9f, 0.1f, 0.5f, 0.7f};
    for (int i = 0; i < 4; ++i)
        mModel.SetFromHost(static_cast<ParamId>(i + 1), targets[i]);
    histogram.CallSlot<void()>("Animate");
    EXPECT_EQ(signals.Take(), std::vector<std::string>{"AnimationTriggered"});
    EXPECT_TRUE(histogram.IsAnimating());
    for (float v : histogram.GetValues())
        EXPECT_EQ(v, 0.5f);
    histogram.CallSlot<void()>("Animate");  // ignored while running
    EXPECT_TRUE(signals.Take().empty());
    histogram.timerCallback();  // step 0: nothing has grown yet
    EXPECT_EQ(histogram.GetValues()[0], 0.5f);
    // Four more ticks after step 0 reach step 4, which is t = 0.4, so a full run takes ten steps.
    for (int tick = 1; tick < 5; ++tick)
        histogram.timerCallback();
    // Halfway (t = 0.4): eased growth, still short of the targets.
    EXPECT_GT(histogram.GetValues()[0], 0.5f);
    EXPECT_LT(histogram.GetValues()[0], 0.9f);
    EXPECT_LT(histogram.GetValues()[1], 0.5f);
    EXPECT_GT(histogram.GetValues()[1], 0.1f);
    int ticks = 5;
    // The bound of 20 keeps a never-ending animation from hanging the test. Steps 0 to 10 make
    // eleven ticks, the limit checked below.
    while (histogram.IsAnimating() && ticks < 20)
    {
        histogram.timerCallback();
        ++ticks;
    }
    EXPECT_FALSE(histogram.IsAnimating());
    EXPECT_LE(ticks, 11);
    // Exact equality: the last step must land on the targets themselves, without a rounding rest
    // from the easing.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(histogram.GetValues()[static_cast<std::size_t>(i)], targets[i]);
}

}  // namespace
}  // namespace TarnixTest
