#pragma once
// PaintWithoutForeground: a component's base painting (background, images, border, text,
// drawables) without the foreground colour laid over it, for the widgets that draw their own
// content in that colour.
//
// Message thread only.
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

namespace Meridane {
namespace JuceMeridaneLib {

// The component's own painting without the foreground overlay: these widgets draw in the
// foreground colour themselves.
inline void PaintWithoutForeground(DeclarativeUI::SmartComponent& component, juce::Graphics& g)
{
    const juce::Colour foreground = component.GetForegroundColour();
    component.SetForegroundColour(kNoColour);
    component.DeclarativeUI::SmartComponent::PaintComponent(g);
    component.SetForegroundColour(foreground);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
