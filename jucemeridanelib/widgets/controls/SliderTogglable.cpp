/*
 * Routes mouse input between a slider and the button laid over it, with the button's toggle state
 * as the one record of which of the two is in use. Events that land on the button arrive as
 * listener callbacks, are translated to the slider's coordinates and mostly run through the same
 * handlers as direct ones. The release is the exception: the two paths treat it differently.
 */
#include "jucemeridanelib/widgets/controls/SliderTogglable.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The button, checked before the slider is built around it.
Button* CheckedButton(Button* button, const SliderAttributes&)
{
    if (button == nullptr)
        WIDGET_THROW("SliderTogglable", "Button cannot be null");
    return button;
}

}  // namespace

SliderTogglable::SliderTogglable(const std::string& name, const SliderAttributes& attributes,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 ParamId paramId, Button* button)
    : Slider(name, attributes, generator, paramId),
      ISmartComponentListener(name + "_Listener"),
      mButton(CheckedButton(button, attributes))
{
    // The slider owns the button from here on, also when a check below fails.
    std::unique_ptr<Button> owned(button);
    if (!button->mClickOnMouseDown)
        WIDGET_THROW("SliderTogglable",
                     "Button should be triggered on mouse down for the slidertogglable");
    if (button->getWidth() != getWidth())
        WIDGET_THROW("SliderTogglable", "Slider and Button should have the same width");
    if (button->getHeight() != getHeight())
        WIDGET_THROW("SliderTogglable", "Slider and Button should have the same height");
    // Listening starts after the checks, so a button deleted by a failed check was not yet
    // registered here.
    button->AddListener(this);
    button->setBounds(0, 0, button->getWidth(), button->getHeight());
    addAndMakeVisible(owned.release());
}

SliderTogglable::~SliderTogglable()
{
    mButton->RemoveListener(this);
    removeChildComponent(mButton);
    delete mButton;
}

void SliderTogglable::PaintComponent(juce::Graphics& g)
{
    // Visibility is derived from the toggle state again at each paint, so a state set from
    // elsewhere is followed at the next repaint. While off, nothing of the slider is drawn.
    mButton->setVisible(!IsOn());
    if (IsOn())
        Slider::PaintComponent(g);
}

void SliderTogglable::mouseDown(const juce::MouseEvent& event)
{
    // Set on a press and cleared by a drag; mouseUp reads it to tell a plain click from the end of
    // a drag.
    mClickedWithoutDrag = true;
    mButton->setVisible(!IsOn());
    Slider::mouseDown(event);
}

void SliderTogglable::mouseDrag(const juce::MouseEvent& event)
{
    mClickedWithoutDrag = false;
    if (IsOn())
        Slider::mouseDrag(event);
}

void SliderTogglable::mouseUp(const juce::MouseEvent& event)
{
    if (IsOn() && mClickedWithoutDrag)
    {
        mButton->SetToggleState(false);
        mButton->setVisible(true);
    }
    Slider::mouseUp(event);
}

void SliderTogglable::onSmartComponentClicked(DeclarativeUI::SmartComponent*,
                                              const juce::MouseEvent& event)
{
    const juce::MouseEvent own = event.getEventRelativeTo(this);
    mouseDown(own);
    NotifyListeners([&](ISmartComponentListener* l) { l->onSmartComponentClicked(this, own); });
}

void SliderTogglable::onSmartComponentMouseUp(DeclarativeUI::SmartComponent*,
                                              const juce::MouseEvent&)
{
    if (!isEnabled())
        return;
    // mouseUp is not called here: after a press without a drag its click test would switch the
    // button straight off again.
    GetParameterController(0)->EndEdit();
    mResetTimer.Start();
}

void SliderTogglable::onSmartComponentMouseDrag(DeclarativeUI::SmartComponent*,
                                                const juce::MouseEvent& event)
{
    // Lets one gesture press the button and go on to move the slider beneath it.
    mouseDrag(event.getEventRelativeTo(this));
}

void SliderTogglable::onSmartComponentMouseEnter(DeclarativeUI::SmartComponent*,
                                                 const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event.getEventRelativeTo(this));
}

void SliderTogglable::onSmartComponentMouseExit(DeclarativeUI::SmartComponent*,
                                                const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event.getEventRelativeTo(this));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
