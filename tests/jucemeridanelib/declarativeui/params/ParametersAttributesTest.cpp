// Parameter attributes of description elements: one parameter by name or id, numbered ranges,
// lists of children, tooltips and their errors.

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::XmlFragment;

namespace {

class ParametersAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mContext.mParamIdFromName = [this](const std::string& title, const std::string& name,
                                           bool& internal) {
            mAsked.push_back(title + ":" + name + (internal ? ":internal" : ""));
            const auto found = mNames.find(name);
            return found != mNames.end() ? static_cast<unsigned int>(found->second)
                                         : static_cast<unsigned int>(-1);
        };
    }

    ParametersAttributes Read(const std::string& xml)
    {
        XmlFragment element(xml);
        return GetParametersAttributes(element.Root(), "W", mContext);
    }

    std::string ErrorOf(const std::string& xml)
    {
        try
        {
            Read(xml);
        }
        catch (const CException& e)
        {
            return ExceptionMessage(e);
        }
        return "no error";
    }

    std::map<std::string, int> mNames{{"CUTOFF", 7},       {"OSC_1_LEVEL", 11}, {"OSC_2_LEVEL", 12},
                                      {"OSC_3_LEVEL", 13}, {"MODE_A", 20},      {"MODE_B", 21},
                                      {"MODE_C", 22}};
    std::vector<std::string> mAsked;
    UIBuilderContext mContext;
};

}  // namespace

TEST_F(ParametersAttributesTest, OneParameterByNameOrId)
{
    mContext.mStringConstants["$P"] = "CUT";
    ParametersAttributes read = Read("<knob param='$POFF' internal='1'/>");
    EXPECT_EQ("CUTOFF", read.mName);
    EXPECT_EQ(7, read.mId);
    EXPECT_TRUE(read.mInternal);
    EXPECT_TRUE(read.mIds.empty());
    EXPECT_EQ(std::vector<std::string>{"W:CUTOFF:internal"}, mAsked);

    // Lenient names: a number is an id, anything else none.
    EXPECT_EQ(12, Read("<knob param='12'/>").mId);
    EXPECT_EQ(-1, Read("<knob param='UNKNOWN'/>").mId);
    mContext.mStrictParamNames = true;
    EXPECT_EQ("Param id not found UNKNOWN", ErrorOf("<knob param='UNKNOWN'/>"));
    EXPECT_EQ("No parameter passed to component: W", ErrorOf("<knob/>"));
}

TEST_F(ParametersAttributesTest, NumberedRangesAndLists)
{
    mContext.mStringConstants["PARAM_IDX"] = "";
    ParametersAttributes range =
        Read("<vumeter multi-param='OSC_PARAM_IDX_LEVEL' param-idx-min='1' param-idx-max='3'/>");
    EXPECT_EQ((std::vector<int>{11, 12, 13}), range.mIds);
    EXPECT_EQ((std::vector<std::string>{"OSC_1_LEVEL", "OSC_2_LEVEL", "OSC_3_LEVEL"}),
              range.mTitles);
    EXPECT_EQ(11, range.mId);
    // The constants changed for one element stay unchanged for the next.
    EXPECT_EQ("", mContext.mStringConstants.at("PARAM_IDX"));
    EXPECT_EQ(0u, mContext.mConstants.count("PARAM_MIN"));

    EXPECT_EQ(
        "No parameter passed to component: W",
        ErrorOf(
            "<vumeter multi-param='OSC_PARAM_IDX_LEVEL' param-idx-min='4' param-idx-max='3'/>"));
    EXPECT_EQ(7, Read("<vumeter multi-param='OSC_PARAM_IDX_LEVEL' param-idx-min='4' "
                      "param-idx-max='3' param='CUTOFF'/>")
                     .mId);
    EXPECT_EQ("PARAM_MIN need to be defined as double when using multi-param",
              ErrorOf("<vumeter multi-param='X' param-idx-max='3'/>"));
    EXPECT_EQ("PARAM_MAX need to be defined when using multi-param",
              ErrorOf("<vumeter multi-param='X' param-idx-min='3'/>"));
    mContext.mStringConstants.erase("PARAM_IDX");
    EXPECT_EQ("PARAM_IDX need to be defined as string when using multi-param",
              ErrorOf("<vumeter multi-param='X' param-idx-min='1' param-idx-max='3'/>"));

    // Children: three ids, one title; "param" shows first when listed, else the first listed.
    ParametersAttributes list = Read(R"(<combobox>
        <multiple_params param="MODE_A"/><multiple_params param="MODE_B" title="B"/>
        <multiple_params param="MODE_C" param-tooltip="0"/></combobox>)");
    EXPECT_EQ((std::vector<int>{20, 21, 22}), list.mIds);
    EXPECT_EQ(std::vector<std::string>{"B"}, list.mTitles);
    EXPECT_EQ(20, list.mId);
    EXPECT_FALSE(list.mShowTooltip);
    EXPECT_EQ(22,
              Read("<combobox param='MODE_C'><multiple_params param='MODE_A'/></combobox>").mId);
    EXPECT_EQ("Attribute (param) required not defined",
              ErrorOf("<combobox><multiple_params title='x'/></combobox>"));

    // Children inside a "replace" expansion.
    mContext.mStringConstants["$M"] = "";
    ParametersAttributes expanded = Read(
        "<combobox><replace src='$M' from='A' to='C'/><multiple_params "
        "param='MODE_$M'/></combobox>");
    EXPECT_EQ((std::vector<int>{20, 21, 22}), expanded.mIds);
}

TEST_F(ParametersAttributesTest, TooltipsFromTheElementOrItsStyle)
{
    XmlFragment style("<predefined-style title='quiet' param-tooltip='0'/>");
    mContext.mPredefinedStyles["quiet"] = style.Root();
    EXPECT_FALSE(Read("<knob param='CUTOFF' predefined-style='quiet'/>").mShowTooltip);
    EXPECT_TRUE(
        Read("<knob param='CUTOFF' predefined-style='quiet' param-tooltip='2'/>").mShowTooltip);
    EXPECT_TRUE(Read("<knob param='CUTOFF'/>").mShowTooltip);
    EXPECT_EQ("Style loud not existing", ErrorOf("<knob param='CUTOFF' predefined-style='loud'/>"));
}
