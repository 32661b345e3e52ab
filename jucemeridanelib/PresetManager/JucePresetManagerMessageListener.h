#pragma once
// JucePresetManagerMessageListener: the preset manager's message-thread hook over JUCE's
// message loop. Without a JUCE message manager every thread counts as the message thread (the
// notification is handled at once), as for the edit controller's own dispatch.
//
// Lifetime: callbacks posted to a listener that is destroyed before they are delivered are
// dropped by JUCE (its message listeners are checked before delivery).

#include "jucemeridanelib/PresetManager/IPresetManagerMessageListener.h"

#include <juce_events/juce_events.h>

namespace Meridane {
namespace JuceMeridaneLib {

class JucePresetManagerMessageListener : public IPresetManagerMessageListener,
                                         private juce::MessageListener
{
public:
    bool IsMessageThread() const override;
    bool Post(std::function<void()> inCallback) override;

private:
    void handleMessage(const juce::Message& inMessage) override;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
