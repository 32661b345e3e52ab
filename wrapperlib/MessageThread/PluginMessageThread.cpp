#include "wrapperlib/MessageThread/PluginMessageThread.h"

#include <deque>
#include <vector>

namespace Meridane {
namespace WrapperLib {

namespace {

// The run lock of the PluginMessageThread whose callback this thread is running, if any.
thread_local const std::recursive_mutex* tRunningFor = nullptr;

// Marks the calling thread as running a callback of that object while alive.
class RunningScope
{
public:
    explicit RunningScope(const std::recursive_mutex* inRun) : mPrevious(tRunningFor)
    {
        tRunningFor = inRun;
    }
    ~RunningScope() { tRunningFor = mPrevious; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    const std::recursive_mutex* mPrevious;
};

}  // namespace

PluginMessageThread::PluginMessageThread()
    : mOwnThread(std::make_unique<StdMessageThread>()),
      mRunMutex(std::make_shared<std::recursive_mutex>())
{
}

PluginMessageThread::~PluginMessageThread()
{
    {
        std::lock_guard<std::mutex> state(mStateMutex);
        mTimers.clear();
    }
    mHostLoop.reset();
    mOwnThread.reset();
}

std::shared_ptr<PluginMessageThread> PluginMessageThread::Acquire()
{
    static std::mutex sMutex;
    static std::weak_ptr<PluginMessageThread> sShared;
    std::lock_guard<std::mutex> lock(sMutex);
    std::shared_ptr<PluginMessageThread> shared = sShared.lock();
    if (!shared)
    {
        shared = std::make_shared<PluginMessageThread>();
        sShared = shared;
    }
    return shared;
}

IMessageThread::Callback PluginMessageThread::Wrap(Callback callback)
{
    return [run = mRunMutex, callback = std::move(callback)] {
        std::lock_guard<std::recursive_mutex> lock(*run);
        const RunningScope running(run.get());
        callback();
    };
}

IMessageThread::Callback PluginMessageThread::WrapTimer(const std::shared_ptr<Timer>& timer,
                                                        bool onHost)
{
    return [run = mRunMutex, timer, onHost] {
        std::lock_guard<std::recursive_mutex> lock(*run);
        const RunningScope running(run.get());
        // A timer that moved runs only on its new side.
        if (!timer->mStopped && timer->mOnHost == onHost)
            timer->mCallback();
    };
}

bool PluginMessageThread::Post(Callback callback)
{
    if (!callback)
        return false;
    std::lock_guard<std::mutex> state(mStateMutex);
    if (mHostLoop)
        return mHostLoop->Post(Wrap(std::move(callback)));
    return mOwnThread->Post(Wrap(std::move(callback)));
}

IMessageThread::TimerId PluginMessageThread::StartTimer(uint32_t intervalMs, Callback callback)
{
    if (!callback)
        return kNoTimer;
    auto timer = std::make_shared<Timer>();
    timer->mIntervalMs = intervalMs < 1 ? 1 : intervalMs;
    timer->mCallback = std::move(callback);

    std::lock_guard<std::mutex> state(mStateMutex);
    if (mHostLoop)
    {
        timer->mOnHost = true;  // not running yet: no callback can read it concurrently
        timer->mHostId = mHostLoop->StartTimer(timer->mIntervalMs, WrapTimer(timer, true));
        if (timer->mHostId == kNoTimer)
            return kNoTimer;
    }
    else
    {
        timer->mOwnId = mOwnThread->StartTimer(timer->mIntervalMs, WrapTimer(timer, false));
        if (timer->mOwnId == kNoTimer)
            return kNoTimer;
    }
    const TimerId id = mNextTimer++;
    if (mNextTimer == kNoTimer)
        mNextTimer = 1;
    mTimers[id] = timer;
    return id;
}

void PluginMessageThread::StopTimer(TimerId id)
{
    std::shared_ptr<Timer> timer;
    {
        std::lock_guard<std::mutex> state(mStateMutex);
        const auto found = mTimers.find(id);
        if (found == mTimers.end())
            return;
        timer = found->second;
        mTimers.erase(found);
    }
    {
        // Waits for a callback of ours that is running on another thread; from inside one the
        // lock is ours already.
        std::lock_guard<std::recursive_mutex> run(*mRunMutex);
        timer->mStopped = true;
    }
    TimerId ownId = kNoTimer;
    {
        std::lock_guard<std::mutex> state(mStateMutex);
        if (timer->mHostId != kNoTimer && mHostLoop)
            mHostLoop->StopTimer(timer->mHostId);
        timer->mHostId = kNoTimer;
        ownId = timer->mOwnId;
        timer->mOwnId = kNoTimer;
    }
    if (ownId == kNoTimer)
        return;
    // Under the run lock (inside a callback or RunExclusive) a run of the timer on the own
    // thread may be waiting for that lock: it will find the timer stopped, so no wait here.
    if (tRunningFor == mRunMutex.get())
        mOwnThread->RemoveTimer(ownId);
    else
        mOwnThread->StopTimer(ownId);
}

void PluginMessageThread::RunExclusive(const Callback& work)
{
    std::lock_guard<std::recursive_mutex> lock(*mRunMutex);
    const RunningScope running(mRunMutex.get());
    work();
}

bool PluginMessageThread::IsMessageThread() const
{
    // A callback posted before a switch may still run on the side it was posted to: while it
    // runs (under the run lock, one at a time), its thread is the message thread.
    if (tRunningFor == mRunMutex.get())
        return true;
    std::lock_guard<std::mutex> state(mStateMutex);
    return mHostLoop ? mHostLoop->IsMessageThread() : mOwnThread->IsMessageThread();
}

bool PluginMessageThread::UsesHostRunLoop() const
{
    std::lock_guard<std::mutex> state(mStateMutex);
    return mHostLoop != nullptr;
}

bool PluginMessageThread::AttachHostRunLoop(Steinberg::Linux::IRunLoop* runLoop)
{
    if (runLoop == nullptr)
        return false;
    std::vector<TimerId> ownIds;
    {
        // No callback of ours runs during the switch.
        std::lock_guard<std::recursive_mutex> run(*mRunMutex);
        std::lock_guard<std::mutex> state(mStateMutex);
        if (mHostLoop)
            return false;
        auto hostLoop = std::make_unique<HostRunLoopMessageThread>(runLoop);
        if (!hostLoop->IsValid())
            return false;
        mHostLoop = std::move(hostLoop);
        for (auto& entry : mTimers)
        {
            const std::shared_ptr<Timer>& timer = entry.second;
            timer->mOnHost = true;
            timer->mHostId = mHostLoop->StartTimer(timer->mIntervalMs, WrapTimer(timer, true));
            ownIds.push_back(timer->mOwnId);
            timer->mOwnId = kNoTimer;
        }
    }
    // Outside the run lock: stopping waits for a wrapper that may be waiting for that lock.
    for (TimerId ownId : ownIds)
        mOwnThread->StopTimer(ownId);
    return true;
}

void PluginMessageThread::DetachHostRunLoop()
{
    std::unique_ptr<HostRunLoopMessageThread> hostLoop;
    {
        std::lock_guard<std::recursive_mutex> run(*mRunMutex);
        std::lock_guard<std::mutex> state(mStateMutex);
        if (!mHostLoop)
            return;
        for (auto& entry : mTimers)
        {
            const std::shared_ptr<Timer>& timer = entry.second;
            timer->mOnHost = false;
            mHostLoop->StopTimer(timer->mHostId);
            timer->mHostId = kNoTimer;
            timer->mOwnId = mOwnThread->StartTimer(timer->mIntervalMs, WrapTimer(timer, false));
        }
        // Already wrapped: they go to the own thread as they are.
        for (Callback& pending : mHostLoop->TakePendingCallbacks())
            mOwnThread->Post(std::move(pending));
        hostLoop = std::move(mHostLoop);
    }
    hostLoop.reset();  // on the UI thread: gives the run loop back
}

}  // namespace WrapperLib
}  // namespace Meridane
