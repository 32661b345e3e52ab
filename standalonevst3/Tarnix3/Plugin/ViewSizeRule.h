#pragma once
// The main window's size for an editor view's rectangle: the view's width, and its height plus
// the title bar above it; on a display scaled above 1.001 both are divided by the scale (in
// single precision, truncated). A 900 × 600 view with a 30-pixel title bar at scale 1.5 gives
// a window of 600 × 420.

namespace Meridane {
namespace Standalone {

struct WindowSize
{
    int mWidth;
    int mHeight;
};

WindowSize ViewToWindowSize(int inLeft, int inTop, int inRight, int inBottom, int inTitleBarHeight,
                            float inDisplayScale);

}  // namespace Standalone
}  // namespace Meridane
