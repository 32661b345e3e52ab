#pragma once
// The manager of text tooltips: it shows a recorded component's "tooltip" text in a Tooltip
// bubble next to the component, or as the notification of a MessageManager.
//
// Its reactions differ from the template's in two: a click hides the help (50 ms), and a drag
// does nothing. The builder records every component whose tooltip text is not empty
// (RecordTooltipOf), and owns the manager.
//
// For the shared component "text_tooltip" the manager owns its bubble (the constructor taking
// it); for "messagemanager" it only shows through the builder's message manager. Message thread
// only.

#include "jucemeridanelib/widgets/tooltips/TooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/ITooltipRecorder.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

class TextTooltipManager : public TooltipManager<DeclarativeUI::SmartComponent>,
                           public DeclarativeUI::ITooltipRecorder
{
public:
    // Shows through a display it does not own.
    explicit TextTooltipManager(juce::Component* display);
    // Shows in a bubble of its own.
    explicit TextTooltipManager(std::unique_ptr<Tooltip> bubble);
    ~TextTooltipManager() override;

    // RecordComponent (component, component).
    void RecordTooltipOf(DeclarativeUI::SmartComponent* component) override;
    void ShowTooltip(DeclarativeUI::SmartComponent* component) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;

private:
    std::unique_ptr<Tooltip> mOwnedBubble;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
