#pragma once
// A host's Linux run loop that the test turns by hand: RunOnce calls the event handlers whose
// descriptors are readable and every registered timer once, on the calling thread. Like a
// host's, it has no lock: it belongs to the thread that made it, and counts the calls of its
// registrations made from any other thread (CallsOffThread).

#include "pluginterfaces/gui/iplugview.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace TarnixTest {

class FakeRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    using IEventHandler = Steinberg::Linux::IEventHandler;
    using ITimerHandler = Steinberg::Linux::ITimerHandler;

    ~FakeRunLoop()
    {
        for (auto& entry : mHandlers)
            entry.first->release();
        for (auto& entry : mTimers)
            entry.first->release();
    }

    Steinberg::tresult PLUGIN_API registerEventHandler(IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override
    {
        CountThread();
        if (handler == nullptr)
            return Steinberg::kResultFalse;
        handler->addRef();
        mHandlers.emplace_back(handler, fd);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) override
    {
        CountThread();
        return Remove(mHandlers, handler);
    }
    Steinberg::tresult PLUGIN_API registerTimer(ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval ms) override
    {
        CountThread();
        if (mRefuseTimers || handler == nullptr)
            return Steinberg::kResultFalse;
        handler->addRef();
        mTimers.emplace_back(handler, ms);
        return Steinberg::kResultTrue;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) override
    {
        CountThread();
        return Remove(mTimers, handler);
    }

    // The handlers registered now, each with a reference of the caller's (a host's list taken for
    // a round, which it may still call after they are unregistered).
    std::vector<IEventHandler*> Handlers() const
    {
        std::vector<IEventHandler*> handlers;
        for (const auto& entry : mHandlers)
        {
            entry.first->addRef();
            handlers.push_back(entry.first);
        }
        return handlers;
    }

    // One turn of the loop: readable descriptors' handlers, then every timer.
    void RunOnce()
    {
        for (auto handler : std::vector<std::pair<IEventHandler*, int>>(mHandlers))
        {
            pollfd entry = {handler.second, POLLIN, 0};
            if (poll(&entry, 1, 0) == 1 && (entry.revents & POLLIN) != 0)
                handler.first->onFDIsSet(handler.second);
        }
        TickTimers();
    }

    // Every registered timer once.
    void TickTimers()
    {
        for (auto timer : std::vector<std::pair<ITimerHandler*, Steinberg::uint64>>(mTimers))
            if (std::find(mTimers.begin(), mTimers.end(), timer) != mTimers.end())
                timer.first->onTimer();
    }

    size_t HandlerCount() const { return mHandlers.size(); }
    int CallsOffThread() const { return mCallsOffThread; }
    size_t TimerCount() const { return mTimers.size(); }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    bool mRefuseTimers = false;

private:
    void CountThread()
    {
        if (std::this_thread::get_id() != mThread)
            ++mCallsOffThread;
    }

    template <typename Handler, typename Value>
    static Steinberg::tresult Remove(std::vector<std::pair<Handler*, Value>>& list,
                                     Handler* handler)
    {
        const auto found = std::find_if(list.begin(), list.end(), [handler](const auto& entry) {
            return entry.first == handler;
        });
        if (found == list.end())
            return Steinberg::kResultFalse;
        found->first->release();
        list.erase(found);
        return Steinberg::kResultTrue;
    }

    const std::thread::id mThread = std::this_thread::get_id();
    std::atomic<int> mCallsOffThread{0};
    std::vector<std::pair<IEventHandler*, int>> mHandlers;
    std::vector<std::pair<ITimerHandler*, Steinberg::uint64>> mTimers;
};

}  // namespace TarnixTest
