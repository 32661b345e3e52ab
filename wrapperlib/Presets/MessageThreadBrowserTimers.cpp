/*
 * Maps each browser timer id to a timer on the message thread, keeping that thread's own id and
 * the interval. Starting an id replaces its timer, and a tick passes the browser's id to the
 * callback.
 */
#include "wrapperlib/Presets/MessageThreadBrowserTimers.h"

#include <algorithm>

namespace Meridane {
namespace WrapperLib {

MessageThreadBrowserTimers::MessageThreadBrowserTimers(std::shared_ptr<IMessageThread> inThread)
    : mThread(std::move(inThread))
{
}

MessageThreadBrowserTimers::~MessageThreadBrowserTimers()
{
    for (const auto& running : mRunning)
        mThread->StopTimer(running.second.mId);
}

void MessageThreadBrowserTimers::StartTimer(int timerId, int intervalMs)
{
    // Without this stop, a restart would overwrite the map entry and leave the old timer ticking
    // with no id to stop it.
    StopTimer(timerId);
    const int interval = std::max(intervalMs, 1);
    const IMessageThread::TimerId id =
        mThread->StartTimer(static_cast<uint32_t>(interval), [this, timerId] {
            if (mCallback)
                mCallback(timerId);
        });
    if (id != IMessageThread::kNoTimer)
        mRunning[timerId] = Running{id, interval};
}

void MessageThreadBrowserTimers::StopTimer(int timerId)
{
    const auto found = mRunning.find(timerId);
    if (found == mRunning.end())
        return;
    // Copied first, since erase invalidates the iterator.
    const IMessageThread::TimerId id = found->second.mId;
    mRunning.erase(found);
    mThread->StopTimer(id);
}

int MessageThreadBrowserTimers::GetTimerInterval(int timerId) const
{
    const auto found = mRunning.find(timerId);
    return found != mRunning.end() ? found->second.mIntervalMs : 0;
}

}  // namespace WrapperLib
}  // namespace Meridane
