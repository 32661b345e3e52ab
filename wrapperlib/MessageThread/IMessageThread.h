#pragma once
// The plug-in's message thread, as the framework's code sees it: a thread on which posted
// callbacks and repeating timers run one at a time. The processor's 20 ms drain toward the
// controller, the controller's and the view's timers all run there.
//
// Implementations: StdMessageThread (a thread of the plug-in's own, used while the host lends
// no run loop), HostRunLoopMessageThread (the host's Linux run loop, lent to an editor), and
// PluginMessageThread, which moves its callbacks between the two.
//
// The plug-in's message thread is not the editor's thread. The editor (its widgets, UI builders,
// look and feel and JUCE timers) belongs to JUCE's message thread, the host's UI thread; the
// message thread runs there only while an editor's view lends the host's run loop, and on a
// thread of its own otherwise. So a callback here never calls a widget: it changes the model,
// whose changes reach the widgets through the controller's hand-off (EditorHandoff.h), or it
// posts to JUCE's message thread.
//
// Threads: every operation may be called from any thread.

#include <cstdint>
#include <functional>

namespace Meridane {
namespace WrapperLib {

class IMessageThread
{
public:
    using Callback = std::function<void()>;
    using TimerId = uint32_t;
    static constexpr TimerId kNoTimer = 0;

    // Runs `callback` once on the message thread, after the callbacks posted before it.
    // False when it will not run (the thread is gone or the callback is empty).
    virtual bool Post(Callback callback) = 0;

    // Runs `callback` on the message thread every `intervalMs` (at least 1) until stopped. A
    // late timer runs once, not once per missed interval. kNoTimer when it cannot be started.
    virtual TimerId StartTimer(uint32_t intervalMs, Callback callback) = 0;

    // After the return the timer's callback does not start again. Called from another thread
    // while the callback runs, it waits for the callback to finish (HostRunLoopMessageThread
    // states its one exception); called from the callback itself, it returns at once. An
    // unknown id is ignored.
    virtual void StopTimer(TimerId timer) = 0;

    // True on the thread that runs the callbacks.
    virtual bool IsMessageThread() const = 0;

protected:
    ~IMessageThread() = default;
};

}  // namespace WrapperLib
}  // namespace Meridane
