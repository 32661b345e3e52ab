// The plug-in's editor in Tarnix3's main window, on a (virtual) display: the controller's view,
// here a test view that paints an X11 window of its own inside the window it is given, is
// attached to the main window's X11 window, gets a frame that offers the program's run loop,
// sizes the window, shows in a capture of the window, and is removed when the window goes,
// before the plug-in is released; the window, gone, is never asked to resize again. The window
// keeps the editor's size, however late it came, when the window system reports another (as it
// does when it still holds the window's first, smallest size). Then the
// product's bundle, loaded as Tarnix3 loads it: its editor shows the product skin in the main
// window, whose capture is build/screenshots/tarnix3-main-window-with-editor.png.
#include "support/ScriptedHostIO.h"

#include "standalonevst3/Tarnix3/Window/HostWindow.h"
#include "standalonevst3/Tarnix3/Window/JuceRunLoop.h"
#include "vst3hosting/Vst3Module.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>

// Last: the X11 headers define macros (None, Bool, Status) that other headers would meet.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Meridane::Standalone;
using namespace Steinberg;
using namespace TarnixTest;

namespace {

constexpr int kViewWidth = 320;
constexpr int kViewHeight = 200;
constexpr unsigned long kViewColour = 0x2e6bd1;

// An editor view that fills its rectangle with one colour through an X11 child window of the
// window it is attached to, on a display connection of its own.
class PaintedView : public IPlugView
{
public:
    ~PaintedView() { Remove(); }

    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override
    {
        return std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue : kResultFalse;
    }
    tresult PLUGIN_API attached(void* parent, FIDString type) override
    {
        mType = type;
        mParent = static_cast<::Window>(reinterpret_cast<uintptr_t>(parent));
        mDisplay = XOpenDisplay(nullptr);
        if (mDisplay == nullptr || mParent == 0)
            return kResultFalse;
        mChild = XCreateSimpleWindow(mDisplay, mParent, 0, 0, kViewWidth, kViewHeight, 0, 0,
                                     kViewColour);
        XMapWindow(mDisplay, mChild);
        XSync(mDisplay, False);
        return kResultOk;
    }
    tresult PLUGIN_API removed() override
    {
        ++mRemovedCount;
        Remove();
        return kResultOk;
    }
    tresult PLUGIN_API onWheel(float) override { return kResultOk; }
    tresult PLUGIN_API onKeyDown(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API onKeyUp(char16, int16, int16) override { return kResultFalse; }
    tresult PLUGIN_API getSize(ViewRect* size) override
    {
        *size = ViewRect(0, 0, kViewWidth, kViewHeight);
        return kResultOk;
    }
    tresult PLUGIN_API onSize(ViewRect*) override { return kResultOk; }
    tresult PLUGIN_API onFocus(TBool) override { return kResultOk; }
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override
    {
        mFrame = frame;
        return kResultOk;
    }
    tresult PLUGIN_API canResize() override { return kResultFalse; }
    tresult PLUGIN_API checkSizeConstraint(ViewRect*) override { return kResultOk; }
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    std::string mType;
    ::Window mParent = 0;
    IPlugFrame* mFrame = nullptr;
    int mRemovedCount = 0;

private:
    void Remove()
    {
        if (mDisplay == nullptr)
            return;
        if (mChild != 0)
            XDestroyWindow(mDisplay, mChild);
        XCloseDisplay(mDisplay);
        mDisplay = nullptr;
        mChild = 0;
    }

    Display* mDisplay = nullptr;
    ::Window mChild = 0;
};

// The window's pixels as the X server shows them; an invalid image when they cannot be read.
juce::Image CaptureWindow(unsigned long inWindow, int inWidth, int inHeight)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    XSync(display, False);
    XImage* captured = XGetImage(display, inWindow, 0, 0, static_cast<unsigned>(inWidth),
                                 static_cast<unsigned>(inHeight), AllPlanes, ZPixmap);
    juce::Image image;
    if (captured != nullptr)
    {
        image = juce::Image(juce::Image::RGB, inWidth, inHeight, false);
        for (int y = 0; y < inHeight; ++y)
            for (int x = 0; x < inWidth; ++x)
                image.setPixelAt(x, y,
                                 juce::Colour(static_cast<juce::uint32>(XGetPixel(captured, x, y) |
                                                                        0xff000000u)));
        XDestroyImage(captured);
    }
    XCloseDisplay(display);
    return image;
}

void WriteScreenshot(const juce::Image& inImage, const char* inName)
{
    const juce::File folder(juce::String(TARNIX_BINARY_DIR) + "/screenshots");
    folder.createDirectory();
    juce::File file = folder.getChildFile(inName);
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat().writeImageToStream(inImage, stream);
}

}  // namespace

TEST(EditorInTheMainWindow, TheViewIsEmbeddedShownAndRemovedBeforeThePluginGoes)
{
    PaintedView view;
    ScriptedHostIO io;
    io.mRig.Control().mScript.mMakeView = [&view]() -> IPlugView* { return &view; };
    io.Make().StartDefault();
    auto* runLoop = new JuceRunLoop;
    io.mRig.Plugin().SetRunLoop(runLoop);
    auto window = std::make_unique<HostWindow>("Tarnix3", &io.mPrefs);
    window->SetHostIOManager(io.mManager.get());
    io.mRig.Plugin().SetPluginWindow(window.get());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);

    ASSERT_EQ(io.mRig.Plugin().GetView(), &view);
    EXPECT_EQ(view.mType, kPlatformTypeX11EmbedWindowID);
    EXPECT_EQ(view.mParent, window->GetNativeWindowId());
    ASSERT_NE(view.mFrame, nullptr);
    void* offered = nullptr;
    EXPECT_EQ(view.mFrame->queryInterface(Linux::IRunLoop::iid, &offered), kResultOk)
        << "the frame offers the program's run loop";
    if (offered != nullptr)
        static_cast<Linux::IRunLoop*>(offered)->release();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->getWidth(), kViewWidth);
    EXPECT_EQ(window->getHeight(), kViewHeight) << "the client area is the editor's size";

    const juce::Image shot =
        CaptureWindow(window->GetNativeWindowId(), window->getWidth(), window->getHeight());
    ASSERT_TRUE(shot.isValid());
    for (const juce::Point<int> at : {juce::Point<int>(5, 5),
                                      {kViewWidth / 2, kViewHeight / 2},
                                      {kViewWidth - 5, kViewHeight - 5}})
        EXPECT_EQ(shot.getPixelAt(at.x, at.y).getARGB() & 0xffffffu, kViewColour)
            << "the editor shows at " << at.toString();

    EXPECT_EQ(view.mRemovedCount, 0);
    window.reset();
    EXPECT_EQ(view.mRemovedCount, 1) << "removed with the window, the plug-in still there";
    EXPECT_EQ(view.mFrame, nullptr);
    ViewRect late(0, 0, 640, 400);
    EXPECT_EQ(io.mRig.Plugin().resizeView(&view, &late), kInvalidArgument)
        << "a size request after the window went touches no window";
    io.mManager.reset();
    io.mRig.Destroy();
    EXPECT_EQ(view.mRemovedCount, 1) << "never removed twice";
    runLoop->UnregisterAll();
    runLoop->release();
}

// The X window's size on the server; {0, 0} when it cannot be read.
juce::Point<int> ServerSize(unsigned long inWindow)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    ::Window root = 0;
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    unsigned border = 0;
    unsigned depth = 0;
    const bool read =
        XGetGeometry(display, inWindow, &root, &x, &y, &width, &height, &border, &depth) != 0;
    XCloseDisplay(display);
    return read ? juce::Point<int>(static_cast<int>(width), static_cast<int>(height))
                : juce::Point<int>();
}

// The window system moves and sizes the window as it held it before the editor's size came:
// at the corner, at the smallest size a document window takes.
void ReportFirstSize(unsigned long inWindow)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XMoveResizeWindow(display, inWindow, 0, 0, 128, 128);
    XSync(display, False);
    XCloseDisplay(display);
}

TEST(EditorInTheMainWindow, TheWindowKeepsTheEditorsSizeWhateverTheWindowSystemReports)
{
    PaintedView view;
    ScriptedHostIO io;
    io.mRig.Control().mScript.mMakeView = [&view]() -> IPlugView* { return &view; };
    io.Make().StartDefault();
    auto window = std::make_unique<HostWindow>("Tarnix3", &io.mPrefs);
    io.mRig.Plugin().SetPluginWindow(window.get());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    const juce::Point<int> centred = window->getPosition();

    struct Case
    {
        const char* mWhen;
        int mWidth;
        int mHeight;
    };
    // The size the view gave at the start, then one it asks for later through its frame.
    for (const Case& step : {Case{"at the start", kViewWidth, kViewHeight},
                             Case{"after the editor asked for another", 400, 260}})
    {
        SCOPED_TRACE(step.mWhen);
        if (step.mWidth != kViewWidth)
        {
            ViewRect asked(0, 0, step.mWidth, step.mHeight);
            ASSERT_EQ(io.mRig.Plugin().resizeView(&view, &asked), kResultOk);
        }
        const juce::Point<int> size(step.mWidth, step.mHeight);
        ASSERT_EQ(ServerSize(window->GetNativeWindowId()), size);
        ReportFirstSize(window->GetNativeWindowId());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Without a window manager the server takes the report's size at once: the window
        // must ask for the editor's again.
        ASSERT_EQ(ServerSize(window->GetNativeWindowId()), juce::Point<int>(128, 128));
        while (std::chrono::steady_clock::now() < end)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
            if (ServerSize(window->GetNativeWindowId()) == size && window->getWidth() == size.x &&
                window->getHeight() == size.y)
                break;
        }
        EXPECT_EQ(ServerSize(window->GetNativeWindowId()), size) << "on the X server";
        EXPECT_EQ(window->getWidth(), size.x);
        EXPECT_EQ(window->getHeight(), size.y);
        EXPECT_EQ(window->getX(), centred.x) << "and in its place";
    }
    window.reset();
    io.mManager.reset();
    io.mRig.Destroy();
}

#ifdef TARNIX_PRODUCT_BUNDLE
// On this 1280 x 1024 screen, with the preferences of a user who chose 2x on a larger one: the
// editor takes 1x, and the window stays inside the screen's user area.
TEST(EditorInTheMainWindow, TheProductsEditorShowsItsSkinInTheMainWindowInsideTheScreen)
{
    TempFolder folder;
    ScopedEnv data("TARNIX_DATA_DIR", folder / "data");
    const juce::File preferences(folder / "data/Meridane/Tarnix3/tmp/plugin.pref.xml");
    ASSERT_TRUE(preferences.getParentDirectory().createDirectory());
    ASSERT_TRUE(preferences.replaceWithText(
        "<rootnode><param name=\"Size\" value=\"1.000000\"/></rootnode>\n"));
    Meridane::Vst3Hosting::Vst3Module module;
    std::string error;
    ASSERT_TRUE(module.Load(TARNIX_PRODUCT_BUNDLE, error)) << error;
    PClassInfo2 found;
    ASSERT_TRUE(module.FindClass(Meridane::Vst3Hosting::Vst3Module::kAudioModuleClass, found));
    PClassInfo info;
    std::memcpy(info.cid, found.cid, sizeof(TUID));
    info.cardinality = found.cardinality;
    std::memcpy(info.category, found.category, sizeof(info.category));
    std::memcpy(info.name, found.name, sizeof(info.name));
    Vst::HostApplication context;
    AudioReports reports;
    auto* plugin =
        new Vst3Plugin(std::make_unique<Vst3PluginLoader>(module.GetFactory(), info, &context),
                       folder.Path(), reports);
    ASSERT_TRUE(plugin->IsValid());
    EXPECT_TRUE(plugin->InitController());
    auto* runLoop = new JuceRunLoop;
    plugin->SetRunLoop(runLoop);
    juce::PropertiesFile prefs(juce::File(folder / "standalone.pref"),
                               juce::PropertiesFile::Options());
    auto window = std::make_unique<HostWindow>("Tarnix3", &prefs);
    plugin->SetPluginWindow(window.get());

    // The skin shows once the editor has painted: far more colours than a plain view's one.
    juce::Image shot;
    std::set<juce::uint32> colours;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end && colours.size() < 64)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
        shot = CaptureWindow(window->GetNativeWindowId(), window->getWidth(), window->getHeight());
        colours.clear();
        for (int y = 0; shot.isValid() && y < shot.getHeight(); y += 3)
            for (int x = 0; x < shot.getWidth(); x += 3)
                colours.insert(shot.getPixelAt(x, y).getARGB());
    }
    ASSERT_TRUE(shot.isValid());
    WriteScreenshot(shot, "tarnix3-main-window-with-editor.png");
    EXPECT_GE(colours.size(), 64u) << "the main window shows no skin";
    EXPECT_EQ(window->getWidth(), 1280) << "the editor at 1x";
    EXPECT_EQ(window->getHeight(), 936);
    const juce::Rectangle<int> userArea =
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    const juce::Rectangle<int> framed =
        window->getScreenBounds().withTop(window->getScreenY() - window->GetTitleBarHeight());
    EXPECT_TRUE(userArea.contains(framed))
        << framed.toString() << " outside the user area " << userArea.toString();
    // Not the red veil of a GUI that did not build.
    const juce::Colour middle = shot.getPixelAt(shot.getWidth() / 2, shot.getHeight() / 2);
    EXPECT_FALSE(middle.getRed() > 2 * (middle.getGreen() + middle.getBlue()) + 16)
        << middle.toString();

    window.reset();
    plugin->release();
    runLoop->UnregisterAll();
    runLoop->release();
    EXPECT_TRUE(module.Unload(error)) << error;
}
#endif
