#pragma once
// The headless host's Linux run loop (Steinberg::Linux::IRunLoop), as a Linux host's UI thread
// runs one: plug-ins register file descriptors and timers, and RunFor turns the loop on the
// calling thread for a while, calling the handlers of readable descriptors and of due timers.
// The host application offers it to the plug-ins it creates (HostedPlugin), as hosts that lend
// their run loop through the host context do, and the editor window (EditorHost.h) to the views
// it holds, with its own X connection as the host's descriptor.
//
// One thread: the one that created the plug-ins (their UI thread).

#include "pluginterfaces/gui/iplugview.h"

#include <chrono>
#include <functional>
#include <vector>

namespace TarnixTest {

class HeadlessRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    ~HeadlessRunLoop();

    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // Turns the loop for `duration`.
    void RunFor(std::chrono::milliseconds duration);
    // Turns the loop until `done` answers true (checked after every turn) or `timeout` has
    // passed; whether it did.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    std::size_t HandlerCount() const { return mHandlers.size(); }
    std::size_t TimerCount() const { return mTimers.size(); }
    // A descriptor of the host itself (its X connection), drained by the callback when readable;
    // -1 for none.
    void SetHostDescriptor(int fd, std::function<void()> onReadable);

    // Lives as long as its owner: no reference counting.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queriedIid,
                                                 void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* mHandler;
        std::chrono::milliseconds mInterval;
        std::chrono::steady_clock::time_point mDue;
    };
    // One turn: waits at most `wait` for a descriptor, and no longer than until the next timer
    // is due, then runs the ready handlers and the due timers.
    void Turn(std::chrono::milliseconds wait);

    std::vector<std::pair<Steinberg::Linux::IEventHandler*, int>> mHandlers;
    std::vector<Timer> mTimers;
    int mHostFd = -1;
    std::function<void()> mOnHostReadable;
};

}  // namespace TarnixTest
