#pragma once
// The editor side of the headless host: what a Linux VST3 host gives a plug-in's view.
//
// - The run loop is the headless host's (HeadlessRunLoop), with the window's X connection as
//   the host's own descriptor.
// - EditorWindow: an X top-level window of its own X connection that holds a view. Its frame
//   (IPlugFrame, which also answers the run loop) resizes the window when the view asks
//   (resizeView, recorded), then tells the view (onSize). Screenshot reads the window's
//   pixels (XGetImage) and writes them as a PNG picture with JUCE's writer.
// X errors of the whole process (the plug-in's included) are counted, as a host would notice
// them; the count replaces Xlib's default handler, which would end the process. A bare virtual
// display is first made to look like a desktop's (PrepareDisplay).
//
//   EditorWindow window;
//   window.Open(view);                        // setFrame, attached("X11EmbedWindowID")
//   window.RunLoop().RunFor(std::chrono::milliseconds(300));
//   window.Screenshot("build/screenshots/editor.png");
//   window.Close();                           // removed, setFrame(nullptr)
//
// One thread (the host's UI thread); needs a DISPLAY.

#include "HeadlessRunLoop.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace juce {
class Image;
}

namespace TarnixTest {

class EditorWindow : public Steinberg::IPlugFrame
{
public:
    EditorWindow();
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // Makes the display look like a desktop's to the plug-in (once per process; the first
    // window does it): counts X errors from then on, and interns the window-manager atoms a
    // window manager would have made, whose absence from a bare virtual display makes JUCE's
    // probes X errors. Call it before the plug-in's toolkit opens its connection. False
    // without a display.
    static bool PrepareDisplay();
    // The process's X errors so far (every Xlib connection of the process).
    static int GetXErrorCount();

    // Creates the window at the view's size, maps it, gives the view this frame and attaches
    // it ("X11EmbedWindowID"). False with a reason. The view is held until Close.
    bool Open(Steinberg::IPlugView* view, std::string& error);
    // removed(), setFrame(nullptr), the window destroyed; the view is released. The result of
    // removed().
    Steinberg::tresult Close();
    bool IsOpen() const { return mView; }

    HeadlessRunLoop& RunLoop() { return mRunLoop; }
    unsigned long GetWindowId() const { return mWindow; }
    // The window's size as the X server has it.
    bool GetWindowSize(int& width, int& height);
    // What the view asked through resizeView, in order.
    const std::vector<Steinberg::ViewRect>& GetResizeRequests() const { return mResizes; }

    // The window's pixels (children included) as an RGB image, cut to the screen; a null image
    // when unreadable.
    juce::Image Capture();
    // Capture written as a PNG picture (its folder created); false when it cannot be.
    bool Screenshot(const std::string& path);
    // One pixel of the window as 0xRRGGBB; false outside it.
    bool GetPixel(int x, int y, std::uint32_t& rgb);
    // Serves the run loop until the view has painted its middle (no longer the window's black),
    // as a host waits for the first frame; false when nothing showed within the timeout.
    bool WaitUntilShown(std::chrono::milliseconds timeout);
    // The screen position of a point of the window (for pointer tools such as xdotool).
    bool WindowToScreen(int x, int y, int& screenX, int& screenY);
    // Runs a command line (through /bin/sh) while serving the run loop, as the host's UI goes
    // on while a user acts; true when it ran and exited with 0.
    bool RunTool(const std::string& commandLine,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(10000));

    // IPlugFrame
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
    void DrainEvents();

    struct Connection;
    std::unique_ptr<Connection> mConnection;
    unsigned long mWindow = 0;
    Steinberg::IPtr<Steinberg::IPlugView> mView;
    HeadlessRunLoop mRunLoop;
    std::vector<Steinberg::ViewRect> mResizes;
};

// The screen's pixels in the given area (screen coordinates, cut to the screen) as every window
// on it shows them: a popup menu of a view, say. Any thread: it reads through a display
// connection of its own, so it works while the editor's thread is in a menu's modal loop.
juce::Image CaptureScreen(int x, int y, int width, int height);

// Where the tests that paint the skin write their pictures: <build>/screenshots/<name>.
std::string ScreenshotPath(const std::string& name);

}  // namespace TarnixTest
