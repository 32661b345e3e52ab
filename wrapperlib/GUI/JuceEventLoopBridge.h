#pragma once
// JuceEventLoopBridge: JUCE's Linux event loop served by a host's run loop
// (Steinberg::Linux::IRunLoop) while an editor view is attached.
//
// Inside a plug-in nobody runs JUCE's own dispatch loop: the host's UI thread is JUCE's message
// thread, and the host's run loop tells when there is work. The bridge registers one event
// handler per file descriptor of JUCE's event loop (the X connection, the message queue, and
// any descriptor JUCE adds later, followed through JUCE's descriptor-change listener) whose
// callback runs JUCE's callback of that descriptor; and one short timer that runs all of them,
// for the events Xlib has already read into its own queue, which leave the descriptor silent.
// Destruction unregisters everything.
//
// Host's UI thread (JUCE's message thread) only; JUCE's message manager must exist.

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include <map>

namespace Meridane {
namespace WrapperLib {

class JuceEventLoopBridge
{
public:
    // The period of the catch-all timer.
    static constexpr Steinberg::Linux::TimerInterval kTimerMs = 10;

    explicit JuceEventLoopBridge(Steinberg::Linux::IRunLoop* runLoop);
    ~JuceEventLoopBridge();
    JuceEventLoopBridge(const JuceEventLoopBridge&) = delete;
    JuceEventLoopBridge& operator=(const JuceEventLoopBridge&) = delete;

    // The descriptors registered with the run loop now.
    std::size_t GetRegisteredCount() const { return mHandlers.size(); }
    bool HasTimer() const { return mTimerRegistered; }

private:
    class Listener;
    class FdHandler;
    class TimerHandler;

    // Registers JUCE's new descriptors and unregisters those it dropped.
    void Synchronise();

    Steinberg::IPtr<Steinberg::Linux::IRunLoop> mRunLoop;
    std::map<int, Steinberg::IPtr<FdHandler>> mHandlers;
    Steinberg::IPtr<TimerHandler> mTimer;
    bool mTimerRegistered = false;
    Listener* mListener = nullptr;
};

}  // namespace WrapperLib
}  // namespace Meridane
