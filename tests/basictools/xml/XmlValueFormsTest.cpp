// Number forms of attribute values and the "version" attribute.
#include "basictools/xml/XmlTools.h"

#include "basictools/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace Meridane;

TEST(XmlValueForms, LenientNumbersNeverFail)
{
    // Leading blanks are skipped and reading stops at the first character that does not fit, so
    // +3.9 gives 3 without rounding. Values beyond the int range stop at its nearest limit.
    const struct
    {
        const char* text;
        int value;
    } ints[] = {{"12", 12},
                {"  -7x", -7},
                {"+3.9", 3},
                {"", 0},
                {"abc", 0},
                {"-", 0},
                {"99999999999", INT_MAX},
                {"-99999999999", INT_MIN},
                {"2147483647", INT_MAX},
                {"-2147483648", INT_MIN}};
    for (const auto& c : ints)
        EXPECT_EQ(ParseLenientInt(c.text), c.value) << c.text;

    // Too small a number becomes 0 and too large a one becomes infinity with its sign. 1e300 would
    // fit a double but not the float returned here.
    const struct
    {
        const char* text;
        float value;
    } reals[] = {{"0.25", 0.25f}, {" +2.5x", 2.5f}, {"-1e-2", -0.01f},    {"junk", 0.0f},
                 {"", 0.0f},      {"1e-400", 0.0f}, {"1e300", HUGE_VALF}, {"-1e999", -HUGE_VALF}};
    for (const auto& c : reals)
        EXPECT_EQ(ParseLenientReal(c.text), c.value) << c.text;
    // NaN is unequal even to itself, so it cannot be a row in the table above.
    EXPECT_TRUE(std::isnan(ParseLenientReal("nan")));

    // The double form keeps what float cannot.
    EXPECT_EQ(1e300, ParseLenientDouble("1e300"));
    EXPECT_EQ(0.1, ParseLenientDouble(" 0.1px"));
    EXPECT_EQ(-HUGE_VAL, ParseLenientDouble("-1e999"));
    EXPECT_EQ(0.0, ParseLenientDouble("MARGIN*2"));
}

TEST(XmlValueForms, StrictNumbersThrowTheStandardTexts)
{
    // Strict concerns the start of the text and the range: leading blanks and trailing letters are
    // still accepted.
    EXPECT_EQ(ParseStrictInt(" -12abc"), -12);
    EXPECT_EQ(ParseStrictUnsigned("4294967295"), 4294967295u);
    EXPECT_EQ(MessageThrownBy([] { ParseStrictInt("x1"); }), "invalid stoi argument");
    EXPECT_EQ(MessageThrownBy([] { ParseStrictInt(""); }), "invalid stoi argument");
    EXPECT_EQ(MessageThrownBy([] { ParseStrictInt("2147483648"); }), "stoi argument out of range");
    EXPECT_EQ(MessageThrownBy([] { ParseStrictUnsigned("z"); }), "invalid stoul argument");
    // 4294967296 is 2^32, one more than the largest value accepted above.
    EXPECT_EQ(MessageThrownBy([] { ParseStrictUnsigned("4294967296"); }),
              "stoul argument out of range");
    // A negative number is out of range here, where strtoul would wrap it round to a large
    // positive one.
    EXPECT_EQ(MessageThrownBy([] { ParseStrictUnsigned(" -1"); }), "stoul argument out of range");
    EXPECT_EQ(ParseStrictReal(" +14.5pt"), 14.5f);
    EXPECT_EQ(ParseStrictReal("-2e1"), -20.0f);
    EXPECT_EQ(MessageThrownBy([] { ParseStrictReal("big"); }), "invalid stof argument");
    EXPECT_EQ(MessageThrownBy([] { ParseStrictReal("1e40"); }), "stof argument out of range");
}

TEST(XmlValueForms, Version)
{
    // Two dots are required, and text after the last number is ignored. The 300 shows that a part
    // may exceed one byte.
    const struct
    {
        const char* element;
        const char* expected;  // "major.minor.patch" read back, or the error message
    } cases[] = {
        {"<rootnode version=\"1.2.3\"/>", "1.2.3"},
        {"<rootnode version=\"1.2.3b\"/>", "1.2.3"},
        {"<rootnode version=\"300.0.1\"/>", "300.0.1"},
        {"<rootnode version=\"1.2\"/>", "Version without 2 . : 1.2"},
        {"<rootnode version=\"12\"/>", "Version without . : 12"},
        {"<rootnode version=\"a.2.3\"/>", "invalid stoi argument"},
        {"<rootnode/>", "Attribute (version) required not defined"},
    };
    for (const auto& c : cases)
    {
        std::string text = c.element;
        XmlDocument document;
        document.parse<0>(text.data());
        // Starting at -1 makes a part that ReadVersion leaves unset show up in the result.
        int major = -1;
        int minor = -1;
        int patch = -1;
        const std::string error =
            MessageThrownBy([&] { ReadVersion(*document.first_node(), major, minor, patch); });
        // Numbers and error messages end up in one string, so a single expected column serves both
        // outcomes.
        const std::string result =
            error == "no exception"
                ? std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch)
                : error;
        EXPECT_EQ(result, c.expected) << c.element;
    }
}

TEST(XmlNesting, DeepDocumentsAreRefusedBeforeTheParserRecursesIntoThem)
{
    const std::string path =
        ::testing::TempDir() + "xml_nesting_" + std::to_string(::getpid()) + ".xml";
    // Wraps inner in the given number of elements inside a root. The quoted values contain a
    // closing bracket and a self-closing ending, so a depth count that ignores quotes would go
    // wrong.
    auto nested = [](int levels, const std::string& inner) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<a x=\"1>2\" y='/>'>";
        text += inner;
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return "<rootnode>" + text + "</rootnode>";
    };
    // The root counts as a level: 255 nested elements make 256, which is allowed, and 256 make
    // 257, which is refused. The self-closing b at the innermost place does not add a level, nor
    // do the tags inside the comment and the CDATA section.
    const struct
    {
        std::string text;
        bool refused;
    } cases[] = {
        {nested(255, "<b/><!-- <a><a><a> --><![CDATA[<a><a>]]>"), false},  // 256 with the root
        {nested(256, ""), true},
        {nested(100000, ""), true},
    };
    for (const auto& c : cases)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        // A new document and buffer for each case keep a refused load from affecting the next one.
        XmlDocument document;
        std::string buffer;
        const std::string error =
            MessageThrownBy([&] { EXPECT_NE(LoadXmlRootNode(path, document, buffer), nullptr); });
        EXPECT_EQ(error, c.refused ? "XML elements nested deeper than 256 levels" : "no exception")
            << c.text.size();
    }
    std::remove(path.c_str());
}
