#pragma once
// Maker of parameter controllers: the UI builder is one, and the plug-in's builder creates its
// own controllers over the plug-in's parameter model. Message thread only.

#include "jucemeridanelib/declarativeui/params/IParameterController.h"

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class SmartComponent;
class IViewControlled;

class IParameterControllerGenerator
{
public:
    virtual ~IParameterControllerGenerator() = default;

    // A new controller of the parameter, owned by the caller. Component and binding may both be
    // null (a controller made to read a text once); the controller never calls the binding from
    // its constructor.
    virtual IParameterController* CreateParameterController(unsigned int paramId,
                                                            SmartComponent* component,
                                                            IViewControlled* binding) = 0;

    // Writes the parameter list for diagnostics (the hidden MIDI controller helpers only when
    // asked); nothing by default.
    virtual void DumpParameterInfo(bool /*includeMidiCcHelpers*/) {}
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
