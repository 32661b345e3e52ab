// Drawing attributes of the UI description read into an ADrawable: the corner and justification
// parsers, the drawing area, text box, border, corners, font and wrapping rules, and their errors.

#include "jucemeridanelib/declarativeui/drawables/ADrawable.h"

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using DeclarativeUI::UIBuilderContext;
using TarnixTest::XmlFragment;

namespace {

class ADrawableAttributeTest : public TarnixTest::UiSingletonsTest
{
protected:
    // Fractions are single precision: pixels come back within a thousandth.
    static bool Near(juce::Rectangle<float> expected, juce::Rectangle<float> actual)
    {
        // Each side is compared on its own, so one edge being off by a thousandth or more is
        // enough to fail.
        return std::abs(expected.getX() - actual.getX()) < 1e-3f &&
               std::abs(expected.getY() - actual.getY()) < 1e-3f &&
               std::abs(expected.getWidth() - actual.getWidth()) < 1e-3f &&
               std::abs(expected.getHeight() - actual.getHeight()) < 1e-3f;
    }

    // Reads the element into a drawable of the size.
    void Read(ADrawable& drawable, const std::string& element, int w, int h, bool own = true)
    {
        // The element lives only for this call, so whatever a test checks afterwards is checked
        // without it.
        XmlFragment xml(element);
        // The size comes first because pixel attributes are turned into fractions of it; reading
        // with a zero width or height throws.
        drawable.SetSize(w, h);
        drawable.GetDrawableAttribute(xml.Root(), mContext, own);
    }
    std::string ReadError(const std::string& element, int w = 100, int h = 50)
    {
        // A new drawable for each call, so a failed read cannot affect the next one.
        ADrawable drawable("d");
        return MessageThrownBy([&] { Read(drawable, element, w, h); });
    }

    // Fresh for each test, as gtest builds a new fixture object every time. A test fills in
    // constants, styles or the skin here before it reads an element.
    UIBuilderContext mContext;
};

}  // namespace

TEST(ADrawableParsers, CornerFlags)
{
    // The letters are bits that add up: t is 1, b is 2, l is 4 and r is 8, in either case. So "tl"
    // gives 1 + 4 = 5 and "rB" gives 8 + 2 = 10. Numeric text is a plain switch instead, not a
    // mask: 1 means all four corners, 15, while 2 gives none.
    const struct
    {
        const char* text;
        int flags;
    } cases[] = {{"1", 15}, {"0x1", 15}, {"2", 0},   {"0", 0},  {"1x", 15}, {"t", 1},
                 {"TB", 3}, {"tl", 5},   {"rB", 10}, {"a", 15}, {"L", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.flags, ADrawable::GetCornerFromAttribute(c.text, "label")) << c.text;

    EXPECT_EQ("Unknown Corner flag 'x' for drawable label: \"x\".",
              MessageThrownBy([] { ADrawable::GetCornerFromAttribute("x", "label"); }));
    // At most two letters are accepted, so three fail on length even though each one is known.
    // Empty text gets the same message.
    EXPECT_EQ("Bad corner flag for drawable label: \"tbl\".",
              MessageThrownBy([] { ADrawable::GetCornerFromAttribute("tbl", "label"); }));
    EXPECT_EQ("Bad corner flag for drawable label: \"\".",
              MessageThrownBy([] { ADrawable::GetCornerFromAttribute("", "label"); }));
}

TEST(ADrawableParsers, Justification)
{
    // The values are juce::Justification flags. An axis that is not named is centred: "b" is
    // bottom 16 plus horizontally centred 4, "R" is right 2 plus vertically centred 32. A "c"
    // beside another letter centres the other axis, so "Cl" is 32 + 1 = 33.
    const struct
    {
        const char* text;
        int flags;
    } cases[] = {{"36", 36}, {"0x24", 36}, {"0", 0},  {"c", 36}, {"cc", 36},
                 {"lt", 9},  {"b", 20},    {"R", 34}, {"j", 96}, {"Cl", 33}};
    for (const auto& c : cases)
        EXPECT_EQ(c.flags, ADrawable::GetJustificationFromAttribute(c.text, "d").getFlags())
            << c.text;

    // Two letters must not claim the same axis, and a third letter is refused before the axes
    // matter.
    const struct
    {
        const char* text;
        const char* message;
    } errors[] = {
        {"lr", "2 horizontal flags in justification type for drawable d: \"lr\"."},
        {"tb", "2 vertical flags in justification type for drawable d: \"tb\"."},
        {"lx", "Unknown justification flag 'x' for drawable d: \"lx\"."},
        {"ltr", "Bad justification type for drawable d: \"ltr\"."},
    };
    for (const auto& e : errors)
        EXPECT_EQ(e.message,
                  MessageThrownBy([&] { ADrawable::GetJustificationFromAttribute(e.text, "d"); }));
}

TEST_F(ADrawableAttributeTest, DrawingAreaOfOwnAndExtraDrawablesFollowsTheSize)
{
    ADrawable own("own");
    // For a component's own drawable, x, y, w and h do not shift the drawing area, which covers
    // the full size.
    Read(own, R"(<label x="10" y="10" w="20" h="20"/>)", 100, 50, true);
    EXPECT_EQ(juce::Rectangle<float>(0, 0, 100, 50), own.GetDrawingArea());

    ADrawable extra("extra");
    // An extra drawable is placed by these attributes. The absent h becomes the full height of 50,
    // not the 45 left below y.
    Read(extra, R"(<drawable title="t" x="10" w="50" y="5"/>)", 100, 50, false);
    EXPECT_TRUE(Near({10, 5, 50, 50}, extra.GetDrawingArea()));
    // The fractions are 0.1, 0.1, 0.5 and 1, so twice the size doubles every value.
    extra.SetSize(200, 100);
    EXPECT_TRUE(Near({20, 10, 100, 100}, extra.GetDrawingArea()));
}

TEST_F(ADrawableAttributeTest, ReadingNeedsASizeFirst)
{
    // With both dimensions zero it is the width that gets reported; the height is named only once
    // the width is valid.
    EXPECT_EQ("Parent Component WIDTH of drawable d is null", ReadError("<label/>", 0, 0));
    EXPECT_EQ("Parent Component HEIGHT of drawable d is null", ReadError("<label/>", 10, 0));
    try
    {
        ADrawable drawable("d");
        // No SetSize at all counts as a zero size. The temporary fragment lives until the end of
        // this statement, long enough for the read.
        drawable.GetDrawableAttribute(XmlFragment("<label/>").Root(), mContext, true);
        FAIL() << "no exception";
    }
    catch (const std::exception& e)
    {
        EXPECT_NE(std::string::npos,
                  std::string(e.what()).find(
                      "Meridane::JuceMeridaneLib::IDrawable::CheckParentBounds"));
    }
}

TEST_F(ADrawableAttributeTest, TextConstantsCaseAndJustification)
{
    // The constant is replaced inside a longer text, not only when it is the whole attribute.
    mContext.mStringConstants = {{"$OSC", "Osc 1"}};
    ADrawable drawable("d");
    // Set beforehand to show that reading an element without text-justify puts the justification
    // back to centred.
    drawable.SetTextJustification(juce::Justification::left);
    Read(drawable, R"(<label text="$OSC shape" uppercase="0"/>)", 100, 20);
    EXPECT_EQ("Osc 1 shape", drawable.GetText());
    EXPECT_EQ(1, drawable.GetTextCase());
    EXPECT_EQ(ADrawable::kCentred, drawable.GetTextJustification());

    ADrawable justified("j");
    Read(justified, R"(<label text="x" text-justify="lt"/>)", 100, 20);
    EXPECT_EQ(9, justified.GetTextJustification());
}

TEST_F(ADrawableAttributeTest, TextBox)
{
    ADrawable drawable("d");
    // A text box without width or height takes what remains after its offset: 200 - 10 = 190 and
    // 40 - 4 = 36.
    Read(drawable, R"(<label text-x="10" text-y="4"/>)", 200, 40);
    EXPECT_EQ(10, drawable.GetTextLeft());
    EXPECT_EQ(190, drawable.GetTextWidth());
    EXPECT_EQ(4, drawable.GetTextTopOffset());
    EXPECT_EQ(36, drawable.GetTextHeight());

    ADrawable boxed("b");
    Read(boxed, R"(<label text-x="20" text-w="100" text-y="10" text-h="20"/>)", 200, 40);
    // All four text values are kept as fractions, so doubling the size doubles each of them.
    boxed.SetSize(400, 80);
    EXPECT_EQ(40, boxed.GetTextLeft());
    EXPECT_EQ(200, boxed.GetTextWidth());
    EXPECT_EQ(20, boxed.GetTextTopOffset());
    EXPECT_EQ(40, boxed.GetTextHeight());
}

TEST_F(ADrawableAttributeTest, BorderThickness)
{
    ADrawable colourOnly("a");
    // A colour alone is enough to switch the border on, at one pixel.
    Read(colourOnly, R"(<label border-color="FF00FF00"/>)", 100, 50);
    EXPECT_TRUE(colourOnly.HasBorder());
    EXPECT_FLOAT_EQ(1.0f, colourOnly.GetBorderThickness());
    EXPECT_EQ(juce::Colour(0xFF00FF00u), colourOnly.GetBorderColour());

    ADrawable flagOnly("b");
    Read(flagOnly, R"(<label border="1"/>)", 100, 50);
    EXPECT_FLOAT_EQ(1.0f, flagOnly.GetBorderThickness());
    EXPECT_EQ(kNoColour, flagOnly.GetBorderColour());

    ADrawable thick("c");
    Read(thick, R"(<label border-thickness="3"/>)", 100, 50);
    EXPECT_FLOAT_EQ(3.0f, thick.GetBorderThickness());
    // Thickness follows the width only: 3/100 of 200 is 6. At a width of 20 it would be 0.6, which
    // is raised to 1.
    thick.SetSize(200, 50);
    EXPECT_FLOAT_EQ(6.0f, thick.GetBorderThickness());
    thick.SetSize(20, 50);
    EXPECT_FLOAT_EQ(1.0f, thick.GetBorderThickness());  // never below one pixel

    ADrawable none("d");
    // The one-pixel minimum does not apply to a border that is switched off; its thickness is
    // zero.
    Read(none, R"(<label border="0"/>)", 100, 50);
    EXPECT_FLOAT_EQ(0.0f, none.GetBorderThickness());
}

TEST_F(ADrawableAttributeTest, RoundedCornersSizeScalesWithTheWidth)
{
    ADrawable drawable("d");
    // Giving only a size rounds all the corners. The height stays at 50 below, so the change from
    // 6 to 12 comes from the width alone.
    Read(drawable, R"(<label rounded-corners-size="6"/>)", 100, 50);
    EXPECT_EQ(ADrawable::kAllCorners, drawable.GetRoundedCorners());
    EXPECT_FLOAT_EQ(6.0f, drawable.GetRoundedCornersSize());
    drawable.SetSize(200, 50);
    EXPECT_FLOAT_EQ(12.0f, drawable.GetRoundedCornersSize());

    ADrawable topOnly("t");
    Read(topOnly, R"(<label rounded-corners="t" rounded-corners-size="4"/>)", 100, 50);
    EXPECT_EQ(ADrawable::kCornerTop, topOnly.GetRoundedCorners());
}

TEST_F(ADrawableAttributeTest, SizesGivenBeforeTheFirstSizeKeepTheirPixels)
{
    ADrawable drawable("d");
    // There is no size to divide by yet, so these values wait as pixels. The negative font ratio
    // below marks that state.
    drawable.SetRoundedCornersSize(5.0f);
    drawable.SetBorder(true);
    drawable.SetBorderThickness(3.0f);
    drawable.SetFont(juce::Font(12.0f));
    EXPECT_LT(drawable.GetFontHeightRatio(), 0.0f);

    // The first size keeps the pixels and fixes the fractions from them: 5/100 and 3/100 of the
    // width, 12/40 of the height. At 200 by 80 these give 10, 6 and 24.
    drawable.SetSize(100, 40);
    EXPECT_FLOAT_EQ(5.0f, drawable.GetRoundedCornersSize());
    EXPECT_FLOAT_EQ(3.0f, drawable.GetBorderThickness());
    EXPECT_FLOAT_EQ(12.0f, drawable.GetFont().getHeight());
    drawable.SetSize(200, 80);
    EXPECT_FLOAT_EQ(10.0f, drawable.GetRoundedCornersSize());
    EXPECT_FLOAT_EQ(6.0f, drawable.GetBorderThickness());
    EXPECT_FLOAT_EQ(24.0f, drawable.GetFont().getHeight());
}

TEST_F(ADrawableAttributeTest, AnEmptyDrawingAreaGivesNoInfiniteSizes)
{
    ADrawable drawable("d");
    // Read as an extra drawable so that w and h apply and the drawing area is empty. Dividing by
    // such an area would give infinity or NaN.
    Read(drawable,
         R"(<drawable title="t" w="0" h="0" border-thickness="2" rounded-corners-size="3"/>)", 100,
         50, false);
    EXPECT_TRUE(std::isfinite(drawable.GetFont().getHeight()));
    EXPECT_TRUE(std::isfinite(drawable.GetBorderThickness()));
    EXPECT_TRUE(std::isfinite(drawable.GetRoundedCornersSize()));
    drawable.SetSize(0, 0);
    EXPECT_TRUE(std::isfinite(drawable.GetFont().getHeight()));
    // Painting text with a zero size has no expectation after it; the check is that the call
    // returns.
    juce::Image image(juce::Image::ARGB, 10, 10, true);
    juce::Graphics g(image);
    drawable.SetText("x");
    drawable.Paint(g);
}

TEST_F(ADrawableAttributeTest, FontFileSizeAndResizing)
{
    ADrawable drawable("d");
    // The font is named by file, but the typeface reports its family name. The size of 20 is half
    // the height of 40, so it becomes 40 at a height of 80.
    Read(drawable, R"(<label font="texgyreadventor-regular.otf" fontsize="20" italic="1"/>)", 100,
         40);
    EXPECT_EQ("TeX Gyre Adventor", drawable.GetFont().getTypefaceName().toStdString());
    EXPECT_FLOAT_EQ(20.0f, drawable.GetFont().getHeight());
    EXPECT_TRUE(drawable.GetFont().isItalic());
    drawable.SetSize(200, 80);
    EXPECT_FLOAT_EQ(40.0f, drawable.GetFont().getHeight());

    ADrawable fixed("f");
    // With resize-font at 0 the pixel size is kept through the resize.
    Read(fixed, R"(<label fontsize="20" resize-font="0"/>)", 100, 40);
    fixed.SetSize(200, 80);
    EXPECT_FLOAT_EQ(20.0f, fixed.GetFont().getHeight());
}

TEST_F(ADrawableAttributeTest, BoldNeedsABoldStyle)
{
    // The platform's default face has a bold style on a usual desktop (DejaVu Sans here).
    bool defaultHasBold = false;
    for (const juce::String& style : juce::Font(15.0f).getAvailableStyles())
        defaultHasBold = defaultHasBold || style.equalsIgnoreCase("bold");
    // On a platform whose default face has no bold style this part is skipped, since asking for
    // bold would then be an error.
    if (defaultHasBold)
    {
        ADrawable bold("b");
        Read(bold, R"(<label bold="1" fontsize="12"/>)", 100, 40);
        EXPECT_TRUE(bold.GetFont().isBold());
        EXPECT_FLOAT_EQ(12.0f, bold.GetFont().getHeight());
    }

    // A face loaded from the product's folder that the system does not list has no styles.

    const std::string message = ReadError(R"(<label font="Meridane.ttf" bold="1"/>)");
    // A position of 0 means that the message starts with this text; the font's name after it is
    // not checked.
    EXPECT_EQ(0u, message.find("Component: d, bold type not available for the following font : "))
        << message;
    EXPECT_NE(std::string::npos, message.find("<Regular> Available: []")) << message;
}

TEST_F(ADrawableAttributeTest, MultilineAndFittedRules)
{
    EXPECT_EQ("Component: d, text-multiline and text-fitted are exclusive.",
              ReadError(R"(<label text-multiline="1" text-fitted="1"/>)"));

    // The mere presence of text-multiline decides, even with the value 0: text-fitted and its line
    // limit are then ignored, and the limit stays at 1000.
    ADrawable multilineWins("m");
    Read(multilineWins, R"(<label text-multiline="0" text-fitted="1" fitted-max-lines="2"/>)", 100,
         40);
    EXPECT_FALSE(multilineWins.IsTextFitted());
    EXPECT_EQ(1000, multilineWins.GetFittedMaximumLines());

    ADrawable fitted("f");
    // A limit of -1 stands for the default of 1000 lines.
    Read(fitted, R"(<label text-fitted="1" fitted-max-lines="-1"/>)", 100, 40);
    EXPECT_TRUE(fitted.IsTextFitted());
    EXPECT_EQ(1000, fitted.GetFittedMaximumLines());
    Read(fitted, R"(<label text-fitted="1" fitted-max-lines="3"/>)", 100, 40);
    EXPECT_EQ(3, fitted.GetFittedMaximumLines());

    // The setters never report a conflict; whichever is called last switches the other mode off.
    fitted.SetTextMultiline(true);
    EXPECT_FALSE(fitted.IsTextFitted());
    fitted.SetTextFitted(true, -1);
    EXPECT_FALSE(fitted.IsTextMultiline());
}

TEST_F(ADrawableAttributeTest, BooleanColourStyleAndRotation)
{
    EXPECT_EQ("Invalid argument for attribute text-display in node label: required 0 or 1",
              ReadError(R"(<label text-display="yes"/>)"));
    EXPECT_EQ("Style missing not existing", ReadError(R"(<label predefined-style="missing"/>)"));

    XmlFragment skin(R"(<skin name="dark"><style name="title" color="FF102030"/></skin>)");
    // The skin must be loaded before the read, because the style "title" is looked up in the skin
    // that mContext.mSkin names.
    CSingleton<AColour>::GetInstance()->LoadSkin(skin.Root(), {});
    mContext.mSkin = "dark";
    XmlFragment style(R"(<style text-color-style="title" text-rotate="90" text="styled"/>)");
    mContext.mPredefinedStyles["heading"] = style.Root();
    ADrawable drawable("d");
    // The white text-color in the element loses to the text-color-style that comes from the
    // predefined style, so the result is the skin's FF102030.
    Read(drawable, R"(<label predefined-style="heading" text-color="FFFFFFFF"/>)", 100, 40);
    EXPECT_EQ(juce::Colour(0xFF102030u), drawable.GetTextColour());
    EXPECT_EQ("styled", drawable.GetText());
    // Rotation is written in degrees and kept in radians: 90 becomes about 1.571.
    EXPECT_FLOAT_EQ(90.0f * ADrawable::kDegreesToRadians, drawable.GetTextRotation());

    // No skin called "light" was loaded, so the lookup fails on the skin before it gets to the
    // style.
    mContext.mSkin = "light";
    EXPECT_EQ("This skin doesn't exist", ReadError(R"(<label text-color-style="title"/>)"));
}
