#pragma once
// The window a MeridaneDialog runs in while ShowModal lasts: a juce::DialogWindow on the desktop
// with the skin's window background, its title bar drawn by the look and feel (title from x = 6,
// no icon), Escape triggering the close button, and always on top unless the process is a
// stand-alone JUCE application (in a plug-in host it must stay above the host's windows).
//
// Closing it by its close button or Escape ends its modal state with IModalDialog::kDismissed
// (a value no button gives), then hides it and its content.
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Meridane {
namespace JuceMeridaneLib {

class TempDialog : public juce::DialogWindow
{
public:
    static constexpr int kTitleX = 6;

    // `scale`: the window's desktop scale (JUCE draws it and its content that much larger).
    TempDialog(const juce::String& title, juce::Colour background, float scale = 1.0f);

    // Each time the window becomes the active one while the keyboard focus is not inside
    // `target`, `target` takes it (JUCE hands it on to its first child that wants it). A window
    // gets the system's focus only some time after it shows; until then no component of it can
    // hold the keyboard focus, and on activation JUCE would give it to the window itself.
    void SetFocusTarget(juce::Component* target) { mFocusTarget = target; }

    void activeWindowStatusChanged() override;
    void closeButtonPressed() override;
    bool escapeKeyPressed() override;
    void paint(juce::Graphics& g) override;

private:
    juce::Component::SafePointer<juce::Component> mFocusTarget;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
