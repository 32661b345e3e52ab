#pragma once
// A keyboard shortcut of the program that works wherever the pointer is. The plug-in's editor is
// a window of another X connection embedded in the main window, and while the pointer is over it
// X gives it the keys: Ctrl+',' would never reach the main window's commands. CommandKeyGrab
// grabs one Ctrl+<key> combination on the main window through an X connection of its own, reads
// that connection when the message thread's event loop finds it readable, and calls its callback
// for each press; every other key still goes where X sends it. Nothing wakes while no key comes.
//
// Message thread only (construction, the connection's callback, destruction).

#include <functional>

namespace Meridane {
namespace Standalone {

class CommandKeyGrab
{
public:
    // Grabs Ctrl+`inCharacter` (an ASCII key, with or without Caps Lock and Num Lock) on the
    // native window (juce::Component::getWindowHandle). Without an X display or a window it
    // grabs nothing and IsActive is false.
    CommandKeyGrab(void* inNativeWindow, char inCharacter, std::function<void()> inOnPress);
    // Closes the connection, which ends the grab.
    ~CommandKeyGrab();
    CommandKeyGrab(const CommandKeyGrab&) = delete;
    CommandKeyGrab& operator=(const CommandKeyGrab&) = delete;

    bool IsActive() const { return mDisplay != nullptr; }

private:
    // Reads every event the connection holds, then calls the callback for each press.
    void ReadEvents();

    void* mDisplay = nullptr;
    std::function<void()> mOnPress;
};

}  // namespace Standalone
}  // namespace Meridane
