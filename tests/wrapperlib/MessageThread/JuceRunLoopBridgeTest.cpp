// JUCE's event loop turned by a host's run loop: JUCE's posted work runs when the driving run
// loop turns, one run loop drives at a time (shared by its holders, handed on to the next one
// when they let go), descriptors JUCE adds later are followed, and nothing stays registered
// after the last attachment; the sweep timer serves what JUCE has queued without them.
#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"

#include "FakeRunLoop.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <unistd.h>

using Meridane::WrapperLib::JuceRunLoopBridge;
using TarnixTest::FakeRunLoop;

namespace {

// Posts a message to JUCE and turns the loop a few times; whether it was delivered.
bool Delivers(FakeRunLoop& inLoop)
{
    auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    for (int turn = 0; turn < 8 && !*delivered; ++turn)
        inLoop.RunOnce();
    return *delivered;
}

}  // namespace

TEST(JuceRunLoopBridge, OneRunLoopDrivesAtATimeAndHandsOnWhenItsHoldersLetGo)
{
    EXPECT_EQ(JuceRunLoopBridge::Attach(nullptr), nullptr);
    FakeRunLoop controllerLoop;
    FakeRunLoop editorLoop;
    {
        std::shared_ptr<JuceRunLoopBridge> controller = JuceRunLoopBridge::Attach(&controllerLoop);
        ASSERT_NE(controller, nullptr);
        EXPECT_TRUE(controller->IsDriving());
        EXPECT_GE(controllerLoop.HandlerCount(), 1u);
        EXPECT_EQ(controllerLoop.HandlerCount(), JuceRunLoopBridge::GetRegisteredCount());
        EXPECT_TRUE(Delivers(controllerLoop));

        // A second holder of the same run loop shares the attachment; another run loop waits.
        std::shared_ptr<JuceRunLoopBridge> again = JuceRunLoopBridge::Attach(&controllerLoop);
        EXPECT_EQ(again, controller);
        std::shared_ptr<JuceRunLoopBridge> editor = JuceRunLoopBridge::Attach(&editorLoop);
        EXPECT_FALSE(editor->IsDriving());
        EXPECT_EQ(editorLoop.HandlerCount(), 0u);
        EXPECT_FALSE(Delivers(editorLoop));
        EXPECT_TRUE(Delivers(controllerLoop));

        controller.reset();
        EXPECT_TRUE(again->IsDriving()) << "one holder of the driving run loop is left";
        again.reset();
        EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), &editorLoop);
        EXPECT_EQ(controllerLoop.HandlerCount(), 0u);
        EXPECT_GE(editorLoop.HandlerCount(), 1u);
        EXPECT_TRUE(Delivers(editorLoop));
    }
    EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), nullptr);
    EXPECT_EQ(editorLoop.HandlerCount(), 0u);
    EXPECT_EQ(JuceRunLoopBridge::GetRegisteredCount(), 0u);
}

TEST(JuceRunLoopBridge, FollowsTheDescriptorsJuceAddsAndRemoves)
{
    FakeRunLoop loop;
    std::shared_ptr<JuceRunLoopBridge> attachment = JuceRunLoopBridge::Attach(&loop);
    const std::size_t before = loop.HandlerCount();
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);
    int readable = 0;
    juce::LinuxEventLoop::registerFdCallback(fds[0], [&readable](int inFd) {
        char byte = 0;
        if (::read(inFd, &byte, 1) == 1)
            ++readable;
    });
    EXPECT_EQ(loop.HandlerCount(), before + 1);
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    loop.RunOnce();
    EXPECT_EQ(readable, 1);

    juce::LinuxEventLoop::unregisterFdCallback(fds[0]);
    EXPECT_EQ(loop.HandlerCount(), before);
    ::close(fds[0]);
    ::close(fds[1]);
    attachment.reset();
    EXPECT_EQ(loop.HandlerCount(), 0u);
}

TEST(JuceRunLoopBridge, TheSweepTimerServesWhatJuceHasQueuedWithoutTheDescriptors)
{
    FakeRunLoop loop;
    std::shared_ptr<JuceRunLoopBridge> attachment = JuceRunLoopBridge::Attach(&loop);
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> sweep = JuceRunLoopBridge::MakeSweepTimer();
    ASSERT_EQ(loop.registerTimer(sweep, JuceRunLoopBridge::kSweepMs), Steinberg::kResultTrue);
    auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    loop.TickTimers();  // the timers only: no descriptor's readiness is handed on
    EXPECT_TRUE(*delivered);
    // With nothing queued a tick returns at once.
    loop.TickTimers();
    loop.unregisterTimer(sweep);
}
