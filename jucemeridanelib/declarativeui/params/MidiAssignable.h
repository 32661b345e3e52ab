#pragma once
// MidiAssignable: the MIDI-learn face of one parameter bound to a widget. Every entry of an
// IViewControlled holds one (IViewControlled::FindMidiAssignable); the widget's Create function
// initialises them once the widget exists (IViewControlled::InitMidiAssignables), the parameter
// controller drives the setters when the editor-wide assignment modes change, and the widget
// asks it while handling the mouse and painting:
//
//   void Knob::mouseDown(const juce::MouseEvent& e) {
//       GetParameterController(0)->SelectForMidiLearn(e.mods.isRightButtonDown());
//       if (FindMidiAssignable(0)->IsMidiAssignable()) return;   // no value gesture in a mode
//       ...
//   }
//   void Knob::PaintComponent(juce::Graphics& g) {
//       ... draw the frame ...
//       if (FindMidiAssignable(0)->PaintMidiAssignState(g)) ... draw the frame again filled
//                                                             with g's current colour ...
//   }
//
// It remembers what the parameter may be (learnt, mapped, automated), follows the modes (MIDI
// learn, mapping assignment, macro assignment), shows a label "MidiCCLabel" with the assigned
// controller ("74[1]": CC 74 on MIDI channel 1) along the widget's bottom edge while MIDI learn
// is on, and chooses the overlay colour (at alpha 0.5):
//   map mode, mappable: red when selected, else green;
//   map or macro mode, automatable: nothing until a selection is pending; then red for the
//   current map target, else dark cyan;
//   MIDI learn, learnable: blue-violet without controller, red with one.
// The selected parameter also gets a black outline.
//
// Each setter stores its flag only when the parameter has the capability the flag is about, then
// repaints the widget. Without Init (or with a null controller) the object is inert. The label
// follows the widget's size (widgets are usually initialised before the builder sizes them).
//
// Message thread only.

#include "jucemeridanelib/declarativeui/params/IParameterController.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

class IMidiAssignmentManager;

namespace DeclarativeUI {
class SmartComponent;
}

class MidiAssignable : private juce::ComponentListener
{
public:
    static constexpr const char* kLabelName = "MidiCCLabel";
    static constexpr int kLabelHeight = 15;
    static constexpr float kLabelFontHeight = 10.0f;
    // The look and feel's colours of the label's text and background (by default black text
    // on nothing; a skin names its own under "lookandfeel").
    static constexpr const char* kLabelTextColour = "midilearn-label-text";
    static constexpr const char* kLabelBackgroundColour = "midilearn-label-bg";
    // The overlay colours (their alpha becomes kOverlayAlpha).
    static constexpr juce::uint32 kSelectedColour = 0xFFFF0000u;
    static constexpr juce::uint32 kMappableColour = 0xFF008000u;
    static constexpr juce::uint32 kPendingColour = 0xFF008B8Bu;
    static constexpr juce::uint32 kLearnColour = 0xFF8A2BE2u;
    static constexpr float kOverlayAlpha = 0.5f;

    MidiAssignable();
    ~MidiAssignable() override;
    MidiAssignable(const MidiAssignable&) = delete;
    MidiAssignable& operator=(const MidiAssignable&) = delete;

    // Throws CException "Cannot have a parent null" without owner; without controller does
    // nothing. Otherwise remembers the manager (may be null: no overlay then) and the owner, and
    // the parameter's capabilities; a learnable parameter gets its label (hidden), placed along
    // the owner's bottom edge.
    void Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* owner,
              IParameterController* controller);

    // True while MIDI learn, mapping assignment or macro assignment is on: the widget then
    // ignores value gestures.
    bool IsMidiAssignable() const { return mLearning || mMapAssignMode || mMacroAssign; }
    // Draws the selection outline and sets the overlay colour on `g`; true when the widget must
    // paint its overlay with that colour. False without manager, outside the modes and while
    // the owner (or an ancestor) is disabled.
    bool PaintMidiAssignState(juce::Graphics& g);

    // MIDI learn on (learnable parameters; shows or hides the label).
    void SetLearning(bool on);
    // This parameter is the one selected for MIDI learn (learnable or mappable).
    void SetSelectedForLearn(bool selected);
    // A parameter is selected while map or macro mode is on (automatable).
    void SetLearnPending(bool pending);
    // This parameter is the current mapping-assignment target (automatable).
    void SetMatchesInternalTarget(bool isTarget);
    // Mapping-assignment mode on (mappable or automatable).
    void SetInternalFlagA(bool mapMode);
    // A macro is being assigned (automatable); also sets the pending flag.
    void SetInternalFlagB(bool macroOn);
    // Reads the controller assigned to the parameter from the manager and shows it on the label
    // (learnable parameters).
    void SetAssignedCC(ParamId paramId);

    bool IsLearnable() const { return mMidiAssignable; }
    bool IsMappable() const { return mMappable; }
    bool IsAutomatable() const { return mAutomatable; }
    bool IsSelected() const { return mSelected; }
    bool IsLearning() const { return mLearning; }
    bool IsLearnPending() const { return mLearnPending; }
    bool IsMapTarget() const { return mIsMapTarget; }
    bool IsMapAssignMode() const { return mMapAssignMode; }
    bool IsMacroAssign() const { return mMacroAssign; }
    int GetAssignedCC() const { return mAssignedCC; }
    int GetAssignedChannel() const { return mAssignedChannel; }
    // The label, null for a parameter that is not learnable.
    DeclarativeUI::SmartComponent* GetLabel() const { return mCCLabel.get(); }

private:
    void RepaintOwner();
    // The label along the owner's bottom edge, as wide as the owner.
    void PlaceLabel();
    void componentMovedOrResized(juce::Component& component, bool wasMoved,
                                 bool wasResized) override;
    void componentBeingDeleted(juce::Component& component) override;

    bool mMidiAssignable = false;
    bool mMappable = false;
    bool mAutomatable = false;
    bool mLearnPending = false;
    bool mIsMapTarget = false;
    IMidiAssignmentManager* mManager = nullptr;
    DeclarativeUI::SmartComponent* mOwner = nullptr;
    bool mSelected = false;
    bool mLearning = false;
    bool mMapAssignMode = false;
    bool mMacroAssign = false;
    std::unique_ptr<DeclarativeUI::SmartComponent> mCCLabel;
    int mAssignedCC = -1;
    int mAssignedChannel = -1;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
