#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

namespace {

// The runner in place; null: the JUCE one. Message thread only.
IMenuRunner* sRunner = nullptr;

std::unique_ptr<juce::Drawable> CopyIcon(const MenuEntry& entry)
{
    return entry.mIcon != nullptr ? entry.mIcon->createCopy() : nullptr;
}

void AddEntries(juce::PopupMenu& menu, const std::vector<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries)
    {
        const juce::String text = juce::String::fromUTF8(entry.mText.c_str());
        switch (entry.mKind)
        {
        case MenuEntry::Kind::kItem:
            menu.addItem(entry.mId, text, entry.mEnabled, entry.mTicked, CopyIcon(entry));
            break;
        case MenuEntry::Kind::kSubMenu:
        {
            juce::PopupMenu sub;
            AddEntries(sub, entry.mEntries);
            menu.addSubMenu(text, sub, entry.mEnabled, CopyIcon(entry));
            break;
        }
        case MenuEntry::Kind::kSeparator:
            menu.addSeparator();
            break;
        case MenuEntry::Kind::kHeader:
            menu.addSectionHeader(text);
            break;
        case MenuEntry::Kind::kCustom:
            if (entry.mComponent != nullptr)
                menu.addCustomItem(entry.mId, *entry.mComponent, entry.mIdealWidth,
                                   entry.mIdealHeight, true, nullptr, text);
            break;
        }
    }
}

}  // namespace

MenuEntry MenuEntry::Item(int id, std::string text, bool enabled, bool ticked)
{
    MenuEntry entry;
    entry.mId = id;
    entry.mText = std::move(text);
    entry.mEnabled = enabled;
    entry.mTicked = ticked;
    return entry;
}

MenuEntry MenuEntry::SubMenu(std::string text, std::vector<MenuEntry> entries, bool enabled)
{
    MenuEntry entry;
    entry.mKind = Kind::kSubMenu;
    entry.mText = std::move(text);
    entry.mEntries = std::move(entries);
    entry.mEnabled = enabled;
    return entry;
}

MenuEntry MenuEntry::Separator()
{
    MenuEntry entry;
    entry.mKind = Kind::kSeparator;
    return entry;
}

MenuEntry MenuEntry::Custom(int id, std::string text, juce::Component* component, int idealWidth,
                            int idealHeight, bool ticked)
{
    MenuEntry entry = Item(id, std::move(text), true, ticked);
    entry.mKind = Kind::kCustom;
    entry.mComponent = component;
    entry.mIdealWidth = idealWidth;
    entry.mIdealHeight = idealHeight;
    return entry;
}

MenuEntry MenuEntry::WithIcon(const juce::Drawable* icon) const
{
    MenuEntry entry = *this;
    entry.mIcon =
        icon != nullptr ? std::shared_ptr<const juce::Drawable>(icon->createCopy()) : nullptr;
    return entry;
}

MenuEntry MenuEntry::Header(std::string text)
{
    MenuEntry entry;
    entry.mKind = Kind::kHeader;
    entry.mText = std::move(text);
    return entry;
}

juce::PopupMenu BuildPopupMenu(const MenuDescription& menu)
{
    juce::PopupMenu popup;
    AddEntries(popup, menu.mEntries);
    return popup;
}

int JuceMenuRunner::Run(const MenuDescription& menu, juce::Component* target)
{
    juce::PopupMenu popup = BuildPopupMenu(menu);
    juce::PopupMenu::Options options;
    if (target != nullptr)
    {
        popup.setLookAndFeel(&target->getLookAndFeel());
        options = options.withTargetComponent(target);
    }
    if (menu.mStandardItemHeight > 0)
        options = options.withStandardItemHeight(menu.mStandardItemHeight)
                      .withMaximumNumColumns(menu.mMaximumColumns > 0 ? menu.mMaximumColumns : 1);
    else if (menu.mMaximumColumns > 0)
        options = options.withMaximumNumColumns(menu.mMaximumColumns);
    if (menu.mMinimumWidth > 0)
        options = options.withMinimumWidth(menu.mMinimumWidth);
    return popup.showMenu(options);
}

std::optional<std::string> IMenuRunner::ChooseFile(const FileChooserRequest& request)
{
    juce::FileChooser chooser(juce::String::fromUTF8(request.mTitle.c_str()),
                              request.mInitialFolder.empty() ? juce::File()
                                                             : juce::File(juce::String::fromUTF8(
                                                                   request.mInitialFolder.c_str())),
                              juce::String::fromUTF8(request.mPatterns.c_str()));
    const bool chosen =
        request.mForSaving ? chooser.browseForFileToSave(true) : chooser.browseForFileToOpen();
    if (!chosen)
        return std::nullopt;
    return chooser.getResult().getFullPathName().toStdString();
}

int RunMenu(const MenuDescription& menu, juce::Component* target)
{
    if (sRunner != nullptr)
        return sRunner->Run(menu, target);
    JuceMenuRunner runner;
    return runner.Run(menu, target);
}

int RunDialog(IModalDialog& dialog)
{
    if (sRunner != nullptr)
        return sRunner->RunDialog(dialog);
    JuceMenuRunner runner;
    return runner.RunDialog(dialog);
}

std::optional<std::string> ChooseFile(const FileChooserRequest& request)
{
    if (sRunner != nullptr)
        return sRunner->ChooseFile(request);
    JuceMenuRunner runner;
    return runner.ChooseFile(request);
}

ScopedMenuRunner::ScopedMenuRunner(IMenuRunner& runner) : mPrevious(sRunner)
{
    sRunner = &runner;
}

ScopedMenuRunner::~ScopedMenuRunner()
{
    sRunner = mPrevious;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
