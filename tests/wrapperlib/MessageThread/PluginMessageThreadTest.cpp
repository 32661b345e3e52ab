// The plug-in's message thread moving between its own thread and a host's run loop: timers
// keep their ids and run only on the current side, posts follow, queued callbacks come back at
// detach, and the stop promise holds on either side. Also the module-wide shared instance.
#include "wrapperlib/MessageThread/PluginMessageThread.h"

#include "FakeRunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

using Meridane::WrapperLib::IMessageThread;
using Meridane::WrapperLib::PluginMessageThread;
using TarnixTest::FakeRunLoop;
using namespace std::chrono_literals;

namespace {

constexpr auto kPatience = 5s;

// Counts a timer's calls on the test's thread and on any other.
struct CallLog
{
    std::mutex mMutex;
    int mHere = 0;
    int mElsewhere = 0;
    std::thread::id mTestThread = std::this_thread::get_id();
    std::promise<void> mElsewhereSeen;
    bool mPromised = false;

    void Record()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (std::this_thread::get_id() == mTestThread)
        {
            ++mHere;
            return;
        }
        ++mElsewhere;
        if (!mPromised)
        {
            mPromised = true;
            mElsewhereSeen.set_value();
        }
    }
    int Elsewhere()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mElsewhere;
    }
    void ExpectElsewhereSoon()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPromised = false;
        mElsewhereSeen = std::promise<void>();
    }
};

}  // namespace

TEST(PluginMessageThread, TimersMoveToTheHostLoopAndBack)
{
    PluginMessageThread thread;
    FakeRunLoop loop;
    CallLog log;
    const auto timer = thread.StartTimer(1, [&] { log.Record(); });
    ASSERT_EQ(log.mElsewhereSeen.get_future().wait_for(kPatience), std::future_status::ready);

    ASSERT_TRUE(thread.AttachHostRunLoop(&loop));
    EXPECT_TRUE(thread.UsesHostRunLoop());
    EXPECT_TRUE(thread.IsMessageThread()) << "the UI thread is the message thread now";
    EXPECT_FALSE(thread.AttachHostRunLoop(&loop)) << "one run loop at a time";
    const int before = log.Elsewhere();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(log.Elsewhere(), before) << "the own thread no longer runs the timer";
    EXPECT_EQ(loop.TimerCount(), 2u) << "the posting timer and the moved one";
    loop.RunOnce();
    EXPECT_EQ(log.mHere, 1);

    log.ExpectElsewhereSoon();
    std::future<void> back = log.mElsewhereSeen.get_future();
    thread.DetachHostRunLoop();
    EXPECT_FALSE(thread.UsesHostRunLoop());
    EXPECT_EQ(loop.TimerCount(), 0u);
    EXPECT_EQ(loop.HandlerCount(), 0u);
    ASSERT_EQ(back.wait_for(kPatience), std::future_status::ready);
    loop.RunOnce();
    EXPECT_EQ(log.mHere, 1);

    thread.StopTimer(timer);  // the id survived both moves
    const int stoppedAt = log.Elsewhere();
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(log.Elsewhere(), stoppedAt);
}

TEST(PluginMessageThread, PostsFollowAndQueuedOnesComeBack)
{
    PluginMessageThread thread;
    FakeRunLoop loop;
    ASSERT_TRUE(thread.AttachHostRunLoop(&loop));
    bool ranHere = false;
    thread.Post([&] { ranHere = std::this_thread::get_id() != std::thread::id(); });
    loop.RunOnce();
    EXPECT_TRUE(ranHere);

    std::promise<bool> ranOnOwnThread;
    thread.Post([&] { ranOnOwnThread.set_value(thread.IsMessageThread()); });
    thread.DetachHostRunLoop();  // before the loop turned
    auto result = ranOnOwnThread.get_future();
    ASSERT_EQ(result.wait_for(kPatience), std::future_status::ready);
    EXPECT_TRUE(result.get());
}

TEST(PluginMessageThread, ARunLoopThatRefusesLeavesTheOwnThread)
{
    PluginMessageThread thread;
    FakeRunLoop loop;
    loop.mRefuseTimers = true;
    EXPECT_FALSE(thread.AttachHostRunLoop(&loop));
    EXPECT_FALSE(thread.AttachHostRunLoop(nullptr));
    EXPECT_FALSE(thread.UsesHostRunLoop());
    std::promise<void> ran;
    thread.Post([&] { ran.set_value(); });
    EXPECT_EQ(ran.get_future().wait_for(kPatience), std::future_status::ready);
}

TEST(PluginMessageThread, StoppingFromAnotherThreadWaitsForTheHostsCallback)
{
    PluginMessageThread thread;
    FakeRunLoop loop;
    ASSERT_TRUE(thread.AttachHostRunLoop(&loop));
    std::future<void> stopped;
    int runs = 0;
    IMessageThread::TimerId timer = IMessageThread::kNoTimer;
    timer = thread.StartTimer(10, [&] {
        ++runs;
        stopped = std::async(std::launch::async, [&] { thread.StopTimer(timer); });
        EXPECT_EQ(stopped.wait_for(20ms), std::future_status::timeout)
            << "StopTimer cannot return while the callback runs";
    });
    loop.RunOnce();
    ASSERT_EQ(stopped.wait_for(kPatience), std::future_status::ready);
    loop.RunOnce();
    EXPECT_EQ(runs, 1);
    thread.DetachHostRunLoop();
}

// The editor's thread working as the message thread: no callback runs meanwhile, the work
// counts as the message thread, and a timer stopped from inside it (its run on the own thread
// waiting for the work) neither deadlocks nor runs again.
TEST(PluginMessageThread, WorkRunExclusivelyKeepsTheCallbacksOutAndMayStopTheirTimers)
{
    PluginMessageThread thread;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> runs{0};
    std::promise<void> started;
    std::atomic<bool> promised{false};
    const auto timer = thread.StartTimer(1, [&] {
        if (inside.load() != 0)
            ++overlaps;
        ++runs;
        if (!promised.exchange(true))
            started.set_value();
    });
    ASSERT_EQ(started.get_future().wait_for(kPatience), std::future_status::ready);
    for (int i = 0; i < 20; ++i)
        thread.RunExclusive([&] {
            ++inside;
            EXPECT_TRUE(thread.IsMessageThread());
            std::this_thread::sleep_for(2ms);  // the timer falls due and waits
            --inside;
        });
    EXPECT_EQ(overlaps.load(), 0);

    std::future<void> done = std::async(std::launch::async, [&] {
        thread.RunExclusive([&] {
            std::this_thread::sleep_for(5ms);
            thread.StopTimer(timer);
        });
    });
    ASSERT_EQ(done.wait_for(kPatience), std::future_status::ready) << "deadlocked";
    const int stoppedAt = runs.load();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(runs.load(), stoppedAt);
}

TEST(PluginMessageThread, TheModuleSharesOneInstanceWhileItIsHeld)
{
    std::shared_ptr<PluginMessageThread> first = PluginMessageThread::Acquire();
    std::shared_ptr<PluginMessageThread> second = PluginMessageThread::Acquire();
    EXPECT_EQ(first, second);
    PluginMessageThread* old = first.get();
    first.reset();
    second.reset();
    std::shared_ptr<PluginMessageThread> fresh = PluginMessageThread::Acquire();
    ASSERT_NE(fresh, nullptr);
    (void)old;  // the address may be reused; that the old one went is what the weak holder shows
    std::weak_ptr<PluginMessageThread> watch = fresh;
    fresh.reset();
    EXPECT_TRUE(watch.expired());
}
