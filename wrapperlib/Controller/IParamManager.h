#pragma once
// IParamManager: the parameter registry of the edit controller, as its users see it (the
// widget bridges, the macro mapping manager, the hardware-controller output, the UI builders).
//
// Every value change goes through SetParamFromX with a sender code (ParamSenders.h): a
// listener that changes a parameter passes the token AddParamListener gave it, so that it can
// recognise (and ignore) the notification of its own change. BeginEdit/EndEdit bracket a
// user's gesture for the host.
//
// Message thread only (SetParamFromX logs an error when called elsewhere), except the editor's
// side below, which the widgets call on the editor's thread. Parameters and
// listeners are never owned by the caller: the controller owns the parameters, whoever adds a
// listener removes it before the listener dies.

#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamInterface.h"
#include "wrapperlib/Params/ParamValue.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
class IMidiAssignmentManager;
namespace DeclarativeUI {
class SmartComponent;
}
// The UI library's component, as the controller's interfaces name it.
using DeclarativeUI::SmartComponent;
}  // namespace JuceMeridaneLib

namespace WrapperLib {

class IParamListener;
class ParamInterface;

class IParamManager
{
public:
    virtual ~IParamManager() = default;

    // The MIDI-learn store of the controller.
    virtual JuceMeridaneLib::IMidiAssignmentManager* GetMidiAssignmentManager() = 0;
    // A widget asks to learn (or, with inUnassign, to forget) the MIDI controller of a
    // parameter; inComponent is the widget, next to which the assignment dialog opens.
    virtual void SetLastSelectedParameterId(int32_t inId, bool inUnassign,
                                            JuceMeridaneLib::SmartComponent* inComponent) = 0;
    // The host's edit bracket around a gesture; the sender is not used.
    virtual void BeginEdit(int32_t inSender, ParamID inId) = 0;
    virtual void EndEdit(int32_t inSender, ParamID inId) = 0;
    // The one door for value changes: stores, notifies, forwards to host and processor as the
    // sender asks. False when the value was refused or not forwarded where it had to go.
    virtual bool SetParamFromX(int32_t inSender, ParamID inId, const ParamValue& inValue) = 0;
    // Hooks for the editor view: a widget changed, began or ended an edit.
    virtual void OnGuiValueChanged(ParamID /*inId*/,
                                   JuceMeridaneLib::SmartComponent* /*inComponent*/)
    {
    }
    virtual void OnGuiBeginEdit(ParamID /*inId*/, JuceMeridaneLib::SmartComponent* /*inComponent*/)
    {
    }
    virtual void OnGuiEndEdit(ParamID /*inId*/, JuceMeridaneLib::SmartComponent* /*inComponent*/) {}
    // Renames a host-visible parameter; the host is told when the controller is ready.
    virtual void SetParamTitle(ParamID inId, const std::string& inTitle) = 0;
    // Adds a listener to the parameter (when it exists) and returns a sender token of its own:
    // 8, 10, 12, ... A token is returned even when no parameter has the id.
    virtual uint32_t AddParamListener(ParamID inId, IParamListener* inListener) = 0;
    virtual void RemoveParamListener(ParamID inId, IParamListener* inListener) = 0;
    // The editor's side. Widgets live on the editor's thread, which is not always the message
    // thread: they bind, follow and change parameters through these, which hand changes across
    // instead of calling. The defaults suit a manager with one thread: they listen directly and
    // change at once.
    // A widget's binding: a sender token (as AddParamListener), and the parameter's changes
    // delivered on the editor's thread. Editor's thread.
    virtual uint32_t AddWidgetListener(ParamID inId, IParamListener* inListener)
    {
        return AddParamListener(inId, inListener);
    }
    virtual void RemoveWidgetListener(ParamID inId, IParamListener* inListener)
    {
        RemoveParamListener(inId, inListener);
    }
    // A widget follows another parameter (no token). Editor's thread.
    virtual void WatchParam(ParamInterface* inParam, IParamListener* inListener)
    {
        inParam->AddListener(inListener);
    }
    virtual void UnwatchParam(ParamInterface* inParam, IParamListener* inListener)
    {
        inParam->RemoveListener(inListener);
    }
    // A change from the editor's thread (or any other): SetParamFromX at once on the message
    // thread, else handed over to it in order; true when handed over.
    virtual bool ChangeParam(int32_t inSender, ParamID inId, const ParamValue& inValue)
    {
        return SetParamFromX(inSender, inId, inValue);
    }
    // Runs a piece of model work (the macro mapping manager's, for one) on the message thread:
    // at once there, else handed over in order after the changes handed over before it, and
    // dropped when the manager stops first. Any thread. The default suits a manager with one
    // thread: it runs the call at once.
    virtual void PostToMessageThread(std::function<void()> inCall) { inCall(); }
    // The text a host is shown for a host parameter at a normalized value (getParamStringByValue):
    // the engine's ("1.25 kHz", "-6.02 dB"), or the description's form where the engine has
    // none. False without the engine's texts (the caller's own form is then shown), for an
    // internal parameter or an item list, and off the message thread, whose values the
    // engine's texts follow. The default has no engine.
    virtual bool GetHostValueText(ParamID /*inId*/, float /*inNormalized*/,
                                  std::string& /*outText*/)
    {
        return false;
    }
    // The parameter of the id; throws std::out_of_range when there is none.
    virtual ParamInterface* GetParam(ParamID inId) = 0;
    // The well-known internal parameter of slot 0 with that key; null when absent.
    virtual ParamInterface* GetInternalParam(int32_t inKey) = 0;
};

}  // namespace WrapperLib
}  // namespace Meridane
