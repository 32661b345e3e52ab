/*
 * Rebuilds the window's outer frame from its client area and tests it against the merged work
 * areas, so a frame across two adjoining displays counts as inside.
 */
#include "standalonevst3/Tarnix3/Window/TitleBarClamp.h"

namespace Meridane {
namespace Standalone {

juce::Point<int> ClampTitleBar(const juce::Rectangle<int>& inClientBounds, int inTitleBarHeight,
                               const std::vector<juce::Rectangle<int>>& inWorkAreas,
                               int inWorkAreaTopAtPosition)
{
    const int frameHeight = juce::jmax(0, inClientBounds.getHeight() + inTitleBarHeight);
    const juce::Rectangle<int> frame(inClientBounds.getX(),
                                     inClientBounds.getY() - inTitleBarHeight,
                                     inClientBounds.getWidth(), frameHeight);
    juce::RectangleList<int> union_;
    for (const auto& area : inWorkAreas)
        union_.add(area);
    if (union_.containsRectangle(frame))
        return inClientBounds.getPosition();
    // With a client y of 10 and a title bar of 31 the frame starts at -21; for a work area from 0
    // the result is 31.
    return {inClientBounds.getX(), inWorkAreaTopAtPosition + inTitleBarHeight};
}

}  // namespace Standalone
}  // namespace Meridane
