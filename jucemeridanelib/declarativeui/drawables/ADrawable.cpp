/*
 * Draws a box with background, border and text, and reads its look from XML attributes. Positions
 * and sizes are kept as fractions of the parent bounds, or of the drawing area, so that the
 * drawable follows a resize without being read again. Pixel sizes given before there is a width
 * wait in the same fields and are turned into fractions by SetSize or SetRelBounds. The attribute
 * reader therefore sets the bounds first, then text, font, layout and border. Painting turns the
 * fractions back into pixels, and GetDrawnText reports the text as PaintText would draw it.
 */
#include "jucemeridanelib/declarativeui/drawables/ADrawable.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AFont.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::UIBuilderUtils::Evaluate;
using DeclarativeUI::UIBuilderUtils::EvaluateInt;
using DeclarativeUI::UIBuilderUtils::GetAttribute;

namespace {

constexpr float kDefaultFontHeight = 15.0f;

// A linear gradient between two points, or the end colour alone when the points coincide (the
// fade then happens over no distance, and a gradient of zero length is undefined).
void SetLinearFill(juce::Graphics& g, juce::Colour from, juce::Point<float> fromPoint,
                   juce::Colour to, juce::Point<float> toPoint)
{
    if (fromPoint.getDistanceFrom(toPoint) < 1.0e-4f)
        g.setColour(to);
    else
        g.setGradientFill(juce::ColourGradient(from, fromPoint, to, toPoint, false));
}

// Reads the text as the C library's strtol in base 0 would; true when it begins with a number.
bool ReadLeadingNumber(const std::string& text, long& value)
{
    // Base 0 accepts prefixes: "0x10" reads as 16, "010" as 8, and "12ab" as 12 with the rest
    // ignored. Text such as "tl" leaves end at begin, which is how callers tell letters from
    // numbers.
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtol(begin, &end, 0);
    return end != begin;
}

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\".";
}

// pixels / extent; 0 while there is no extent.
float FractionOf(int pixels, int extent)
{
    return extent != 0 ? static_cast<float>(pixels) / static_cast<float>(extent) : 0.0f;
}

float FiniteOrZero(float value)
{
    // A NaN or infinite angle would spoil the whole transform in PaintText; zero simply means no
    // rotation.
    return std::isfinite(value) ? value : 0.0f;
}

}  // namespace

ADrawable::ADrawable(std::string name)
    : IDrawable(std::move(name)),
      mFont(kDefaultFontHeight),
      mTextColour(CSingleton<AColour>::GetInstance()->GetColour("sc-default-text"))
{
}

float ADrawable::DrawingWidth() const
{
    // Bounds 200 wide with a width fraction of 0.5 give 100 pixels. The result is 0 while either
    // is 0, so callers test it before dividing.
    return static_cast<float>(GetBoundsWidth()) * mRelW;
}

float ADrawable::DrawingHeight() const
{
    return static_cast<float>(GetBoundsHeight()) * mRelH;
}

juce::Rectangle<float> ADrawable::GetDrawingArea() const
{
    const float w = static_cast<float>(GetBoundsWidth());
    const float h = static_cast<float>(GetBoundsHeight());
    return {w * mRelX, h * mRelY, w * mRelW, h * mRelH};
}

void ADrawable::SetSize(int w, int h)
{
    // Read before the base class stores the new size, since the corner conversion below needs to
    // know that there was no width.
    const int oldWidth = GetBoundsWidth();
    IDrawable::SetSize(w, h);
    // A negative ratio means that the font's share of the height is not known yet. It is fixed at
    // the first size that gives the area a height, and later resizes leave it alone.
    if (mFontHeightRatio < 0.0f && w > 0 && h > 0 && DrawingHeight() > 0.0f)
        mFontHeightRatio = mFont.getHeight() / DrawingHeight();
    // Without a width the corner size was held in pixels. The first width turns it into a
    // fraction: 8 pixels in a drawing width of 200 become 0.04. The oldWidth test keeps ordinary
    // resizes from dividing again.
    if (mCornerSizeRatio > 0.0f && w > 0 && oldWidth == 0 && mRelW > 0.0f)
        mCornerSizeRatio /= DrawingWidth();
    if (mBorderThicknessInPixels && DrawingWidth() > 0.0f)
    {
        // The pending pixel thickness becomes a fraction, 4 pixels of 200 being 0.02, and clearing
        // the flag prevents a second division.
        mBorderThicknessRatio /= DrawingWidth();
        mBorderThicknessInPixels = false;
    }
}

void ADrawable::SetRelBounds(int x, int y, int w, int h)
{
    // The scales below divide by both bounds, so a size must have been set first.
    if (GetBoundsWidth() == 0 || GetBoundsHeight() == 0)
        DUI_THROW_AT_FUNCTION("Parent Bounds should be defined before parsing the line");
    // Saved because the corner step needs the old width fraction after mRelW has been overwritten.
    const float oldRelW = mRelW;
    const float xScale = 1.0f / static_cast<float>(GetBoundsWidth());
    const float yScale = 1.0f / static_cast<float>(GetBoundsHeight());
    mRelX = static_cast<float>(x) * xScale;
    mRelY = static_cast<float>(y) * yScale;
    mRelW = static_cast<float>(w) * xScale;
    mRelH = static_cast<float>(h) * yScale;
    // An empty area has no font height fraction yet; it is computed once the area has a height.
    mFontHeightRatio = h > 0 ? mFont.getHeight() / static_cast<float>(h) : -1.0f;
    // The corner radius keeps its size in pixels.
    if (w > 0)
    {
        // With bounds 200 wide, a width fraction going from 0.5 to 0.25 turns a corner ratio of
        // 0.04 into 0.08: 4 pixels before and after. If there was no earlier width fraction, the
        // value is still in pixels and is divided by w instead.
        if (oldRelW > 0.0f)
            mCornerSizeRatio = oldRelW * mCornerSizeRatio / mRelW;
        else
            mCornerSizeRatio = mCornerSizeRatio / static_cast<float>(w);
    }
    // Must follow the assignment of mRelW, from which DrawingWidth is computed.
    if (mBorderThicknessInPixels && DrawingWidth() > 0.0f)
    {
        mBorderThicknessRatio /= DrawingWidth();
        mBorderThicknessInPixels = false;
    }
}

void ADrawable::Paint(juce::Graphics& g)
{
    // Order matters: the border is drawn over the fill and the text over both. Passing kNoColour
    // keeps the drawable's own background colour.
    PaintBackground(g, false, kNoColour);
    PaintBorder(g);
    PaintText(g);
}

void ADrawable::ReloadSkin(const std::string& skinName)
{
    // Only a colour chosen by style name follows the skin; one set directly through SetTextColour
    // stays as it is when no style is set.
    if (!mTextColourStyle.empty())
        SetTextColour(
            CSingleton<AColour>::GetInstance()->GetFontStyleColour(skinName, mTextColourStyle));
}

void ADrawable::SetTextColour(juce::Colour colour)
{
    mTextColour = colour;
}

void ADrawable::SetFont(const juce::Font& font)
{
    mFont = font;
    // Remembers the height as a share of the drawing area, 15 in 60 being 0.25, for GetFont to
    // scale by. Without a height the earlier ratio stays.
    if (GetBoundsHeight() > 0 && DrawingHeight() > 0.0f)
        mFontHeightRatio = mFont.getHeight() / DrawingHeight();
}

juce::Font ADrawable::GetFont() const
{
    // With a share of 0.25 and an area grown to 120, the font comes back 30 high. Otherwise, or
    // while the ratio is still negative, the font keeps the height it was set with.
    if (mResizeFont && mFontHeightRatio >= 0.0f)
        return mFont.withHeight(DrawingHeight() * mFontHeightRatio);
    return mFont;
}

void ADrawable::SetGradient(bool on, bool down, juce::Colour colour, float size)
{
    mGradient = on;
    mGradientDown = down;
    mGradientColour = colour;
    mGradientSize = size;
}

void ADrawable::SetBorderThickness(float pixels)
{
    // The one field holds either pixels or a fraction, and this flag says which. Any code that
    // writes the ratio must keep the flag in step. The negated test also counts a NaN width as no
    // width.
    mBorderThicknessInPixels = !(DrawingWidth() > 0.0f);
    mBorderThicknessRatio = mBorderThicknessInPixels ? pixels : pixels / DrawingWidth();
}

float ADrawable::GetBorderThickness() const
{
    // A border that is switched off has thickness 0, whatever value is stored.
    if (!mBorder)
        return 0.0f;
    const float pixels =
        mBorderThicknessInPixels ? mBorderThicknessRatio : DrawingWidth() * mBorderThicknessRatio;
    // A border that is on never gets thinner than one pixel: 0.02 of a width of 20 would be 0.4
    // and is raised to 1.
    return std::max(pixels, 1.0f);
}

void ADrawable::SetRoundedCornersSize(float pixels)
{
    // No flag records the unit here. It follows from whether there is a width, so this condition
    // must stay the same as the one in CornerRadius.
    mCornerSizeRatio = (GetBoundsWidth() > 0 && mRelW > 0.0f) ? pixels / DrawingWidth() : pixels;
}

float ADrawable::GetRoundedCornersSize() const
{
    return CornerRadius();
}

float ADrawable::CornerRadius() const
{
    // Without a width the stored value is still in pixels and is returned as it is. With one, 0.04
    // of 200 gives a radius of 8.
    return (GetBoundsWidth() > 0 && mRelW > 0.0f) ? DrawingWidth() * mCornerSizeRatio
                                                  : mCornerSizeRatio;
}

void ADrawable::SetTextColourStyle(const std::string& style, const std::string& skinName)
{
    // Stored before the reload, which reads it to look up the colour in the given skin.
    mTextColourStyle = style;
    ReloadSkin(skinName);
}

void ADrawable::SetTextMultiline(bool on)
{
    // Multiline and fitted exclude each other, so switching one on clears the other. Switching one
    // off does not bring the other back.
    mMultiline = on;
    if (on)
        mFitted = false;
}

void ADrawable::SetTextFitted(bool on, int maximumLines)
{
    mFitted = on;
    // A negative count means that none was given and keeps the earlier limit.
    if (maximumLines >= 0)
        mFittedMaxLines = maximumLines;
    if (on)
        mMultiline = false;
}

void ADrawable::SetTextLeft(int pixels)
{
    // Stored as a fraction of the whole bounds, not of the drawing area: 50 pixels in bounds 200
    // wide become 0.25. The position is an offset, to which GetTextLeft adds that of the drawing
    // area.
    mTextX = FractionOf(pixels, GetBoundsWidth());
}

void ADrawable::SetTextTop(int pixels)
{
    mTextY = FractionOf(pixels, GetBoundsHeight());
}

void ADrawable::SetTextWidth(int pixels)
{
    mTextW = FractionOf(pixels, GetBoundsWidth());
}

void ADrawable::SetTextHeight(int pixels)
{
    mTextH = FractionOf(pixels, GetBoundsHeight());
}

int ADrawable::GetTextLeft() const
{
    // An area starting at 0.25 with a text offset of 0.25 puts the text at 100 in bounds 200 wide.
    // Fractions of a pixel are cut off, not rounded.
    return static_cast<int>((mRelX + mTextX) * static_cast<float>(GetBoundsWidth()));
}

int ADrawable::GetTextTopOffset() const
{
    return static_cast<int>((mRelY + mTextY) * static_cast<float>(GetBoundsHeight()));
}

int ADrawable::GetTextWidth() const
{
    if (mTextW > 0.0f)
        return static_cast<int>(mTextW * static_cast<float>(GetBoundsWidth()) * mRelW);
    return static_cast<int>(DrawingWidth() - static_cast<float>(GetTextLeft()));
}

int ADrawable::GetTextHeight() const
{
    if (mTextH > 0.0f)
        return static_cast<int>(mTextH * static_cast<float>(GetBoundsHeight()) * mRelH);
    return static_cast<int>(DrawingHeight() - static_cast<float>(GetTextTopOffset()));
}

juce::Colour ADrawable::SafeParseHexColour(const std::string& text)
{
    return AColour::SafeParseHexColour(text);
}

// ---------------------------------------------------------------------------------------------
// Attribute parsers

int ADrawable::GetCornerFromAttribute(const std::string& text, const std::string& elementName)
{
    long number = 0;
    // Numbers are tried first: 1 rounds all corners, and any other number leaves them square. Only
    // text that does not begin with a number is read as letters.
    if (ReadLeadingNumber(text, number))
        return number == 1 ? kAllCorners : 0;
    // Letters come singly or in pairs; an empty attribute is an error, not a default.
    if (text.empty() || text.size() > 2)
        DUI_THROW_AT_FUNCTION("Bad corner flag for drawable " + elementName + ": " + Quoted(text));
    int flags = 0;
    for (const char c : text)
    {
        switch (c)
        {
        case 't':
        case 'T':
            // The letters add up, so their order does not matter and a repeated letter changes
            // nothing. AddShape decides which corners the combined flags round.
            flags |= kCornerTop;
            break;
        case 'b':
        case 'B':
            flags |= kCornerBottom;
            break;
        case 'l':
        case 'L':
            flags |= kCornerLeft;
            break;
        case 'r':
        case 'R':
            flags |= kCornerRight;
            break;
        case 'a':
        case 'A':
            flags |= kAllCorners;
            break;
        default:
            DUI_THROW_AT_FUNCTION("Unknown Corner flag '" + std::string(1, c) + "' for drawable " +
                                  elementName + ": " + Quoted(text));
        }
    }
    return flags;
}

juce::Justification ADrawable::GetJustificationFromAttribute(const std::string& text,
                                                             const std::string& drawableName)
{
    long number = 0;
    // A number is taken as JUCE's own justification flags without any check: "9" is left (1) plus
    // top (8).
    if (ReadLeadingNumber(text, number))
        return juce::Justification(static_cast<int>(number));
    if (text.empty() || text.size() > 2)
        DUI_THROW_AT_FUNCTION("Bad justification type for drawable " + drawableName + ": " +
                              Quoted(text));
    int flags = 0;
    // Counted apart from the flags, because a repeated letter such as "ll" sets the same bit twice
    // and could not be noticed from the flags alone.
    int horizontal = 0;
    int vertical = 0;
    for (const char c : text)
    {
        switch (c)
        {
        case 'l':
        case 'L':
            flags |= juce::Justification::left, ++horizontal;
            break;
        case 'r':
        case 'R':
            flags |= juce::Justification::right, ++horizontal;
            break;
        case 'j':
        case 'J':
            flags |= juce::Justification::horizontallyJustified, ++horizontal;
            break;
        case 't':
        case 'T':
            flags |= juce::Justification::top, ++vertical;
            break;
        case 'b':
        case 'B':
            flags |= juce::Justification::bottom, ++vertical;
            break;
        case 'c':
        case 'C':
            // Centring adds no flag here, because an axis left without a letter is centred after
            // the loop. So "c" and "cc" centre both ways, and "tc" is top and horizontally
            // centred.
            break;
        default:
            DUI_THROW_AT_FUNCTION("Unknown justification flag '" + std::string(1, c) +
                                  "' for drawable " + drawableName + ": " + Quoted(text));
        }
    }
    if (horizontal > 1)
        DUI_THROW_AT_FUNCTION("2 horizontal flags in justification type for drawable " +
                              drawableName + ": " + Quoted(text));
    if (vertical > 1)
        DUI_THROW_AT_FUNCTION("2 vertical flags in justification type for drawable " +
                              drawableName + ": " + Quoted(text));
    // Fills in the axis that was not named: "l" becomes left and vertically centred, "b" becomes
    // bottom and horizontally centred.
    if (horizontal == 0)
        flags |= juce::Justification::horizontallyCentred;
    if (vertical == 0)
        flags |= juce::Justification::verticallyCentred;
    return juce::Justification(flags);
}

// ---------------------------------------------------------------------------------------------
// Attribute reader

void ADrawable::GetDrawableAttribute(const XmlNode* element,
                                     const DeclarativeUI::UIBuilderContext& context,
                                     bool ownDrawable)
{
    CheckParentBounds();
    const XmlNode* style = DeclarativeUI::UIBuilderUtils::GetPredefinedStyle(
        element->first_attribute("predefined-style"), context.mPredefinedStyles);

    // The default is the whole of the parent bounds. With ownDrawable set, x, y, w and h are not
    // read here and the drawable fills its bounds.
    int bounds[4] = {0, 0, GetBoundsWidth(), GetBoundsHeight()};
    if (!ownDrawable)
    {
        const char* const names[4] = {"x", "y", "w", "h"};
        for (int i = 0; i < 4; ++i)
            if (const XmlAttribute* attribute = GetAttribute(names[i], element, style))
                bounds[i] = EvaluateInt(AttributeValue(*attribute), context);
    }
    // Must come before the other attributes, since text offsets, font height, border and corner
    // sizes are turned into fractions of sizes known only from here on.
    SetRelBounds(bounds[0], bounds[1], bounds[2], bounds[3]);

    const std::string elementName(element->name(), element->name_size());
    if (const XmlAttribute* colour = GetAttribute("bg-color", element, style))
        mBackgroundColour = AColour::GetColourFromAttribute(colour, context.mStringConstants);
    // Direction, colour and size count only when bg-gradient is present. Each one missing is reset
    // to its default instead of keeping an earlier value.
    if (const XmlAttribute* gradient = GetAttribute("bg-gradient", element, style))
    {
        mGradient = GetBoolAttribute(gradient, elementName);
        const XmlAttribute* down = GetAttribute("grad-down", element, style);
        mGradientDown = down != nullptr && GetBoolAttribute(down, elementName);
        const XmlAttribute* colour = GetAttribute("gradient-color", element, style);
        // A missing colour is meaningful: kNoColour makes PaintBackground draw a relief shaded
        // from the background colour instead of a fade.
        mGradientColour = colour != nullptr
                              ? AColour::GetColourFromAttribute(colour, context.mStringConstants)
                              : kNoColour;
        const XmlAttribute* size = GetAttribute("gradient-size", element, style);
        mGradientSize =
            size != nullptr ? static_cast<float>(Evaluate(AttributeValue(*size), context)) : 0.0f;
    }
    ReadTextAttributes(element, style, context);
    ReadFontAttributes(element, style, context);
    ReadLayoutAttributes(element, style, context);
    ReadBorderAttributes(element, style, context);
}

void ADrawable::ReadTextAttributes(const XmlNode* element, const XmlNode* style,
                                   const DeclarativeUI::UIBuilderContext& context)
{
    if (const XmlAttribute* text = GetAttribute("text", element, style))
    {
        mText =
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*text), context.mStringConstants);
        mJustification = kCentred;
    }
    if (GetAttribute("uppercase", element, style) != nullptr)
        mTextCase = 1;
    const XmlAttribute* justify = GetAttribute("text-justify", element, style);
    // Without the attribute the text is centred, even if another justification was set before.
    mJustification = justify != nullptr
                         ? GetJustificationFromAttribute(AttributeValue(*justify), mName).getFlags()
                         : kCentred;
    // Returns whether the attribute was there, so that an absent one leaves its stored fraction
    // untouched and the shared value is used only after it has been written.
    auto pixels = [&](const char* name, int& out) {
        const XmlAttribute* attribute = GetAttribute(name, element, style);
        if (attribute != nullptr)
            out = EvaluateInt(AttributeValue(*attribute), context);
        return attribute != nullptr;
    };
    int value = 0;
    if (pixels("text-x", value))
        SetTextLeft(value);
    if (pixels("text-w", value))
        SetTextWidth(value);
    if (pixels("text-y", value))
        SetTextTop(value);
    if (pixels("text-h", value))
        SetTextHeight(value);
}

void ADrawable::ReadFontAttributes(const XmlNode* element, const XmlNode* style,
                                   const DeclarativeUI::UIBuilderContext& context)
{
    const std::string elementName(element->name(), element->name_size());
    // The named font is installed first, so that the copy taken below starts from it and the size
    // and style attributes refine it.
    if (const XmlAttribute* font = GetAttribute("font", element, style))
        SetFont(CSingleton<AFont>::GetInstance()->GetFont(
            DeclarativeUI::ReplaceStringConstants(AttributeValue(*font),
                                                  context.mStringConstants)));
    juce::Font working = GetFont();
    if (const XmlAttribute* size = GetAttribute("fontsize", element, style))
        working = working.withHeight(static_cast<float>(Evaluate(AttributeValue(*size), context)));
    if (const XmlAttribute* bold = GetAttribute("bold", element, style))
    {
        if (GetBoolAttribute(bold, elementName))
        {
            // Requires a style named exactly "bold", in any letter case, so a font offering only
            // "Bold Italic" is refused. The error lists the styles that exist.
            const juce::StringArray styles = working.getAvailableStyles();
            bool available = false;
            for (const juce::String& name : styles)
                available = available || name.equalsIgnoreCase("bold");
            if (!available)
                DUI_THROW_AT_FUNCTION(
                    "Component: " + mName + ", bold type not available for the following font : " +
                    working.getTypefaceName().toStdString() +
                    juce::Font::getDefaultStyle().toStdString() + " Available: [" +
                    styles.joinIntoString(", ").toStdString() + "]");
            working = working.boldened();
        }
    }
    // Italic and underline are set either way, so a false value removes them from the base font.
    // Bold is only ever added.
    if (const XmlAttribute* italic = GetAttribute("italic", element, style))
        working.setItalic(GetBoolAttribute(italic, elementName));
    if (const XmlAttribute* underline = GetAttribute("underline", element, style))
        working.setUnderline(GetBoolAttribute(underline, elementName));
    if (const XmlAttribute* resize = GetAttribute("resize-font", element, style))
        mResizeFont = GetBoolAttribute(resize, elementName);
    // Stored once, after size and style are final, which also recomputes the height ratio used for
    // resizing.
    SetFont(working);
    if (const XmlAttribute* colour = GetAttribute("text-color", element, style))
        SetTextColour(AColour::GetColourFromAttribute(colour, context.mStringConstants));
    // Applied after text-color, so a style name wins when both are given, and it is this colour
    // that a later change of skin replaces.
    if (const XmlAttribute* colourStyle = GetAttribute("text-color-style", element, style))
        SetTextColourStyle(AttributeValue(*colourStyle), context.mSkin);
    if (const XmlAttribute* display = GetAttribute("text-display", element, style))
        mTextDisplay = GetBoolAttribute(display, elementName);
    // The attribute is in degrees: 90 becomes about 1.571 radians.
    if (const XmlAttribute* rotate = GetAttribute("text-rotate", element, style))
        mTextRotation = FiniteOrZero(ParseLenientReal(AttributeValue(*rotate)) * kDegreesToRadians);
}

void ADrawable::ReadLayoutAttributes(const XmlNode* element, const XmlNode* style,
                                     const DeclarativeUI::UIBuilderContext& context)
{
    const std::string elementName(element->name(), element->name_size());
    const XmlAttribute* multiline = GetAttribute("text-multiline", element, style);
    const XmlAttribute* fitted = GetAttribute("text-fitted", element, style);
    if (multiline != nullptr && fitted != nullptr && AttributeValue(*multiline) == "1" &&
        AttributeValue(*fitted) == "1")
        DUI_THROW_AT_FUNCTION("Component: " + mName + ", " + "text-multiline" + " and " +
                              "text-fitted" + " are exclusive.");
    if (multiline != nullptr)
    {
        SetTextMultiline(GetBoolAttribute(multiline, elementName));
        return;
    }
    if (fitted == nullptr)
        return;
    // Stays -1 when no limit is given, which SetTextFitted takes as keeping the current one.
    int maximumLines = -1;
    if (const XmlAttribute* lines = GetAttribute("fitted-max-lines", element, style))
        maximumLines = EvaluateInt(AttributeValue(*lines), context);
    SetTextFitted(GetBoolAttribute(fitted, elementName), maximumLines);
}

void ADrawable::ReadBorderAttributes(const XmlNode* element, const XmlNode* style,
                                     const DeclarativeUI::UIBuilderContext& context)
{
    const std::string elementName(element->name(), element->name_size());
    if (const XmlAttribute* border = GetAttribute("border", element, style))
        mBorder = GetBoolAttribute(border, elementName);
    // Giving a colour or a thickness switches the border on, even after border itself was read as
    // off.
    if (const XmlAttribute* colour = GetAttribute("border-color", element, style))
    {
        mBorder = true;
        mBorderColour = AColour::GetColourFromAttribute(colour, context.mStringConstants);
    }
    if (const XmlAttribute* thickness = GetAttribute("border-thickness", element, style))
    {
        mBorder = true;
        SetBorderThickness(static_cast<float>(Evaluate(AttributeValue(*thickness), context)));
    }
    else if (mBorder)
    {
        // A border without a stated thickness is one pixel now, but it is stored as a fraction and
        // so grows with the width.
        SetBorderThickness(1.0f);
    }
    const XmlAttribute* corners = GetAttribute("rounded-corners", element, style);
    if (corners != nullptr)
        mCornerFlags = GetCornerFromAttribute(AttributeValue(*corners), elementName);
    if (const XmlAttribute* size = GetAttribute("rounded-corners-size", element, style))
    {
        // A size alone means that all corners are rounded. When rounded-corners is present too,
        // its choice of corners stands.
        if (corners == nullptr)
            mCornerFlags = kAllCorners;
        SetRoundedCornersSize(static_cast<float>(Evaluate(AttributeValue(*size), context)));
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

void ADrawable::AddShape(juce::Path& path, juce::Rectangle<float> area, float radius) const
{
    // A corner is rounded when either of its two sides is flagged. So "t" rounds the two upper
    // corners, while "tl" rounds three and leaves only the lower right one square.
    path.addRoundedRectangle(area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius,
                             radius, (mCornerFlags & (kCornerTop | kCornerLeft)) != 0,
                             (mCornerFlags & (kCornerTop | kCornerRight)) != 0,
                             (mCornerFlags & (kCornerBottom | kCornerLeft)) != 0,
                             (mCornerFlags & (kCornerBottom | kCornerRight)) != 0);
}

void ADrawable::PaintBackground(juce::Graphics& g, bool pressed, juce::Colour overrideColour)
{
    const juce::Colour colour = overrideColour != kNoColour ? overrideColour : mBackgroundColour;
    // Returns before any gradient is considered, so a fully transparent colour paints nothing at
    // all.
    if (colour.getAlpha() == 0)
        return;
    // Restores the fill on every way out, including the early return for square corners.
    const juce::Graphics::ScopedSaveState state(g);
    const float radius = CornerRadius();
    const float drawingHeight = DrawingHeight();
    // A gradient without a colour of its own is a relief: the fill runs from a lighter shade at
    // the bottom to a darker one at the top, and a bevel is drawn around it.
    const bool relief = mGradient && mGradientColour == kNoColour;
    // The fade starts at the bottom and covers a share of the height. With size 0.25 and height
    // 100 it runs from y 100 up to y 75, with the plain background above. Size 0 makes both points
    // coincide, and SetLinearFill then uses the background alone.
    if (mGradient && !relief)
        SetLinearFill(g, mGradientColour, {0.0f, drawingHeight}, mBackgroundColour,
                      {0.0f, (1.0f - mGradientSize) * drawingHeight});
    else if (relief)
        SetLinearFill(g, colour.withMultipliedBrightness(1.1f), {0.0f, drawingHeight},
                      colour.withMultipliedBrightness(0.9f), {0.0f, 0.0f});
    else
        g.setColour(colour);

    // Square areas need no path; they return here, before the bevel.
    if (mCornerFlags == 0)
    {
        g.fillRect(GetDrawingArea());
        return;
    }
    // A repaint of a few pixels inside the rounded corners (a knob's mark moving on a section)
    // fills them alone, without rasterising the whole shape.
    const juce::Rectangle<int> clip = g.getClipBounds();
    // Shrinking every side by the radius and one pixel leaves out all the curves: an area of 100 x
    // 40 with radius 6 keeps x 7 to 93 and y 7 to 33. A clip inside that can be filled as a plain
    // rectangle.
    if (GetDrawingArea().reduced(radius + 1.0f).contains(clip.toFloat()))
        g.fillRect(clip);
    else
    {
        juce::Path shape;
        AddShape(shape, GetDrawingArea(), radius);
        g.fillPath(shape);
    }
    if (relief)
        PaintBevel(g, 0.0f, 0.0f, DrawingWidth(), drawingHeight, radius,
                   colour.withMultipliedBrightness(1.6f), colour.withMultipliedBrightness(0.75f),
                   mGradientDown || pressed);
}

void ADrawable::PaintBevel(juce::Graphics& g, float x, float y, float w, float h, float radius,
                           juce::Colour light, juce::Colour dark, bool down)
{
    // The bevel is as thick as the border. Strokes are centred on their path, so the path lies
    // half a thickness inside: with u 2 and a box from 0 to 100, left is 1 and right is 99.
    const float u = GetBorderThickness();
    const float left = x + u / 2.0f;
    const float top = y + u / 2.0f;
    const float right = left + (w - u);
    const float bottom = top + (h - u);
    // The path's radius shrinks by the same half thickness, 8 becoming 7 with u 2. The other two
    // limits stop opposite corners from overlapping in a small box.
    const float r = std::min({radius - u / 2.0f, (w - u) / 2.0f, (h - u) / 2.0f});
    // Places the control points of the corner curves. They lie 0.55 r from each end of the curve,
    // close to the usual 0.5523 for a quarter circle drawn as one cubic.
    const float c = 0.45f * r;
    // Swapping the two shades makes the same outline look pressed in instead of raised.
    const juce::Colour first = down ? dark : light;
    const juce::Colour second = down ? light : dark;

    // The outline is cut into four pieces. Top and right share one colour, bottom and left the
    // other, and the two corners between them are separate so that they can blend from one to the
    // other.
    juce::Path topRight;
    topRight.startNewSubPath(left + r, top);
    topRight.lineTo(right - r, top);
    topRight.cubicTo(right - c, top, right, top + c, right, top + r);
    topRight.lineTo(right, bottom - r);
    juce::Path bottomRightCorner;
    bottomRightCorner.startNewSubPath(right, bottom - r);
    bottomRightCorner.cubicTo(right, bottom - c, right - c, bottom, right - r, bottom);
    juce::Path bottomLeft;
    bottomLeft.startNewSubPath(right - r, bottom);
    bottomLeft.lineTo(left + r, bottom);
    bottomLeft.cubicTo(left + c, bottom, left, bottom - c, left, bottom - r);
    bottomLeft.lineTo(left, top + r);
    juce::Path topLeftCorner;
    topLeftCorner.startNewSubPath(left, top + r);
    topLeftCorner.cubicTo(left, top + c, left + c, top, left + r, top);

    // The pressed look adds an inner shadow: a sliver about one pixel wide along the top and right
    // edges casts it down and to the left, into the box. It is drawn before the strokes, which
    // then cover the edge itself.
    if (down)
    {
        juce::Path shadow;
        shadow.startNewSubPath(left + r + 1.0f, top);
        shadow.lineTo(right - r, top);
        shadow.cubicTo(right - c, top, right, top + c, right, top + r);
        shadow.lineTo(right, bottom - r - 1.0f);
        shadow.lineTo(right - 1.0f, bottom - r + 2.0f);
        shadow.lineTo(right - 1.0f, top + r + 1.0f);
        shadow.cubicTo(right - c - 1.0f, top + 1.0f, right - 1.0f, top + c + 1.0f, right - r - 1.0f,
                       top + 1.0f);
        shadow.lineTo(left + r - 2.0f, top + 1.0f);
        shadow.closeSubPath();
        juce::DropShadow(juce::Colours::black.withAlpha(0.5f), 2, {-1, 1}).drawForPath(g, shadow);
    }

    const juce::PathStrokeType stroke(u);
    g.setColour(first);
    g.strokePath(topRight, stroke);
    // The blend starts with the colour of the stroke ending here and finishes with that of the
    // next one, so no seam shows. The opposite corner does the reverse.
    SetLinearFill(g, first, {right, bottom - r}, second, {right - r, bottom});
    g.strokePath(bottomRightCorner, stroke);
    g.setColour(second);
    g.strokePath(bottomLeft, stroke);
    SetLinearFill(g, second, {left, top + r}, first, {left + r, top});
    g.strokePath(topLeftCorner, stroke);
}

void ADrawable::PaintBorder(juce::Graphics& g)
{
    const float thickness = GetBorderThickness();
    const juce::Graphics::ScopedSaveState state(g);
    if (!mBorder)
        return;
    const float radius = CornerRadius();
    const float w = static_cast<float>(GetBoundsWidth());
    const float h = static_cast<float>(GetBoundsHeight());
    // Moved in by half the thickness so that the stroke stays inside the area: 100 x 40 with
    // thickness 2 gives a path of 98 x 38 starting at 1,1. The lower limit of 0 covers areas
    // smaller than the stroke.
    const juce::Rectangle<float> area(w * mRelX + thickness / 2.0f, h * mRelY + thickness / 2.0f,
                                      std::max(DrawingWidth() - thickness, 0.0f),
                                      std::max(DrawingHeight() - thickness, 0.0f));
    // The outline lies within half its thickness of the area's edges, and within the radius of
    // them at the rounded corners: a repaint farther inside draws none of it.
    const float reach = thickness / 2.0f + (mCornerFlags != 0 ? radius : 0.0f) + 1.0f;
    // With thickness 2 and radius 6 the reach is 1 + 6 + 1 = 8, so a repaint at least 8 pixels
    // from every edge stops here.
    if (area.reduced(reach).contains(g.getClipBounds().toFloat()))
        return;
    juce::Path outline;
    if (mCornerFlags != 0)
        AddShape(outline, area, radius);
    else
        outline.addRectangle(area);
    g.setColour(mBorderColour);
    g.strokePath(outline, juce::PathStrokeType(thickness));
}

bool ADrawable::GetDrawnText(DrawnText& outText) const
{
    // The same test, font, letter case and box as in PaintText; the two must change together or
    // the report no longer matches the picture. On false, outText is left untouched.
    if (mText.empty() || !mTextDisplay)
        return false;
    const juce::Font font = GetFont();
    const juce::String text = Utf8ToJuceString(mTextCase == 1 ? AsciiUpperCase(mText) : mText);
    outText.mText = text.toStdString();
    outText.mFontHeight = font.getHeight();
    // The width of the whole text on a single line, which stays the answer for plain and multiline
    // text.
    outText.mWidth = font.getStringWidthFloat(text);
    outText.mBox =
        juce::Rectangle<int>(GetTextLeft(), GetTextTopOffset(), GetTextWidth(), GetTextHeight())
            .toFloat();
    outText.mWraps = mMultiline;
    if (mMultiline || !mFitted)
        return true;
    // Fitted text is squeezed, then broken into lines, then cut with an ellipsis: what is drawn
    // is the arrangement, and a cut text keeps its full width so that it is seen not to fit.
    juce::GlyphArrangement glyphs = ArrangeFittedText(font, text);
    juce::String drawn;
    // Gathers the characters that were really placed and the smallest glyph height among them.
    for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
    {
        const juce::PositionedGlyph& glyph = glyphs.getGlyph(i);
        if (!glyph.isWhitespace())
            drawn << juce::String::charToString(glyph.getCharacter());
        // The height of the type used, which a break into lines may have made smaller.
        outText.mFontHeight = std::min(outText.mFontHeight, glyph.getBottom() - glyph.getTop());
    }
    // Compared without whitespace, since breaking into lines may drop spaces. When all characters
    // are there, the width is that of the arranged block. A text cut with an ellipsis differs, so
    // it keeps the single-line width set above.
    if (drawn == text.removeCharacters(" \t\r\n") && glyphs.getNumGlyphs() > 0)
        outText.mWidth = glyphs.getBoundingBox(0, -1, true).getWidth();
    return true;
}

juce::GlyphArrangement ADrawable::ArrangeFittedText(const juce::Font& font,
                                                    const juce::String& text) const
{
    juce::GlyphArrangement glyphs;
    // Used for both measuring and painting, so that the two agree. The final 0 asks JUCE for its
    // default limit on how far glyphs may be squeezed.
    glyphs.addFittedText(font, text, static_cast<float>(GetTextLeft()),
                         static_cast<float>(GetTextTopOffset()), static_cast<float>(GetTextWidth()),
                         static_cast<float>(GetTextHeight()), juce::Justification(mJustification),
                         mFittedMaxLines, 0.0f);
    return glyphs;
}

void ADrawable::PaintText(juce::Graphics& g)
{
    if (mText.empty() || !mTextDisplay)
        return;
    // Undoes colour, font and above all the rotation, which would otherwise turn whatever is
    // painted next.
    const juce::Graphics::ScopedSaveState state(g);
    g.setColour(mTextColour);
    const juce::Font font = GetFont();
    g.setFont(font);
    const juce::String text = Utf8ToJuceString(mTextCase == 1 ? AsciiUpperCase(mText) : mText);
    const int x = GetTextLeft();
    const int y = GetTextTopOffset();
    const int w = GetTextWidth();
    const int h = GetTextHeight();
    // Turns the text about the middle of its box, with halves cut to whole pixels: a box at 10,20
    // of 101 x 30 turns about 60,35. It must precede the drawing calls, as a transform affects
    // only what follows.
    if (mTextRotation != 0.0f)
        g.addTransform(juce::AffineTransform::rotation(mTextRotation, static_cast<float>(x + w / 2),
                                                       static_cast<float>(y + h / 2)));
    const juce::Justification justification(mJustification);
    if (mMultiline)
    {
        juce::GlyphArrangement glyphs;
        // This call takes the baseline of the first line, not its top, hence the added ascent: top
        // 10 with ascent 12 gives 22. The height is not passed, so long text may run below the
        // box.
        glyphs.addJustifiedText(font, text, static_cast<float>(x),
                                static_cast<float>(y) + font.getAscent(), static_cast<float>(w),
                                justification);
        glyphs.draw(g);
    }
    else if (mFitted)
    {
        ArrangeFittedText(font, text).draw(g);
    }
    else
    {
        // The last argument turns the ellipsis off for plain single-line text, unlike the fitted
        // kind.
        g.drawText(text, x, y, w, h, justification, false);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
