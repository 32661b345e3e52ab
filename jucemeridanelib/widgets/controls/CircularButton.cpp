/*
 * Turns a click into a move of the bound parameter by a fixed number of items. The mouse handlers
 * drive the pressed look through Button::SetToggleState, and one of the two calls Step, depending
 * on mClickOnMouseDown. Step reads the current item from the controller each time, so the button
 * keeps no position of its own that could drift from the parameter.
 */
#include "jucemeridanelib/widgets/controls/CircularButton.h"

#include "jucemeridanelib/widgets/controls/ButtonControlled.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

CircularButton::CircularButton(const std::string& name,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               ParamId paramId, int step)
    : Button(name, false), IViewControlled(generator, paramId, this), mStep(step)
{
}

CircularButton::~CircularButton()
{
    DisconnectIncomingConnections();
}

CircularButton* CircularButton::Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const ToggleAttributes toggle = GetToggleAttribute(node, context);
    int step = 1;
    // Taken from the node itself, not from a predefined style. Zero and negative values are
    // accepted.
    if (const XmlAttribute* stepAttribute = node->first_attribute("step"))
        step = ParseStrictInt(AttributeValue(*stepAttribute));
    auto button =
        std::make_unique<CircularButton>(name, context.mParamControllerGenerator, params.mId, step);
    button->LoadStateImages(toggle, "circularbutton", "CircularButton");
    button->ApplyStateColours(toggle, false);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *button);
    RecordParameterTooltip(context, params, *button, *button);
    button->InitMidiAssignables(builder.GetMidiAssignmentManager(), button.get());
    return button.release();
}

void CircularButton::Step()
{
    IParameterController* controller = GetParameterController(0);
    const int items = controller->GetNbItems();
    if (items < 1)
    {
        DUI_LOG_LOCATED(kLogParam, CLog::kError, "Parameter is not discrete for circular button");
        return;
    }
    const float value = std::clamp(controller->GetValue(), 0.0f, 1.0f);
    const int index = std::clamp(static_cast<int>(static_cast<float>(items) * value), 0, items - 1);
    // The second addition and modulo bring a negative remainder back into range. With 4 items,
    // step 1 from item 3 gives 0, and step -1 from item 0 gives -1, then 3.
    const int next = ((index + mStep) % items + items) % items;
    controller->BeginEdit();
    // Items are spread evenly over 0 to 1, so item 3 of 4 is written as 1.0. A single item would
    // divide by zero and is written as 0.
    SetActiveParamsValue(items == 1 ? 0.0f
                                    : static_cast<float>(next) / static_cast<float>(items - 1),
                         true);
    controller->EndEdit();
}

void CircularButton::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled() || PressTakenByMidiLearn(*this, event))
        return;
    const juce::Component::SafePointer<Button> self(this);
    Button::SetToggleState(true);
    if (self != nullptr && mClickOnMouseDown)
        Step();
    // Calls the SmartComponent handler instead of Button::mouseDown, since the look and the step
    // are already handled here. The pointer is tested again because Step may also lead to the
    // deletion of the button.
    if (self != nullptr)
        SmartComponent::mouseDown(event);
}

void CircularButton::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled() || FindMidiAssignable(0)->IsMidiAssignable())
        return;
    const juce::Component::SafePointer<Button> self(this);
    Button::SetToggleState(false);
    // The counterpart of the test in mouseDown, so a click steps once, either on the press or on
    // the release.
    if (self != nullptr && !mClickOnMouseDown)
        Step();
    if (self != nullptr)
        SmartComponent::mouseUp(event);
}

void CircularButton::PaintComponent(juce::Graphics& g)
{
    Button::PaintComponent(g);
    PaintButtonLearnOverlay(*this, *this, g);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
