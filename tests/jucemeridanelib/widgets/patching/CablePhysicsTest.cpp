/*
 * Feeds a simulated patch cable with hand-made millisecond times, so that stepping, sagging,
 * pushing and fading can be checked without a running timer. A cable is built over the address of
 * a settings object, and the tests change gravity or the finger there between updates for the next
 * Update to use, so the settings have to outlive the cable. Update moves the points,
 * RefreshDrawing hands them to the cable's style, and HasMoved tells whether later points differ
 * from the drawn ones. The style tests at the end check the colour table, the strokes, the bounds
 * and the painted pixels.
 */
#include "jucemeridanelib/widgets/patching/CablePhysics.h"

#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::CablePhysics;
using Meridane::JuceMeridaneLib::CablePhysicsSettings;
using Meridane::JuceMeridaneLib::CablePoint;
using Meridane::JuceMeridaneLib::CableStyle;

// The lowest point of the cable (largest y).
double LowestY(const CablePhysics& cable)
{
    // Starts far below any coordinate used here, so the first point replaces it; a cable without
    // points would return this start value.
    double lowest = -1e300;
    for (const CablePoint& p : cable.GetPoints())
        lowest = std::max(lowest, p.y);
    return lowest;
}

// Steps the cable through `calls` updates of `stepMs` each, from `now`; the time reached.
int Advance(CablePhysics& cable, int now, int calls, int stepMs)
{
    // Update takes an absolute time, not a duration. The reached time is returned so that a
    // following call can go on from it without a jump in the clock.
    for (int i = 0; i < calls; ++i)
    {
        now += stepMs;
        cable.Update(now);
    }
    return now;
}

TEST(CablePhysicsTest, RunsOneStepPerTenMillisecondsWithinOneToAHundred)
{
    CablePhysicsSettings settings;
    CablePhysics cable("c", 0, 0, 100, 0, &settings);
    // A first update has no earlier one to measure from and runs the full 100 steps, although 12
    // ms alone would give one.
    EXPECT_EQ(cable.Update(12), 100) << "the first update";
    struct Case
    {
        int mElapsed;
        int mSteps;
    };
    // The elapsed time is divided by 10 and cut to a whole number: 29 ms give 2 steps, 5000 ms
    // would give 500 and are held at 100, 0 and -50 ms are raised to 1. The rest is not carried
    // over: 25 ms leave 5, yet the following 29 ms still give 2 steps and not 3.
    const Case cases[] = {{25, 2}, {29, 2},  {30, 3},   {0, 1},
                          {9, 1},  {-50, 1}, {999, 99}, {5000, 100}};
    int now = 12;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mElapsed);
        // The clock really runs backwards for -50, from 105 to 55. The next case then expects 99
        // steps, counted from 55; counted from 105 it would be 94, so the cable has to take over
        // the earlier time too.
        now += c.mElapsed;
        EXPECT_EQ(cable.Update(now), c.mSteps);
    }
}

TEST(CablePhysicsTest, SettlesIntoTheSagOfItsSettings)
{
    // Springs without rest length and gravity m g on every point: at rest the second difference
    // of y is -m g / k, a parabola through both ends.
    CablePhysicsSettings settings;
    // Puts the finger far from the cable so that it adds no force to the balance of springs and
    // gravity.
    settings.SetFingerX(-1000.0);
    CablePhysics cable("c", 10, 50, 400, 50, &settings);
    // 250 ms are 25 steps, so after the 100 of the first update the other 399 calls add 9975,
    // enough for the swinging to die down.
    Advance(cable, 0, 400, 250);
    const int f = CablePhysics::kPointCount - 1;
    // Half of m g / k, because a parabola with second difference -c that is zero at both ends has
    // the height c / 2 * i * (f - i) at point i.
    const double perStep = settings.mGravity * settings.mMass / (2.0 * settings.mSpringStrength);
    // With 40 points f is 39, and the lowest points are the middle pair 19 and 20, each 19 * 20 =
    // 380 times perStep below the ends at y 50.
    const double reference = 50.0 + perStep * (f / 2) * (f - f / 2);
    EXPECT_NEAR(LowestY(cable), reference, 0.5);
    // Compared exactly, since the ends are held in place and no force may shift them even by
    // rounding.
    EXPECT_EQ(cable.GetPoints().front().y, 50.0);
    EXPECT_EQ(cable.GetPoints().back().x, 400.0);
}

TEST(CablePhysicsTest, MassZeroKeepsTheInnerPointsAndASettledCableStopsRedrawing)
{
    CablePhysicsSettings still;
    still.SetMass(0.0);
    // The end at (39, 78) puts the 40 points 1 px apart in x and 2 px in y, so point i must stay
    // at (i, 2i) through all updates.
    CablePhysics rigid("rigid", 0, 0, 39, 78, &still);
    Advance(rigid, 0, 20, 100);
    for (int i = 0; i < CablePhysics::kPointCount; ++i)
    {
        EXPECT_DOUBLE_EQ(rigid.GetPoints()[static_cast<std::size_t>(i)].x, i);
        EXPECT_DOUBLE_EQ(rigid.GetPoints()[static_cast<std::size_t>(i)].y, 2.0 * i);
    }

    CablePhysicsSettings settings;
    settings.SetFingerX(-1000.0);
    CablePhysics cable("c", 10, 50, 400, 50, &settings);
    EXPECT_TRUE(cable.GetStyle().HasMoved(cable.GetPoints())) << "nothing drawn yet";
    cable.RefreshDrawing();
    Advance(cable, 0, 400, 250);
    EXPECT_TRUE(cable.GetStyle().HasMoved(cable.GetPoints())) << "the sag";
    cable.RefreshDrawing();
    // Goes on at 100000, the 400 * 250 ms reached above, so the cable sees ordinary 25 ms updates
    // and no gap. The points may still creep by tiny amounts, but not enough to count as moved.
    Advance(cable, 100000, 4, 25);
    EXPECT_FALSE(cable.GetStyle().HasMoved(cable.GetPoints()));
}

TEST(CablePhysicsTest, TheFingerPushesOnlyInsideItsRadius)
{
    // Points 10 px apart: the radius is sqrt(20) x finger size = 4.47 px.
    CablePhysicsSettings settings;
    // Without gravity, and with the springs cancelling out along an evenly spaced straight row, a
    // force left on a point can come from the finger alone.
    settings.SetGravity(0.0);
    settings.SetFingerSize(1.0);
    CablePhysics cable("c", 0, 100, 390, 100, &settings);
    struct Case
    {
        const char* mName;
        juce::Point<double> mFinger;
        bool mPushed;
    };
    // Point 20 lies at (200, 100). The finger at 195.6 is 4.4 px from it but 5.6 px from point 19,
    // so one point at most is in reach. At distance 0 there is no direction to push in, and no
    // force is expected.
    const Case cases[] = {{"3 px below point 20", {200.0, 103.0}, true},
                          {"4.4 px left of it", {195.6, 100.0}, true},
                          {"5 px below it", {200.0, 105.0}, false},
                          {"exactly on it", {200.0, 100.0}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // The finger has to leave before the points are reset, otherwise Update(0) would already
        // bend the row and the single step below would not start from a straight line.
        settings.SetFingerX(-1000.0);
        cable.ResetPoints(0, 100, 390, 100);
        cable.Update(0);
        settings.SetFingerX(c.mFinger.x);
        settings.SetFingerY(c.mFinger.y);
        cable.Update(10);  // one step
        const std::vector<CablePoint>& points = cable.GetPoints();
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            // The force stays readable in the points after the step; the small threshold keeps
            // rounding in the spring sums from counting as a push.
            const bool pushed = std::abs(points[i].fx) > 1e-6 || std::abs(points[i].fy) > 1e-6;
            EXPECT_EQ(pushed, c.mPushed && i == 20) << "point " << i;
        }
        if (c.mPushed)
        {
            // Away from the finger.
            const CablePoint& p = points[20];
            // The dot product of the line from finger to point with the force is positive when the
            // force points away: 3 px below, both y parts are negative.
            EXPECT_GT((p.x - c.mFinger.x) * p.fx + (p.y - c.mFinger.y) * p.fy, 0.0);
        }
    }
}

TEST(CablePhysicsTest, AHoveredCableFadesAfterADelayAndRecovers)
{
    CablePhysicsSettings settings;
    settings.SetFingerActive(false);
    settings.SetGravity(0.0);
    CablePhysics cable("c", 0, 0, 390, 0, &settings);
    // A component keeps its opacity in 8 bits.
    constexpr float kAlphaStep = 1.0f / 255.0f;
    auto opacity = [&cable] { return cable.GetStyle().getAlpha(); };
    auto finger = [&settings](double x, double y) {
        settings.SetFingerX(x);
        settings.SetFingerY(y);
    };
    finger(-500, -500);
    int now = 1000;
    cable.Update(now);
    EXPECT_NEAR(opacity(), 0.8f, kAlphaStep);

    finger(200, 5);  // on the middle
    // 12 * 25 ms are exactly 300 ms and must not start the fading; the 13th update passes the
    // delay and takes off the first 0.1.
    now = Advance(cable, now, 12, 25);
    EXPECT_NEAR(opacity(), 0.8f, kAlphaStep) << "300 ms are not over";
    now = Advance(cable, now, 1, 25);
    EXPECT_NEAR(opacity(), 0.7f, kAlphaStep);
    // Twenty more drops of 0.1 would go far below zero, so this checks the lower limit of 0.2.
    now = Advance(cable, now, 20, 25);
    EXPECT_NEAR(opacity(), 0.2f, kAlphaStep);

    finger(-500, -500);
    // Recovery needs no delay: three updates add 0.1 each, from 0.2 to 0.5, and the ten after them
    // stop at 0.8.
    now = Advance(cable, now, 3, 25);
    EXPECT_NEAR(opacity(), 0.5f, kAlphaStep);
    now = Advance(cable, now, 10, 25);
    EXPECT_NEAR(opacity(), 0.8f, kAlphaStep);

    // The distance to the first point is sqrt(15 * 15 + 3 * 3) = 15.3 px. Near an end the cable
    // must stay visible, even after 1000 ms of hovering.
    finger(15, 3);  // within 20 px of the first point, on the cable
    now = Advance(cable, now, 40, 25);
    EXPECT_NEAR(opacity(), 0.8f, kAlphaStep);

    cable.SetFingerActive(true);  // held by the mouse
    // A value between the two limits shows that a held cable neither fades nor recovers.
    cable.GetStyle().setAlpha(0.5f);
    finger(200, 5);
    Advance(cable, now, 40, 25);
    EXPECT_NEAR(opacity(), 0.5f, kAlphaStep);
}

TEST(CablePhysicsTest, MovingTheEndDragsTheInnerPointsInProportion)
{
    CablePhysicsSettings settings;
    CablePhysics cable("c", 0, 0, 390, 0, &settings);
    cable.MoveEndPoint(390, 0);
    // Point 13 is 13 / 39, a third of the way, so it takes a third of the end's movement: 39 px
    // more in x give 130 + 13 = 143, and 78 px in y give 26. No Update is needed in between.
    EXPECT_DOUBLE_EQ(cable.GetPoints()[13].x, 130.0);
    cable.MoveEndPoint(429, 78);
    EXPECT_DOUBLE_EQ(cable.GetPoints()[13].x, 143.0);
    EXPECT_DOUBLE_EQ(cable.GetPoints()[13].y, 26.0);
    EXPECT_DOUBLE_EQ(cable.GetPoints().back().y, 78.0);
}

TEST(CablePhysicsTest, RefusesSettingsThatLeaveTheFiniteNumbers)
{
    struct Case
    {
        const char* mName;
        void (*mSet)(CablePhysicsSettings&);
        const char* mProblem;
    };
    // The setters take the bad values as they are, and Problem reports them afterwards. Zero is
    // allowed for the mass but not for the delta time. The lambdas capture nothing, which lets
    // them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"default", [](CablePhysicsSettings&) {}, ""},
        {"mass 0", [](CablePhysicsSettings& s) { s.SetMass(0.0); }, ""},
        {"negative mass", [](CablePhysicsSettings& s) { s.SetMass(-0.01); },
         "the mass must not be negative"},
        {"delta time 0", [](CablePhysicsSettings& s) { s.SetDeltaTime(0.0); },
         "the delta time must be above 0"},
        {"infinite gravity", [](CablePhysicsSettings& s) { s.SetGravity(INFINITY); },
         "the gravity is not a finite number"},
        {"NaN tension", [](CablePhysicsSettings& s) { s.SetCableTension(NAN); },
         "the cable tension is not a finite number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        CablePhysicsSettings settings;
        c.mSet(settings);
        EXPECT_EQ(settings.Problem(), c.mProblem);
    }
}

TEST(CableStyleTest, ShadesFromTheShadowToTheHighlightInThreeStrokes)
{
    CableStyle style("s", 5, 40);
    EXPECT_EQ(style.GetTableColour(0), juce::Colour(0x00000000u)) << "before a colour";
    const juce::Colour base(0xFF3060C0u);
    style.SetColour(base);
    EXPECT_EQ(style.GetTableColour(0), base.withMultipliedBrightness(0.5f));
    EXPECT_EQ(style.GetTableColour(255),
              base.withMultipliedBrightness(2.0f).withMultipliedSaturation(0.5f));
    // 127 is 255 - 128, the distance of entry 128 from the highlight end of the table.
    EXPECT_EQ(style.GetTableColour(128),
              CableStyle::Mix(style.GetTableColour(255), style.GetTableColour(0), 127));

    struct Case
    {
        int mThickness;
        std::vector<std::pair<float, int>> mStrokes;
    };
    // The first stroke is two thirds of the thickness, and each further one is 1 px narrower and
    // brighter: 5 gives 3.33, 2.33 and 1.33. For 2 the second would be 0.33 px wide and is left
    // out.
    const Case cases[] = {{5, {{3.3333335f, 0}, {2.3333335f, 170}, {1.3333335f, 255}}},
                          {2, {{1.3333334f, 0}}},
                          {1, {{0.6666667f, 0}}},
                          {0, {}},
                          {-3, {}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mThickness);
        style.SetWidth(c.mThickness);
        const std::vector<CableStyle::Stroke> strokes = style.Strokes();
        ASSERT_EQ(strokes.size(), c.mStrokes.size());
        for (std::size_t i = 0; i < strokes.size(); ++i)
        {
            EXPECT_NEAR(strokes[i].mWidth, c.mStrokes[i].first, 1e-6f);
            EXPECT_EQ(strokes[i].mIndex, c.mStrokes[i].second);
        }
    }
}

TEST(CableStyleTest, WrapsItsBoundsAroundThePointsAndPaintsTheTube)
{
    CablePhysicsSettings settings;
    CablePhysics cable("c", 20, 30, 98, 30, &settings);
    CableStyle& style = cable.GetStyle();
    style.setVisible(true);
    style.SetColour(juce::Colour(0xFFC03020u));
    cable.RefreshDrawing();
    // The points run from x 20 to 98 at y 30; 10 px on each side give 78 + 20 = 98 in width and 20
    // in height. The spacing is 78 / 39 = 2 px, hence point 1 at x 22.
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(10, 20, 98, 20));
    EXPECT_EQ(style.GetDrawnPoints()[1], juce::Point<int>(22, 30));

    // Points whose extent stays within 5 px of the bounds' edges keep them (the bounds lie
    // 10 px outside the drawn points).
    std::vector<CablePoint> points = cable.GetPoints();
    // A zigzag from x 12 to 108 and y 22 to 38. Newly fitted bounds would be (2, 12, 116, 36), so
    // unchanged bounds prove that no refit took place.
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        points[i].x = 12.0 + static_cast<double>(i) * 96.0 / 39.0;
        points[i].y = i % 2 == 0 ? 22.0 : 38.0;
    }
    ASSERT_TRUE(style.HasMoved(points));
    style.UpdateFromPoints(points);
    EXPECT_EQ(style.getBounds(), juce::Rectangle<int>(10, 20, 98, 20));
    // The old segments' boxes (5 px around the line at y 30) are repainted with the new ones.
    EXPECT_TRUE(style.GetLastRepaintArea().contains(juce::Rectangle<int>(5, 5, 88, 10)));
    // Negative coordinates round toward zero.
    for (CablePoint& p : points)
        p.y = -2.7;
    style.UpdateFromPoints(points);
    // Rounding down would give -3. The new height is far outside the old bounds, so they are
    // refitted, 10 px above -2.
    EXPECT_EQ(style.GetDrawnPoints()[0].y, -2);
    EXPECT_EQ(style.getY(), -12);

    for (CablePoint& p : points)
        p.y = 30.0;
    style.UpdateFromPoints(points);
    // Cleared at creation, so a pixel the style does not paint keeps alpha 0.
    juce::Image image(juce::Image::ARGB, style.getWidth(), style.getHeight(), true);
    {
        juce::Graphics g(image);
        style.PaintComponent(g);
    }
    // The image starts at the component's corner, so cable coordinates are shifted by the current
    // bounds, which the updates above may have moved.
    const int row = 30 - style.getY();
    const int column = 60 - style.getX();
    EXPECT_TRUE(ColourNear(image.getPixelAt(column, row), style.GetTableColour(255), 40))
        << image.getPixelAt(column, row).toDisplayString(true);
    EXPECT_EQ(image.getPixelAt(column, row - 4).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(column, row + 4).getAlpha(), 0);
    EXPECT_GT(image.getPixelAt(column, row - 1).getAlpha(), 0);
}

}  // namespace
}  // namespace TarnixTest
