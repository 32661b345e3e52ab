#pragma once
// HostCallOutbox: the edit controller's calls to its host's IComponentHandler (beginEdit,
// performEdit, endEdit, restartComponent) and IUnitHandler (notifyProgramListChange), each made
// on a thread of the host.
//
// A host takes these calls on its UI thread only. The controller's work runs on the plug-in's
// message thread, which is a thread of its own while no editor lends the host's run loop, so a
// change born there (a learned MIDI controller, a program change from the processor, a value
// the processor reports) cannot call the host at once. Every call goes through the outbox:
// - on the host's UI thread (the thread that initialized the controller, SetUiThread), or on a
//   thread inside one of the host's calls (HostCallScope: a state call on another thread of the
//   host), the host is called at once, after what was waiting (on the UI thread);
// - on any other thread the call waits, in order, for the next call of the host on its UI
//   thread (the controller's entry points call Deliver) or the next tick of the host's run loop
//   (the controller registers a timer with the IRunLoop of its host context).
// Every performEdit is framed: one made inside an open gesture of its parameter (beginEdit ..
// endEdit, an editor's drag) goes as it is; any other goes with its own beginEdit and endEdit.
// A framed edit still waiting takes a newer value of its parameter in its place (a controller
// that moves faster than the UI thread comes by sends one edit, with its last value).
// Waiting restartComponent flags are merged and go after the edits; a waiting program list
// change goes after them, once however often it was asked for (a host without IUnitHandler is
// not told).
// The outbox keeps when the host last heard an edit of each parameter (EditHeardSince): a value
// the host set before it heard the controller's edit of that parameter, or while such an edit
// still waits for it, is older than the edit in the host's own order.
// While the host's own state is applied (HoldEdits, HostStateScope) performEdit sends nothing:
// the host gave the values; the edits still waiting from before go too, as the state replaces
// them. The controller tells the host of the new values with restartComponent.
//
// A host that refuses an edit is logged; the value stays the controller's.
//
// Threads: every operation from any thread. The host is called with no lock of the outbox
// held (a host may call the controller back from inside), and a call back on the same thread
// delivers nothing more (the outer delivery goes on).

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace Meridane {
namespace WrapperLib {

class HostCallOutbox
{
public:
    HostCallOutbox() = default;
    HostCallOutbox(const HostCallOutbox&) = delete;
    HostCallOutbox& operator=(const HostCallOutbox&) = delete;

    // The host's UI thread: the calling one (the controller's initialize).
    void SetUiThread();
    // True on the UI thread, or inside a HostCallScope of this outbox.
    bool IsHostThread() const;

    // The host's handler; null drops what waits and what comes: without a handler the edit
    // calls send nothing and answer kNotInitialized (no host to tell, nothing lost).
    void SetHandler(Steinberg::Vst::IComponentHandler* inHandler);

    Steinberg::tresult BeginEdit(Steinberg::Vst::ParamID inId);
    Steinberg::tresult PerformEdit(Steinberg::Vst::ParamID inId,
                                   Steinberg::Vst::ParamValue inValue);
    Steinberg::tresult EndEdit(Steinberg::Vst::ParamID inId);
    Steinberg::tresult RestartComponent(Steinberg::int32 inFlags);
    // IUnitHandler::notifyProgramListChange(inList, kAllProgramInvalid).
    Steinberg::tresult NotifyProgramListChange(Steinberg::int32 inList);

    // True when an edit of the parameter waits for the host, or the host took one (answered
    // kResultOk) that was made at or after inSinceNs (nanoseconds of the steady clock).
    bool EditHeardSince(Steinberg::Vst::ParamID inId, int64_t inSinceNs) const;

    // On a host thread: the calls waiting are made now (on the UI thread) and true; elsewhere
    // nothing happens (false).
    bool Deliver();
    // How many calls wait.
    std::size_t Waiting() const;

    // While held, performEdit sends nothing (see above); counted, so scopes nest.
    void HoldEdits();
    void ReleaseEdits();
    bool EditsHeld() const { return mHeld.load() > 0; }

    // The calling thread is inside a call of the host for as long as the scope lives: the host
    // may be called on it.
    class HostCallScope
    {
    public:
        explicit HostCallScope(HostCallOutbox& inOutbox);
        ~HostCallScope();
        HostCallScope(const HostCallScope&) = delete;
        HostCallScope& operator=(const HostCallScope&) = delete;

    private:
        const HostCallOutbox* mPrevious;
    };

private:
    enum class Kind : uint8_t
    {
        kBegin,
        kPerform,
        kEnd,
        kFramedEdit,  // beginEdit, performEdit, endEdit
    };
    struct Call
    {
        Kind mKind;
        Steinberg::Vst::ParamID mId;
        Steinberg::Vst::ParamValue mValue;
    };

    // Queues the call, or makes it at once on a host thread.
    Steinberg::tresult Submit(const Call& inCall);
    Steinberg::tresult Make(Steinberg::Vst::IComponentHandler* inHandler, const Call& inCall);
    static bool IsEdit(const Call& inCall)
    {
        return inCall.mKind == Kind::kPerform || inCall.mKind == Kind::kFramedEdit;
    }
    // Under mMutex: the call leaves the queue (made, or dropped).
    void Forget(const Call& inCall);

    mutable std::mutex mMutex;
    Steinberg::IPtr<Steinberg::Vst::IComponentHandler> mHandler;  // under mMutex
    std::deque<Call> mCalls;                                      // under mMutex
    // Edits (framed or in a gesture) waiting per parameter, under mMutex.
    std::map<Steinberg::Vst::ParamID, int> mWaitingEdits;
    // When the host last took an edit of each parameter (the steady clock's nanoseconds as the
    // call began: a host may give the value back from inside it), under mMutex.
    std::map<Steinberg::Vst::ParamID, int64_t> mHeardNs;
    // The program list whose change waits for the host, -1 for none; under mMutex.
    Steinberg::int32 mProgramListChange = -1;
    // The waiting framed edit of a parameter with no call of it after it (its index in mCalls
    // counted from mFirstIndex), under mMutex.
    std::map<Steinberg::Vst::ParamID, uint64_t> mLastFramed;
    uint64_t mFirstIndex = 0;  // under mMutex: the index of mCalls.front()
    // Gestures open per parameter (beginEdit not yet ended), under mMutex.
    std::map<Steinberg::Vst::ParamID, int> mOpenGestures;
    Steinberg::int32 mRestartFlags = 0;  // under mMutex
    std::atomic<std::thread::id> mUiThread{};
    std::atomic<int> mHeld{0};
};

}  // namespace WrapperLib
}  // namespace Meridane
