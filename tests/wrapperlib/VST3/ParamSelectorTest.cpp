// The "param-selector" of the product's macros: the menu of targets (flat or grouped), a
// scripted choice writing the mapping, the "Reset" slot, the macro edit switch, the attributes,
// and selectors that come and go with editor rebuilds.

#include "wrapperlib/Editor/ParamSelector.h"

#include "basictools/ExceptionMessage.h"
#include "jucemeridanelib/declarativeui/support/MouseTestSupport.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "wrapperlib/VST3/EditorBindingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuDescription;
using Meridane::JuceMeridaneLib::DeclarativeUI::MenuEntry;
using Meridane::WrapperLib::ParamSelector;

namespace {

// "text" per item ("*" when ticked), "title{...}" per sub-menu.
std::string Shape(const std::vector<MenuEntry>& inEntries)
{
    std::string text;
    for (const MenuEntry& entry : inEntries)
    {
        if (!text.empty())
            text += " ";
        if (entry.mKind == MenuEntry::Kind::kSubMenu)
            text += entry.mText + "{" + std::to_string(entry.mEntries.size()) + "}";
        else
            text += std::to_string(entry.mId) + (entry.mTicked ? "*" : "");
    }
    return text;
}

std::vector<std::pair<std::string, std::string>> Targets(int inCount)
{
    std::vector<std::pair<std::string, std::string>> targets;
    for (int i = 0; i < inCount; ++i)
        targets.emplace_back("T" + std::to_string(i), "Target " + std::to_string(i));
    return targets;
}

class ParamSelectorTest : public EditorBindingTest
{
protected:
    ParamSelector* Selector(const std::string& inName)
    {
        return dynamic_cast<ParamSelector*>(mBuilder->GetComponent(inName));
    }
    void Click(ParamSelector& inSelector) { inSelector.mouseDown(MouseAt(inSelector, 5, 5)); }
    int32_t MacroId() { return mController->GetSlot0ParamIdByName("Macro1"); }
    int32_t TargetAt(int32_t inPosition)
    {
        int32_t target = -1;
        mMappings->GetMappedAt(MacroId(), target, inPosition);
        return target;
    }

    ScriptedMenuRunner mMenus;
};

}  // namespace

TEST_F(ParamSelectorTest, TargetsAreListedFlatUpToTwentyThenInGroups)
{
    struct Case
    {
        int count;
        std::string shape;
    };
    for (const Case& c :
         {Case{3, "1 2* 3"}, Case{20, ""}, Case{40, "Part 1{20} Part 2{20} Live{0}"},
          Case{45, "Part 1{20} Part 2{20} Live{5}"}})
    {
        const MenuDescription menu = ParamSelector::BuildMenu(Targets(c.count), "Target 1");
        if (c.count == 20)
            EXPECT_EQ(20u, menu.mEntries.size());
        else
            EXPECT_EQ(c.shape, Shape(menu.mEntries)) << c.count;
    }
    // Ids run through the groups: entry k is item k + 1.
    const MenuDescription grouped = ParamSelector::BuildMenu(Targets(45), "");
    EXPECT_EQ(41, grouped.mEntries[2].mEntries.front().mId);
    EXPECT_EQ("Target 44", grouped.mEntries[2].mEntries.back().mText);
}

TEST_F(ParamSelectorTest, AChoiceWritesTheMappingAndResetClearsIt)
{
    ASSERT_TRUE(Build(R"(<param-selector title="Target2" param="Macro1" mapping-index="1"
                                         x="0" y="0" w="80" h="20"/>)"));
    ParamSelector* selector = Selector("Target2");
    ASSERT_NE(nullptr, selector);
    const auto targets = mMappings->GetSelectableParams("Macro1", false);
    ASSERT_GE(targets.size(), 3u);

    // The menu holds every target, grouped as the count asks, the shown one ticked.
    const std::string before = selector->GetText();
    mMenus.ChooseText(targets[2].second);
    Click(*selector);
    ASSERT_EQ(1u, mMenus.mShown.size());
    EXPECT_EQ(selector, mMenus.mTargets.front());
    EXPECT_EQ(Shape(ParamSelector::BuildMenu(targets, before).mEntries),
              Shape(mMenus.mShown.front().mEntries));
    mMenus.mShown.clear();
    Click(*selector);
    EXPECT_EQ(Shape(ParamSelector::BuildMenu(targets, targets[2].second).mEntries),
              Shape(mMenus.mShown.front().mEntries));
    EXPECT_EQ(targets[2].second, selector->GetText());
    EXPECT_EQ(mController->GetSlot0ParamIdByName(targets[2].first), TargetAt(1));

    // Dismissed: nothing changes.
    mMenus.ChooseId(0);
    Click(*selector);
    EXPECT_EQ(targets[2].second, selector->GetText());

    // The "Reset" slot, as another widget's connection calls it.
    selector->CallSlot<void()>("Reset");
    EXPECT_EQ("-", selector->GetText());
    EXPECT_EQ(-1, TargetAt(1));
}

TEST_F(ParamSelectorTest, AMacroWithoutPositionSwitchesItsEditViewAndThePopupSetting)
{
    mSections = R"(<constants><double name="ON" value="0.6"/><double name="OFF" value="0.4"/>
                   <double name="TWO" value="2"/></constants>)";
    ASSERT_TRUE(Build(R"(<param-selector title="Edit" param="Macro1" x="0" y="0" w="80" h="20"/>
                         <param-selector title="Quiet" param="Macro1" mapping-index="0"
                                         show-popup="OFF" x="0" y="20" w="80" h="20"/>
                         <param-selector title="Loud" param="Macro1" mapping-index="0"
                                         show-popup="ON" x="0" y="40" w="80" h="20"/>)"));
    Click(*Selector("Edit"));
    EXPECT_EQ(1, mMappings->GetMacroEditedIndex());
    Click(*Selector("Edit"));
    EXPECT_EQ(0, mMappings->GetMacroEditedIndex());
    Click(*Selector("Quiet"));
    EXPECT_TRUE(mMenus.mShown.empty());
    Click(*Selector("Loud"));
    EXPECT_EQ(1u, mMenus.mShown.size());

    LogCapture log;
    auto other = MakeBuilder(0);
    EXPECT_FALSE(Build(R"(<param-selector title="Bad" param="Macro1" show-popup="TWO"
                                          x="0" y="0" w="80" h="20"/>)",
                       "", other.get()));
    EXPECT_TRUE(log.Contains(
        "Invalid argument for attribute show-popup in node param-selector: required 0 or 1"));
}

// Every editor rebuild makes new selectors and destroys the old ones: the mapping manager must
// never write into a destroyed one (the sanitizer run catches a write).
TEST_F(ParamSelectorTest, SelectorsLeaveTheMappingManagerWithTheirEditor)
{
    const std::string selector =
        R"(<param-selector title="Target1" param="Macro1" mapping-index="0" x="0" y="0" w="80" h="20"/>)";
    ASSERT_TRUE(Build(selector));
    for (int rebuild = 0; rebuild < 100; ++rebuild)
    {
        SmartComponent root("Rebuilt");
        auto builder = std::make_unique<JucedUIBuilder>(mController.get(), mController.get(),
                                                        nullptr, mMappings, &root,
                                                        &mController->GetParamDescProxy(), 0);
        ASSERT_TRUE(Build(selector, "", builder.get()));
    }
    const auto targets = mMappings->GetSelectableParams("Macro1", false);
    ASSERT_GE(targets.size(), 2u);
    ASSERT_TRUE(mMappings->SetMappingByName("Macro1", targets[1].first, 0, 0));
    EXPECT_EQ(targets[1].second, Selector("Target1")->GetText());
}
