/*
 * Turns mouse events on recorded parameter widgets into help text, by a route that depends on the
 * display's dynamic type. With a MessageManagerControlled, enter, move and drag pass the widget's
 * binding to SetHoveredParam and the display does its own timing. Otherwise the template's hover
 * logic runs, and its timer calls ShowTooltip, which builds the text with ParamHelpText. Both
 * routes share mHovered and the records in mComponents, which RecordParameterTooltip fills.
 */
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/tooltips/MessageManagerControlled.h"

#include "jucemeridanelib/widgets/controls/Combobox.h"

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::IViewControlled;
using DeclarativeUI::SmartComponent;

ParamTooltipManager::ParamTooltipManager(juce::Component* display) : TooltipManager(display) {}

ParamTooltipManager::~ParamTooltipManager()
{
    // The base destructor calls Shutdown again; by then the display is null and the records are
    // empty, so the second call changes nothing.
    Shutdown();
}

MessageManagerControlled* ParamTooltipManager::ControlledDisplay() const
{
    // A null display, as after Shutdown, casts to null too, so callers need no check of their own.
    return dynamic_cast<MessageManagerControlled*>(mDisplay);
}

IViewControlled* ParamTooltipManager::TooltipBinding(SmartComponent* component) const
{
    const auto found = mComponents.find(component);
    // The flag is read at each call, so turning it off later silences a widget that stays
    // recorded.
    if (found == mComponents.end() || found->second == nullptr ||
        !found->second->GetShowParamTooltip())
        return nullptr;
    return found->second;
}

void ParamTooltipManager::ShowTooltip(IViewControlled* item)
{
    auto* manager = dynamic_cast<MessageManager*>(mDisplay);
    if (!mEnabled || manager == nullptr || item == nullptr || !item->GetShowParamTooltip())
        return;
    // With a MessageManagerControlled this reaches its override, which drops the text while an
    // engine index is hovered, so the refresh after a click does not overwrite the engine's
    // answer.
    manager->ShowNotification(ParamHelpText(*item));
}

std::string ParamHelpText(IViewControlled& item)
{
    const ParamId id = item.OnParamIdxChanged();
    const std::string name = item.GetParamTooltip(0);
    // May be null: the name-only case is then skipped and the value comes from the widget's own
    // display text.
    IParameterController* controller = item.GetParameterController(id);
    // An editor's own switch or key (an internal parameter) has no value worth words: its name
    // says what it does. A host's parameter always shows its value.
    if (controller != nullptr &&
        (controller->mParamId & IParameterController::kInternalParamIdFlag) != 0 &&
        controller->GetEngineParamId() < 0 && !controller->IsDataParam() &&
        controller->GetNbItems() == 0)
        return WithHelpText(name, item);
    const std::string value = controller != nullptr && controller->IsDataParam()
                                  ? controller->GetDataValueAsString()
                                  : item.GetParamDisplayText(id);
    // Name "Cutoff", value "440 Hz" and help "Sets the tone" give "Cutoff: 440 Hz  -  Sets the
    // tone"; an empty value gives "Cutoff  -  Sets the tone".
    return WithHelpText(value.empty() ? name : name + ": " + value, item);
}

std::string WithHelpText(const std::string& text, const IViewControlled& item)
{
    // MessageManagerControlled passes an empty text to get just the separator and help, or
    // nothing, which it appends to the engine's answer.
    return item.GetHelpText().empty() ? text : text + kHelpTextSeparator + item.GetHelpText();
}

void ParamTooltipManager::ForwardToMessageManager(SmartComponent* component,
                                                  MessageManagerControlled& display)
{
    IViewControlled* binding = TooltipBinding(component);
    if (binding == nullptr)
        return;
    // Runs at each move and drag event; SetHoveredParam returns early for an engine index already
    // hovered, so repeats do not restart its publishing timer.
    mHovered = component;
    display.SetHoveredParam(binding);
}

void ParamTooltipManager::onSmartComponentClicked(SmartComponent* component,
                                                  const juce::MouseEvent& event)
{
    if (dynamic_cast<Combobox*>(component) == nullptr)
    {
        TooltipManager::onSmartComponentClicked(component, event);
        return;
    }
    // The combo box's list takes the place of its help.
    if (MessageManagerControlled* display = ControlledDisplay())
        display->SetHoveredParam(nullptr);
    // Must follow the clearing above: a controlled display's HideNotification takes the
    // notification away only when no index is hovered.
    HideTooltip(kHideDelayMs);
    if (mDisplay != nullptr)
    {
        // HideTooltip only plans a bubble's fade-out; this removes it at once. A message manager
        // has been told to hide its notification and keeps its visibility.
        if (dynamic_cast<MessageManager*>(mDisplay) == nullptr)
            mDisplay->setVisible(false);
        mDisplay->repaint();
    }
    mHovered = nullptr;
}

void ParamTooltipManager::onSmartComponentMouseEnter(SmartComponent* component,
                                                     const juce::MouseEvent& event)
{
    if (MessageManagerControlled* display = ControlledDisplay())
        ForwardToMessageManager(component, *display);
    else
        TooltipManager::onSmartComponentMouseEnter(component, event);
}

void ParamTooltipManager::onSmartComponentMouseExit(SmartComponent* component,
                                                    const juce::MouseEvent& event)
{
    MessageManagerControlled* display = ControlledDisplay();
    if (display == nullptr)
    {
        TooltipManager::onSmartComponentMouseExit(component, event);
        return;
    }
    // If the enter of widget B arrives before the exit of widget A, mHovered is already B and A's
    // late exit must not clear B's help.
    if (component != mHovered || TooltipBinding(component) == nullptr)
        return;
    mHovered = nullptr;
    // Forwarding does not start this timer, but a click or double-click does through Hover, even
    // on a controlled display.
    stopTimer();
    display->SetHoveredParam(nullptr);
}

void ParamTooltipManager::onSmartComponentMouseDrag(SmartComponent* component,
                                                    const juce::MouseEvent& event)
{
    if (MessageManagerControlled* display = ControlledDisplay())
        ForwardToMessageManager(component, *display);
    else
        TooltipManager::onSmartComponentMouseDrag(component, event);
}

void ParamTooltipManager::onSmartComponentMouseMove(SmartComponent* component,
                                                    const juce::MouseEvent&)
{
    // A move also brings the help back after a click on a combo box cleared it without the mouse
    // leaving.
    if (MessageManagerControlled* display = ControlledDisplay())
        ForwardToMessageManager(component, *display);
}

void RecordParameterTooltip(const DeclarativeUI::UIBuilderContext& context,
                            const DeclarativeUI::ParametersAttributes& record,
                            SmartComponent& widget, IViewControlled& binding)
{
    // With the flag off the widget is not recorded, so setting the flag on the binding later does
    // not by itself make its help appear.
    binding.SetShowParamTooltip(record.mShowTooltip);
    if (context.mParamTooltipManager != nullptr && record.mShowTooltip)
        context.mParamTooltipManager->RecordComponent(&widget, &binding);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
