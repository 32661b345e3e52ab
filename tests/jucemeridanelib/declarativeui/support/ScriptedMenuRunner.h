#pragma once
// A menu runner for tests: it keeps every menu it is asked to show (with the target) and answers
// with a scripted choice, without a window. While it lives it is the UI's runner.
//
//   TarnixTest::ScriptedMenuRunner menus;
//   menus.ChooseText("Cutoff");          // the item of that text, wherever it is; 0 if none
//   selector->mouseDown(event);
//   EXPECT_EQ(1u, menus.mShown.size());
//
// Dialogs likewise: each runs the dialog script (which clicks and types as a person would, on
// the dialog's own components) and answers the dialog's close result, or kDismissed when the
// script left it open (as if its window had been closed).
//
//   menus.mDialogScript = [](IModalDialog& d) { ClickButtonText(d.GetDialogComponent(), "Ok"); };
//   EXPECT_EQ(1, dialog.ShowModal());

#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include <functional>
#include <string>
#include <vector>

namespace TarnixTest {

class ScriptedMenuRunner : public Meridane::JuceMeridaneLib::DeclarativeUI::IMenuRunner
{
public:
    using MenuDescription = Meridane::JuceMeridaneLib::DeclarativeUI::MenuDescription;
    using MenuEntry = Meridane::JuceMeridaneLib::DeclarativeUI::MenuEntry;

    ScriptedMenuRunner() : mScope(*this) {}

    int Run(const MenuDescription& menu, juce::Component* target) override
    {
        mShown.push_back(menu);
        mTargets.push_back(target);
        return mChoose ? mChoose(menu) : 0;
    }

    int RunDialog(Meridane::JuceMeridaneLib::DeclarativeUI::IModalDialog& dialog) override
    {
        mDialogs.push_back(&dialog.GetDialogComponent());
        if (mDialogScript)
            mDialogScript(dialog);
        return dialog.GetCloseResult().value_or(
            Meridane::JuceMeridaneLib::DeclarativeUI::IModalDialog::kDismissed);
    }

    // Every later menu answers this id.
    void ChooseId(int id)
    {
        mChoose = [id](const MenuDescription&) { return id; };
    }
    // Every later menu answers the id of its first enabled item of that text (0 when none).
    void ChooseText(const std::string& text)
    {
        mChoose = [text](const MenuDescription& menu) { return FindId(menu.mEntries, text); };
    }

    // The id of the first enabled item of that text, sub-menus included; 0 when none.
    static int FindId(const std::vector<MenuEntry>& entries, const std::string& text)
    {
        for (const MenuEntry& entry : entries)
        {
            const bool item =
                entry.mKind == MenuEntry::Kind::kItem || entry.mKind == MenuEntry::Kind::kCustom;
            if (item && entry.mEnabled && entry.mText == text)
                return entry.mId;
            if (entry.mKind == MenuEntry::Kind::kSubMenu)
                if (const int id = FindId(entry.mEntries, text))
                    return id;
        }
        return 0;
    }

    std::function<int(const MenuDescription&)> mChoose;
    std::vector<MenuDescription> mShown;
    std::vector<juce::Component*> mTargets;
    std::function<void(Meridane::JuceMeridaneLib::DeclarativeUI::IModalDialog&)> mDialogScript;
    // The dialogs run, in order.
    std::vector<juce::Component*> mDialogs;

private:
    Meridane::JuceMeridaneLib::DeclarativeUI::ScopedMenuRunner mScope;
};

}  // namespace TarnixTest
