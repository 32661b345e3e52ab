#pragma once
// JuceBrowserTimers: the browser controller's timers (IBrowserTimers) as a juce::MultiTimer,
// which ticks on the JUCE message thread. A thin shell: every tick goes to the controller's
// timerCallback, which catches everything it could throw, so nothing reaches the message
// loop. Its destructor stops both timers.
//
// Message thread: created, started, stopped and destroyed there.

#include "jucemeridanelib/PresetBrowser/Controller/BrowserTimers.h"

#include <juce_events/juce_events.h>

namespace Meridane {
namespace JuceMeridaneLib {

class JuceBrowserTimers : public IBrowserTimers, private juce::MultiTimer
{
public:
    JuceBrowserTimers() = default;
    ~JuceBrowserTimers() override;

    void SetCallback(Callback callback) override { mCallback = std::move(callback); }
    void StartTimer(int timerId, int intervalMs) override { startTimer(timerId, intervalMs); }
    void StopTimer(int timerId) override { stopTimer(timerId); }
    bool IsTimerRunning(int timerId) const override { return isTimerRunning(timerId); }
    int GetTimerInterval(int timerId) const override { return getTimerInterval(timerId); }

    // The tick, as JUCE delivers it (public so that a test can deliver one).
    void timerCallback(int timerId) override;

private:
    Callback mCallback;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
