// The preset browser's timers over the plug-in's message thread: ticks arrive there, a timer
// stopped from its own tick (as the browser's one-shot browse timer is) does not tick again,
// and nothing ticks after the timers are destroyed.
#include "wrapperlib/MessageThread/PluginMessageThread.h"
#include "wrapperlib/Presets/MessageThreadBrowserTimers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using Meridane::WrapperLib::MessageThreadBrowserTimers;
using Meridane::WrapperLib::PluginMessageThread;
using namespace std::chrono_literals;

namespace {

// Runs `call` on the message thread and waits for it.
template <typename Call>
void OnThread(PluginMessageThread& inThread, Call call)
{
    std::promise<void> done;
    ASSERT_TRUE(inThread.Post([&] {
        call();
        done.set_value();
    }));
    ASSERT_EQ(done.get_future().wait_for(5s), std::future_status::ready);
}

}  // namespace

TEST(MessageThreadBrowserTimers, TicksOnTheMessageThreadAndStopsFromItsOwnTick)
{
    auto thread = std::make_shared<PluginMessageThread>();
    std::unique_ptr<MessageThreadBrowserTimers> timers;
    std::atomic<int> updateTicks{0};
    std::atomic<int> browseTicks{0};
    std::atomic<bool> onThread{true};
    OnThread(*thread, [&] {
        timers = std::make_unique<MessageThreadBrowserTimers>(thread);
        timers->SetCallback([&](int inTimer) {
            onThread = onThread && thread->IsMessageThread();
            if (inTimer == 0)
                ++updateTicks;
            else if (++browseTicks == 1)
                timers->StopTimer(1);
        });
        timers->StartTimer(0, 5);
        timers->StartTimer(1, 5);
        timers->StartTimer(0, 10);  // a restart keeps one timer, at the new period
        EXPECT_TRUE(timers->IsTimerRunning(1));
        EXPECT_EQ(timers->GetTimerInterval(0), 10);
    });
    const auto end = std::chrono::steady_clock::now() + 5s;
    while (updateTicks < 5 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    EXPECT_GE(updateTicks.load(), 5);
    EXPECT_EQ(browseTicks.load(), 1);
    EXPECT_TRUE(onThread.load());
    OnThread(*thread, [&] {
        EXPECT_FALSE(timers->IsTimerRunning(1));
        EXPECT_EQ(timers->GetTimerInterval(1), 0);
        timers.reset();
    });
    const int ticks = updateTicks;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(updateTicks.load(), ticks);
}
