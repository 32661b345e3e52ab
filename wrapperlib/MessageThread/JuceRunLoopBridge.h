#pragma once
// JuceRunLoopBridge: JUCE's event loop turned by the host's Linux run loop.
//
// What it is for. JUCE delivers posted messages (MessageManager::callAsync, postMessage),
// window events and timer ticks (juce::Timer, juce::MultiTimer) only where its event loop runs.
// The controller's own work and timers do not need it: they run on the plug-in's message
// thread (PluginMessageThread.h); this loop serves what JUCE itself queues. A plug-in owns
// no loop on the host's UI thread; on Linux the host's run loop (Steinberg::Linux::IRunLoop) is
// that thread's loop.
//
// Timers only, never a descriptor. JUCE's descriptors (its message queue, its timers', a
// window's display connection) are served by a sweep timer (MakeSweepTimer, every kSweepMs)
// that the editor view registers with its run loop while it is attached: each tick looks at all
// of JUCE's descriptors at once, runs the callback of those that are ready and serves the
// events Xlib read ahead into its own queue (which leave the display's descriptor silent); with
// nothing to do a tick costs one call (it asks JUCE for its descriptors only after they
// changed). No descriptor of the plug-in's is ever registered with a host's run loop: a host may
// take its run loop down with the last of its windows or contexts in the very round of its loop
// that found a descriptor ready, and then call that descriptor's callback on what it has freed
// (a host built on JUCE's event loop does, when it closes the editor and deletes the instance in
// one round). A timer has no such round: a host calls no timer once it is unregistered. What
// JUCE queues while no editor is attached waits for the next one.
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
// Attach gives null for a null run loop. With an editor attached, the driving run loop (the one
// whose sweep serves JUCE) is the frame's of the oldest view attached with one, else the oldest
// other holder's (the controller's, for a host whose frames lend none); none without an editor.
// Attaching a run loop that is attached already in the same role shares that attachment.
//
// Threads: the host's UI thread only. Attach, AttachEditor, letting go and the sweep timers all
// run there, and it is the thread that created JUCE's MessageManager (the controllers' and
// views' JUCE initialiser does, on that thread; Attach creates the MessageManager when none
// exists). The process-wide record of the attachments is guarded by a lock of its own, so that a
// misplaced call corrupts nothing, but JUCE's own event loop is not thread-safe. JUCE's
// descriptors may change on any thread: each change is counted, in an atomic count, on the
// thread that makes it, and the sweep timers read JUCE's descriptors again at their next tick
// once the count has moved.
//
// Lifetime: an attachment holds a reference to its run loop until it goes, and goes before
// JUCE's MessageManager does (the holders' JUCE initialiser outlives their attachment).

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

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

    // The run loop whose sweep serves JUCE now; null while no editor is attached.
    static Steinberg::Linux::IRunLoop* GetDrivingRunLoop();

    // The period of the sweep timer.
    static constexpr Steinberg::Linux::TimerInterval kSweepMs = 10;
    // A new sweep timer for the editor view to register with its run loop (and unregister
    // before it lets go of its attachment).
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
