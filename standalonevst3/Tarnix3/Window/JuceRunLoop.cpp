/*
 * Bridges VST3 run-loop registrations to JUCE: descriptors go into a shared map that JUCE's
 * callbacks consult on each event, timers into juce::Timer objects keyed by handler. The callbacks
 * hold the map weakly, so erasing an entry or dropping the run loop is enough to silence them.
 */
#include "standalonevst3/Tarnix3/Window/JuceRunLoop.h"

#include <juce_events/juce_events.h>

using namespace Steinberg;

namespace Meridane {
namespace Standalone {

class JuceRunLoop::HandlerTimer : public juce::Timer
{
public:
    explicit HandlerTimer(Linux::ITimerHandler* inHandler) : mHandler(inHandler) {}
    // Stopped before mHandler is released, so no tick finds a handler that is gone.
    ~HandlerTimer() override { stopTimer(); }
    void timerCallback() override { mHandler->onTimer(); }

private:
    IPtr<Linux::ITimerHandler> mHandler;
};

JuceRunLoop::JuceRunLoop(){FUNKNOWN_CTOR}

IMPLEMENT_FUNKNOWN_METHODS(JuceRunLoop, Linux::IRunLoop, Linux::IRunLoop::iid)

    JuceRunLoop::~JuceRunLoop()
{
    UnregisterAll();
}

void JuceRunLoop::UnregisterAll()
{
    for (const auto& descriptor : *mDescriptors)
        juce::LinuxEventLoop::unregisterFdCallback(descriptor.first);
    mDescriptors->clear();
    mTimers.clear();
}

tresult PLUGIN_API JuceRunLoop::registerEventHandler(Linux::IEventHandler* handler,
                                                     Linux::FileDescriptor fd)
{
    // A descriptor has one handler; a second registration is refused instead of replacing the
    // first.
    if (handler == nullptr || fd < 0 || mDescriptors->count(fd) != 0)
        return kInvalidArgument;
    (*mDescriptors)[fd] = handler;
    std::weak_ptr<Descriptors> descriptors = mDescriptors;
    juce::LinuxEventLoop::registerFdCallback(fd, [descriptors](int inFd) {
        const std::shared_ptr<Descriptors> registered = descriptors.lock();
        if (registered == nullptr)
            return;
        const auto found = registered->find(inFd);
        if (found == registered->end())
            return;
        // Held for the call: the handler may unregister itself from it.
        const IPtr<Linux::IEventHandler> held = found->second;
        held->onFDIsSet(inFd);
    });
    return kResultOk;
}

tresult PLUGIN_API JuceRunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    bool found = false;
    // One handler may serve several descriptors, so the scan goes on to the end, with erase()
    // giving the next entry.
    for (auto it = mDescriptors->begin(); it != mDescriptors->end();)
    {
        if (it->second.get() != handler)
        {
            ++it;
            continue;
        }
        juce::LinuxEventLoop::unregisterFdCallback(it->first);
        it = mDescriptors->erase(it);
        found = true;
    }
    return found ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API JuceRunLoop::registerTimer(Linux::ITimerHandler* handler,
                                              Linux::TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    auto timer = std::make_unique<HandlerTimer>(handler);
    // Capped at 0x7fffffff, the largest int, since a plain cast of a larger interval could turn
    // negative.
    timer->startTimer(static_cast<int>(juce::jmin<Linux::TimerInterval>(milliseconds, 0x7fffffff)));
    mTimers.emplace(handler, std::move(timer));
    return kResultOk;
}

tresult PLUGIN_API JuceRunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    // Erasing by key drops each timer of this handler: registered at 10 ms and at 50 ms, it loses
    // both.
    return mTimers.erase(handler) > 0 ? kResultOk : kInvalidArgument;
}

}  // namespace Standalone
}  // namespace Meridane
