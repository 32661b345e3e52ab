#pragma once
// The one door of the UI to pop-up menus and modal dialogs. A widget describes its menu, hands
// it to RunMenu and gets the chosen item's id back (0 when the menu was dismissed):
//
//   MenuDescription menu;
//   menu.mEntries.push_back(MenuEntry::Item(1, "Copy"));
//   menu.mEntries.push_back(MenuEntry::SubMenu("Paste as", {MenuEntry::Item(2, "Value"),
//                                                           MenuEntry::Item(3, "Curve")}));
//   const int chosen = RunMenu(menu, this);   // returns once the user has chosen
//
// In the product the runner is JuceMenuRunner: a juce::PopupMenu with the target's look and
// feel, attached to the target and shown synchronously in a modal loop (the UI is built with
// JUCE_MODAL_LOOPS_PERMITTED=1), so RunMenu returns only after the choice. It opens inside the
// editor's area on the screen (the target's top-level component): moved left where it would
// reach past the editor's right edge, upwards where it fits only above the target. Tests put a scripted
// runner in its place for their scope (ScopedMenuRunner) and choose without a window.
//
// Item ids are above 0; 0 stands for "nothing chosen".
//
// A file chooser goes the same way, but runs no loop of its own: ChooseFile(request, holder,
// done) shows it and returns at once, and `done` gets the full path of the file the user picked
// (for opening) or confirmed (for saving), or nothing when the chooser was cancelled, later, on
// the message thread. The editor's thread is the host's UI thread, whose loop is the host's: a
// loop of the chooser's own, run from inside the host's callback that delivered the click, held
// the whole host until the chooser closed (its windows, and its closing of the editor). The
// widget that asks keeps the FileChooserHolder for as long as the answer may come; the chooser
// closes with it. The product's runner shows JUCE's chooser; a scripted runner answers a path.
//
// A modal dialog (MeridaneDialog) hands itself to RunDialog, which returns once it has closed,
// with its result: the index of the button that closed it, or IModalDialog::kDismissed for a
// window closed by its close button or Escape. The product's runner shows the dialog in a window
// of its own and runs its nested modal loop (IModalDialog::RunModalWindow); a scripted runner
// clicks its buttons and types into its entries without a window and answers its close result.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

// One entry of a menu: an item with its id, a sub-menu with its entries, or a separator. An item
// or a sub-menu may show an icon left of its text (WithIcon).
struct MenuEntry
{
    enum class Kind
    {
        kItem,
        kSubMenu,
        kSeparator,
        kHeader,
        // An item shown by a component of the caller's (not owned; it must outlive the menu),
        // at its ideal size; a click on it chooses the item.
        kCustom,
    };

    static MenuEntry Item(int id, std::string text, bool enabled = true, bool ticked = false);
    static MenuEntry SubMenu(std::string text, std::vector<MenuEntry> entries, bool enabled = true);
    static MenuEntry Separator();
    // A section title: not an item, never chosen.
    static MenuEntry Header(std::string text);
    // `ticked` marks the current item (the component shows it its own way).
    static MenuEntry Custom(int id, std::string text, juce::Component* component, int idealWidth,
                            int idealHeight, bool ticked = false);
    // This entry with a copy of `icon` (null: none) drawn left of its text; the copy belongs to
    // the entry, so the caller's drawing need not outlive the menu.
    MenuEntry WithIcon(const juce::Drawable* icon) const;

    Kind mKind = Kind::kItem;
    int mId = 0;
    std::string mText;
    bool mEnabled = true;
    bool mTicked = false;
    std::vector<MenuEntry> mEntries;
    juce::Component* mComponent = nullptr;
    int mIdealWidth = 0;
    int mIdealHeight = 0;
    std::shared_ptr<const juce::Drawable> mIcon;
};

struct MenuDescription
{
    std::vector<MenuEntry> mEntries;
    // Above 0: the height of a standard item, in one column unless mMaximumColumns says more.
    int mStandardItemHeight = 0;
    // Above 0: the menu's smallest width in pixels.
    int mMinimumWidth = 0;
    // Above 0: at most that many columns.
    int mMaximumColumns = 0;
};

// What a file chooser is asked for.
struct FileChooserRequest
{
    std::string mTitle;
    // The folder the chooser starts in; empty: the chooser's own choice.
    std::string mInitialFolder;
    // A file to start with, in place of mInitialFolder: the chooser starts in its folder, and a
    // chooser for saving offers its name.
    std::string mInitialFile;
    // Wildcard patterns separated by ';' ("*.xml", "*").
    std::string mPatterns = "*";
    // Saving (asks before overwriting an existing file) rather than opening an existing file.
    bool mForSaving = false;
    // Choosing a folder to open rather than a file (not with mForSaving).
    bool mForFolder = false;
};

// The answer of a file chooser: the chosen file's full path, nothing when it was cancelled.
using FileChosen = std::function<void(std::optional<std::string>)>;

// A file chooser that a widget has open: JUCE's chooser (the system's where JUCE finds one),
// shown without a loop of its own, answered on the message thread. The widget (the owner) keeps
// one of these as a member, for as long as the answer may come. The chooser goes at once, with
// the prompts it opened over itself (its "New Folder" prompt, its question before a file is
// overwritten), and no answer is given, when the holder goes or is closed, and when the owner
// can no longer be seen: the editor closes (its components are hidden and kept for its next
// opening), or its host hides or minimises the window it lives in. One chooser at a time:
// opening one closes the one open. The answer comes on a message of its own, once the chooser's
// window has gone: what it opens (a notice, another chooser) shows alone. Message thread only.
class FileChooserHolder
{
public:
    explicit FileChooserHolder(juce::Component& owner);
    ~FileChooserHolder();
    FileChooserHolder(const FileChooserHolder&) = delete;
    FileChooserHolder& operator=(const FileChooserHolder&) = delete;

    // Shows the chooser and returns; `done` gets the answer unless the chooser is closed first.
    // `done` may open another chooser, or let the holder go.
    void Open(const FileChooserRequest& request, FileChosen done);
    // Closes the chooser open, unanswered.
    void Close();

private:
    class OwnerWatch;

    juce::Component& mOwner;
    std::unique_ptr<juce::FileChooser> mChooser;
    // JUCE's chooser window while it shows (none for the system's chooser, another program).
    juce::Component::SafePointer<juce::Component> mWindow;
    // Listens to the owner and the components it lives in while a chooser shows.
    std::unique_ptr<OwnerWatch> mWatch;
    // Counts the choosers opened and closed: an answer on its way is given only while its
    // chooser's count is the current one and the holder is there (mAlive).
    uint64_t mGeneration = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// A modal dialog as a runner sees it.
class IModalDialog
{
public:
    // The result of a dialog whose window was closed (close button, Escape): no button's index.
    static constexpr int kDismissed = -1;

    virtual ~IModalDialog() = default;
    // Shows the dialog in a window of its own and runs the modal loop until it closes.
    virtual int RunModalWindow() = 0;
    // Where a scripted runner finds the buttons and entries.
    virtual juce::Component& GetDialogComponent() = 0;
    // The result the dialog closed with since RunDialog began, if it closed.
    virtual std::optional<int> GetCloseResult() const = 0;
};

class IMenuRunner
{
public:
    virtual ~IMenuRunner() = default;
    // Shows the menu (attached to `target` when not null) and returns the chosen item's id, or
    // 0 when none was chosen.
    virtual int Run(const MenuDescription& menu, juce::Component* target) = 0;
    // Runs the dialog until it closes; its result. The dialog's own window by default.
    virtual int RunDialog(IModalDialog& dialog) { return dialog.RunModalWindow(); }
    // Shows a file chooser held by `holder` and returns; `done` gets its answer (see
    // FileChooserHolder). JUCE's chooser by default; a scripted runner may answer at once.
    virtual void ChooseFile(const FileChooserRequest& request, FileChooserHolder& holder,
                            FileChosen done);
};

// The product's runner: a modal juce::PopupMenu.
class JuceMenuRunner : public IMenuRunner
{
public:
    int Run(const MenuDescription& menu, juce::Component* target) override;
};

// The juce::PopupMenu of a description (UTF-8 texts).
juce::PopupMenu BuildPopupMenu(const MenuDescription& menu);

// Shows the menu through the runner in place (the JUCE one unless a test replaced it).
int RunMenu(const MenuDescription& menu, juce::Component* target);
// Runs the dialog through the runner in place (its own window unless a test replaced it).
int RunDialog(IModalDialog& dialog);
// Shows a file chooser through the runner in place, held by `holder`; `done` gets its answer.
void ChooseFile(const FileChooserRequest& request, FileChooserHolder& holder, FileChosen done);

// Puts a runner in place for its own lifetime, then restores the previous one.
class ScopedMenuRunner
{
public:
    explicit ScopedMenuRunner(IMenuRunner& runner);
    ~ScopedMenuRunner();
    ScopedMenuRunner(const ScopedMenuRunner&) = delete;
    ScopedMenuRunner& operator=(const ScopedMenuRunner&) = delete;

private:
    IMenuRunner* mPrevious;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
