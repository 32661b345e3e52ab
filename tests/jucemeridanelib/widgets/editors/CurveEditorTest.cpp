/*
 * Builds the small curve view and the curve editor from skin markup over a parameter model whose
 * curve is a block of raw floats, and checks what they read, write and paint. Tests put bytes
 * straight into mModel.mParams and then call SetFromHost or UpdateAfterChildrenLoading, so that
 * the widget takes the new data in. Strokes arrive as mouse events: tools such as the line or the
 * sine preview first, and the release commits to the parameter and the undo history. The painting
 * tests compare an edited editor with a newly built one, or a partial repaint with a whole one.
 */
#include "jucemeridanelib/widgets/editors/CurveEditor.h"

#include "jucemeridanelib/widgets/support/EditorDragFixtures.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::CurveEditor;
using Meridane::JuceMeridaneLib::CurveSmallView;

// Copies the floats in the machine's own byte order, four bytes a sample, which is the layout
// Curve() reads back.
std::vector<char> FloatBytes(const std::vector<float>& values)
{
    std::vector<char> bytes(values.size() * sizeof(float));
    // An empty vector may hand out a null data pointer, which memcpy must not be given even for
    // zero bytes.
    if (!values.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

// Parameters: 1 "Curve" (data), 2 "Remanence" (data), 3 "Quantization" (8 items), 4
// "Tracking", 5 "Active". Components are 100 x 100.
class CurveEditorTest : public WidgetBuilderTest
{
protected:
    // Adds parameters 1 to 5 and builds one view titled "C"; the element name has to be the one
    // that creates View. The roles decide which of the parameters the view uses. As the ids are
    // added on each call, a second call within one test comes after TearDown and SetUp.
    template <typename View>
    View& BuildView(const char* element, const std::vector<float>& curve,
                    const std::string& roles = R"(<multiple_params param="1" title="Curve"/>)")
    {
        mModel.AddData(1, "Curve", FloatBytes(curve));
        mModel.AddData(2, "Remanence");
        mModel.AddDiscrete(3, "Quantization", 8, 0);
        mModel.AddContinuous(4, "Tracking", 0.0f);
        mModel.AddContinuous(5, "Active", 1.0f);
        BuildOrFail(std::string("<") + element +
                    R"( title="C" x="0" y="0" w="100" h="100" color="FF40C0FF">)" + roles + "</" +
                    element + ">");
        View* view = Get<View>("C");
        EXPECT_NE(view, nullptr);
        return *view;
    }
    CurveEditor& BuildEditor(const std::vector<float>& curve)
    {
        return BuildView<CurveEditor>("curve-editor", curve);
    }
    // Reads the curve from the model and not from the editor's buffer, so it shows what a gesture
    // has really written.
    std::vector<float> Curve()
    {
        const std::vector<char>& bytes = mModel.mParams[1].mData;
        std::vector<float> values(bytes.size() / sizeof(float));
        std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
        return values;
    }
    // The mouse position of curve coordinates on a 100 x 100 editor.
    static juce::Point<float> At(float x, float y)
    {
        // x runs from -1 to 1 over the width and y upward, so (0.5, 0.7) becomes pixel (75, 15).
        return {(x + 1.0f) * 50.0f, (1.0f - y) * 50.0f};
    }
    // Selects the tool, presses at from, moves to the middle x already at the final height, and
    // releases at to. A tool that follows the mouse therefore reaches its final height halfway.
    void Stroke(CurveEditor& editor, int tool, juce::Point<float> from, juce::Point<float> to)
    {
        editor.CallSlot<void(int)>("SetActive", tool);
        Drag(editor, At(from.x, from.y), {At((from.x + to.x) / 2, to.y), At(to.x, to.y)});
    }
};

void ExpectCurve(const std::vector<float>& actual, const std::vector<float>& expected)
{
    // A wrong size ends this helper before the loop could index past the shorter list. As an
    // ASSERT inside a helper it does not end the calling test.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "sample " << i;
}

TEST_F(CurveEditorTest, RolesComeFromTitlesAndTheCurveDataIsChecked)
{
    CurveSmallView& view = BuildView<CurveSmallView>("curve-small-view", {0.0f});
    EXPECT_EQ(view.GetCurveParamId(), 1u);
    // The model holds parameters 2 to 5 as well, but the markup gives a role to the curve alone,
    // so the other roles stay unassigned.
    EXPECT_EQ(view.GetRemanenceParamId(), Meridane::JuceMeridaneLib::kNoParamId);
    EXPECT_EQ(view.GetQuantizationParamId(), Meridane::JuceMeridaneLib::kNoParamId);
    EXPECT_EQ(view.GetTrackingParamId(), Meridane::JuceMeridaneLib::kNoParamId);
    EXPECT_EQ(view.GetActiveParamId(), Meridane::JuceMeridaneLib::kNoParamId);
    EXPECT_TRUE(view.IsCurveParamDataValid());  // 4 bytes: one sample
    // Three bytes are no whole number of 4-byte floats.
    mModel.mParams[1].mData = {1, 2, 3};
    EXPECT_FALSE(view.IsCurveParamDataValid());
    EXPECT_TRUE(Logged("Data number incorrect"));

    // BuildView is about to add the same parameter ids again, so the fixture starts over.
    TearDown();
    SetUp();
    // Role titles are compared with their case: "curve" matches no role, so the view finds no data
    // and draws no path, although parameter 1 holds two samples.
    CurveSmallView& lower =
        BuildView<CurveSmallView>("curve-small-view", {0.0f, 0.5f},
                                  R"(<multiple_params param="1" title="curve"/>)");
    EXPECT_TRUE(Logged("Invalid param name for curve view"));
    EXPECT_FALSE(lower.IsCurveParamDataValid());
    EXPECT_TRUE(Logged("Data not found for parameter"));
    EXPECT_TRUE(lower.GetCurvePath().isEmpty());
}

TEST_F(CurveEditorTest, QuantizationShowsStepsAndValuesMapToRows)
{
    // Items 1 to 7 choose from 16 down to 2 steps; item 0 and the numbers past the last item give
    // 0, no steps.
    const int expected[] = {0, 16, 12, 8, 6, 4, 3, 2, 0, 0};
    for (int item = 0; item < 10; ++item)
        EXPECT_EQ(CurveSmallView::StepsOfItem(item), expected[item]) << item;
    // A rising ramp gives each step a height of its own, so counting the different rows counts the
    // steps.
    std::vector<float> ramp(48);
    for (int k = 0; k < 48; ++k)
        ramp[static_cast<std::size_t>(k)] = static_cast<float>(k) / 48.0f;
    CurveSmallView& view = BuildView<CurveSmallView>(
        "curve-small-view", ramp,
        R"(<multiple_params param="1" title="Curve"/><multiple_params param="3" title="Quantization"/>)");
    // Item 3 of 8, as a value from 0 to 1, is 3 / 7, and item 3 stands for 8 steps in the table
    // above.
    mModel.SetFromHost(3, 3.0f / 7.0f);
    EXPECT_EQ(view.GetQuantization(), 8);
    // 8 flat steps of 6 samples: the path's distinct rows.
    std::set<float> rows;
    for (juce::Path::Iterator it(view.GetCurvePath()); it.next();)
        rows.insert(it.y1);
    EXPECT_EQ(rows.size(), 8u);
    // The first sample of a step stands for the whole step: with 48 samples and 8 steps, sample 17
    // shows sample 12.
    for (int k = 0; k < 48; ++k)
        EXPECT_EQ(CurveSmallView::QuantizedSample(k, 8), k / 6 * 6);

    // A value's row is truncated: 0.005 lies 49.75 rows down, on row 49.
    mModel.mParams[1].mData = FloatBytes({1.0f, 0.0f, -1.0f, 0.005f, -0.999f, 1.5f});
    // Item 0 turns the steps off, and the change makes the view build its path from the bytes just
    // set.
    mModel.SetFromHost(3, 0.0f);
    std::vector<float> ys;
    for (juce::Path::Iterator it(view.GetCurvePath()); it.next();)
        ys.push_back(it.y1);
    ASSERT_GE(ys.size(), 7u);
    // The six samples sit at elements 1 to 6; the path's element 0 comes ahead of them and is not
    // looked at. -0.999 lies 99.95 rows down and goes to row 99, and 1.5 is held at the top row.
    EXPECT_EQ(ys[1], 0.0f);
    EXPECT_EQ(ys[2], 50.0f);
    EXPECT_EQ(ys[3], 100.0f);
    EXPECT_EQ(ys[4], 49.0f);
    EXPECT_EQ(ys[5], 99.0f);
    EXPECT_EQ(ys[6], 0.0f);
}

// Each voice's remanence (a row whose newest position is a sample above 0) is one trail, and
// each next trail is drawn at 0.8 of the one before: voices 0 and 3 here, voices 1 and 2 silent.
// With the view inactive only the trails are drawn.
TEST_F(CurveEditorTest, EachUsedRemanenceRowIsOneTrailEachNextFainter)
{
    CurveSmallView& view = BuildView<CurveSmallView>(
        "curve-small-view", std::vector<float>(48, 0.25f),
        R"(<multiple_params param="1" title="Curve"/><multiple_params param="2" title="Remanence"/>
           <multiple_params param="4" title="Tracking"/><multiple_params param="5" title="Active"/>)");
    // The data is kRemanenceRows rows of equal length, each with its newest position first, so the
    // row length follows from the size: 4 here. Rows left at 0 count as silent.
    std::vector<float> positions(CurveSmallView::kRemanenceRows * 4, 0.0f);
    const float rows[][4] = {{10, 8, 7, 5}, {-1, 4, 3, 2}, {0, 3, 2, 1}, {30, 28, 27, 25}};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t k = 0; k < 4; ++k)
            positions[r * 4 + k] = rows[r][k];
    mModel.mParams[2].mData = FloatBytes(positions);
    // The bytes went into the model after the build, so the view has to read them again.
    view.UpdateAfterChildrenLoading();
    mModel.SetFromHost(5, 0.0f);
    const std::vector<juce::Path>& trails = view.GetRemanencePaths();
    ASSERT_EQ(trails.size(), 2u);
    // One sample is 100 / 48 = 2.08 px wide, so the trail over samples 5 to 10 spans about 10.4 to
    // 20.8 px.
    const float column = 100.0f / 48.0f;
    EXPECT_NEAR(trails[0].getBounds().getX(), 5.0f * column, 0.01f);
    EXPECT_NEAR(trails[0].getBounds().getRight(), 10.0f * column, 0.01f);
    EXPECT_NEAR(trails[1].getBounds().getX(), 25.0f * column, 0.01f);
    EXPECT_NEAR(trails[1].getBounds().getRight(), 30.0f * column, 0.01f);
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const juce::Image image = PaintComponent(view, scale);
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/curve_view_trails_" +
                     std::to_string(static_cast<int>(scale)) + "x.png",
                 image);
        // Finds the highest alpha between two sample positions over the full height, so the test
        // need not know on which row the trail runs.
        auto strongest = [&](float from, float to) {
            int alpha = 0;
            for (int x = static_cast<int>(from * column * scale) + 1;
                 x < static_cast<int>(to * column * scale); ++x)
                for (int y = 0; y < image.getHeight(); ++y)
                    alpha = std::max(alpha, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
            return alpha;
        };
        const int first = strongest(5.0f, 10.0f);
        EXPECT_GT(first, 150);
        // The second trail belongs to voice 3 but is just one step fainter: the silent voices 1
        // and 2 do not use up a step.
        EXPECT_NEAR(static_cast<float>(strongest(25.0f, 30.0f)) / static_cast<float>(first), 0.8f,
                    0.03f);
        EXPECT_EQ(strongest(12.0f, 22.0f), 0) << "no curve line while inactive";
    }
}

TEST_F(CurveEditorTest, PublishedPositionsOutsideTheCurveDrawNothing)
{
    std::vector<float> curve(48, 0.25f);
    CurveSmallView& view = BuildView<CurveSmallView>(
        "curve-small-view", curve,
        R"(<multiple_params param="1" title="Curve"/><multiple_params param="2" title="Remanence"/>
           <multiple_params param="4" title="Tracking"/>)");
    // 32 voices x 4 positions: voice 0 runs 10, 8, 7, 5; voice 1 starts out of range; voice 2
    // has a trail leaving the curve; the others are silent or corrupt.
    std::vector<float> positions(32 * 4, 0.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float rows[][4] = {{10, 8, 7, 5},  {60, 2, 1, 0}, {20, 19, -300, 1e9f},
                             {nan, 3, 2, 1}, {-1, 4, 3, 2}, {1e30f, 5, 4, 3}};
    for (int r = 0; r < 6; ++r)
        for (int k = 0; k < 4; ++k)
            positions[static_cast<std::size_t>(r * 4 + k)] = rows[r][k];
    mModel.mParams[2].mData = FloatBytes(positions);
    view.UpdateAfterChildrenLoading();
    // A position p maps to sample (p + 1) x 23.5, half of the 47 gaps between 48 samples. 100.2 is
    // 0.2 moving forward, which gives 28.2 and so sample 28; -100.3 is -0.3 moving backward, 16.45
    // and so sample 16. NaN, and values whose position falls outside -1 to 1, must leave the index
    // where it was.
    struct Case
    {
        float mValue;
        int mDirection;
        int mIndex;  // -1: not moved
    };
    // Positions in -1..1, moved by +100 forward and -100 backward.
    const Case cases[] = {{100.2f, 1, 28}, {-100.3f, -1, 16}, {0.2f, 0, 28},  {60.0f, 1, -1},
                          {250.0f, 1, -1}, {nan, 0, -1},      {-1e9f, -1, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mValue);
        const int before = view.GetTrackIndex();
        mModel.SetFromHost(4, c.mValue);
        if (c.mIndex >= 0)
        {
            EXPECT_EQ(view.GetTrackIndex(), c.mIndex);
            EXPECT_EQ(view.GetTrackDirection(), c.mDirection);
        }
        else
        {
            EXPECT_EQ(view.GetTrackIndex(), before);
        }
        // The ages keep one entry per curve sample, also after a refused value.
        EXPECT_EQ(view.GetTrackAges().size(), 48u);
    }
    // Two heads (voices 0 and 2), trails only between samples of the curve.
    const juce::Rectangle<float> heads = view.GetRemanenceHeads().getBounds();
    // The heads are discs 16 px across on samples 10 and 20. Together they span the ten samples
    // between their centres, 20.8 px, plus one diameter.
    EXPECT_NEAR(heads.getWidth(), (20 - 10) * 100.0f / 48.0f + 16.0f, 0.5f);
    // The row of voice 2 goes on to -300 and 1e9, and its trail has to stay inside the view
    // instead of following them.
    for (const juce::Path& trail : view.GetRemanencePaths())
        if (!trail.isEmpty())
        {
            EXPECT_TRUE(view.getLocalBounds().toFloat().contains(trail.getBounds()))
                << trail.getBounds().toString();
        }
    const juce::Image image = PaintComponent(view, 2.0f);
    EXPECT_GT(CountPixels(image, image.getBounds(),
                          [](juce::Colour c) { return c.getAlpha() > 0; }),
              50);
}

// The tracking shading's stops: a still position shades nothing; ten steps of four samples
// forward leave a trail whose ages fall by one every four samples, shaded with a stop where its
// tail begins (sample 4), then every 11 samples or more while the ages fall (16, 28), and one on
// each side of its head (40, 41).
TEST_F(CurveEditorTest, TrackingShadingStopsAtTheTailEveryElevenSamplesAndTheHead)
{
    std::vector<float> curve(48, 0.25f);
    CurveSmallView& view = BuildView<CurveSmallView>(
        "curve-small-view", curve,
        R"(<multiple_params param="1" title="Curve"/><multiple_params param="4" title="Tracking"/>)");
    // The reverse of the view's mapping: sample 40 gives 40 / 23.5 - 1 = 0.702, and the added 100
    // marks a forward movement.
    const auto value = [](int index, bool moving) {
        return (moving ? 100.0f : 0.0f) + static_cast<float>(index) / 23.5f - 1.0f;
    };
    mModel.SetFromHost(4, value(0, false));
    // Two colours are just the ends of the gradient, with no stop between them.
    EXPECT_EQ(view.GetTrackGradient().getNumColours(), 2);
    for (int step = 1; step <= 10; ++step)
        mModel.SetFromHost(4, value(4 * step, true));
    ASSERT_EQ(view.GetTrackIndex(), 40);
    const juce::ColourGradient& shading = view.GetTrackGradient();
    // Going back from the head, sample 28 is at age 2, sample 16, twelve samples earlier, at 5,
    // and sample 4 at 8. Samples 41 to 48 lie ahead of the head, where the movement has not been,
    // and have age 10.
    const int samples[] = {0, 4, 16, 28, 40, 41, 48};
    const int ages[] = {9, 8, 5, 2, 0, 10, 10};
    ASSERT_EQ(shading.getNumColours(), 7);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(samples[i]);
        EXPECT_NEAR(shading.getColourPosition(i), samples[i] / 48.0, 1e-9);
        // Alpha falls by 0.01 per age, from 1 at the head to 0.9 where nothing has passed. The
        // tolerance covers the 8 bits in which a colour stores its alpha, steps of about 0.004.
        EXPECT_NEAR(shading.getColour(i).getFloatAlpha(),
                    1.0f - 0.01f * static_cast<float>(ages[i]), 0.005f);
    }
}

TEST_F(CurveEditorTest, ToolsPreviewAndCommitAtTheRelease)
{
    // Five samples on 100 px are 20 px each. The pencil starts at -1 on sample 0 and is at 1 on
    // pixel 50, sample 2, so sample 1 gets the 0 between them. The eraser ends on pixel 75, sample
    // 3, and leaves sample 4 alone. The line, the sine and the square keep the first sample of
    // their range: the line would give 0 there, but -0.5 stays.
    struct Case
    {
        const char* mName;
        int mTool;
        std::vector<float> mInitial;
        juce::Point<float> mFrom;
        juce::Point<float> mTo;
        std::vector<float> mExpected;
    };
    // The exponential rises as (1 - exp(-t)) / (1 - exp(-1)) for t from 0 to 1. In the middle that
    // is 0.393 / 0.632 = 0.6225, where a straight line would be at 0.5.
    const float e5 = (1.0f - std::exp(-0.5f)) / (1.0f - std::exp(-1.0f));
    const Case cases[] = {
        {"line keeps the left end",
         1,
         std::vector<float>(5, -0.5f),
         {-1.0f, 0.0f},
         {1.0f, 1.0f},
         {-0.5f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"line drawn leftward",
         1,
         std::vector<float>(5, -0.5f),
         {1.0f, 1.0f},
         {-1.0f, 0.0f},
         {-0.5f, 0.25f, 0.5f, 0.75f, 1.0f}},
        {"sine",
         3,
         std::vector<float>(5, 0.3f),
         {-1.0f, 0.0f},
         {1.0f, 0.5f},
         {0.3f, 0.5f, 0.0f, -0.5f, 0.0f}},
        {"sine on one sample",
         3,
         std::vector<float>(5, 0.3f),
         {0.0f, 0.0f},
         {0.0f, 0.9f},
         std::vector<float>(5, 0.3f)},
        {"square",
         5,
         std::vector<float>(5, 0.0f),
         {-1.0f, 0.0f},
         {1.0f, 0.5f},
         {0.0f, -0.5f, 0.5f, 0.5f, 0.5f}},
        {"exponential",
         2,
         std::vector<float>(11, 0.0f),
         {-1.0f, 0.0f},
         {1.0f, -0.5f},
         {0.0f, -0.5f * (1.0f - std::exp(-0.1f)) / (1.0f - std::exp(-1.0f)),
          -0.5f * (1.0f - std::exp(-0.2f)) / (1.0f - std::exp(-1.0f)),
          -0.5f * (1.0f - std::exp(-0.3f)) / (1.0f - std::exp(-1.0f)),
          -0.5f * (1.0f - std::exp(-0.4f)) / (1.0f - std::exp(-1.0f)), -0.5f * e5,
          -0.5f * (1.0f - std::exp(-0.6f)) / (1.0f - std::exp(-1.0f)),
          -0.5f * (1.0f - std::exp(-0.7f)) / (1.0f - std::exp(-1.0f)),
          -0.5f * (1.0f - std::exp(-0.8f)) / (1.0f - std::exp(-1.0f)),
          -0.5f * (1.0f - std::exp(-0.9f)) / (1.0f - std::exp(-1.0f)), -0.5f}},
        {"pencil",
         0,
         std::vector<float>(5, 0.0f),
         {-1.0f, -1.0f},
         {1.0f, 1.0f},
         {-1.0f, 0.0f, 1.0f, 1.0f, 1.0f}},
        {"eraser",
         6,
         {0.2f, 0.4f, 0.6f, 0.8f, 1.0f},
         {-1.0f, 0.7f},
         {0.5f, 0.7f},
         {0.0f, 0.0f, 0.0f, 0.0f, 1.0f}},
        {"one column",
         1,
         std::vector<float>(5, 0.3f),
         {0.0f, -1.0f},
         {0.0f, 1.0f},
         std::vector<float>(5, 0.3f)},
        {"unknown tool",
         9,
         std::vector<float>(5, 0.3f),
         {-1.0f, -1.0f},
         {1.0f, 1.0f},
         std::vector<float>(5, 0.3f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // The size of the history is checked at the end, so no case may inherit entries from the
        // one before. TearDown comes first because the fixture's SetUp has already run for this
        // test.
        TearDown();
        SetUp();
        CurveEditor& editor = BuildEditor(c.mInitial);
        editor.CallSlot<void(int)>("SetActive", c.mTool);
        // Leaves the button down, so that the parameter can be read while the tool is still
        // previewing.
        PressAndDrag(editor, At(c.mFrom.x, c.mFrom.y),
                     {At((c.mFrom.x + c.mTo.x) / 2, c.mTo.y), At(c.mTo.x, c.mTo.y)});
        // The previewing tools leave the parameter alone until the release.
        if (c.mTool >= 1 && c.mTool <= 5)
            ExpectCurve(Curve(), c.mInitial);
        editor.mouseUp(MouseEventAt(editor, At(c.mTo.x, c.mTo.y), {}, At(c.mFrom.x, c.mFrom.y)));
        ExpectCurve(Curve(), c.mExpected);
        for (float v : Curve())
            EXPECT_TRUE(std::isfinite(v));
        // A stroke within one column has no width, and dividing by it would give infinity or NaN.
        // The buffer is checked besides the parameter because it can hold values that were not
        // committed.
        for (float v : editor.GetBuffer())
            EXPECT_TRUE(std::isfinite(v));
        // One history entry per gesture that changed the curve.
        EXPECT_EQ(editor.GetUndoHistory().size(), c.mExpected == c.mInitial ? 1u : 2u);
    }
}

// While a tool previews its stroke, the curve is drawn and filled whole, as without the
// preview, and the preview glows over it: a line drawn at the top over a curve near the bottom.
TEST_F(CurveEditorTest, WhileAToolPreviewsTheWholeCurveIsDrawnAndFilledUnderIt)
{
    // -0.8 lies on row 90 and the stroke's 0.8 on row 10, with the middle line on row 50, so
    // curve, fill and preview can be probed apart from each other.
    CurveEditor& editor = BuildEditor(std::vector<float>(11, -0.8f));
    editor.CallSlot<void(int)>("SetActive", CurveEditor::kLine);
    // No release follows, so the preview is still there when the pictures are taken.
    PressAndDrag(editor, At(-0.6f, 0.8f), {At(0.0f, 0.8f), At(0.6f, 0.8f)});
    ExpectCurve(Curve(), std::vector<float>(11, -0.8f));
    ASSERT_FALSE(editor.GetPreviewPath().isEmpty());
    // Eleven samples have ten gaps of 100 / 11 px between them: the path runs from the first
    // sample to the last, also below the preview.
    EXPECT_NEAR(editor.GetCurvePath().getBounds().getWidth(), 1000.0f / 11.0f, 0.01f);
    for (const float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const juce::Image image = PaintComponent(editor, scale);
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/curve_editor_preview_" +
                     std::to_string(static_cast<int>(scale)) + "x.png",
                 image);
        // Under the preview: the curve's line on row 90 and its fill up to the middle line.
        EXPECT_TRUE(
            ColourNear(image.getPixelAt(static_cast<int>(50 * scale), static_cast<int>(90 * scale)),
                       juce::Colour(0xFF40C0FFu), 40));
        EXPECT_GT(AlphaAt(image, scale, 50.0f, 70.0f), 60);
        // The preview on row 10, in its own colour.
        const juce::Colour preview =
            image.getPixelAt(static_cast<int>(50 * scale), static_cast<int>(10 * scale));
        // Strong red and blue with little green cannot come from the curve's own colour, whose red
        // is 0x40 and green 0xC0.
        EXPECT_GT(preview.getRed(), 200);
        EXPECT_GT(preview.getBlue(), 200);
        EXPECT_LT(preview.getGreen(), 100);
    }
}

TEST_F(CurveEditorTest, CurvatureNoiseAndTheExponentialsMiddle)
{
    CurveEditor& editor = BuildEditor(std::vector<float>(11, 0.0f));
    // Committing an exponential arms the curvature tool, so that the next drag can reshape what
    // was just drawn.
    Stroke(editor, 2, {-1.0f, 0.0f}, {1.0f, 1.0f});
    EXPECT_NEAR(Curve()[5], 0.6225f, 1e-4f);
    EXPECT_EQ(editor.GetTool(), CurveEditor::kCurvature);
    // A vertical drag reshapes the last exponential: k from 0.001 at the bottom to 25 at the top.
    editor.ToolDrag(0.0f, -1.0f);
    EXPECT_FLOAT_EQ(editor.GetCurvature(), 0.001f);
    // With k this small the exponential is almost a straight line, so its middle sits at half the
    // height.
    EXPECT_NEAR(editor.GetBuffer()[5], 0.5f, 1e-3f);
    editor.ToolDrag(0.0f, 1.0f);
    EXPECT_FLOAT_EQ(editor.GetCurvature(), 25.0f);
    // Sample 1 is a tenth of the way along, so k = 25 gives (1 - exp(-2.5)) / (1 - exp(-25)) =
    // 0.918.
    EXPECT_GT(editor.GetBuffer()[1], 0.9f);
    // An update from the model in the middle of the reshaping must not drop the preview.
    editor.UpdateViewFromModel(1);
    EXPECT_FALSE(editor.GetPreviewPath().isEmpty());
    // A press starts a new exponential.
    editor.mouseDown(MouseEventAt(editor, At(0.0f, 0.0f), kLeftButton));
    EXPECT_EQ(editor.GetTool(), CurveEditor::kExponential);
    editor.mouseUp(MouseEventAt(editor, At(0.0f, 0.0f), {}));
    // A sine over one sample writes 0 there.
    editor.SetTool(CurveEditor::kSine);
    // Sets the stroke's range by hand to the single x of 0. That is pixel 50, and with 11 samples
    // of 9.09 px it falls on sample 5. One sample has no length over which to spread a period, and
    // the result must still be a plain number.
    editor.SetCurrentSegment({0.0f, 0.0f, 0.7f, 0.7f});
    editor.ToolDrag(0.0f, 0.7f);
    EXPECT_EQ(editor.GetBuffer()[5], 0.0f);

    // Noise: the first sample unchanged (seed 0), the others within 0.215 y, reproducibly.
    std::vector<std::vector<float>> runs;
    // Each run has a fixture and an editor of its own, so equal results cannot come from state
    // left by the run before.
    for (int run = 0; run < 2; ++run)
    {
        TearDown();
        SetUp();
        CurveEditor& noisy = BuildEditor(std::vector<float>(11, 0.1f));
        noisy.CallSlot<void(int)>("SetActive", 4);
        PressAndDrag(noisy, At(-1.0f, 0.0f), {At(1.0f, 0.8f)});
        noisy.mouseUp(MouseEventAt(noisy, At(1.0f, 0.8f), {}, At(-1.0f, 0.0f)));
        runs.push_back(Curve());
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_FLOAT_EQ(runs[0][0], 0.1f);
    int moved = 0;
    for (std::size_t i = 1; i < runs[0].size(); ++i)
    {
        // The height of the stroke scales the noise: at 0.8 a sample may move by 0.215 x 0.8 =
        // 0.172 at most.
        EXPECT_LE(std::abs(runs[0][i] - 0.1f), 0.215f * 0.8f + 1e-4f) << i;
        moved += runs[0][i] != 0.1f ? 1 : 0;
    }
    // Without this check a noise tool that left the curve alone would pass.
    EXPECT_GT(moved, 5);
}

TEST_F(CurveEditorTest, AVerticalDragAfterAnExponentialReshapesItWithTheMouse)
{
    CurveEditor& editor = BuildEditor(std::vector<float>(11, 0.0f));
    Stroke(editor, 2, {-1.0f, 0.0f}, {1.0f, 1.0f});
    ASSERT_NEAR(Curve()[5], 0.6225f, 1e-4f);
    // Down, then up again: the same exponential, nearly straight, then steep.
    Drag(editor, At(0.2f, 0.0f), {At(0.2f, -0.5f), At(0.2f, -1.0f)});
    EXPECT_FLOAT_EQ(editor.GetCurvature(), 0.001f);
    EXPECT_NEAR(Curve()[5], 0.5f, 1e-3f);
    // Reshaping bends the stroke between its ends: the last sample stays at 1 here, and the first
    // at 0 after the next drag.
    EXPECT_FLOAT_EQ(Curve()[10], 1.0f);
    EXPECT_EQ(editor.GetTool(), CurveEditor::kCurvature);
    Drag(editor, At(-0.6f, 0.0f), {At(-0.6f, 1.0f)});
    EXPECT_FLOAT_EQ(editor.GetCurvature(), 25.0f);
    EXPECT_GT(Curve()[1], 0.9f);
    EXPECT_FLOAT_EQ(Curve()[0], 0.0f);
    // A sideways drag draws a new exponential over its own range.
    Drag(editor, At(0.0f, 0.0f), {At(0.5f, -0.5f), At(1.0f, -0.5f)});
    // The new stroke starts at x = 0, which is sample 5, so sample 1 must keep the steep shape of
    // the drag before.
    EXPECT_FLOAT_EQ(Curve()[10], -0.5f);
    EXPECT_GT(Curve()[1], 0.9f);
    EXPECT_EQ(editor.GetTool(), CurveEditor::kCurvature);
}

TEST_F(CurveEditorTest, UndoAndRedoRestoreExactCurvesWithinTheirCaps)
{
    const std::vector<float> initial = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    CurveEditor& editor = BuildEditor(initial);
    // No gesture has been made yet, so there is nothing to go back to and the curve must stay as
    // built.
    editor.CallSlot<void()>("Undo");
    EXPECT_EQ(Curve(), initial);
    Stroke(editor, 1, {-1.0f, -1.0f}, {1.0f, 1.0f});
    const std::vector<float> stroked = Curve();
    ASSERT_NE(stroked, initial);
    editor.CallSlot<void()>("Undo");
    EXPECT_EQ(Curve(), initial);
    editor.CallSlot<void()>("Redo");
    EXPECT_EQ(Curve(), stroked);
    // A host change is recorded too, and undone.
    mModel.mParams[1].mData = FloatBytes({0.9f, 0.9f, 0.9f, 0.9f, 0.9f});
    // The bytes already carry the new curve; the value sent here serves to tell the editor that
    // parameter 1 has changed.
    mModel.SetFromHost(1, 0.0f);
    editor.CallSlot<void()>("Undo");
    EXPECT_EQ(Curve(), stroked);

    // Many pencil strokes: each one entry, the history capped.
    for (int i = 0; i < 150; ++i)
        Stroke(editor, 0, {-1.0f, 0.0f}, {1.0f, static_cast<float>(i % 100) / 100.0f});
    // Neighbouring strokes end at different heights, also where i reaches 100 and the height drops
    // from 0.99 to 0, so each of them changes the curve and adds an entry. 150 strokes are more
    // than the cap lets the history keep.
    EXPECT_EQ(editor.GetUndoHistory().size(), CurveEditor::kHistoryCap);
    for (int i = 0; i < 150; ++i)
        editor.CallSlot<void()>("Undo");
    // Undo stops at the oldest curve still kept, however often it is called, so the history does
    // not become empty.
    EXPECT_EQ(editor.GetUndoHistory().size(), 1u);
    EXPECT_LE(editor.GetRedoHistory().size(), CurveEditor::kHistoryCap);
    for (int i = 0; i < 150; ++i)
        editor.CallSlot<void()>("Redo");
    EXPECT_LE(editor.GetUndoHistory().size(), CurveEditor::kHistoryCap);
    // Redoing to the end brings back the last stroke: i = 149 ends at a height of 49 / 100.
    EXPECT_NEAR(Curve()[4], 0.49f, 1e-5f);
}

TEST_F(CurveEditorTest, DisabledEditorIgnoresGesturesAndPaintsFaintly)
{
    CurveEditor& editor = BuildEditor(std::vector<float>(5, 0.5f));
    editor.SetEditable(false);
    Stroke(editor, 1, {-1.0f, -1.0f}, {1.0f, 1.0f});
    ExpectCurve(Curve(), std::vector<float>(5, 0.5f));
    // Editable again before both pictures, so that setEnabled alone makes them differ.
    editor.SetEditable(true);
    const juce::Image bright = PaintComponent(editor, 1.0f);
    editor.setEnabled(false);
    const juce::Image faint = PaintComponent(editor, 1.0f);
    // The disabled editor may still leave weaker pixels than this, but none may reach the limit.
    auto lit = [](juce::Colour c) { return c.getAlpha() > 100; };
    EXPECT_GT(CountPixels(bright, bright.getBounds(), lit), 100);
    EXPECT_EQ(CountPixels(faint, faint.getBounds(), lit), 0);
}

TEST_F(CurveEditorTest, ARepaintAfterEditsShowsExactlyTheNewState)
{
    // The motion recorder's heaviest curve: 512 samples, 32 voices of remanence 16 long.
    std::vector<float> curve(512);
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = 0.8f * std::sin(static_cast<float>(i) * 0.05f);
    // Row by row with the newest position first: voice 1 gets 16, 15 and so on down to 1. The 512
    // added before the modulo keeps voice 0 from going negative, so that 511 follows its 0.
    std::vector<float> positions;
    for (int voice = 0; voice < CurveSmallView::kRemanenceRows; ++voice)
        for (int age = 0; age < 16; ++age)
            positions.push_back(static_cast<float>((voice * 16 + 512 - age) % 512));
    mModel.AddData(1, "Curve", FloatBytes(curve));
    mModel.AddData(2, "Remanence", FloatBytes(positions));
    // The title varies because a second editor is built over the same model further down, and Get
    // finds an editor by its title.
    auto skin = [](const std::string& title) {
        return R"(<curve-editor title=")" + title +
               R"(" x="0" y="0" w="400" h="150" color="FFB39DFF" glow-size="0.3"
           bg-color="FF181C22"><multiple_params param="1" title="Curve"/>
           <multiple_params param="2" title="Remanence"/></curve-editor>)";
    };
    BuildOrFail(skin("C"));
    CurveEditor* edited = Get<CurveEditor>("C");
    ASSERT_NE(edited, nullptr);
    // Painting before the edits lets the editor keep whatever it keeps from the old curve;
    // leftovers of it would then show up in the comparison below.
    const juce::Image before = PaintComponent(*edited, 2.0f);
    // Strokes of each tool; the last leaves the curvature tool armed.
    const int tools[] = {CurveEditor::kPencil,     CurveEditor::kNoise,  CurveEditor::kSine,
                         CurveEditor::kEraser,     CurveEditor::kSquare, CurveEditor::kLine,
                         CurveEditor::kExponential};
    // Seven strokes of 50 px, 55 px apart, run from 10 to 390 and so fit into the 400 px without
    // overlapping.
    float left = 10.0f;
    for (const int tool : tools)
    {
        edited->CallSlot<void(int)>("SetActive", tool);
        Drag(*edited, {left, 40.0f},
             {{left + 20.0f, 110.0f}, {left + 35.0f, 20.0f}, {left + 50.0f, 75.0f}});
        left += 55.0f;
    }
    const juce::Image after = PaintComponent(*edited, 2.0f);
    const std::vector<float> drawn = Curve();
    ASSERT_NE(drawn, curve);

    // A new editor built on the drawn curve paints the same pixels.
    BuildOrFail(skin("Fresh"));
    CurveEditor* fresh = Get<CurveEditor>("Fresh");
    ASSERT_NE(fresh, nullptr);
    // The exponential stroke left the edited editor on the curvature tool. The fresh one is put on
    // it too, so that the choice of tool cannot make the pictures differ.
    fresh->CallSlot<void(int)>("SetActive", CurveEditor::kCurvature);
    const juce::Image expected = PaintComponent(*fresh, 2.0f);
    const std::string folder = std::string(TARNIX_BINARY_DIR) + "/screenshots/curve_editor_";
    WritePng(folder + "before_edits.png", before);
    WritePng(folder + "after_edits.png", after);
    auto differing = [](const juce::Image& a, const juce::Image& b) {
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                count += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(differing(after, expected), 0);
    // Backs up the comparison above, which would mean little if the strokes had hardly changed the
    // picture.
    EXPECT_GT(differing(before, after), 1000);
}

// Each stroke asks to repaint only the columns it changed (with the glow, the remanence heads
// and trails over them), and the picture before, repainted there only, equals a whole paint
// after the stroke, at 1x and 2x.
TEST_F(CurveEditorTest, AnEditAsksToRepaintOnlyTheColumnsItChanged)
{
    std::vector<float> curve(512);
    for (std::size_t i = 0; i < curve.size(); ++i)
        curve[i] = 0.8f * std::sin(static_cast<float>(i) * 0.05f);
    std::vector<float> positions;
    for (int voice = 0; voice < CurveSmallView::kRemanenceRows; ++voice)
        for (int age = 0; age < 16; ++age)
            positions.push_back(static_cast<float>((voice * 16 + 512 - age) % 512));
    mModel.AddData(1, "Curve", FloatBytes(curve));
    mModel.AddData(2, "Remanence", FloatBytes(positions));
    BuildOrFail(R"(<curve-editor title="C" x="0" y="0" w="400" h="150" color="FFB39DFF"
        glow-size="0.3"><multiple_params param="1" title="Curve"/>
        <multiple_params param="2" title="Remanence"/></curve-editor>)");
    CurveEditor& editor = *Get<CurveEditor>("C");
    // JUCE drops the repaint requests of an invisible component, and the recorder would stay
    // empty.
    editor.setVisible(true);
    // setCachedComponentImage hands the recorder over to the editor, which deletes it, so this
    // pointer is good only while the editor holds it.
    auto* recorder = new RepaintRecorder(editor);
    editor.setCachedComponentImage(recorder);
    const int tools[] = {CurveEditor::kPencil, CurveEditor::kNoise, CurveEditor::kSquare,
                         CurveEditor::kExponential, CurveEditor::kEraser};
    for (const float scale : {1.0f, 2.0f})
    {
        juce::Image picture = PaintComponent(editor, scale);
        // The strokes at 1x end at 140 + 45 = 185, and those at 2x run from 200 to 365, over
        // columns that have not been drawn on yet.
        float left = scale == 1.0f ? 20.0f : 200.0f;
        for (const int tool : tools)
        {
            const std::string where = "tool " + std::to_string(tool) + " at " +
                                      std::to_string(static_cast<int>(scale)) + "x";
            editor.CallSlot<void(int)>("SetActive", tool);
            // Recording starts after the tool is chosen, so a repaint asked for by the choice is
            // not counted as the stroke's.
            recorder->Start();
            Drag(editor, {left, 40.0f}, {{left + 20.0f, 110.0f}, {left + 45.0f, 30.0f}});
            const juce::RectangleList<int> asked = recorder->Asked();
            ASSERT_FALSE(asked.isEmpty()) << where;
            EXPECT_LE(asked.getBounds().getX(), static_cast<int>(left)) << where;
            // Half the editor's width leaves a 45 px stroke room for its glow and the trails but
            // rules out a repaint of the whole editor.
            EXPECT_LT(asked.getBounds().getWidth(), 200) << where;
            const juce::Image full = PaintComponent(editor, scale);
            // Paints over the picture from before the stroke, inside the requested region alone. A
            // changed pixel outside that region keeps its old colour and is counted below.
            PaintArea(editor, picture, asked, scale);
            // A path filled in a clip may differ by a few levels in the clip's side columns.
            const juce::Rectangle<int> device =
                (asked.getBounds().toFloat() * scale).getSmallestIntegerContainer();
            int differing = 0;
            juce::Rectangle<int> area;
            for (int y = 0; y < full.getHeight(); ++y)
                for (int x = 0; x < full.getWidth(); ++x)
                {
                    const bool side = x == device.getX() || x == device.getRight() - 1;
                    if (!ColourNear(picture.getPixelAt(x, y), full.getPixelAt(x, y), side ? 12 : 4))
                    {
                        ++differing;
                        area = area.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                              : area.getUnion({x, y, 1, 1});
                    }
                }
            EXPECT_EQ(differing, 0) << where << ": pixels " << area.toString()
                                    << " differ, region asked " << asked.getBounds().toString();
            // The next tool starts from a whole paint, so the differences tolerated above cannot
            // add up from stroke to stroke.
            picture = full;
            left += 30.0f;
        }
    }
    WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/curve_editor_region_repaint.png",
             PaintComponent(editor, 2.0f));
}

// Any change of the curve paints exactly what an editor built on the new curve paints, at 1x
// and 2x, even where changed rows keep a piece's sum and weighted sum: a flat curve whose samples
// 17..20 move one row up, down, down and up. The host (a preset or the motion recorder write the
// same way), an undo back, a redo, and a pencil stroke.
TEST_F(CurveEditorTest, EveryChangeOfTheCurvePaintsWhatAFreshEditorPaints)
{
    std::vector<float> curve(64, 0.0f);
    curve[24] = 0.2f;
    curve[28] = -0.2f;
    std::vector<float> changed = curve;
    // At a height of 100 a value of 0.02 is one row. The moves +1, -1, -1, +1 add up to 0, and
    // weighted by their sample, 17 - 18 - 19 + 20, to 0 again, so comparing such sums alone would
    // not notice the change.
    changed[17] = 0.02f;
    changed[18] = -0.02f;
    changed[19] = -0.02f;
    changed[20] = 0.02f;
    // Each build adds an editor of a new name.
    int built = 0;
    const auto build = [this, &built] {
        const std::string title = "C" + std::to_string(built++);
        BuildOrFail(R"(<curve-editor title=")" + title + R"(" x="0" y="0" w="256" h="100"
            color="FF40C0FF" glow-size="0.5"><multiple_params param="1" title="Curve"/>
            </curve-editor>)");
        return Get<CurveEditor>(title);
    };
    const auto host = [this](const std::vector<float>& values) {
        mModel.mParams[1].mData = FloatBytes(values);
        mModel.SetFromHost(1, 0.0f);
    };
    struct Case
    {
        const char* mName;
        std::function<void(CurveEditor&, float)> mChange;
    };
    const Case cases[] = {
        {"host", [&](CurveEditor&, float) { host(changed); }},
        {"undo",
         [&](CurveEditor& editor, float scale) {
             host(changed);
             // The undo has to start from a curve that is already painted; without this paint the
             // picture would go straight from the first curve back to itself.
             PaintComponent(editor, scale);
             editor.CallSlot<void()>("Undo");
         }},
        {"redo",
         [&](CurveEditor& editor, float scale) {
             host(changed);
             PaintComponent(editor, scale);
             editor.CallSlot<void()>("Undo");
             PaintComponent(editor, scale);
             editor.CallSlot<void()>("Redo");
         }},
        {"pencil",
         [&](CurveEditor& editor, float) {
             // At 4 px a sample, 70 to 82 px covers samples 17 to 20, and rows 49 and 51 are one
             // row above and below the flat curve.
             editor.CallSlot<void(int)>("SetActive", CurveEditor::kPencil);
             Drag(editor, {70.0f, 49.0f}, {{76.0f, 51.0f}, {82.0f, 49.0f}});
         }},
    };
    mModel.AddData(1, "Curve");
    for (const Case& c : cases)
        for (const float scale : {1.0f, 2.0f})
        {
            SCOPED_TRACE(std::string(c.mName) + " at " + std::to_string(scale));
            // The cases share parameter 1, and the one before has changed it, so each starts again
            // from the same curve.
            mModel.mParams[1].mData = FloatBytes(curve);
            CurveEditor* made = build();
            ASSERT_NE(made, nullptr);
            CurveEditor& edited = *made;
            // Without this first paint the edited editor would draw the changed curve from
            // nothing, just as the fresh one does, and the comparison would show little.
            PaintComponent(edited, scale);
            c.mChange(edited, scale);
            const juce::Image after = PaintComponent(edited, scale);
            // A new editor on the curve as it is now.
            CurveEditor* fresh = build();
            ASSERT_NE(fresh, nullptr);
            const juce::Image expected = PaintComponent(*fresh, scale);
            int differing = 0;
            for (int y = 0; y < expected.getHeight(); ++y)
                for (int x = 0; x < expected.getWidth(); ++x)
                    differing += after.getPixelAt(x, y) != expected.getPixelAt(x, y) ? 1 : 0;
            // No tolerance here: both pictures are whole paints of the same curve at the same
            // scale.
            EXPECT_EQ(differing, 0);
            if (std::string(c.mName) == "host")
                WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/curve_editor_host_" +
                             std::to_string(static_cast<int>(scale)) + "x.png",
                         after);
        }
}

// The glows, over nothing: the line's is the look-and-feel's four halos 50 x glow-size x c wide;
// the remanence heads (discs of 16 c) are one path filled and then glowing with the same
// widths, so that the voices of a chord at one position show one head, not their glows added.
TEST_F(CurveEditorTest, TheLineAndTheHeadsGlowAsOnePathWithTheLookAndFeelsHalos)
{
    // 64 samples on 200 x 100: the flat curve on row 50; sample 32 at x = 100.
    std::vector<float> positions(CurveSmallView::kRemanenceRows * 2, -1.0f);
    // Puts the given number of voices on sample 32 and silences the others. The vector is shared
    // between the calls, so the fill has to clear what an earlier chord left in it.
    auto heads = [&positions](int voices) {
        std::fill(positions.begin(), positions.end(), -1.0f);
        for (int voice = 0; voice < voices; ++voice)
            positions[static_cast<std::size_t>(2 * voice)] = 32.0f;
        return FloatBytes(positions);
    };
    mModel.AddData(1, "Curve", FloatBytes(std::vector<float>(64, 0.0f)));
    mModel.AddData(2, "Remanence", heads(1));
    BuildOrFail(R"(<curve-editor title="C" x="0" y="0" w="200" h="100" color="FFFFFFFF">
        <multiple_params param="1" title="Curve"/><multiple_params param="2" title="Remanence"/>
        </curve-editor>)");
    CurveEditor& editor = *Get<CurveEditor>("C");
    for (const float scale : {1.0f, 2.0f})
    {
        mModel.mParams[2].mData = heads(1);
        mModel.SetFromHost(2, 0.0f);
        const juce::Image one = PaintComponent(editor, scale);
        // Probed at x = 30, well away from the head at 100, whose glow reaches 8 + 25 = 33 px from
        // its centre.
        ExpectGlowAbove(one, scale, 30.0f, 50.0f, 50.0f);
        // Above the head (its disc's edge 8 px above the line), past the line's glow: the
        // head's two widest halos, then nothing.
        for (const float distance : {26.5f, 30.5f, 35.5f})
        {
            const float y = std::floor((50.0f - distance) * scale) / scale;
            // The two glows lie over each other, so what still shows through is the product of
            // their transparencies. The head's glow begins at the edge of its disc, 8 px nearer:
            // at 35.5 px from the line the distance is 27.5, past the 25 px a glow 50 px wide
            // reaches on one side.
            const float clear = (1.0f - GlowOpacity(distance, 50.0f)) *
                                (1.0f - GlowOpacity(distance - 8.0f, 50.0f));
            EXPECT_NEAR(AlphaAt(one, scale, 100.0f, y), 255.0f * (1.0f - clear), 2.0f)
                << distance << " px above the head, scale " << scale;
        }
        // Four voices on the same sample: if each disc glowed by itself, the halos would pile up
        // and the picture would differ from that of one voice.
        mModel.mParams[2].mData = heads(4);
        mModel.SetFromHost(2, 0.0f);
        const juce::Image chord = PaintComponent(editor, scale);
        int differing = 0;
        for (int y = 0; y < one.getHeight(); ++y)
            for (int x = 0; x < one.getWidth(); ++x)
                differing += one.getPixelAt(x, y) != chord.getPixelAt(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0) << scale;
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/curve_editor_chord_heads_" +
                     std::to_string(static_cast<int>(scale)) + "x.png",
                 chord);
    }
}

}  // namespace
}  // namespace TarnixTest
