// The sweep timer that an editor registers with its host's run loop, on a real window: an event
// that Xlib read ahead of the display's descriptor (the pointer entering the window, taken into
// Xlib's queue by a request that waited for its reply) is served by the sweep alone.
#include "tests/wrapperlib/MessageThread/FakeRunLoop.h"
#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"

// GoogleTest before X11, whose macros (None, Bool) it would otherwise read.
#include <gtest/gtest.h>

// JUCE's X11 types: the display whose descriptor the test watches.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// After JUCE's X11 types are in.
#include "support/CountingWindow.h"

#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using Meridane::WrapperLib::JuceRunLoopBridge;
using TarnixTest::CountingWindow;
using TarnixTest::FakeRunLoop;

// Turns `turn` every 5 ms for `ms` or until `done`.
void TurnFor(int ms, const std::function<void()>& turn, const std::function<bool()>& done = {})
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && !(done && done()))
    {
        turn();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Another client puts the pointer at (x, y) of the screen.
void WarpPointer(int x, int y)
{
    Display* other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    XWarpPointer(other, 0, DefaultRootWindow(other), 0, 0, 0, 0, x, y);
    XCloseDisplay(other);
}

}  // namespace

TEST(EditorSweepTimer, ServesAnEventXlibReadAheadOfTheDisplaysDescriptor)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    FakeRunLoop loop;
    std::shared_ptr<JuceRunLoopBridge> attachment = JuceRunLoopBridge::AttachEditor(&loop);
    ASSERT_NE(attachment, nullptr);
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> sweep = JuceRunLoopBridge::MakeSweepTimer();
    ASSERT_EQ(loop.registerTimer(sweep, JuceRunLoopBridge::kSweepMs), Steinberg::kResultTrue);
    WarpPointer(1000, 1000);
    {
        CountingWindow window;
        window.setTopLeftPosition(0, 0);
        TurnFor(
            2000, [&] { loop.RunOnce(); }, [&] { return window.mPaints > 0; });
        TurnFor(200, [&] { loop.RunOnce(); });
        ASSERT_GT(window.mPaints, 0);
        ASSERT_EQ(window.mEnters, 0);

        // The pointer enters; once its news has come, a request that waits for its reply.
        WarpPointer(50, 50);
        Display* display = juce::XWindowSystem::getInstance()->getDisplay();
        pollfd news{ConnectionNumber(display), POLLIN, 0};
        poll(&news, 1, 2000);
        juce::Desktop::getMousePosition();

        TurnFor(
            1000, [&] { loop.TickTimers(); }, [&] { return window.mEnters > 0; });
        EXPECT_GT(window.mEnters, 0) << "the sweep left the event in Xlib's queue";
    }
    loop.unregisterTimer(sweep);
}
