// Slider: mouse gestures, the value editor and the editor's colours and font.

#include "jucemeridanelib/widgets/controls/Slider.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The whole text as one finite number, "." as the decimal point; false otherwise.
bool ReadTypedNumber(const std::string& text, double& value)
{
    // Blanks are trimmed by hand because std::from_chars skips no leading white space. Empty or
    // all-blank text gives npos and is refused.
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    std::size_t end = text.find_last_not_of(" \t") + 1;
    // std::from_chars takes a leading minus but not a plus, so one plus is stepped over. A lone
    // "+" then leaves an empty range, which it rejects.
    if (text[start] == '+')
        ++start;
    const std::from_chars_result read =
        std::from_chars(text.data() + start, text.data() + end, value);
    // The parse has to reach the trimmed end, so "12 dB" fails although its start is a number.
    // std::isfinite refuses "inf" and "nan", which std::from_chars would accept.
    return read.ec == std::errc() && read.ptr == text.data() + end && std::isfinite(value);
}

}  // namespace

// Gives the pointer travel in pixels that covers the range 0..1: mouseDrag divides by it, so a
// larger result makes a slower drag. The first rule that fits wins, and each exit also sets
// mFineModeActive. A discrete vertical fader 100 pixels high gives 200, so 50 pixels of travel
// move it by 0.25.
float Slider::GetDragSensitivity(const juce::MouseEvent& event)
{
    // With the travel equal to the slider's own length, the knob keeps pace with the pointer. This
    // comes before the fine tuning test, so Ctrl changes nothing here.
    if (mFollowMouse && mStyle != kDraggableText && mStyle != kDraggableIcon)
    {
        mFineModeActive = false;
        return static_cast<float>(IsHorizontal() ? getWidth() : getHeight());
    }
    if (mFineTune && (event.mods.isCtrlDown() || event.mods.isRightButtonDown()))
    {
        mFineModeActive = true;
        return kFineSensitivity;
    }
    mFineModeActive = false;
    if (mDiscreteCount > 0 && mStyle == kVerticalFader)
        return 2.0f * static_cast<float>(getHeight());
    return kDefaultSensitivity;
}

void Slider::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // The edit opens before any value can change, and stays open through the drag until mouseUp
    // ends it.
    IParameterController* controller = GetParameterController(0);
    controller->BeginEdit();
    mPressGestureOpen = true;
    mFineRemainder = mMapping.GetFineStep(mMapping.NormalizedToValue(controller->GetValue()));
    controller->SelectForMidiLearn(event.mods.isRightButtonDown());
    // During MIDI assignment a press selects the parameter but leaves its value alone. The edit
    // opened above is still closed by mouseUp.
    if (FindMidiAssignable(0)->IsMidiAssignable())
        return;
    JumpToPointer(event);
    // Read after the jump, so that a drag goes on from where the press has put the knob.
    mDragStartPosition = GetKnobPosition();
    SmartComponent::mouseDown(event);
}

void Slider::JumpToPointer(const juce::MouseEvent& event)
{
    // IsVertical leaves out the icon style, which moves vertically too. Rotary and text styles
    // fail both tests, so a press alone does not change their value.
    const bool vertical = IsVertical() || mStyle == kDraggableIcon;
    if (vertical || IsHorizontal())
    {
        const float extent = static_cast<float>(vertical ? getHeight() : getWidth());
        const float cursorSize = mReferenceHeight > 0 ? static_cast<float>(getHeight()) /
                                                            static_cast<float>(mReferenceHeight) *
                                                            static_cast<float>(mFaderCursorSize)
                                                      : static_cast<float>(mFaderCursorSize);
        // Component y grows downwards, hence the subtraction: on a slider 200 pixels high, a press
        // at y = 50 gives 0.75. An extent of zero gives 0 instead of a division by zero.
        const float p = extent > 0.0f ? std::clamp(vertical ? 1.0f - event.position.y / extent
                                                            : event.position.x / extent,
                                                   0.0f, 1.0f)
                                      : 0.0f;
        // With the flag set, a press within half a cursor of the knob keeps the value, so the
        // cursor can be gripped without a jump. A cursor of 30 pixels on an extent of 200 leaves
        // 0.075 free on either side.
        if (!mJumpOnlyOutsideCursor)
            SetNormalizedValue(p);
        else if (cursorSize > 0.0f && std::abs(p - GetKnobPosition()) > cursorSize * 0.5f / extent)
            SetNormalizedValue(p);
    }
}

void Slider::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mDragLocked || FindMidiAssignable(0)->IsMidiAssignable())
    {
        SmartComponent::mouseDrag(event);
        return;
    }
    const float sensitivity = GetDragSensitivity(event);
    const juce::Point<float> moved = event.position - event.mouseDownPosition;
    const float distance = IsHorizontal() ? moved.x : -moved.y;
    // Worked out from the press position and the total travel, not from the last event, so
    // rounding does not add up over a long drag.
    float p = mDragStartPosition + distance / sensitivity;
    // A circular slider wraps round: 1.25 becomes 0.25, and -0.25 becomes 0.75. Exactly 0 and 1
    // are left as they are.
    if (mCircular)
    {
        if (p > 1.0f)
            p = p - std::floor(p);
        else if (p < 0.0f)
            p = 1.0f - (-p - std::floor(-p));
    }
    SetNormalizedValue(std::clamp(p, 0.0f, 1.0f));
    CLog* log = CSingleton<CLog>::GetInstance();
    if (log->IsEnabled(kLogGuiEvent, CLog::kNotice))
        log->Log(kLogGuiEvent, CLog::kNotice,
                 "Slider::MouseDrag mGuiOldValueNormalized=", mDragStartPosition,
                 " - mParamFloatValue=", GetKnobPosition(),
                 "\n[LOG] ## sensitivity = ", sensitivity,
                 "\n[LOG] ## mouseDiff = ", distance / sensitivity,
                 "\n[LOG] ## offset = ", distance);
    SmartComponent::mouseDrag(event);
}

void Slider::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // Ends the edit begun in mouseDown. Clearing the flag tells mouseDoubleClick that a reset has
    // to open an edit of its own.
    GetParameterController(0)->EndEdit();
    mPressGestureOpen = false;
    const bool learning = FindMidiAssignable(0)->IsMidiAssignable();
    // The base class call may lead to this slider being deleted, so the MIDI state is read before
    // it and the pointer is tested before mResetTimer, a member, is touched.
    const juce::Component::SafePointer<Slider> self(this);
    SmartComponent::mouseUp(event);
    if (self != nullptr && !learning)
        mResetTimer.Start();
}

void Slider::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (FindMidiAssignable(0)->IsMidiAssignable())
        return;
    IParameterController* controller = GetParameterController(0);
    // Draggable text opens the editor if typing is on or there is no default to go back to;
    // otherwise it resets like the other styles.
    if (mStyle == kDraggableText && (mTypeValue || !controller->IsResetable()))
    {
        if (isEnabled())
            ShowValueEditor(true);
    }
    else if (controller->IsResetable())
    {
        // JUCE sends the double click after the second release has ended the press's gesture:
        // the host then hears the reset as a gesture of its own.
        const bool ownGesture = !mPressGestureOpen;
        if (ownGesture)
            controller->BeginEdit();
        // Ctrl leaves fine mode and writes the present position back instead of the default.
        if (event.mods.isCtrlDown())
        {
            mFineModeActive = false;
            mFineRemainder = 0.0f;
            SetNormalizedValue(GetKnobPosition());
        }
        else
        {
            // SetNormalizedValue is given knob positions, so the controller's default passes
            // through ApplyReverse first, as a typed value does.
            SetNormalizedValue(ApplyReverse(controller->GetDefaultValue()));
        }
        if (ownGesture)
            controller->EndEdit();
    }
    SmartComponent::mouseDoubleClick(event);
}

// ---------------------------------------------------------------------------------------------
// Value editor

void Slider::CreateValueEditor()
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
    mValueEditor = std::make_unique<juce::TextEditor>(juce::String(), juce::juce_wchar(0));
    mValueEditor->setInputRestrictions(kEditorMaxCharacters, kEditorCharacters);
    mValueEditor->setSelectAllWhenFocused(true);
    mValueEditor->setColour(juce::TextEditor::textColourId, juce::Colour(kEditorTextColour));
    mValueEditor->setColour(juce::TextEditor::highlightColourId,
                            juce::Colour(255, 153, 0).withAlpha(0.4f));
    mValueEditor->setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    // addChildComponent adds the editor without showing it; it stays hidden until
    // ShowValueEditor(true).
    addChildComponent(*mValueEditor, 0);
    mValueEditor->toFront(false);
}

void Slider::SetFocusedColours(juce::Colour background, juce::Colour border)
{
    // kNoColour stands for "not set". The background is read at each opening, but the border
    // reaches the editor in UpdateAfterChildrenLoading, so set both before that runs.
    mFocusedBackgroundColour = background;
    mFocusedBorderColour = border;
}

void Slider::ShowValueEditor(bool show)
{
    if (mValueEditor == nullptr)
        return;
    if (show)
    {
        if (mFocusedBackgroundColour != kNoColour)
            mValueEditor->setColour(juce::TextEditor::backgroundColourId, mFocusedBackgroundColour);
        mValueEditor->setText(Utf8ToJuceString(GetParamValue(0)), true);
        mValueEditor->setVisible(true);
        // JUCE's listener list ignores a listener it already holds, so repeated openings do not
        // double the callbacks.
        mValueEditor->addListener(this);
        // While the slider is modal, a click elsewhere arrives in inputAttemptWhenModal, which
        // closes the editor.
        if (!isCurrentlyModal(false))
            enterModalState(false, nullptr, false);
        // Focus can only go to a component that is showing, so this follows setVisible. It also
        // selects the whole text, and typing then replaces it.
        mValueEditor->grabKeyboardFocus();
        mValueEditor->setCaretVisible(true);
        return;
    }
    if (mFocusedBackgroundColour != kNoColour)
        mValueEditor->setColour(juce::TextEditor::backgroundColourId, GetBackgroundColour());
    if (isCurrentlyModal(false))
        exitModalState(0);
    // Hiding a focused editor can call this method again through textEditorFocusLost. The modal
    // state has ended by then, and the second pass only repeats the same settings.
    mValueEditor->setVisible(false);
    mValueEditor->setCaretVisible(false);
}

bool Slider::ApplyTypedValue(const std::string& text)
{
    double typed = 0.0;
    if (!ReadTypedNumber(text, typed))
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kWarning, "typed value \"", text, "\" of ",
                        GetComponentName(), " is no number: ignored");
        return false;
    }
    float value = 0.0f;
    if (mDiscreteCount > 0)
    {
        // With 5 steps and an offset of 1, a typed 3.7 is floored to 3, becomes index 2 and gives
        // 2 / 4 = 0.5. The clamp is done in double, before the cast, so a huge number cannot
        // overflow the int.
        const double index = std::floor(typed) - static_cast<double>(mDiscreteValueOffset);
        const int k =
            static_cast<int>(std::clamp(index, 0.0, static_cast<double>(mDiscreteCount - 1)));
        // A single step would divide by zero below, so it is placed at 0.
        value = mDiscreteCount == 1
                    ? 0.0f
                    : static_cast<float>(k) / static_cast<float>(mDiscreteCount - 1);
    }
    else
    {
        // Within the range the mapping shows, then to a position within 0..1.
        const float low =
            std::min(mMapping.NormalizedToValue(0.0f), mMapping.NormalizedToValue(1.0f));
        // A mapping may run downwards, and std::clamp needs its lower bound not to exceed the
        // upper one; hence the min and max of both ends.
        const float high =
            std::max(mMapping.NormalizedToValue(0.0f), mMapping.NormalizedToValue(1.0f));
        const float shown = std::clamp(static_cast<float>(typed), low, high);
        value = std::clamp(mMapping.ValueToNormalized(shown), 0.0f, 1.0f);
    }
    IParameterController* controller = GetParameterController(0);
    controller->BeginEdit();
    SetNormalizedValue(ApplyReverse(value));
    controller->EndEdit();
    return true;
}

void Slider::textEditorReturnKeyPressed(juce::TextEditor& editor)
{
    // The text is copied before the editor closes. Return is the one key that applies it: Escape,
    // lost focus and a click elsewhere just close the editor and drop what was typed.
    const std::string text = editor.getText().toStdString();
    ShowValueEditor(false);
    ApplyTypedValue(text);
}

void Slider::textEditorEscapeKeyPressed(juce::TextEditor&)
{
    ShowValueEditor(false);
}

void Slider::textEditorFocusLost(juce::TextEditor&)
{
    ShowValueEditor(false);
}

void Slider::inputAttemptWhenModal()
{
    if (mValueEditor != nullptr && mValueEditor->isVisible())
        ShowValueEditor(false);
}

void Slider::UpdateAfterChildrenLoading()
{
    if (mValueEditor != nullptr)
    {
        if (mFocusedBackgroundColour != kNoColour || mFocusedBorderColour != kNoColour)
        {
            // Selected text takes the background colour because the highlight behind it is painted
            // in the border colour.
            mValueEditor->setColour(juce::TextEditor::highlightedTextColourId,
                                    mFocusedBackgroundColour != kNoColour ? mFocusedBackgroundColour
                                                                          : GetBackgroundColour());
            mValueEditor->setColour(juce::TextEditor::outlineColourId, mFocusedBorderColour);
            mValueEditor->setColour(juce::TextEditor::focusedOutlineColourId, mFocusedBorderColour);
            mValueEditor->setColour(juce::CaretComponent::caretColourId, mFocusedBorderColour);
            mValueEditor->setColour(juce::TextEditor::highlightColourId, mFocusedBorderColour);
            mValueEditor->setColour(juce::TextEditor::textColourId, GetTextColour());
        }
        mValueEditor->setFont(GetFont());
    }
    // Kept as the base for scaling pixel sizes such as the fader cursor after a resize. It stands
    // outside the test above because sliders without an editor need it too.
    mReferenceHeight = getHeight();
}

void Slider::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    if (mValueEditor == nullptr)
        return;
    mValueEditor->setBounds(getLocalBounds());
    const juce::Font font = GetFont();
    // The font shrinks with the slider but never grows past its own size: an editor 20 pixels high
    // caps it at 22, so 30 becomes 22 and 14 stays. Text already in the editor changes as well.
    mValueEditor->applyFontToAllText(font.withHeight(
        std::min(static_cast<float>(mValueEditor->getHeight() + 2), font.getHeight())));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
