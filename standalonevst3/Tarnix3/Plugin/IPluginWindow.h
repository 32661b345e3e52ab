#pragma once
// The main window as the hosted plug-in sees it: where its editor view is attached and how the
// window follows the view's size. HostWindow implements it; tests use a double.
//
// Message thread.

namespace Meridane {
namespace Standalone {

class Vst3Plugin;

class IPluginWindow
{
public:
    // The X11 window id the editor view embeds into (0 while the window has no peer).
    virtual unsigned long GetNativeWindowId() = 0;
    // The height of a title bar that the window's size covers above the editor: 0 when the
    // window manager draws the title bar outside the client area (a native title bar), so that
    // the client area is the editor's size.
    virtual int GetClientTitleBarHeight() = 0;
    // The main display's scale factor.
    virtual float GetDisplayScale() = 0;
    virtual void CentreWithSize(int inWidth, int inHeight) = 0;
    // Resizes the window, keeping its position.
    virtual void SetWindowSize(int inWidth, int inHeight) = 0;
    // Makes the window visible, keeps the plug-in for its commands and starts forwarding the
    // plug-in's queued parameter values to its controller every 10 ms.
    virtual void ShowWithPlugin(Vst3Plugin* inPlugin) = 0;

protected:
    ~IPluginWindow() = default;
};

}  // namespace Standalone
}  // namespace Meridane
