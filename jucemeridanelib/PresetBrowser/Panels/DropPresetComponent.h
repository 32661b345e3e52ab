#pragma once
// DropPresetComponent ("droppresetcomponent"): a drop zone for one preset row dragged from the
// browser's result list ("ROW_PRESET_DRAG"). It announces the preset's file and the zone's slot
// ("SlotToLoad": path, slot) so the preset loads into that slot. A zone of a slot other than 0
// refuses the presets of the preset player's own row (instrument row 1). While a drag it can
// accept is under way it flashes ("StartDraggingPreset"): its overlay takes the drag colour
// ("fg_drag_color", the node's or its predefined style's) and fades in ten steps of 100 ms, then the zone shows at rest again (a
// drag that never reaches the zone leaves no tint behind).
//
// Message thread only (the drag, the slot and the juce::Timer).

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include "basictools/xml/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
struct UIBuilderContext;
}  // namespace DeclarativeUI
class PresetBrowserController;
class PresetBrowserResultList;

class DropPresetComponent : public DeclarativeUI::SmartComponent,
                            public juce::DragAndDropTarget,
                            private juce::Timer
{
public:
    static constexpr const char* kElement = "droppresetcomponent";
    static constexpr int kFlashSteps = 10;
    // The drag colour of a zone whose skin names none: transparent white.
    static constexpr juce::uint32 kNoDragColour = 0x00FFFFFFu;

    DropPresetComponent(const std::string& name, PresetBrowserController& controller, int slot);
    ~DropPresetComponent() override;
    static DropPresetComponent* Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder);

    void SetDragColour(juce::Colour colour) { mDragColour = colour; }
    juce::Colour GetDragColour() const { return mDragColour; }
    // "fg_drag_color" of the node, else of its predefined style: the colour constant it names;
    // kNoDragColour without one. Throws "Color constant is missing : " + the value.
    static juce::Colour ReadDragColour(const XmlNode* node,
                                       const DeclarativeUI::UIBuilderContext& context);
    int GetSlot() const { return mSlot; }
    juce::Colour GetOverlay() const { return mOverlay; }
    // Starts the flash unless this zone cannot take the preset being dragged.
    void StartDraggingPreset(int value);
    // The result row a drag from that list would drop: its only selected (dragged) row; -1
    // when there is not exactly one or this zone refuses it.
    int AcceptedRow(const PresetBrowserResultList& list) const;
    // Announces the result row for this zone's slot; false when it is no result.
    bool DropRow(int row);
    void Tick() { timerCallback(); }

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void PaintComponentOverChildren(juce::Graphics& g) override;
    void UpdateAfterChildrenLoading() override;

private:
    void timerCallback() override;
    void SetOverlay(juce::Colour colour);
    static const PresetBrowserResultList* SourceList(const SourceDetails& details);

    PresetBrowserController& mController;
    int mSlot;
    juce::Colour mDragColour{kNoDragColour};
    juce::Colour mRestColour{0x00FFFFFFu};
    juce::Colour mOverlay{0x00FFFFFFu};
    int mFlashCount = 0;
    DeclarativeUI::SignalVoidStringInt mSlotToLoad;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
