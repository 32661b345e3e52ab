/*
 * Finds the named resolution in the builder's list and compares its size with the room on the
 * display under the root's centre, both in physical pixels.
 */
#include "jucemeridanelib/declarativeui/builder/ScreenRoom.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

bool ResolutionFitsScreen(const UIBuilder& builder, const std::string& name)
{
    const std::shared_ptr<const IDisplays> displays = builder.GetDisplays();
    // Without a root, the display at the origin is used.
    const SmartComponent* root = builder.GetRootComponent();
    const DisplayArea display = displays->GetDisplayAt(
        root != nullptr ? root->localPointToGlobal(root->getLocalBounds().getCentre())
                        : juce::Point<int>());
    const WindowFrameMetrics frame = displays->GetWindowFrame();
    const double maxWidth = display.mUserArea.getWidth() * display.mScale;
    // The frame is taken off before scaling: height 1080, border 4 and caption 23 at scale 1.5
    // leave 1049 * 1.5 = 1573.5.
    const double maxHeight =
        (display.mUserArea.getHeight() - 2 * frame.mPaddedBorderWidth - frame.mCaptionHeight) *
        display.mScale;
    for (const Resolution& resolution : builder.GetResolutionNames())
        if (resolution.mName == name)
            return resolution.mW <= maxWidth && resolution.mH <= maxHeight;
    return false;
}

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
