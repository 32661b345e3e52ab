#pragma once
// A slider bound to two parameters that edits one at a time, built for "double_knob" and
// "double_fader": a plain gesture edits the first; a gesture started with Shift or the right
// button edits the second, and the display returns to the first on release. Fine-tuning needs
// Ctrl (the right button alone does not fine-tune here). A double click resets both, except
// while either is in a MIDI-learn state. It is painted as a Slider showing the parameter it
// edits.
//
// Message thread only.

#include "jucemeridanelib/widgets/controls/Slider.h"

namespace Meridane {
namespace JuceMeridaneLib {

class DoubleSlider : public Slider
{
public:
    DoubleSlider(const std::string& name, const SliderAttributes& attributes,
                 DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId);

    // The factory of "double_knob" and "double_fader" (messages say "for double slider").
    static DoubleSlider* Create(XmlNode* node, const std::string& name,
                                DeclarativeUI::UIBuilder& builder);

    // Makes parameter 0 or 1 the one edited and shown; throws "The slider attribute
    // discrete-value-offset can be used only for discrete parameters." for a continuous one
    // with an offset.
    void SelectParam(int index);

    float GetDragSensitivity(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
