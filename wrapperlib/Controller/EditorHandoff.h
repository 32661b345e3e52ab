#pragma once
// EditorHandoff: how parameter changes reach the widgets. The parameter model is written on the
// controller's message thread; the widgets belong to the editor's thread (JUCE's message
// thread: the host's UI thread). The two are one thread only while an editor's view lends the
// host's run loop; before attached, after removed, and in hosts that lend none, they differ. So
// no change calls a widget: the model marks it here, and the editor's thread picks the marks up.
//
// - Mark (any thread; BaseParameter calls it for every notification, before the listeners):
//   records the parameter's id, a copy of the value and the sender, when a widget watches the
//   id (nothing is recorded otherwise: no editor, no cost). Stored changes of one parameter
//   coalesce into the latest; values only shown (kSenderMidiTakeover) and data values are kept
//   in order, as each may mean something of its own (a MIDI assignment change).
// - The marks are delivered on the editor's thread, at most once per frame (kFrameMs): the
//   first mark after a delivery wakes the editor's thread with a JUCE async update; a wake
//   within a frame of the last delivery waits for the rest of the frame on a JUCE timer. An
//   idle editor has no timer running. Flush delivers at once (tests, benchmarks).
// - Delivery tells each widget watching the id (IParamListener::OnParamChanged) with the
//   recorded value. A widget that stops watching before its mark is delivered is not told: the
//   registry is the editor thread's, and every call is checked against it right before it is
//   made, so nothing runs for a widget that is gone.
// - Without a JUCE message manager (a process with no editor at all) there is only one thread
//   and a mark is delivered at once.
//
// Threads: Mark from any thread. Watch, Unwatch, Flush, ReleaseEditorSide and the JUCE objects
// they make (the async update and the frame timer) on the editor's thread only. The one lock
// guards the pending marks and the registry; it is held only to copy them, never while a
// widget, the message thread or JUCE is called, so neither side ever waits for the other's work.
//
// Lifetime: owned by the edit controller, from construction to destruction (after its
// parameters go). ReleaseEditorSide, called when the GUI goes, drops the registry, the pending
// marks and the JUCE objects.

#include "wrapperlib/Params/IParamListener.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamValue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class EditorHandoff : public IParamListener
{
public:
    static constexpr int kFrameMs = 16;

    EditorHandoff();
    ~EditorHandoff() override;
    EditorHandoff(const EditorHandoff&) = delete;
    EditorHandoff& operator=(const EditorHandoff&) = delete;

    // Any thread: a parameter was notified (the parameter's change marker).
    void OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender) override;

    // Editor's thread: a widget starts or stops watching a parameter. A listener that watches
    // an id twice is told twice.
    void Watch(ParamID inId, IParamListener* inListener);
    void Unwatch(ParamID inId, IParamListener* inListener);
    // Editor's thread: delivers every pending mark now.
    void Flush();
    // Editor's thread: forgets every widget and pending mark, and stops the wake-ups.
    void ReleaseEditorSide();

    // Counters for tests and benchmarks (any thread).
    uint64_t GetDeliveredCount() const { return mDelivered.load(); }
    uint64_t GetFlushCount() const { return mFlushes.load(); }
    std::size_t GetPendingCount() const;

private:
    struct Pending
    {
        ParamID mId;
        ParamValue mValue;
        int mSender;
    };
    class Pump;

    void Wake();
    void OnWake();
    bool IsWatched(ParamID inId, IParamListener* inListener) const;
    void Deliver(const std::vector<Pending>& inMarks);

    mutable std::mutex mMutex;
    std::vector<Pending> mPending;
    // The entry of mPending that holds an id's latest stored change.
    std::unordered_map<ParamID, std::size_t> mCoalesced;
    std::unordered_map<ParamID, std::vector<IParamListener*>> mWatchers;
    std::unique_ptr<Pump> mPump;  // made and destroyed on the editor's thread, under mMutex
    bool mWakePending = false;
    std::chrono::steady_clock::time_point mLastFlush;  // editor's thread
    std::atomic<uint64_t> mDelivered{0};
    std::atomic<uint64_t> mFlushes{0};
};

}  // namespace WrapperLib
}  // namespace Meridane
