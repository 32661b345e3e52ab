#pragma once
// GuiParamController: the generic half of a widget's link to one parameter of the edit
// controller. It listens to the parameter through the parameter manager, whose
// AddParamListener gives it a sender token of its own: every change it makes carries that token,
// and the notification of its own change is recognised by it and ignored. Changes announced
// with kSenderMidiTakeover (a value only to be shown) go to OnParamValueNotified, every other
// change of the parameter to OnParamValueChanged.
//
// The registration (IParamManager::AddWidgetListener) lives exactly as long as the object. The
// object is a widget's: it is made, called and destroyed on the editor's thread. The
// parameter's changes reach it there, handed over by the manager (never called from the
// message thread); its edits go to the manager's ChangeParam, which hands them to the message
// thread when the editor's thread is not that one.

#include "wrapperlib/Controller/IParamManager.h"
#include "wrapperlib/Params/IParamListener.h"

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

class GuiParamController : public IParamListener
{
public:
    // Registers the listener with the manager (which must outlive it).
    GuiParamController(IParamManager* inManager, ParamID inId,
                       JuceMeridaneLib::SmartComponent* inComponent);
    ~GuiParamController() override;
    GuiParamController(const GuiParamController&) = delete;
    GuiParamController& operator=(const GuiParamController&) = delete;

    void OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender) override;
    // The bound parameter has a new value.
    virtual void OnParamValueChanged(const ParamValue* inValue) = 0;
    // The bound parameter was announced without being stored (kSenderMidiTakeover).
    virtual void OnParamValueNotified(const ParamValue* /*inValue*/) {}

    uint32_t GetSenderToken() const { return mSenderToken; }

protected:
    // The host's edit bracket of the parameter.
    void BeginEdit();
    void EndEdit();
    // The manager's ChangeParam with this controller's token.
    bool SetParamFromX(const ParamValue& inValue);
    bool IsOwnSender(int inSender) const;

    IParamManager* mParamManager;
    ParamID mParamId;
    uint32_t mSenderToken;
    JuceMeridaneLib::SmartComponent* mComponent;
};

}  // namespace WrapperLib
}  // namespace Meridane
