/*
 * Routes the mouse of one key between MIDI learn and the component's listeners, and turns
 * velocities into parameter writes. A press is offered to learn before it reaches SmartComponent;
 * drag and release look at the learn state again, so a press that learn took is not followed by a
 * stray release. No mouse method here calls SetVelocity: playing is left to the owning keyboard.
 */
#include "jucemeridanelib/widgets/keyboards/PlayedKey.h"

#include "basictools/log/LogCategories.h"

namespace Meridane {
namespace JuceMeridaneLib {

PlayedKey::PlayedKey(const std::string& name, int midiNote,
                     DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId,
                     const std::string& kind, const char* location)
    : ButtonControlled(name, true, generator, paramId), mMidiNote(midiNote), mKind(kind)
{
    // No hover tint; the keyboard hears the press at once.
    SetHoverColour(juce::Colour(0x00FFFFFFu));
    mClickOnMouseDown = true;
    if (GetParameterController(0)->IsDiscrete())
        throw CException("Do not use a discrete parameter for " + kind +
                             " keys - it makes the top part of the keys inactive due to a "
                             "velocity < 0.5",
                         location, __LINE__);
}

void PlayedKey::SetVelocity(int velocity)
{
    // The velocity is not clamped here, so callers keep it within 0..127: 100 gives about 0.787,
    // and 0 lets the key go.
    const float value = static_cast<float>(velocity) * (1.0f / 127.0f);
    IParameterController* controller = GetParameterController(0);
    CSingleton<CLog>::GetInstance()->Log(kLogGuiEvent, CLog::kNotice, mKind,
                                         " key clicked, param:", controller->GetName(),
                                         " velocity:", value);
    controller->BeginEdit();
    SetActiveParamsValue(value, true);
    controller->EndEdit();
}

void PlayedKey::mouseDown(const juce::MouseEvent& event)
{
    if (PressTakenByMidiLearn(*this, event))
        return;
    // SmartComponent is named directly, past the button classes in between, because a click must
    // not toggle the parameter.
    SmartComponent::mouseDown(event);
}

void PlayedKey::mouseDrag(const juce::MouseEvent& event)
{
    if (FindMidiAssignable(0)->IsMidiAssignable())
        return;
    SmartComponent::mouseDrag(event);
}

void PlayedKey::mouseUp(const juce::MouseEvent& event)
{
    if (FindMidiAssignable(0)->IsMidiAssignable())
        return;
    SmartComponent::mouseUp(event);
}

void PlayedKey::mouseEnter(const juce::MouseEvent& event)
{
    Button::mouseEnter(event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
