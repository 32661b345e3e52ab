/*
 * Keeps two lists, descriptor handlers and timers, filled by the register calls and emptied by the
 * unregister calls or UnregisterAll. An entry holds one reference on its handler, taken on
 * registration and given back on removal. Serve works through the lists on its caller's thread;
 * nothing here locks or waits, so timers fire no more often than Serve is called.
 */
#include "ViewRunLoop.h"

#include <poll.h>

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Linux;

namespace Ambrel {

CViewRunLoop::~CViewRunLoop()
{
    UnregisterAll();
}

tresult PLUGIN_API CViewRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    // The key is the pair, so one handler may watch several descriptors, but the same pair is
    // refused and takes no second reference.
    if (HasHandler(handler, fd))
        return kResultFalse;
    handler->addRef();
    mHandlers.push_back({handler, fd});
    return kResultTrue;
}

tresult PLUGIN_API CViewRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    bool found = false;
    for (auto it = mHandlers.begin(); it != mHandlers.end();)
    {
        if (it->mHandler != handler)
        {
            ++it;
            continue;
        }
        // Keeps scanning after a match: a handler registered for three descriptors loses three
        // entries and three references.
        found = true;
        it = mHandlers.erase(it);
        handler->release();
    }
    return found ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API CViewRunLoop::registerTimer(ITimerHandler* handler, TimerInterval ms)
{
    if (handler == nullptr || ms == 0)
        return kInvalidArgument;
    if (HasTimer(handler))
        return kResultFalse;
    handler->addRef();
    const std::chrono::milliseconds interval(ms);
    // The first call comes one full interval after registration, not on the next Serve.
    mTimers.push_back({handler, interval, std::chrono::steady_clock::now() + interval});
    return kResultTrue;
}

tresult PLUGIN_API CViewRunLoop::unregisterTimer(ITimerHandler* handler)
{
    const auto found = std::find_if(mTimers.begin(), mTimers.end(),
                                    [handler](const Timer& t) { return t.mHandler == handler; });
    if (found == mTimers.end())
        return kResultFalse;
    mTimers.erase(found);
    handler->release();
    return kResultTrue;
}

void CViewRunLoop::Serve()
{
    // Copies: a handler may register or unregister others (or itself) while it runs; only
    // those still registered when their turn comes are called.
    const std::vector<Handler> handlers = mHandlers;
    if (!handlers.empty())
    {
        // fds[i] belongs to handlers[i]; the copied list keeps the indexes matched while handlers
        // change mHandlers.
        std::vector<pollfd> fds;
        fds.reserve(handlers.size());
        for (const Handler& entry : handlers)
            fds.push_back({entry.mFd, POLLIN, 0});
        // A zero timeout makes poll return at once. Hang-ups and errors are reported unasked and
        // also reach the handler, so it can notice a closed connection.
        if (::poll(fds.data(), fds.size(), 0) > 0)
            for (std::size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
                    HasHandler(handlers[i].mHandler, handlers[i].mFd))
                    handlers[i].mHandler->onFDIsSet(handlers[i].mFd);
    }
    const auto now = std::chrono::steady_clock::now();
    // Collected first, because onTimer may change mTimers and invalidate this loop's iterators.
    std::vector<ITimerHandler*> due;
    for (Timer& timer : mTimers)
        if (timer.mDue <= now)
        {
            due.push_back(timer.mHandler);
            // Counted from now, so missed turns are dropped: a 10 ms timer due at 100 but served
            // at 135 fires once and is next due at 145.
            timer.mDue = now + timer.mInterval;
        }
    for (ITimerHandler* handler : due)
        if (HasTimer(handler))
            handler->onTimer();
}

void CViewRunLoop::UnregisterAll()
{
    std::vector<Handler> handlers;
    // Emptied before the releases, so a handler that calls back while being released finds no
    // stale entry.
    handlers.swap(mHandlers);
    for (const Handler& entry : handlers)
        entry.mHandler->release();
    std::vector<Timer> timers;
    timers.swap(mTimers);
    for (const Timer& timer : timers)
        timer.mHandler->release();
}

bool CViewRunLoop::HasHandler(IEventHandler* inHandler, int inFd) const
{
    return std::any_of(mHandlers.begin(), mHandlers.end(), [&](const Handler& entry) {
        return entry.mHandler == inHandler && entry.mFd == inFd;
    });
}

bool CViewRunLoop::HasTimer(ITimerHandler* inHandler) const
{
    return std::any_of(mTimers.begin(), mTimers.end(),
                       [inHandler](const Timer& t) { return t.mHandler == inHandler; });
}

tresult PLUGIN_API CViewRunLoop::queryInterface(const TUID inIid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (FUnknownPrivate::iidEqual(inIid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(inIid, IRunLoop::iid))
    {
        addRef();
        *obj = static_cast<IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API CViewRunLoop::release()
{
    // The count is kept in a local because the member is gone after the delete.
    const int32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return static_cast<uint32>(count);
}

}  // namespace Ambrel
