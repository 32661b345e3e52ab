#pragma once
// DebugToolbar: the developer strip of four momentary buttons, "Rebuild", "Save", "Load" and
// "Reset", that the plug-in's editor view places above the editor when the UI description
// declares "debugtoolbar" among its shared components (a developer variant of the skin, not the
// product's). It is built in code, 1000 x 36 pixels on a dark grey ground, the buttons 90 wide
// at x = 0, 100, 200 and 300. Clicks go to the listener given to the constructor, which tells
// the buttons apart by their names ("Rebuild Button", "Save Button", "Load Button",
// "Reset Button").
//
// The toolbar owns its buttons (registered children). Message thread only.

#include "jucemeridanelib/widgets/controls/Button.h"

#include <array>

namespace Meridane {
namespace JuceMeridaneLib {

class DebugToolbar : public DeclarativeUI::SmartComponent
{
public:
    static constexpr const char* kName = "Debug Toolbar";
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 36;
    static constexpr int kButtonWidth = 90;
    static constexpr int kButtonSpacing = 100;
    static constexpr juce::uint32 kBackgroundColour = 0xFF555555u;
    static constexpr juce::uint32 kButtonColour = 0xFF00008Bu;
    static constexpr juce::uint32 kButtonTextColour = 0xFFFFFFFFu;
    static constexpr int kAllCorners = 15;
    static constexpr float kCornerRadius = 5.0f;

    // The listener is not owned; it hears the buttons' clicks.
    explicit DebugToolbar(DeclarativeUI::ISmartComponentListener& listener);

    // The buttons, in order: rebuild, save, load, reset.
    Button& GetButton(int index) const { return *mButtons[static_cast<std::size_t>(index)]; }

private:
    std::array<Button*, 4> mButtons{};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
