#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include <algorithm>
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

// The size JUCE gives a menu of these entries in one column: its widest entry and the sum of
// its entries' heights, with its border around them.
juce::Rectangle<int> OneColumnSize(const std::vector<MenuEntry>& entries,
                                   juce::LookAndFeel& lookAndFeel,
                                   const juce::PopupMenu::Options& options)
{
    const int standard = options.getStandardItemHeight();
    int width = std::max(standard, options.getMinimumWidth());
    int height = 0;
    for (const MenuEntry& entry : entries)
    {
        int w = 0;
        int h = 0;
        const juce::String text = juce::String::fromUTF8(entry.mText.c_str());
        switch (entry.mKind)
        {
        case MenuEntry::Kind::kCustom:
            w = entry.mIdealWidth;
            h = entry.mIdealHeight;
            break;
        case MenuEntry::Kind::kHeader:
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions(text, false, -1, w, h, options);
            h += h / 2;
            w += w / 4;
            break;
        default:
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions(
                text, entry.mKind == MenuEntry::Kind::kSeparator, standard, w, h, options);
            break;
        }
        width = std::max(width, w);
        height += std::clamp(h, 1, 600);
    }
    const int border = lookAndFeel.getPopupMenuBorderSizeWithOptions(options);
    return {width + 2 * border, height + 2 * border};
}

// The options with the menu's place moved so that it opens inside the editor's area on the
// screen (the target's top-level component): left of its usual place when it would reach past
// the editor's right edge, above the target when it fits there and not below. A menu larger
// than the editor keeps its usual place.
juce::PopupMenu::Options InsideTheEditor(const juce::PopupMenu::Options& options,
                                         const MenuDescription& menu, juce::Component& target)
{
    juce::Component* editor = target.getTopLevelComponent();
    if (editor == nullptr || !target.isShowing())
        return options;
    const juce::Rectangle<int> area = editor->getScreenBounds();
    const juce::Rectangle<int> size =
        OneColumnSize(menu.mEntries, target.getLookAndFeel(), options);
    juce::Rectangle<int> placed = options.getTargetScreenArea();
    // JUCE keeps a menu a few pixels from the edge of the area it fits it into.
    constexpr int kEdge = 6;
    if (placed.getX() + size.getWidth() + kEdge > area.getRight())
        placed.setX(std::max(area.getX(), area.getRight() - size.getWidth() - kEdge));
    juce::PopupMenu::Options moved = options.withTargetScreenArea(placed);
    if (placed.getBottom() + size.getHeight() > area.getBottom() &&
        placed.getY() - size.getHeight() >= area.getY())
        moved =
            moved.withPreferredPopupDirection(juce::PopupMenu::Options::PopupDirection::upwards);
    return moved;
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
    if (target != nullptr)
        options = InsideTheEditor(options, menu, *target);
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
