// UIBuilder constants and macros: number and text constants, the position macros in
// expressions, the reserved skin and size constants (also through parameters), and the
// resolutions matched against the size parameter.

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/support/BuilderTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::BuilderTest;
using TarnixTest::CountOf;

namespace {

// Makes a parameter whose value picks a text from its list. The value is normalised: with two
// texts, 0.0 stands for the first and 1.0 for the last, as the skin and size tests rely on.
TarnixTest::FakeParameter Discrete(const std::string& name, float value,
                                   std::vector<std::string> items)
{
    TarnixTest::FakeParameter parameter;
    parameter.mName = name;
    parameter.mValue = value;
    parameter.mItems = std::move(items);
    return parameter;
}

}  // namespace

TEST_F(BuilderTest, ConstantValuesAreNumbersNotExpressions)
{
    // SPACED is declared once as a double and once as a string. The two do not clash, since each
    // kind of constant is kept in its own map.
    ASSERT_TRUE(Build(Skin("", R"(<constants>
        <double name="MARGIN" value="12px"/>
        <double name="LETTERS" value="abc"/>
        <double name="TWICE" value="MARGIN*2"/>
        <double name="SPACED" value="  -3.5e1x"/>
        <string name="SPACED" value="same name, other map"/>
        <string name="TEXT" value="$X stays"/>
      </constants>)")))
        << LogText();
    const UIBuilderContext& context = mBuilder->GetContext();
    // The leading number is read and the rest dropped, so "12px" gives 12.
    EXPECT_EQ(12.0, context.mConstants.at("MARGIN"));
    EXPECT_EQ(0.0, context.mConstants.at("LETTERS"));
    // The value is not evaluated, even though MARGIN is already known: "MARGIN*2" starts with a
    // letter, so it reads as 0 and not as 24.
    EXPECT_EQ(0.0, context.mConstants.at("TWICE"));
    // Leading blanks are skipped and the exponent counts: -3.5e1 is -35, and the "x" after it is
    // ignored.
    EXPECT_EQ(-35.0, context.mConstants.at("SPACED"));
    EXPECT_EQ("same name, other map", context.mStringConstants.at("SPACED"));
    EXPECT_EQ("$X stays", context.mStringConstants.at("TEXT"));
    // The macros stay at -1 between components.
    for (const char* macro : {"PW", "PH", "PXB", "PXE", "PYB", "PYE", "FILL"})
        EXPECT_EQ(-1.0, context.mConstants.at(macro)) << macro;
}

TEST_F(BuilderTest, NamesThatWouldReadAsPrefixesAreRefused)
{
    // Containment counts in both directions against the macros: P and W lie inside PW, IL lies
    // inside FILL, while PHASE contains PH and PWIDTH contains PW.
    for (const char* name : {"P", "PHASE", "W", "PWIDTH", "IL"})
    {
        // Each name gets a fresh fixture, so that neither the constants nor the builder of one
        // round reach the next.
        TearDown();
        SetUp();
        EXPECT_FALSE(Build(Skin("", std::string("<constants><double name='") + name +
                                        "' value='1'/></constants>")))
            << name;
        EXPECT_TRUE(Logged(
            std::string("Constants already existing in map (substring or extrastring) : ") + name));
    }
}

TEST_F(BuilderTest, PositionMacrosInExpressions)
{
    // The parent is 200 by 100 and MARGIN is 10. The order of the labels matters, because PXE and
    // PYE refer to the sibling placed just before.
    const std::string body = R"xml(
        <label title="Parent" x="0" y="0" w="200" h="100">
          <label title="First" x="PXE+5" y="0" w="PW-2*MARGIN" h="10"/>
          <label title="Second" x="MARGIN" y="PYE" w="FILL" h="FILL"/>
          <label title="Spaced" x="1 0" y="0" w="5" h="5"/>
          <label title="Nested" x="-(-PW/2)" y="(2+3)*4" w="2+3*4" h="5"/>
        </label>)xml";
    ASSERT_TRUE(Build(Skin(body, "<constants><double name='MARGIN' value='10'/></constants>")))
        << LogText();
    // First has no sibling before it, so PXE is still -1 and x is -1+5 = 4. The width is 200-2*10
    // = 180.
    EXPECT_EQ(juce::Rectangle<int>(4, 0, 180, 10), Component("First")->getBounds());
    // PYE is the bottom of First, 0+10 = 10. FILL takes what is left of the parent from the
    // label's own position: 200-10 = 190 wide and 100-10 = 90 high.
    EXPECT_EQ(juce::Rectangle<int>(10, 10, 190, 90), Component("Second")->getBounds());
    // Blanks inside an expression are dropped, so "1 0" is the number 10.
    EXPECT_EQ(10, Component("Spaced")->getX());
    // Unary minus, parentheses and precedence: -(-200/2) = 100, (2+3)*4 = 20 and 2+3*4 = 14.
    EXPECT_EQ(juce::Rectangle<int>(100, 20, 14, 5), Component("Nested")->getBounds());
}

TEST_F(BuilderTest, TheSkinAndTheSizeComeFromConstantsOrParameters)
{
    mModel.mParams[5] = Discrete("Skin", 1.0f, {"light", "dark"});
    mModel.mParams[9] = Discrete("Size", 0.0f, {"small", "large"});
    // The skin is given twice, first as a fixed value and then through parameter 5. A reserved
    // name may be repeated, and the later entry wins.
    const std::string sections = R"(<constants>
        <string name="__SKIN__" value="light"/>
        <string name="__SKIN__" param="5"/>
        <string name="__SIZE__" param="9"/>
      </constants>
      <resolutions>
        <resolution name="small" w="800" h="500"/>
        <resolution name="large" w="1200" h="750"/>
      </resolutions>)";
    ASSERT_TRUE(Build(Skin("", sections))) << LogText();
    const UIBuilderContext& context = mBuilder->GetContext();
    EXPECT_EQ("dark", context.mSkin);
    EXPECT_EQ("dark", CSingleton<MeridaneImageManager>::GetInstance()->GetSkinName());
    EXPECT_EQ(9, context.mSizeParamId);
    EXPECT_EQ("small", context.mSizeName);
    EXPECT_TRUE(Logged("[XML] Set Current skin to light"));
    EXPECT_TRUE(Logged("[XML] Set Current skin to dark"));
    // The reserved names end up in the context's own fields and are not left behind as ordinary
    // string constants.
    EXPECT_EQ(0u, context.mStringConstants.count("__SKIN__"));
    EXPECT_EQ(0u, context.mStringConstants.count("__SIZE__"));
    // The controllers made to read the texts are gone.
    EXPECT_TRUE(mModel.mControllers.empty());
}

TEST_F(BuilderTest, TheResolutionsMustMatchTheSizeParameter)
{
    mModel.mParams[9] = Discrete("Size", 0.0f, {"small", "large"});
    const std::string size = R"(<string name="__SIZE__" param="9"/>)";
    // Turns a string of letters into a resolutions section, one entry per letter in the same
    // order: "sl" gives small, then large. A letter other than s or m gives large.
    auto resolutions = [](const std::string& names) {
        std::string text = "<resolutions>";
        for (const char c : names)
        {
            const std::string name = c == 's' ? "small" : c == 'm' ? "medium" : "large";
            text += "<resolution name='" + name + "' w='800' h='500'/>";
        }
        return text + "</resolutions>";
    };
    // Three resolutions against the two texts of the parameter: the build fails on the count.
    EXPECT_FALSE(Build(Skin("", "<constants>" + size + "</constants>" + resolutions("sml"))));
    EXPECT_TRUE(
        Logged("The resolutions node doesn't match the size parameter: The number of resolutions "
               "is not the same."));
    // The counts agree here, so the names are compared by position, and the second pair differs.
    EXPECT_FALSE(Build(Skin("", "<constants>" + size + "</constants>" + resolutions("sm"))));
    EXPECT_TRUE(
        Logged("The resolutions node doesn't match the size parameter: Got \"large\" in param, "
               "\"medium\" in resolution node."));
    EXPECT_TRUE(Build(Skin("", "<constants>" + size + "</constants>" + resolutions("sl"))));
    // Without the size parameter, any list.
    TearDown();
    SetUp();
    EXPECT_TRUE(Build(Skin("", resolutions("sml"))));
    EXPECT_EQ(3u, mBuilder->GetResolutionNames().size());
}

TEST_F(BuilderTest, ResolutionsNeedANameAndASize)
{
    EXPECT_FALSE(Build(Skin("", "<resolutions><resolution name='small' w='800'/></resolutions>")));
    EXPECT_TRUE(Logged("Attribute (h) required not defined"));
    // A section that is present but empty is an error, whereas a description with no such section
    // still builds.
    EXPECT_FALSE(Build(Skin("", "<resolutions></resolutions>")));
    EXPECT_TRUE(Logged("The resolutions node holds no resolution"));
}

TEST_F(BuilderTest, ConstantsOfAnIncludedFileJoinTheSameMaps)
{
    // MARGIN2 contains MARGIN, which the including file declares. The name check therefore spans
    // both files.
    Write("part.xml",
          "<rootnode><constants><double name='MARGIN2' "
          "value='1'/></constants><components/></rootnode>");
    const std::string include = R"(<xmlfile_component title="Part" filename="part.xml"/>)";
    EXPECT_FALSE(Build(Skin(include, "<constants><double name='MARGIN' value='10'/></constants>")));
    EXPECT_TRUE(Logged("Constants already existing in map (substring or extrastring) : MARGIN2"));

    TearDown();
    SetUp();
    // The label uses GAP in its own position, so the constants of the included file must be read
    // before its components are built.
    Write("part.xml",
          "<rootnode><constants><double name='GAP' value='7'/></constants>"
          "<components><label title='L' x='GAP' y='0' w='5' h='5'/></components></rootnode>");
    ASSERT_TRUE(Build(Skin(include))) << LogText();
    EXPECT_EQ(7, Component("L")->getX());
    EXPECT_EQ(7.0, mBuilder->GetContext().mConstants.at("GAP"));
}
