/*
 * Ties a dialog window's activation, closing and painting to JUCE, with Escape and the close
 * button sharing one path out of the modal state.
 */
#include "jucemeridanelib/dialogs/TempDialog.h"

#include "jucemeridanelib/declarativeui/menus/MenuRunner.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

TempDialog::TempDialog(const juce::String& title, juce::Colour background, float scale)
    : juce::DialogWindow(title, background, true, true, scale)
{
    if (!juce::JUCEApplicationBase::isStandaloneApp())
        setAlwaysOnTop(true);
}

void TempDialog::activeWindowStatusChanged()
{
    juce::DialogWindow::activeWindowStatusChanged();
    juce::Component* target = mFocusTarget.getComponent();
    if (target == nullptr || !isActiveWindow() || !target->isShowing())
        return;
    // Focus already inside the target stays where it is, so a text entry being typed in is not
    // interrupted when the window is activated again.
    juce::Component* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != target && !target->isParentOf(focused))
        target->grabKeyboardFocus();
}

void TempDialog::closeButtonPressed()
{
    // The modal state ends before the window hides, because JUCE cancels a modal component that
    // gets hidden, with result 0, and kDismissed would be lost.
    exitModalState(DeclarativeUI::IModalDialog::kDismissed);
    setVisible(false);
    if (juce::Component* content = getContentComponent())
        content->setVisible(false);
}

bool TempDialog::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}

void TempDialog::paint(juce::Graphics& g)
{
    // ResizableWindow's paint draws the background only; DocumentWindow's would add its own title
    // bar.
    juce::ResizableWindow::paint(g);
    const juce::Rectangle<int> titleArea = getTitleBarArea();
    g.reduceClipRegion(titleArea);
    g.setOrigin(titleArea.getPosition());
    getLookAndFeel().drawDocumentWindowTitleBar(*this, g, titleArea.getWidth(),
                                                titleArea.getHeight(), kTitleX,
                                                std::max(titleArea.getWidth() - 2 * kTitleX, 1),
                                                nullptr, true);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
