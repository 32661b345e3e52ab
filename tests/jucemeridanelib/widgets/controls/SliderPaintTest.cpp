// Slider painting: each style paints its frame, cursor or bar where the value puts it, at 1x and
// at 2x (pictures of the 2x folder, the slider twice as large); the ghost value; the hit test.

#include "jucemeridanelib/widgets/support/SliderTestSupport.h"

namespace {

using namespace TarnixTest;

const juce::Colour kTrack(0xFF203040u);
const juce::Colour kValue(0xFFE08020u);
const juce::Colour kWhite(0xFFFFFFFFu);

// A probe: at (x, y) of the 1x slider, painted near the colour (or, without colour, clear).
struct Probe
{
    int mX;
    int mY;
    juce::Colour mColour;
};

TEST_F(SliderTest, EveryStylePaintsWhereTheValuePutsItAtBothSizes)
{
    struct Case
    {
        const char* mStyle;
        std::string mAttributes;
        int mW;
        int mH;
        std::vector<Probe> mProbes;
    };
    const std::string colours = R"( bg-color="FF203040" fg-color="FFE08020")";
    const std::vector<Case> cases = {
        // Frame int(16 x 0.75) + 1 = 13 over the whole knob; its corner is clear.
        {"kRotaryKnob",
         R"(image="__SIZE__/strip_16.png")",
         20,
         20,
         {{10, 10, FrameColour(13)}, {18, 18, FrameColour(13)}}},
        // The cursor, scaled to the width, its top at (100 - 4) x 0.25 = 24.
        {"kVerticalFader",
         R"(image="__SIZE__/cursor.png")",
         20,
         100,
         {{10, 25, kWhite}, {10, 10, juce::Colour()}, {10, 60, juce::Colour()}}},
        // The bar from 100 - int(100 x 0.75) = 25 down, over the track.
        {"kVerticalBar", colours, 20, 100, {{10, 30, kValue}, {10, 10, kTrack}}},
        {"kVerticalFaderAndBar",
         R"(image="__SIZE__/cursor.png")" + colours,
         20,
         100,
         {{10, 25, kWhite}, {10, 60, kValue}, {10, 10, kTrack}}},
        // Across: the cursor's left edge at (100 - 4) x 0.75 = 72.
        {"kHorizontalFader",
         R"(image="__SIZE__/cursorh.png")",
         100,
         20,
         {{73, 10, kWhite}, {30, 10, juce::Colour()}}},
        // From the origin (50) to 75.
        {"kHorizontalBar",
         colours + R"( origin="0.5")",
         100,
         20,
         {{60, 10, kValue}, {30, 10, kTrack}, {85, 10, kTrack}}},
        // A picture bar runs from the left edge to the value (75), wherever the origin is.
        {"kHorizontalBar",
         R"(image="__SIZE__/cursorh.png")" + colours + R"( origin="1")",
         100,
         20,
         {{5, 10, kWhite}, {70, 10, kWhite}, {80, 10, kTrack}, {95, 10, kTrack}}},
        {"kHorizontalFaderAndBar",
         R"(image="__SIZE__/cursorh.png")" + colours,
         100,
         20,
         {{73, 10, kWhite}, {40, 10, kValue}, {90, 10, kTrack}}},
        // The glyph's column: from the top (origin 0) to (1 - 0.75) x 100 = 25.
        {"kDraggableIcon", colours, 20, 100, {{10, 10, kValue}, {10, 60, kTrack}}},
        // A narrower column, ceil(20 x 0.8) = 16 wide, centred under the glyph: 2 .. 17, whole
        // inside the component.
        {"kDraggableIcon",
         colours + R"( inner-width="0.8")",
         20,
         100,
         {{1, 10, kTrack}, {3, 10, kValue}, {17, 10, kValue}, {18, 10, kTrack}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mStyle);
        TearDown();
        SetUp();
        mModel.mParams[kContinuous].mValue = 0.75f;
        Slider& slider =
            BuildSlider(std::string(R"(<fader title="S" param="1" x="0" y="0" )") + "w=\"" +
                        std::to_string(c.mW) + "\" h=\"" + std::to_string(c.mH) + "\" style=\"" +
                        c.mStyle + "\" " + c.mAttributes + "/>");
        for (const int scale : {1, 2})
        {
            SCOPED_TRACE(scale);
            Images().SetImageSizeName(std::to_string(scale) + "x");
            slider.setBounds(0, 0, c.mW * scale, c.mH * scale);
            const juce::Image image = PaintComponent(slider);
            for (const Probe& probe : c.mProbes)
            {
                const juce::Colour seen = image.getPixelAt(probe.mX * scale, probe.mY * scale);
                if (probe.mColour == juce::Colour())
                    EXPECT_EQ(seen.getAlpha(), 0) << probe.mX << "," << probe.mY;
                else
                    EXPECT_TRUE(ColourNear(seen, probe.mColour, 4))
                        << probe.mX << "," << probe.mY << " " << seen.toDisplayString(true);
            }
        }
    }
}

TEST_F(SliderTest, AStripWithoutFramesPaintsAValueBarFadingToTheOriginWithTheGradient)
{
    // A knob without pictures at 0.75 with the origin at the bottom: the bar spans from
    // (1 - 0.75) x 100 = 25 down to 100.
    struct Case
    {
        const char* mGradient;
        juce::Colour mNearOrigin;
    };
    const juce::Colour track = kTrack;
    for (const Case& c : {Case{"0", kValue}, Case{"1", track}})
    {
        SCOPED_TRACE(c.mGradient);
        TearDown();
        SetUp();
        mModel.mParams[kContinuous].mValue = 0.75f;
        Slider& slider = BuildSlider(
            std::string(R"(<knob title="S" param="1" x="0" y="0" w="20" h="100" origin="1")"
                        R"( bg-color="FF203040" fg-color="FFE08020" bg-gradient=")") +
            c.mGradient + "\"/>");
        for (const int scale : {1, 2})
        {
            SCOPED_TRACE(scale);
            slider.setBounds(0, 0, 20 * scale, 100 * scale);
            const juce::Image image = PaintComponent(slider);
            WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/slider-bar-gradient-" +
                         c.mGradient + "-" + std::to_string(scale) + "x.png",
                     image);
            // Nothing above the value; the foreground at the value's edge.
            EXPECT_EQ(image.getPixelAt(10 * scale, 10 * scale).getAlpha(), 0);
            EXPECT_TRUE(ColourNear(image.getPixelAt(10 * scale, 26 * scale), kValue, 8));
            // Half way: the two mixed; at the origin the track (with the gradient) or the value.
            const juce::Colour half = image.getPixelAt(10 * scale, 62 * scale);
            if (c.mGradient[0] == '1')
                EXPECT_TRUE(ColourNear(half, kValue.interpolatedWith(kTrack, 0.5f), 12))
                    << half.toDisplayString(true);
            else
                EXPECT_TRUE(ColourNear(half, kValue, 4)) << half.toDisplayString(true);
            const juce::Colour bottom = image.getPixelAt(10 * scale, 100 * scale - 1);
            EXPECT_TRUE(ColourNear(bottom, c.mNearOrigin, 8)) << bottom.toDisplayString(true);
        }
    }
}

TEST_F(SliderTest, TheValueTextIsPaintedInTheTextStyle)
{
    mModel.mParams[kContinuous].mValue = 0.75f;
    Slider& slider = BuildSlider(R"(<knob title="S" param="1" style="kDraggableText" x="0" y="0"
        w="60" h="20" bg-color="FF000000" text-color="FFFFFFFF" fontsize="14"/>)");
    EXPECT_EQ(slider.GetParamValue(0), "0.750");
    const juce::Image image = PaintComponent(slider);
    EXPECT_GT(CountPixels(image, image.getBounds(),
                          [](juce::Colour c) { return c.getBrightness() > 0.7f; }),
              20);
}

TEST_F(SliderTest, TheGhostValueIsDrawnHalfTransparentOverTheValue)
{
    mModel.mParams[kContinuous].mValue = 0.75f;
    Slider& knob = BuildSlider(R"(<knob title="S" param="1" image="__SIZE__/strip_16.png"
        x="0" y="0" show-ghost="1"/>)");
    mModel.ShowOnly(kContinuous, 1.0f);
    EXPECT_EQ(knob.GetGhostFrameIndex(), kStripFrames);
    juce::Image image = PaintComponent(knob);
    EXPECT_TRUE(ColourNear(image.getPixelAt(10, 10),
                           FrameColour(13).interpolatedWith(FrameColour(kStripFrames), 0.5f), 4))
        << image.getPixelAt(10, 10).toDisplayString(true);
    // A negative ghost (a MIDI assignment change) is remembered, and hides it.
    mModel.ShowOnly(kContinuous, -1.0f);
    EXPECT_EQ(knob.GetGhostValue(), -1.0f);
    image = PaintComponent(knob);
    EXPECT_TRUE(ColourNear(image.getPixelAt(10, 10), FrameColour(13), 2));

    // A bar shows the ghost above itself in the lightened or darkened value colour.
    TearDown();
    SetUp();
    mModel.mParams[kContinuous].mValue = 0.25f;
    Slider& bar = BuildSlider(R"(<fader title="S" param="1" style="kVerticalBar" x="0" y="0"
        w="20" h="100" bg-color="FF203040" fg-color="FFE08020" show-ghost="1"/>)");
    mModel.ShowOnly(kContinuous, 0.5f);
    image = PaintComponent(bar);
    const juce::Colour ghost = image.getPixelAt(10, 60);
    EXPECT_FALSE(ColourNear(ghost, kTrack, 8));
    EXPECT_FALSE(ColourNear(ghost, kValue, 8));
    EXPECT_TRUE(ColourNear(image.getPixelAt(10, 90), kValue, 2));
    EXPECT_TRUE(ColourNear(image.getPixelAt(10, 30), kTrack, 2));
}

TEST_F(SliderTest, OnlyTheKnobsOpaquePixelsHit)
{
    BuildOrFail(R"(<knob title="S" param="1" image="__SIZE__/strip_16.png" x="0" y="0"/>
                   <knob title="T" param="1" image="__SIZE__/strip_16.png" x="30" y="0"
                         alpha-hit-test="0"/>)");
    EXPECT_FALSE(Component("S")->hitTest(1, 1));
    EXPECT_TRUE(Component("S")->hitTest(10, 10));
    EXPECT_TRUE(Component("T")->hitTest(1, 1));
}

}  // namespace
