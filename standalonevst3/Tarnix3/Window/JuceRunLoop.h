#pragma once
// JuceRunLoop: the VST3 Linux run loop (Steinberg::Linux::IRunLoop) that Tarnix3 lends to the
// plug-in's editor view through its IPlugFrame: file descriptors and timers that the view
// registers are served on the program's message thread by JUCE's own event loop
// (juce::LinuxEventLoop for descriptors, juce::Timer for timers). Handlers are held (a
// reference each) while registered, by the run loop alone: JUCE's descriptor callbacks look the
// handler up when they run, so a callback whose removal JUCE defers past the run loop (or past
// the plug-in's unloading) calls nothing and releases nothing. Everything still registered is
// unregistered when the run loop goes.
//
// Message thread only; the object counts references and deletes itself with the last one.

#include "pluginterfaces/gui/iplugview.h"

#include <atomic>
#include <map>
#include <memory>

namespace Meridane {
namespace Standalone {

class JuceRunLoop : public Steinberg::Linux::IRunLoop
{
public:
    JuceRunLoop();
    virtual ~JuceRunLoop();
    JuceRunLoop(const JuceRunLoop&) = delete;
    JuceRunLoop& operator=(const JuceRunLoop&) = delete;

    // Unregisters every descriptor and timer (the view is gone).
    void UnregisterAll();
    size_t GetRegisteredCount() const { return mDescriptors->size() + mTimers.size(); }

    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API
    registerTimer(Steinberg::Linux::ITimerHandler* handler,
                  Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    DECLARE_FUNKNOWN_METHODS

private:
    class HandlerTimer;

    // Descriptor -> its handler.
    using Descriptors = std::map<int, Steinberg::IPtr<Steinberg::Linux::IEventHandler>>;
    // Shared with JUCE's callbacks through weak references only.
    std::shared_ptr<Descriptors> mDescriptors = std::make_shared<Descriptors>();
    std::multimap<Steinberg::Linux::ITimerHandler*, std::unique_ptr<HandlerTimer>> mTimers;
};

}  // namespace Standalone
}  // namespace Meridane
