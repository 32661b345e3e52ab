// The editor view as a host drives it, in real windows: its answers to the IPlugView calls,
// embedding into and leaving the host's window, the host's run loop, resolutions and content
// scale through the host's frame, the overlay of a GUI that did not build, OpenGL, and
// repeated opening and closing.

#include "EditorTestSupport.h"

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"

#include <gtest/gtest.h>

#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>

#include <X11/Xlib.h>

using namespace Steinberg;
using namespace TarnixTest;
using Meridane::WrapperLib::JucedViewComp;

namespace {

std::string SizeText(const ViewRect& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + " " +
           std::to_string(rect.getWidth()) + "x" + std::to_string(rect.getHeight());
}

// The X window that holds a window (its parent).
unsigned long ParentWindow(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display, window, &root, &parent, &children, &count);
    if (children != nullptr)
        XFree(children);
    XCloseDisplay(display);
    return parent;
}

int DesktopComponents()
{
    return juce::Desktop::getInstance().getNumComponents();
}

}  // namespace

TEST_F(EditorTest, TheViewAnswersTheHostsCalls)
{
    auto controller = MakeEditorController();
    auto view = CreateView(*controller);
    ASSERT_TRUE(view);
    EXPECT_EQ(view.get(), dynamic_cast<BaseView*>(controller->GetPlugView()));

    EXPECT_EQ(kResultOk, view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID));
    for (const char* type : {"HWND", "NSView", "X11EmbedWindowI", ""})
        EXPECT_EQ(kResultFalse, view->isPlatformTypeSupported(type)) << type;
    EXPECT_EQ(kResultFalse, view->isPlatformTypeSupported(nullptr));

    // The editor's size: the root's, in physical pixels (no debug toolbar here).
    ViewRect size;
    ASSERT_EQ(kResultOk, view->getSize(&size));
    EXPECT_EQ("0,0 1280x800", SizeText(size));
    EXPECT_EQ(kResultFalse, view->getSize(nullptr));
    ViewRect constraint(10, 20, 30, 40);
    ASSERT_EQ(kResultOk, view->checkSizeConstraint(&constraint));
    EXPECT_EQ("10,20 1280x800", SizeText(constraint));
    EXPECT_EQ(kResultFalse, view->checkSizeConstraint(nullptr));
    EXPECT_EQ(kResultFalse, view->canResize());

    // onSize stores the rectangle and resizes nothing.
    ViewRect asked(0, 0, 500, 300);
    EXPECT_EQ(kResultOk, view->onSize(&asked));
    EXPECT_EQ("0,0 500x300", SizeText(view->getRect()));
    ASSERT_EQ(kResultOk, view->getSize(&size));
    EXPECT_EQ("0,0 1280x800", SizeText(size));
    EXPECT_EQ(kResultFalse, view->onSize(nullptr));

    // Keys need the view on screen.
    EXPECT_EQ(kResultFalse, view->onKeyDown(0, 6, 0));

    // A parent of another platform, or none, is refused without touching the desktop.
    const int desktop = DesktopComponents();
    EXPECT_EQ(kResultFalse, view->attached(reinterpret_cast<void*>(1), "HWND"));
    EXPECT_EQ(kResultFalse, view->attached(nullptr, kPlatformTypeX11EmbedWindowID));
    EXPECT_FALSE(view->isOnDesktop());
    EXPECT_EQ(desktop, DesktopComponents());

    view = nullptr;
    EXPECT_EQ(nullptr, controller->GetPlugView());
    Terminate(controller);
}

TEST_F(EditorTest, AttachedEmbedsTheViewAndRemovedTakesItOut)
{
    auto controller = MakeEditorController();
    auto view = CreateView(*controller);
    ASSERT_TRUE(view);
    const int desktop = DesktopComponents();
    EditorWindow first;
    EditorWindow second;
    std::string error;
    ASSERT_TRUE(first.Open(view, error)) << error;
    ASSERT_TRUE(view->isOnDesktop());
    EXPECT_EQ(first.GetWindowId(),
              ParentWindow(reinterpret_cast<unsigned long>(view->getWindowHandle())));
    EXPECT_TRUE(WaitForPixel(first, 640, 400, kPicture1x));
    EXPECT_TRUE(WaitForPixel(first, 10, 10, kHeader));

    // A second attached without removed moves the view into the new window.
    ASSERT_TRUE(second.Open(view, error)) << error;
    EXPECT_EQ(second.GetWindowId(),
              ParentWindow(reinterpret_cast<unsigned long>(view->getWindowHandle())));
    EXPECT_EQ(desktop + 1, DesktopComponents());
    EXPECT_TRUE(WaitForPixel(second, 640, 400, kPicture1x));

    // removed leaves nothing of the view in the window the host destroys next.
    EXPECT_EQ(kResultOk, second.Close());
    EXPECT_FALSE(view->isOnDesktop());
    EXPECT_EQ(desktop, DesktopComponents());
    first.Close();
    view = nullptr;
    Terminate(controller);
}

TEST_F(EditorTest, TheHostsRunLoopServesTheEditorWhileItIsAttached)
{
    using Meridane::WrapperLib::PluginMessageThread;
    // The controller on the plug-in's own message thread, as in the product.
    const std::shared_ptr<PluginMessageThread> thread = PluginMessageThread::Acquire();
    auto controller = MakeReadyController(kProduct, thread);
    ASSERT_EQ(controller->GetMessageThread(), thread);
    auto view = CreateView(*controller);
    EditorWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(view, error)) << error;
    // Timers only: JUCE's sweep and the controller's message thread's posting timer; no
    // descriptor of the plug-in's.
    EXPECT_EQ(window.RunLoop().HandlerCount(), 0u);
    EXPECT_GE(window.RunLoop().TimerCount(), 2u);
    EXPECT_TRUE(thread->UsesHostRunLoop());

    // JUCE's messages and the framework's callbacks arrive through the host's loop only.
    bool delivered = false;
    juce::MessageManager::callAsync([&delivered] { delivered = true; });
    bool posted = false;
    thread->Post([&posted] { posted = true; });
    EXPECT_TRUE(window.RunLoop().RunUntil([&] { return delivered && posted; },
                                          std::chrono::milliseconds(2000)));

    window.Close();
    EXPECT_EQ(0u, window.RunLoop().HandlerCount());
    EXPECT_EQ(0u, window.RunLoop().TimerCount());
    EXPECT_FALSE(thread->UsesHostRunLoop());
    view = nullptr;
    Terminate(controller);
}

TEST_F(EditorTest, TheSizeParameterResizesTheHostsWindowWithEachResolutionsPictures)
{
    SetDisplay(3840, 2160);
    auto controller = MakeEditorController();
    auto view = CreateView(*controller);
    // The first editor of a user without preferences takes the largest size that fits.
    ViewRect size;
    ASSERT_EQ(kResultOk, view->getSize(&size));
    EXPECT_EQ("0,0 2560x1600", SizeText(size));
    EditorWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(view, error)) << error;
    EXPECT_TRUE(WaitForPixel(window, 2500, 1500, kPicture2x));

    SetSize(*controller, 0.0f);
    ASSERT_FALSE(window.GetResizeRequests().empty());
    EXPECT_EQ("0,0 1280x800", SizeText(window.GetResizeRequests().back()));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window.GetWindowSize(width, height));
    EXPECT_EQ(1280, width);
    EXPECT_EQ(800, height);
    EXPECT_TRUE(WaitForPixel(window, 640, 400, kPicture1x));

    const std::size_t requests = window.GetResizeRequests().size();
    SetSize(*controller, 1.0f);
    // One request per change.
    ASSERT_EQ(requests + 1, window.GetResizeRequests().size());
    EXPECT_EQ("0,0 2560x1600", SizeText(window.GetResizeRequests().back()));
    EXPECT_EQ("2x",
              Meridane::CSingleton<Meridane::JuceMeridaneLib::MeridaneImageManager>::GetInstance()
                  ->GetImageSizeName());
    EXPECT_TRUE(WaitForPixel(window, 2500, 1500, kPicture2x));
    window.Screenshot(ScreenshotPath("editor-fixture-2x.png"));

    window.Close();
    view = nullptr;
    Terminate(controller);
}

TEST_F(EditorTest, AContentScaleScalesTheEditorAndTheDisplayItFitsIn)
{
    SetDisplay(3840, 2160);
    auto controller = MakeEditorController();
    auto view = CreateView(*controller);
    FUnknownPtr<IPlugViewContentScaleSupport> scaling(static_cast<IPlugView*>(view.get()));
    ASSERT_TRUE(scaling);
    EXPECT_EQ(kResultTrue, scaling->setContentScaleFactor(2.0f));

    // "2x" at scale 2: 1280 x 800 points, 2560 x 1600 pixels for the host.
    ViewComp* root = controller->GetRootComponent();
    EXPECT_EQ(1280, root->getWidth());
    EXPECT_EQ(800, root->getHeight());
    ViewRect size;
    ASSERT_EQ(kResultOk, view->getSize(&size));
    EXPECT_EQ("0,0 2560x1600", SizeText(size));
    EditorWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(view, error)) << error;
    EXPECT_TRUE(WaitForPixel(window, 2500, 1500, kPicture2x));
    EXPECT_TRUE(WaitForPixel(window, 20, 20, kHeader));

    // The screen at scale 2 holds 1920 x 1080 points: room for 2x, which FitToScreen keeps...
    controller->GetGuiBuilder(0)->FitToScreen();
    EXPECT_EQ(1.0f, SizeValue(*controller));
    EXPECT_EQ(1280, root->getWidth());
    EXPECT_EQ(800, root->getHeight());
    window.Close();
    scaling = nullptr;
    view = nullptr;

    // ... and a screen of 2400 x 1500 pixels has not: 1x, at 640 x 400 points.
    SetDisplay(2400, 1500);
    view = CreateView(*controller);
    scaling = FUnknownPtr<IPlugViewContentScaleSupport>(static_cast<IPlugView*>(view.get()));
    scaling->setContentScaleFactor(2.0f);
    controller->GetGuiBuilder(0)->FitToScreen();
    EXPECT_EQ(0.0f, SizeValue(*controller));
    EXPECT_EQ(640, root->getWidth());
    EXPECT_EQ(400, root->getHeight());
    ASSERT_EQ(kResultOk, view->getSize(&size));
    EXPECT_EQ("0,0 1280x800", SizeText(size));
    scaling = nullptr;
    view = nullptr;
    Terminate(controller);
}

TEST_F(EditorTest, AGuiThatDidNotBuildIsShownUnderARedOverlay)
{
    WriteResource(std::string(kProduct) + "_gui.xml",
                  R"(<rootnode><components x="0" y="0" w="400" h="300" bg-color="FF000000">
                       <no-such-element title="X" x="0" y="0" w="10" h="10"/>
                     </components></rootnode>)");
    auto controller = MakeEditorController();
    auto view = CreateView(*controller);
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->IsGuiLoaded());
    EditorWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(view, error)) << error;
    // Red at alpha 92 over the black root.
    EXPECT_TRUE(WaitForPixel(window, 200, 150, 0x5C0000u));
    window.Close();
    view = nullptr;
    Terminate(controller);
}

TEST_F(EditorTest, TwentyOpensAndClosesLeaveNothingBehind)
{
    auto controller = MakeEditorController();
    const int desktop = DesktopComponents();
    const int errors = EditorWindow::GetXErrorCount();
    for (int i = 0; i < 20; ++i)
    {
        auto view = CreateView(*controller);
        ASSERT_TRUE(view);
        EditorWindow window;
        std::string error;
        ASSERT_TRUE(window.Open(view, error)) << error;
        EXPECT_TRUE(WaitForPixel(window, 640, 400, kPicture1x)) << i;
        EXPECT_EQ(kResultOk, window.Close());
        EXPECT_EQ(0u, window.RunLoop().HandlerCount());
        EXPECT_EQ(0u, window.RunLoop().TimerCount());
        view = nullptr;
        EXPECT_EQ(nullptr, controller->GetPlugView());
        EXPECT_EQ(desktop, DesktopComponents()) << i;
    }
    EXPECT_EQ(errors, EditorWindow::GetXErrorCount());
    Terminate(controller);
}

TEST_F(EditorTest, OpenGLIsJudgedAndSoftwarePaintingLooksTheSame)
{
    ScopedLogConfig config("gui debug\n");
    LogCapture log;
    std::vector<std::uint32_t> pixels[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        ScopedEnv openGL(Meridane::WrapperLib::kOpenGLEnvironmentVariable, pass == 0 ? "1" : "0");
        auto controller = MakeEditorController();
        auto view = CreateView(*controller);
        EditorWindow window;
        std::string error;
        ASSERT_TRUE(window.Open(view, error)) << error;
        if (pass == 0)
        {
            // The driver is judged once the context exists; Mesa's software rasteriser under
            // the virtual display is no reason to render through OpenGL.
            EXPECT_TRUE(window.RunLoop().RunUntil(
                [&] {
                    return log.Contains("Found OpenGl version : ") ||
                           log.Contains("glGetString returned nullptr") ||
                           log.Contains("No OpenGL context");
                },
                std::chrono::milliseconds(5000)));
            // Under the virtual display: software rendering, so no context afterwards.
            EXPECT_TRUE(window.RunLoop().RunUntil(
                [&] { return !controller->GetRootComponent()->HasOpenGLContext(); },
                std::chrono::milliseconds(3000)));
        }
        else
        {
            // Asked for once the first frame is painted.
            EXPECT_TRUE(window.RunLoop().RunUntil(
                [&] { return log.Contains("OpenGL turned off (TARNIX_UI_OPENGL=0)"); },
                std::chrono::milliseconds(5000)));
            EXPECT_FALSE(controller->GetRootComponent()->HasOpenGLContext());
        }
        EXPECT_TRUE(WaitForPixel(window, 640, 400, kPicture1x));
        for (const auto& point : {std::pair<int, int>(10, 10), {640, 400}, {1279, 799}})
        {
            std::uint32_t rgb = 0;
            window.GetPixel(point.first, point.second, rgb);
            pixels[pass].push_back(rgb);
        }
        window.Close();
        view = nullptr;
        Terminate(controller);
    }
    EXPECT_EQ(pixels[0], pixels[1]);
}

// Under the virtual display the driver is Mesa's software rasteriser: once judged, a later
// editor of the process paints without OpenGL at once, with no context made to be refused.
TEST_F(EditorTest, ADriverFoundUnusableIsNotAskedAgainInTheProcess)
{
    ScopedLogConfig config("gui debug\n");
    LogCapture log;
    ScopedEnv openGL(Meridane::WrapperLib::kOpenGLEnvironmentVariable, "1");
    for (int open = 0; open < 2; ++open)
    {
        auto controller = MakeEditorController();
        auto view = CreateView(*controller);
        EditorWindow window;
        std::string error;
        ASSERT_TRUE(window.Open(view, error)) << error;
        const char* expected =
            open == 0 ? "Software OpenGL renderer" : "OpenGL was found unusable earlier";
        EXPECT_TRUE(window.RunLoop().RunUntil([&] { return log.Contains(expected); },
                                              std::chrono::milliseconds(5000)))
            << expected;
        EXPECT_TRUE(window.RunLoop().RunUntil(
            [&] { return !controller->GetRootComponent()->HasOpenGLContext(); },
            std::chrono::milliseconds(3000)));
        EXPECT_TRUE(WaitForPixel(window, 640, 400, kPicture1x));
        window.Close();
        view = nullptr;
        Terminate(controller);
    }
}

TEST_F(EditorTest, TheRootOffersItsSignalsAndSlotsToTheDescription)
{
    using namespace Meridane::JuceMeridaneLib::DeclarativeUI;
    auto controller = MakeEditorController();
    auto view = CreateView(*controller);
    JucedViewComp* root = controller->GetRootComponent();

    // The per-frame rendering call pauses for any value but 0.
    EXPECT_TRUE(root->IsRenderingEnabled());
    root->CallSlot<void(int)>("SetOpenGLRendering", 1);
    EXPECT_FALSE(root->IsRenderingEnabled());
    root->CallSlot<void(int)>("SetOpenGLRendering", 0);
    EXPECT_TRUE(root->IsRenderingEnabled());

    // The stand-alone application: the view enables its entry and the slot reaches it.
    IntRecorder recorder;
    ASSERT_TRUE(SignalConnector(root, &recorder).Connect("SetAudioSettingsEnabled", "Record"));
    FakeStandaloneHost host;
    view->SetStandaloneHost(&host);
    EXPECT_EQ(std::vector<int>{1}, recorder.mValues);
    root->CallSlot<void()>("OpenAudioSettings");
    // The view told the application its scale when it was registered, then asked for the dialog.
    EXPECT_EQ((std::vector<std::string>{"2 ", "0 "}), host.mRequests);

    // Without an about panel the about box only logs.
    ScopedLogConfig config("gui debug\n");
    LogCapture log;
    root->CallSlot<void()>("OpenAbout");
    EXPECT_TRUE(log.Contains("No component called AboutPanel"));

    view = nullptr;
    // Without a view nothing reaches the application.
    root->CallSlot<void()>("OpenAudioSettings");
    EXPECT_EQ(2u, host.mRequests.size());
    Terminate(controller);
}
