#pragma once
// CViewRunLoop: the Linux run loop the wrapper lends to the plug-in's editor through its frame
// (CPlugFrame). An AAX-style host has no run loop of its own to lend; what it has is the GUI's
// periodic TimerWakeup on its user-interface thread, so the editor's file descriptors (its X
// connection) and timers are served there: Serve polls the registered descriptors without
// waiting, calls the handlers of the readable ones, then the timers that are due.
//
// Threads: the host's user-interface thread only (registration comes from the editor's attach
// and removal, Serve from TimerWakeup).

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <chrono>
#include <vector>

namespace Ambrel {

class CViewRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    CViewRunLoop() = default;
    virtual ~CViewRunLoop();
    CViewRunLoop(const CViewRunLoop&) = delete;
    CViewRunLoop& operator=(const CViewRunLoop&) = delete;

    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // One turn without waiting: readable descriptors' handlers, then due timers.
    void Serve();
    // Drops every handler and timer (the editor is gone).
    void UnregisterAll();
    std::size_t HandlerCount() const { return mHandlers.size(); }
    std::size_t TimerCount() const { return mTimers.size(); }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID inIid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++mRefCount; }
    Steinberg::uint32 PLUGIN_API release() override;

private:
    struct Handler
    {
        Steinberg::Linux::IEventHandler* mHandler;
        Steinberg::Linux::FileDescriptor mFd;
    };
    struct Timer
    {
        Steinberg::Linux::ITimerHandler* mHandler;
        std::chrono::milliseconds mInterval;
        std::chrono::steady_clock::time_point mDue;
    };
    bool HasHandler(Steinberg::Linux::IEventHandler* inHandler, int inFd) const;
    bool HasTimer(Steinberg::Linux::ITimerHandler* inHandler) const;

    std::atomic<int32_t> mRefCount{1};
    std::vector<Handler> mHandlers;
    std::vector<Timer> mTimers;
};

}  // namespace Ambrel
