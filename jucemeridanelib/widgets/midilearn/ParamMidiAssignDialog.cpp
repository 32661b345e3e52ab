/*
 * Shows and edits how one parameter is bound to a MIDI controller, in a balloon whose pointer is
 * aimed at the component it belongs to. The state shared by the methods is the parameter id, its
 * controller and channel (-1 when unassigned) and the side on which the balloon was placed.
 * UpdateAssignmentText fills controller and channel from the manager, and the button and slider
 * handlers rely on them to know what to change. Edits go to the manager; changes made elsewhere
 * come back through two bound parameters, one announcing assignments and the other the learn mode.
 */
#include "jucemeridanelib/widgets/midilearn/ParamMidiAssignDialog.h"

#include "jucemeridanelib/widgets/controls/Button.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include "basictools/CSingleton.h"
#include "basictools/log/LogCategories.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The balloon's body is inset by the margin, which leaves space for the pointer's tip to reach the
// component's outer corner.
constexpr int kMargin = 10;
constexpr int kPointer = 10;
// Used for both the band's shape and the line drawn under it, which must meet.
constexpr int kTitleBandBottom = 29;

// Runs while Create gathers the constructor's arguments, so a null manager throws before any
// dialog exists.
std::vector<ParamId> BoundIds(IMidiAssignmentManager* manager)
{
    if (manager == nullptr)
        THROW_CEXCEPTION("dialog_midi_assign needs the MIDI assignment manager");
    return {static_cast<ParamId>(manager->GetMidiAssignmentChangedParamId()),
            static_cast<ParamId>(manager->GetMidiLearnParamId())};
}

// Parameter names may hold characters beyond ASCII, so the bytes are decoded as UTF-8 explicitly.
// Label listeners are not told.
void SetLabelText(juce::Label& label, const std::string& text)
{
    label.setText(juce::String::fromUTF8(text.c_str()), juce::dontSendNotification);
}

}  // namespace

ParamMidiAssignDialog::ParamMidiAssignDialog(
    IMidiAssignmentManager* manager, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<ParamId>& ids)
    : SmartComponent(kName),
      ISmartComponentListener(kListenerName),
      IViewControlled(generator, ids, this),
      mManager(manager)
{
    setAlwaysOnTop(true);
    // Clicks on the balloon's own surface go through to what lies behind it, while its child
    // controls still receive theirs.
    setInterceptsMouseClicks(false, true);

    mTitleLabel.setText("MIDI Control Setup", juce::dontSendNotification);
    addAndMakeVisible(mTitleLabel);
    mQuitButton = std::make_unique<Button>(kQuitButtonName, false);
    MeridaneImageManager& images = *CSingleton<MeridaneImageManager>::GetInstance();
    mQuitButton->SetImage(Button::kImageOff,
                          images.GetPredefinedImagePath(MeridaneImageManager::kCrossButtonPressed),
                          false);
    mQuitButton->SetImage(Button::kImageOn,
                          images.GetPredefinedImagePath(MeridaneImageManager::kCrossButtonInactive),
                          false);
    addAndMakeVisible(mQuitButton.get());
    addAndMakeVisible(mParamNameLabel);
    mLearningLabel.setText("Learning...", juce::dontSendNotification);
    addAndMakeVisible(mLearningLabel);
    addAndMakeVisible(mAssignLabel);
    addAndMakeVisible(mControllerLabel);
    mMinLabel.setText("MIN", juce::dontSendNotification);
    addAndMakeVisible(mMinLabel);
    mMaxLabel.setText("MAX", juce::dontSendNotification);
    addAndMakeVisible(mMaxLabel);
    mUnassignButton.setButtonText("UNASSIGN");
    addAndMakeVisible(mUnassignButton);
    for (juce::Slider* slider : {&mMinSlider, &mMaxSlider})
    {
        slider->setSliderStyle(juce::Slider::LinearVertical);
        slider->setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        // An interval of 0 makes the slider continuous between 0 and 1.
        slider->setRange(0.0, 1.0, 0.0);
        addAndMakeVisible(slider);
    }
    mMaxSlider.setValue(1.0, juce::dontSendNotification);
    mRelativeToggle.setClickingTogglesState(true);
    mRelativeToggle.setButtonText("Is Relative");
    mRelativeToggle.setColour(juce::ToggleButton::textColourId,
                              getLookAndFeel().findColour(juce::Label::textColourId));
    addAndMakeVisible(mRelativeToggle);

    // The listeners are added after the starting values are set, so building the dialog triggers
    // none of the handlers.
    mQuitButton->AddListener(this);
    mUnassignButton.addListener(this);
    mRelativeToggle.addListener(this);
    mMinSlider.addListener(this);
    mMaxSlider.addListener(this);
    mRelativeToggle.setEnabled(false);
    // The bubble is added hidden; StoreRange shows it beside the slider being moved.
    addChildComponent(mBubble);
    mBubble.setAlwaysOnTop(true);
    // Setting the size calls resized, which uses mQuitButton, so this has to come after the button
    // is created.
    setSize(kWidth, kHeight);
}

ParamMidiAssignDialog::~ParamMidiAssignDialog()
{
    // The binding's slots reach this object: they go first.
    DisconnectIncomingConnections();
    mQuitButton->RemoveListener(this);
    mUnassignButton.removeListener(this);
    mRelativeToggle.removeListener(this);
    mMinSlider.removeListener(this);
    mMaxSlider.removeListener(this);
}

std::unique_ptr<ParamMidiAssignDialog> ParamMidiAssignDialog::Create(
    XmlNode*, IMidiAssignmentManager* manager, DeclarativeUI::UIBuilder& builder)
{
    return std::make_unique<ParamMidiAssignDialog>(manager,
                                                   builder.GetContext().mParamControllerGenerator,
                                                   BoundIds(manager));
}

// The positions are fixed pixels meant for kWidth by kHeight and do not scale;
// PlaceNextToComponent restores that size before showing the balloon in its place.
void ParamMidiAssignDialog::resized()
{
    mQuitButton->setBounds(279, 11, 18, 18);
    mTitleLabel.setBounds(12, 10, 286, 16);
    mLearningLabel.setBounds(12, 32, 94, 20);
    mParamNameLabel.setBounds(110, 32, 94, 20);
    mMinLabel.setBounds(230, 32, 45, 20);
    mMaxLabel.setBounds(262, 32, 45, 20);
    mAssignLabel.setBounds(12, 55, 114, 20);
    mControllerLabel.setBounds(110, 55, 114, 20);
    mUnassignButton.setBounds(110, 75, 80, 20);
    mMinSlider.setBounds(223, 58, 45, 50);
    mMaxSlider.setBounds(256, 58, 45, 50);
    mRelativeToggle.setBounds(12, 80, 100, 20);
    SmartComponent::resized();
}

// Reads the assignment afresh and sets every control from it. Values are set without notification:
// otherwise the slider and toggle handlers would write back to the manager what was just read from
// it.
void ParamMidiAssignDialog::UpdateAssignmentText()
{
    if (mManager == nullptr)
        return;
    SetLabelText(mParamNameLabel, mManager->GetParamName(mParamId));
    mManager->FindControllerForParam(mParamId, mController, mChannel);
    // Unassigned: the range shows its full span from 0 to 1, and the controls that need a
    // controller are disabled. The early return also keeps -1 from being used to look up an
    // assignment slot below.
    if (mController == -1)
    {
        SetLabelText(mAssignLabel, "UNASSIGNED");
        SetLabelText(mControllerLabel, "");
        for (juce::Label* label : {&mAssignLabel, &mMinLabel, &mMaxLabel})
            label->setColour(juce::Label::textColourId, juce::Colour(kGreyText));
        mUnassignButton.setEnabled(false);
        mMinSlider.setValue(0.0, juce::dontSendNotification);
        mMaxSlider.setValue(1.0, juce::dontSendNotification);
        mMinSlider.setEnabled(false);
        mMaxSlider.setEnabled(false);
        mRelativeToggle.setEnabled(false);
        mRelativeToggle.setToggleState(true, juce::dontSendNotification);
        repaint();
        return;
    }
    SetLabelText(mAssignLabel, "ASSIGNED TO:");
    // Numbers below kAftertouchController are ordinary control changes. Channels count from 0
    // inside and from 1 on screen, so controller 7 on channel 0 reads "CC# 7, Ch 1".
    if (mController < MidiAssignmentConfig::kAftertouchController)
        SetLabelText(mControllerLabel,
                     "CC# " + std::to_string(mController) + ", Ch " + std::to_string(mChannel + 1));
    else if (mManager->IsAftertouchController(mController))
        SetLabelText(mControllerLabel, "Aftertouch");
    else if (mManager->IsPitchBendController(mController))
        SetLabelText(mControllerLabel, "Pitch-bend");
    else
        CSingleton<CLog>::GetInstance()->Assert(false, "false", __LINE__, __FILE__, kLogGui);
    mUnassignButton.setEnabled(true);
    const juce::Colour text = getLookAndFeel().findColour(juce::Label::textColourId);
    for (juce::Label* label : {&mAssignLabel, &mMinLabel, &mMaxLabel})
        label->setColour(juce::Label::textColourId, text);
    // Controller and channel together select the slot. Its limits are kept in a stored form, which
    // FromStoredRangeValue turns into slider values and StoreRange converts back.
    const MidiAssignment& slot =
        mManager->GetCurrentConfig()
            .mAssignments[MidiAssignmentConfig::GetControllerIndex(mController, mChannel)];
    mMinSlider.setValue(FromStoredRangeValue(slot.mMin), juce::dontSendNotification);
    mMaxSlider.setValue(FromStoredRangeValue(slot.mMax), juce::dontSendNotification);
    mMinSlider.setEnabled(true);
    mMaxSlider.setEnabled(true);
    mRelativeToggle.setEnabled(true);
    mRelativeToggle.setToggleState(slot.mRelative == 1, juce::dontSendNotification);
    repaint();
}

// Works on one axis, for x and y alike, and prefers the side before the target. With a room of
// 300, a target at 400 gives position 100. A target at 100 of size 50 with 350 free after it gives
// 100 + 50 + 20 = 170. If neither side has more than the room, the result is empty and
// placedBefore keeps its value.
std::optional<int> ParamMidiAssignDialog::PlaceAlong(int relative, int targetSize, int spaceAfter,
                                                     int room, bool& placedBefore)
{
    if (relative > room)
    {
        placedBefore = true;
        return relative - room;
    }
    if (spaceAfter > room)
    {
        placedBefore = false;
        return relative + targetSize + 20;
    }
    return std::nullopt;
}

void ParamMidiAssignDialog::PlaceNextToComponent(juce::Component* target)
{
    if (target == nullptr)
        return;
    // The root's relative resizing may have scaled the dialog: it keeps its own size.
    setSize(kWidth, kHeight);
    juce::Component* top = getTopLevelComponent();
    const juce::Point<int> topOrigin = top->getScreenPosition();
    // Screen positions are subtracted so that target and free space are measured in the top-level
    // component, however deeply the target is nested.
    const int relX = target->getScreenX() - topOrigin.x;
    const int relY = target->getScreenY() - topOrigin.y;
    const int spaceRight = top->getWidth() - (relX + target->getWidth());
    const int spaceBelow = top->getHeight() - (relY + target->getHeight());
    // No room on either side: the top-level component's edge, the pointer where it was.
    std::optional<int> x =
        PlaceAlong(relX, target->getWidth(), spaceRight, kHorizontalRoom, mPlacedLeft);
    if (!x)
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "");
    std::optional<int> y =
        PlaceAlong(relY, target->getHeight(), spaceBelow, kVerticalRoom, mPlacedAbove);
    if (!y)
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "");
    juce::Point<int> position(x.value_or(0), y.value_or(0));
    // The position is still in top-level coordinates, while setTopLeftPosition expects the
    // parent's. When the parent is the top-level component, the two agree.
    if (juce::Component* parent = getParentComponent(); parent != nullptr && parent != top)
        position = parent->getLocalPoint(top, position);
    setTopLeftPosition(position);
    // The pointer may have moved to another corner, which changes the drawing even if the position
    // stays the same.
    repaint();
}

void ParamMidiAssignDialog::ReleaseController()
{
    // The manager is changed before the record is published, so a widget that reads the manager on
    // receiving it finds the parameter already unassigned.
    mManager->SetMIDICCAssigned(mParamId, -1, -1);
    mController = -1;
    mChannel = -1;
    std::uint8_t bytes[MidiAssignmentChange::kSize];
    // The record names this parameter, so views showing another one can ignore it.
    MidiAssignmentChange(mParamId, -1, -1, false).ToBytes(bytes);
    const auto changed = static_cast<ParamId>(mManager->GetMidiAssignmentChangedParamId());
    GetParameterController(changed)->SetDataValue(ParamDataValue{bytes, sizeof bytes}, true);
    UpdateAssignmentText();
}

void ParamMidiAssignDialog::buttonClicked(juce::Button* button)
{
    if (mManager == nullptr)
        return;
    // The relative flag belongs to a controller and channel, so without them the toggle changes
    // nothing.
    if (button == &mUnassignButton)
        ReleaseController();
    else if (button == &mRelativeToggle && mController != -1 && mChannel != -1)
        mManager->SetControllerRelative(mRelativeToggle.getToggleState(), mController, mChannel);
}

void ParamMidiAssignDialog::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                    const juce::MouseEvent&)
{
    if (component == mQuitButton.get())
        CloseComponent(std::string());
}

void ParamMidiAssignDialog::StoreRange(juce::Slider& moved)
{
    // The bubble shows the value with two decimals, even when no controller is assigned. The last
    // argument stops it from deleting itself after use, which it must not do as a member of this
    // dialog.
    mBubble.showAt(&moved, juce::AttributedString(juce::String(moved.getValue(), 2)), kBubbleMs,
                   true, false);
    if (mController == -1 || mChannel == -1)
        return;
    // The edit is made on a copy and stored under the current name, so it replaces the
    // configuration through the manager.
    auto copy = std::make_unique<MidiAssignmentConfig>(mManager->GetCurrentConfig());
    MidiAssignment& slot =
        copy->mAssignments[MidiAssignmentConfig::GetControllerIndex(mController, mChannel)];
    // Both limits are written whichever slider moved, so the stored pair matches what is on
    // screen.
    slot.mMin = ToStoredRangeValue(static_cast<float>(mMinSlider.getValue()));
    slot.mMax = ToStoredRangeValue(static_cast<float>(mMaxSlider.getValue()));
    // The edit controller carries the stored configuration to the processor.
    mManager->StoreConfig(mManager->GetCurrentConfigName(), *copy);
}

void ParamMidiAssignDialog::sliderValueChanged(juce::Slider* slider)
{
    // Without a chosen parameter a slider movement is dropped entirely, bubble included.
    if (mParamId == -1 || mManager == nullptr)
        return;
    StoreRange(*slider);
}

void ParamMidiAssignDialog::UpdateViewFromModel(ParamId id)
{
    if (mManager == nullptr)
        return;
    if (id == static_cast<ParamId>(mManager->GetMidiAssignmentChangedParamId()))
    {
        if (mParamId == -1)
            return;
        const ParamDataValue data = GetParameterController(id)->GetDataValue();
        // The record must hold at least the leading parameter id; anything shorter is ignored.
        if (data.mData == nullptr || data.mSize < sizeof(std::int32_t))
            return;
        std::int32_t changed = 0;
        // The bytes may not be aligned for an integer, so the id is copied out. While parameter 15
        // is shown, a record for 12 is skipped, and one for 15 or -1 refreshes the text.
        std::memcpy(&changed, data.mData, sizeof changed);
        if (changed == -1 || changed == mParamId)
            UpdateAssignmentText();
    }
    else if (id == static_cast<ParamId>(mManager->GetMidiLearnParamId()))
    {
        // The end of MIDI learn closes the dialog. The visibility test avoids closing one that is
        // already hidden.
        if (GetParameterController(id)->GetValue() == 0.0f && isVisible())
            CloseComponent(std::string());
    }
}

// Walks clockwise from the middle of the top edge, so that each corner is met once and can be
// drawn either square or as a pointer. The pointer sits on the corner facing the target: a balloon
// placed left and above points down to the right. With the title flag the shape ends at the title
// band, so the lower pointers are left out and the upper ones kept.
juce::Path ParamMidiAssignDialog::BubblePath(bool placedLeft, bool placedAbove, bool title)
{
    const float left = kMargin;
    const float top = kMargin;
    const float right = kWidth - kMargin;
    const float bottom = title ? kTitleBandBottom : kHeight - kMargin;
    const float w = kWidth;
    const float h = kHeight;
    const float p = kPointer;
    juce::Path path;
    path.startNewSubPath(w / 2.0f, top);
    // Top edge towards the right, the pointer up to the right when placed left and below.
    if (placedLeft && !placedAbove)
    {
        // The corner is replaced by three points: one pointer length before it, the component's
        // outer corner, and one pointer length past it.
        path.lineTo(right - p, top);
        path.lineTo(w, 0.0f);
        path.lineTo(right, top + p);
    }
    else
    {
        path.lineTo(right, top);
    }
    // Right side down, the pointer down to the right when placed left and above.
    if (!title && placedLeft && placedAbove)
    {
        path.lineTo(right, bottom - p);
        path.lineTo(w, h);
        path.lineTo(right - p, bottom);
    }
    else
    {
        path.lineTo(right, bottom);
    }
    // Bottom edge to the left, the pointer down to the left when placed right and above.
    if (!title && !placedLeft && placedAbove)
    {
        path.lineTo(left + p, bottom);
        path.lineTo(0.0f, h);
        path.lineTo(left, bottom - p);
    }
    else
    {
        path.lineTo(left, bottom);
    }
    // Left side up, the pointer up to the left when placed right and below.
    if (!placedLeft && !placedAbove)
    {
        // For example, the left side stops at (10, 20), the tip goes to (0, 0), and the outline
        // resumes at (20, 10).
        path.lineTo(left, top + p);
        path.lineTo(0.0f, 0.0f);
        path.lineTo(left + p, top);
    }
    else
    {
        path.lineTo(left, top);
    }
    path.closeSubPath();
    return path;
}

void ParamMidiAssignDialog::PaintComponent(juce::Graphics& g)
{
    const juce::Path body = BubblePath(mPlacedLeft, mPlacedAbove, false);
    // Both ends have x = 0, so the gradient runs straight down; below its end the bottom colour
    // continues.
    g.setGradientFill(juce::ColourGradient(juce::Colour(kBodyTopColour), 0.0f, kMargin,
                                           juce::Colour(kBodyBottomColour), 0.0f,
                                           kHeight - 2 * kMargin, false));
    g.fillPath(body);
    g.setColour(juce::Colour(kTitleBandColour));
    // The band is filled over the body with the same placement flags, so an upper pointer takes
    // the band's colour.
    g.fillPath(BubblePath(mPlacedLeft, mPlacedAbove, true));
    g.setColour(juce::Colours::black);
    g.drawHorizontalLine(kTitleBandBottom, static_cast<float>(kMargin),
                         static_cast<float>(kWidth - kMargin));
    g.setColour(juce::Colour(kOutlineColour));
    // The outline comes last, because the band's fill would otherwise cover part of it.
    g.strokePath(body, juce::PathStrokeType(1.0f));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
