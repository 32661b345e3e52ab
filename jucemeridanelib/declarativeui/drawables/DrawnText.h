#pragma once
// One text as a component draws it, for the checks that a skin can be read: the text in the
// case it is drawn in, the font height and the text's width in that font (both in pixels),
// the box the text is drawn into, and whether the text wraps inside that box (a wrapping text
// may be wider than its box). Components report their texts in their own coordinates
// (SmartComponent::AppendDrawnTexts); the builder's report (UIBuilder::ReportDrawnTexts) gives
// them in the root's, with the component's name.
//
// Message thread only, like the components that report them.

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

struct DrawnText
{
    std::string mComponent;
    std::string mText;
    float mFontHeight = 0.0f;
    float mWidth = 0.0f;
    juce::Rectangle<float> mBox;
    bool mWraps = false;

    // True when the text's width stays inside its box (wrapping texts always do).
    bool FitsWidth() const { return mWraps || mWidth <= mBox.getWidth() + 0.5f; }
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
