/*
 * Turns mouse movement on the tile into a single JUCE drag and withholds the release that ends it,
 * with mDragging linking the two handlers.
 */
#include "jucemeridanelib/PresetBrowser/Widgets/PresetDataIdComponent.h"

#include "basictools/log/LogCategories.h"

namespace Meridane {
namespace JuceMeridaneLib {

PresetDataIdComponent::PresetDataIdComponent(const std::string& name) : Button(name, false) {}

void PresetDataIdComponent::mouseDrag(const juce::MouseEvent& event)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    // Drag events keep arriving while the mouse moves, so the active check stops one gesture from
    // starting a second drag.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, "start dragging preset ",
                                         mId.ToString());
    mDragging = true;
    container->startDragging(juce::String(kPresetDragType), this, juce::ScaledImage(), false,
                             nullptr, &event.source);
}

void PresetDataIdComponent::mouseUp(const juce::MouseEvent& event)
{
    if (mDragging)
    {
        // Cleared before returning, so just this one release bypasses Button::mouseUp.
        mDragging = false;
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, "ignore mouse up ",
                                             mId.ToString());
        return;
    }
    Button::mouseUp(event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
