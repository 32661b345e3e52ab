#pragma once
// IControllerView: what the edit controller asks of its editor view while one exists. The host
// creates the view through the controller and holds its references; the controller only knows
// it (BaseController::SetPlugView when the view is made, BaseController::ViewDestroyed when it
// goes) and forwards the widgets' edit hooks and the MIDI-assignment dialog to it.
//
// Message thread. The hooks do nothing unless the view overrides them.

#include "wrapperlib/Params/ParamIds.h"

#include <pluginterfaces/base/ftypes.h>

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class SmartComponent;
}
// The UI library's component, as the controller's interfaces name it.
using DeclarativeUI::SmartComponent;
}  // namespace JuceMeridaneLib

namespace WrapperLib {

class IControllerView
{
public:
    virtual ~IControllerView() = default;

    virtual void OnGuiValueChanged(ParamID /*inId*/,
                                   JuceMeridaneLib::SmartComponent* /*inComponent*/)
    {
    }
    virtual void OnGuiBeginEdit(ParamID /*inId*/, JuceMeridaneLib::SmartComponent* /*inComponent*/)
    {
    }
    virtual void OnGuiEndEdit(ParamID /*inId*/, JuceMeridaneLib::SmartComponent* /*inComponent*/) {}
    // Shows the MIDI-assignment dialog of the parameter next to the widget; hides it.
    virtual void ShowParamMidiAssignDialog(ParamID /*inId*/,
                                           JuceMeridaneLib::SmartComponent* /*inComponent*/)
    {
    }
    virtual void HideParamMidiAssignDialog() {}
    virtual void OpenAboutBox() {}
    // Switches the user interface of slot 0 to the resolution of that name ("Size").
    virtual void SetResolution(const std::string& /*inName*/) {}
    // Gives up one reference that the host left; returns the references that remain. The view
    // that reaches 0 is destroyed and tells the controller (ViewDestroyed) on its way out.
    virtual Steinberg::uint32 ReleaseView() = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
