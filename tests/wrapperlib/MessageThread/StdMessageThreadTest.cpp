// The plug-in's own message thread: posts in order on the thread, repeating timers, StopTimer's
// promise (never again after it returns, waiting for a running callback on another thread,
// immediate inside the callback), and destruction from one of its own callbacks.
#include "wrapperlib/MessageThread/StdMessageThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using Meridane::WrapperLib::IMessageThread;
using Meridane::WrapperLib::StdMessageThread;
using namespace std::chrono_literals;

namespace {
constexpr auto kPatience = 5s;  // only ever reached when something is broken
}

TEST(StdMessageThread, PostsRunInOrderOnTheThread)
{
    StdMessageThread thread;
    EXPECT_FALSE(thread.IsMessageThread());
    std::vector<int> order;
    std::atomic<bool> alwaysOnThread{true};
    std::promise<void> done;
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(thread.Post([&, i] {
            order.push_back(i);
            alwaysOnThread = alwaysOnThread && thread.IsMessageThread();
        }));
    thread.Post([&] { done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(kPatience), std::future_status::ready);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<size_t>(i)], i);
    EXPECT_TRUE(alwaysOnThread);
    EXPECT_FALSE(thread.Post(nullptr));
    EXPECT_EQ(thread.StartTimer(5, nullptr), IMessageThread::kNoTimer);
}

TEST(StdMessageThread, ATimerRepeatsUntilStopped)
{
    StdMessageThread thread;
    std::atomic<int> ticks{0};
    std::promise<void> third;
    const auto timer = thread.StartTimer(1, [&] {
        if (++ticks == 3)
            third.set_value();
    });
    ASSERT_NE(timer, IMessageThread::kNoTimer);
    ASSERT_EQ(third.get_future().wait_for(kPatience), std::future_status::ready);
    thread.StopTimer(timer);
    const int stoppedAt = ticks;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ticks, stoppedAt) << "nothing runs after StopTimer returned";
    thread.StopTimer(timer);  // twice, or unknown: ignored
    thread.StopTimer(12345);
}

TEST(StdMessageThread, StopTimerWaitsForARunningCallback)
{
    StdMessageThread thread;
    std::promise<void> entered;
    std::promise<void> gate;
    std::shared_future<void> gateOpen = gate.get_future().share();
    std::atomic<int> runs{0};
    const auto timer = thread.StartTimer(1, [&] {
        if (++runs == 1)
        {
            entered.set_value();
            gateOpen.wait();
        }
    });
    ASSERT_EQ(entered.get_future().wait_for(kPatience), std::future_status::ready);
    auto stopped = std::async(std::launch::async, [&] { thread.StopTimer(timer); });
    EXPECT_EQ(stopped.wait_for(20ms), std::future_status::timeout)
        << "StopTimer cannot return while the callback runs";
    gate.set_value();
    ASSERT_EQ(stopped.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(runs, 1);
}

TEST(StdMessageThread, StoppingFromInsideTheCallbackReturnsAtOnce)
{
    StdMessageThread thread;
    std::atomic<int> runs{0};
    std::promise<void> ran;
    IMessageThread::TimerId timer = IMessageThread::kNoTimer;
    std::promise<IMessageThread::TimerId> id;
    std::shared_future<IMessageThread::TimerId> known = id.get_future().share();
    timer = thread.StartTimer(1, [&] {
        thread.StopTimer(known.get());
        if (++runs == 1)
            ran.set_value();
    });
    id.set_value(timer);
    ASSERT_EQ(ran.get_future().wait_for(kPatience), std::future_status::ready);
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(runs, 1);
}

TEST(StdMessageThread, CanBeDestroyedFromItsOwnCallback)
{
    auto* thread = new StdMessageThread();
    std::promise<void> done;
    thread->Post([&] {
        delete thread;
        done.set_value();
    });
    EXPECT_EQ(done.get_future().wait_for(kPatience), std::future_status::ready);
}

TEST(StdMessageThread, StoppingATimerItWaitsForLeavesTheWaitSound)
{
    // The thread sleeps until the only timer is due; stopping that timer wakes it to a timer
    // that is gone (the sanitizer build reads freed memory here if the wait keeps a reference
    // into the timer list).
    StdMessageThread thread;
    std::atomic<int> ticks{0};
    for (int round = 0; round < 20; ++round)
    {
        const auto timer = thread.StartTimer(10000, [&] { ++ticks; });
        std::promise<void> waiting;
        thread.Post([&] { waiting.set_value(); });
        ASSERT_EQ(waiting.get_future().wait_for(kPatience), std::future_status::ready);
        std::this_thread::sleep_for(1ms);
        thread.StopTimer(timer);
    }
    std::promise<void> alive;
    thread.Post([&] { alive.set_value(); });
    EXPECT_EQ(alive.get_future().wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(ticks, 0);
}
