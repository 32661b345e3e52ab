#pragma once
// The observer of SmartComponents: every action of a UI description, the tooltip managers,
// layouts and animations watch components through it (SmartComponent::AddListener).
//
// A component notifies its listeners in the order of its listener set (by pointer value;
// nothing may depend on that order). Mouse notifications follow the component's rules: clicks,
// presses, releases, drags and moves reach listeners only while the component is enabled.
// The component does not own its listeners; a listener that outlives a component forgets it in
// onSmartComponentDeleted, which the component's destructor sends (the component is then
// already reduced to its SmartComponent part).
//
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {

class SmartComponent;

class ISmartComponentListener
{
public:
    explicit ISmartComponentListener(std::string name) : mListenerName(std::move(name)) {}
    virtual ~ISmartComponentListener() = default;

    // A click: on mouse up, or on mouse down for components that click on press.
    virtual void onSmartComponentClicked(SmartComponent* component,
                                         const juce::MouseEvent& event) = 0;
    virtual void onSmartComponentDoubleClicked(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseEnter(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseExit(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDown(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseUp(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseDrag(SmartComponent*, const juce::MouseEvent&) {}
    virtual void onSmartComponentMouseMove(SmartComponent*, const juce::MouseEvent&) {}
    // Buttons and keys whose on/off state changed.
    virtual void onSmartComponentToggled(SmartComponent*) {}
    // Text boxes while edited, and on validation.
    virtual void onSmartComponentTextChanged(SmartComponent*) {}
    virtual void onSmartComponentTextValidated(SmartComponent*) {}
    virtual void onSmartComponentResized(SmartComponent*) {}
    // A parameter widget asking for a MIDI assignment.
    virtual void onSmartComponentMidiLearnRequested(SmartComponent*) {}
    virtual void onSmartComponentMoved(SmartComponent*) {}
    // Asked before a visibility change; false vetoes it (the listener then calls setVisible
    // again later, for example once an animation has played).
    virtual bool onSmartComponentVisibilityChanging(SmartComponent*, bool /*requested*/)
    {
        return true;
    }
    virtual void onSmartComponentVisibilityChanged(SmartComponent*, bool /*showing*/) {}
    virtual void onSmartComponentDeleted(SmartComponent*) {}
    // Called by the builder once every component and action of the description exists.
    virtual void InitAfterAllGUILoaded() {}
    // Layouts (actions whose element row marks them so) place their items again once saved
    // positions were applied (UIBuilder::LoadComponentsBounds); nothing by default.
    virtual void ResizeItems(bool /*force*/) {}

    std::string GetListenerName() const { return mListenerName; }

private:
    std::string mListenerName;
};

}  // namespace DeclarativeUI
}  // namespace JuceMeridaneLib
}  // namespace Meridane
