// The effect screens built through the skin builder: the distortion's drive table and curve,
// the reverb's perspective box, the galaxy's trail over its ticks, and their pictures at scales
// 1 and 2.

#include "jucemeridanelib/widgets/displays/EffectScreens.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;

// Tests the three effect screens in two ways: static functions that turn parameter values into
// geometry are compared with worked numbers, and screens built from skin texts are painted into
// images whose pixels are counted. The parameters are added to the fake model before the skin that
// names them is built, and SetFromHost moves them afterwards. The galaxy screen keeps a trail
// between changes, so its test steps the timer callback by hand. The fixture adds nothing of its
// own to the base class.
class EffectScreensTest : public WidgetBuilderTest
{
};

TEST_F(EffectScreensTest, DistortionDriveAndCurve)
{
    // A value below 0 is held at drive 1. The table is not one straight line: that would give 3.5
    // at 0.5, where 2.6 is expected.
    const std::pair<float, float> drives[] = {{-0.2f, 1.0f}, {0.0f, 1.0f},    {0.05f, 1.1f},
                                              {0.5f, 2.6f},  {0.95f, 5.725f}, {1.0f, 6.0f}};
    for (const auto& [value, drive] : drives)
        EXPECT_NEAR(DistortionScreen::Drive(value), drive, 1e-5f) << value;
    // Rising from bottom left to top right (y down), steeper with more drive.
    const std::vector<int> soft = DistortionScreen::CurvePoints(0.0f, 100, 100);
    const std::vector<int> hard = DistortionScreen::CurvePoints(1.0f, 100, 100);
    // One y for each column of the width.
    ASSERT_EQ(soft.size(), 100u);
    EXPECT_GT(soft.front(), soft.back());
    // Both curves cross at the middle column, whatever the drive.
    EXPECT_EQ(soft[50], hard[50]);
    // With y pointing down, the larger value lies nearer the bottom: more drive pushes the left
    // part further out.
    EXPECT_GT(hard[10], soft[10]);
    // The left edge at drive 1: tanh(1) is about 0.762, so 1.762 x 50 + 0.7 = 88.8, cut to 88.
    EXPECT_EQ(soft[0], static_cast<int>((std::tanh(1.0f) + 1.0f) * 100.0f * 0.5f + 0.7f));

    mModel.AddContinuous(1, "Drive", 0.3f);
    BuildOrFail(R"(<distortion-screen title="D" param="1" background-color="FF101418"
                   curve-color="FFFF8040" x="0" y="0" w="120" h="300"/>)");
    for (const float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(*Get<DistortionScreen>("D"), scale);
        // The line gets longer in pixels with the scale, so the minimum grows from 50 to 100.
        EXPECT_GT(CountNear(image, image.getBounds(), juce::Colour(0xFFFF8040), 60), 50 * scale);
    }
}

// A colour the element does not give is transparent black: screens without colours paint
// nothing. The distortion curve's lines are b = 0.007 x height thick (0.56 px at 80 high): a
// column over a flat stretch holds b of the curve colour, at 1x and 2x.
TEST_F(EffectScreensTest, ColoursNotGivenAreTransparentAndTheCurveIsBThick)
{
    // Parameter 1 feeds the distortion, 2 and 3 the reverb, 4 to 7 the galaxy.
    for (int i = 1; i <= 7; ++i)
        mModel.AddContinuous(static_cast<ParamId>(i), "S", i == 5 ? 0.2f : 0.7f);
    BuildOrFail(R"(<distortion-screen title="D" param="1" x="0" y="0" w="120" h="80"/>
                   <reverb-screen title="R" x="0" y="100" w="120" h="80">
                     <multiple_params param="2"/><multiple_params param="3"/></reverb-screen>
                   <galaxy-screen title="G" x="0" y="200" w="120" h="80">
                     <multiple_params param="4"/><multiple_params param="5"/>
                     <multiple_params param="6"/><multiple_params param="7"/></galaxy-screen>)");
    // Moves the galaxy's first two parameters so that it has a trail to draw; the empty picture
    // then comes from the missing colours.
    mModel.SetFromHost(4, 0.3f);
    mModel.SetFromHost(5, 0.6f);
    for (const char* name : {"D", "R", "G"})
    {
        const juce::Image image = PaintComponent(*Component(name));
        EXPECT_EQ(CountPixels(image, image.getBounds(),
                              [](juce::Colour c) { return c.getAlpha() > 0; }),
                  0)
            << name;
    }

    mModel.SetFromHost(1, 0.0f);
    BuildOrFail(R"(<distortion-screen title="Curve" param="1" x="0" y="0" w="120" h="80"
                   curve-color="FFFFFFFF"/>)");
    DistortionScreen& screen = *Get<DistortionScreen>("Curve");
    // Uses the same width and height as the element above, so the indices match the painted
    // columns.
    const std::vector<int> points = DistortionScreen::CurvePoints(0.0f, 120, 80);
    int flat = -1;
    // Looks for the first column whose right neighbour has the same y, with y between 3 and 77 so
    // that the line's thickness is not cut off at an edge.
    for (int i = 1; i + 2 < 120 && flat < 0; ++i)
        if (points[static_cast<std::size_t>(i)] == points[static_cast<std::size_t>(i + 1)] &&
            points[static_cast<std::size_t>(i)] > 2 && points[static_cast<std::size_t>(i)] < 78)
            flat = i;
    // Without a flat stretch the column to measure would be -1, so the test stops.
    ASSERT_GE(flat, 0);
    for (const float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(screen, scale);
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/distortion_screen_" +
                     std::to_string(static_cast<int>(scale)) + "x.png",
                 image);
        // At scale 2 one column of the curve covers two image columns, and both are measured.
        for (int column = 0; column < static_cast<int>(scale); ++column)
        {
            int alpha = 0;
            // Adding up the alpha measures the thickness even below one pixel: 0.56 x 255 is about
            // 143 at scale 1, with 20 either way allowed, and both figures double at scale 2.
            for (int y = 0; y < image.getHeight(); ++y)
                alpha +=
                    image.getPixelAt(static_cast<int>(static_cast<float>(flat) * scale) + column, y)
                        .getAlpha();
            EXPECT_NEAR(alpha, 255.0f * 0.56f * scale, 255.0f * 0.08f * scale)
                << "column " << flat << " at " << scale;
        }
    }
}

TEST_F(EffectScreensTest, ReverbBoxFollowsTheRoomSize)
{
    const ReverbScreen::Box small = ReverbScreen::BoxOf(0.0f, 200, 100);
    // At size 0 the front is 90 by 45, half of what it is at size 1.
    EXPECT_EQ(small.mFront, juce::Rectangle<int>(50, 30, 90, 45));
    // The back measures nine tenths of the front: 81 of 90, and 40.5 of 45 cut to 40.
    EXPECT_EQ(small.mBack, juce::Rectangle<int>(69, 25, 81, 40));
    const ReverbScreen::Box large = ReverbScreen::BoxOf(1.0f, 200, 100);
    // At size 1 the front takes nine tenths of the area and sits in its bottom left corner, as 10
    // + 90 = 100.
    EXPECT_EQ(large.mFront, juce::Rectangle<int>(0, 10, 180, 90));
    EXPECT_EQ(large.mBack.getWidth(), 162);

    mModel.AddContinuous(1, "Size", 1.0f);
    mModel.AddContinuous(2, "Fill", 1.0f);
    BuildOrFail(R"(<reverb-screen title="R" color="FF60A0FF" x="0" y="0" w="200" h="100">
                   <multiple_params param="1"/><multiple_params param="2"/></reverb-screen>)");
    const juce::Image image = PaintComponent(*Get<ReverbScreen>("R"));
    // This point lies inside the large front box, which spans 0 to 180 across and 10 to 100 down.
    EXPECT_GT(image.getPixelAt(90, 50).getAlpha(), 0);
}

TEST_F(EffectScreensTest, GalaxyTrailFollowsAndCollapses)
{
    const float start[] = {0.5f, 0.5f, 1.0f, 0.0f};
    for (int i = 0; i < 4; ++i)
        mModel.AddContinuous(static_cast<ParamId>(i + 1), "G", start[i]);
    BuildOrFail(R"(<galaxy-screen title="G" x="0" y="0" w="120" h="100" axis-color="FFE0E0E0">
                   <multiple_params param="1"/><multiple_params param="2"/>
                   <multiple_params param="3"/><multiple_params param="4"/></galaxy-screen>)");
    GalaxyScreen& galaxy = *Get<GalaxyScreen>("G");
    // Plot 92 px (margin 4), left offset 28: x 0.25, y value 0.75 -> (37, 27).
    mModel.SetFromHost(1, 0.25f);  // only x changes: the point stays
    EXPECT_EQ(galaxy.TrailPoint(GalaxyScreen::kTrailLength - 1), juce::Point<float>(0.0f, 0.0f));
    EXPECT_EQ(galaxy.TrailPoint(0), juce::Point<float>(0.0f, 0.0f));
    EXPECT_TRUE(galaxy.isTimerRunning());
    EXPECT_EQ(galaxy.getTimerInterval(), GalaxyScreen::kTrailTickMs);
    // The change of y takes up the x set before it, so one new point carries both.
    mModel.SetFromHost(2, 0.75f);
    const juce::Point<float> newest = galaxy.TrailPoint(GalaxyScreen::kTrailLength - 1);
    // The plot is 92 wide in a width of 120, and half of the remaining 28 goes to the left: 23 +
    // 14 = 37.
    EXPECT_FLOAT_EQ(newest.x, 92.0f * 0.25f + 14.0f);
    // The value 0.75 counts from the bottom, so 0.25 of the plot lies above the point: 23 + 4 =
    // 27.
    EXPECT_FLOAT_EQ(newest.y, 92.0f * 0.25f + 4.0f);
    EXPECT_EQ(galaxy.GetCountdown(), GalaxyScreen::kTrailLength);
    // The first point fills the trail: no tail from the corner.
    EXPECT_EQ(galaxy.TrailPoint(0), newest);
    // As many ticks as the trail has points use up the countdown, and the timer then stops by
    // itself.
    for (int tick = 0; tick < GalaxyScreen::kTrailLength; ++tick)
        galaxy.timerCallback();
    EXPECT_FALSE(galaxy.isTimerRunning());
    for (int i = 0; i < GalaxyScreen::kTrailLength; ++i)
        EXPECT_EQ(galaxy.TrailPoint(i), newest) << i;
    for (const float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(galaxy, scale);
        EXPECT_GT(CountNear(image, image.getBounds(), juce::Colour(0xFFE0E0E0), 40), 50);
    }

    mModel.AddContinuous(9, "Lone");
    // The param attribute supplies a single parameter, too few for either screen.
    const ErrorCase errors[] = {
        {R"(<galaxy-screen title="G" param="9"/>)", "GalaxyScreen needs 4 parameters, not 1"},
        {R"(<reverb-screen title="R" param="9"/>)", "ReverbScreen needs 2 parameters, not 1"},
    };
    ExpectBuildErrors(errors);
}

}  // namespace
}  // namespace TarnixTest
