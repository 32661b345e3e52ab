// JUCE's message loop run for a given time (every modal dialog's loop and the native file
// chooser's): it sleeps while nothing is pending, wakes for what comes, and returns on time.
// The program's loop (run until it is stopped) serves what comes with one look at its
// descriptors per wake-up. A loop run from inside a descriptor's callback (a dialog opened by a
// click) leaves the outer loop to go on with the callbacks it had found; one run from inside a
// timer's callback serves the timers.
#include "support/ThreadWakeUps.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace {

// The looks at descriptors made by the threads that count them (this binary's own poll, which
// hands every call on to the C library's).
thread_local bool tCountPolls = false;
std::atomic<int> gPolls{0};

}  // namespace

extern "C" int poll(pollfd* ioDescriptors, nfds_t inCount, int inTimeoutMs)
{
    using Poll = int (*)(pollfd*, nfds_t, int);
    static const auto next = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
    if (tCountPolls)
        ++gPolls;
    return next(ioDescriptors, inCount, inTimeoutMs);
}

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

TEST(JuceMessageLoop, TheProgramsLoopServesTimersDescriptorsAndMessagesWithOneLookPerWakeUp)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager* messages = juce::MessageManager::getInstance();

    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC), 0);
    std::atomic<int> bytesRead{0};
    juce::LinuxEventLoop::registerFdCallback(pipeEnds[0], [&](int inFd) {
        char byte = 0;
        while (read(inFd, &byte, 1) == 1)
            ++bytesRead;
    });

    struct StoppingTimer : juce::Timer
    {
        int mTicks = 0;
        void timerCallback() override
        {
            if (++mTicks == 30)
                juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } timer;

    std::atomic<bool> delivered{false};
    std::thread sender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        EXPECT_EQ(write(pipeEnds[1], "ab", 2), 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        juce::MessageManager::callAsync([&] { delivered = true; });
    });

    timer.startTimer(10);
    tCountPolls = true;
    messages->runDispatchLoop();
    tCountPolls = false;
    sender.join();
    timer.stopTimer();
    juce::LinuxEventLoop::unregisterFdCallback(pipeEnds[0]);
    close(pipeEnds[0]);
    close(pipeEnds[1]);

    EXPECT_EQ(timer.mTicks, 30);
    EXPECT_EQ(bytesRead, 2);
    EXPECT_TRUE(delivered);
    // 30 ticks, a descriptor, a message and the stop: one look each and a few to spare, where
    // the loop looked three times per wake-up (about 100).
    EXPECT_LE(gPolls, 45) << gPolls << " looks at the descriptors for 30 ticks";
}

TEST(JuceMessageLoop, ADialogsLoopRunFromADescriptorsCallbackLeavesTheOuterLoopItsOwnCallbacks)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager* messages = juce::MessageManager::getInstance();

    // Six descriptors; the first one's callback, when asked, opens a "dialog": a loop run for
    // 30 ms, which finds the other descriptors ready.
    struct Pipe
    {
        int mEnds[2] = {-1, -1};
        int mCalls = 0;
    };
    std::array<Pipe, 6> pipes;
    bool openDialog = false;
    const auto makeReady = [&](size_t inFirst, size_t inLast) {
        for (size_t i = inFirst; i <= inLast; ++i)
            EXPECT_EQ(write(pipes[i].mEnds[1], "x", 1), 1);
    };
    for (size_t i = 0; i < pipes.size(); ++i)
    {
        ASSERT_EQ(pipe2(pipes[i].mEnds, O_NONBLOCK | O_CLOEXEC), 0);
        juce::LinuxEventLoop::registerFdCallback(pipes[i].mEnds[0], [&, i](int inFd) {
            ++pipes[i].mCalls;
            char byte = 0;
            while (read(inFd, &byte, 1) == 1)
            {
            }
            if (i == 0 && std::exchange(openDialog, false))
            {
                makeReady(2, 5);
                messages->runDispatchLoopUntil(30);
            }
        });
    }
    const auto dispatchAll = [] {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
    };

    // All six at once first, then the first two: the first one's dialog serves the last four.
    makeReady(0, 5);
    dispatchAll();
    for (Pipe& pipe : pipes)
        pipe.mCalls = 0;
    openDialog = true;
    makeReady(0, 1);
    dispatchAll();

    for (Pipe& pipe : pipes)
    {
        juce::LinuxEventLoop::unregisterFdCallback(pipe.mEnds[0]);
        close(pipe.mEnds[0]);
        close(pipe.mEnds[1]);
    }
    EXPECT_EQ(pipes[0].mCalls, 1);
    EXPECT_GE(pipes[1].mCalls, 1);
    for (size_t i = 2; i < pipes.size(); ++i)
        EXPECT_EQ(pipes[i].mCalls, 1)
            << "descriptor " << i << " called " << pipes[i].mCalls << " times for one byte";
}

TEST(JuceMessageLoop, TimersKeepTickingInADialogOpenedFromATimersCallback)
{
    const juce::ScopedJuceInitialiser_GUI juce;

    struct Ticking : juce::Timer
    {
        int mTicks = 0;
        void timerCallback() override { ++mTicks; }
    } ticking;
    struct OpeningADialog : juce::Timer
    {
        int mTicksBefore = -1;
        int mTicksAfter = -1;
        Ticking* mTicking = nullptr;
        void timerCallback() override
        {
            stopTimer();
            mTicksBefore = mTicking->mTicks;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(200);
            mTicksAfter = mTicking->mTicks;
        }
    } opening;
    opening.mTicking = &ticking;

    ticking.startTimer(10);
    opening.startTimer(20);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
    ticking.stopTimer();

    // About 20 ticks in the dialog and 18 after it.
    ASSERT_GE(opening.mTicksBefore, 0);
    EXPECT_GE(opening.mTicksAfter - opening.mTicksBefore, 10)
        << "a 10 ms timer ticked " << opening.mTicksAfter - opening.mTicksBefore
        << " times in a 200 ms dialog";
    EXPECT_GE(ticking.mTicks - opening.mTicksAfter, 8)
        << "a 10 ms timer ticked " << ticking.mTicks - opening.mTicksAfter
        << " times in the 180 ms after the dialog";
}
