#pragma once
// The edit controller's message-thread dispatch of parameter changes.
//
// The controller's message thread is the plug-in's (IMessageThread: PluginMessageThread by
// default, the host's run loop while an editor lends one). A change that arrives on another
// thread (the host's, the processor's messages, a MIDI controller) travels as a
// PostParamMessage posted there, to the controller's BaseControllerMessageListener; a change
// made on the message thread is handed over at once (BaseController::DispatchParamMessage).
// Messages from one thread keep their order.
//
// Kinds: kParamMessageNotify stores the value in the parameter and tells its listeners, and
// nothing more; kParamMessageSetFromX runs BaseController::SetParamFromX (stores, notifies,
// forwards to host and processor); kParamMessagePresetLoaded announces a loaded preset;
// kParamMessageMidiHelper carries a MIDI CC helper change (id: the helper's offset from the
// first helper, channel x 130 + controller; value: the float) to
// BaseController::HandleMidiControllerHelper; kParamMessageFromProcessor carries a value the
// processor sent (id: the parameter, value: its bytes as data) to
// BaseController::ApplyParameterFromProcessor; kParamMessageBeginEdit and kParamMessageEndEdit
// carry a widget's edit bracket (id: the parameter) from the editor's thread, so that the host
// sees begin, perform and end in the order the widget made them; kParamMessageNotifyAll (id:
// the slot) tells every parameter's listeners its value (a new editor's widgets);
// kParamMessageHostAutomation carries a value of setParamNormalized (12 bytes of data: the float
// and the steady clock's nanoseconds when the host set it) with the count of states applied
// when the host set it (mRestoreCount): a state applied since then holds, and so does an edit of
// the controller's that the host heard after it set the value, and the value is dropped
// (BaseController::ApplyHostAutomation); so is a helper's move that a state applied since then
// overtook (kParamMessageMidiHelper); kParamMessageLearnedValue carries the value
// a learned MIDI controller gave a parameter in the processor (id: the parameter, value: the
// float) to BaseController::ApplyLearnedValueFromProcessor.
//
// Lifetime: the controller owns its listener; each posted message holds it too. A listener
// whose controller was detached (terminate, destruction) ignores its messages. No exception
// leaves Deliver: it is logged.

#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamValue.h"

#include <atomic>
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
    kParamMessageFromProcessor = 4,
    kParamMessageBeginEdit = 5,
    kParamMessageEndEdit = 6,
    kParamMessageNotifyAll = 7,
    kParamMessageHostAutomation = 8,
    kParamMessageLearnedValue = 9,
};

class PostParamMessage
{
public:
    PostParamMessage(int32_t inKind, int32_t inSender, ParamID inId, const ParamValue& inValue,
                     uint64_t inRestoreCount = 0)
        : mKind(inKind),
          mSender(inSender),
          mId(inId),
          mValue(inValue),
          mRestoreCount(inRestoreCount)
    {
    }

    const int32_t mKind;
    const int32_t mSender;
    const ParamID mId;
    const ParamValue mValue;
    const uint64_t mRestoreCount;  // kParamMessageHostAutomation and kParamMessageMidiHelper
};

class BaseControllerMessageListener
{
public:
    explicit BaseControllerMessageListener(BaseController* inController) : mController(inController)
    {
    }

    // Runs one change on the calling thread (the message thread); nothing once detached.
    void Deliver(const PostParamMessage& inMessage);
    // Message thread (or when no message of this listener can run any more).
    void Detach() { mController.store(nullptr); }
    // False once detached (read on the message thread, where Detach happens).
    bool IsAttached() const { return mController.load() != nullptr; }

private:
    std::atomic<BaseController*> mController;  // not owned; the owner
};

}  // namespace WrapperLib
}  // namespace Meridane
