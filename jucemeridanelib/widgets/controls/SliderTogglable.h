#pragma once
// A slider under a button of its size: while the button is off it covers the slider; a press on
// it switches it on and reveals the slider, which then drags as any slider; a click on the
// slider without a drag switches the button off and covers the slider again. No element builds
// it; other widgets make it in code with a button that triggers on mouse down.
//
// The slider owns the button (a child of it at its top-left corner, listened to as
// "<name>_Listener"). The button must have the slider's size when it is given (a new slider has
// none, so the button has none either); whoever sizes the slider afterwards sizes the button
// with it.
//
// Message thread only.

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/Slider.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"

namespace Meridane {
namespace JuceMeridaneLib {

class SliderTogglable : public Slider, public DeclarativeUI::ISmartComponentListener
{
public:
    // Takes the button. Throws "Button cannot be null", "Button should be triggered on mouse
    // down for the slidertogglable", "Slider and Button should have the same width" or "... same
    // height".
    SliderTogglable(const std::string& name, const SliderAttributes& attributes,
                    DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId,
                    Button* button);
    ~SliderTogglable() override;

    Button* GetButton() const { return mButton; }
    bool IsOn() const { return mButton->GetToggleState(); }

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void PaintComponent(juce::Graphics& g) override;

    // The button's events, handled as the slider's own.
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentMouseDrag(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    // Ends the gesture that a press on the button began (the slider itself hears no release
    // then); the button stays on.
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;

    void onSmartComponentMouseEnter(DeclarativeUI::SmartComponent* component,
                                    const juce::MouseEvent& event) override;
    void onSmartComponentMouseExit(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;

private:
    Button* mButton;
    bool mClickedWithoutDrag = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
