// A JUCE window's frame timer, as this tree compiles JUCE: it runs while the window has
// something to paint or a frame listener, and stops when it has neither, so that an idle window
// leaves the message thread asleep. A repaint or a new frame listener starts it again: nothing
// asked of an idle window is lost. A paint goes to the X server as it is made, not at the
// timer's next tick, a small area inside the paint's own request (no note of the server's to
// wait for); a display that reports no refresh rate is painted at 60 frames a second. Only a
// window that is not opaque has its areas cleared before it paints them.
// Events that Xlib read ahead of the display's descriptor are served after the callback that
// read them. Making JUCE's desktop starts no child process (it asked gsettings for the theme as
// it was made; now only when the theme is asked for). A window inside another program's window
// counts as minimised while that window is hidden or iconified: it paints nothing and stops its
// frames until it can be seen again; the windows it watches for that are other programs', and
// no X error of its requests about them reaches the process's handler (the host's) when one of
// them is gone. An alert window whose look and feel asks for a semi-transparent window (a box of
// its own shape) is not opaque before it shows. The file chooser's "New Folder" makes the folder
// named in its prompt and goes into it.

// GoogleTest before X11, whose macros (None, Bool) it would otherwise read.
#include <gtest/gtest.h>

// JUCE's X11 types: the display whose descriptor a test serves alone.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_events/native/juce_linux_EventLoopInternal.h>

// After JUCE's X11 types are in.
#include "support/CountingWindow.h"
#include "support/FindButton.h"
#include "support/WindowManager.h"

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::atomic<int> gForks{0};

}  // namespace

// Every fork of this program comes here, to be counted.
extern "C" pid_t fork()
{
    using Fork = pid_t (*)();
    static const auto realFork = reinterpret_cast<Fork>(dlsym(RTLD_NEXT, "fork"));
    ++gForks;
    return realFork();
}

namespace {

using TarnixTest::CountingWindow;
using TarnixTest::FindButton;

int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

class JuceDisplayEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        XSetErrorHandler(IgnoreXError);
        mJuce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { mJuce.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> mJuce;
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new JuceDisplayEnvironment);

Display* JuceDisplay()
{
    return juce::XWindowSystem::getInstance()->getDisplay();
}

// Serves the message thread as a host's run loop does (it sleeps until one of JUCE's
// descriptors is readable) for `ms` or until `done`; returns how often it was woken. With
// `displayOnly` only the X display is served: no message, hence no timer, runs. Its descriptor
// is then served as well when Xlib already holds events (what the event loop does after each of
// its callbacks), for a test that paints outside any callback: the paint's flush reads ahead.
int Serve(int ms, const std::function<bool()>& done = {}, bool displayOnly = false)
{
    const int display = ConnectionNumber(JuceDisplay());
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int wakes = 0;
    while (std::chrono::steady_clock::now() < end && !(done && done()))
    {
        if (displayOnly && XEventsQueued(JuceDisplay(), QueuedAlready) > 0)
        {
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(display);
            continue;
        }
        std::vector<pollfd> fds;
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            if (!displayOnly || fd == display)
                fds.push_back({fd, POLLIN, 0});
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(left.count(), 0))) <= 0)
            continue;
        ++wakes;
        for (const pollfd& fd : fds)
            if ((fd.revents & POLLIN) != 0)
                juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd.fd);
    }
    return wakes;
}

// Shown, painted once, then left alone until its timer has had time to find nothing to do.
void ShowAndSettle(CountingWindow& window)
{
    Serve(2000, [&] { return window.mPaints > 0; });
    Serve(200);
}

TEST(JuceFrameTimer, AnIdleWindowLeavesTheMessageThreadAsleep)
{
    CountingWindow window;
    ShowAndSettle(window);
    ASSERT_GT(window.mPaints, 0);
    // At the display's rate (60 Hz on a virtual display) the timer would wake the thread some
    // 30 times in half a second; what may still come is the X server's own news of the window.
    EXPECT_LT(Serve(500), 10);
}

// A text editor leaves the desktop's pointer poll off (ten round trips to the server a second,
// each waking the thread).
TEST(JuceFrameTimer, AnIdleWindowWithATextEditorLeavesTheMessageThreadAsleep)
{
    CountingWindow window;
    juce::TextEditor editor;
    editor.setBounds(10, 10, 120, 24);
    window.addAndMakeVisible(editor);
    ShowAndSettle(window);
    EXPECT_LT(Serve(2000), 8);
}

TEST(JuceFrameTimer, AnIdleWindowPaintsWhatIsAskedOfItLater)
{
    CountingWindow window;
    ShowAndSettle(window);
    const int painted = window.mPaints;
    window.repaint(10, 10, 20, 20);
    Serve(2000, [&] { return window.mPaints > painted; });
    EXPECT_GT(window.mPaints, painted);
}

// The window paints only when the server has said its previous paint is done: a paint that
// stayed in Xlib's buffer until the next tick would leave the second one undone here, where no
// tick runs.
TEST(JuceFrameTimer, APaintReachesTheServerAsItIsMade)
{
    CountingWindow window;
    ShowAndSettle(window);
    const int painted = window.mPaints;
    juce::ComponentPeer* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    window.repaint();
    peer->performAnyPendingRepaintsNow();
    ASSERT_EQ(window.mPaints, painted + 1);
    Serve(
        2000,
        [&] {
            window.repaint();
            peer->performAnyPendingRepaintsNow();
            return window.mPaints > painted + 1;
        },
        true);
    EXPECT_EQ(window.mPaints, painted + 2);
}

// The colour of one pixel of a window as the X server holds it.
juce::uint32 ServerPixel(juce::ComponentPeer& peer, int x, int y)
{
    juce::XWindowSystemUtilities::ScopedXLock xLock;
    const auto window = reinterpret_cast<::Window>(peer.getNativeHandle());
    XImage* image = XGetImage(JuceDisplay(), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    const auto pixel = static_cast<juce::uint32>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

class PaintedWindow : public CountingWindow
{
public:
    PaintedWindow() { setSize(400, 300); }
    void paint(juce::Graphics& g) override
    {
        ++mPaints;
        g.fillAll(mColour);
    }
    juce::Colour mColour{juce::Colours::darkgrey};
};

// A small area goes to the server inside the paint's own request: the server has no shared
// picture left to read, so the next paint need not wait for its note and follows at once. What
// reaches the window is what was painted, for small areas as for the whole window (which still
// goes through memory shared with the server).
TEST(JuceWindowPaint, SmallAreasReachTheServerWithoutBeingWaitedFor)
{
    PaintedWindow window;
    ShowAndSettle(window);
    juce::ComponentPeer* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    const auto handle = reinterpret_cast<::Window>(peer->getNativeHandle());
    const auto pending = [handle] {
        return juce::XWindowSystem::getInstance()->getNumPaintsPendingForWindow(handle);
    };

    window.mColour = juce::Colour(0xFF2040C0u);
    window.repaint();
    peer->performAnyPendingRepaintsNow();
    Serve(
        2000, [&] { return pending() == 0; }, true);
    ASSERT_EQ(pending(), 0);
    EXPECT_EQ(ServerPixel(*peer, 200, 150), 0x2040C0u);

    const int painted = window.mPaints;
    window.mColour = juce::Colour(0xFFD03010u);
    window.repaint(10, 10, 20, 20);
    peer->performAnyPendingRepaintsNow();
    window.mColour = juce::Colour(0xFF10B050u);
    window.repaint(50, 10, 20, 20);
    peer->performAnyPendingRepaintsNow();
    EXPECT_EQ(window.mPaints, painted + 2);
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(ServerPixel(*peer, 15, 15), 0xD03010u);
    EXPECT_EQ(ServerPixel(*peer, 65, 25), 0x10B050u);
    EXPECT_EQ(ServerPixel(*peer, 200, 150), 0x2040C0u);
}

// Paints white at half strength over whatever its area holds.
class VeiledWindow : public CountingWindow
{
public:
    using CountingWindow::CountingWindow;
    void paint(juce::Graphics& g) override
    {
        ++mPaints;
        g.fillAll(juce::Colours::white.withAlpha(0.5f));
    }
};

// A window paints into a picture that it keeps from one paint to the next. The areas of a window
// that is not opaque are cleared in it before they are painted; an opaque window's are not, since
// such a window paints every pixel of them itself. A veil painted twice shows it: the same grey
// each time where the area was cleared, a lighter one the second time where it was not.
TEST(JuceWindowPaint, OnlyAWindowThatIsNotOpaqueHasItsAreasClearedBeforeItsPaint)
{
    for (const bool opaque : {false, true})
    {
        SCOPED_TRACE(opaque ? "opaque" : "not opaque");
        VeiledWindow window(opaque);
        ShowAndSettle(window);
        juce::ComponentPeer* peer = window.getPeer();
        ASSERT_NE(peer, nullptr);
        const auto veilOnce = [&] {
            window.repaint(10, 10, 20, 20);
            peer->performAnyPendingRepaintsNow();
            return ServerPixel(*peer, 15, 15) & 0xFFu;
        };
        const juce::uint32 first = veilOnce();
        const juce::uint32 second = veilOnce();
        EXPECT_GT(first, 0x60u);
        if (opaque)
            EXPECT_GT(second, first + 0x10u);
        else
            EXPECT_EQ(second, first);
    }
}

// A request that waits for its reply (here JUCE asking where the pointer is) takes the events
// that came before the reply into Xlib's queue, and the display's descriptor no longer shows
// them: the loop serves them after the callback that made the request, or the pointer entering
// an idle window would wait until the server sent something else.
TEST(JuceEventLoop, AnEventReadAheadByARequestIsServed)
{
    CountingWindow window;
    ShowAndSettle(window);
    ASSERT_EQ(window.mEnters, 0);
    juce::MessageManager::callAsync([] {
        // Another client moves the pointer into the window; once its news has come, a request.
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        XWarpPointer(other, 0, DefaultRootWindow(other), 0, 0, 0, 0, 50, 50);
        XCloseDisplay(other);
        pollfd news{ConnectionNumber(JuceDisplay()), POLLIN, 0};
        poll(&news, 1, 2000);
        juce::Desktop::getMousePosition();
    });
    Serve(2000, [&] { return window.mEnters > 0; });
    EXPECT_GT(window.mEnters, 0);
}

TEST(JuceFrameTimer, AFrameListenerOfAnIdleWindowIsCalledAtEveryFrame)
{
    CountingWindow window;
    ShowAndSettle(window);
    int frames = 0;
    juce::VBlankAttachment attachment(&window, [&] { ++frames; });
    Serve(2000, [&] { return frames >= 5; });
    EXPECT_GE(frames, 5);
}

// A display that reports no refresh rate (this virtual display) is painted at 60 frames a second:
// a frame listener is called no more often than that.
TEST(JuceFrameTimer, ADisplayWithoutARateIsPaintedAtSixtyFramesASecond)
{
    CountingWindow window;
    ShowAndSettle(window);
    const juce::Displays::Display* display =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect(window.getScreenBounds());
    ASSERT_NE(display, nullptr);
    if (display->verticalFrequencyHz.has_value() && *display->verticalFrequencyHz > 0.0)
        GTEST_SKIP() << "this display reports its rate";
    int frames = 0;
    juce::VBlankAttachment attachment(&window, [&] { ++frames; });
    Serve(1000);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 66);
}

// A window of another program (a connection of its own to the display), as a host's window in
// which a plug-in's editor lives: 300 by 200, shown, hidden or iconified by its program; inside
// another program's window (a window manager's frame) when given one.
class ForeignWindow
{
public:
    explicit ForeignWindow(bool shown = true, Window parent = None)
        : mDisplay(XOpenDisplay(nullptr)),
          mWindow(XCreateSimpleWindow(mDisplay,
                                      parent != None ? parent : DefaultRootWindow(mDisplay), 40, 40,
                                      300, 200, 0, 0, 0))
    {
        if (shown)
            Show();
        XSync(mDisplay, False);
    }
    ~ForeignWindow()
    {
        if (mWindow != None)
            XDestroyWindow(mDisplay, mWindow);
        XCloseDisplay(mDisplay);
    }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    Window Id() const { return mWindow; }
    void* Handle() const { return reinterpret_cast<void*>(mWindow); }
    // With a window manager, a mapping asked of an iconified window restores it.
    void Show() { Sync(XMapWindow(mDisplay, mWindow)); }
    void Hide() { Sync(XUnmapWindow(mDisplay, mWindow)); }
    void Iconify() { Sync(XIconifyWindow(mDisplay, mWindow, DefaultScreen(mDisplay))); }
    // What a window manager does to the windows it manages: into a frame, back onto the desktop,
    // the frame destroyed.
    void MoveInto(const ForeignWindow& frame)
    {
        Sync(XReparentWindow(mDisplay, mWindow, frame.mWindow, 0, 0));
    }
    void MoveToDesktop()
    {
        Sync(XReparentWindow(mDisplay, mWindow, DefaultRootWindow(mDisplay), 40, 40));
    }
    void Destroy()
    {
        Sync(XDestroyWindow(mDisplay, mWindow));
        mWindow = None;
    }
    // The events that any program asks of the window (this one asks for none).
    long EventsAskedByAnyProgram() const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(mDisplay, mWindow, &attributes);
        return attributes.all_event_masks;
    }

private:
    void Sync(int) { XSync(mDisplay, False); }
    Display* mDisplay;
    Window mWindow;
};

// A host hides its window: the window inside counts as minimised (its component hears of it),
// paints nothing of what is asked of it and stops its frames, so that the message thread sleeps;
// shown again, it is painted and its frames go on. Once it is gone, nothing more is asked of the
// host's window.
TEST(JuceEmbeddedWindow, AWindowInAHiddenWindowPaintsNothingUntilItCanBeSeenAgain)
{
    ForeignWindow host;
    {
        CountingWindow window(false, host.Handle());
        ShowAndSettle(window);
        ASSERT_GT(window.mPaints, 0);
        ASSERT_TRUE(window.isShowing());
        int frames = 0;
        juce::VBlankAttachment attachment(&window, [&] { ++frames; });
        Serve(2000, [&] { return frames >= 3; });
        ASSERT_GE(frames, 3);
        const int changes = window.mVisibilityChanges;

        host.Hide();
        Serve(2000, [&] { return !window.isShowing(); });
        EXPECT_FALSE(window.isShowing());
        EXPECT_EQ(window.mVisibilityChanges, changes + 1);
        Serve(100);
        const int painted = window.mPaints;
        const int framesHidden = frames;
        window.repaint();
        // A frame listener would wake the thread 30 times in half a second.
        EXPECT_LT(Serve(500), 5);
        EXPECT_EQ(window.mPaints, painted);
        EXPECT_EQ(frames, framesHidden);

        host.Show();
        Serve(2000, [&] { return window.mPaints > painted && frames > framesHidden; });
        EXPECT_TRUE(window.isShowing());
        EXPECT_EQ(window.mVisibilityChanges, changes + 2);
        EXPECT_GT(window.mPaints, painted);
        EXPECT_GT(frames, framesHidden);
    }
    Serve(100);
    EXPECT_EQ(host.EventsAskedByAnyProgram(), 0);
}

// With a window manager, which puts the host's window in a frame of its own when it is first
// shown (after the window inside was made) and unmaps both when it iconifies them.
TEST(JuceEmbeddedWindow, AWindowInAnIconifiedWindowCountsAsMinimisedUntilItIsRestored)
{
    TarnixTest::WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    ForeignWindow host(false);
    CountingWindow window(false, host.Handle());
    host.Show();
    ShowAndSettle(window);
    ASSERT_GT(window.mPaints, 0);
    ASSERT_TRUE(window.isShowing());

    host.Iconify();
    Serve(3000, [&] { return !window.isShowing(); });
    EXPECT_FALSE(window.isShowing());
    Serve(100);
    const int painted = window.mPaints;
    window.repaint();
    Serve(300);
    EXPECT_EQ(window.mPaints, painted);

    host.Show();
    Serve(3000, [&] { return window.isShowing() && window.mPaints > painted; });
    EXPECT_TRUE(window.isShowing());
    EXPECT_GT(window.mPaints, painted);
}

// The X errors of every connection of the process, as the host's handler sees them (Xlib has one
// handler for the whole process, and a host may end on the first error): request and error
// codes, from now until the recorder goes.
class HostErrorHandler
{
public:
    HostErrorHandler() : mPrevious(XSetErrorHandler(Record)) { Seen().clear(); }
    ~HostErrorHandler() { XSetErrorHandler(mPrevious); }
    HostErrorHandler(const HostErrorHandler&) = delete;
    HostErrorHandler& operator=(const HostErrorHandler&) = delete;

    // After a round trip on JUCE's connection: the errors of its requests so far have come.
    std::string Errors() const
    {
        XSync(JuceDisplay(), False);
        return Seen();
    }

private:
    static std::string& Seen()
    {
        static std::string seen;
        return seen;
    }
    static int Record(Display*, XErrorEvent* error)
    {
        Seen() += "request " + std::to_string(error->request_code) + " error " +
                  std::to_string(error->error_code) + "; ";
        return 0;
    }
    XErrorHandler mPrevious;
};

// Until JUCE has read and served every event its connection holds now.
void ServeWhatCame()
{
    XSync(JuceDisplay(), False);
    Serve(
        2000, [] { return XEventsQueued(JuceDisplay(), QueuedAlready) == 0; }, true);
}

// A window manager lets a host's window go (the host withdrew it): it puts the window back on the
// desktop, then destroys the frame it had made around it, before the window inside has read that
// the frame is gone. No X error of the window's requests reaches the process's handler, neither
// while it follows its new parent nor when it goes with the frame's end still unread; and it
// still sees its host's window hidden and shown.
TEST(JuceEmbeddedWindow, AWindowWhoseHostLeavesItsFrameMakesNoXErrorOfItsOwn)
{
    ForeignWindow frame;
    ForeignWindow hostWindow(true, frame.Id());
    auto window = std::make_unique<CountingWindow>(false, hostWindow.Handle());
    ShowAndSettle(*window);
    ASSERT_TRUE(window->isShowing());
    ASSERT_NE(frame.EventsAskedByAnyProgram(), 0) << "the window watches the frame";
    const HostErrorHandler host;

    hostWindow.MoveToDesktop();
    frame.Destroy();
    ServeWhatCame();
    EXPECT_EQ(host.Errors(), "");

    hostWindow.Hide();
    Serve(2000, [&] { return !window->isShowing(); });
    EXPECT_FALSE(window->isShowing());
    hostWindow.Show();
    Serve(2000, [&] { return window->isShowing(); });
    EXPECT_TRUE(window->isShowing());

    ForeignWindow secondFrame;
    hostWindow.MoveInto(secondFrame);
    Serve(2000, [&] { return secondFrame.EventsAskedByAnyProgram() != 0; });
    ASSERT_NE(secondFrame.EventsAskedByAnyProgram(), 0) << "the window watches its new frame";
    hostWindow.MoveToDesktop();
    secondFrame.Destroy();
    window.reset();
    EXPECT_EQ(host.Errors(), "");
    Serve(100);
    EXPECT_EQ(hostWindow.EventsAskedByAnyProgram(), 0);
}

// Each test runs in a process of its own (CTest): the desktop is made here for the first time.
// A look and feel that draws its alert boxes in a shape of their own.
class ShapedAlerts : public juce::LookAndFeel_V4
{
public:
    int getAlertBoxWindowFlags() override { return juce::ComponentPeer::windowIsSemiTransparent; }
};

TEST(JuceAlertWindow, AnAlertWhoseLookAndFeelAsksForASemiTransparentWindowIsNotOpaque)
{
    ShapedAlerts shaped;
    juce::LookAndFeel::setDefaultLookAndFeel(&shaped);
    {
        juce::AlertWindow alert("New Folder", "Please enter the name for the folder",
                                juce::MessageBoxIconType::NoIcon);
        EXPECT_FALSE(alert.isOpaque());
        ASSERT_NE(alert.getPeer(), nullptr);
        EXPECT_NE(0,
                  alert.getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsSemiTransparent);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    const juce::AlertWindow plain("Saved", "The preset was saved",
                                  juce::MessageBoxIconType::NoIcon);
    EXPECT_TRUE(plain.isOpaque());
}

TEST(JuceFileChooser, NewFolderMakesTheFolderNamedInItsPromptAndGoesIntoIt)
{
    const juce::File parent =
        juce::File::getSpecialLocation(juce::File::tempDirectory)
            .getChildFile("tarnix-new-folder-" + juce::String(juce::Random().nextInt64()));
    ASSERT_TRUE(parent.createDirectory());
    const juce::File made = parent.getChildFile("made");
    {
        juce::FileBrowserComponent browser(juce::FileBrowserComponent::saveMode |
                                               juce::FileBrowserComponent::canSelectFiles,
                                           parent.getChildFile("preset.zip"), nullptr, nullptr);
        juce::FileChooserDialogBox box("Export", {}, browser, false, juce::Colours::white);
        box.centreWithDefaultSize(nullptr);
        box.enterModalState(true);
        juce::Button* newFolder = FindButton(box, "New Folder");
        ASSERT_NE(newFolder, nullptr);
        newFolder->triggerClick();
        juce::AlertWindow* prompt = nullptr;
        Serve(5000, [&] {
            prompt = dynamic_cast<juce::AlertWindow*>(
                juce::ModalComponentManager::getInstance()->getModalComponent(0));
            return prompt != nullptr;
        });
        ASSERT_NE(prompt, nullptr) << "no prompt";
        prompt->getTextEditor("Folder Name")->setText("made");
        prompt->triggerButtonClick("Create Folder");
        Serve(5000, [&] { return browser.getRoot() == made; });
        EXPECT_TRUE(made.isDirectory());
        EXPECT_EQ(made.getFullPathName(), browser.getRoot().getFullPathName());
        EXPECT_EQ(made.getChildFile("preset.zip").getFullPathName(),
                  browser.getSelectedFile(0).getFullPathName());
        box.exitModalState(0);
    }
    parent.deleteRecursively();
}

TEST(JuceDesktop, MakingTheDesktopAndAWindowStartsNoChildProcess)
{
    const int before = gForks.load();
    {
        CountingWindow window;
        Serve(2000, [&] { return window.mPaints > 0; });
        EXPECT_GT(window.mPaints, 0);
    }
    EXPECT_EQ(gForks.load(), before);
    // The theme is still answered when asked for (without a settings daemon by gsettings).
    const bool dark = juce::Desktop::getInstance().isDarkModeActive();
    EXPECT_EQ(juce::Desktop::getInstance().isDarkModeActive(), dark);
}

}  // namespace
