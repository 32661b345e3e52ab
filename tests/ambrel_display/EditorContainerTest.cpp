// The wrapped plug-in's editor in an X11 view container, as an AAX-style host on Linux gives
// one: a window of the host's on a (virtual) display. The editor becomes a child window of the
// container at the size the GUI reports, its resize requests reach the container, it paints
// with its run loop served by the GUI's periodic TimerWakeup alone, and it leaves the window
// when the host takes the container away. On a display without a window manager it sends no
// request the server refuses, and the host's X error handler stays the host's.
#include "AaxTestHost.h"
#include "AmbrelTestFolders.h"

#include <gtest/gtest.h>

// After the test framework: Xlib's macros (None, Bool, ...) would clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

using namespace Aax;
using namespace TarnixTest;

namespace {

const std::string kBundle = TARNIX_PRODUCT_BUNDLE;

// The X errors the process received: the host's handler records them where Xlib's default one
// would end the host.
std::vector<std::string> sXErrors;

int RecordXError(Display* inDisplay, XErrorEvent* inError)
{
    char text[256] = {};
    XGetErrorText(inDisplay, inError->error_code, text, sizeof(text));
    sXErrors.push_back(std::string(text) + " (request " + std::to_string(inError->request_code) +
                       "." + std::to_string(inError->minor_code) + ", resource " +
                       std::to_string(inError->resourceid) + ")");
    return 0;
}

// The host's window on its own X connection. The host's error handler stands in for Xlib's
// default one, which ends the process at the first error: an editor that sends a request the
// server refuses (a bare virtual display has no window manager and none of its atoms) would
// end a host that keeps the default.
class HostWindow
{
public:
    HostWindow(int inWidth, int inHeight)
    {
        XSetErrorHandler(RecordXError);
        mDisplay = XOpenDisplay(nullptr);
        if (mDisplay == nullptr)
            return;
        mWindow = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0,
                                      static_cast<unsigned>(inWidth),
                                      static_cast<unsigned>(inHeight), 0, 0, 0);
        XMapWindow(mDisplay, mWindow);
        XSync(mDisplay, False);
    }
    ~HostWindow()
    {
        if (mDisplay == nullptr)
            return;
        XDestroyWindow(mDisplay, mWindow);
        XCloseDisplay(mDisplay);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }
    // As a host fits its window to the view size the GUI reports.
    void Resize(int inWidth, int inHeight)
    {
        XResizeWindow(mDisplay, mWindow, static_cast<unsigned>(inWidth),
                      static_cast<unsigned>(inHeight));
        XSync(mDisplay, False);
    }
    void* Native() const { return reinterpret_cast<void*>(mWindow); }
    void* GetDisplay() const { return mDisplay; }

    struct Child
    {
        Window mWindow = 0;
        int mWidth = 0;
        int mHeight = 0;
        bool mMapped = false;
    };
    // The window's children as the X server has them now.
    std::vector<Child> Children() const
    {
        XSync(mDisplay, False);
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<Child> found;
        if (XQueryTree(mDisplay, mWindow, &root, &parent, &children, &count) == 0)
            return found;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(mDisplay, children[i], &attributes) != 0)
                found.push_back({children[i], attributes.width, attributes.height,
                                 attributes.map_state == IsViewable});
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // The colour of a pixel of a window (0 where nothing was painted), as the server has it.
    unsigned long Pixel(Window inWindow, int inX, int inY) const
    {
        XImage* image = XGetImage(mDisplay, inWindow, inX, inY, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFFul;
        XDestroyImage(image);
        return pixel;
    }

private:
    Display* mDisplay = nullptr;
    Window mWindow = 0;
};

// Fires the GUI's timer every 20 ms, as the host does, until `done` holds or `timeout` passed.
bool WakeUntil(AaxTestInstance& ioInstance, const std::function<bool()>& done,
               std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end)
    {
        ioInstance.Gui().TimerWakeup();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

TEST(AmbrelEditorTest, TheX11ContainerReceivesTheEditorAndItsResizeRequests)
{
    AmbrelTestFolders folders;
    folders.InstallForWrapper(kBundle, "Tarnix3.vst3");
    HostWindow host(640, 480);
    ASSERT_TRUE(host.IsOpen()) << "no X display";

    AaxTestInstance instance;
    FakeViewContainer container;
    container.mType = AAX_eViewContainer_Type_X11;
    container.mNative = host.Native();
    ASSERT_EQ(instance.Gui().SetViewContainer(&container), AAX_SUCCESS);
    XSync(static_cast<Display*>(host.GetDisplay()), False);

    AAX_Point size;
    ASSERT_EQ(instance.Gui().GetViewSize(&size), AAX_SUCCESS);
    const int width = static_cast<int>(size.horz);
    const int height = static_cast<int>(size.vert);
    EXPECT_GE(width, 1280);
    EXPECT_GE(height, 800);
    host.Resize(width, height);

    // The editor's window inside the host's, at the size the GUI reports, shown.
    HostWindow::Child editor;
    EXPECT_TRUE(WakeUntil(
        instance,
        [&] {
            const auto children = host.Children();
            if (children.size() != 1)
                return false;
            editor = children[0];
            return editor.mMapped && editor.mWidth == width && editor.mHeight == height;
        },
        std::chrono::seconds(10)))
        << "children: " << host.Children().size() << ", " << editor.mWidth << " x "
        << editor.mHeight << " for " << width << " x " << height;

    // Painted: the editor's events and timers run in TimerWakeup.
    EXPECT_TRUE(WakeUntil(
        instance, [&] { return host.Pixel(editor.mWindow, width / 2, height / 2) != 0; },
        std::chrono::seconds(10)))
        << "the editor never painted";

    // The editor asked the container for its size.
    ASSERT_FALSE(container.mSizeRequests.empty()) << "no resize request reached the container";
    EXPECT_EQ(static_cast<int>(container.mSizeRequests.back().horz), width);
    EXPECT_EQ(static_cast<int>(container.mSizeRequests.back().vert), height);

    // Taken away: the editor leaves the host's window.
    ASSERT_EQ(instance.Gui().SetViewContainer(nullptr), AAX_SUCCESS);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!host.Children().empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(host.Children().empty());

    EXPECT_EQ(sXErrors, std::vector<std::string>()) << "X errors a host's default handler ends on";
    EXPECT_EQ(XSetErrorHandler(RecordXError), &RecordXError)
        << "the editor replaced the host's error handler";
}
