#pragma once
// A message thread of the plug-in's own: one std::thread that runs posted callbacks in order
// and repeating timers, sleeping in between. It stands in for JUCE's message thread until that
// is available, and for any host that lends no run loop.
//
// Posted callbacks run before due timers. Each callback runs without any lock of this class
// held, so it may post, start and stop timers itself.
//
// Destruction stops the thread after the callback that is running, if any; callbacks still
// queued are dropped. Destroying the object from one of its own callbacks is allowed: the
// thread then finishes on its own, touching only state it shares with nobody else.

#include "wrapperlib/MessageThread/IMessageThread.h"

#include <memory>
#include <thread>

namespace Meridane {
namespace WrapperLib {

class StdMessageThread : public IMessageThread
{
public:
    StdMessageThread();
    virtual ~StdMessageThread();
    StdMessageThread(const StdMessageThread&) = delete;
    StdMessageThread& operator=(const StdMessageThread&) = delete;

    bool Post(Callback callback) override;
    TimerId StartTimer(uint32_t intervalMs, Callback callback) override;
    void StopTimer(TimerId timer) override;
    bool IsMessageThread() const override;

    // Removes a timer without waiting for a run of it that is under way (its callback must
    // cope with one last run, as PluginMessageThread's wrappers do).
    void RemoveTimer(TimerId timer);

private:
    struct State;
    static void Run(std::shared_ptr<State> state);

    std::shared_ptr<State> mState;
    std::thread mThread;
};

}  // namespace WrapperLib
}  // namespace Meridane
