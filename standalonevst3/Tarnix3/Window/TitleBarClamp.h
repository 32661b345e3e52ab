#pragma once
// Keeps the main window's title bar reachable: when the frame (the client area with the title
// bar of inTitleBarHeight above it) does not lie entirely inside the union of the displays'
// work areas, the window moves so that its title bar starts at the top of the work area of the
// display that holds the window's position; its x never changes.
//
// Pure function over rectangles (any thread); HostWindow::resized applies it.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace Meridane {
namespace Standalone {

// The window's new client position (the unchanged one when nothing needs to move).
// inWorkAreaTopAtPosition: the top of the work area of the display holding the position.
juce::Point<int> ClampTitleBar(const juce::Rectangle<int>& inClientBounds, int inTitleBarHeight,
                               const std::vector<juce::Rectangle<int>>& inWorkAreas,
                               int inWorkAreaTopAtPosition);

}  // namespace Standalone
}  // namespace Meridane
