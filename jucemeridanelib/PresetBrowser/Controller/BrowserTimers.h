#pragma once
// IBrowserTimers: the browser controller's two timers, as a seam. Timer 0 collects the library
// update and polls other instances' changes; timer 1 applies a hardware browse selection after
// a pause. The plug-in uses JuceBrowserTimers (a juce::MultiTimer, PresetBrowser/Juce/); the
// controller's logic needs no message loop: tests call its timerCallback themselves and read
// the timers' state from ManualBrowserTimers.
//
// Message thread: the owner starts, stops and receives the callbacks on it.

#include <functional>
#include <map>

namespace Meridane {
namespace JuceMeridaneLib {

class IBrowserTimers
{
public:
    using Callback = std::function<void(int timerId)>;

    virtual ~IBrowserTimers() = default;

    // Where the ticks go; set once, by the owner, before the first start.
    virtual void SetCallback(Callback callback) = 0;
    // (Re)starts the timer with this period; the first tick comes one period later.
    virtual void StartTimer(int timerId, int intervalMs) = 0;
    virtual void StopTimer(int timerId) = 0;
    virtual bool IsTimerRunning(int timerId) const = 0;
    // The period of a running timer; 0 when it is stopped.
    virtual int GetTimerInterval(int timerId) const = 0;
};

// Timers that never tick by themselves: they only record what was started. Fire() delivers a
// tick as the real timer would.
class ManualBrowserTimers : public IBrowserTimers
{
public:
    void SetCallback(Callback callback) override { mCallback = std::move(callback); }
    void StartTimer(int timerId, int intervalMs) override { mIntervals[timerId] = intervalMs; }
    void StopTimer(int timerId) override { mIntervals.erase(timerId); }
    bool IsTimerRunning(int timerId) const override { return mIntervals.count(timerId) != 0; }
    int GetTimerInterval(int timerId) const override
    {
        const auto found = mIntervals.find(timerId);
        return found != mIntervals.end() ? found->second : 0;
    }

    // Ticks the timer when it runs; false when it is stopped.
    bool Fire(int timerId)
    {
        if (!IsTimerRunning(timerId) || !mCallback)
            return false;
        mCallback(timerId);
        return true;
    }

private:
    Callback mCallback;
    std::map<int, int> mIntervals;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
