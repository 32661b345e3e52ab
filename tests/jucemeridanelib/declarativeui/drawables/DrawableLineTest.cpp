// A "line" drawable: its attributes and errors, and a line that follows its owner's size.

#include "jucemeridanelib/declarativeui/drawables/DrawableLine.h"

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include <gtest/gtest.h>

#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using TarnixTest::BoundsOf;

namespace {

// Line elements are read into a DrawableLine, whose end points are then checked both as numbers
// and as painted green pixels. Read gives the line its size before its attributes, because the
// coordinates are kept relative to that size and reading fails without a width. Setting a new size
// later moves the end points with it but leaves the thickness alone.
const juce::Colour kLine{0xFF00FF00u};

class DrawableLineTest : public TarnixTest::UiSingletonsTest
{
protected:
    void Read(DrawableLine& line, const std::string& element, int w, int h)
    {
        TarnixTest::XmlFragment xml(element);
        line.SetSize(w, h);
        line.GetDrawableLineAttribute(xml.Root(), mContext);
    }
    static juce::Image Paint(DrawableLine& line)
    {
        juce::Image image = TarnixTest::Canvas(line.GetBoundsWidth(), line.GetBoundsHeight());
        juce::Graphics g(image);
        line.Paint(g);
        return image;
    }

    DeclarativeUI::UIBuilderContext mContext;
};

}  // namespace

TEST_F(DrawableLineTest, LineFollowsTheSizeAndKeepsItsThickness)
{
    // The constant must be in the context before Read, since y1 and y2 refer to it by name.
    mContext.mConstants = {{"MID", 50.0}};
    DrawableLine line("divider");
    Read(line, R"(<line title="divider" x1="0" x2="200" y1="MID" y2="MID" line-color="FF00FF00"
                        line-thickness="2"/>)",
         200, 100);
    EXPECT_EQ(juce::Line<float>(0, 50, 200, 50), line.GetLine());
    // The tolerance of 60 also accepts pixels whose green is slightly blended at the line's edge.
    juce::Rectangle<int> drawn = BoundsOf(Paint(line), kLine, 60);
    EXPECT_EQ(0, drawn.getX());
    EXPECT_EQ(200, drawn.getWidth());
    EXPECT_NEAR(50, drawn.getCentreY(), 1);
    EXPECT_LE(drawn.getHeight(), 3);

    // The points scale with the size: y is 50 of 100, so 100 of 200, and x2 is 200 of 200, so 400
    // of 400.
    line.SetSize(400, 200);
    EXPECT_EQ(juce::Line<float>(0, 100, 400, 100), line.GetLine());
    drawn = BoundsOf(Paint(line), kLine, 60);
    EXPECT_EQ(400, drawn.getWidth());
    EXPECT_NEAR(100, drawn.getCentreY(), 1);
    EXPECT_LE(drawn.getHeight(), 3);
}

TEST_F(DrawableLineTest, ArrowNeedsWidthAndLength)
{
    DrawableLine plain("p");
    Read(plain, R"(<line title="p" x1="10" x2="90" y1="50" y2="50" line-color="FF00FF00"
                         arrow-width="20"/>)",
         100, 100);
    // A width without a length gives no arrow, and the painted height stays that of the bare line.
    EXPECT_FALSE(plain.HasArrow());
    EXPECT_LE(BoundsOf(Paint(plain), kLine, 60).getHeight(), 2);

    DrawableLine arrow("a");
    Read(arrow, R"(<line title="a" x1="10" x2="90" y1="50" y2="50" line-color="FF00FF00"
                         arrow-width="20" arrow-length="10"/>)",
         100, 100);
    EXPECT_TRUE(arrow.HasArrow());
    const juce::Rectangle<int> head = BoundsOf(Paint(arrow), kLine, 60);
    // The head spans about the arrow width of 20 across the line, and its tip ends at x2 instead
    // of going past it.
    EXPECT_GE(head.getHeight(), 18);
    EXPECT_NEAR(90, head.getRight(), 1);
}

TEST_F(DrawableLineTest, AttributeRulesAndErrors)
{
    DrawableLine invisible("i");
    // A thickness that is not a number reads as 0 without an error, and a missing colour leaves
    // kNoColour.
    Read(invisible, R"(<line title="i" x1="0" x2="10" y1="0" y2="10" line-thickness="thick"/>)", 20,
         20);
    EXPECT_EQ(kNoColour, invisible.GetColour());
    EXPECT_FLOAT_EQ(0.0f, invisible.GetThickness());

    DrawableLine line("l");
    EXPECT_EQ("Attribute (y1) required not defined", MessageThrownBy([&] {
                  Read(line, R"(<line title="l" x1="5" x2="15" y2="10"/>)", 20, 20);
              }));
    // The failed read applies none of the coordinates, not even the three that were given.
    EXPECT_EQ(juce::Line<float>(0, 0, 0, 0), line.GetLine());

    DrawableLine unsized("u");
    EXPECT_EQ("Parent Component WIDTH of drawable u is null", MessageThrownBy([&] {
                  Read(unsized, R"(<line title="u" x1="0" x2="1" y1="0" y2="1"/>)", 0, 10);
              }));
    // The width is still 0 after the failed read, so setting the points directly is refused as
    // well, with its own message.
    EXPECT_EQ("Parent Bounds should be defined before parsing the line",
              MessageThrownBy([&] { unsized.SetRelPoints(0, 1, 0, 1); }));
    // The size is valid now and the coordinates are missing too, yet the style is the error
    // reported: it is looked up before the required attributes are checked.
    EXPECT_EQ("Style none not existing", MessageThrownBy([&] {
                  Read(unsized, R"(<line predefined-style="none"/>)", 10, 10);
              }));
}
