#include "jucemeridanelib/widgets/tooltips/MessageManagerControlled.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::IViewControlled;

namespace {

// Refused before any controller is made.
const std::vector<ParamId>& CheckInternal(const std::vector<ParamId>& ids)
{
    if (ids.size() < 2)
        WIDGET_THROW("MessageManagerControlled",
                     std::string("MessageManagerControlled needs two parameters: the hovered "
                                 "index and the help text"));
    for (const ParamId id : ids)
        if ((id & IParameterController::kInternalParamIdFlag) == 0)
            WIDGET_THROW("MessageManagerControlled",
                         "MessageManagerControlled binds only internal parameters: " +
                             std::to_string(id));
    return ids;
}

}  // namespace

MessageManagerControlled::MessageManagerControlled(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<ParamId>& ids)
    : MessageManager(name), IViewControlled(generator, CheckInternal(ids), this)
{
}

MessageManagerControlled::~MessageManagerControlled()
{
    // The binding's slots go before the binding.
    DisconnectIncomingConnections();
    stopTimer();
}

void MessageManagerControlled::ShowNotification(const std::string& text)
{
    if (mHoveredIndex == kNoIndex)
        MessageManager::ShowNotification(text);
}

void MessageManagerControlled::ShowParamText(const std::string& text)
{
    ShowNotificationText(text);
}

void MessageManagerControlled::SetHoveredParam(IViewControlled* widget)
{
    if (widget == nullptr)
    {
        mHoveredIndex = kNoIndex;
        ShowParamText("");
        stopTimer();
        return;
    }
    const int index = widget->GetParamExtraIndex(widget->OnParamIdxChanged());
    if (index == kNoIndex)
    {
        // The engine knows nothing of it: the widget's own words, with nothing to publish.
        mHoveredIndex = kNoIndex;
        stopTimer();
        ShowParamText(ParamHelpText(*widget));
        return;
    }
    if (index == mHoveredIndex)
        return;
    mHoveredIndex = index;
    mHoveredTitle = widget->GetParamTooltip(0);
    mHoveredHelp = WithHelpText("", *widget);
    if (mPublished && mPublishedIndex == index)
        ShowEngineText();
    startTimer(kPublishDelayMs);
}

void MessageManagerControlled::timerCallback()
{
    // Nothing hovered: nothing to publish, and nothing is hidden here.
    if (mHoveredIndex == kNoIndex)
        return;
    mPublishedIndex = mHoveredIndex;
    mPublished = true;
    SetParamValue(GetParamIdFromIdx(0), static_cast<float>(mHoveredIndex), false);
}

void MessageManagerControlled::HideNotification()
{
    // With no parameter hovered, a hide takes a text tooltip or a notification away as the
    // plain manager does; a parameter's help stays until the mouse leaves it.
    if (mHoveredIndex == kNoIndex)
        MessageManager::timerCallback();
    timerCallback();
}

void MessageManagerControlled::UpdateViewFromModel(ParamId id)
{
    if (mHoveredIndex != kNoIndex && id == GetParamIdFromIdx(1))
        ShowEngineText();
}

void MessageManagerControlled::ShowEngineText()
{
    ShowParamText(mHoveredTitle + " : " +
                  GetParameterController(GetParamIdFromIdx(1))->GetDataValueAsString() +
                  mHoveredHelp);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
