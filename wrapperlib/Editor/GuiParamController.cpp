/*
 * Ties a widget to one parameter: the token obtained at registration marks each outgoing edit, and
 * a notification that returns with it is dropped, so the widget's own change does not echo.
 */
#include "wrapperlib/Editor/GuiParamController.h"

#include "wrapperlib/Params/ParamSenders.h"

namespace Meridane {
namespace WrapperLib {

// The manager receives this pointer before any derived constructor has run.
GuiParamController::GuiParamController(IParamManager* inManager, ParamID inId,
                                       JuceMeridaneLib::SmartComponent* inComponent)
    : mParamManager(inManager),
      mParamId(inId),
      mSenderToken(inManager->AddWidgetListener(inId, this)),
      mComponent(inComponent)
{
}

GuiParamController::~GuiParamController()
{
    mParamManager->RemoveWidgetListener(mParamId, this);
}

bool GuiParamController::IsOwnSender(int inSender) const
{
    // Edits carry the token as int32_t, so 0x80000001 travels as -2147483647; the cast back to
    // unsigned makes it match again.
    return static_cast<uint32_t>(inSender) == mSenderToken;
}

void GuiParamController::OnParamChanged(ParamID inId, const ParamValue* inValue, int inSender)
{
    if (IsOwnSender(inSender) || inId != mParamId)
        return;
    if (inSender == kSenderMidiTakeover)
        OnParamValueNotified(inValue);
    else
        OnParamValueChanged(inValue);
}

void GuiParamController::BeginEdit()
{
    mParamManager->BeginEdit(static_cast<int32_t>(mSenderToken), mParamId);
}

void GuiParamController::EndEdit()
{
    mParamManager->EndEdit(static_cast<int32_t>(mSenderToken), mParamId);
}

bool GuiParamController::SetParamFromX(const ParamValue& inValue)
{
    return mParamManager->ChangeParam(static_cast<int32_t>(mSenderToken), mParamId, inValue);
}

}  // namespace WrapperLib
}  // namespace Meridane
