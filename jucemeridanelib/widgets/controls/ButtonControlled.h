#pragma once
// A button that shows and writes a parameter, built for "buttoncontrolled" and
// "icon-buttoncontrolled":
//
//   <buttoncontrolled title="Sync" param="SYNCHRO_OSC1" text="Sync" predefined-style="switch"/>
//   <buttoncontrolled title="Pink" param="ON_ROSE" state-on-value="1" state-off-value="0"/>
//
// The button is on while the parameter is above 0 (for a discrete parameter: while its item is
// the item of "state-on-value"); "invert" shows the opposite. Switching it (mouse, slots, tabbed
// groups) writes "state-on-value" or "state-off-value" (exchanged by "invert") within the host's
// begin and end edit, unless the parameter already holds that value. When the parameter goes
// off, the button goes off at once, or fades out over "automatic-reset-ms" (ButtonTimerReset).
// A press first offers the parameter to MIDI learn; in a learn state it changes nothing.
//
// Message thread only.

#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/ButtonTimerReset.h"

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

namespace Meridane {
namespace JuceMeridaneLib {

class ButtonControlled : public Button, public DeclarativeUI::IViewControlled
{
public:
    ButtonControlled(const std::string& name, bool isToggle,
                     DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId);
    ~ButtonControlled() override;

    // The factory of "buttoncontrolled" and "icon-buttoncontrolled". Throws the button's
    // attribute errors, "Can't find image for buttoncontrolled " + name, the binding's errors,
    // and the standard conversion errors of a bad "automatic-reset-ms".
    static ButtonControlled* Create(XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder);

    // The button's state change, then the parameter written from it.
    void SetToggleState(bool on) override;
    // Writes the value of the state unless the parameter holds it; announces it.
    void WriteParameterFromState();

    void SetInvert(bool invert) { mInvert = invert; }
    void SetStateValues(float on, float off)
    {
        mStateOnValue = on;
        mStateOffValue = off;
    }
    void SetAutomaticResetMs(int milliseconds);
    ButtonTimerReset& GetResetTimer() { return mResetTimer; }

    // ---- IViewControlled ---------------------------------------------------------------------
    void UpdateViewFromModel(ParamId id) override;

    // ---- Button and JUCE ---------------------------------------------------------------------
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;

private:
    ButtonTimerReset mResetTimer;
    int mAutomaticResetMs = 0;
    bool mInvert = false;
    float mStateOnValue = 1.0f;
    float mStateOffValue = 0.0f;
};

// Offers a press to MIDI learn (the right button asks to learn); true when the binding is in a
// learn state, where the press changes nothing.
bool PressTakenByMidiLearn(DeclarativeUI::IViewControlled& binding, const juce::MouseEvent& event);

// Paints a bound button's MIDI-learn overlay over its look (the whole area, or the state
// image's shape when it has transparent parts).
void PaintButtonLearnOverlay(Button& button, DeclarativeUI::IViewControlled& binding,
                             juce::Graphics& g);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
