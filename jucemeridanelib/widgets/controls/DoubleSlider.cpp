/*
 * Lets one slider drive two parameters, one at a time. SelectParam makes one active, and the code
 * then reaches it through GetParameterController(0), so each controller call depends on the
 * selection made before it. A press with Shift or the right button switches to the second
 * parameter, the release ends the edit and returns to the first, and a double click resets both in
 * turn.
 */
#include "jucemeridanelib/widgets/controls/DoubleSlider.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

DoubleSlider::DoubleSlider(const std::string& name, const SliderAttributes& attributes,
                           DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId)
    : Slider(name, attributes, generator, paramId)
{
}

DoubleSlider* DoubleSlider::Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const SliderAttributes attributes = GetSliderAttribute(node, context);
    auto slider = std::make_unique<DoubleSlider>(name, attributes,
                                                 context.mParamControllerGenerator, params.mId);
    // The picture is loaded before the size is taken from it. Until release() hands the slider to
    // the caller, the unique_ptr deletes it if a step throws.
    slider->LoadPicture(attributes, "double slider", "DoubleSlider");
    slider->SetSizeFromImage(kImageName);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *slider);
    RecordParameterTooltip(context, params, *slider, *slider);
    slider->InitMidiAssignables(builder.GetMidiAssignmentManager(), slider.get());
    return slider.release();
}

// The two parameters may differ in kind, so mDiscreteCount is renewed at each switch: 5 for a
// parameter with 5 items, -1 for a continuous one. A non-zero discrete-value-offset combined with
// a continuous parameter throws, after the selection has already changed.
void DoubleSlider::SelectParam(int index)
{
    SelectParamIdx(index);
    IParameterController* controller = GetParameterController(0);
    if (controller->IsDiscrete())
        mDiscreteCount = controller->GetNbItems();
    else if (mDiscreteValueOffset != 0)
        WIDGET_THROW("DoubleSlider",
                     "The slider attribute discrete-value-offset can be used only "
                     "for discrete parameters.");
    else
        mDiscreteCount = -1;
}

// Only Ctrl leads to the base class's sensitivity. Shift alone keeps the default, because in this
// widget it picks the second parameter.
float DoubleSlider::GetDragSensitivity(const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown())
        return Slider::GetDragSensitivity(event);
    mFineModeActive = false;
    return kDefaultSensitivity;
}

void DoubleSlider::mouseDown(const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
    {
        // Order matters: this call reaches the parameter active on entry, and only then does the
        // second one take over.
        GetParameterController(0)->SelectForMidiLearn(true);
        SelectParam(1);
    }
    if (event.mods.isShiftDown())
    {
        // Here the switch comes first, so the second parameter receives the call, with true only
        // if the right button is down as well.
        SelectParam(1);
        GetParameterController(0)->SelectForMidiLearn(event.mods.isRightButtonDown());
    }
    Slider::mouseDown(event);
}

void DoubleSlider::mouseUp(const juce::MouseEvent& event)
{
    // The edit is ended before the selection goes back to 0; the other way round, EndEdit would
    // reach the first parameter after a drag of the second.
    if (isEnabled())
        GetParameterController(0)->EndEdit();
    SelectParam(0);
    SmartComponent::mouseUp(event);
}

void DoubleSlider::mouseDoubleClick(const juce::MouseEvent& event)
{
    // While either parameter is in a MIDI-learn state the double click belongs to the learn.
    for (int i = 0; i < GetNbParams(); ++i)
        if (FindMidiAssignable(GetParamIdFromIdx(i))->IsMidiAssignable())
        {
            SmartComponent::mouseDoubleClick(event);
            return;
        }
    // The first parameter is inside the press's gesture; the second gets a gesture of its own.
    SelectParam(0);
    ResetActiveParams(true);
    SelectParam(1);
    // Fetched after the switch, so it is the second parameter's controller; the same pointer then
    // opens and closes the gesture around the reset.
    IParameterController* second = GetParameterController(0);
    second->BeginEdit();
    ResetActiveParams(true);
    second->EndEdit();
    // Leaves the first parameter active again, the state an unmodified press starts from.
    SelectParam(0);
    SmartComponent::mouseDoubleClick(event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
