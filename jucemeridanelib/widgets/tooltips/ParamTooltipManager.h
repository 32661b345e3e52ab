#pragma once
// The manager of parameter tooltips: while the mouse is over a recorded parameter widget, the
// message manager shows the parameter's tooltip name (or display name), ": " and its value as
// shown, refreshed every 50 ms so that it follows the value. It shows only in a MessageManager;
// with a bubble display it shows nothing (text tooltips only).
//
// With a MessageManagerControlled display the help goes through the engine instead: entering,
// moving over and dragging a widget hand it to the message manager (SetHoveredParam), which
// publishes the hovered parameter and shows the engine's answer; leaving the widget it shows
// clears it there and stops the manager's timer. Widgets whose tooltip flag is off (IViewControlled::GetShowParamTooltip, the
// description's "param-tooltip" = 0) take no part.
//
// Parameter widgets record themselves from their Create (RecordParameterTooltip). The builder
// owns the manager and publishes it in its context. Message thread only.

#include "jucemeridanelib/widgets/tooltips/TooltipManager.h"

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

namespace Meridane {
namespace JuceMeridaneLib {

class MessageManagerControlled;

template <>
struct TooltipItemName<DeclarativeUI::IViewControlled>
{
    static constexpr const char* kName =
        "class Meridane::JuceMeridaneLib::DeclarativeUI::IViewControlled";
};

class ParamTooltipManager : public TooltipManager<DeclarativeUI::IViewControlled>
{
public:
    explicit ParamTooltipManager(juce::Component* display);
    ~ParamTooltipManager() override;

    void ShowTooltip(DeclarativeUI::IViewControlled* item) override;
    // A recorded widget whose tooltip flag is set becomes the hovered one of the message
    // manager; anything else changes nothing.
    void ForwardToMessageManager(DeclarativeUI::SmartComponent* component,
                                 MessageManagerControlled& display);

    // A click on a combo box hides the help (its list opens instead): the hovered parameter of a
    // MessageManagerControlled is cleared, the display hidden (a bubble) and repainted, nothing
    // hovered and the timer stopped. Any other click shows the clicked widget's help at once.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    void onSmartComponentMouseMove(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;

private:
    MessageManagerControlled* ControlledDisplay() const;
    // The recorded widget's binding when its tooltip flag is set; else null.
    DeclarativeUI::IViewControlled* TooltipBinding(DeclarativeUI::SmartComponent* component) const;
};

// The help line's text of a parameter widget: its tooltip name (or display name), ": " and its
// value as shown (a data parameter's text). An internal parameter outside the engine that is
// neither a data parameter (a name) nor a list of items (a key, the MIDI learn switch) shows its
// name alone, and an empty value text leaves the name alone too. The widget's help text follows
// (WithHelpText).
std::string ParamHelpText(DeclarativeUI::IViewControlled& item);
// Between a control's name and value and its line of help.
inline constexpr const char* kHelpTextSeparator = "  -  ";
// The text, then the separator and the widget's help text when it has one.
std::string WithHelpText(const std::string& text, const DeclarativeUI::IViewControlled& item);

// What a parameter widget's Create does once its binding is finished: records the widget in the
// context's parameter tooltip manager when there is one and the element asks for a tooltip
// ("param-tooltip", 1 by default), and gives the binding that flag.
void RecordParameterTooltip(const DeclarativeUI::UIBuilderContext& context,
                            const DeclarativeUI::ParametersAttributes& record,
                            DeclarativeUI::SmartComponent& widget,
                            DeclarativeUI::IViewControlled& binding);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
