#pragma once
// A straight line, optionally ending in an arrow head: the drawable of a "line" child of a
// component's "graphics" element.
//
//   <graphics>
//     <line title="divider" x1="0" x2="PW" y1="20" y2="20" line-color="FF808080"
//           line-thickness="2" arrow-width="8" arrow-length="6"/>
//   </graphics>
//
// End points and arrow size are read in pixels of the owner's size at build time and kept as
// fractions of it, so the line follows the component when it is resized; the thickness stays in
// pixels. Without "line-color" the line is transparent white, that is invisible. The arrow head
// is drawn only when both "arrow-width" and "arrow-length" are given.
//
// Owned by its component (SmartComponent::AddDrawable). Message thread only.

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/drawables/IDrawable.h"

#include "basictools/xml/XmlTools.h"

namespace Meridane {
namespace JuceMeridaneLib {

class DrawableLine : public IDrawable
{
public:
    explicit DrawableLine(std::string name);

    // Reads "x1", "x2", "y1", "y2" (required expressions, truncated to integers), "line-color",
    // "line-thickness" (a plain number; text that is no number gives 0), "arrow-width" and
    // "arrow-length" (integers), on the element or its "predefined-style". Needs a size first.
    // Throws the missing-size, missing-attribute, style, expression and colour errors; nothing
    // of the line is stored when one of the four points fails.
    void GetDrawableLineAttribute(const XmlNode* element,
                                  const DeclarativeUI::UIBuilderContext& context);

    // The end points in pixels of the current size (note the order x1, x2, y1, y2). Throws
    // "Parent Bounds should be defined before parsing the line" while the size is 0.
    void SetRelPoints(int x1, int x2, int y1, int y2);

    void Paint(juce::Graphics& g) override;

    juce::Line<float> GetLine() const;
    float GetThickness() const { return mThickness; }
    juce::Colour GetColour() const { return mColour; }
    bool HasArrow() const { return mArrow; }

private:
    float mX1 = 0.0f;
    float mX2 = 0.0f;
    float mY1 = 0.0f;
    float mY2 = 0.0f;
    float mThickness = 1.0f;
    juce::Colour mColour{0x00FFFFFFu};
    bool mArrow = false;
    float mArrowWidth = 0.0f;   // fraction of the width
    float mArrowLength = 0.0f;  // fraction of the height
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
