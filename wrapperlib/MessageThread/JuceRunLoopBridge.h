#pragma once
// JuceRunLoopBridge: JUCE's message loop driven by the host's Linux run loop.
//
// The edit controller, its parameters' posted changes and the JUCE timers (the preset
// browser's among them) live on JUCE's message thread, the host's UI thread that created the
// message manager. A plug-in runs no loop of its own there: on Linux the host's run loop
// (Steinberg::Linux::IRunLoop) is the loop of that thread. The bridge registers every file
// descriptor of JUCE's event loop (its message queue, which also carries the timer ticks) with
// the host's run loop, and hands each readiness back to JUCE, which then delivers the queued
// messages and timer callbacks on the host's UI thread. JUCE's descriptors that come and go
// later are followed.
//
// The controller attaches one when its host context offers a run loop (a host may also lend
// one to the editor view); hosts that offer none deliver JUCE's messages only where something
// else runs JUCE's loop.
//
//   std::shared_ptr<JuceRunLoopBridge> bridge = JuceRunLoopBridge::Attach(runLoop);
//
// Attach shares one bridge per run loop among its holders; the last holder's release
// unregisters every handler from the run loop. A null run loop gives null.
//
// Threads: Attach, the release and the callbacks run on the host's UI thread.

#include "pluginterfaces/gui/iplugview.h"

#include <memory>

namespace Meridane {
namespace WrapperLib {

class JuceRunLoopBridge
{
public:
    static std::shared_ptr<JuceRunLoopBridge> Attach(Steinberg::Linux::IRunLoop* runLoop);

    virtual ~JuceRunLoopBridge() = default;
    // The number of JUCE descriptors registered with the run loop.
    virtual std::size_t GetRegisteredCount() const = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
