#pragma once
// The edit controller's message-thread dispatch of parameter changes.
//
// A change that arrives on another thread (the host's, the processor's messages, a MIDI
// controller) or before the message loop exists travels as a PostParamMessage to the
// controller's BaseControllerMessageListener, which JUCE calls back on the message thread; a
// change made on the message thread is handed over at once (BaseController::DispatchParamMessage).
// Messages from one thread keep their order.
//
// Kinds: kParamMessageNotify stores the value in the parameter and tells its listeners, and
// nothing more; kParamMessageSetFromX runs BaseController::SetParamFromX (stores, notifies,
// forwards to host and processor); kParamMessagePresetLoaded announces a loaded preset;
// kParamMessageMidiHelper carries a MIDI CC helper change (id: the helper's offset from the
// first helper, channel x 130 + controller; value: the float) to
// BaseController::HandleMidiControllerHelper.
//
// Lifetime: the controller owns its listener. A message posted to a listener that is gone
// before it is delivered is dropped by JUCE, and a listener whose controller was detached
// ignores its messages. No exception leaves handleMessage: it is logged.

#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamValue.h"

#include <juce_events/juce_events.h>

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

class BaseController;

enum ParamMessageKind : int32_t
{
    kParamMessageNotify = 0,
    kParamMessageSetFromX = 1,
    kParamMessagePresetLoaded = 2,
    kParamMessageMidiHelper = 3,
};

class PostParamMessage : public juce::Message
{
public:
    PostParamMessage(int32_t inKind, int32_t inSender, ParamID inId, const ParamValue& inValue)
        : mKind(inKind), mSender(inSender), mId(inId), mValue(inValue)
    {
    }

    const int32_t mKind;
    const int32_t mSender;
    const ParamID mId;
    const ParamValue mValue;
};

class BaseControllerMessageListener : public juce::MessageListener
{
public:
    explicit BaseControllerMessageListener(BaseController* inController) : mController(inController)
    {
    }

    // Message thread. Messages of another type, and every message once the controller is
    // detached, are ignored.
    void handleMessage(const juce::Message& inMessage) override;
    // Runs one change now, on the calling thread (the message thread).
    void Deliver(const PostParamMessage& inMessage);
    void Detach() { mController = nullptr; }

private:
    BaseController* mController;  // not owned; the owner
};

}  // namespace WrapperLib
}  // namespace Meridane
