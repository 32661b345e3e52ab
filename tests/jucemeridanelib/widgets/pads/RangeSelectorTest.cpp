/*
 * Checks a two-ended range selector laid over a child component, built from an XML skin on a fake
 * parameter model. Mouse events at chosen pixels go in, and the tests read back the start and stop
 * parameters, the grabbed end, the painted pixels and the log of edits. A press decides which end
 * is held, drags move it, and the release closes the gesture, so each press here that grabs an end
 * is followed by a mouseUp before the next press. Changes from the host to the split parameters
 * take a second path to the same two values.
 */
#include "jucemeridanelib/widgets/pads/RangeSelector.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::RangeSelector;

// Parameters 1 (start) and 2 (stop), 3 and 4 the split start and stop; a selector 101 px wide
// over a child of the same width, so that a value v sits at x = 100 v.
class RangeSelectorTest : public WidgetBuilderTest
{
protected:
    // Has to run before the build, which checks the values of both ends. The split pair is always
    // present in the model, so only the skin's attributes decide whether it is used.
    void AddParams(float start, float stop)
    {
        mModel.AddContinuous(1, "Start", start);
        mModel.AddContinuous(2, "Stop", stop);
        mModel.AddContinuous(3, "SplitStart", 0.0f);
        mModel.AddContinuous(4, "SplitStop", 1.0f);
    }
    // The selector looks for a child named after its own title, here R_Child; passing false leaves
    // it out to provoke that error.
    static std::string Element(const std::string& attributes, bool child = true)
    {
        return R"(<rangeselector title="R" x="0" y="0" w="101" h="40" selector-color="FFFF0000" )" +
               attributes + ">" +
               (child ? R"(<label title="R_Child" x="0" y="0" w="101" h="40"/>)" : "") +
               "</rangeselector>";
    }
    RangeSelector& BuildSelector(
        float start, float stop,
        const std::string& attributes = R"(param-id-start="1" param-id-stop="2")")
    {
        AddParams(start, stop);
        BuildOrFail(Element(attributes));
        RangeSelector* selector = Get<RangeSelector>("R");
        EXPECT_NE(selector, nullptr);
        return *selector;
    }
    float Value(int id) { return mModel.mParams[static_cast<ParamId>(id)].mValue; }
};

TEST_F(RangeSelectorTest, RefusesMissingOrDisorderedEnds)
{
    struct Case
    {
        float mStart;
        float mStop;
        std::string mElement;
        const char* mError;
    };
    // One fault per case: stop below start, stop above 1, no stop parameter, no child.
    const Case cases[] = {
        {0.3f, 0.2f, Element(R"(param-id-start="1" param-id-stop="2")"),
         "Value param 2 is lower than value param 1"},
        {0.3f, 1.5f, Element(R"(param-id-start="1" param-id-stop="2")"),
         "Param Value should be normalized 1.5"},
        {0.1f, 0.2f, Element(R"(param-id-start="1")"),
         "Attribute (param-id-stop) required not defined"},
        {0.1f, 0.2f, Element(R"(param-id-start="1" param-id-stop="2")", false),
         "Midi Zone should have a keyboard child name R_Child"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mError);
        // Each case needs a new model, as its parameters are added again under the same ids with
        // other values.
        TearDown();
        SetUp();
        AddParams(c.mStart, c.mStop);
        EXPECT_FALSE(Build(Skin(c.mElement)));
        EXPECT_NE(BuildError().find(c.mError), std::string::npos) << BuildError();
    }
    TearDown();
    SetUp();
    // BuildOrFail is the check here: only a stop strictly below the start is refused.
    BuildSelector(0.2f, 0.2f);  // equal ends are a range of one key
}

TEST_F(RangeSelectorTest, PressesGrabWithinTheToleranceScaledWithTheWidth)
{
    RangeSelector& selector = BuildSelector(0.5f, 0.55f);
    EXPECT_EQ(selector.GetTolerance(), 10.0f);
    struct Case
    {
        float mX;
        bool mGrabbed;
        int mId;
    };
    // The start sits at 50 and the stop at 55: a press grabs an end closer than 10 pixels.
    const Case cases[] = {{45.0f, true, 1},  {40.5f, true, 1},  {40.0f, false, 0},
                          {64.5f, true, 2},  {65.0f, false, 0}, {56.0f, true, 1},
                          {39.0f, false, 0}, {66.0f, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mX);
        selector.mouseDown(MouseEventAt(selector, {c.mX, 20.0f}, kLeftButton));
        EXPECT_EQ(selector.IsDragging(), c.mGrabbed);
        if (c.mGrabbed)
        {
            EXPECT_EQ(selector.GetGrabbedParamId(), static_cast<ParamId>(c.mId));
        }
        // Released without a move, so the ends are still at 50 and 55 for the next case.
        selector.mouseUp(MouseEventAt(selector, {c.mX, 20.0f}, {}));
    }
    // Twice the width gives twice the tolerance. The start's new position is asked of the
    // selector, and the same exclusive limit is tried at 19.5 and 20 pixels.
    selector.setSize(202, 40);
    EXPECT_EQ(selector.GetTolerance(), 20.0f);
    const float start = selector.ValueToPosition(1);
    selector.mouseDown(MouseEventAt(selector, {start - 19.5f, 20.0f}, kLeftButton));
    EXPECT_TRUE(selector.IsDragging());
    selector.mouseUp(MouseEventAt(selector, {0.0f, 20.0f}, {}));
    selector.mouseDown(MouseEventAt(selector, {start - 20.0f, 20.0f}, kLeftButton));
    EXPECT_FALSE(selector.IsDragging());
}

TEST_F(RangeSelectorTest, EndsSwapRatherThanCrossInOneBracketEach)
{
    RangeSelector& selector = BuildSelector(0.2f, 0.6f);
    mModel.TakeLog();
    // The first move takes the start to 0.4. The second jumps past the stop at 0.6, so the drag
    // goes over to the stop and sets it to 0.8, while the start keeps 0.4.
    Drag(selector, {20.0f, 20.0f}, {{40.0f, 20.0f}, {80.0f, 20.0f}});
    EXPECT_NEAR(Value(1), 0.4f, 1e-5f);
    EXPECT_NEAR(Value(2), 0.8f, 1e-5f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
    // The reverse crossing: the stop is taken at 80 and pulled to 10, below the start at 0.4. The
    // start becomes 0.1 and the stop keeps 0.8.
    Drag(selector, {80.0f, 20.0f}, {{10.0f, 20.0f}});
    EXPECT_NEAR(Value(1), 0.1f, 1e-5f);
    EXPECT_NEAR(Value(2), 0.8f, 1e-5f);
    const juce::Image image = PaintComponent(selector, 1.0f);
    // The start is now at x = 10 and the stop at x = 80, so 95 lies outside the range and 50
    // inside it, where the selector paints nothing.
    EXPECT_EQ(image.getPixelAt(10, 5).getRed(), 255);   // the start's marker
    EXPECT_GT(image.getPixelAt(95, 30).getAlpha(), 0);  // dimmed beyond the stop
    EXPECT_EQ(image.getPixelAt(50, 30).getAlpha(), 0);
}

TEST_F(RangeSelectorTest, SplitParametersAreMirroredOnlyWhenNamed)
{
    RangeSelector& selector = BuildSelector(
        0.2f, 0.6f,
        R"(param-id-start="1" param-id-stop="2" split-param-start="3" split-param-stop="4")");
    mModel.TakeLog();
    // Parameter 4 drives the stop and 3 the start. Each mirrored write must be an edit with its
    // own bracket, which the log shows.
    mModel.SetFromHost(4, 0.9f);
    EXPECT_NEAR(Value(2), 0.9f, 1e-6f);
    mModel.SetFromHost(3, 0.3f);
    EXPECT_NEAR(Value(1), 0.3f, 1e-6f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));

    // A split change during a drag is mirrored at once and the drag keeps its end.
    selector.mouseDown(MouseEventAt(selector, {30.0f, 20.0f}, kLeftButton));
    // The press at 30 took the start, which the mirroring above left at 0.3.
    selector.mouseDrag(MouseEventAt(selector, {35.0f, 20.0f}, kLeftButton, {30.0f, 20.0f}));
    EXPECT_NEAR(Value(1), 0.35f, 1e-5f);
    mModel.SetFromHost(4, 0.7f);
    EXPECT_NEAR(Value(2), 0.7f, 1e-6f);
    selector.mouseDrag(MouseEventAt(selector, {45.0f, 20.0f}, kLeftButton, {30.0f, 20.0f}));
    // The mouse has just put the start at 0.45, and the split value still replaces it with 0.5
    // while that end is held.
    mModel.SetFromHost(3, 0.5f);
    EXPECT_NEAR(Value(1), 0.5f, 1e-6f);
    selector.mouseUp(MouseEventAt(selector, {45.0f, 20.0f}, {}, {30.0f, 20.0f}));
    EXPECT_NEAR(Value(2), 0.7f, 1e-6f);
    // The log covers the whole gesture: the mirrored write to the held start must not open a
    // second bracket inside the drag's own.
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));

    TearDown();
    SetUp();
    // Built without the split attributes, the same host changes to parameters 3 and 4 must leave
    // both ends alone.
    BuildSelector(0.2f, 0.6f);
    mModel.SetFromHost(4, 0.9f);
    mModel.SetFromHost(3, 0.3f);
    EXPECT_NEAR(Value(1), 0.2f, 1e-6f);
    EXPECT_NEAR(Value(2), 0.6f, 1e-6f);
}

}  // namespace
}  // namespace TarnixTest
