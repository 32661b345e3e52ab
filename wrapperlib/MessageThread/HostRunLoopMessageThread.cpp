/*
 * Runs posted callbacks and timers on the host's UI thread through timer handlers registered with
 * its run loop. Work from other threads goes into one of two queues, user posts or internal
 * run-loop work, which RunPosted empties on the posting timer's tick. mMutex guards the queues and
 * the timer map, and is released before a callback runs or the run loop is called, so either may
 * call back into this object.
 */
#include "wrapperlib/MessageThread/HostRunLoopMessageThread.h"

#include "wrapperlib/MessageThread/RunLoopHandler.h"

#include <atomic>
#include <cstdint>

using namespace Steinberg;

namespace Meridane {
namespace WrapperLib {

// The handler is reference counted and may outlive its owner, so the destructor clears mOwner and
// a late tick does nothing.
class HostRunLoopMessageThread::PostTimer : public RunLoopHandler<Linux::ITimerHandler>
{
public:
    explicit PostTimer(HostRunLoopMessageThread* owner) : mOwner(owner) {}
    void PLUGIN_API onTimer() override
    {
        if (mOwner != nullptr)
            mOwner->RunPosted();
    }
    HostRunLoopMessageThread* mOwner;
};

// One started timer. The stop flag is atomic because StopTimer may set it on another thread while
// onTimer reads it on the UI thread.
class HostRunLoopMessageThread::TimerHandler : public RunLoopHandler<Linux::ITimerHandler>
{
public:
    TimerHandler(uint32_t intervalMs, Callback callback)
        : mIntervalMs(intervalMs), mCallback(std::move(callback))
    {
    }
    void PLUGIN_API onTimer() override
    {
        if (!mStopped)
            mCallback();
    }
    void Stop() { mStopped = true; }

    const uint32_t mIntervalMs;
    bool mRegistered = false;  // UI thread only

private:
    Callback mCallback;
    std::atomic<bool> mStopped{false};
};

HostRunLoopMessageThread::HostRunLoopMessageThread(Linux::IRunLoop* runLoop)
    : mRunLoop(runLoop), mThreadId(std::this_thread::get_id())
{
    // Created even without a run loop, because the destructor uses it unconditionally.
    mPostTimer = owned(new PostTimer(this));
    if (mRunLoop)
        mRegistered = mRunLoop->registerTimer(mPostTimer, kPostTickMs) == kResultTrue;
}

HostRunLoopMessageThread::~HostRunLoopMessageThread()
{
    std::map<TimerId, IPtr<TimerHandler>> timers;
    std::deque<Callback> internal;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Emptying the map first matters: a deferred RegisterTimer run below finds no entry and
        // registers nothing. The work runs after the lock is released because RegisterTimer locks
        // the same mutex.
        timers.swap(mTimers);
        internal.swap(mInternal);
        mPosts.clear();
    }
    // Run-loop work deferred from other threads (unregistrations) is done now.
    for (Callback& work : internal)
        work();
    for (auto& entry : timers)
    {
        entry.second->Stop();
        if (entry.second->mRegistered)
            mRunLoop->unregisterTimer(entry.second);
    }
    mPostTimer->mOwner = nullptr;
    if (mRegistered)
        mRunLoop->unregisterTimer(mPostTimer);
}

bool HostRunLoopMessageThread::Post(Callback callback)
{
    return Enqueue(std::move(callback), false);
}

bool HostRunLoopMessageThread::Enqueue(Callback callback, bool internal)
{
    // Without the registered posting timer nothing would ever empty the queue, so the callback is
    // refused.
    if (!callback || !IsValid())
        return false;
    std::lock_guard<std::mutex> lock(mMutex);
    (internal ? mInternal : mPosts).push_back(std::move(callback));
    return true;
}

void HostRunLoopMessageThread::RunPosted()
{
    // Only what was queued before this tick: callbacks posted meanwhile run at the next one, so
    // a flood of posts never keeps the host's run loop from its other work (its windows'
    // events, its timers).
    std::size_t queued = 0;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        queued = mInternal.size() + mPosts.size();
    }
    for (; queued > 0; --queued)
    {
        Callback callback;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Chosen anew for each callback, internal work first. With 2 posts counted, internal
            // work that arrives during the tick uses up one of the two turns and the last post
            // waits for the next tick.
            std::deque<Callback>& queue = mInternal.empty() ? mPosts : mInternal;
            // The queues can be shorter than counted, for instance when a callback has called
            // TakePendingCallbacks.
            if (queue.empty())
                return;
            callback = std::move(queue.front());
            queue.pop_front();
        }
        callback();
    }
}

std::deque<IMessageThread::Callback> HostRunLoopMessageThread::TakePendingCallbacks()
{
    std::lock_guard<std::mutex> lock(mMutex);
    std::deque<Callback> pending;
    // Internal work stays behind, since it refers to this object and its run loop.
    pending.swap(mPosts);
    return pending;
}

IMessageThread::TimerId HostRunLoopMessageThread::StartTimer(uint32_t intervalMs, Callback callback)
{
    if (!callback || !mRunLoop)
        return kNoTimer;
    TimerId id = kNoTimer;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        id = mNextTimer++;
        // A counter that wraps onto kNoTimer skips to 1, so a valid timer never gets the failure
        // value.
        if (mNextTimer == kNoTimer)
            mNextTimer = 1;
        mTimers[id] = owned(new TimerHandler(intervalMs < 1 ? 1 : intervalMs, std::move(callback)));
    }
    // The deferred call captures the id rather than the handler, so a timer stopped before the
    // tick is no longer found and is never registered.
    if (IsMessageThread())
        RegisterTimer(id);
    else if (!Enqueue([this, id] { RegisterTimer(id); }, true))
        return kNoTimer;
    return id;
}

void HostRunLoopMessageThread::RegisterTimer(TimerId id)
{
    IPtr<TimerHandler> handler;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mTimers.find(id);
        if (found == mTimers.end() || found->second->mRegistered)
            return;
        handler = found->second;
        handler->mRegistered = true;
    }
    mRunLoop->registerTimer(handler, handler->mIntervalMs);
}

void HostRunLoopMessageThread::StopTimer(TimerId timer)
{
    // This reference keeps the handler alive after the map entry is erased. An unknown or already
    // stopped id simply returns.
    IPtr<TimerHandler> handler;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        const auto found = mTimers.find(timer);
        if (found == mTimers.end())
            return;
        handler = found->second;
        mTimers.erase(found);
    }
    handler->Stop();
    if (IsMessageThread())
    {
        if (handler->mRegistered)
            mRunLoop->unregisterTimer(handler);
        return;
    }
    // The run loop is the UI thread's: unregister there. The handler stays alive until then.
    Enqueue(
        [this, handler] {
            // Read when the work runs, on the UI thread that also sets it, so a registration that
            // was in progress during StopTimer has finished by then.
            if (handler->mRegistered)
                mRunLoop->unregisterTimer(handler);
        },
        true);
}

bool HostRunLoopMessageThread::IsMessageThread() const
{
    return std::this_thread::get_id() == mThreadId;
}

}  // namespace WrapperLib
}  // namespace Meridane
