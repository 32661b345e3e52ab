#pragma once
// JuceRunLoopBridge: JUCE's event loop turned by the host's Linux run loop.
//
// What it is for. JUCE delivers posted messages (MessageManager::callAsync, postMessage),
// window events and timer ticks (juce::Timer, juce::MultiTimer) only where its event loop runs.
// The controller's own work and timers do not need it: they run on the plug-in's message
// thread (PluginMessageThread.h); this loop serves what JUCE itself queues. A plug-in owns
// no loop on the host's UI thread; on Linux the host's run loop (Steinberg::Linux::IRunLoop) is
// that thread's loop. The bridge registers every file descriptor of JUCE's event loop with one
// host run loop (the message queue, the timers' descriptor, and whatever JUCE adds or removes
// later, such as a window's display connection) and hands each readiness back to
// JUCE, which then runs the queued work on the host's UI thread.
//
// Who attaches it. Every holder that is lent a run loop takes an attachment for as long as it
// may be used:
//   - the edit controller, with the run loop its host context offers, from initialize to
//     terminate (Attach; hosts that offer none there lend one to the editor only);
//   - the editor view, with the run loop of its IPlugFrame, or with none when its frame lends
//     none, from attached to removed (AttachEditor).
//
//   std::shared_ptr<JuceRunLoopBridge> attachment = JuceRunLoopBridge::Attach(runLoop);
//   ...
//   attachment.reset();  // letting go
//
// Attach gives null for a null run loop.
//
// Only while an editor is open. JUCE's descriptors are registered with a host's run loop only
// while an editor view holds an attachment: a host may take its run loop down with the last of
// its windows or contexts in the very round of its loop that found one of the plug-in's
// descriptors ready, and then call that descriptor's callback on what it has freed (a host
// built on JUCE's event loop does). So once the last view is removed, nothing of JUCE's stays
// registered anywhere, and nothing of the plug-in's is left for the host to call; what JUCE has
// queued meanwhile (posted messages, window events, timers) waits for the next editor. With an
// editor open the driving run loop is the frame's of the oldest view attached with one, else the
// oldest other holder's (the controller's, for a host whose frames lend none).
//
// Events already read. Xlib may read a window's events into its own queue while JUCE paints or
// waits for a reply; those events leave the display connection's descriptor silent. A holder
// with windows (the editor view) therefore also registers a short sweep timer with its run loop
// (MakeSweepTimer, every kSweepMs): each tick looks at all of JUCE's descriptors at once, runs
// the callback of those that are ready (a host's run loop may be late with them), and serves
// the events Xlib holds; with nothing to do a tick costs one call (it asks JUCE for its
// descriptors only after they changed).
//
// Several run loops. JUCE's descriptors are registered with exactly one run loop at a time, so
// that no readiness is handled twice: the driving one (above). Attaching a run loop that is
// attached already in the same role shares that attachment. Another run loop waits: when every
// editor holding the driving run loop has let go, JUCE's descriptors move to the next one chosen
// as above, or leave the host altogether with the last editor. A descriptor that the driving run
// loop refuses is logged (category "gui", warning) and left unserved; a handler unregistered is
// disarmed, so a host that calls it once more (from a list it took before) reaches nothing.
//
// Threads: the host's UI thread only. Attach, AttachEditor, letting go and the run loop's
// callbacks all run there, and it is the thread that created JUCE's MessageManager (the controllers' and views'
// JUCE initialiser does, on that thread; Attach creates the MessageManager when none exists).
// The process-wide record of the attachments is guarded by a lock of its own, so that a
// misplaced call corrupts nothing, but JUCE's own event loop is not thread-safe.
// The run loop is called on its own thread only (a host's run loop has no lock). JUCE's
// descriptors may change on any thread; a change made on another one is handed to the run
// loop's thread through JUCE's message queue (which that run loop serves) and registered there.
// Every change is also counted, in an atomic count, on the thread that makes it; the sweep
// timers read JUCE's descriptors again at their next tick once the count has moved.
// A change follows JUCE's descriptors one by one: the handlers of the descriptors that stay are
// left alone, as the run loop may be serving one of them when the change is made.
//
// Lifetime: an attachment holds a reference to its run loop until it goes, and goes before
// JUCE's MessageManager does (the holders' JUCE initialiser outlives their attachment).

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <cstddef>
#include <memory>

namespace Meridane {
namespace WrapperLib {

class JuceRunLoopBridge
{
public:
    // A holder other than an editor view: null for a null run loop.
    static std::shared_ptr<JuceRunLoopBridge> Attach(Steinberg::Linux::IRunLoop* runLoop);
    // An editor view, from attached to removed, with its frame's run loop (null when the frame
    // lends none: JUCE is then served by another holder's run loop while the view is attached).
    static std::shared_ptr<JuceRunLoopBridge> AttachEditor(Steinberg::Linux::IRunLoop* runLoop);

    // The run loop that JUCE's descriptors are registered with now; null when none is
    // attached.
    static Steinberg::Linux::IRunLoop* GetDrivingRunLoop();
    // How many of JUCE's descriptors the driving run loop holds now.
    static std::size_t GetRegisteredCount();

    // The period of the sweep timer.
    static constexpr Steinberg::Linux::TimerInterval kSweepMs = 10;
    // A new sweep timer for the holder to register with its run loop (and unregister before it
    // lets go of its attachment).
    static Steinberg::IPtr<Steinberg::Linux::ITimerHandler> MakeSweepTimer();

    ~JuceRunLoopBridge();
    JuceRunLoopBridge(const JuceRunLoopBridge&) = delete;
    JuceRunLoopBridge& operator=(const JuceRunLoopBridge&) = delete;

    // Null for an editor whose frame lends no run loop.
    Steinberg::Linux::IRunLoop* GetRunLoop() const { return mRunLoop; }
    bool IsEditor() const { return mEditor; }
    // True while this attachment's run loop is the driving one.
    bool IsDriving() const { return mRunLoop != nullptr && GetDrivingRunLoop() == mRunLoop; }

private:
    JuceRunLoopBridge(Steinberg::Linux::IRunLoop* runLoop, bool editor);
    static std::shared_ptr<JuceRunLoopBridge> Make(Steinberg::Linux::IRunLoop* runLoop,
                                                   bool editor);

    Steinberg::Linux::IRunLoop* mRunLoop;  // referenced while this attachment lives
    const bool mEditor;
};

}  // namespace WrapperLib
}  // namespace Meridane
