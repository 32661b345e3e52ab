// Parameter attributes of description elements: one parameter by name or id, numbered ranges,
// lists of children, tooltips and their errors.

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "jucemeridanelib/declarativeui/support/BoundWidget.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"

#include "basictools/CException.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::XmlFragment;

namespace {

// Reads small XML fragments into ParametersAttributes and, in the second fixture, applies them to
// a bound widget. Names are resolved through a callback in mContext, which looks them up in mNames
// and records each question in mAsked. Text constants, styles and the strict flag also live in
// mContext, so what a test sets there holds for its later reads. For a widget the order matters:
// it is first built with the single id mId, and ApplyParameterAttributes then adds the list, the
// macro and the tooltip name.
class ParametersAttributesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mContext.mParamIdFromName = [this](const std::string& title, const std::string& name,
                                           bool& internal) {
            // Recorded before the lookup, so names that are not found appear as well. The text is
            // the one the reader passes on, after constants have been replaced.
            mAsked.push_back(title + ":" + name + (internal ? ":internal" : ""));
            const auto found = mNames.find(name);
            // An unknown name gives kNoParamId, not an error. The reader decides what follows: an
            // exception when names are strict, an attempt to read a number when they are not.
            return found != mNames.end() ? static_cast<ParamId>(found->second) : kNoParamId;
        };
    }

    // The XML lives only as long as this call, so the returned attributes must not refer back into
    // it.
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

    // The numbers in each family follow one another, so an expansion in the wrong order shows in
    // the ids.
    std::map<std::string, int> mNames{{"CUTOFF", 7},       {"OSC_1_LEVEL", 11}, {"OSC_2_LEVEL", 12},
                                      {"OSC_3_LEVEL", 13}, {"MODE_A", 20},      {"MODE_B", 21},
                                      {"MODE_C", 22}};
    std::vector<std::string> mAsked;
    UIBuilderContext mContext;
};

}  // namespace

TEST_F(ParametersAttributesTest, OneParameterByNameOrId)
{
    // The constant is replaced inside a longer text: $POFF becomes CUT followed by OFF.
    mContext.mStringConstants["$P"] = "CUT";
    ParametersAttributes read = Read("<knob param='$POFF' internal='1'/>");
    EXPECT_EQ("CUTOFF", read.mName);
    EXPECT_EQ(7u, read.mId);
    EXPECT_TRUE(read.mInternal);
    // A single parameter fills mId and leaves the list empty.
    EXPECT_TRUE(read.mIds.empty());
    EXPECT_EQ(std::vector<std::string>{"W:CUTOFF:internal"}, mAsked);

    // Lenient names: a number is an id, anything else none.
    EXPECT_EQ(12u, Read("<knob param='12'/>").mId);
    EXPECT_EQ(kNoParamId, Read("<knob param='UNKNOWN'/>").mId);
    // Strict names stay on for the rest of this test and remove the fallback to a number.
    mContext.mStrictParamNames = true;
    EXPECT_EQ("Param id not found UNKNOWN", ErrorOf("<knob param='UNKNOWN'/>"));
    EXPECT_EQ("No parameter passed to component: W", ErrorOf("<knob/>"));
}

TEST_F(ParametersAttributesTest, NumberedRangesAndLists)
{
    // The constant has to exist before a numbered range is read; the error after it is erased
    // below shows this.
    mContext.mStringConstants["PARAM_IDX"] = "";
    ParametersAttributes range =
        Read("<vumeter multi-param='OSC_PARAM_IDX_LEVEL' param-idx-min='1' param-idx-max='3'/>");
    EXPECT_EQ((std::vector<ParamId>{11, 12, 13}), range.mIds);
    // PARAM_IDX inside the name is replaced by 1, 2 and 3 in turn, and each resulting name becomes
    // the title of its id.
    EXPECT_EQ((std::vector<std::string>{"OSC_1_LEVEL", "OSC_2_LEVEL", "OSC_3_LEVEL"}),
              range.mTitles);
    EXPECT_EQ(11u, range.mId);
    // The constants changed for one element stay unchanged for the next.
    EXPECT_EQ("", mContext.mStringConstants.at("PARAM_IDX"));
    // The limits are not left behind in the shared context either.
    EXPECT_EQ(0u, mContext.mConstants.count("PARAM_MIN"));

    // A minimum of 4 above a maximum of 3 gives an empty range, which counts as no parameter at
    // all.
    EXPECT_EQ(
        "No parameter passed to component: W",
        ErrorOf(
            "<vumeter multi-param='OSC_PARAM_IDX_LEVEL' param-idx-min='4' param-idx-max='3'/>"));
    // The same empty range is no error when "param" is there to fall back on.
    EXPECT_EQ(7u, Read("<vumeter multi-param='OSC_PARAM_IDX_LEVEL' param-idx-min='4' "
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
    EXPECT_EQ((std::vector<ParamId>{20, 21, 22}), list.mIds);
    // Only the child with a title adds one, so the titles cannot be paired with the ids by
    // position.
    EXPECT_EQ(std::vector<std::string>{"B"}, list.mTitles);
    EXPECT_EQ(20u, list.mId);
    // One child with the tooltip switched off does so for the whole element.
    EXPECT_FALSE(list.mShowTooltip);
    // mId keeps the element's own "param", 22, although the one child listed is 20.
    EXPECT_EQ(22u,
              Read("<combobox param='MODE_C'><multiple_params param='MODE_A'/></combobox>").mId);
    EXPECT_EQ("Attribute (param) required not defined",
              ErrorOf("<combobox><multiple_params title='x'/></combobox>"));

    // Children inside a "replace" expansion.
    mContext.mStringConstants["$M"] = "";
    // The replace element runs over letters too: A to C turns the one child into MODE_A, MODE_B
    // and MODE_C.
    ParametersAttributes expanded = Read(
        "<combobox><replace src='$M' from='A' to='C'/><multiple_params "
        "param='MODE_$M'/></combobox>");
    EXPECT_EQ((std::vector<ParamId>{20, 21, 22}), expanded.mIds);
}

TEST_F(ParametersAttributesTest, TooltipsFromTheElementOrItsStyle)
{
    // The context is given the root of this fragment, so the fragment has to stay alive for as
    // long as the style is read.
    XmlFragment style("<predefined-style title='quiet' param-tooltip='0'/>");
    mContext.mPredefinedStyles["quiet"] = style.Root();
    EXPECT_FALSE(Read("<knob param='CUTOFF' predefined-style='quiet'/>").mShowTooltip);
    // The element's own value wins over its style, and 2 counts as on just as 1 would.
    EXPECT_TRUE(
        Read("<knob param='CUTOFF' predefined-style='quiet' param-tooltip='2'/>").mShowTooltip);
    EXPECT_TRUE(Read("<knob param='CUTOFF'/>").mShowTooltip);
    EXPECT_EQ("Style loud not existing", ErrorOf("<knob param='CUTOFF' predefined-style='loud'/>"));
}

TEST_F(ParametersAttributesTest, StrictAndLenientNames)
{
    struct Case
    {
        const char* param;
        bool strict;
        std::string expected;  // the id, or the error
    };
    // Without strict names the leading number is taken, so " 14x" gives 14. A negative or too
    // large number gives 4294967295, the value of kNoParamId, just as a word does. With strict
    // names even "12" has to be a known name.
    const Case cases[] = {
        {"CUTOFF", false, "7"},
        {"CUTOFF", true, "7"},
        {"12", false, "12"},
        {"12", true, "Param id not found 12"},
        {" 14x", false, "14"},
        {"-3", false, "4294967295"},
        {"UNKNOWN", false, "4294967295"},
        {"UNKNOWN", true, "Param id not found UNKNOWN"},
        {"99999999999", false, "4294967295"},
    };
    XmlFragment bare("<knob/>");
    try
    {
        // Called directly because the message for a missing attribute differs here from the one
        // GetParametersAttributes gives.
        GetParamAttribute(bare.Root(), "W", nullptr, mContext);
        ADD_FAILURE() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_EQ("No parameter attribute for node W", ExceptionMessage(e));
    }
    for (const Case& c : cases)
    {
        mContext.mStrictParamNames = c.strict;
        const std::string xml = std::string("<knob param='") + c.param + "'/>";
        const std::string error = ErrorOf(xml);
        // Read again only when the first pass raised nothing, so the comparison holds either an id
        // or an error text.
        const std::string got = error == "no error" ? std::to_string(Read(xml).mId) : error;
        EXPECT_EQ(c.expected, got) << c.param << (c.strict ? " strict" : " lenient");
    }
}

namespace {

class BoundFixture : public ParametersAttributesTest
{
protected:
    void SetUp() override
    {
        // The base version has to run as well, since it installs the callback that resolves the
        // names.
        ParametersAttributesTest::SetUp();
        // Copies the name table into the model, so each id the reader can return also has a
        // parameter behind it. MACRO_1 is added to both by hand afterwards.
        for (const auto& [name, id] : mNames)
            mModel.mParams[static_cast<ParamId>(id)] = {name, 0.0f, 0.0f, {}, {}, false, ""};
        mModel.mParams[30] = {"MACRO_1", 0.0f, 0.0f, {}, {}, false, ""};
        mNames["MACRO_1"] = 30;
        mContext.mParamControllerGenerator = &mModel;
    }

    // Reads the element and builds the widget the way widgets' Create functions do.
    std::unique_ptr<TarnixTest::BoundWidget> Build(const std::string& xml)
    {
        XmlFragment element(xml);
        // The fragment must outlive this call and the one that applies the attributes, since both
        // read the element.
        const ParametersAttributes params = GetParametersAttributes(element.Root(), "W", mContext);
        // Bound to the single id first; a list replaces that binding in the call below.
        auto widget = std::make_unique<TarnixTest::BoundWidget>("W", &mModel, params.mId);
        ApplyParameterAttributes(element.Root(), "W", mContext, params, *widget);
        return widget;
    }

    TarnixTest::FakeParameterModel mModel;
};

}  // namespace

TEST_F(BoundFixture, ApplyingTheAttributesToTheFinishedBinding)
{
    // A list rebinds and shows "param" first when listed, else the first of the list.
    auto shown = Build(R"(<combobox param="MODE_C"><multiple_params param="MODE_B"/>
                          <multiple_params param="MODE_C"/></combobox>)");
    EXPECT_EQ(2, shown->GetNbParams());
    // The list is 21 and 22, and "param" is 22, so index 1 is shown.
    EXPECT_EQ(1, shown->GetCurrentParamIdx());
    auto first = Build(R"(<combobox param="CUTOFF"><multiple_params param="MODE_B"/>
                          <multiple_params param="MODE_C"/></combobox>)");
    // CUTOFF is not in the list, so the first entry, 21, is shown.
    EXPECT_EQ(21u, first->GetParamIdFromIdx(first->GetCurrentParamIdx()));
    // A single parameter is not rebound.
    auto single = Build("<knob param='CUTOFF'/>");
    // Rebinding would have made an entry current, so -1 proves that it did not happen.
    EXPECT_EQ(-1, single->GetCurrentParamIdx());

    // "macro-param-id" binds the macro; "param-tooltip-name" comes from the element or its
    // style, with the text constants substituted.
    XmlFragment style("<predefined-style title='named' param-tooltip-name='$P level'/>");
    mContext.mPredefinedStyles["named"] = style.Root();
    mContext.mStringConstants["$P"] = "Osc";
    // Forgets the names asked for by the earlier widgets, so the check below sees this element's
    // two: the parameter first, then the macro.
    mAsked.clear();
    auto macro = Build("<knob param='CUTOFF' macro-param-id='MACRO_1' predefined-style='named'/>");
    EXPECT_EQ(30u, macro->GetBoundParamId());
    EXPECT_EQ((std::vector<std::string>{"W:CUTOFF", "W:MACRO_1"}), mAsked);
    EXPECT_EQ("Osc level", macro->GetTooltipName());
    // The tooltip name takes the place of the parameter's own name, CUTOFF.
    EXPECT_EQ("Osc level", macro->GetParamTooltip(7));
    EXPECT_EQ("", single->GetTooltipName());
}
