#pragma once
// KeyboardFocus: how the editor's X11 window takes the keyboard from the host's window.
//
// Under a window manager the host's top-level window holds the X keyboard focus, and a click
// inside the embedded editor leaves it there (the window manager focuses its client on the
// click), so JUCE never sees its window focused and a text field clicked never becomes the
// focused component: typed keys reach nothing. ClickFocus, a mouse listener over the whole view,
// mends that on the release of a click on a component that wants the keyboard (a text field, a
// name box): when the X focus is outside the editor's window, it moves it there
// (XSetInputFocus, reverting to the parent: the host gets the keys back when the editor goes),
// then lets the clicked component take the keyboard focus again. A click that opened a name
// field (a list's " + ") gives the keys to the field's text editor: to the one that took them
// already, not to a parent that also takes keys (a scrolling view), and not to the field's
// box, which leaves editing when it takes the keyboard itself. When the window's focus then
// comes back (X tells it a moment later), JUCE gives the keyboard to the component that had it
// before the window manager's turn: within kRestoreWindowMs of the click, the first such move
// to another component of the view is undone once. Clicks on other controls (knobs, switches)
// leave the host's focus alone, so its own keys keep working.
//
// Host's UI thread (JUCE's message thread) only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace Meridane {
namespace WrapperLib {

// Moves the X keyboard focus to `window` unless it or one of its children holds it already;
// true when it moved it. Opens one X connection of its own on first use (kept for the process).
bool TakeX11KeyboardFocus(unsigned long window);

class ClickFocus : public juce::MouseListener, public juce::FocusChangeListener
{
public:
    static constexpr juce::uint32 kRestoreWindowMs = 1000;

    // view: the component whose window is the editor's (not owned; outlives the listener).
    explicit ClickFocus(juce::Component& view);
    ~ClickFocus() override;
    ClickFocus(const ClickFocus&) = delete;
    ClickFocus& operator=(const ClickFocus&) = delete;

    void mouseUp(const juce::MouseEvent& event) override;
    void globalFocusChanged(juce::Component* focused) override;

private:
    juce::Component& mView;
    juce::Component::SafePointer<juce::Component> mTaker;
    juce::uint32 mClickTime = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
