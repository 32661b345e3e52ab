// The host's run loop while an editor comes and goes: only the host's UI thread calls it, while
// other threads post to the plug-in's message thread, start and stop its timers, and change
// JUCE's descriptors (the plug-in's own thread touching JUCE), and the UI thread attaches and
// detaches the run loop as an editor's view would. Under ThreadSanitizer the run loop, which has
// no lock of its own, shows any call from elsewhere as a race.
#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"

#include "FakeRunLoop.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using Meridane::WrapperLib::JuceRunLoopBridge;
using Meridane::WrapperLib::PluginMessageThread;
using TarnixTest::FakeRunLoop;

TEST(HostRunLoopThreads, OnlyTheUiThreadCallsTheRunLoopWhileOtherThreadsPostTimeAndChangeJuce)
{
    constexpr int kRounds = 300;
    FakeRunLoop loop;
    std::shared_ptr<JuceRunLoopBridge> editorAttachment = JuceRunLoopBridge::AttachEditor(&loop);
    ASSERT_NE(editorAttachment, nullptr);
    PluginMessageThread messageThread;
    int fds[2] = {-1, -1};
    ASSERT_EQ(::pipe(fds), 0);

    std::atomic<int> ran{0};
    std::atomic<int> ticks{0};
    std::atomic<int> working{2};
    std::thread automation([&] {
        for (int round = 0; round < kRounds; ++round)
        {
            const auto timer = messageThread.StartTimer(1, [&] { ++ticks; });
            messageThread.Post([&] { ++ran; });
            if (round % 3 == 0)
                std::this_thread::yield();
            messageThread.StopTimer(timer);
        }
        --working;
    });
    std::thread juceUser([&] {
        for (int round = 0; round < kRounds; ++round)
        {
            juce::LinuxEventLoop::registerFdCallback(fds[0], [](int) {});
            juce::LinuxEventLoop::unregisterFdCallback(fds[0]);
        }
        --working;
    });
    // The UI thread: the host's loop turns, and an editor opens and closes now and then.
    for (int turn = 0; working > 0; ++turn)
    {
        if (turn % 16 == 0)
            messageThread.AttachHostRunLoop(&loop);
        else if (turn % 16 == 8)
            messageThread.DetachHostRunLoop();
        loop.RunOnce();
    }
    automation.join();
    juceUser.join();
    messageThread.DetachHostRunLoop();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ran < kRounds && std::chrono::steady_clock::now() < deadline)
    {
        loop.RunOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    EXPECT_EQ(ran, kRounds) << "every post ran, on whichever side it was queued";
    EXPECT_EQ(loop.CallsOffThread(), 0) << "the host's run loop was called off its thread";
    EXPECT_EQ(loop.HandlerCount(), 0u) << "a descriptor was registered with the run loop";
    EXPECT_EQ(loop.TimerCount(), 0u);
    editorAttachment.reset();
    ::close(fds[0]);
    ::close(fds[1]);
}
