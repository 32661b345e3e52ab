#pragma once
// IPresetManagerMessageListener: how a preset manager gets its notifications onto the message
// thread. The manager creates one on its first notification (IPresetManager::
// CreateMessageListener) and owns it; the default one rides on JUCE's message loop
// (JucePresetManagerMessageListener.h), tests may give one of their own.
//
// Threads: IsMessageThread and Post may be called from any thread; the posted callback runs
// later on the message thread, unless the listener is destroyed first (it is then dropped).

#include <functional>

namespace Meridane {
namespace JuceMeridaneLib {

class IPresetManagerMessageListener
{
public:
    virtual ~IPresetManagerMessageListener() = default;

    // True on the thread that delivers the posted callbacks.
    virtual bool IsMessageThread() const = 0;
    // Queues inCallback for the message thread; false when it will never run.
    virtual bool Post(std::function<void()> inCallback) = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
