// JUCE's message loop run for a given time (every modal dialog's loop and the native file
// chooser's): it sleeps while nothing is pending, wakes for what comes, and returns on time.
#include "support/ThreadWakeUps.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using TarnixTest::VoluntarySwitches;

using Clock = std::chrono::steady_clock;

long MillisecondsSince(Clock::time_point start)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

TEST(JuceMessageLoop, ALoopRunForAGivenTimeSleepsWhileNothingComesAndWakesForAMessage)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager* messages = juce::MessageManager::getInstance();
    messages->runDispatchLoopUntil(10);

    // Nothing pending: one sleep to the end, where JUCE slept 1 ms at a time (about 300 times).
    const long switchesBefore = VoluntarySwitches();
    const Clock::time_point idleStart = Clock::now();
    messages->runDispatchLoopUntil(300);
    const long idleMs = MillisecondsSince(idleStart);
    const long wakeUps = VoluntarySwitches() - switchesBefore;
    EXPECT_GE(idleMs, 299);
    EXPECT_LE(idleMs, 400);
    EXPECT_LE(wakeUps, 20) << "the loop woke " << wakeUps << " times in " << idleMs << " ms";

    // A message posted from another thread wakes it at once; it still returns at its time.
    std::atomic<long> deliveredAtMs{-1};
    const Clock::time_point start = Clock::now();
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        juce::MessageManager::callAsync([&] { deliveredAtMs = MillisecondsSince(start); });
    });
    messages->runDispatchLoopUntil(300);
    const long returnedAtMs = MillisecondsSince(start);
    poster.join();
    EXPECT_GE(deliveredAtMs, 100);
    EXPECT_LE(deliveredAtMs, 160);
    EXPECT_GE(returnedAtMs, 299);
    EXPECT_LE(returnedAtMs, 400);
}
