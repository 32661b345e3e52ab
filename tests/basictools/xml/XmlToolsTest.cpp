/*
 * Checks how XML files are loaded, how attributes are read as flags and how text is escaped for an
 * attribute. The XmlFile fixture gives each test a folder for its files, plus the document and
 * buffer that the loader fills. Both must outlive the nodes in use, because rapidxml parses in
 * place and its nodes point into the text. Failures are mostly compared by their exact message.
 */
#include "basictools/xml/XmlTools.h"

#include "basictools/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

using namespace Meridane;

namespace {

class XmlFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time apart. Tests within one
        // process share the name, so TearDown has to empty it for the next one.
        mFolder = std::filesystem::path(::testing::TempDir()) /
                  ("xmltools_" + std::to_string(::getpid()));
        std::filesystem::create_directories(mFolder);
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = (mFolder / name).string();
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the path is returned. Binary mode keeps the line endings exactly as given.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::filesystem::path mFolder;
    XmlDocument mDocument;
    std::string mBuffer;
};

}  // namespace

TEST_F(XmlFile, RootNodeIsFoundAndLineBreaksInsideTagsAreKept)
{
    // The root is found by name after a byte order mark, a declaration and another top-level
    // element. If the line break inside the tag were dropped, param and name would run together
    // into one word.
    const std::string path = Write("a.xml",
                                   "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<other/>\n<rootnode>\n  "
                                   "<param\nname=\"x\"\r\n/>\n</rootnode>\n");
    XmlNode* root = LoadXmlRootNode(path, mDocument, mBuffer);
    ASSERT_NE(root, nullptr);
    XmlNode* param = root->first_node("param");
    ASSERT_NE(param, nullptr);
    ASSERT_NE(param->first_attribute("name"), nullptr);
    EXPECT_EQ(AttributeValue(*param->first_attribute("name")), "x");
}

TEST_F(XmlFile, MissingFileOtherRootEmptyFileAndParseError)
{
    // A missing file and a rootnode that is not at the top level both give null, whereas the empty
    // and malformed files below throw, so a caller has to handle both outcomes.
    EXPECT_EQ(LoadXmlRootNode((mFolder / "none.xml").string(), mDocument, mBuffer), nullptr);
    EXPECT_EQ(LoadXmlRootNode(Write("b.xml", "<top><rootnode/></top>"), mDocument, mBuffer),
              nullptr);

    std::string buffer;
    XmlDocument document;
    try
    {
        LoadXmlRootNode(Write("c.xml", ""), document, buffer);
        FAIL();
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ(e.what(), "invalid string position");
    }
    for (const char* broken : {"<rootnode>", "not xml", "<rootnode a=\"1></rootnode>", "<"})
    {
        std::string b;
        XmlDocument d;
        EXPECT_THROW(LoadXmlRootNode(Write("d.xml", broken), d, b), rapidxml::parse_error)
            << broken;
    }
}

TEST_F(XmlFile, BooleanAndRequiredAttributes)
{
    XmlNode* root = LoadXmlRootNode(
        Write("e.xml",
              "<rootnode zero=\"0\" one=\"1\" word=\"true\" blank=\" 1\" empty=\"\" "
              "on=\"ON\" off=\"OFF\" half=\"HALF\" two=\"TWO\"/>"),
        mDocument, mBuffer);
    ASSERT_NE(root, nullptr);
    // A named constant is rounded to the nearest whole number, which must then be 0 or 1: 0.6
    // gives 1, -0.4 gives 0, and 2 is refused.
    const std::map<std::string, double> constants{{"ON", 0.6},
                                                  {"OFF", -0.4},
                                                  {"HALF", 0.5},
                                                  {"TWO", 2}};
    // Gives null for an absent name, which is how the missing attribute cases are made.
    auto attr = [&](const char* name) { return root->first_attribute(name); };
    auto invalid = [](const char* name) {
        return std::string("Invalid argument for attribute ") + name +
               " in node knob: required 0 or 1";
    };

    EXPECT_FALSE(GetBoolAttribute(attr("zero"), "knob"));
    EXPECT_TRUE(GetBoolAttribute(attr("one"), "knob"));
    // Only the bare digits pass: a leading blank is not skipped and a constant's name is not
    // looked up.
    for (const char* name : {"word", "blank", "empty", "on"})
        EXPECT_EQ(MessageThrownBy([&] { GetBoolAttribute(attr(name), "knob"); }), invalid(name));
    EXPECT_EQ(MessageThrownBy([&] { GetBoolAttribute(attr("missing"), "knob"); }),
              "Attribute empty for node knob");

    EXPECT_TRUE(GetMappedAttributeValue(attr("one"), "knob", constants));
    EXPECT_TRUE(GetMappedAttributeValue(attr("on"), "knob", constants));
    EXPECT_FALSE(GetMappedAttributeValue(attr("off"), "knob", constants));
    EXPECT_TRUE(GetMappedAttributeValue(attr("half"), "knob", constants));  // halves away from 0
    EXPECT_EQ(MessageThrownBy([&] { GetMappedAttributeValue(attr("two"), "knob", constants); }),
              invalid("two"));
    EXPECT_EQ(MessageThrownBy([&] { GetMappedAttributeValue(attr("word"), "knob", constants); }),
              invalid("word"));
    EXPECT_EQ(MessageThrownBy([&] { GetMappedAttributeValue(nullptr, "knob", constants); }),
              "Attribute empty for node knob");

    EXPECT_NO_THROW(CheckRequiredAttribute(attr("one"), "widgets/Slider", 80, "one"));
    try
    {
        CheckRequiredAttribute(attr("min-val"), "widgets/ParamLabel", 80, "min-val");
        FAIL();
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(),
                     "Attribute (min-val) required not defined(widgets/ParamLabel::Line 80)");
    }
}

TEST(XmlEscaping, AttributeValuesReadBackAsWritten)
{
    // The text that already looks like an entity must have its ampersand escaped again, or it
    // would read back as a lone ampersand.
    const std::string values[] = {
        "", "plain", "a & b", "<tag>", "say \"hi\"", "32'", "&amp; stays text", "caf\xc3\xa9"};
    for (const std::string& value : values)
    {
        std::string text = "<node value=\"";
        AppendXmlEscaped(text, value);
        text += "\"/>";
        XmlDocument document;
        // Parsing writes into text, so the string must be modifiable and stay alive until the
        // attribute has been read.
        document.parse<0>(text.data());
        const XmlAttribute* attribute = document.first_node("node")->first_attribute("value");
        ASSERT_NE(attribute, nullptr) << value;
        EXPECT_EQ(AttributeValue(*attribute), value);
    }
    std::string text;
    AppendXmlEscaped(text, "<\"a\" & 'b'>");
    // Single quotes are left alone, so the result fits only values enclosed in double quotes.
    EXPECT_EQ(text, "&lt;&quot;a&quot; &amp; 'b'&gt;");
}
