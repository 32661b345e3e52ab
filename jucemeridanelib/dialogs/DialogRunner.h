#pragma once
// The one door of the UI to modal dialogs: a dialog hands itself to RunDialog, which returns
// once the dialog has closed, with the index of the button that closed it (or kDismissed).
// In the product the dialog runs in a window of its own with a nested modal loop
// (IModalDialog::RunModalWindow; the UI is built with JUCE_MODAL_LOOPS_PERMITTED=1). Tests put
// a scripted runner in its place for their scope (ScopedDialogRunner): it clicks the dialog's
// buttons and types into its entries without a window, and returns the dialog's close result.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace Meridane {
namespace JuceMeridaneLib {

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

class IDialogRunner
{
public:
    virtual ~IDialogRunner() = default;
    virtual int Run(IModalDialog& dialog) = 0;
};

// Runs the dialog through the runner in place (the dialog's own window unless a test replaced
// it).
int RunDialog(IModalDialog& dialog);

// Puts a runner in place for its own lifetime, then restores the previous one.
class ScopedDialogRunner
{
public:
    explicit ScopedDialogRunner(IDialogRunner& runner);
    ~ScopedDialogRunner();
    ScopedDialogRunner(const ScopedDialogRunner&) = delete;
    ScopedDialogRunner& operator=(const ScopedDialogRunner&) = delete;

private:
    IDialogRunner* mPrevious;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
