/*
 * Shows a component's own tooltip text through the template's hover logic, in a bubble or as a
 * notification. Once RecordTooltipOf has recorded a component, entering it leads to ShowTooltip,
 * repeated by the timer until an exit or a click hides the text.
 */
#include "jucemeridanelib/widgets/tooltips/TextTooltipManager.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;

TextTooltipManager::TextTooltipManager(juce::Component* display) : TooltipManager(display) {}

// The base is initialised before mOwnedBubble, so bubble.get() is read before the move empties the
// pointer.
TextTooltipManager::TextTooltipManager(std::unique_ptr<Tooltip> bubble)
    : TooltipManager(bubble.get()), mOwnedBubble(std::move(bubble))
{
}

TextTooltipManager::~TextTooltipManager()
{
    // Before the bubble goes.
    Shutdown();
}

void TextTooltipManager::RecordTooltipOf(SmartComponent* component)
{
    RecordComponent(component, component);
}

void TextTooltipManager::ShowTooltip(SmartComponent* component)
{
    if (!mEnabled || component == nullptr)
        return;
    if (auto* manager = dynamic_cast<MessageManager*>(mDisplay))
        manager->ShowNotification(component->GetTooltip());
    else if (auto* bubble = dynamic_cast<Tooltip*>(mDisplay))
        bubble->ShowTooltip(mHovered, Utf8ToJuceString(component->GetTooltip()));
}

void TextTooltipManager::onSmartComponentClicked(SmartComponent*, const juce::MouseEvent&)
{
    HideTooltip(kHideDelayMs);
}

// Left empty so that dragging after a click does not restart the template's refresh and bring the
// help back.
void TextTooltipManager::onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) {}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
