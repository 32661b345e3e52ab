/*
 * Holds the MIDI-learn and mapping state of one parameter and turns it into a label on the widget
 * and an overlay colour. Init stores the widget and reads from the controller what the parameter
 * may be. The setters drop a flag the parameter has no capability for, so they have no effect
 * before Init. An accepted change repaints the widget, and PaintMidiAssignState then derives the
 * colour from the stored flags. A component listener keeps the label in place and forgets the
 * widget when it is deleted first.
 */
#include "jucemeridanelib/declarativeui/params/MidiAssignable.h"

#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include "basictools/CException.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

MidiAssignable::MidiAssignable() = default;

MidiAssignable::~MidiAssignable()
{
    // Same condition as the registration in Init, which listens only when there is a label. If the
    // widget went first, mOwner is already null and the deleted component is not touched.
    if (mOwner != nullptr && mCCLabel != nullptr)
        mOwner->removeComponentListener(this);
}

void MidiAssignable::PlaceLabel()
{
    if (mOwner == nullptr || mCCLabel == nullptr)
        return;
    // The label grows with the editor's resolution, as the look and feel's font does (the
    // resolution sets that font's height from the face's own, at 1x the same).
    ALookAndFeel& lookAndFeel = *CSingleton<ALookAndFeel>::GetInstance();
    const float own = lookAndFeel.GetDefaultFont().getHeight();
    // With a default font 14 high and a popup menu font 28 high the scale is 2, so the label
    // becomes 30 high with a font of 20. A default height of zero gives scale 1 instead of a
    // division by zero.
    const float scale = own > 0.0f ? lookAndFeel.getPopupMenuFont().getHeight() / own : 1.0f;
    const int labelHeight = juce::roundToInt(static_cast<float>(kLabelHeight) * scale);
    mCCLabel->SetFont(juce::Font(kLabelFontHeight * scale));
    mCCLabel->setBounds(0, mOwner->getHeight() - labelHeight, mOwner->getWidth(), labelHeight);
}

void MidiAssignable::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    // The label's bounds are relative to the owner, so a mere move needs no new placement.
    if (wasResized)
        PlaceLabel();
}

void MidiAssignable::componentBeingDeleted(juce::Component& component)
{
    component.removeComponentListener(this);
    // Lets the setters, PlaceLabel and the destructor skip the widget from here on.
    mOwner = nullptr;
}

void MidiAssignable::Init(IMidiAssignmentManager* manager, DeclarativeUI::SmartComponent* owner,
                          IParameterController* controller)
{
    if (owner == nullptr)
        THROW_CEXCEPTION("Cannot have a parent null");
    if (controller == nullptr)
        return;
    // On a second Init the old owner must be left before mOwner is overwritten, since the
    // destructor can reach only the latest one.
    if (mOwner != nullptr && mCCLabel != nullptr)
        mOwner->removeComponentListener(this);
    mManager = manager;
    mOwner = owner;
    if (controller->IsMidiAssignable())
    {
        mMidiAssignable = true;
        mCCLabel = std::make_unique<DeclarativeUI::SmartComponent>(kLabelName);
        mCCLabel->SetFont(juce::Font(kLabelFontHeight));
        mCCLabel->SetResizeFont(false);
        // "129[16]" is wider than a fader: the label squeezes its text rather than cut it.
        mCCLabel->SetTextFitted(true, 1);
        const AColour& colours = *CSingleton<AColour>::GetInstance();
        mCCLabel->SetTextColour(colours.GetColour(kLabelTextColour));
        mCCLabel->SetBackgroundColour(juce::Colours::transparentBlack);
        // Clicks on the label go through to the widget under it.
        mCCLabel->setInterceptsMouseClicks(false, false);
        // Needs mOwner and mCCLabel, both set above. If the widget has no size yet, the listener
        // added below places the label again on the first resize.
        PlaceLabel();
        owner->addChildComponent(mCCLabel.get(), -1);
        owner->addComponentListener(this);
    }
    if (controller->IsMappable())
        mMappable = true;
    if (controller->IsAutomatable())
        mAutomatable = true;
}

void MidiAssignable::RepaintOwner()
{
    if (mOwner != nullptr)
        mOwner->repaint();
}

void MidiAssignable::SetLearning(bool on)
{
    if (!mMidiAssignable)
        return;
    mLearning = on;
    if (mCCLabel != nullptr)
        mCCLabel->setVisible(on);
    RepaintOwner();
}

void MidiAssignable::SetSelectedForLearn(bool selected)
{
    if (!mMidiAssignable && !mMappable)
        return;
    mSelected = selected;
    RepaintOwner();
}

void MidiAssignable::SetLearnPending(bool pending)
{
    if (!mAutomatable)
        return;
    mLearnPending = pending;
    RepaintOwner();
}

void MidiAssignable::SetMatchesInternalTarget(bool isTarget)
{
    if (!mAutomatable)
        return;
    mIsMapTarget = isTarget;
    RepaintOwner();
}

void MidiAssignable::SetInternalFlagA(bool mapMode)
{
    if (!mMappable && !mAutomatable)
        return;
    mMapAssignMode = mapMode;
    RepaintOwner();
}

void MidiAssignable::SetInternalFlagB(bool macroOn)
{
    if (!mAutomatable)
        return;
    mMacroAssign = macroOn;
    // PaintMidiAssignState gives no overlay without a pending selection, so macro mode brings its
    // own and takes it away again when it ends.
    mLearnPending = macroOn;
    RepaintOwner();
}

void MidiAssignable::SetAssignedCC(ParamId paramId)
{
    if (!mMidiAssignable)
        return;
    // Reset before the lookup, so without a manager the parameter counts as unassigned instead of
    // keeping its previous controller.
    mAssignedCC = -1;
    mAssignedChannel = -1;
    if (mManager != nullptr)
        mManager->FindControllerForParam(static_cast<int>(paramId), mAssignedCC, mAssignedChannel);
    if (mCCLabel != nullptr)
    {
        // The channel is stored from 0 and shown from 1: controller 74 with channel 0 reads
        // "74[1]".
        mCCLabel->SetText(mAssignedCC == -1 ? std::string()
                                            : std::to_string(mAssignedCC) + "[" +
                                                  std::to_string(mAssignedChannel + 1) + "]");
        // The plate shows only under a controller's number: an empty one would hide the widget.
        mCCLabel->SetBackgroundColour(
            mAssignedCC == -1
                ? juce::Colours::transparentBlack
                : CSingleton<AColour>::GetInstance()->GetColour(kLabelBackgroundColour));
        mCCLabel->repaint();
    }
    RepaintOwner();
}

bool MidiAssignable::PaintMidiAssignState(juce::Graphics& g)
{
    if (mManager == nullptr || mOwner == nullptr || !IsMidiAssignable() || !mOwner->isEnabled())
        return false;
    // Drawn before the pending test below, so a selected parameter gets its outline even when the
    // result is false.
    if (mSelected)
    {
        g.setColour(juce::Colours::black);
        g.drawRoundedRectangle(1.0f, 1.0f, static_cast<float>(mOwner->getWidth() - 1),
                               static_cast<float>(mOwner->getHeight() - 1), 1.0f, 2.0f);
    }
    const auto overlay = [&g](juce::uint32 argb) {
        g.setColour(juce::Colour(argb).withAlpha(kOverlayAlpha));
    };
    // Mappable is tested first: in map mode a parameter that is both mappable and automatable
    // takes this branch, whatever its pending flag.
    if (mMappable && mMapAssignMode)
    {
        overlay(mSelected ? kSelectedColour : kMappableColour);
    }
    else if (mAutomatable && (mMapAssignMode || mMacroAssign))
    {
        if (!mLearnPending)
            return false;
        overlay(mIsMapTarget ? kSelectedColour : kPendingColour);
    }
    // Comes last and so replaces a mapping colour set above when both modes are on.
    if (mMidiAssignable && mLearning)
        overlay(mAssignedCC == -1 ? kLearnColour : kSelectedColour);
    // An overlay colour has been set by now: the setters' capability checks ensure that a mode
    // flag which passes the first test also leads into one of the branches above.
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
