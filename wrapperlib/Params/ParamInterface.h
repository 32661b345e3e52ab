#pragma once
// The abstract parameter the controller's registry, the preset code and the widget bridges
// work with: an id, a current value and listeners. BaseParameter implements it; VstParam
// (host-visible) and InternalParam (internal) are the two kinds of parameter objects.
//
// Message thread only; no lock.

#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamValue.h"

namespace Meridane {
namespace WrapperLib {

class IParamListener;

class ParamInterface
{
public:
    virtual ~ParamInterface() = default;

    // Appends the listener (not owned); the same listener may be added more than once and is
    // then told as many times.
    virtual void AddListener(IParamListener* inListener) = 0;
    // Removes the first entry of the listener; false, with a warning, when it is not there.
    virtual bool RemoveListener(IParamListener* inListener) = 0;
    // The current value; the pointer stays valid until the next change of the parameter.
    virtual const ParamValue* GetValue() = 0;
    // A copy of the current value. BaseParameter and its kinds answer it on any thread without
    // a data race (the editor's thread reads values this way); others answer on theirs.
    virtual ParamValue CopyValue() { return *GetValue(); }
    virtual ParamID GetId() const = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
