/*
 * Drives the modulation curve widget, built from XML over a model of fake parameters, and checks
 * it from both sides: what it shows after the parameters change, and what it writes when the mouse
 * presses and drags. BuildCurve adds the parameters and then builds the element, so fixture fields
 * that shape the build have to be set before it is called. Mouse positions are given in the
 * curve's own coordinates and converted by Mouse, while Value reads results back from the model.
 * Tests that need a second widget call TearDown and SetUp themselves to get a fresh model, and
 * empty the log before the gesture they judge.
 */
#include "jucemeridanelib/widgets/editors/ModulationCurve.h"

#include "jucemeridanelib/declarativeui/support/XmlFragment.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::ModulationCurve;

// Four parameters (ids 1..4): start level 0.2, control (0.5, 0.5), end level 0.8, on a curve
// 111 x 121.
class ModulationCurveTest : public WidgetBuilderTest
{
protected:
    // Ids start at 1, so values[i] belongs to id i + 1: 2 is the control's x and 3 its y. nbParams
    // may not exceed 4, the length of values.
    ModulationCurve& BuildCurve(int nbParams = 4)
    {
        const float values[] = {0.2f, 0.5f, 0.5f, 0.8f};
        std::string body = R"(<modulation-curve title="Mod" x="0" y="0" w="111" h="121"
            line-color="FF40C0FF" arrow-color="FF808080" background-color="FF000000">)";
        for (int i = 0; i < nbParams; ++i)
        {
            // mLearnable is copied into each parameter here, so changing it after the build has no
            // effect on the curve already made.
            mModel.AddContinuous(static_cast<ParamId>(i + 1), "C" + std::to_string(i), values[i])
                .mMidiAssignable = mLearnable;
            body += R"(<multiple_params param=")" + std::to_string(i + 1) + R"("/>)";
        }
        BuildOrFail(body + mChildren + "</modulation-curve>");
        ModulationCurve* curve = Get<ModulationCurve>("Mod");
        EXPECT_NE(curve, nullptr);
        return *curve;
    }
    // Inverse of the widget's view: kXMin maps to pixel column 0 and kYMax to row 0, since screen
    // y grows downwards. The result stays fractional, unlike ModelToPixel, so a press is not moved
    // to a whole pixel by this helper.
    static juce::Point<float> Mouse(ModulationCurve& curve, juce::Point<float> model)
    {
        return {(model.x - ModulationCurve::kXMin) / ModulationCurve::kXSpan *
                    static_cast<float>(curve.getWidth()),
                (ModulationCurve::kYMax - model.y) / ModulationCurve::kYSpan *
                    static_cast<float>(curve.getHeight())};
    }
    float Value(int id) { return mModel.mParams[static_cast<ParamId>(id)].mValue; }
    bool mLearnable = false;
    // Child elements of the curve's element besides its parameters.
    std::string mChildren;
};

// One point re-read from its parameters leaves the others as they were read before.
TEST_F(ModulationCurveTest, APointIsReadAgainAlone)
{
    struct Case
    {
        // 1 is the start, 2 the control and 3 the end. 4 names no point, so that case expects the
        // three built positions unchanged.
        int mPoint;
        juce::Point<float> mStart;
        juce::Point<float> mControl;
        juce::Point<float> mEnd;
    };
    const Case cases[] = {
        {1, {0.0f, 0.9f}, {0.5f, 0.5f}, {1.0f, 0.8f}},
        {2, {0.0f, 0.2f}, {0.1f, 0.3f}, {1.0f, 0.8f}},
        {3, {0.0f, 0.2f}, {0.5f, 0.5f}, {1.0f, 0.4f}},
        {4, {0.0f, 0.2f}, {0.5f, 0.5f}, {1.0f, 0.8f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mPoint);
        // Each case needs unchanged parameters, so the fixture is rebuilt by hand. The framework's
        // own SetUp ran before the test and its TearDown runs after it, which keeps the calls
        // paired.
        TearDown();
        SetUp();
        ModulationCurve& curve = BuildCurve();
        // Changed behind the widget's back: nothing tells it.
        const float changed[] = {0.9f, 0.1f, 0.3f, 0.4f};
        for (int i = 0; i < 4; ++i)
            mModel.mParams[static_cast<ParamId>(i + 1)].mValue = changed[i];
        // Only the control takes its x from a parameter: for point 2, ids 2 and 3 give (0.1, 0.3).
        // The start and the end take one level each and keep x at 0 and 1.
        curve.RefreshPointFromParams(c.mPoint);
        EXPECT_EQ(curve.GetPoint(1), c.mStart);
        EXPECT_EQ(curve.GetPoint(2), c.mControl);
        EXPECT_EQ(curve.GetPoint(3), c.mEnd);
    }
}

// The colours: the element's, or transparent black.
TEST_F(ModulationCurveTest, ColoursOrTransparent)
{
    XmlFragment given(R"(<modulation-curve line-color="FF102030" arrow-color="FF405060"
                          background-color="FF708090"/>)");
    // The colours are read from the bare element; no parameters are needed because no widget is
    // built.
    const ModulationCurve::Colours read =
        ModulationCurve::GetModulationCurveAttribute(given.Root(), *mBuilder);
    EXPECT_EQ(read.mLine.getARGB(), 0xFF102030u);
    EXPECT_EQ(read.mArrow.getARGB(), 0xFF405060u);
    EXPECT_EQ(read.mBackground.getARGB(), 0xFF708090u);
    XmlFragment empty("<modulation-curve/>");
    const ModulationCurve::Colours defaults =
        ModulationCurve::GetModulationCurveAttribute(empty.Root(), *mBuilder);
    // Zero includes the alpha byte, so this is transparent and not the opaque black 0xFF000000.
    EXPECT_EQ(defaults.mLine.getARGB(), 0u);
    EXPECT_EQ(defaults.mArrow.getARGB(), 0u);
    EXPECT_EQ(defaults.mBackground.getARGB(), 0u);
}

// The curve reads its own children: a component element among them builds nothing.
TEST_F(ModulationCurveTest, ChildElementsAreNotBuiltAsComponents)
{
    // BuildCurve places this after the parameters, inside the curve's element, so it must be set
    // first.
    mChildren = R"(<label title="CurveInner" x="0" y="0" w="10" h="10"/>)";
    ModulationCurve& curve = BuildCurve();
    EXPECT_EQ(Component("CurveInner"), nullptr);
    EXPECT_EQ(curve.FindChildComponent("CurveInner", true, -1), nullptr);
}

// The three parameters exist in the model, which leaves their number as the reason for the refusal
// instead of an unknown id.
TEST_F(ModulationCurveTest, RefusesAWrongCount)
{
    mModel.AddContinuous(1, "C");
    mModel.AddContinuous(2, "C");
    mModel.AddContinuous(3, "C");
    const ErrorCase cases[] = {
        {R"(<modulation-curve title="M"><multiple_params param="1"/><multiple_params param="2"/>
            <multiple_params param="3"/></modulation-curve>)",
         "ModulationCurve needs 4 parameters, not 3"}};
    ExpectBuildErrors(cases);
}

// A press already writes the picked point's values, before any drag, and the drag then follows the
// mouse with both coordinates held to 0..1: a drag of the control to (3, -2) ends at (1, 0).
TEST_F(ModulationCurveTest, PressesJumpAndDragsFollowClampedToTheSquare)
{
    struct Case
    {
        const char* mName;
        juce::Point<float> mPress;
        juce::Point<float> mPressValues;  // after the press: x (control only) and y
        juce::Point<float> mTo;
        juce::Point<float> mValues;  // after the drag
        // 0 marks a point without an x parameter; its x is then not checked, and the x values in
        // the table only describe where it stays.
        int mXId;
        int mYId;
    };
    const Case cases[] = {
        {"start", {0.05f, 0.25f}, {0.0f, 0.25f}, {0.5f, 0.6f}, {0.0f, 0.6f}, 0, 1},
        {"control", {0.55f, 0.45f}, {0.55f, 0.45f}, {0.7f, 0.3f}, {0.7f, 0.3f}, 2, 3},
        {"control clamped", {0.5f, 0.5f}, {0.5f, 0.5f}, {3.0f, -2.0f}, {1.0f, 0.0f}, 2, 3},
        {"end in the margin", {1.02f, 0.85f}, {1.0f, 0.85f}, {0.9f, 1.08f}, {1.0f, 1.0f}, 0, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TearDown();
        SetUp();
        ModulationCurve& curve = BuildCurve();
        // Drops what the build logged, so the log taken after the release holds this gesture
        // alone.
        mModel.TakeLog();
        const juce::Point<float> press = Mouse(curve, c.mPress);
        curve.mouseDown(MouseEventAt(curve, press, kLeftButton));
        if (c.mXId > 0)
        {
            EXPECT_NEAR(Value(c.mXId), c.mPressValues.x, 2e-3f);
        }
        EXPECT_NEAR(Value(c.mYId), c.mPressValues.y, 2e-3f);
        curve.mouseDrag(MouseEventAt(curve, Mouse(curve, c.mTo), kLeftButton, press));
        curve.mouseUp(MouseEventAt(curve, Mouse(curve, c.mTo), {}, press));
        if (c.mXId > 0)
        {
            EXPECT_NEAR(Value(c.mXId), c.mValues.x, 2e-3f);
        }
        EXPECT_NEAR(Value(c.mYId), c.mValues.y, 2e-3f);
        const std::vector<std::string> log = mModel.TakeLog();
        EXPECT_TRUE(OneBracketPerParameter(log)) << ::testing::PrintToString(log);
        // The control edits two parameters, x and y; the start and the end edit only their level.
        EXPECT_EQ(CountGestures(log).size(), c.mXId > 0 ? 2u : 1u);
    }
}

// Picking works in model units. Above the control, 0.14 still hits and 0.15 gives -1, the answer
// for no point.
TEST_F(ModulationCurveTest, PicksWithinTheRadiusAndWritesNothingOutsideOrWhileLearning)
{
    ModulationCurve& curve = BuildCurve();
    EXPECT_EQ(curve.SelectPointAt(0.5f, 0.5f + 0.14f), 2);
    EXPECT_EQ(curve.SelectPointAt(0.5f, 0.5f + 0.15f), -1);
    // Both points now lie at (0, 0.2), and the tie goes to the start, point 1.
    mModel.SetFromHost(2, 0.0f);  // the control onto the start point
    mModel.SetFromHost(3, 0.2f);
    EXPECT_EQ(curve.SelectPointAt(0.0f, 0.2f), 1);
    mModel.TakeLog();
    // The press is more than 0.5 away from each point, so nothing is picked and the drag has
    // nothing to write.
    Drag(curve, Mouse(curve, {0.5f, 1.0f}), {Mouse(curve, {0.6f, 0.6f})});
    EXPECT_TRUE(mModel.TakeLog().empty());

    TearDown();
    SetUp();
    mLearnable = true;
    ModulationCurve& learning = BuildCurve();
    // Learning is switched on for the control's x alone, yet the empty log shows that its y, id 3,
    // is not written either.
    learning.FindMidiAssignable(2)->SetLearning(true);
    mModel.TakeLog();
    Drag(learning, Mouse(learning, {0.5f, 0.5f}), {Mouse(learning, {0.7f, 0.7f})});
    EXPECT_TRUE(mModel.TakeLog().empty());
}

TEST_F(ModulationCurveTest, PaintsTheBackgroundTheArrowsAndTheCurveAtBothScales)
{
    ModulationCurve& curve = BuildCurve();
    for (float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(curve, scale);
        // ModelToPixel answers in unscaled pixels, so the image index is that times the scale:
        // column 50 is read at 100 in the 2x image.
        auto at = [&](juce::Point<float> model) {
            const juce::Point<int> p = curve.ModelToPixel(model);
            return image.getPixelAt(static_cast<int>(static_cast<float>(p.x) * scale),
                                    static_cast<int>(static_cast<float>(p.y) * scale));
        };
        // The curve is straight here (control halfway between the levels): its middle at
        // (0.5, 0.5).
        EXPECT_TRUE(ColourNear(at({0.5f, 0.5f}), juce::Colour(0xFF40C0FFu), 60)) << scale;
        // The vertical axis (anti-aliased grey) at x = px(0).
        const juce::Point<int> axis = curve.ModelToPixel({0.0f, 0.75f});
        // Anti-aliasing can spread the axis over neighbouring pixels, so a 5 x 5 box is searched.
        // Equal channels exclude the blue curve, and the 0x40 floor excludes the black background.
        EXPECT_GT(CountPixels(image,
                              juce::Rectangle<int>(5, 5).withCentre(
                                  (axis.toFloat() * scale).toInt()),
                              [](juce::Colour c) {
                                  return c.getRed() == c.getGreen() && c.getRed() == c.getBlue() &&
                                         c.getRed() > 0x40;
                              }),
                  0)
            << scale;
        // At x = 0.8 the straight curve is at 0.2 + 0.6 * 0.8 = 0.68, far above this point, so
        // only the background shows.
        EXPECT_EQ(at({0.8f, 0.1f}), juce::Colours::black) << scale;
    }
}

}  // namespace
}  // namespace TarnixTest
