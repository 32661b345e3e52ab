#pragma once
// The action "click_and_drag_selector": press one member and sweep across the others, and each
// member passed over takes the first one's new state, as when painting steps of a sequencer.
// Toggle buttons take the clicked button's state after the click (each switched once per pass;
// a ButtonControlled writes its parameter). A drag from one slider onto another hands the drag
// over: the slider under the pointer jumps to the pointer, one edit per slider entered, ended
// when the pointer leaves it or the gesture ends, so a host sees balanced begin and end edits.
//
//   <click_and_drag_selector title="Steps" parent-name="StepRow">
//     <replace src="$I" from="1" to="6"/>
//     <children component="Step$I"/>
//   </click_and_drag_selector>
//
// Members are searched inside the parent; a button must trigger on mouse down ("monostable" or
// "istrigonmousedown"). Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class SmartComponent;
class UIBuilder;
}  // namespace DeclarativeUI
class Slider;

class ClickAndDragSelector : public DeclarativeUI::ISmartComponentListener
{
public:
    ClickAndDragSelector(const std::string& name, juce::Component* parent);
    ~ClickAndDragSelector() override;

    static ClickAndDragSelector* Create(XmlNode* node, const std::string& name,
                                        DeclarativeUI::UIBuilder& builder);
    // Throws CException for a button that does not trigger on mouse down.
    void AddChild(DeclarativeUI::SmartComponent* child);

    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    float GetSelectionValue() const { return mSelectionValue; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetChildren() const { return mChildren; }

private:
    // The button or slider at a point of `within` (a descendant's ancestors are tried).
    static DeclarativeUI::SmartComponent* WidgetAt(juce::Component& within, juce::Point<int> point);
    void HandOver(Slider& source, Slider* target, const juce::MouseEvent& event);
    void EndTargetEdit();

    juce::Component* mParentComponent;
    std::vector<DeclarativeUI::SmartComponent*> mChildren;
    bool mIsDragging = false;
    float mSelectionValue = -1.0f;
    // The slider the drag was handed over to, whose edit is open; null for none.
    Slider* mTarget = nullptr;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
