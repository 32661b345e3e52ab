/*
 * Opens a private X connection, grabs the key on the given window and serves the connection from
 * JUCE's event loop until destruction. mDisplay is set only after the grab requests, so null means
 * that the destructor has nothing to undo.
 */
#include "standalonevst3/Tarnix3/Window/CommandKeys.h"

#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <initializer_list>

namespace Meridane {
namespace Standalone {

namespace {

::Display* DisplayOf(void* inDisplay)
{
    return static_cast<::Display*>(inDisplay);
}

}  // namespace

CommandKeyGrab::CommandKeyGrab(void* inNativeWindow, char inCharacter,
                               std::function<void()> inOnPress)
    : mOnPress(std::move(inOnPress))
{
    const auto window = static_cast<::Window>(reinterpret_cast<std::uintptr_t>(inNativeWindow));
    if (window == 0)
        return;
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    // Latin-1 key symbols are their characters.
    const KeyCode code = XKeysymToKeycode(display, static_cast<KeySym>(inCharacter));
    // Key code 0 means that no key gives this symbol; to XGrabKey it would be AnyKey and take
    // every Ctrl combination.
    if (code == 0)
    {
        XCloseDisplay(display);
        return;
    }
    // A grab matches the modifiers exactly, so each state of the two locks needs its own.
    for (const unsigned int locks :
         {0u, static_cast<unsigned int>(LockMask), static_cast<unsigned int>(Mod2Mask),
          static_cast<unsigned int>(LockMask | Mod2Mask)})
        XGrabKey(display, code, ControlMask | locks, window, False, GrabModeAsync, GrabModeAsync);
    XFlush(display);
    mDisplay = display;
    juce::LinuxEventLoop::registerFdCallback(ConnectionNumber(display),
                                             [this](int) { ReadEvents(); });
}

CommandKeyGrab::~CommandKeyGrab()
{
    if (mDisplay == nullptr)
        return;
    // Must precede the close: it reads the display, and the callback uses it.
    juce::LinuxEventLoop::unregisterFdCallback(ConnectionNumber(DisplayOf(mDisplay)));
    XCloseDisplay(DisplayOf(mDisplay));
}

void CommandKeyGrab::ReadEvents()
{
    ::Display* display = DisplayOf(mDisplay);
    int presses = 0;
    // Empties Xlib's own queue too; events already read into it would not make the descriptor
    // readable again.
    while (XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        presses += event.type == KeyPress ? 1 : 0;
    }
    // The callback may run a modal loop, which serves this connection again: the queue is empty
    // by then.
    for (int i = 0; i < presses && mOnPress; ++i)
        mOnPress();
}

}  // namespace Standalone
}  // namespace Meridane
