// The UI's menu runner: a description becomes the JUCE menu it stands for, and a runner put in
// place answers every RunMenu of its scope.

#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib::DeclarativeUI;

namespace {

// "text#id[*][-]" per item (ticked, disabled), "---" per separator, "text{...}" per sub-menu.
std::string Describe(const juce::PopupMenu& menu)
{
    std::string text;
    // The iterator stays on one level of the menu, and next() has to succeed before getItem() may
    // be called. Sub-menus are reached by the recursion below.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const juce::PopupMenu::Item& item = it.getItem();
        if (!text.empty())
            text += " ";
        // Separators are tested first, then sub-menus; the id, tick and enabled state of a
        // sub-menu's own entry are therefore not shown.
        if (item.isSeparator)
            text += "---";
        else if (item.subMenu != nullptr)
            text += item.text.toStdString() + "{" + Describe(*item.subMenu) + "}";
        else
            text += item.text.toStdString() + "#" + std::to_string(item.itemID) +
                    (item.isTicked ? "*" : "") + (item.isEnabled ? "" : "-");
    }
    return text;
}

}  // namespace

TEST(MenuRunner, ADescriptionBecomesItsJuceMenu)
{
    MenuDescription menu;
    // The third argument is the enabled state and the fourth the tick: "Res" with false ends in
    // "-", "Cutoff" with true, true in "*". The accented word is split into two literals because
    // the "c" after \xBC would otherwise be read as another hex digit.
    menu.mEntries = {MenuEntry::Item(1, "Cutoff", true, true), MenuEntry::Item(2, "Res", false),
                     MenuEntry::Separator(),
                     MenuEntry::SubMenu("Part 1", {MenuEntry::Item(3,
                                                                   "Dr\xC3\xBC"
                                                                   "ck")})};
    EXPECT_EQ(
        "Cutoff#1* Res#2- --- Part 1{Dr\xC3\xBC"
        "ck#3}",
        Describe(BuildPopupMenu(menu)));
}

// Runners nest: the latest one answers, and the end of its scope gives the earlier one its place
// back.
TEST(MenuRunner, AScopedRunnerAnswersAndIsRemovedWithItsScope)
{
    MenuDescription menu;
    menu.mEntries = {MenuEntry::Item(4, "A"), MenuEntry::SubMenu("Sub", {MenuEntry::Item(9, "B")})};
    juce::Component target;
    {
        TarnixTest::ScriptedMenuRunner outer;
        outer.ChooseId(4);
        {
            TarnixTest::ScriptedMenuRunner inner;
            // The text is searched in sub-menus too; "B" lies inside "Sub" and gives its id, 9.
            inner.ChooseText("B");
            EXPECT_EQ(9, RunMenu(menu, &target));
            ASSERT_EQ(1u, inner.mShown.size());
            EXPECT_EQ(&target, inner.mTargets.front());
        }
        EXPECT_EQ(4, RunMenu(menu, nullptr));
        // Still one menu, so the call answered by the inner runner never reached this one.
        EXPECT_EQ(1u, outer.mShown.size());
        outer.ChooseText("missing");
        // A text that no item carries gives 0, the result for no choice.
        EXPECT_EQ(0, RunMenu(menu, nullptr));
    }
}
