// The look and feel: the `lookandfeel` element, the colour ids, the fonts and what it paints
// (into images, without a display).

#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include <gtest/gtest.h>

#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using TarnixTest::XmlFragment;

namespace {

// Configures the ALookAndFeel singleton from small XML fragments, then checks the values it
// reports and the pixels it paints into plain images. A fragment's colours go into the AColour
// table first, and the look and feel's colour ids are set from that table afterwards, so several
// tests look at both places. Painting tests compare single pixels at positions worked out from the
// padding and indents, and search an area where the exact place of a glyph is not known. These
// colours are all different and opaque, so a matching pixel tells which setting it came from.
const juce::Colour kComboBackground{0xFF204060u};
const juce::Colour kComboText{0xFFE0C010u};
const juce::Colour kMenuBackground{0xFF102030u};
const juce::Colour kMenuText{0xFF40FF40u};
const juce::Colour kMenuActiveBackground{0xFFA01010u};
const juce::Colour kMenuActiveText{0xFF1010A0u};

// A description's look and feel with every colour these tests paint with.
const char* const kLookAndFeelFragment = R"(<lookandfeel>
    <colour name="combobox-bg" value="$COMBO_BG"/>
    <colour name="combobox-text" value="FFE0C010"/>
    <colour name="popupmenu-bg" value="0xFF102030"/>
    <colour name="popupmenu-text" value="FF40FF40"/>
    <colour name="popupmenu-active-bg" value="FFA01010"/>
    <colour name="popupmenu-active-text" value="FF1010A0"/>
    <constants name="combo-two-triangles" value="1"/>
    <constants name="combo-txt-padding" value="3"/>
    <constants name="combo-roundedcorner" value="0"/>
  </lookandfeel>)";

// Both accessors reach singletons that depend on each other: configuring the look and feel writes
// into the colour table, and destroying it puts the table's defaults back. Tests that expect
// constructor values therefore need a look and feel that has not been configured yet.
class ALookAndFeelTest : public TarnixTest::UiSingletonsTest
{
protected:
    ALookAndFeel& Laf() { return *CSingleton<ALookAndFeel>::GetInstance(); }
    AColour& Colours() { return *CSingleton<AColour>::GetInstance(); }

    // Loads a fragment, by default the one with all the painting colours. $COMBO_BG is resolved
    // from the constants given here to FF204060, which is kComboBackground, so a combo box painted
    // in that colour also shows that constants are replaced in colour values. A failed assertion
    // leaves just this helper, not the test that called it.
    void Configure(const char* fragment = kLookAndFeelFragment)
    {
        XmlFragment xml(fragment);
        ASSERT_TRUE(Laf().InitFromXML(xml.Root(), {{"$COMBO_BG", "FF204060"}}));
    }

    // A transparent image of the size, and the graphics that paint into it.
    static juce::Image Canvas(int w, int h) { return juce::Image(juce::Image::ARGB, w, h, true); }

    // Paints a combo box of the size with the look and feel.
    juce::Image PaintComboBox(int w, int h, bool enabled)
    {
        // Builds a real combo box with one selected item, so the label with its text is painted
        // along with the background and arrows. The box is never put on the desktop, which is why
        // no display is needed.
        juce::ComboBox box("combo");
        box.setLookAndFeel(&Laf());
        box.addItem("Saw", 1);
        box.setSelectedId(1, juce::dontSendNotification);
        box.setEnabled(enabled);
        box.setBounds(0, 0, w, h);
        juce::Image image = Canvas(w, h);
        {
            // The graphics object gets its own scope so that it is gone, and its painting
            // complete, before the image is returned and read.
            juce::Graphics g(image);
            box.paintEntireComponent(g, false);
        }
        box.setLookAndFeel(nullptr);
        return image;
    }

    // Whether some pixel of the area is exactly the colour (fully covered by it).
    static bool HasPixel(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        // The comparison is exact, so the blended pixels at antialiased edges do not count. A text
        // or shape must cover at least one pixel fully to be found, and a false result does not
        // rule out faint traces of the colour. The right and bottom edges are exclusive.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt(x, y) == colour)
                    return true;
        return false;
    }
};

}  // namespace

TEST_F(ALookAndFeelTest, ConstructorDefaults)
{
    // Read before any InitFromXML, so these are the values set by the constructor. Later tests
    // build on them, such as the rounded corner of 5 and the text padding of 2.
    EXPECT_EQ(5.0f, Laf().GetConstant(ALookAndFeel::kComboRoundedCorner));
    EXPECT_EQ(0.0f, Laf().GetConstant(ALookAndFeel::kComboTwoTriangles));
    EXPECT_EQ(2.0f, Laf().GetConstant(ALookAndFeel::kComboTextPadding));
    EXPECT_EQ(0.0f, Laf().GetConstant(ALookAndFeel::kScrollbarRoundedCorner));
    EXPECT_EQ(2.0f, Laf().GetConstant(ALookAndFeel::kScrollbarThumbIndent));
    EXPECT_TRUE(Laf().UsesDefaultToggleButton());

    struct Case
    {
        int id;
        juce::uint32 argb;
    };
    // The colour ids are already filled in by construction alone. The popup menu background is the
    // same 0xFF2A2F39 that the colour table holds for popupmenu-bg.
    const Case cases[] = {
        {juce::PopupMenu::backgroundColourId, 0xFF2A2F39u},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xFFD3D3D3u},
        {juce::ComboBox::backgroundColourId, 0xFF050505u},
        {juce::ComboBox::arrowColourId, 0xFFFFFFFFu},
        {juce::ComboBox::outlineColourId, 0x00000000u},
        {juce::TextButton::textColourOnId, 0xFF99B9E7u},
        {juce::TooltipWindow::backgroundColourId, 0xFF103D6Au},
        {juce::TooltipWindow::outlineColourId, 0xFF9AE6FFu},
        {juce::ScrollBar::thumbColourId, 0xFF5A5A5Au},
        {juce::TextEditor::shadowColourId, 0xFF555555u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.argb, Laf().findColour(c.id).getARGB()) << std::hex << c.id;

    EXPECT_EQ(20, Laf().getAlertWindowButtonHeight());
    EXPECT_EQ(12, Laf().getDefaultScrollbarWidth());
    EXPECT_EQ(juce::ComponentPeer::windowIsSemiTransparent, Laf().getAlertBoxWindowFlags());
}

TEST_F(ALookAndFeelTest, FontsComeFromTheBuildResources)
{
    const juce::Font font = Laf().GetDefaultFont();
    EXPECT_EQ("TeX Gyre Adventor", font.getTypefaceName().toStdString());
    // The size is checked in points, which in JUCE differs from getHeight by a factor of the
    // typeface. The next check compares two heights and so needs no conversion.
    EXPECT_NEAR(22.0f, font.getHeightInPoints(), 0.01f);
    EXPECT_NEAR(font.getHeight(), Laf().getPopupMenuFont().getHeight(), 0.01f);
    EXPECT_EQ("FontAwesome", Laf().GetIconFont().getTypefaceName().toStdString());

    // The popup menu font follows the default font at the time of the call, so a later
    // SetDefaultFont takes effect there as well. The 9 is a height, not points.
    Laf().SetDefaultFont(juce::Font(9.0f));
    EXPECT_EQ(9.0f, Laf().getPopupMenuFont().getHeight());
}

TEST_F(ALookAndFeelTest, FontFilesAreLoadedOnceAndMissingOnesThrow)
{
    AFont& fonts = *CSingleton<AFont>::GetInstance();
    const juce::Font first = fonts.GetFont("Meridane.ttf");
    EXPECT_EQ("Meridane", first.getTypefaceName().toStdString());
    // The same typeface pointer on the second call shows that the file was not loaded again.
    // Comparing names could not tell a cached typeface from a second copy.
    EXPECT_EQ(first.getTypefacePtr(), fonts.GetFont("Meridane.ttf").getTypefacePtr());
    // The icon font has the close cross.
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // Laying out the single character gives its glyph number. Glyph 0 is the one a font shows for
    // characters it lacks, so any other number means that the cross is there.
    first.getGlyphPositions(juce::String::charToString(static_cast<juce::juce_wchar>(0xE905)),
                            glyphs, offsets);
    ASSERT_EQ(1, glyphs.size());
    EXPECT_NE(0, glyphs[0]);

    EXPECT_EQ("Font nothing.ttf not existing on folder fonts/",
              MessageThrownBy([&] { fonts.GetFont("nothing.ttf"); }));
}

TEST_F(ALookAndFeelTest, FragmentSetsColoursConstantsSkinsAndToggles)
{
    // One child of each accepted kind. The value "round" is no number and reads as 0, which can be
    // told from the constructor's 5, so the constant was overwritten and not skipped.
    Configure(R"(<lookandfeel>
        <colour name="popupmenu-bg" value="red"/>
        <constants name="scrollbar-thumbindent" value="4.5"/>
        <constants name="combo-roundedcorner" value="round"/>
        <skin name="dark"><style name="title" color="FF0000FF"/></skin>
        <user_togglebutton/>
      </lookandfeel>)");
    EXPECT_EQ(juce::Colours::red, Colours().GetColour("popupmenu-bg"));
    EXPECT_EQ(juce::Colours::red, Laf().findColour(juce::PopupMenu::backgroundColourId));
    EXPECT_EQ(4.5f, Laf().GetConstant(ALookAndFeel::kScrollbarThumbIndent));
    EXPECT_EQ(0.0f, Laf().GetConstant(ALookAndFeel::kComboRoundedCorner));
    EXPECT_EQ(0xFF0000FFu, Colours().GetFontStyleColour("dark", "title").getARGB());
    EXPECT_FALSE(Laf().UsesDefaultToggleButton());

    // An empty or missing element changes nothing and sets the colour ids again.
    Laf().setColour(juce::PopupMenu::backgroundColourId, juce::Colours::green);
    // The id was just set to green behind the table's back. With a null element nothing is read,
    // yet the ids are set from the table again, which brings back the red of the first fragment.
    EXPECT_TRUE(Laf().InitFromXML(nullptr, {}));
    EXPECT_EQ(juce::Colours::red, Laf().findColour(juce::PopupMenu::backgroundColourId));
    EXPECT_EQ(4.5f, Laf().GetConstant(ALookAndFeel::kScrollbarThumbIndent));
}

TEST_F(ALookAndFeelTest, FaultyChildrenThrowAndKeepWhatCameBefore)
{
    struct Case
    {
        const char* child;
        const char* message;
    };
    // Each child is faulty in its own way. Names of constants and colours must already be known,
    // attributes are required, and an element name such as "colours" is refused instead of
    // skipped.
    const Case cases[] = {
        {R"(<constants name="combo-width" value="3"/>)",
         "Attribute combo-width not initialized on lookandfeel CTOR"},
        {R"(<colour name="popupmenu-border" value="red"/>)",
         "Colour popupmenu-border not defined."},
        {R"(<colour value="red"/>)", "Attribute (name) required not defined"},
        {R"(<colour name="popupmenu-bg"/>)", "Attribute (value) required not defined"},
        {R"(<constants name="combo-txt-padding"/>)", "Attribute (value) required not defined"},
        {R"(<skin/>)", "Attribute (name) required not defined"},
        {R"(<colours name="popupmenu-bg" value="red"/>)",
         "[XML] Invalid Node in LookAndFeel: colours"},
    };
    for (const Case& c : cases)
    {
        // Each case needs new singletons: otherwise the blue stored by the case before would still
        // be in the table, and the check after the throw would pass even if this case had stored
        // nothing.
        TarnixTest::DestroyUiSingletons();
        const std::string fragment = std::string("<lookandfeel>") +
                                     R"(<colour name="popupmenu-bg" value="FF0000FF"/>)" + c.child +
                                     "</lookandfeel>";
        XmlFragment xml(fragment);
        EXPECT_EQ(c.message, MessageThrownBy([&] { Laf().InitFromXML(xml.Root(), {}); }))
            << c.child;
        // The colour before the fault is in the table, but the colour ids were not set again.
        EXPECT_EQ(0xFF0000FFu, Colours().GetColour("popupmenu-bg").getARGB()) << c.child;
        // The ids are set once, after all children have been read. A throw on the way leaves the
        // table at 0xFF0000FF but the id at its constructor value, so the two disagree until the
        // next successful InitFromXML.
        EXPECT_EQ(0xFF2A2F39u, Laf().findColour(juce::PopupMenu::backgroundColourId).getARGB());
    }
}

TEST_F(ALookAndFeelTest, DestroyingItRestoresTheDefaultColours)
{
    Configure();
    EXPECT_EQ(kMenuBackground, Colours().GetColour("popupmenu-bg"));
    // Only the look and feel is destroyed. The colour table lives on, and its popupmenu-bg must go
    // from the configured 0xFF102030 back to the default.
    CSingleton<ALookAndFeel>::DestroyInstance();
    EXPECT_EQ(0xFF2A2F39u, Colours().GetColour("popupmenu-bg").getARGB());
}

TEST_F(ALookAndFeelTest, ComboBoxPaintsWithTheConfiguredColours)
{
    // Defaults: one downward arrow; background inset by 2 with rounded corners.
    {
        // With the default padding of 2, column 1 lies outside the background and stays
        // transparent. The single arrow covers (12, 15), while (12, 9), where a second arrow would
        // be, still shows the background.
        const juce::Image image = PaintComboBox(120, 24, true);
        EXPECT_EQ(juce::Colour(0xFF050505u), image.getPixelAt(60, 12));
        EXPECT_EQ(juce::Colours::white, image.getPixelAt(12, 15));
        EXPECT_EQ(juce::Colour(0xFF050505u), image.getPixelAt(12, 9));
        EXPECT_EQ(juce::Colours::transparentBlack, image.getPixelAt(1, 12));
    }
    Configure();
    {
        const juce::Image image = PaintComboBox(120, 24, true);
        // Padding 3, square corners, the configured background.
        EXPECT_EQ(kComboBackground, image.getPixelAt(3, 3));
        // The last filled pixel: with padding 3 the background runs from 3 to 120 - 3 - 1 = 116
        // across and to 24 - 3 - 1 = 20 down. A corner pixel can be checked here because the
        // configured corner radius is 0; with rounded corners it would not be fully covered.
        EXPECT_EQ(kComboBackground, image.getPixelAt(116, 20));
        EXPECT_EQ(juce::Colours::transparentBlack, image.getPixelAt(2, 2));
        EXPECT_EQ(juce::Colours::transparentBlack, image.getPixelAt(117, 12));
        // Two arrows in the left margin: down at (12, 15), up at (12, 9).
        EXPECT_EQ(kComboText, image.getPixelAt(12, 15));
        EXPECT_EQ(kComboText, image.getPixelAt(12, 9));
        // The gap between the two arrows, which shows that they are separate shapes and not one
        // block of colour.
        EXPECT_EQ(kComboBackground, image.getPixelAt(12, 12));
        // The selected item's text, in the label right of the margin.
        EXPECT_FALSE(HasPixel(image, {0, 0, 15, 24}, juce::Colour(0xFFD3D3D3u)));
    }
    {
        const juce::Image image = PaintComboBox(120, 24, false);
        // A disabled box keeps its background but paints neither arrow: both arrow positions hold
        // the plain background colour.
        EXPECT_EQ(kComboBackground, image.getPixelAt(12, 15));
        EXPECT_EQ(kComboBackground, image.getPixelAt(12, 9));
    }
}

TEST_F(ALookAndFeelTest, ComboBoxTextSitsRightOfTheArrowMargin)
{
    juce::ComboBox box;
    juce::Label label;
    box.setBounds(0, 0, 200, 30);
    Laf().positionComboBoxText(box, label);
    // The margin of 15 is taken from the width, 200 - 15 = 185, and one pixel is left free above
    // and below, 30 - 2 = 28.
    EXPECT_EQ(juce::Rectangle<int>(15, 1, 185, 28), label.getBounds());
    EXPECT_NEAR(17.0f, label.getFont().getHeight(), 0.01f);
    box.setBounds(0, 0, 200, 10);
    // 8.5 is 0.85 of the box height of 10. The same factor would give 25.5 for the box of 30
    // above, so the 17 found there is an upper limit.
    EXPECT_NEAR(8.5f, Laf().getComboBoxFont(box).getHeight(), 0.01f);
}

TEST_F(ALookAndFeelTest, PopupMenuPaintsWithTheConfiguredColours)
{
    Configure();
    const int w = 300;
    const int h = 60;
    juce::Image image = Canvas(w, 3 * h);
    {
        // Three rows of 60 pixels in one image: a highlighted item, a plain item with tick,
        // sub-menu arrow and shortcut, and a separator. The background goes first, as the items
        // are painted over it. The flags after the area are, in order, separator, active,
        // highlighted, ticked and has sub-menu.
        juce::Graphics g(image);
        Laf().drawPopupMenuBackground(g, w, 3 * h);
        Laf().drawPopupMenuItem(g, {0, 0, w, h}, false, true, true, false, false, "HIGHLIGHTED", "",
                                nullptr, nullptr);
        Laf().drawPopupMenuItem(g, {0, h, w, h}, false, true, false, true, true, "PLAIN ITEM",
                                "Ctrl+S", nullptr, nullptr);
        Laf().drawPopupMenuItem(g, {0, 2 * h, w, h}, true, true, false, false, false, "", "",
                                nullptr, nullptr);
    }
    // Highlighted item: its area less one pixel filled, the text in the highlighted text colour.
    EXPECT_EQ(kMenuBackground, image.getPixelAt(0, 0));
    EXPECT_EQ(kMenuActiveBackground, image.getPixelAt(1, 1));
    // The filled area runs from 1 to w - 2 = 298 across and to h - 2 = 58 down. With (0, 0) still
    // in the menu background, this pins the one-pixel border at both corners.
    EXPECT_EQ(kMenuActiveBackground, image.getPixelAt(w - 2, h - 2));
    // Text is searched for from column 75 on, since the columns before it are the icon area, where
    // the plain item has its tick.
    EXPECT_TRUE(HasPixel(image, {75, 0, 200, h}, kMenuActiveText));
    EXPECT_FALSE(HasPixel(image, {0, 0, w, h}, kMenuText));

    // Plain item: menu background, text, tick and sub-menu arrow in the text colour.
    const juce::Rectangle<int> plain{0, h, w, h};
    // The same spot near the right edge that is filled in a highlighted item, here without the
    // highlight.
    EXPECT_EQ(kMenuBackground, image.getPixelAt(w - 2, h + 2));
    EXPECT_FALSE(HasPixel(image, plain, kMenuActiveBackground));
    EXPECT_TRUE(HasPixel(image, {75, h, 120, h}, kMenuText));     // text
    EXPECT_TRUE(HasPixel(image, {0, h, 75, h}, kMenuText));       // tick in the icon area
    EXPECT_TRUE(HasPixel(image, {w - 20, h, 19, h}, kMenuText));  // sub-menu arrow

    // Separator: one row in the header text colour, half-way down, inset by 5.
    const int row = 2 * h + h / 2 - 1;
    EXPECT_EQ(kMenuText, image.getPixelAt(w / 2, row));
    EXPECT_EQ(kMenuBackground, image.getPixelAt(w / 2, row - 1));
    EXPECT_EQ(kMenuBackground, image.getPixelAt(w / 2, row + 1));
    EXPECT_EQ(kMenuBackground, image.getPixelAt(4, row));
    EXPECT_EQ(kMenuText, image.getPixelAt(5, row));
    EXPECT_EQ(kMenuBackground, image.getPixelAt(w - 5, row));
}

TEST_F(ALookAndFeelTest, OwnToggleButtonsAfterUserToggleButton)
{
    // Without this element the look and feel reports that it uses the default toggle button, and
    // the pixels checked below belong to its own drawing.
    Configure("<lookandfeel><user_togglebutton/></lookandfeel>");
    juce::ToggleButton toggle("Arp");
    toggle.setLookAndFeel(&Laf());
    toggle.setBounds(0, 0, 100, 20);
    // Switched on so that the mark is painted, without telling any listener. The search below
    // looks for that mark in the named colour ostrel-blue.
    toggle.setToggleState(true, juce::dontSendNotification);
    juce::Image image = Canvas(100, 20);
    {
        juce::Graphics g(image);
        toggle.paintEntireComponent(g, false);
    }
    toggle.setLookAndFeel(nullptr);
    EXPECT_EQ(juce::Colour(0xFF2A2A2Au), image.getPixelAt(3, 10));
    EXPECT_TRUE(HasPixel(image, {3, 5, 14, 11}, Colours().GetColour("ostrel-blue")));
}

TEST_F(ALookAndFeelTest, ScrollbarThumbOnly)
{
    juce::ScrollBar bar(true);
    bar.setBounds(0, 0, 12, 100);
    bar.setLookAndFeel(&Laf());
    juce::Image image = Canvas(12, 100);
    {
        juce::Graphics g(image);
        // The last two numbers are the thumb's start and size. A size of 0 must paint no thumb,
        // even though the start of 10 is a valid position.
        Laf().drawScrollbar(g, bar, 0, 0, 12, 100, true, 10, 0, false, false);
    }
    EXPECT_FALSE(HasPixel(image, image.getBounds(), juce::Colour(0xFF5A5A5Au)));
    {
        juce::Graphics g(image);
        Laf().drawScrollbar(g, bar, 0, 0, 12, 100, true, 10, 30, false, false);
    }
    // The thumb now starts at 10 and is 30 long, so row 25 is inside it and row 9 just above it.
    // The default indent of 2 leaves column 1 free. Both outer pixels are fully transparent, so no
    // track is painted there either.
    EXPECT_EQ(juce::Colour(0xFF5A5A5Au), image.getPixelAt(6, 25));
    EXPECT_EQ(juce::Colours::transparentBlack, image.getPixelAt(1, 25));
    EXPECT_EQ(juce::Colours::transparentBlack, image.getPixelAt(6, 9));
    // Both sizes fit the bar's width of 12: the smallest thumb is twice that, 24, and the button
    // is two pixels more, 14.
    EXPECT_EQ(24, Laf().getMinimumScrollbarThumbSize(bar));
    EXPECT_EQ(14, Laf().getScrollbarButtonSize(bar));
    bar.setLookAndFeel(nullptr);
}
