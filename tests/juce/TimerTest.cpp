// JUCE's timers as this tree compiles them: the message thread's event loop serves them, with no
// thread of their own; timers of whole tens of milliseconds share their wake-ups; they keep
// ticking when the message manager is made again; a long run of callbacks lets the loop's other
// events in; and whatever the loop serves reads JUCE's approximate millisecond counter as of that
// moment.
#include "support/ThreadWakeUps.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using TarnixTest::VoluntarySwitches;

// Counts its ticks, and those that came on another thread than the message thread.
class CountingTimer : public juce::Timer
{
public:
    explicit CountingTimer(int sleepMs = 0) : mSleepMs(sleepMs) {}
    ~CountingTimer() override { stopTimer(); }

    void timerCallback() override
    {
        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++mOffThread;
        if (mSleepMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(mSleepMs));
        ++mTicks;
    }

    std::atomic<int> mTicks{0};
    std::atomic<int> mOffThread{0};

private:
    const int mSleepMs;
};

std::vector<std::string> ThreadNames()
{
    std::vector<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        names.push_back(name);
    }
    return names;
}

void RunLoopFor(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

}  // namespace

TEST(JuceTimers, TicksAreServedOnTheMessageThreadWithNoThreadOfTheirOwn)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    CountingTimer fast;
    CountingTimer startedElsewhere;
    fast.startTimer(10);
    std::thread([&] { startedElsewhere.startTimer(25); }).join();

    RunLoopFor(400);

    EXPECT_GE(fast.mTicks, 8);
    EXPECT_LE(fast.mTicks, 41) << "a 10 ms timer ticks at most once per 10 ms";
    EXPECT_GE(startedElsewhere.mTicks, 3);
    EXPECT_LE(startedElsewhere.mTicks, 17);
    EXPECT_EQ(fast.mOffThread + startedElsewhere.mOffThread, 0);
    for (const std::string& name : ThreadNames())
        EXPECT_NE(name, "JUCE Timer") << "a thread of the timers' own is running";
}

TEST(JuceTimers, AFirstPeriodCountsFromTheTimersStart)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    CountingTimer slow;
    slow.startTimer(1000);
    RunLoopFor(50);
    // Started at moments the queue's last count is older and older (up to 100 ms), each timer
    // waits its whole period before its first tick.
    for (const int sinceLastCount : {20, 45, 70, 95})
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(sinceLastCount));
        CountingTimer timer;
        const auto start = std::chrono::steady_clock::now();
        timer.startTimer(150);
        while (timer.mTicks == 0 &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(2))
            RunLoopFor(1);
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        EXPECT_GE(waited.count(), 149) << "after " << sinceLastCount << " ms";
    }
}

TEST(JuceTimers, TimersOfWholeTensOfMillisecondsShareTheirWakeUps)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // Started at odd moments apart, as a window's, a drain's and a poll's timers are.
    CountingTimer every10;
    CountingTimer every20;
    CountingTimer every50;
    every10.startTimer(10);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    every20.startTimer(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    every50.startTimer(50);
    RunLoopFor(60);

    const int ticksBefore = every10.mTicks + every20.mTicks + every50.mTicks;
    const long switchesBefore = VoluntarySwitches();
    RunLoopFor(500);
    const long wakeUps = VoluntarySwitches() - switchesBefore;
    const int ticks = every10.mTicks + every20.mTicks + every50.mTicks - ticksBefore;

    EXPECT_GE(every10.mTicks, 40);
    EXPECT_GE(ticks, 60) << "every timer still ticks at its own rate";
    // One wake-up per 10 ms step serves all that are due (apart, they took 50 + 25 + 10).
    EXPECT_LE(wakeUps, 60) << ticks << " ticks took " << wakeUps << " wake-ups";
}

TEST(JuceTimers, KeepTickingWhenTheMessageManagerIsMadeAgain)
{
    juce::MessageManager::getInstance();
    CountingTimer timer;
    timer.startTimer(5);
    RunLoopFor(100);
    EXPECT_GT(timer.mTicks, 0);

    juce::MessageManager::deleteInstance();
    juce::MessageManager::getInstance();
    timer.mTicks = 0;
    RunLoopFor(100);
    EXPECT_GT(timer.mTicks, 0) << "the timers did not follow the new event loop";

    timer.stopTimer();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
}

TEST(JuceTimers, ALongRunOfCallbacksLetsTheLoopsOtherEventsIn)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    // Three timers always due, each callback 40 ms long: the loop must still deliver a message.
    CountingTimer first(40);
    CountingTimer second(40);
    CountingTimer third(40);
    first.startTimer(1);
    second.startTimer(1);
    third.startTimer(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

    std::atomic<int> ticksBeforeMessage{-1};
    juce::MessageManager::callAsync(
        [&] { ticksBeforeMessage = first.mTicks + second.mTicks + third.mTicks; });
    const auto start = std::chrono::steady_clock::now();
    while (ticksBeforeMessage < 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        RunLoopFor(10);

    ASSERT_GE(ticksBeforeMessage, 0) << "the message was never delivered";
    EXPECT_LE(ticksBeforeMessage, 8)
        << "callbacks ran for " << ticksBeforeMessage * 40 << " ms before the message got in";
}

TEST(JuceTimers, WhatTheLoopServesReadsTheApproximateCounterAsOfNow)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    {
        // The timers exist, but none runs: nothing of theirs keeps the counter fresh.
        CountingTimer once;
        once.startTimer(1);
        RunLoopFor(30);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    std::atomic<int> staleBy{-1};
    juce::MessageManager::callAsync([&] {
        const juce::uint32 approximate = juce::Time::getApproximateMillisecondCounter();
        staleBy = static_cast<int>(juce::Time::getMillisecondCounter() - approximate);
    });
    RunLoopFor(50);

    ASSERT_GE(staleBy, 0) << "the message was never delivered";
    EXPECT_LE(staleBy, 20);
}
