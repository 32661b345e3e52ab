/*
 * Builds a fixed strip of buttons in its constructor, each named, labelled and placed by its
 * position in the label list, and wires their clicks straight to an outside listener.
 */
#include "jucemeridanelib/widgets/windows/DebugToolbar.h"

namespace Meridane {
namespace JuceMeridaneLib {

DebugToolbar::DebugToolbar(DeclarativeUI::ISmartComponentListener& listener) : SmartComponent(kName)
{
    SetBackgroundColour(juce::Colour(kBackgroundColour));
    setSize(kWidth, kHeight);
    const char* const labels[] = {"Rebuild", "Save", "Load", "Reset"};
    // The loop is bounded by mButtons but also indexes labels, so both must keep the same length.
    for (std::size_t i = 0; i < mButtons.size(); ++i)
    {
        auto* button = new Button(std::string(labels[i]) + " Button", false);
        button->SetText(labels[i]);
        button->SetBackgroundColour(juce::Colour(kButtonColour));
        button->SetTextColour(juce::Colour(kButtonTextColour));
        button->setBounds(static_cast<int>(i) * kButtonSpacing, 0, kButtonWidth, kHeight);
        button->SetRoundedCorners(kAllCorners);
        button->SetRoundedCornersSize(kCornerRadius);
        button->AddListener(&listener);
        addAndMakeVisible(button);
        // Adding a JUCE child does not transfer ownership; this entry does, and mButtons keeps
        // plain pointers.
        AddChildComponentEntry(button);
        mButtons[i] = button;
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
