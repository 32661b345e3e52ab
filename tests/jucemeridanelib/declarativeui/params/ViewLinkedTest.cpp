// The "view_linked" action: linked parameters follow each other in "notified" and
// "increasing" modes, per-parameter participation, switching the link, and preset loads.

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/params/ViewLinked.h"

#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/XmlFragment.h"
#include "wrapperlib/LogCapture.h"

#include "basictools/CException.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
using TarnixTest::XmlFragment;

namespace {

// A preset manager whose answer is a plain flag, so a test can put a link into a preset load and
// take it out again between two parameter changes.
class LoadingPresets : public IPresetManager
{
public:
    bool IsPresetLoading() override { return mLoading; }
    bool mLoading = false;
};

// The context built here points at mModel, so a link must end before the fixture does; the tests
// hold theirs in local unique_ptrs, which go at the end of the test body.
class ViewLinkedTest : public ::testing::Test
{
protected:
    ViewLinkedTest()
    {
        mContext.mParamControllerGenerator = &mModel;
        // Parameter names are read as numbers, so param='2' gives id 2; a name that does not start
        // with a number would make std::stoi throw.
        mContext.mParamIdFromName = [](const std::string&, const std::string& name, bool&) {
            return static_cast<ParamId>(std::stoi(name));
        };
    }

    // A link over parameters 1, 2, 3 at 0.2, 0.5, 0.9.
    std::unique_ptr<ViewLinked> Link(const std::string& mode)
    {
        // The values are written again for each link, so it starts from the same state whatever an
        // earlier link left behind.
        mModel.mParams[1] = {"A", 0.2f, 0.0f};
        mModel.mParams[2] = {"B", 0.5f, 0.0f};
        mModel.mParams[3] = {"C", 0.9f, 0.0f};
        // The mode text is pasted in as a whole attribute; an empty string leaves the attribute
        // out, which selects the default mode.
        XmlFragment node("<view_linked title='L' " + mode +
                         "><multiple_params param='1'/><multiple_params param='2'/>"
                         "<multiple_params param='3'/></view_linked>");
        return std::unique_ptr<ViewLinked>(
            ViewLinked::Create(node.Root(), "L", &mPresets, mContext));
    }

    std::vector<float> Values()
    {
        return {mModel.mParams[1].mValue, mModel.mParams[2].mValue, mModel.mParams[3].mValue};
    }

    TarnixTest::ScopedLogConfig mLogConfig{"gui info\n"};
    TarnixTest::LogCapture mLog;
    TarnixTest::FakeParameterModel mModel;
    LoadingPresets mPresets;
    UIBuilderContext mContext;
};

// Counts the places where part starts in text. The search resumes one character after each hit, so
// overlapping matches count too: "aa" is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace

TEST_F(ViewLinkedTest, NotifiedAndIncreasingModes)
{
    auto notified = Link("");
    EXPECT_EQ(ViewLinked::kNotified, notified->GetMode());
    mModel.SetFromHost(2, 0.7f);
    EXPECT_EQ((std::vector<float>{0.7f, 0.7f, 0.7f}), Values());
    // Three values changed but one line is logged: writing the followers does not make them lead
    // in turn. In the line, 2 is the parameter id and idx:1 its zero-based place in the list.
    EXPECT_EQ(1u, Count(mLog.Text(), "Update view for param "));
    EXPECT_TRUE(mLog.Contains("Update view for param 2, (idx:1) on component L"));
    // The link has to end before the next one is made on the same parameters, or both would answer
    // the same change.
    notified.reset();

    struct Case
    {
        float set;
        std::vector<float> expected;
    };
    // Raising 2 to 0.95 passes 3 at 0.9 and pushes it up, while 1 at 0.2 is already below.
    // Lowering 2 to 0.1 pulls 1 down and leaves 3 alone.
    for (const Case& c : {Case{0.95f, {0.2f, 0.95f, 0.95f}}, Case{0.1f, {0.1f, 0.1f, 0.9f}}})
    {
        auto increasing = Link("mode='increasing'");
        mModel.SetFromHost(2, c.set);
        EXPECT_EQ(c.expected, Values()) << c.set;
    }

    // Mode names are case-sensitive: the capital N is enough to be refused.
    XmlFragment wrong("<view_linked title='L' param='1' mode='Notified'/>");
    try
    {
        ViewLinked::Create(wrong.Root(), "L", &mPresets, mContext);
        FAIL() << "no exception";
    }
    catch (const CException& e)
    {
        EXPECT_EQ("Unknown mode Notified for ViewLinked", ExceptionMessage(e));
        EXPECT_NE(std::string::npos, std::string(e.what()).find("ViewLinked::Create"));
    }
}

TEST_F(ViewLinkedTest, TakingPartSwitchingAndPresetLoads)
{
    // "notified": an inactive parameter neither leads nor follows.
    auto notified = Link("");
    // The slot takes the place in the list, not the id, so index 0 is parameter 1; the second
    // argument 0 takes it out.
    notified->CallSlot<void(int, int)>("Parameter_NotifyIdx", 0, 0);
    mModel.SetFromHost(1, 0.3f);
    EXPECT_EQ((std::vector<float>{0.3f, 0.5f, 0.9f}), Values());
    mModel.SetFromHost(2, 0.6f);
    EXPECT_EQ((std::vector<float>{0.3f, 0.6f, 0.6f}), Values());
    notified.reset();

    // "increasing": an inactive parameter does not lead, but still follows.
    auto increasing = Link("mode='increasing'");
    increasing->CallSlot<void(int, int)>("Parameter_NotifyIdx", 0, 0);
    // 1 now stands above 2 at 0.5, and the broken order stays until a parameter that leads is
    // moved.
    mModel.SetFromHost(1, 0.8f);
    EXPECT_EQ((std::vector<float>{0.8f, 0.5f, 0.9f}), Values());
    mModel.SetFromHost(2, 0.4f);
    EXPECT_EQ((std::vector<float>{0.4f, 0.4f, 0.9f}), Values());
    increasing.reset();

    // Off: nothing follows; on again: every parameter leads once, in list order.
    auto toggled = Link("");
    toggled->CallSlot<void(int)>("ToggleLinkedViewActive", 0);
    mModel.SetFromHost(2, 0.7f);
    EXPECT_EQ((std::vector<float>{0.2f, 0.7f, 0.9f}), Values());
    // 1 leads first and gives its 0.2 to the others; when 2 and 3 lead they already hold 0.2. In
    // the reverse order all would end at 0.9.
    toggled->CallSlot<void(int)>("ToggleLinkedViewActive", 1);
    EXPECT_EQ((std::vector<float>{0.2f, 0.2f, 0.2f}), Values());

    // A preset being applied is never rearranged, and nothing is logged.
    const std::size_t lines = Count(mLog.Text(), "Update view for param ");
    mPresets.mLoading = true;
    mModel.SetFromHost(3, 0.6f);
    EXPECT_EQ((std::vector<float>{0.2f, 0.2f, 0.6f}), Values());
    EXPECT_EQ(lines, Count(mLog.Text(), "Update view for param "));

    // Without a preset manager presets never load.
    XmlFragment node(
        "<view_linked title='N' param='1'><multiple_params param='1'/>"
        "<multiple_params param='3'/></view_linked>");
    // The first link still sees a preset load and stays still, so the move of 3 from 0.6 to 0.5
    // comes from this link alone.
    std::unique_ptr<ViewLinked> alone(ViewLinked::Create(node.Root(), "N", nullptr, mContext));
    mModel.SetFromHost(1, 0.5f);
    EXPECT_EQ(0.5f, mModel.mParams[3].mValue);
}
