// The product's bundle in a host built on JUCE's event loop (RoundRunLoop.h), taken down the way
// pluginval's editor tests take it down: the editor open and served by the host's loop, then, in
// one callback of a round taken while it was open, the editor closed, the instance deleted and
// the module unloaded. A round calls every callback it found, and the host's run loops read their
// handler table, which the last of them takes along: a descriptor of the plug-in's registered
// and ready when the round began is read from a freed table once the instance's host context
// has gone (a use after free that AddressSanitizer reports, counted in other builds). The
// plug-in registers no descriptor with a host's run loop at all (its editor is served by timers,
// which a host calls no more once they are unregistered); once its view is removed, and once it
// is terminated, it leaves no timer either and holds no reference to the frame or the host
// context.
#include "RoundRunLoop.h"
#include "Vst3Bundle.h"

#include "basictools/LogTestSupport.h"
#include "vst3hosting/Vst3PluginInstance.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace Steinberg;
using TarnixTest::HandlerTable;
using TarnixTest::HostEventLoop;
using TarnixTest::RoundEditorFrame;
using TarnixTest::RoundHostContext;

// The host's own message queue: a callback posted runs in the loop's next round, first of it.
class HostQueue
{
public:
    explicit HostQueue(HostEventLoop& loop) : mFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        loop.Add(mFd, [this] {
            std::uint64_t count = 0;
            while (::read(mFd, &count, sizeof(count)) > 0)
            {
            }
            if (std::function<void()> work = std::move(mWork))
                work();
        });
    }
    ~HostQueue() { ::close(mFd); }
    HostQueue(const HostQueue&) = delete;
    HostQueue& operator=(const HostQueue&) = delete;

    int Fd() const { return mFd; }
    void Post(std::function<void()> work)
    {
        mWork = std::move(work);
        const std::uint64_t one = 1;
        EXPECT_EQ(::write(mFd, &one, sizeof(one)), static_cast<ssize_t>(sizeof(one)));
    }

private:
    int mFd;
    std::function<void()> mWork;
};

// The descriptors of the plug-in's (every one but the host's own) registered with the loop now,
// and how many of them are ready.
std::size_t PluginDescriptors(const HostEventLoop& loop, const HostQueue& queue,
                              std::size_t* ready = nullptr)
{
    std::size_t count = 0;
    for (const int fd : loop.Descriptors())
    {
        if (fd == queue.Fd())
            continue;
        ++count;
        if (ready != nullptr && HostEventLoop::IsReady(fd))
            ++*ready;
    }
    return count;
}

TEST(ProductTeardown, AHostClosingTheEditorAndDeletingTheInstanceInOneRoundFindsNothingOfItsOwn)
{
    const TarnixTest::TempFolder data;
    const TarnixTest::ScopedEnv dataEnv{"TARNIX_DATA_DIR", data.Path()};
    HostEventLoop loop;
    HostQueue queue(loop);
    TarnixTest::Vst3Bundle bundle;
    std::string error;
    ASSERT_TRUE(bundle.Load(TARNIX_PRODUCT_BUNDLE, error)) << error;
    PClassInfo2 processorClass;
    ASSERT_TRUE(bundle.FindClass("Audio Module Class", processorClass));
    auto* context = new RoundHostContext(loop);  // the host's reference, released below
    auto instance = std::make_unique<Meridane::Vst3Hosting::Vst3PluginInstance>();
    ASSERT_TRUE(
        instance->Create(bundle.GetFactory(), processorClass.cid, context->Unknown(), error))
        << error;
    instance->ActivateDefaultBuses();
    instance->Connect();
    for (int round = 0; round < 20; ++round)
        loop.Round(std::chrono::milliseconds(5));

    // The editor in the host's window, served by the host's loop for a while.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1000, 800, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    // The controller's own timer (the calls to the host that wait for its UI thread) lives from
    // initialize to terminate; the editor adds nothing that outlives it.
    const std::size_t timersWithoutEditor = loop.TimerCount();
    auto frame = std::make_unique<RoundEditorFrame>(loop);
    IPtr<IPlugView> view = owned(instance->GetController()->createView(Vst::ViewType::kEditor));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(window), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    EXPECT_GT(loop.TimerCount(), timersWithoutEditor) << "the editor is served by the host's loop";
    std::size_t mostDescriptors = 0;
    for (int round = 0; round < 40; ++round)
    {
        mostDescriptors = std::max(mostDescriptors, PluginDescriptors(loop, queue));
        loop.Round(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(mostDescriptors, 0u) << "descriptors of the plug-in's registered with the host";

    // In one callback of the next round: the editor closed, the instance deleted, the host's
    // context released, the module unloaded.
    std::size_t timersAfterRemoved = 0;
    Steinberg::uint32 frameHeld = 0;
    Steinberg::uint32 heldAfterTerminate = 0;
    queue.Post([&] {
        EXPECT_EQ(view->removed(), kResultOk);
        view->setFrame(nullptr);
        view = nullptr;
        timersAfterRemoved = loop.TimerCount();
        frameHeld = frame->References();
        frame.reset();
        instance->Terminate();
        heldAfterTerminate = context->References() - 1;
        instance.reset();
        context->release();
        std::string unloadError;
        EXPECT_TRUE(bundle.Unload(unloadError)) << unloadError;
    });
    loop.Round(std::chrono::milliseconds(100));
    EXPECT_EQ(timersAfterRemoved, timersWithoutEditor) << "timers left after removed()";
    EXPECT_EQ(frameHeld, 0u) << "references to the frame left after removed()";
    EXPECT_EQ(heldAfterTerminate, 0u) << "references to the host context left after terminate";
    EXPECT_EQ(HandlerTable::CallsAfterTheTableWent(), 0);
    EXPECT_EQ(PluginDescriptors(loop, queue), 0u);
    EXPECT_EQ(loop.TimerCount(), 0u);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
}

}  // namespace
