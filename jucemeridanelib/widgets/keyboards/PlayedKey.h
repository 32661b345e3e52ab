#pragma once
// The key of the picture keyboards: a switch of its own parameter that never toggles itself on a
// click (its keyboard plays it) and shows itself down while the parameter is above 0. Writing a
// velocity sets the parameter to velocity / 127 within one gesture. A discrete parameter is
// refused: its upper half would read as off.
//
// A press is offered to MIDI learn first (the right button selects the key's parameter); while
// the key's parameter is in a learn state, its presses, drags and releases reach neither the
// keyboard nor any other listener, so nothing is played.
//
// Message thread only.

#include "jucemeridanelib/widgets/controls/ButtonControlled.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class PlayedKey : public ButtonControlled
{
public:
    int GetMidiNote() const { return mMidiNote; }
    // Writes velocity / 127 to the key's parameter within one gesture, with a log line
    // "<keyboard kind> key clicked, param:<name> velocity:<value>".
    void SetVelocity(int velocity);

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;

protected:
    // Throws "Do not use a discrete parameter for " + kind + " keys - ..." located at
    // `location` for a discrete parameter.
    PlayedKey(const std::string& name, int midiNote,
              DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId,
              const std::string& kind, const char* location);

private:
    int mMidiNote;
    std::string mKind;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
