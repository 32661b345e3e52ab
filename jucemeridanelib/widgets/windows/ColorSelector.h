#pragma once
// The developer's colour picker, opened by the shared component "color_selector" of a developer
// skin: a floating window ("Color Selector : <colour name>"; whoever shows it puts it on the
// desktop) with JUCE's colour picker over a list of named colours. Space shows the next colour, backspace the previous one (cycling).
// Every change rewrites "color.txt" in the user's desktop folder, one line per colour:
// "<name> : <aarrggbb>"; without a desktop folder nothing is written (logged). Signal
// "ColorChanged" (e_void_void) after every change; with a target component it is connected to
// the target's slot "UpdateOnColorChanged". Message thread only.

#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class SmartComponent;
}

class ColorSelector : public juce::DocumentWindow,
                      public DeclarativeUI::Signals,
                      public juce::ChangeListener
{
public:
    struct NamedColour
    {
        juce::Colour mColour;
        std::string mName;
    };
    static constexpr const char* kFileName = "color.txt";

    // Throws CException when the connection to the target's slot is refused.
    explicit ColorSelector(DeclarativeUI::SmartComponent* target);
    ~ColorSelector() override;

    void SetColors(const std::vector<NamedColour>& colours);
    void Show();
    void ShowCurrentColour();
    // The path written, "" when there is no desktop folder or the file cannot be written.
    std::string SaveColors();

    bool keyStateChanged(bool isKeyDown) override;
    void closeButtonPressed() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // Index moves as the keys do (tests).
    void Step(int delta);
    juce::ColourSelector& GetPicker() { return mPicker; }
    const std::vector<NamedColour>& GetColors() const { return mColours; }
    int GetCurrentIndex() const { return mCurrentIndex; }

private:
    juce::ColourSelector mPicker;
    std::vector<NamedColour> mColours;
    int mCurrentIndex = -1;
    DeclarativeUI::SignalVoidVoid mColorChanged;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
