/*
 * Runs posted callbacks and repeating timers one at a time on a single dedicated thread. Callers
 * change the queue and the timer map under one mutex and wake the loop in Run, which takes its
 * next piece of work under that mutex and releases it for the call itself. Posts go first, in
 * order, and a due timer runs once the queue is empty. The loop and the owning object share the
 * state through a shared_ptr, so a detached thread can still finish on it after the object is
 * gone.
 */
#include "wrapperlib/MessageThread/StdMessageThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace Meridane {
namespace WrapperLib {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

struct StdMessageThread::State
{
    struct Timer
    {
        std::chrono::milliseconds mInterval;
        Clock::time_point mDue;
        std::shared_ptr<const Callback> mCallback;
    };

    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mTimerDone;
    std::deque<Callback> mPosts;
    std::map<TimerId, Timer> mTimers;
    TimerId mNextTimer = 1;
    // Set for the length of a timer's callback; StopTimer waits on mTimerDone until it no longer
    // names its timer.
    TimerId mRunningTimer = kNoTimer;
    bool mStop = false;
    std::thread::id mThreadId;
};

StdMessageThread::StdMessageThread() : mState(std::make_shared<State>())
{
    // Held across the thread's start, so that Run blocks on its first lock until mThreadId is
    // stored and no callback can see it unset.
    std::unique_lock<std::mutex> lock(mState->mMutex);
    mThread = std::thread(&StdMessageThread::Run, mState);
    mState->mThreadId = mThread.get_id();
}

StdMessageThread::~StdMessageThread()
{
    {
        std::lock_guard<std::mutex> lock(mState->mMutex);
        mState->mStop = true;
        // Callbacks still queued are dropped without running.
        mState->mPosts.clear();
        mState->mTimers.clear();
        mState->mWake.notify_all();
    }
    if (std::this_thread::get_id() == mThread.get_id())
        mThread.detach();  // destroyed from a callback: the thread ends by itself
    else
        mThread.join();
}

bool StdMessageThread::Post(Callback callback)
{
    if (!callback)
        return false;
    // Woken under the lock: once it is released the callback may run, and may even destroy
    // this object, so nothing of it is touched afterwards.
    std::lock_guard<std::mutex> lock(mState->mMutex);
    if (mState->mStop)
        return false;
    mState->mPosts.push_back(std::move(callback));
    mState->mWake.notify_all();
    return true;
}

IMessageThread::TimerId StdMessageThread::StartTimer(uint32_t intervalMs, Callback callback)
{
    if (!callback)
        return kNoTimer;
    const std::chrono::milliseconds interval(intervalMs < 1 ? 1 : intervalMs);
    std::lock_guard<std::mutex> lock(mState->mMutex);
    if (mState->mStop)
        return kNoTimer;
    const TimerId id = mState->mNextTimer++;
    // After id 4294967295 the counter wraps to 0, which is kNoTimer, so it moves on to 1.
    if (mState->mNextTimer == kNoTimer)
        mState->mNextTimer = 1;
    mState->mTimers[id] = {interval, Clock::now() + interval,
                           std::make_shared<const Callback>(std::move(callback))};
    mState->mWake.notify_all();
    return id;
}

void StdMessageThread::StopTimer(TimerId timer)
{
    std::unique_lock<std::mutex> lock(mState->mMutex);
    mState->mTimers.erase(timer);
    // On the message thread the running timer may be the caller's own, and waiting for it would
    // never end.
    if (std::this_thread::get_id() == mState->mThreadId)
        return;
    mState->mTimerDone.wait(lock, [&] { return mState->mRunningTimer != timer; });
}

void StdMessageThread::RemoveTimer(TimerId timer)
{
    std::lock_guard<std::mutex> lock(mState->mMutex);
    // Erases without waiting, for a caller that holds a lock the running callback may need.
    mState->mTimers.erase(timer);
}

bool StdMessageThread::IsMessageThread() const
{
    return std::this_thread::get_id() == mState->mThreadId;
}

void StdMessageThread::Run(std::shared_ptr<State> state)
{
    std::unique_lock<std::mutex> lock(state->mMutex);
    while (!state->mStop)
    {
        if (!state->mPosts.empty())
        {
            Callback callback = std::move(state->mPosts.front());
            state->mPosts.pop_front();
            // The mutex is not recursive: a callback that posts or starts a timer needs it free.
            lock.unlock();
            callback();
            lock.lock();
            continue;
        }
        const Clock::time_point now = Clock::now();
        auto due = state->mTimers.end();
        // Among timers due at the same moment the lowest id wins.
        for (auto it = state->mTimers.begin(); it != state->mTimers.end(); ++it)
            if (due == state->mTimers.end() || it->second.mDue < due->second.mDue)
                due = it;
        if (due == state->mTimers.end())
        {
            state->mWake.wait(lock);
            continue;
        }
        if (due->second.mDue > now)
        {
            // A copy: StopTimer may erase the timer while this thread waits, and the wait
            // reads its time point again when it wakes.
            const Clock::time_point wakeAt = due->second.mDue;
            state->mWake.wait_until(lock, wakeAt);
            continue;
        }
        const TimerId id = due->first;
        // Shares ownership, so the callable outlives its map entry when the callback stops its own
        // timer.
        std::shared_ptr<const Callback> callback = due->second.mCallback;
        Clock::time_point next = due->second.mDue + due->second.mInterval;
        // With a 20 ms interval and a due time of 100, a run at 105 sets 120 and keeps the beat; a
        // run at 130 sets 150, dropping the missed tick.
        due->second.mDue = next < now ? now + due->second.mInterval : next;
        state->mRunningTimer = id;
        lock.unlock();
        (*callback)();
        lock.lock();
        state->mRunningTimer = kNoTimer;
        state->mTimerDone.notify_all();
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
