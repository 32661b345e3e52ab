#pragma once
// The edit controller's message thread in the controller tests: JUCE's, i.e. the test's own
// thread (the one that made JUCE's message manager). Changes posted from other threads wait
// until the test turns JUCE's loop (ControllerTest::RunMessageLoopUntilIdle); timers are JUCE
// timers, run by that loop too.
//
//   controller->SetMessageThread(std::make_shared<JuceTestMessageThread>());

#include "wrapperlib/MessageThread/IMessageThread.h"

#include <juce_events/juce_events.h>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace TarnixTest {

class JuceTestMessageThread : public Meridane::WrapperLib::IMessageThread
{
public:
    bool Post(Callback inCallback) override
    {
        return inCallback && juce::MessageManager::getInstanceWithoutCreating() != nullptr &&
               juce::MessageManager::callAsync(std::move(inCallback));
    }
    TimerId StartTimer(uint32_t inIntervalMs, Callback inCallback) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const TimerId id = mNextTimer++;
        auto timer = std::make_unique<Timer>(std::move(inCallback));
        timer->startTimer(static_cast<int>(inIntervalMs < 1 ? 1 : inIntervalMs));
        mTimers[id] = std::move(timer);
        return id;
    }
    void StopTimer(TimerId inTimer) override
    {
        // Stopped, and kept until the end: a timer may be stopped from its own callback.
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mTimers.find(inTimer);
        if (found == mTimers.end())
            return;
        found->second->stopTimer();
        mStopped.push_back(std::move(found->second));
        mTimers.erase(found);
    }
    bool IsMessageThread() const override
    {
        const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
        return manager != nullptr && manager->isThisTheMessageThread();
    }

private:
    class Timer : public juce::Timer
    {
    public:
        explicit Timer(Callback inCallback) : mCallback(std::move(inCallback)) {}
        ~Timer() override { stopTimer(); }
        void timerCallback() override { mCallback(); }

    private:
        Callback mCallback;
    };

    std::mutex mMutex;
    std::map<TimerId, std::unique_ptr<Timer>> mTimers;
    std::vector<std::unique_ptr<Timer>> mStopped;
    TimerId mNextTimer = 1;
};

}  // namespace TarnixTest
