/*
 * Waits on registered descriptors with poll and calls handlers and timers on the calling thread.
 * RunFor and RunUntil repeat Turn, which serves descriptors first and due timers after them.
 * Registration holds a reference to the handler until it is unregistered or the loop is destroyed,
 * and handlers may change the registrations while a turn is running.
 */
#include "HeadlessRunLoop.h"

#include <poll.h>

#include <algorithm>
#include <utility>

using namespace Steinberg;

namespace TarnixTest {

HeadlessRunLoop::~HeadlessRunLoop()
{
    // Gives back the references of handlers that were not unregistered. This calls into the
    // plug-in, so its code must still be loaded.
    for (auto& entry : mHandlers)
        entry.first->release();
    for (auto& timer : mTimers)
        timer.mHandler->release();
}

tresult PLUGIN_API HeadlessRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                         Linux::FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    handler->addRef();
    mHandlers.emplace_back(handler, fd);
    return kResultTrue;
}

tresult PLUGIN_API HeadlessRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    bool found = false;
    // Removes every descriptor of the handler, one reference for each, whereas unregisterTimer
    // removes only the first timer found.
    for (auto it = mHandlers.begin(); it != mHandlers.end();)
    {
        if (it->first != handler)
        {
            ++it;
            continue;
        }
        it->first->release();
        it = mHandlers.erase(it);
        found = true;
    }
    return found ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API HeadlessRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                                  Linux::TimerInterval ms)
{
    if (handler == nullptr || ms == 0)
        return kInvalidArgument;
    handler->addRef();
    const std::chrono::milliseconds interval(ms);
    // The first call comes one full interval after registration, not at once.
    mTimers.push_back({handler, interval, std::chrono::steady_clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API HeadlessRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    const auto found = std::find_if(mTimers.begin(), mTimers.end(),
                                    [&](const Timer& timer) { return timer.mHandler == handler; });
    if (found == mTimers.end())
        return kInvalidArgument;
    found->mHandler->release();
    mTimers.erase(found);
    return kResultTrue;
}

void HeadlessRunLoop::Turn(std::chrono::milliseconds wait)
{
    std::vector<pollfd> fds;
    for (const auto& entry : mHandlers)
        fds.push_back({entry.second, POLLIN, 0});
    if (mHostFd >= 0)
        fds.push_back({mHostFd, POLLIN, 0});
    // As a host's loop does, the wait ends when the next timer is due.
    for (const Timer& timer : mTimers)
    {
        // Rounded up: a timer due in 0.4 ms would otherwise give a wait of 0, and the loop would
        // spin until it is due.
        const auto untilDue = std::chrono::ceil<std::chrono::milliseconds>(
            timer.mDue - std::chrono::steady_clock::now());
        // The wait can only shrink. From 10 ms, timers due in 4 and 7 ms leave 4; an overdue timer
        // gives 0.
        wait = std::clamp(untilDue, std::chrono::milliseconds(0), wait);
    }
    ::poll(fds.data(), fds.size(), static_cast<int>(wait.count()));
    // A handler may register or unregister others: each is looked up again before its call.
    for (const pollfd& fd : fds)
    {
        if ((fd.revents & POLLIN) == 0)
            continue;
        if (fd.fd == mHostFd && mOnHostReadable)
            mOnHostReadable();
        const auto found = std::find_if(mHandlers.begin(), mHandlers.end(),
                                        [&](const auto& entry) { return entry.second == fd.fd; });
        if (found != mHandlers.end())
            found->first->onFDIsSet(fd.fd);
    }
    const auto now = std::chrono::steady_clock::now();
    std::vector<Linux::ITimerHandler*> due;
    for (Timer& timer : mTimers)
        if (timer.mDue <= now)
        {
            due.push_back(timer.mHandler);
            // Counted from now, not from the missed time, so a late turn causes no burst: a 30 ms
            // timer due at 100 and served at 175 runs once and is next due at 205.
            timer.mDue = now + timer.mInterval;
        }
    // Works on a copy, since onTimer may change mTimers. A handler removed by an earlier one is
    // only compared, not called, as it may no longer exist.
    for (Linux::ITimerHandler* handler : due)
        if (std::any_of(mTimers.begin(), mTimers.end(),
                        [&](const Timer& timer) { return timer.mHandler == handler; }))
            handler->onTimer();
}

void HeadlessRunLoop::SetHostDescriptor(int fd, std::function<void()> onReadable)
{
    mHostFd = fd;
    mOnHostReadable = std::move(onReadable);
}

void HeadlessRunLoop::RunFor(std::chrono::milliseconds duration)
{
    RunUntil([] { return false; }, duration);
}

bool HeadlessRunLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // Asked before the first turn, so a condition that already holds succeeds even with a zero
    // timeout.
    while (!done())
    {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end)
            return false;
        // At most 10 ms a turn, so `done` is checked again soon even when no descriptor or timer
        // wakes the loop.
        Turn(std::min(std::chrono::duration_cast<std::chrono::milliseconds>(end - now),
                      std::chrono::milliseconds(10)));
    }
    return true;
}

tresult PLUGIN_API HeadlessRunLoop::queryInterface(const TUID queriedIid, void** obj)
{
    if (FUnknownPrivate::iidEqual(queriedIid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(queriedIid, Linux::IRunLoop::iid))
    {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace TarnixTest
