// JUCE's event loop turned by a host's run loop: JUCE's posted work runs when the driving run
// loop turns, only while an editor is attached (a controller's run loop drives nothing by itself
// and serves an editor whose frame lends none), one run loop drives at a time (shared by its
// holders, handed on to the next one when they let go), descriptors JUCE adds later are
// followed, and nothing stays registered once the last editor has gone, nor is a handler
// unregistered still served when the host calls it again; the sweep timer serves what JUCE has
// queued without them. The host's
// run loop is called only on its own thread, even when JUCE's descriptors change on another one,
// and a change made while the run loop serves one of JUCE's descriptors leaves that one's
// handler alone.
#include "wrapperlib/MessageThread/JuceRunLoopBridge.h"

#include "FakeRunLoop.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>
#include <vector>

using Meridane::WrapperLib::JuceRunLoopBridge;
using TarnixTest::FakeRunLoop;

namespace {

// A run loop kept the way a JUCE host keeps it: a list of handlers per descriptor, served in
// place, and no lock, as the run loop belongs to the host's UI thread (the thread that makes it
// here). It counts the calls made from any other thread and the handlers unregistered while the
// run loop serves them (both corrupt a JUCE host's map), and survives both to report them.
class HostUiRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    using IEventHandler = Steinberg::Linux::IEventHandler;
    using ITimerHandler = Steinberg::Linux::ITimerHandler;

    ~HostUiRunLoop()
    {
        for (auto& entry : mHandlers)
            for (IEventHandler* handler : entry.second)
                handler->release();
    }

    Steinberg::tresult PLUGIN_API
    registerEventHandler(IEventHandler* inHandler, Steinberg::Linux::FileDescriptor inFd) override
    {
        CountThread();
        inHandler->addRef();
        mHandlers[inFd].push_back(inHandler);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(IEventHandler* inHandler) override
    {
        CountThread();
        if (inHandler == mServing)
            ++mRemovedWhileServed;
        for (auto entry = mHandlers.begin(); entry != mHandlers.end(); ++entry)
        {
            auto& list = entry->second;
            const auto found = std::find(list.begin(), list.end(), inHandler);
            if (found == list.end())
                continue;
            list.erase(found);
            if (list.empty())
                mHandlers.erase(entry);
            inHandler->release();
            return Steinberg::kResultTrue;
        }
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API registerTimer(ITimerHandler*,
                                                Steinberg::Linux::TimerInterval) override
    {
        CountThread();
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(ITimerHandler*) override
    {
        CountThread();
        return Steinberg::kResultFalse;
    }

    // One turn: the handlers of every readable descriptor.
    void RunOnce()
    {
        std::vector<std::pair<int, IEventHandler*>> ready;
        for (auto& entry : mHandlers)
        {
            pollfd descriptor = {entry.first, POLLIN, 0};
            if (poll(&descriptor, 1, 0) == 1 && (descriptor.revents & POLLIN) != 0)
                for (IEventHandler* handler : entry.second)
                    ready.emplace_back(entry.first, handler);
        }
        for (const auto& entry : ready)
        {
            if (!Holds(entry.second))
                continue;
            entry.second->addRef();
            mServing = entry.second;
            entry.second->onFDIsSet(entry.first);
            mServing = nullptr;
            entry.second->release();
        }
    }

    std::size_t HandlerCount() const
    {
        std::size_t count = 0;
        for (const auto& entry : mHandlers)
            count += entry.second.size();
        return count;
    }
    bool HasDescriptor(int inFd) const { return mHandlers.count(inFd) != 0; }

    const std::thread::id mThread = std::this_thread::get_id();
    std::atomic<int> mCallsOffThread{0};
    int mRemovedWhileServed = 0;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** outObj) override
    {
        *outObj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    void CountThread()
    {
        if (std::this_thread::get_id() != mThread)
            ++mCallsOffThread;
    }
    bool Holds(IEventHandler* inHandler) const
    {
        for (const auto& entry : mHandlers)
            if (std::find(entry.second.begin(), entry.second.end(), inHandler) !=
                entry.second.end())
                return true;
        return false;
    }

    std::map<int, std::vector<IEventHandler*>> mHandlers;
    IEventHandler* mServing = nullptr;
};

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
    int ReadEnd() const { return mFds[0]; }

    int mFds[2] = {-1, -1};
    std::atomic<int> mRead{0};
};

// Turns the run loop until inDone holds (a few hundred turns at most).
template <typename Done>
bool TurnUntil(HostUiRunLoop& inLoop, Done inDone)
{
    for (int turn = 0; turn < 500 && !inDone(); ++turn)
    {
        inLoop.RunOnce();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return inDone();
}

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
        EXPECT_GE(firstFrame.HandlerCount(), 1u);
        EXPECT_EQ(firstFrame.HandlerCount(), JuceRunLoopBridge::GetRegisteredCount());
        EXPECT_TRUE(Delivers(firstFrame));

        // A second holder of the same run loop shares the attachment; another run loop waits.
        std::shared_ptr<JuceRunLoopBridge> again = JuceRunLoopBridge::AttachEditor(&firstFrame);
        EXPECT_EQ(again, first);
        std::shared_ptr<JuceRunLoopBridge> second = JuceRunLoopBridge::AttachEditor(&secondFrame);
        EXPECT_FALSE(second->IsDriving());
        EXPECT_EQ(secondFrame.HandlerCount(), 0u);
        EXPECT_FALSE(Delivers(secondFrame));
        EXPECT_TRUE(Delivers(firstFrame));

        first.reset();
        EXPECT_TRUE(again->IsDriving()) << "one holder of the driving run loop is left";
        again.reset();
        EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), &secondFrame);
        EXPECT_EQ(firstFrame.HandlerCount(), 0u);
        EXPECT_GE(secondFrame.HandlerCount(), 1u);
        EXPECT_TRUE(Delivers(secondFrame));
    }
    EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), nullptr);
    EXPECT_EQ(secondFrame.HandlerCount(), 0u);
    EXPECT_EQ(JuceRunLoopBridge::GetRegisteredCount(), 0u);
}

// The controller's run loop (its host context's) drives nothing while no editor is open: a host
// may take it down in the round that found a descriptor of the plug-in's ready. An editor whose
// frame lends a run loop is served by that one, an editor whose frame lends none by the
// controller's; once the last editor has gone nothing stays registered, and a handler the host
// calls again from a list it took before reaches nothing.
TEST(JuceRunLoopBridge, JuceIsServedOnlyWhileAnEditorIsAttached)
{
    FakeRunLoop contextLoop;
    FakeRunLoop frameLoop;
    std::shared_ptr<JuceRunLoopBridge> controller = JuceRunLoopBridge::Attach(&contextLoop);
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), nullptr);
    EXPECT_EQ(contextLoop.HandlerCount(), 0u);

    std::shared_ptr<JuceRunLoopBridge> editor = JuceRunLoopBridge::AttachEditor(&frameLoop);
    EXPECT_TRUE(editor->IsDriving());
    EXPECT_EQ(contextLoop.HandlerCount(), 0u);
    EXPECT_TRUE(Delivers(frameLoop));
    const std::vector<Steinberg::Linux::IEventHandler*> taken = frameLoop.Handlers();
    editor.reset();
    EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), nullptr);
    EXPECT_EQ(frameLoop.HandlerCount(), 0u);
    EXPECT_EQ(contextLoop.HandlerCount(), 0u);
    auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    for (Steinberg::Linux::IEventHandler* handler : taken)
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            handler->onFDIsSet(fd);
    EXPECT_FALSE(*delivered) << "a handler unregistered served JUCE";
    for (Steinberg::Linux::IEventHandler* handler : taken)
        handler->release();

    // A frame that lends no run loop: the controller's serves the editor while it is attached.
    std::shared_ptr<JuceRunLoopBridge> bare = JuceRunLoopBridge::AttachEditor(nullptr);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(JuceRunLoopBridge::GetDrivingRunLoop(), &contextLoop);
    EXPECT_TRUE(Delivers(contextLoop));
    EXPECT_TRUE(*delivered) << "what JUCE queued meanwhile waits for the next editor";
    bare.reset();
    EXPECT_EQ(contextLoop.HandlerCount(), 0u);
    controller.reset();
    EXPECT_EQ(JuceRunLoopBridge::GetRegisteredCount(), 0u);
}

TEST(JuceRunLoopBridge, FollowsTheDescriptorsJuceAddsAndRemoves)
{
    FakeRunLoop loop;
    std::shared_ptr<JuceRunLoopBridge> attachment = JuceRunLoopBridge::AttachEditor(&loop);
    const std::size_t before = loop.HandlerCount();
    CountedPipe pipe;
    pipe.Register();
    EXPECT_EQ(loop.HandlerCount(), before + 1);
    pipe.Write();
    loop.RunOnce();
    EXPECT_EQ(pipe.mRead, 1);

    pipe.Unregister();
    EXPECT_EQ(loop.HandlerCount(), before);
    attachment.reset();
    EXPECT_EQ(loop.HandlerCount(), 0u);
}

TEST(JuceRunLoopBridge, TheSweepTimerServesWhatJuceHasQueuedWithoutTheDescriptors)
{
    FakeRunLoop loop;
    std::shared_ptr<JuceRunLoopBridge> attachment = JuceRunLoopBridge::AttachEditor(&loop);
    Steinberg::IPtr<Steinberg::Linux::ITimerHandler> sweep = JuceRunLoopBridge::MakeSweepTimer();
    ASSERT_EQ(loop.registerTimer(sweep, JuceRunLoopBridge::kSweepMs), Steinberg::kResultTrue);
    auto delivered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([delivered] { *delivered = true; });
    loop.TickTimers();  // the timers only: no descriptor's readiness is handed on
    EXPECT_TRUE(*delivered);
    // With nothing queued a tick returns at once.
    loop.TickTimers();

    // A descriptor JUCE adds after the sweep has looked is in its next look.
    CountedPipe pipe;
    pipe.Register();
    pipe.Write();
    loop.TickTimers();
    EXPECT_EQ(pipe.mRead, 1);
    pipe.Unregister();
    loop.unregisterTimer(sweep);
}

TEST(JuceRunLoopBridge, DescriptorsJuceChangesOnAnotherThreadReachTheRunLoopOnItsOwnThread)
{
    HostUiRunLoop loop;
    std::shared_ptr<JuceRunLoopBridge> attachment = JuceRunLoopBridge::AttachEditor(&loop);
    ASSERT_NE(attachment, nullptr);
    const std::size_t before = loop.HandlerCount();
    CountedPipe pipe;

    // One change at a time: the run loop learns of it when it turns, and serves it.
    std::thread([&pipe] { pipe.Register(); }).join();
    EXPECT_TRUE(TurnUntil(loop, [&] { return loop.HasDescriptor(pipe.ReadEnd()); }));
    pipe.Write();
    EXPECT_TRUE(TurnUntil(loop, [&] { return pipe.mRead == 1; }));
    std::thread([&pipe] { pipe.Unregister(); }).join();
    EXPECT_TRUE(TurnUntil(loop, [&] { return !loop.HasDescriptor(pipe.ReadEnd()); }));
    ASSERT_EQ(loop.mCallsOffThread, 0) << "the host's run loop was called off its thread";

    // Many changes while the run loop turns (a plug-in's own thread touching JUCE while the
    // host's UI thread serves an editor).
    std::atomic<bool> done{false};
    std::thread churn([&] {
        for (int round = 0; round < 300; ++round)
        {
            pipe.Register();
            pipe.Unregister();
        }
        pipe.Register();
        done = true;
    });
    while (!done)
        loop.RunOnce();
    churn.join();
    EXPECT_TRUE(TurnUntil(loop, [&] { return loop.HasDescriptor(pipe.ReadEnd()); }));
    pipe.Write();
    EXPECT_TRUE(TurnUntil(loop, [&] { return pipe.mRead == 2; }));
    pipe.Unregister();
    EXPECT_EQ(loop.HandlerCount(), before);
    EXPECT_EQ(JuceRunLoopBridge::GetRegisteredCount(), before);

    EXPECT_EQ(loop.mCallsOffThread, 0) << "the host's run loop was called off its thread";
    EXPECT_EQ(loop.mRemovedWhileServed, 0);
    attachment.reset();
    EXPECT_EQ(loop.HandlerCount(), 0u);
}

TEST(JuceRunLoopBridge, AChangeMadeWhileTheRunLoopServesJuceLeavesTheServedHandlerAlone)
{
    HostUiRunLoop loop;
    std::shared_ptr<JuceRunLoopBridge> attachment = JuceRunLoopBridge::AttachEditor(&loop);
    const std::size_t before = loop.HandlerCount();
    CountedPipe pipe;
    // Posted work that opens a descriptor (a first window's display connection) and later
    // closes it, run from the host's service of JUCE's message queue.
    auto registered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([&pipe, registered] {
        pipe.Register();
        *registered = true;
    });
    EXPECT_TRUE(TurnUntil(loop, [&] { return *registered; }));
    EXPECT_TRUE(loop.HasDescriptor(pipe.ReadEnd()));
    pipe.Write();
    EXPECT_TRUE(TurnUntil(loop, [&] { return pipe.mRead == 1; }));
    auto unregistered = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([&pipe, unregistered] {
        pipe.Unregister();
        *unregistered = true;
    });
    EXPECT_TRUE(TurnUntil(loop, [&] { return *unregistered; }));
    EXPECT_EQ(loop.HandlerCount(), before);
    EXPECT_EQ(loop.mRemovedWhileServed, 0) << "a handler was unregistered while it was served";
    EXPECT_EQ(loop.mCallsOffThread, 0);
}
