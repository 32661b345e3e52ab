// The time ruler built through the skin builder inside a 400-pixel parent: zoom limits, a drag
// that zooms around the grabbed time, the reset, the tick and label steps, the label formats
// and the description errors.

#include "jucemeridanelib/widgets/displays/TimeRuler.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::TimeRuler;

class TimeRulerTest : public WidgetBuilderTest
{
protected:
    TimeRuler& BuildRuler(const std::string& extra = "")
    {
        BuildOrFail(R"(<smartcomponent title="View" x="0" y="0" w="400" h="100">
                         <timeruler title="T" max_time="8" ruler_height="20" x="0" y="0" w="400"
                                    h="100" zoom_reset="1" max-zoom-factor="16" )" +
                    extra + R"(/></smartcomponent>)");
        TimeRuler* ruler = Get<TimeRuler>("T");
        EXPECT_NE(ruler, nullptr);
        return *ruler;
    }
};

TEST_F(TimeRulerTest, ZoomStaysWithinItsLimitsAroundTheGrabbedPoint)
{
    TimeRuler& ruler = BuildRuler();
    ASSERT_EQ(ruler.GetBaseWidth(), 400);
    ruler.Zoom(0.5f);
    EXPECT_EQ(ruler.GetZoom(), 1.0f);
    EXPECT_EQ(ruler.getWidth(), 400);
    ruler.Zoom(8.0f);
    EXPECT_EQ(ruler.GetZoom(), 8.0f);
    ruler.Zoom(4.0f);  // 32 > 16: refused, not clamped
    EXPECT_EQ(ruler.GetZoom(), 8.0f);
    ruler.ResetZoom();
    EXPECT_EQ(ruler.GetZoom(), 1.0f);

    // A press at 100 px (time 2 s) in the strip, dragged 100 px down: zoom 2, and 2 s stays
    // under the mouse.
    ruler.mouseDown(MouseEventAt(ruler, {100.0f, 10.0f}, kLeftButton));
    ruler.mouseDrag(MouseEventAt(ruler, {100.0f, 110.0f}, kLeftButton, {100.0f, 10.0f}));
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 2.0f);
    EXPECT_EQ(ruler.getWidth(), 800);
    EXPECT_EQ(ruler.getX(), -100);
    EXPECT_EQ(ruler.getX() + 2 * ruler.getWidth() / 8, 100);
    ruler.mouseUp(MouseEventAt(ruler, {100.0f, 110.0f}));
    // A press below the strip does nothing.
    ruler.mouseDown(MouseEventAt(ruler, {100.0f, 50.0f}, kLeftButton));
    ruler.mouseDrag(MouseEventAt(ruler, {100.0f, 90.0f}, kLeftButton, {100.0f, 50.0f}));
    EXPECT_FLOAT_EQ(ruler.GetZoom(), 2.0f);
    ruler.mouseUp(MouseEventAt(ruler, {100.0f, 90.0f}));
    // The double click returns to the default zoom at the left edge.
    ruler.mouseDoubleClick(MouseEventAt(ruler, {100.0f, 10.0f}));
    EXPECT_EQ(ruler.GetZoom(), 1.0f);
    EXPECT_EQ(ruler.getX(), 0);

    for (const float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(ruler, scale);
        EXPECT_EQ(image.getWidth(), static_cast<int>(400 * scale));
    }
}

// Scrolling keeps the zoomed ruler over the whole view, its anchor moving with it.
TEST_F(TimeRulerTest, ScrollStaysWithinTheView)
{
    TimeRuler& ruler = BuildRuler();
    ruler.Zoom(2.0f);
    ASSERT_EQ(ruler.getWidth(), 800);
    struct Case
    {
        int mDx;
        int mX;
    };
    const Case cases[] = {{-150, -150}, {-300, -400}, {50, -350}, {500, 0}};
    for (const Case& c : cases)
    {
        const int anchor = ruler.GetAnchorX();
        const int before = ruler.getX();
        ruler.Scroll(c.mDx);
        EXPECT_EQ(ruler.getX(), c.mX) << c.mDx;
        EXPECT_EQ(ruler.GetAnchorX() - anchor, c.mX - before) << c.mDx;
    }
}

TEST_F(TimeRulerTest, StepsAndLabelsFollowTheTable)
{
    struct Case
    {
        float mLabelWidth;
        int mWidth;
        float mTick;
        float mLabel;
    };
    const Case cases[] = {{0.5f, 1000, 0.125f, 0.25f},    {2.0f, 1000, 0.25f, 0.5f},
                          {5.0f, 1000, 1.0f, 5.0f},       {60.0f, 1000, 10.0f, 20.0f},
                          {900.0f, 1000, 100.0f, 500.0f}, {1000.0f, 1000, 1.0f, 1.0f},
                          {2000.0f, 1000, 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        float tick = 0.0f;
        float label = 0.0f;
        TimeRuler::ComputeSteps(c.mLabelWidth, c.mWidth, tick, label);
        EXPECT_EQ(tick, c.mTick) << c.mLabelWidth;
        EXPECT_EQ(label, c.mLabel) << c.mLabelWidth;
    }
    const std::pair<float, const char*> labels[] = {
        {3.0f, "3"}, {0.25f, "0.25"}, {0.75f, "0.75"}, {0.125f, "0.125"}, {2.5f, "2.50"}};
    for (const auto& [seconds, text] : labels)
        EXPECT_EQ(TimeRuler::FormatTime(seconds), text);
}

TEST_F(TimeRulerTest, DescriptionErrorsAndDefaults)
{
    TimeRuler& ruler = BuildRuler(R"(default_zoom="0.5")");
    EXPECT_EQ(ruler.GetZoom(), 1.0f);
    const ErrorCase errors[] = {
        {R"(<timeruler title="T" ruler_height="20"/>)", "Time Ruler - undefined max time value"},
        {R"(<timeruler title="T" max_time="8"/>)", "Time Ruler - undefined ruler height"},
        {R"(<timeruler title="T" max_time="soon" ruler_height="20"/>)", "invalid stof argument"},
        {R"(<timeruler title="T" max_time="1e99" ruler_height="20"/>)",
         "stof argument out of range"},
        {R"(<timeruler title="T" max_time="0" ruler_height="20"/>)",
         "Time Ruler - max time must be above 0"},
    };
    ExpectBuildErrors(errors);
}

}  // namespace
}  // namespace TarnixTest
