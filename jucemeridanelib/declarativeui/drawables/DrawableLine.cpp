/*
 * Turns the attributes of a line element into end points, colour, thickness and arrow size, and
 * draws them with JUCE. Reading needs a non-zero size, because pixel values are divided by the
 * current width and height. Painting multiplies the stored fractions by whatever the size is then,
 * so a resize needs no second read. An optional attribute that is absent leaves its member as it
 * was.
 */
#include "jucemeridanelib/declarativeui/drawables/DrawableLine.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"

#include <cmath>
#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::UIBuilderUtils::Evaluate;
using DeclarativeUI::UIBuilderUtils::EvaluateInt;
using DeclarativeUI::UIBuilderUtils::GetAttribute;

DrawableLine::DrawableLine(std::string name) : IDrawable(std::move(name)) {}

void DrawableLine::GetDrawableLineAttribute(const XmlNode* element,
                                            const DeclarativeUI::UIBuilderContext& context)
{
    CheckParentBounds();
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(
        element->first_attribute("predefined-style"), context.mPredefinedStyles);
    const std::string location = DeclarativeUI::QualifiedFunctionName(__PRETTY_FUNCTION__);

    // The names stand in the parameter order of SetRelPoints, both x before both y, since the
    // values are passed on by index.
    int points[4] = {0, 0, 0, 0};
    const char* const names[4] = {"x1", "x2", "y1", "y2"};
    for (int i = 0; i < 4; ++i)
    {
        const XmlAttribute* attribute = GetAttribute(names[i], element, style);
        CheckRequiredAttribute(attribute, location.c_str(), __LINE__, names[i]);
        points[i] = EvaluateInt(AttributeValue(*attribute), context);
    }
    // Runs only once all four values are evaluated. It throws on a zero width or height, which
    // also protects the arrow divisions below. A colour error after this point leaves the new end
    // points in place.
    SetRelPoints(points[0], points[1], points[2], points[3]);

    if (const XmlAttribute* colour = GetAttribute("line-color", element, style))
        mColour = AColour::GetColourFromAttribute(colour, context.mStringConstants);
    if (const XmlAttribute* thickness = GetAttribute("line-thickness", element, style))
    {
        // "nan" and "inf" read as numbers; a stroke needs a finite width.
        const float value = ParseLenientReal(AttributeValue(*thickness));
        mThickness = std::isfinite(value) ? value : 0.0f;
    }
    const XmlAttribute* arrowWidth = GetAttribute("arrow-width", element, style);
    const XmlAttribute* arrowLength = GetAttribute("arrow-length", element, style);
    // One arrow attribute alone is ignored without an error. With a width of 200, an arrow-width
    // of 8 is kept as 0.04 and painted as 16 pixels once the width is 400.
    if (arrowWidth != nullptr && arrowLength != nullptr)
    {
        mArrow = true;
        mArrowWidth = static_cast<float>(ParseLenientInt(AttributeValue(*arrowWidth))) /
                      static_cast<float>(GetBoundsWidth());
        mArrowLength = static_cast<float>(ParseLenientInt(AttributeValue(*arrowLength))) /
                       static_cast<float>(GetBoundsHeight());
    }
}

void DrawableLine::SetRelPoints(int x1, int x2, int y1, int y2)
{
    if (GetBoundsWidth() == 0 || GetBoundsHeight() == 0)
        DUI_THROW_AT_FUNCTION("Parent Bounds should be defined before parsing the line");
    // With a width of 200, x1 = 50 becomes 0.25, and GetLine returns 75 for it at a width of 300.
    const float xScale = 1.0f / static_cast<float>(GetBoundsWidth());
    const float yScale = 1.0f / static_cast<float>(GetBoundsHeight());
    mX1 = static_cast<float>(x1) * xScale;
    mX2 = static_cast<float>(x2) * xScale;
    mY1 = static_cast<float>(y1) * yScale;
    mY2 = static_cast<float>(y2) * yScale;
}

juce::Line<float> DrawableLine::GetLine() const
{
    const float w = static_cast<float>(GetBoundsWidth());
    const float h = static_cast<float>(GetBoundsHeight());
    return {w * mX1, h * mY1, w * mX2, h * mY2};
}

void DrawableLine::Paint(juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState state(g);
    g.setColour(mColour);
    // The head sits at the x2, y2 end. Its length follows the component's height even when the
    // line is horizontal.
    if (mArrow)
        g.drawArrow(GetLine(), mThickness, static_cast<float>(GetBoundsWidth()) * mArrowWidth,
                    static_cast<float>(GetBoundsHeight()) * mArrowLength);
    else
        g.drawLine(GetLine(), mThickness);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
