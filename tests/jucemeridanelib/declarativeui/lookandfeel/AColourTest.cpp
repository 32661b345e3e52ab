// Named colours, colour attributes and skins.

#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include "basictools/CException.h"
#include "basictools/ExceptionMessage.h"
#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using TarnixTest::LogCapture;
using TarnixTest::XmlFragment;

namespace {

// Checks the table of named colours, the reading of colour attributes and the skins, all through
// the one AColour singleton, so a colour or skin set in a test stays set for the rest of it.
// Attribute texts go through a small XML element, because the parser under test takes an attribute
// node together with the string constants to replace in it. Two ways of failing are kept apart: a
// lookup of an unknown name logs and gives red, while setting an unknown name or reading a bad
// attribute throws.
class AColourTest : public TarnixTest::UiSingletonsTest
{
protected:
    AColour& Colours() { return *CSingleton<AColour>::GetInstance(); }

    // The colour of a `c` attribute holding `text`.
    static juce::Colour FromAttribute(const std::string& text,
                                      const DeclarativeUI::StringConstants& constants = {})
    {
        // The text is pasted into the markup unescaped, so a case must not hold a double quote, an
        // ampersand or a less-than sign. The fragment has to outlive the call, since the attribute
        // passed on belongs to its document.
        XmlFragment xml("<e c=\"" + text + "\"/>");
        return AColour::GetColourFromAttribute(xml.Root()->first_attribute("c"), constants);
    }
};

}  // namespace

TEST_F(AColourTest, NamedColoursAndUnknownNames)
{
    EXPECT_EQ(0xFF008FF7u, Colours().GetColour("ostrel-blue").getARGB());
    EXPECT_EQ(0x00FFFFFFu, Colours().GetColour("sc-hover").getARGB());
    EXPECT_EQ(0xFF2A2F39u, Colours().GetColour("popupmenu-bg").getARGB());

    LogCapture log;
    // An unknown name gives opaque red instead of an exception. It is asked for twice because the
    // log line must come with each lookup, hence the count of 2 below.
    EXPECT_EQ(0xFFFF0000u, Colours().GetColour("no-such-colour").getARGB());
    EXPECT_EQ(0xFFFF0000u, Colours().GetColour("no-such-colour").getARGB());
    EXPECT_EQ(2, TarnixTest::CountOf(log.Text(), "Colour no-such-colour not found."));
    EXPECT_TRUE(log.Contains("[ Meridane::JuceMeridaneLib::AColour::GetColour ]"));

    Colours().SetColour("popupmenu-bg", juce::Colour(0xFF123456u));
    EXPECT_EQ(0xFF123456u, Colours().GetColour("popupmenu-bg").getARGB());
    // A try block rather than EXPECT_THROW, because the text matters too: it must begin with the
    // name and the function. The expected part ends at "Line ", so moving code in AColour does not
    // break the test.
    try
    {
        Colours().SetColour("new-name", juce::Colours::blue);
        FAIL() << "no exception";
    }
    catch (const CException& e)
    {
        // Located at the function that refused the name.
        EXPECT_EQ(0u, std::string(e.what()).find(
                          "Colour new-name not "
                          "defined.(Meridane::JuceMeridaneLib::AColour::SetColour::Line "));
    }
    // The refused SetColour must not have added the name: blue here would mean that it was stored
    // before the check.
    EXPECT_EQ(0xFFFF0000u, Colours().GetColour("new-name").getARGB());
}

TEST_F(AColourTest, ColourAttributes)
{
    const DeclarativeUI::StringConstants constants = {{"$ACCENT", "FF102030"}, {"$ALPHA", "80"}};
    struct Case
    {
        const char* text;
        juce::uint32 argb;
    };
    // Hexadecimal texts are read as ARGB, so the six digits of FF0000 leave alpha at 0. A constant
    // may be just the start of a text: $ALPHA000000 becomes 80000000. Reading stops at the first
    // character that is no hex digit, so ff00ffzz gives 0x00FF00FF.
    const Case cases[] = {
        {"white", 0xFFFFFFFFu},        {"red", 0xFFFF0000u},      {"LightGrey", 0xFFD3D3D3u},
        {" blue ", 0xFF0000FFu},       {"FF00FF00", 0xFF00FF00u}, {"0x80FFFFFF", 0x80FFFFFFu},
        {"FFFFFFFF", 0xFFFFFFFFu},     {"FF0000", 0x00FF0000u},   {"$ACCENT", 0xFF102030u},
        {"$ALPHA000000", 0x80000000u}, {"ff00ffzz", 0xFF00FFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.argb, FromAttribute(c.text, constants).getARGB()) << c.text;
}

TEST_F(AColourTest, ColourAttributeErrors)
{
    // A JUCE name in another letter case is found as white but is not the text "white".
    EXPECT_THROW(FromAttribute("White"), std::invalid_argument);
    // Names of AColour's own table are not valid in an attribute, even though GetColour knows this
    // one. The text is then read as a number, and "p" is no hex digit.
    EXPECT_THROW(FromAttribute("popupmenu-bg"), std::invalid_argument);
    // Nine digits need more than 32 bits, which is reported as out of range and not cut down to
    // the lower eight.
    EXPECT_THROW(FromAttribute("1FFFFFFFF"), std::out_of_range);
    // Bytes that are no UTF-8 read like any other text (they used to be read past their end
    // when looked up among the colour names).
    EXPECT_EQ(juce::Colour(0x00000FF2u), FromAttribute("FF2\xF0\x90\x80"));
    EXPECT_THROW(FromAttribute("\xFF\xFE"), std::invalid_argument);
    EXPECT_EQ("Attribute color empty - should be tested before calling function",
              MessageThrownBy([] { AColour::GetColourFromAttribute(nullptr, {}); }));
}

TEST_F(AColourTest, HexadecimalTexts)
{
    // Leading blanks, a sign and either case of the 0x prefix are accepted. Minus one wraps round
    // to 0xFFFFFFFF, and in "0xg" just the leading zero counts, giving 0. At least one digit is
    // needed, so an empty text and a lone sign throw.
    EXPECT_EQ(0xFF00FF00u, AColour::ParseHexColour("  +0XFF00FF00").getARGB());
    EXPECT_EQ(0xFFFFFFFFu, AColour::ParseHexColour("-1").getARGB());
    EXPECT_EQ(0u, AColour::ParseHexColour("0xg").getARGB());
    EXPECT_THROW(AColour::ParseHexColour(""), std::invalid_argument);
    EXPECT_THROW(AColour::ParseHexColour("-"), std::invalid_argument);

    // The safe variant turns both failures of the throwing one, no digit at all and a value beyond
    // 32 bits, into kNoColour.
    EXPECT_EQ(kNoColour, AColour::SafeParseHexColour("xyz"));
    EXPECT_EQ(kNoColour, AColour::SafeParseHexColour("123456789"));
    EXPECT_EQ(0xFF336699u, AColour::SafeParseHexColour("FF336699").getARGB());
}

TEST_F(AColourTest, SkinsGiveEachStyleItsColour)
{
    // "dark" comes twice: the second element is merged into the first, so title stays white while
    // body changes from the grey of $GREY to FF010203. "empty" has no style element, which leaves
    // the skin itself unknown later on.
    XmlFragment xml(R"(<lookandfeel>
        <skin name="dark"><style name="title" color="white"/><style name="body" color="$GREY"/></skin>
        <skin name="light"><ignored/><style name="title" color="black"/><any name="body" color="red"/></skin>
        <skin name="empty"><notastyle name="x" color="red"/></skin>
        <skin name="dark"><style name="body" color="FF010203"/></skin>
      </lookandfeel>)");
    // Skins are loaded in document order, which decides which of the two "dark" bodies wins.
    for (XmlNode* skin = xml.Root()->first_node("skin"); skin != nullptr;
         skin = skin->next_sibling("skin"))
        Colours().LoadSkin(skin, {{"$GREY", "FF808080"}});

    EXPECT_EQ(juce::Colours::white, Colours().GetFontStyleColour("dark", "title"));
    EXPECT_EQ(0xFF010203u, Colours().GetFontStyleColour("dark", "body").getARGB());
    EXPECT_EQ(juce::Colours::black, Colours().GetFontStyleColour("light", "title"));
    // Every element after the first "style" is a style, whatever its name.
    EXPECT_EQ(juce::Colours::red, Colours().GetFontStyleColour("light", "body"));

    EXPECT_EQ("This font style doesn't exist",
              MessageThrownBy([&] { Colours().GetFontStyleColour("dark", "caption"); }));
    EXPECT_EQ("This skin doesn't exist",
              MessageThrownBy([&] { Colours().GetFontStyleColour("empty", "x"); }));
    // Skin names are compared with their letter case.
    EXPECT_EQ("This skin doesn't exist",
              MessageThrownBy([&] { Colours().GetFontStyleColour("Dark", "title"); }));
}

TEST_F(AColourTest, SkinStyleErrors)
{
    // LoadSkin hands the missing attribute on as null, so the message is the one
    // GetColourFromAttribute gives for a null attribute.
    XmlFragment noColour(R"(<skin name="s"><style name="a"/></skin>)");
    EXPECT_EQ("Attribute color empty - should be tested before calling function",
              MessageThrownBy([&] { Colours().LoadSkin(noColour.Root(), {}); }));
    XmlFragment noName(R"(<skin name="s"><style color="red"/></skin>)");
    EXPECT_EQ("Attribute (name) required not defined",
              MessageThrownBy([&] { Colours().LoadSkin(noName.Root(), {}); }));
}
