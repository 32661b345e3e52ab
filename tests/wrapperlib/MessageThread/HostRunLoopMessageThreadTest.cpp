// The message thread over a host's run loop: the posting timer and the timers are registered
// with the loop and given back (never a descriptor), callbacks run when the loop turns, and
// requests from other threads reach the loop only from its own thread.
#include "wrapperlib/MessageThread/HostRunLoopMessageThread.h"

#include "FakeRunLoop.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Meridane::WrapperLib::HostRunLoopMessageThread;
using Meridane::WrapperLib::IMessageThread;
using TarnixTest::FakeRunLoop;

TEST(HostRunLoopMessageThread, PostsRunWhenTheLoopTurns)
{
    FakeRunLoop loop;
    {
        HostRunLoopMessageThread thread(&loop);
        ASSERT_TRUE(thread.IsValid());
        EXPECT_EQ(loop.TimerCount(), 1u);
        EXPECT_EQ(loop.HandlerCount(), 0u);
        EXPECT_TRUE(thread.IsMessageThread());

        std::vector<int> order;
        std::thread other([&] {
            EXPECT_FALSE(thread.IsMessageThread());
            for (int i = 0; i < 3; ++i)
                thread.Post([&order, i] { order.push_back(i); });
        });
        other.join();
        EXPECT_TRUE(order.empty());
        loop.RunOnce();
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
        loop.RunOnce();
        EXPECT_EQ(order.size(), 3u);

        thread.Post([&order] { order.push_back(9); });
        const auto pending = thread.TakePendingCallbacks();
        EXPECT_EQ(pending.size(), 1u);
        loop.RunOnce();
        EXPECT_EQ(order.size(), 3u) << "taken callbacks do not run here";
    }
    EXPECT_EQ(loop.TimerCount(), 0u) << "the posting timer is given back";

    HostRunLoopMessageThread without(nullptr);
    EXPECT_FALSE(without.IsValid());
    EXPECT_FALSE(without.Post([] {}));
    loop.mRefuseTimers = true;
    HostRunLoopMessageThread refused(&loop);
    EXPECT_FALSE(refused.IsValid());
}

TEST(HostRunLoopMessageThread, TimersAreTheLoopsTimers)
{
    FakeRunLoop loop;
    int ticks = 0;
    {
        HostRunLoopMessageThread thread(&loop);
        const std::size_t posting = loop.TimerCount();
        const auto timer = thread.StartTimer(20, [&] { ++ticks; });
        EXPECT_EQ(loop.TimerCount(), posting + 1);
        loop.RunOnce();
        loop.RunOnce();
        EXPECT_EQ(ticks, 2);
        thread.StopTimer(timer);
        EXPECT_EQ(loop.TimerCount(), posting);
        loop.RunOnce();
        EXPECT_EQ(ticks, 2);

        // From another thread: registered, and later unregistered, on the loop's own turn.
        IMessageThread::TimerId late = IMessageThread::kNoTimer;
        std::thread([&] { late = thread.StartTimer(20, [&] { ++ticks; }); }).join();
        EXPECT_EQ(loop.TimerCount(), posting);
        loop.RunOnce();  // registers it
        EXPECT_EQ(loop.TimerCount(), posting + 1);
        loop.RunOnce();
        EXPECT_EQ(ticks, 3);
        std::thread([&] { thread.StopTimer(late); }).join();
        EXPECT_EQ(loop.TimerCount(), posting + 1) << "unregistered on the loop's turn";
        loop.RunOnce();
        EXPECT_EQ(ticks, 3) << "a stopped timer does not run, even before it is unregistered";
        EXPECT_EQ(loop.TimerCount(), posting);

        // Started and stopped elsewhere before the loop turned: never registered.
        std::thread([&] { thread.StopTimer(thread.StartTimer(5, [&] { ++ticks; })); }).join();
        loop.RunOnce();
        EXPECT_EQ(loop.TimerCount(), posting);

        thread.StartTimer(10, [&] { ++ticks; });
        std::thread([&] { thread.StopTimer(thread.StartTimer(5, [&] { ++ticks; })); }).join();
    }
    EXPECT_EQ(loop.TimerCount(), 0u) << "destruction gives every timer back";
    EXPECT_EQ(loop.HandlerCount(), 0u);
}
