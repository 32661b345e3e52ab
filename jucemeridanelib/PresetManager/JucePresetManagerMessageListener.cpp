/*
 * Brings callbacks to JUCE's message thread: Post wraps one in a message, JUCE queues it, and
 * handleMessage runs it there. An exception thrown by a callback ends in the log and does not
 * reach JUCE's message loop.
 */
#include "jucemeridanelib/PresetManager/JucePresetManagerMessageListener.h"

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"

#include <exception>
#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

class CallbackMessage : public juce::Message
{
public:
    explicit CallbackMessage(std::function<void()> inCallback) : mCallback(std::move(inCallback)) {}
    const std::function<void()> mCallback;
};

}  // namespace

bool JucePresetManagerMessageListener::IsMessageThread() const
{
    // Asking must not create the manager, since JUCE would take the creating thread as its message
    // thread.
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager == nullptr || manager->isThisTheMessageThread();
}

bool JucePresetManagerMessageListener::Post(std::function<void()> inCallback)
{
    if (!inCallback)
        return false;
    // JUCE takes ownership of the message and frees it after delivery, so nothing is deleted here.
    postMessage(new CallbackMessage(std::move(inCallback)));
    return true;
}

void JucePresetManagerMessageListener::handleMessage(const juce::Message& inMessage)
{
    const auto* message = dynamic_cast<const CallbackMessage*>(&inMessage);
    if (message == nullptr)
        return;
    try
    {
        message->mCallback();
    }
    catch (const std::exception& exception)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogPreset, CLog::kError,
                                             "preset notification failed: ", exception.what());
    }
    catch (...)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogPreset, CLog::kError,
                                             "preset notification failed");
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
