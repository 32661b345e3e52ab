#pragma once
// FindButton: the button of a component (or of a component inside it) that shows a text, for the
// window tests that press the buttons of JUCE's own windows (its file chooser, its prompts).
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace TarnixTest {

inline juce::Button* FindButton(juce::Component& parent, const juce::String& text)
{
    for (juce::Component* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*>(child);
            button != nullptr && button->getButtonText() == text)
            return button;
        if (juce::Button* inside = FindButton(*child, text))
            return inside;
    }
    return nullptr;
}

}  // namespace TarnixTest
