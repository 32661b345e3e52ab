/*
 * Ties a button to one parameter in both directions. A press or SetToggleState changes the look
 * through the Button base, then WriteParameterFromState turns the resulting state into a value.
 * The other way round, UpdateViewFromModel reads the value and calls Button::SetToggleState
 * directly instead of the override, so showing a value does not write it back; switching off there
 * goes through the reset timer. The two free functions at the top are shared with CircularButton.
 */
#include "jucemeridanelib/widgets/controls/ButtonControlled.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace Utils = DeclarativeUI::UIBuilderUtils;

namespace {

// min(int(n x value), n - 1), or 0 without items.
int ItemIndex(float value, int items)
{
    // Without items the upper bound below would be -1, under the lower bound 0, which std::clamp
    // does not allow.
    if (items < 1)
        return 0;
    // With 4 items, 0.5 gives 2, while 1.0 gives 4 and is brought back to 3, the last item.
    return std::clamp(static_cast<int>(static_cast<float>(items) * value), 0, items - 1);
}

}  // namespace

bool PressTakenByMidiLearn(DeclarativeUI::IViewControlled& binding, const juce::MouseEvent& event)
{
    // The offer comes before the question, so a learn state that this press brings about is
    // already seen by the next line.
    binding.GetParameterController(0)->SelectForMidiLearn(event.mods.isRightButtonDown());
    return binding.FindMidiAssignable(0)->IsMidiAssignable();
}

void PaintButtonLearnOverlay(Button& button, DeclarativeUI::IViewControlled& binding,
                             juce::Graphics& g)
{
    if (!binding.FindMidiAssignable(0)->PaintMidiAssignState(g))
        return;
    juce::Image* image = button.GetCurrentImage();
    // The last argument of drawImage makes JUCE fill the image's alpha shape with the current
    // brush instead of drawing its pixels.
    if (image == nullptr || MeridaneImageManager::IsImageFullyOpaque(*image))
        g.fillRect(button.getLocalBounds());
    else
        g.drawImage(*image, 0, 0, button.getWidth(), button.getHeight(), 0, 0, image->getWidth(),
                    image->getHeight(), true);
}

ButtonControlled::ButtonControlled(const std::string& name, bool isToggle,
                                   DeclarativeUI::IParameterControllerGenerator* generator,
                                   ParamId paramId)
    : Button(name, isToggle), IViewControlled(generator, paramId, this), mResetTimer(this)
{
}

ButtonControlled::~ButtonControlled()
{
    // The slots reach the binding and the virtual SetToggleState: they go first.
    DisconnectIncomingConnections();
    mResetTimer.stopTimer();
}

ButtonControlled* ButtonControlled::Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const ToggleAttributes toggle = GetToggleAttribute(node, context);
    // Held by a unique_ptr until the release at the end, so an attribute that throws on the way
    // does not leak the button.
    auto button = std::make_unique<ButtonControlled>(name, toggle.mIsToggle,
                                                     context.mParamControllerGenerator, params.mId);
    button->LoadStateImages(toggle, "buttoncontrolled", "ButtonControlled");
    button->ApplyStateColours(toggle, true);
    if (std::string(node->name(), node->name_size()) == "icon-buttoncontrolled")
        button->SetIcon(GetIconAttribute(node, context));
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *button);
    RecordParameterTooltip(context, params, *button, *button);
    button->InitMidiAssignables(builder.GetMidiAssignmentManager(), button.get());

    const XmlNode* style = Utils::GetPredefinedStyle(node->first_attribute("predefined-style"),
                                                     context.mPredefinedStyles);
    const std::string elementName(node->name(), node->name_size());
    auto attribute = [&](const char* attributeName) {
        return Utils::GetAttribute(attributeName, node, style);
    };
    if (const XmlAttribute* invert = attribute("invert"))
    {
        button->SetInvert(GetBoolAttribute(invert, elementName));
        // The inversion must be stored before this refresh reads it. The automatic reset time is
        // read later, so a switch to off here does not fade.
        button->UpdateViewFromModel(0);
    }
    if (const XmlAttribute* reset = attribute("automatic-reset-ms"))
        button->SetAutomaticResetMs(ParseStrictInt(AttributeValue(*reset)));
    float on = 1.0f;
    float off = 0.0f;
    if (const XmlAttribute* value = attribute("state-on-value"))
        on = static_cast<float>(Utils::Evaluate(AttributeValue(*value), context));
    if (const XmlAttribute* value = attribute("state-off-value"))
        off = static_cast<float>(Utils::Evaluate(AttributeValue(*value), context));
    button->SetStateValues(on, off);
    return button.release();
}

void ButtonControlled::SetAutomaticResetMs(int milliseconds)
{
    mAutomaticResetMs = milliseconds;
    mResetTimer.SetResetTime(milliseconds);
}

void ButtonControlled::SetToggleState(bool on)
{
    // Turns null if the base call leads to the deletion of this button; no member may be touched
    // after that.
    const juce::Component::SafePointer<Button> self(this);
    Button::SetToggleState(on);
    if (self != nullptr)
        WriteParameterFromState();
}

void ButtonControlled::WriteParameterFromState()
{
    const float shown = mToggleState ? mStateOnValue : mStateOffValue;
    // With on 1, off 0 and inversion, a button that is on writes 0, while the announcement at the
    // end still carries 1, the value of the shown state.
    const float target = mInvert ? (mToggleState ? mStateOffValue : mStateOnValue) : shown;
    IParameterController* controller = GetParameterController(0);
    // Leaves before BeginEdit, so an unchanged value causes neither an empty host gesture nor an
    // announcement.
    if (target == std::clamp(controller->GetValue(), 0.0f, 1.0f))
        return;
    controller->BeginEdit();
    SetActiveParamsValue(target, true);
    controller->EndEdit();
    mParameterValueChangedWithParamId(static_cast<int>(controller->mParamId), shown);
}

void ButtonControlled::UpdateViewFromModel(ParamId)
{
    IParameterController* controller = GetParameterController(0);
    const float value = std::clamp(controller->GetValue(), 0.0f, 1.0f);
    bool on = value > 0.0f;
    if (controller->IsDiscrete())
    {
        const int items = controller->GetNbItems();
        // Items are compared instead of raw values: with 3 items and an on value of 0.5 (item 1),
        // a parameter at 0.6 is on and one at 1.0 (item 2) is off.
        on = ItemIndex(value, items) == ItemIndex(mStateOnValue, items);
    }
    if (on != mToggleState)
        mParameterValueChanged(static_cast<double>(value));
    if (mInvert)
        on = !on;
    if (on)
        Button::SetToggleState(true);
    else
        mResetTimer.Start();
}

void ButtonControlled::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled() || PressTakenByMidiLearn(*this, event))
        return;
    const juce::Component::SafePointer<Button> self(this);
    Button::mouseDown(event);
    // If the parameter already holds the value by now, this call returns without a second gesture.
    if (self != nullptr && mClickOnMouseDown)
        WriteParameterFromState();
}

void ButtonControlled::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled() || FindMidiAssignable(0)->IsMidiAssignable())
        return;
    const juce::Component::SafePointer<Button> self(this);
    Button::mouseUp(event);
    // A toggle that acts on the press was already written in mouseDown. A momentary button with
    // mClickOnMouseDown writes on both press and release.
    if (self != nullptr && !(mIsToggle && mClickOnMouseDown))
        WriteParameterFromState();
}

void ButtonControlled::UpdateAfterChildrenLoading()
{
    Button::UpdateAfterChildrenLoading();
    // Create stores the state values and the reset time without refreshing afterwards; this call
    // brings the view in line with them.
    UpdateViewFromModel(0);
}

void ButtonControlled::PaintComponent(juce::Graphics& g)
{
    Button::PaintComponent(g);
    PaintButtonLearnOverlay(*this, *this, g);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
