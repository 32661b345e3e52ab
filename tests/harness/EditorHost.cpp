/*
 * Puts a plug-in view into a real X window, serves it while a test runs, and reads back the pixels
 * that the server shows. An EditorWindow talks to the server through the connection made at its
 * construction, and mWindow being 0 is the shared sign that there is nothing to read, resize or
 * translate. Open has to succeed first; the waiting calls then turn mRunLoop, so the view's
 * handlers and timers run while a condition is checked. Window and screen captures share one
 * conversion from X pixels to a JUCE image.
 */
#include "EditorHost.h"

#include <juce_graphics/juce_graphics.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>

// POSIX leaves this declaration to the program. RunTool passes it on, so the tools it starts see
// the same DISPLAY.
extern char** environ;

using namespace Steinberg;

namespace TarnixTest {

namespace {

// Atomic because Xlib calls the handler on the thread using the failing connection, and
// CaptureScreen may run on another thread than the window's.
std::atomic<int> sXErrors{0};

int CountXError(Display*, XErrorEvent*)
{
    // Only the count is kept. Xlib ignores the return value; returning at all is what lets the
    // process go on.
    ++sXErrors;
    return 0;
}

// The window-manager atoms that JUCE asks about (only when they exist, the X way of asking
// whether a window manager supports a feature): a desktop's window manager has made them.
const char* const kWindowManagerAtoms[] = {"WM_CHANGE_STATE",
                                           "WM_DELETE_WINDOW",
                                           "WM_PROTOCOLS",
                                           "WM_STATE",
                                           "WM_TAKE_FOCUS",
                                           "KWM_WIN_DECORATION",
                                           "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE",
                                           "_MOTIF_WM_HINTS",
                                           "_NET_FRAME_EXTENTS",
                                           "_NET_WM_ALLOWED_ACTIONS",
                                           "_NET_WM_ICON",
                                           "_NET_WM_PING",
                                           "_NET_WM_STATE",
                                           "_NET_WM_STATE_FULLSCREEN",
                                           "_NET_WM_STATE_HIDDEN",
                                           "_NET_WM_STATE_MAXIMIZED_HORZ",
                                           "_NET_WM_STATE_MAXIMIZED_VERT",
                                           "_NET_WM_WINDOW_TYPE",
                                           "_NET_WM_WINDOW_TYPE_COMBO",
                                           "_NET_WM_WINDOW_TYPE_NORMAL",
                                           "_NET_WORKAREA",
                                           "_WIN_HINTS",
                                           "_XSETTINGS_SETTINGS"};

}  // namespace

// --- EditorWindow -------------------------------------------------------------------------------

struct EditorWindow::Connection
{
    Connection()
    {
        // Comes before the connection is opened, so the error handler already covers its first
        // request. mDisplay stays null without a display, which Open reports.
        PrepareDisplay();
        mDisplay = XOpenDisplay(nullptr);
    }
    ~Connection()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    Display* mDisplay = nullptr;
};

EditorWindow::EditorWindow() : mConnection(std::make_unique<Connection>()) {}

EditorWindow::~EditorWindow()
{
    // Closed here because the members, the connection among them, are destroyed only after this
    // body, and Close still needs them.
    if (mView)
        Close();
}

bool EditorWindow::PrepareDisplay()
{
    // The static initialiser runs once, even with several threads calling, and its answer stays:
    // after a false, a display that appears later is not noticed.
    static const bool prepared = [] {
        XSetErrorHandler(CountXError);
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return false;
        for (const char* name : kWindowManagerAtoms)
            XInternAtom(display, name, False);
        // Kept open: a server whose last client leaves starts afresh, without the atoms.
        XSync(display, False);
        return true;
    }();
    return prepared;
}

int EditorWindow::GetXErrorCount()
{
    return sXErrors.load();
}

bool EditorWindow::Open(IPlugView* view, std::string& error)
{
    Display* display = mConnection->mDisplay;
    if (display == nullptr)
    {
        error = "no X display";
        return false;
    }
    if (view == nullptr ||
        view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultOk)
    {
        error = "the view does not take an X window";
        return false;
    }
    ViewRect size;
    if (view->getSize(&size) != kResultOk)
        size = ViewRect(0, 0, 400, 300);
    // X refuses a window with a zero side, so an empty rectangle from the view becomes 1 by 1.
    const int width = std::max(1, size.getWidth());
    const int height = std::max(1, size.getHeight());
    const int screen = DefaultScreen(display);
    mWindow = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                  BlackPixel(display, screen), BlackPixel(display, screen));
    // Selected before mapping: MapNotify goes only to clients that have already asked for it, and
    // the loop below would otherwise wait for ever.
    XSelectInput(display, mWindow, StructureNotifyMask);
    XStoreName(display, mWindow, "Vst3HeadlessHost editor");
    XMapWindow(display, mWindow);
    XSync(display, False);
    for (bool mapped = false; !mapped;)
    {
        XEvent event;
        // Blocks without a timeout. Other structure events that arrive first are taken off the
        // queue and dropped.
        XWindowEvent(display, mWindow, StructureNotifyMask, &event);
        mapped = event.type == MapNotify;
    }
    mRunLoop.SetHostDescriptor(ConnectionNumber(display), [this] { DrainEvents(); });

    // Set before setFrame and attached, because resizeView refuses any view but mView, and a view
    // may ask for a new size while it attaches.
    mView = view;
    view->setFrame(this);
    if (view->attached(reinterpret_cast<void*>(mWindow), kPlatformTypeX11EmbedWindowID) !=
        kResultOk)
    {
        error = "the view refuses to attach";
        // Undoes the steps above, so that IsOpen is false again and the calls that test mWindow
        // fail early.
        view->setFrame(nullptr);
        mView = nullptr;
        XDestroyWindow(display, mWindow);
        mWindow = 0;
        return false;
    }
    return true;
}

tresult EditorWindow::Close()
{
    if (!mView)
        return kResultFalse;
    // The view leaves while its parent window still exists. Destroying the parent first would
    // destroy the view's child windows too, and its later requests on them would count as X
    // errors.
    const tresult result = mView->removed();
    mView->setFrame(nullptr);
    mView = nullptr;
    if (mWindow != 0)
    {
        XDestroyWindow(mConnection->mDisplay, mWindow);
        // Sends the buffered destroy request and waits for the server, so an error it causes is
        // counted before Close returns.
        XSync(mConnection->mDisplay, False);
        mWindow = 0;
    }
    mRunLoop.SetHostDescriptor(-1, nullptr);
    return result;
}

void EditorWindow::DrainEvents()
{
    Display* display = mConnection->mDisplay;
    // The events themselves are not used, but they must be read: unread data keeps the descriptor
    // readable, and each poll of the run loop would then return at once instead of waiting.
    while (display != nullptr && XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
    }
}

bool EditorWindow::GetWindowSize(int& width, int& height)
{
    XWindowAttributes attributes;
    if (mWindow == 0 || !XGetWindowAttributes(mConnection->mDisplay, mWindow, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

tresult PLUGIN_API EditorWindow::resizeView(IPlugView* view, ViewRect* newSize)
{
    // A refused request is not recorded, so GetResizeRequests holds only what was carried out for
    // the held view.
    if (view == nullptr || newSize == nullptr || view != mView || mWindow == 0)
        return kInvalidArgument;
    mResizes.push_back(*newSize);
    XResizeWindow(mConnection->mDisplay, mWindow,
                  static_cast<unsigned>(std::max(1, newSize->getWidth())),
                  static_cast<unsigned>(std::max(1, newSize->getHeight())));
    // The server has the new size before onSize, so a view that looks at its parent window there
    // finds the size it is told.
    XSync(mConnection->mDisplay, False);
    view->onSize(newSize);
    return kResultTrue;
}

tresult PLUGIN_API EditorWindow::queryInterface(const TUID queriedIid, void** obj)
{
    // The frame answers for itself, but a query for the run loop gets the member mRunLoop. Both
    // live as long as this window, whatever the view does with their reference counts.
    QUERY_INTERFACE(queriedIid, obj, FUnknown::iid, IPlugFrame)
    QUERY_INTERFACE(queriedIid, obj, IPlugFrame::iid, IPlugFrame)
    if (FUnknownPrivate::iidEqual(queriedIid, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(&mRunLoop);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

namespace {

// The pixels of `area` of a window (or the root window: the screen) as an RGB image.
juce::Image ReadPixels(Display* display, Window window, const juce::Rectangle<int>& area)
{
    // The area must lie inside the drawable, since XGetImage fails with an X error otherwise; the
    // callers cut it first.
    if (area.isEmpty())
        return {};
    XImage* image =
        XGetImage(display, window, area.getX(), area.getY(), static_cast<unsigned>(area.getWidth()),
                  static_cast<unsigned>(area.getHeight()), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    juce::Image result(juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData pixels(result, juce::Image::BitmapData::writeOnly);
        // The position of a mask's lowest set bit. With a red mask of 0xFF0000 the shift is 16, so
        // the pixel 0x336699 gives red 0x33. The test for a zero mask keeps the loop from running
        // for ever.
        const auto shiftOf = [](unsigned long mask) {
            int shift = 0;
            while (mask != 0 && (mask & 1u) == 0)
            {
                mask >>= 1;
                ++shift;
            }
            return shift;
        };
        const int red = shiftOf(image->red_mask);
        const int green = shiftOf(image->green_mask);
        const int blue = shiftOf(image->blue_mask);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const unsigned long value = XGetPixel(image, x, y);
                pixels.setPixelColour(
                    x, y,
                    juce::Colour(static_cast<juce::uint8>((value & image->red_mask) >> red),
                                 static_cast<juce::uint8>((value & image->green_mask) >> green),
                                 static_cast<juce::uint8>((value & image->blue_mask) >> blue)));
            }
    }
    XDestroyImage(image);
    return result;
}

}  // namespace

juce::Image EditorWindow::Capture()
{
    int width = 0;
    int height = 0;
    if (!GetWindowSize(width, height))
        return {};
    Display* display = mConnection->mDisplay;
    // Only what the screen shows can be read: a window larger than the screen is cut.
    int left = 0;
    int top = 0;
    if (WindowToScreen(0, 0, left, top))
    {
        // On a screen 1280 wide, a window 400 wide with its left edge at 1000 is read only 280
        // wide.
        width = std::min(width, DisplayWidth(display, DefaultScreen(display)) - left);
        height = std::min(height, DisplayHeight(display, DefaultScreen(display)) - top);
    }
    if (width <= 0 || height <= 0)
        return {};
    return ReadPixels(display, mWindow, {0, 0, width, height});
}

bool EditorWindow::GetPixel(int x, int y, std::uint32_t& rgb)
{
    int width = 0;
    int height = 0;
    // Checked against the server's current size, so a point outside gives false rather than an X
    // error. Coordinates start at 0, so x equal to width is already outside.
    if (!GetWindowSize(width, height) || x < 0 || y < 0 || x >= width || y >= height)
        return false;
    XImage* image = XGetImage(mConnection->mDisplay, mWindow, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const unsigned long value = XGetPixel(image, 0, 0);
    // Shifts mask and value together until the mask's lowest bit is bit 0, then keeps eight bits.
    // The three channels are packed in fixed places, so the result does not depend on the server's
    // pixel layout.
    const auto channel = [value](unsigned long mask) {
        unsigned long bits = value & mask;
        while (mask != 0 && (mask & 1u) == 0)
        {
            mask >>= 1;
            bits >>= 1;
        }
        return static_cast<std::uint32_t>(bits & 0xFFu);
    };
    rgb = (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) |
          channel(image->blue_mask);
    XDestroyImage(image);
    return true;
}

bool EditorWindow::WaitUntilShown(std::chrono::milliseconds timeout)
{
    int width = 0;
    int height = 0;
    if (!GetWindowSize(width, height))
        return false;
    // The point is fixed from the size at the call, even if the view resizes meanwhile. A view
    // whose middle is meant to be black looks unpainted and runs into the timeout.
    return mRunLoop.RunUntil(
        [&] {
            std::uint32_t rgb = 0;
            return GetPixel(width / 2, height / 2, rgb) && rgb != 0;
        },
        timeout);
}

bool EditorWindow::Screenshot(const std::string& path)
{
    const juce::Image image = Capture();
    if (!image.isValid())
        return false;
    std::error_code error;
    // A failure here is not reported by itself; it shows when the stream below cannot be opened.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const juce::File file(path);
    // JUCE's file stream writes at the end of an existing file, so an old picture has to go first
    // or the new one would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream(image, stream);
}

bool EditorWindow::WindowToScreen(int x, int y, int& screenX, int& screenY)
{
    if (mWindow == 0)
        return false;
    Display* display = mConnection->mDisplay;
    Window child = 0;
    return XTranslateCoordinates(display, mWindow, DefaultRootWindow(display), x, y, &screenX,
                                 &screenY, &child) != 0;
}

bool EditorWindow::RunTool(const std::string& commandLine, std::chrono::milliseconds timeout)
{
    const char* arguments[] = {"/bin/sh", "-c", commandLine.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(arguments),
                    environ) != 0)
        return false;
    int status = 0;
    // WNOHANG makes waitpid answer 0 while the child runs, so the loop keeps turning. Once it
    // returns the child's id the child is reaped, and RunUntil does not ask again after a true
    // answer.
    const bool ended =
        mRunLoop.RunUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, timeout);
    if (!ended)
    {
        kill(child, SIGKILL);
        // Collects the killed child, so no zombie process stays behind.
        waitpid(child, &status, 0);
        return false;
    }
    // Death by a signal is not an exit, so it counts as failure too.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

juce::Image CaptureScreen(int x, int y, int width, int height)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    const juce::Rectangle<int> screen(DisplayWidth(display, DefaultScreen(display)),
                                      DisplayHeight(display, DefaultScreen(display)));
    // On a 1280 by 720 screen, a request for 200 by 100 at (1200, 700) gives an 80 by 20 image. An
    // area wholly off the screen gives a null image. The pixels are copied, so the image outlives
    // the connection.
    juce::Image image =
        ReadPixels(display, DefaultRootWindow(display),
                   juce::Rectangle<int>(x, y, width, height).getIntersection(screen));
    XCloseDisplay(display);
    return image;
}

std::string ScreenshotPath(const std::string& name)
{
    // Only joins the path; Screenshot creates the folder when it writes.
    return std::string(TARNIX_SCREENSHOT_DIR) + "/" + name;
}

}  // namespace TarnixTest
