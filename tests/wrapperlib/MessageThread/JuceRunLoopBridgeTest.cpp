// JUCE's event loop turned by a host's run loop, by timers only: JUCE's posted work and
// descriptors are served by the editor's sweep timer when the driving run loop ticks it, only
// while an editor is attached (a controller's run loop drives nothing by itself and serves an
// editor whose frame lends none), one run loop drives at a time (shared by its holders, handed
// on to the next one when they let go), descriptors JUCE adds later, on any thread, are in the
// sweep's next look, and no descriptor is ever registered with a host's run loop (a host may
// call one from a round it took before its run loop went). The host's run loop is called only
// on its own thread, even when JUCE's descriptors change on another one.
#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"

#include "FakeRunLoop.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <memory>
#include <thread>

using Meridane::WrapperLib::JuceRunLoopBridge;
using TarnixTest::FakeRunLoop;

namespace {

// A pipe whose reading end JUCE serves by counting the bytes it reads.
struct CountedPipe
{
    CountedPipe() { EXPECT_EQ(::pipe(mFds), 0); }
    ~CountedPipe()
    {
        ::close(mFds[0]);
        ::close(mFds[1]);
    }
    void Register()
    {
        juce::LinuxEventLoop::registerFdCallback(mFds[0], [this](int inFd) {
            char byte = 0;
            if (::read(inFd, &byte, 1) == 1)
                ++mRead;
        });
    }
    void Unregister() { juce::LinuxEventLoop::unregisterFdCallback(mFds[0]); }
    void Write() { EXPECT_EQ(::write(mFds[1], "x", 1), 1); }

    int mFds[2] = {-1, -1};
    std::atomic<int> mRead{0};
};

// An editor's attachment with its sweep timer registered with the frame's run loop, as the
// editor view holds them from attached to removed.
struct EditorServing
{
    EditorServing(Steinberg::Linux::IRunLoop* inFrame, FakeRunLoop& inTicked)
        : mAttachment(JuceRunLoopBridge::AttachEditor(inFrame)),
          mSweep(JuceRunLoopBridge::MakeSweepTimer()),
          mTicked(inTicked)
    {
        EXPECT_EQ(mTicked.registerTimer(mSweep, JuceRunLoopBridge::kSweepMs),
                  Steinberg::kResultTrue);
    }
    ~EditorServing() { mTicked.unregisterTimer(mSweep); }

    std::shared_ptr<JuceRunLoopBridge> mAttachment;
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> mSweep;
    FakeRunLoop& mTicked;
};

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
    FakeRunLoop firstFrame;
    FakeRunLoop secondFrame;
    {
        std::shared_ptr<JuceRunLoopBridge> first = JuceRunLoopBridge::AttachEditor(&firstFrame);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->IsDriving());

        // A second holder of the same run loop shares the attachment; another run loop waits.
        std::shared_ptr<JuceRunLoopBridge> again = JuceRunLoopBridge::AttachEditor(&firstFrame);
        EXPECT_EQ(again, first);
        std::shared_ptr<JuceRunLoopBridge> second = JuceRunLoopBridge::AttachEditor(&secondFrame);
        EXPECT_FALSE(second->IsDriving());

        first.reset();
        EXPECT_TRUE(again->IsDriving()) << "one holder of the driving run loop is left";
        again.reset();
        EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), &secondFrame);
    }
    EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), nullptr);
    EXPECT_EQ(firstFrame.HandlerCount() + secondFrame.HandlerCount(), 0u)
        << "a descriptor was registered with a host's run loop";
}

// The controller's run loop (its host context's) drives nothing while no editor is open. An
// editor whose frame lends a run loop is served by that one's ticks, an editor whose frame lends
// none by the controller's; what JUCE queued meanwhile waits for the next editor. No run loop is
// ever given a descriptor.
TEST(JuceRunLoopBridge, JuceIsServedOnlyWhileAnEditorIsAttachedAndByTimersOnly)
{
    FakeRunLoop contextLoop;
    FakeRunLoop frameLoop;
    std::shared_ptr<JuceRunLoopBridge> controller = JuceRunLoopBridge::Attach(&contextLoop);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), nullptr);
    {
        EditorServing editor(&frameLoop, frameLoop);
        EXPECT_TRUE(editor.mAttachment->IsDriving());
        EXPECT_TRUE(Delivers(frameLoop));
    }
    EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), nullptr);
    EXPECT_EQ(frameLoop.TimerCount(), 0u);
    EXPECT_FALSE(Delivers(contextLoop)) << "the controller's run loop served JUCE by itself";

    // A frame that lends no run loop: the controller's serves the editor while it is attached.
    {
        EditorServing bare(nullptr, contextLoop);
        EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), &contextLoop);
        EXPECT_TRUE(Delivers(contextLoop));
    }
    controller.reset();
    EXPECT_EQ(contextLoop.HandlerCount() + frameLoop.HandlerCount(), 0u)
        << "a descriptor was registered with a host's run loop";
}

TEST(JuceRunLoopBridge, TheSweepTimerServesWhatJuceHasQueuedAndEveryDescriptorItAdds)
{
    FakeRunLoop loop;
    EditorServing editor(&loop, loop);
    auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    loop.TickTimers();
    EXPECT_TRUE(*delivered);
    // With nothing queued a tick returns at once.
    loop.TickTimers();

    // A descriptor JUCE adds after the sweep has looked is in its next look, whichever thread
    // added it; one removed is no longer looked at.
    CountedPipe pipe;
    pipe.Register();
    pipe.Write();
    loop.TickTimers();
    EXPECT_EQ(pipe.mRead, 1);
    pipe.Unregister();
    std::thread([&pipe] { pipe.Register(); }).join();
    pipe.Write();
    loop.TickTimers();
    EXPECT_EQ(pipe.mRead, 2);

    // Many changes on another thread while the run loop ticks (a plug-in's own thread touching
    // JUCE while the host's UI thread serves an editor): the run loop is called on its thread
    // only, and never given a descriptor.
    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int round = 0; round < 300; ++round)
        {
            pipe.Unregister();
            pipe.Register();
        }
        done = true;
    });
    while (!done)
        loop.TickTimers();
    churn.join();
    pipe.Write();
    loop.TickTimers();
    EXPECT_EQ(pipe.mRead, 3);
    pipe.Unregister();
    EXPECT_EQ(loop.CallsOffThread(), 0) << "the host's run loop was called off its thread";
    EXPECT_EQ(loop.HandlerCount(), 0u);
}
