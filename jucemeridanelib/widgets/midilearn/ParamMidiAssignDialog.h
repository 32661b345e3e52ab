#pragma once
// ParamMidiAssignDialog: the "MIDI Control Setup" pop-up that the editor shows beside a widget
// during MIDI learn. It tells which controller of the current MIDI configuration drives the
// widget's parameter ("CC# 74, Ch 1", "Aftertouch", "Pitch-bend", or "UNASSIGNED"), releases it
// (UNASSIGN), marks the controller relative ("Is Relative") and sets the part of the parameter's
// range the controller covers (MIN and MAX, 0 to 1).
//
// One instance per editor: the shared component "dialog_midi_assign" builds it (Create) into
// the root component, hidden, and the editor view reuses it for every widget:
//
//   dialog->SetParamId(paramId);
//   dialog->UpdateAssignmentText();
//   dialog->PlaceNextToComponent(widget);        // when the widget is enabled
//   dialog->OpenComponent("");
//
// Every edit reaches the processor's copy of the configurations: UNASSIGN publishes the change
// record {parameter, -1, -1, 0} through the bound "ParamIdMidiAssignmentChanged"; the relative
// toggle goes through the manager's SetControllerRelative (the edit controller publishes it);
// a MIN or MAX move stores the edited configuration, whose store the edit controller carries to
// the processor as a reload record, so the new range holds on both sides at once.
//
// The dialog is bound to two internal parameters, in this order: the assignment-changed one
// (a change for its parameter or for -1 refreshes it) and the MIDI-learn switch (switching
// learn off closes it).
//
// Placement: left of the target when there are more than 330 pixels to its left, else right of
// it when there are more than 330 to its right, else at x 0 with an error line; the same
// vertically with 140 (above, else below, else y 0). The speech bubble's pointer aims at the
// target from the corner that placement gives.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>
#include <optional>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class Button;
class IMidiAssignmentManager;

namespace DeclarativeUI {
class UIBuilder;
}

class ParamMidiAssignDialog : public DeclarativeUI::SmartComponent,
                              public DeclarativeUI::ISmartComponentListener,
                              public DeclarativeUI::IViewControlled,
                              public juce::Button::Listener,
                              public juce::Slider::Listener
{
public:
    static constexpr const char* kName = "Midi_Assignment_Dialog";
    static constexpr const char* kListenerName = "Midi_Assignment_Dialog_Listener";
    static constexpr const char* kQuitButtonName = "MidiAssignDialog_Quit";
    static constexpr int kWidth = 310;
    static constexpr int kHeight = 120;
    // The dialog's size plus the 20-pixel gap to its target.
    static constexpr int kHorizontalRoom = kWidth + 20;
    static constexpr int kVerticalRoom = kHeight + 20;
    static constexpr juce::uint32 kGreyText = 0xFF808080u;
    static constexpr juce::uint32 kBodyTopColour = 0xE8323232u;
    static constexpr juce::uint32 kBodyBottomColour = 0xE8252525u;
    static constexpr juce::uint32 kTitleBandColour = 0xE82A2F39u;
    static constexpr juce::uint32 kOutlineColour = 0xFF323232u;
    // How long a slider's value stays shown beside it.
    static constexpr int kBubbleMs = 1000;

    // The manager is the edit controller's; `ids` are {assignment changed, MIDI learn}.
    ParamMidiAssignDialog(IMidiAssignmentManager* manager,
                          DeclarativeUI::IParameterControllerGenerator* generator,
                          const std::vector<ParamId>& ids);
    ~ParamMidiAssignDialog() override;

    // The factory of the shared component "dialog_midi_assign": binds the manager's two
    // internal parameters through the builder's parameter controllers.
    static std::unique_ptr<ParamMidiAssignDialog> Create(XmlNode* node,
                                                         IMidiAssignmentManager* manager,
                                                         DeclarativeUI::UIBuilder& builder);

    void SetParamId(int paramId) { mParamId = paramId; }
    int GetParamId() const { return mParamId; }
    // Refreshes every text and control from the manager's current configuration.
    void UpdateAssignmentText();
    // Moves the dialog beside the target, inside the target's top-level component.
    void PlaceNextToComponent(juce::Component* target);

    int GetController() const { return mController; }
    int GetChannel() const { return mChannel; }
    bool IsPlacedLeft() const { return mPlacedLeft; }
    bool IsPlacedAbove() const { return mPlacedAbove; }

    // The children, for the editor's tests.
    juce::Label& GetParamNameLabel() { return mParamNameLabel; }
    juce::Label& GetAssignLabel() { return mAssignLabel; }
    juce::Label& GetControllerLabel() { return mControllerLabel; }
    juce::Label& GetMinLabel() { return mMinLabel; }
    juce::Label& GetMaxLabel() { return mMaxLabel; }
    juce::TextButton& GetUnassignButton() { return mUnassignButton; }
    juce::ToggleButton& GetRelativeToggle() { return mRelativeToggle; }
    juce::Slider& GetMinSlider() { return mMinSlider; }
    juce::Slider& GetMaxSlider() { return mMaxSlider; }
    Button& GetQuitButton() { return *mQuitButton; }

    // The bubble's outline for a size and placement (its body; the title band with `title`).
    static juce::Path BubblePath(bool placedLeft, bool placedAbove, bool title);

    // ---- IViewControlled ----------------------------------------------------------------------
    void UpdateViewFromModel(ParamId id) override;
    // ---- ISmartComponentListener ---------------------------------------------------------------
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    // ---- JUCE ------------------------------------------------------------------------------------
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void sliderDragStarted(juce::Slider*) override {}
    void sliderDragEnded(juce::Slider*) override {}
    void resized() override;
    void PaintComponent(juce::Graphics& g) override;

private:
    // One axis of the placement: before the target (placedBefore true) when `relative` exceeds
    // `room`, else after it when `spaceAfter` does, else nothing.
    static std::optional<int> PlaceAlong(int relative, int targetSize, int spaceAfter, int room,
                                         bool& placedBefore);
    void ReleaseController();
    void StoreRange(juce::Slider& moved);

    juce::Label mTitleLabel;
    std::unique_ptr<Button> mQuitButton;
    juce::BubbleMessageComponent mBubble{150};
    juce::Label mParamNameLabel;
    juce::Label mLearningLabel;
    juce::Label mAssignLabel;
    juce::Label mControllerLabel;
    juce::Label mMinLabel;
    juce::Label mMaxLabel;
    juce::TextButton mUnassignButton;
    juce::ToggleButton mRelativeToggle;
    juce::Slider mMinSlider;
    juce::Slider mMaxSlider;
    IMidiAssignmentManager* mManager;
    int mParamId = -1;
    int mController = -1;
    int mChannel = -1;
    bool mPlacedLeft = true;
    bool mPlacedAbove = true;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
