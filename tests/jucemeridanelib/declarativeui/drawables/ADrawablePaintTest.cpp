// What an ADrawable paints into an image: background, corners, gradients and relief, border,
// and the text in its box (justified, capitals, rotated, multi-line, fitted, broken UTF-8).

#include "jucemeridanelib/declarativeui/drawables/ADrawable.h"

#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include <gtest/gtest.h>

#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using TarnixTest::BoundsOf;
using TarnixTest::ColourNear;
using TarnixTest::CountNear;

namespace {

// Each test draws one drawable into an in-memory canvas and judges the resulting pixels. Most
// build it from an XML element with Make and render it with Paint, whose image is then checked by
// single pixels, by counts of matching pixels, or by the bounding box of the text colour. Font
// rendering differs a little between machines, so text is held to ranges and proportions, while
// flat fills are compared exactly. The last test also compares the drawable's own report of its
// text with the painted result.
const juce::Colour kFill{0xFF2060A0u};
const juce::Colour kInk{0xFFFFFFFFu};
// Serves as border colour and as override colour; it is far from kFill, so a pixel cannot pass for
// both.
const juce::Colour kEdge{0xFFFF0000u};

class ADrawablePaintTest : public TarnixTest::UiSingletonsTest
{
protected:
    // A drawable of the size read from the element (its own drawable: the whole area).
    std::unique_ptr<ADrawable> Make(const std::string& element, int w, int h)
    {
        // The size is set before the element is read, so the attributes meet a drawable that
        // already has its area. The context is the fixture's, shared by the Make calls of one
        // test.
        auto drawable = std::make_unique<ADrawable>("d");
        drawable->SetSize(w, h);
        TarnixTest::XmlFragment xml(element);
        drawable->GetDrawableAttribute(xml.Root(), mContext, true);
        return drawable;
    }
    // Paints the three layers in a fixed order into one image: background, then border, then text
    // on top. The pressed state and the override colour reach the background only. The image is a
    // reference-counted handle, so returning it copies no pixels.
    static juce::Image Paint(ADrawable& drawable, bool pressed = false,
                             juce::Colour overrideColour = kNoColour)
    {
        juce::Image image =
            TarnixTest::Canvas(drawable.GetBoundsWidth(), drawable.GetBoundsHeight());
        juce::Graphics g(image);
        drawable.PaintBackground(g, pressed, overrideColour);
        drawable.PaintBorder(g);
        drawable.PaintText(g);
        return image;
    }

    // GoogleTest creates a new fixture object for each test, so nothing read into this context
    // carries over to the next one.
    DeclarativeUI::UIBuilderContext mContext;
};

}  // namespace

TEST_F(ADrawablePaintTest, BackgroundFillsTheDrawingAreaUnlessTransparent)
{
    auto plain = Make(R"(<d bg-color="FF2060A0"/>)", 40, 20);
    const juce::Image image = Paint(*plain);
    // All 800 pixels must match with tolerance 0: the fill reaches every edge without blending.
    EXPECT_EQ(40 * 20, CountNear(image, image.getBounds(), kFill, 0));

    // An override colour takes the place of the drawable's own background colour; the drawable
    // itself is the same as above.
    auto hovered = Paint(*plain, false, kEdge);
    EXPECT_EQ(kEdge, hovered.getPixelAt(20, 10));

    // The background has alpha 00 while the gradient colour is opaque red. All 800 pixels must
    // stay clear, so a transparent background suppresses the gradient too.
    auto invisible = Make(R"(<d bg-color="002060A0" bg-gradient="1" gradient-color="FFFF0000"
                               rounded-corners="a" rounded-corners-size="4"/>)",
                          40, 20);
    const juce::Image nothing = Paint(*invisible);
    EXPECT_EQ(40 * 20, TarnixTest::CountPixels(nothing, nothing.getBounds(),
                                               [](juce::Colour c) { return c.getAlpha() == 0; }));
}

TEST_F(ADrawablePaintTest, RoundedCornersByFlag)
{
    // With only a size given, corners are rounded. For radius 10 the arc's centre is (10, 10); the
    // middle of pixel (0, 0) lies about 13.4 away, outside the arc, so its alpha is 0. Pixel (30,
    // 0) is on the straight part of the top edge and keeps the full colour.
    auto all = Make(R"(<d bg-color="FF2060A0" rounded-corners-size="10"/>)", 60, 40);
    juce::Image image = Paint(*all);
    EXPECT_EQ(0, image.getPixelAt(0, 0).getAlpha());
    EXPECT_EQ(0, image.getPixelAt(59, 39).getAlpha());
    EXPECT_EQ(kFill, image.getPixelAt(30, 20));
    EXPECT_EQ(kFill, image.getPixelAt(30, 0));

    // "t": both top corners round, the bottom ones square.
    auto top =
        Make(R"(<d bg-color="FF2060A0" rounded-corners="t" rounded-corners-size="10"/>)", 60, 40);
    image = Paint(*top);
    EXPECT_EQ(0, image.getPixelAt(0, 0).getAlpha());
    EXPECT_EQ(0, image.getPixelAt(59, 0).getAlpha());
    EXPECT_TRUE(ColourNear(image.getPixelAt(0, 39), kFill, 3));
    EXPECT_TRUE(ColourNear(image.getPixelAt(59, 39), kFill, 3));
}

TEST_F(ADrawablePaintTest, GradientFadesFromTheBottomOverItsSize)
{
    // A size of 0.5 on 100 rows puts the fade in the lower half. Row 10 is untouched black, row 45
    // is just above the start, row 70 is partly faded, and row 99 is almost the gradient colour.
    auto gradient = Make(R"(<d bg-color="FF000000" bg-gradient="1" gradient-color="FFFFFFFF"
                               gradient-size="0.5"/>)",
                         10, 100);
    const juce::Image image = Paint(*gradient);
    EXPECT_TRUE(ColourNear(image.getPixelAt(5, 10), juce::Colours::black, 0));
    EXPECT_TRUE(ColourNear(image.getPixelAt(5, 45), juce::Colours::black, 2));
    EXPECT_GT(image.getPixelAt(5, 99).getBrightness(), 0.95f);
    EXPECT_GT(image.getPixelAt(5, 90).getBrightness(), image.getPixelAt(5, 70).getBrightness());

    // A fade over no height: the background colour everywhere, no undefined gradient.
    auto sharp =
        Make(R"(<d bg-color="FF000000" bg-gradient="1" gradient-color="FFFFFFFF"/>)", 10, 20);
    const juce::Image sharpImage = Paint(*sharp);
    // Even the bottom row must be exactly black: none of the 200 pixels may take the white
    // gradient colour.
    EXPECT_EQ(10 * 20, CountNear(sharpImage, sharpImage.getBounds(), juce::Colours::black, 0));
}

TEST_F(ADrawablePaintTest, ReliefOnlyWithRoundedCorners)
{
    // The reference for the thresholds below: its brightness is about 0.50, so the top stroke must
    // exceed about 0.65 and the bottom one stay under about 0.45.
    const juce::Colour grey(0xFF808080u);
    auto relief = Make(R"(<d bg-color="FF808080" bg-gradient="1" rounded-corners-size="8"
                             border-thickness="2"/>)",
                       80, 40);
    juce::Image image = Paint(*relief);
    // Light stroke along the top, dark along the bottom, the brighter-below fill in between.
    const float top = image.getPixelAt(40, 1).getBrightness();
    // Row 38 of 40 mirrors row 1: both lie within the outer two rows, where a stroke of thickness
    // 2 falls.
    const float bottom = image.getPixelAt(40, 38).getBrightness();
    EXPECT_GT(top, grey.getBrightness() * 1.3f);
    EXPECT_LT(bottom, grey.getBrightness() * 0.9f);

    // Pressed: the colours swap.
    image = Paint(*relief, true);
    EXPECT_LT(image.getPixelAt(40, 1).getBrightness(), image.getPixelAt(40, 38).getBrightness());

    // Square corners: the fill only, brighter at the bottom.
    auto square = Make(R"(<d bg-color="FF808080" bg-gradient="1" border-thickness="2"
                             border-color="00FFFFFF"/>)",
                       80, 40);
    // The border colour has alpha 00, so rows 1 and 38 show the fill itself. Its order, darker
    // above and brighter below, is the opposite of the unpressed relief.
    image = Paint(*square);
    EXPECT_LT(image.getPixelAt(40, 1).getBrightness(), image.getPixelAt(40, 38).getBrightness());
}

TEST_F(ADrawablePaintTest, BorderStaysInsideTheDrawingArea)
{
    // Without a thickness the border is one pixel wide: column 0 is red and column 1 is already
    // clear. Columns 29 and row 19 are the last of a 30 x 20 area, so a stroke centred on the
    // outline would lose part of itself there.
    auto thin = Make(R"(<d border-color="FFFF0000"/>)", 30, 20);
    juce::Image image = Paint(*thin);
    EXPECT_TRUE(ColourNear(image.getPixelAt(0, 10), kEdge, 8));
    EXPECT_TRUE(ColourNear(image.getPixelAt(29, 10), kEdge, 8));
    EXPECT_TRUE(ColourNear(image.getPixelAt(15, 19), kEdge, 8));
    EXPECT_EQ(0, image.getPixelAt(1, 10).getAlpha());

    auto thick = Make(R"(<d border-color="FFFF0000" border-thickness="3"/>)", 30, 20);
    image = Paint(*thick);
    // Thickness 3 takes columns 0 to 2 in full; column 3 and the middle stay clear because no
    // background is set.
    for (int x = 0; x < 3; ++x)
        EXPECT_TRUE(ColourNear(image.getPixelAt(x, 10), kEdge, 8)) << x;
    EXPECT_EQ(0, image.getPixelAt(3, 10).getAlpha());
    EXPECT_EQ(0, image.getPixelAt(15, 10).getAlpha());
}

TEST_F(ADrawablePaintTest, TextInItsBoxAndInCapitals)
{
    auto left = Make(R"(<d text="Cutoff" text-justify="l" text-color="FFFFFFFF" fontsize="16"
                          text-x="50"/>)",
                     200, 30);
    // Left-justified text starts at text-x, so the ink begins at 50 or slightly later; the limit
    // of 60 leaves room for the blank margin before the first letter.
    const juce::Rectangle<int> inked = BoundsOf(Paint(*left), kInk);
    ASSERT_FALSE(inked.isEmpty());
    EXPECT_GE(inked.getX(), 50);
    EXPECT_LT(inked.getX(), 60);
    EXPECT_LT(inked.getRight(), 130);

    auto lower = Make(R"(<d text="abc" uppercase="1" text-color="FFFFFFFF"/>)", 80, 30);
    auto upper = Make(R"(<d text="ABC" text-color="FFFFFFFF"/>)", 80, 30);
    const juce::Image a = Paint(*lower);
    const juce::Image b = Paint(*upper);
    // Without this check two blank images would count as equal below.
    ASSERT_FALSE(BoundsOf(a, kInk).isEmpty());
    // Pixels are compared one by one because comparing two juce::Image objects only tells whether
    // they share the same pixel data. Counting the differences gives one failure instead of up to
    // 2400.
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 80; ++x)
            differing += a.getPixelAt(x, y) != b.getPixelAt(x, y) ? 1 : 0;
    EXPECT_EQ(0, differing);

    auto hidden = Make(R"(<d text="abc" text-display="0" text-color="FFFFFFFF"/>)", 80, 30);
    EXPECT_TRUE(BoundsOf(Paint(*hidden), kInk).isEmpty());
}

TEST_F(ADrawablePaintTest, RotatedMultilineAndFittedText)
{
    const char* const text = "Filter envelope amount";
    // The area is square, so the same text has equal room when it is turned by 90 degrees below.
    auto flat =
        Make(std::string(R"(<d text-color="FFFFFFFF" fontsize="14" text=")") + text + R"("/>)", 200,
             200);
    const juce::Rectangle<int> flatBox = BoundsOf(Paint(*flat), kInk);
    // Proves that the text lies on one line, which the comparisons with the rotated, wrapped and
    // fitted versions rely on.
    ASSERT_GT(flatBox.getWidth(), 2 * flatBox.getHeight());

    auto rotated =
        Make(std::string(R"(<d text-color="FFFFFFFF" fontsize="14" text-rotate="90" text=")") +
                 text + R"("/>)",
             200, 200);
    const juce::Rectangle<int> rotatedBox = BoundsOf(Paint(*rotated), kInk);
    EXPECT_GT(rotatedBox.getHeight(), 2 * rotatedBox.getWidth());
    // Turning swaps the sides: the flat width becomes the height. The centre stays at 100, the
    // middle of the 200 rows.
    EXPECT_NEAR(flatBox.getWidth(), rotatedBox.getHeight(), 3);
    EXPECT_NEAR(100, rotatedBox.getCentreY(), 3);

    // In a box narrower than the text: several justified lines, or one fitted line.
    auto multiline = Make(std::string(R"(<d text-color="FFFFFFFF" fontsize="14" text-multiline="1"
                                          text-w="90" text-justify="l" text=")") +
                              text + R"("/>)",
                          200, 100);
    const juce::Rectangle<int> lines = BoundsOf(Paint(*multiline), kInk);
    EXPECT_LE(lines.getRight(), 90);
    // More than one and a half times the height of the single line, which takes at least two
    // lines.
    EXPECT_GT(lines.getHeight() * 2, 3 * flatBox.getHeight());

    auto fitted = Make(std::string(R"(<d text-color="FFFFFFFF" fontsize="14" text-fitted="1"
                                       fitted-max-lines="1" text-w="90" text=")") +
                           text + R"("/>)",
                       200, 100);
    const juce::Rectangle<int> fittedBox = BoundsOf(Paint(*fitted), kInk);
    EXPECT_LE(fittedBox.getRight(), 91);
    // The height shows that there is still one line, and the minimum width shows that the text
    // fills most of its box of 90 rather than being cut to a few letters.
    EXPECT_LT(fittedBox.getHeight(), flatBox.getHeight() + 3);
    EXPECT_GT(fittedBox.getWidth(), 60);
}

TEST_F(ADrawablePaintTest, BrokenUtf8IsDrawnWithoutThrowing)
{
    ADrawable drawable("d");
    drawable.SetSize(120, 30);
    drawable.SetTextColour(kInk);
    // A bad continuation, two bytes that start nothing, a zero byte and a cut-off sequence.
    const char raw[] = "Osc\xC3\x28 \xFF\xFE\0 end\xE2\x82";
    // The length is passed explicitly because the zero byte would end a plain C string;
    // subtracting 1 drops only the literal's own terminator.
    drawable.SetText(std::string(raw, sizeof raw - 1));
    juce::Image image = TarnixTest::Canvas(120, 30);
    juce::Graphics g(image);
    EXPECT_NO_THROW(drawable.Paint(g));
    // The readable letters around the broken bytes must still appear; drawing nothing would not be
    // enough.
    EXPECT_FALSE(BoundsOf(image, kInk).isEmpty());
}

// What a drawable reports of its text is what it draws: a plain text wider than its box does
// not fit; fitted text squeezed into its box fits at its full height; fitted text cut with an
// ellipsis does not; wrapped text always fits.
TEST_F(ADrawablePaintTest, TheReportedTextIsTheTextAsDrawn)
{
    struct Case
    {
        const char* mAttributes;
        const char* mText;
        bool mFits;
    };
    const Case cases[] = {
        {R"(text-w="90")", "Cutoff", true},
        {R"(text-w="90")", "Filter envelope amount", false},
        {R"(text-fitted="1" fitted-max-lines="1" text-w="90")", "Filter envelope", true},
        {R"(text-fitted="1" fitted-max-lines="1" text-w="90")", "Filter envelope amount", false},
        {R"(text-multiline="1" text-w="90")", "Filter envelope amount", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mAttributes) + " " + c.mText);
        // The drawable is 100 wide and the text box 90, which leaves ten columns where text
        // running past its box would show.
        auto drawable = Make(std::string(R"(<d text-color="FFFFFFFF" fontsize="14" )") +
                                 c.mAttributes + " text=\"" + c.mText + "\"/>",
                             100, 20);
        DrawnText text;
        ASSERT_TRUE(drawable->GetDrawnText(text));
        // The whole text is reported, even in the row where the drawing cuts it with an ellipsis.
        EXPECT_EQ(c.mText, text.mText);
        EXPECT_EQ(c.mFits, text.FitsWidth()) << text.mWidth << " in " << text.mBox.getWidth();
        // The font height is 14 in every row, so fitting squeezes the text sideways and does not
        // choose a smaller font.
        EXPECT_FLOAT_EQ(14.0f, text.mFontHeight);
        // What is drawn stays in the box when the report says it fits.
        if (c.mFits)
        {
            // The right edge is exclusive, so ink within the box gives at most 90; 91 allows one
            // column of blending.
            EXPECT_LE(BoundsOf(Paint(*drawable), kInk).getRight(), 91);
        }
    }
}
