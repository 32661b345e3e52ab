#pragma once
// The plug-in's message thread: its own thread (StdMessageThread) while the host lends no run
// loop, the host's Linux run loop (HostRunLoopMessageThread) while an editor holds one. Timers
// keep their ids and move between the two when the run loop is attached or detached; callbacks
// posted after a switch run on the new side.
//
//   std::shared_ptr<PluginMessageThread> thread = PluginMessageThread::Acquire();
//   auto timer = thread->StartTimer(20, [this] { DrainToController(); });
//   ...
//   thread->StopTimer(timer);
//
// One at a time: every callback runs under one recursive lock of this object, so two never
// overlap, not even while a switch moves them from one thread to the other. The order of a
// callback posted before a switch and one posted after it is not kept.
//
// IsMessageThread is true on the thread of the current side, and on any thread while it runs
// one of this object's callbacks or RunExclusive (a callback posted before a switch runs on its
// old side).
//
// Widgets are not this thread's: they belong to JUCE's message thread (the host's UI thread),
// which is this thread only while a run loop is attached. Callbacks never call them; see
// IMessageThread.h.
//
// Threads: Post, StartTimer, StopTimer, IsMessageThread and RunExclusive from any thread;
// AttachHostRunLoop and DetachHostRunLoop from the host's UI thread (a view's attach and
// removal), never from one of this object's callbacks. A callback must not wait for another
// thread that is stopping a timer of this object.
//
// Lifetime: Acquire shares one instance among the module's processors, controllers and views;
// it goes with the last holder, its thread joined (or left to end by itself when the last
// holder lets go inside one of its callbacks). A view detaches a lent run loop before it lets
// go of the instance.

#include "wrapperlib/MessageThread/HostRunLoopMessageThread.h"
#include "wrapperlib/MessageThread/StdMessageThread.h"

#include <map>
#include <memory>
#include <mutex>

namespace Meridane {
namespace WrapperLib {

class PluginMessageThread : public IMessageThread
{
public:
    PluginMessageThread();
    virtual ~PluginMessageThread();
    PluginMessageThread(const PluginMessageThread&) = delete;
    PluginMessageThread& operator=(const PluginMessageThread&) = delete;

    // The module's shared instance, made by the first call while none is held.
    static std::shared_ptr<PluginMessageThread> Acquire();

    bool Post(Callback callback) override;
    TimerId StartTimer(uint32_t intervalMs, Callback callback) override;
    void StopTimer(TimerId timer) override;
    bool IsMessageThread() const override;

    // Moves the callbacks onto the host's run loop. False (nothing changes) for a null run
    // loop, one that refuses the posting descriptor, or while another one is attached.
    bool AttachHostRunLoop(Steinberg::Linux::IRunLoop* runLoop);
    // Moves them back onto the own thread, with the callbacks still queued on the run loop.
    void DetachHostRunLoop();
    bool UsesHostRunLoop() const;

    // Runs `work` on the calling thread as if it were one of this object's callbacks: no
    // callback runs meanwhile, and IsMessageThread is true inside. For the editor's thread,
    // while it builds or takes down widgets over state the callbacks also use. `work` must not
    // wait for another callback (it would wait for itself).
    void RunExclusive(const Callback& work);

private:
    struct Timer
    {
        uint32_t mIntervalMs;
        Callback mCallback;
        bool mStopped = false;  // under mRunMutex
        bool mOnHost = false;   // under mRunMutex
        TimerId mOwnId = kNoTimer;
        TimerId mHostId = kNoTimer;
    };

    Callback Wrap(Callback callback);
    Callback WrapTimer(const std::shared_ptr<Timer>& timer, bool onHost);

    std::unique_ptr<StdMessageThread> mOwnThread;
    std::unique_ptr<HostRunLoopMessageThread> mHostLoop;
    // Held by every callback while it runs; shared with the callbacks' wrappers, which may
    // outlive this object by the end of one callback.
    std::shared_ptr<std::recursive_mutex> mRunMutex;
    mutable std::mutex mStateMutex;
    std::map<TimerId, std::shared_ptr<Timer>> mTimers;
    TimerId mNextTimer = 1;
};

}  // namespace WrapperLib
}  // namespace Meridane
