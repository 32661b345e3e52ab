#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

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

// Closes the holder's chooser once the owner can no longer be seen: hidden, taken out of its
// window, its window hidden or minimised (a window inside a host's tells its components so), or
// deleted.
class FileChooserHolder::OwnerWatch : private juce::ComponentListener
{
public:
    explicit OwnerWatch(FileChooserHolder& holder) : mHolder(holder) { Listen(); }
    ~OwnerWatch() override { StopListening(); }
    OwnerWatch(const OwnerWatch&) = delete;
    OwnerWatch& operator=(const OwnerWatch&) = delete;

private:
    void Listen()
    {
        for (juce::Component* c = &mHolder.mOwner; c != nullptr; c = c->getParentComponent())
        {
            c->addComponentListener(this);
            mListened.emplace_back(c);
        }
    }

    void StopListening()
    {
        for (juce::Component::SafePointer<juce::Component>& c : mListened)
            if (c != nullptr)
                c->removeComponentListener(this);
        mListened.clear();
    }

    // Closing deletes this listener: nothing of it is used afterwards.
    void Check()
    {
        if (!mHolder.mOwner.isShowing())
            mHolder.Close();
    }

    void componentVisibilityChanged(juce::Component&) override { Check(); }
    void componentParentHierarchyChanged(juce::Component&) override
    {
        StopListening();
        Listen();
        Check();
    }
    void componentBeingDeleted(juce::Component&) override { mHolder.Close(); }

    FileChooserHolder& mHolder;
    std::vector<juce::Component::SafePointer<juce::Component>> mListened;
};

FileChooserHolder::FileChooserHolder(juce::Component& owner) : mOwner(owner) {}

FileChooserHolder::~FileChooserHolder()
{
    Close();
}

void FileChooserHolder::Open(const FileChooserRequest& request, FileChosen done)
{
    Close();
    const std::string& start =
        request.mInitialFile.empty() ? request.mInitialFolder : request.mInitialFile;
    using Browser = juce::FileBrowserComponent;
    int flags = Browser::openMode | Browser::canSelectFiles;
    if (request.mForSaving)
        flags = Browser::saveMode | Browser::canSelectFiles | Browser::warnAboutOverwriting;
    else if (request.mForFolder)
        flags = Browser::openMode | Browser::canSelectDirectories;
    mChooser =
        std::make_unique<juce::FileChooser>(juce::String::fromUTF8(request.mTitle.c_str()),
                                            start.empty()
                                                ? juce::File()
                                                : juce::File(juce::String::fromUTF8(start.c_str())),
                                            juce::String::fromUTF8(request.mPatterns.c_str()));
    const uint64_t generation = ++mGeneration;
    mChooser->launchAsync(flags, [this, done, generation](const juce::FileChooser& chooser) {
        const juce::File chosen = chooser.getResult();
        const std::optional<std::string> answer =
            chosen == juce::File()
                ? std::nullopt
                : std::optional<std::string>(chosen.getFullPathName().toStdString());
        // The holder is free before the answer; the chooser goes when this call ends, and its
        // window with it. The answer follows on a message of its own, so that what it shows
        // does not open over the chooser's window, nor run its loop while that window stays.
        const std::unique_ptr<juce::FileChooser> answered = std::move(mChooser);
        mWindow = nullptr;
        mWatch.reset();
        if (!done)
            return;
        juce::MessageManager::callAsync(
            [this, done, answer, generation, alive = std::weak_ptr<bool>(mAlive)] {
                if (!alive.expired() && generation == mGeneration)
                    done(answer);
            });
    });
    juce::Component* shown = juce::ModalComponentManager::getInstance()->getModalComponent(0);
    if (dynamic_cast<juce::FileChooserDialogBox*>(shown) != nullptr)
        mWindow = shown;
    mWatch = std::make_unique<OwnerWatch>(*this);
}

void FileChooserHolder::Close()
{
    ++mGeneration;  // an answer on its way is not given
    if (mChooser == nullptr)
        return;
    // The prompts JUCE's chooser opened over its window are the modal components above it: alert
    // windows that the modal manager owns and lets go of when they are deleted.
    std::vector<juce::Component::SafePointer<juce::Component>> prompts;
    juce::ModalComponentManager& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; mWindow != nullptr && i < modal.getNumModalComponents(); ++i)
    {
        juce::Component* component = modal.getModalComponent(i);
        if (component == mWindow.getComponent())
        {
            for (juce::Component::SafePointer<juce::Component>& prompt : prompts)
                delete prompt.getComponent();
            break;
        }
        if (dynamic_cast<juce::AlertWindow*>(component) != nullptr)
            prompts.emplace_back(component);
    }
    mWindow = nullptr;
    mWatch.reset();
    mChooser.reset();
}

void IMenuRunner::ChooseFile(const FileChooserRequest& request, FileChooserHolder& holder,
                             FileChosen done)
{
    holder.Open(request, std::move(done));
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

void ChooseFile(const FileChooserRequest& request, FileChooserHolder& holder, FileChosen done)
{
    if (sRunner != nullptr)
    {
        sRunner->ChooseFile(request, holder, std::move(done));
        return;
    }
    JuceMenuRunner runner;
    runner.ChooseFile(request, holder, std::move(done));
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
