#pragma once
// The main window's title as window managers and window tools read it today: the EWMH property
// "_NET_WM_NAME" (UTF-8), beside the older WM_NAME that JUCE sets. Written through an X
// connection of its own, closed again at once.
//
// Message thread.

#include <juce_core/juce_core.h>

namespace Meridane {
namespace Standalone {

// Sets "_NET_WM_NAME" of the native window (juce::Component::getWindowHandle) to inTitle. False
// without an X display or a window.
bool SetNetWmName(void* inNativeWindow, const juce::String& inTitle);

}  // namespace Standalone
}  // namespace Meridane
