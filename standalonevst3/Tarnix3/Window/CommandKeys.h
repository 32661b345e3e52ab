#pragma once
// A keyboard shortcut of the program that works wherever the pointer is. The plug-in's editor is
// a window of another X connection embedded in the main window, and while the pointer is over it
// X gives it the keys: Ctrl+',' would never reach the main window's commands. CommandKeyGrab
// grabs one Ctrl+<key> combination on the main window through an X connection of its own, reads
// that connection every 20 ms and calls its callback for each press; every other key still goes
// where X sends it.
//
// Message thread only (construction, the timer, destruction).

#include <juce_events/juce_events.h>

#include <functional>

namespace Meridane {
namespace Standalone {

class CommandKeyGrab : private juce::Timer
{
public:
    static constexpr int kPollIntervalMs = 20;

    // Grabs Ctrl+`inCharacter` (an ASCII key, with or without Caps Lock and Num Lock) on the
    // native window (juce::Component::getWindowHandle). Without an X display or a window it
    // grabs nothing and IsActive is false.
    CommandKeyGrab(void* inNativeWindow, char inCharacter, std::function<void()> inOnPress);
    // Closes the connection, which ends the grab.
    ~CommandKeyGrab() override;

    bool IsActive() const { return mDisplay != nullptr; }

private:
    void timerCallback() override;

    void* mDisplay = nullptr;
    std::function<void()> mOnPress;
};

}  // namespace Standalone
}  // namespace Meridane
