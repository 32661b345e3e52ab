#pragma once
// The message thread when the host lends its Linux run loop (Steinberg::Linux::IRunLoop, which
// a host hands to a plug-in view through its frame): callbacks run on the host's UI thread from
// the host's own loop, so the plug-in needs no thread of its own while an editor is open.
//
// Posted callbacks run in order at the next tick of a timer registered with the run loop (every
// kPostTickMs); each timer is one more timer handler registered with the run loop. No
// descriptor is registered: a host may call a descriptor's callback from a round it took before
// its run loop went (see JuceRunLoopBridge.h), while it calls no timer once it is unregistered.
//
// The object is made on the host's UI thread, which it takes as the message thread. Calls of
// the run loop itself are made only there: a timer started or stopped from another thread is
// (un)registered through a posted callback. A stopped timer is marked at once and does not
// start again, but unlike the interface's rule StopTimer from another thread does not wait for
// a callback already running on the UI thread (waiting there could deadlock against the
// host's loop); PluginMessageThread, which uses this class, gives the full rule itself.
//
// Destruction (on the UI thread) unregisters everything from the run loop. Callbacks still
// queued can be taken over by another message thread with TakePendingCallbacks.

#include "wrapperlib/MessageThread/IMessageThread.h"

#include "pluginterfaces/gui/iplugview.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace Meridane {
namespace WrapperLib {

class HostRunLoopMessageThread : public IMessageThread
{
public:
    // The period of the timer that runs what was posted.
    static constexpr Steinberg::Linux::TimerInterval kPostTickMs = 10;

    // Registers the posting timer with the run loop (which is held until destruction). IsValid
    // is false when the run loop refuses it.
    explicit HostRunLoopMessageThread(Steinberg::Linux::IRunLoop* runLoop);
    virtual ~HostRunLoopMessageThread();
    HostRunLoopMessageThread(const HostRunLoopMessageThread&) = delete;
    HostRunLoopMessageThread& operator=(const HostRunLoopMessageThread&) = delete;

    bool IsValid() const { return mRegistered; }

    bool Post(Callback callback) override;
    TimerId StartTimer(uint32_t intervalMs, Callback callback) override;
    void StopTimer(TimerId timer) override;
    bool IsMessageThread() const override;

    // The callbacks posted and not run yet, in order; the queue is empty afterwards.
    std::deque<Callback> TakePendingCallbacks();

private:
    class PostTimer;
    class TimerHandler;

    // Queues a callback for the UI thread: a user's post, or run-loop work of our own that is
    // never handed over by TakePendingCallbacks and is done at destruction at the latest.
    bool Enqueue(Callback callback, bool internal);
    void RunPosted();
    void RegisterTimer(TimerId id);
    void UnregisterTimer(TimerId id);

    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
    Steinberg::IPtr<PostTimer> mPostTimer;
    bool mRegistered = false;
    std::thread::id mThreadId;

    std::mutex mMutex;
    std::deque<Callback> mPosts;
    std::deque<Callback> mInternal;
    std::map<TimerId, Steinberg::IPtr<TimerHandler>> mTimers;
    TimerId mNextTimer = 1;
};

}  // namespace WrapperLib
}  // namespace Meridane
