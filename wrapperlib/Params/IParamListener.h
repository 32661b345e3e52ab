#pragma once
// Told of every value change of the parameters it listens to, with the sender code
// (ParamSenders.h). Implemented by the edit controller, the hardware-controller output, the
// macro mapping manager and the widget bridges.
//
// Called on the message thread, synchronously, from the parameter's notification. The value
// pointer is valid only during the call. A listener may add or remove listeners of the same
// parameter (itself included) from inside the call; a removed listener is not called again.
// Listeners are never owned by the parameters: whoever adds one removes it before it dies.

#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamValue.h"

namespace Meridane {
namespace WrapperLib {

class IParamListener
{
public:
    virtual ~IParamListener() = default;
    virtual void OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender) = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
