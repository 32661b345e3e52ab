#pragma once
// The look a UI description gives a component without images: a background (plain colour,
// vertical gradient, or a gradient with a bevelled relief), a border, rounded corners, and one
// text with its font, colour, box, justification, rotation and wrapping (one line, justified
// lines, or fitted into its box).
//
// Every SmartComponent is an ADrawable; the "drawable" children of a component's "graphics"
// element are further ADrawables that the component paints after its own text.
//
// Geometry is relative. The owner gives the size first (SetSize, the component's width W and
// height H); the attributes are then read once, in pixels, and kept as fractions of that size:
// the drawing area (rx, ry, rw, rh of W and H), the text box, the font height (of the drawing
// height), the border thickness and the corner radius (of the drawing width). Later sizes only
// change W and H, and the drawing follows. A font, corner radius or border thickness given
// while there is no size yet is kept in pixels and turned into a fraction at the first size;
// a zero extent never turns into an infinite or undefined fraction.
//
//   <label x="10" y="10" w="120" h="24" bg-color="FF202020" border-color="FF808080"
//          rounded-corners="tb" rounded-corners-size="4" text="Cutoff" text-justify="l"
//          font="texgyreadventor-regular.otf" fontsize="14" text-color="FFE0E0E0"/>
//
// Errors of the attribute reader are CExceptions located at the reading function; attributes
// read before the failing one keep their effect. Painting never throws.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/drawables/DrawnText.h"
#include "jucemeridanelib/declarativeui/drawables/IDrawable.h"

#include "basictools/xml/XmlTools.h"

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class ADrawable : public IDrawable
{
public:
    // Corner flags: which sides are rounded. A corner is rounded when one of its two sides is.
    static constexpr int kCornerTop = 1;
    static constexpr int kCornerBottom = 2;
    static constexpr int kCornerLeft = 4;
    static constexpr int kCornerRight = 8;
    static constexpr int kAllCorners = 15;
    // juce::Justification::centred.
    static constexpr int kCentred = 36;
    // Degrees to radians, in single precision.
    static constexpr float kDegreesToRadians = 0.017453292f;

    explicit ADrawable(std::string name);
    ~ADrawable() override = default;

    // Changes W and H; computes the font height fraction when it has none yet, and turns a
    // corner radius and border thickness given in pixels into fractions at the first size.
    void SetSize(int w, int h) override;
    // Background (not pressed, no override), border, text: how an extra drawable paints.
    void Paint(juce::Graphics& g) override;
    // With a text colour style: the style's colour in that skin becomes the text colour.
    // Throws the colour table's "This skin doesn't exist" / "This font style doesn't exist".
    void ReloadSkin(const std::string& skinName) override;
    virtual void SetTextColour(juce::Colour colour);
    virtual void SetFont(const juce::Font& font);

    // Reads the drawing attributes of an element (or of its "predefined-style"). With
    // `ownDrawable` the drawing area is the whole size (the element's x, y, w and h are the
    // component's bounds); otherwise "x", "y", "w", "h" are expressions within the owner,
    // defaulting to the whole size. Needs a size first (CheckParentBounds).
    void GetDrawableAttribute(const XmlNode* element,
                              const DeclarativeUI::UIBuilderContext& context, bool ownDrawable);

    // "rounded-corners": a number (1 gives all corners, any other number none) or one or two of
    // the letters t, b, l, r, a (any case). Throws "Bad corner flag for drawable " ... or
    // "Unknown Corner flag '" ... naming the element.
    static int GetCornerFromAttribute(const std::string& text, const std::string& elementName);
    // "text-justify": a number (raw juce::Justification flags) or one or two of l, r, j
    // (horizontal), t, b (vertical) and c (centred), any case; a missing direction is centred.
    // Throws the "Bad justification type", "Unknown justification flag", "2 horizontal flags"
    // and "2 vertical flags" errors naming the drawable.
    static juce::Justification GetJustificationFromAttribute(const std::string& text,
                                                             const std::string& drawableName);
    // A hexadecimal AARRGGBB text; transparent white (no colour) when it cannot be read.
    static juce::Colour SafeParseHexColour(const std::string& text);

    // The drawing area in pixels of the current size. Throws
    // "Parent Bounds should be defined before parsing the line" while W or H is 0.
    void SetRelBounds(int x, int y, int w, int h);

    // `overrideColour` other than transparent white replaces the background colour (hover).
    void PaintBackground(juce::Graphics& g, bool pressed, juce::Colour overrideColour);
    void PaintBorder(juce::Graphics& g);
    void PaintText(juce::Graphics& g);
    // The relief of a rounded button: four strokes in the light and dark colours (swapped when
    // down), with a small shadow inside the top-right edge when down.
    void PaintBevel(juce::Graphics& g, float x, float y, float w, float h, float radius,
                    juce::Colour light, juce::Colour dark, bool down);

    // The font at the current size (its height follows the drawing height with resize font).
    juce::Font GetFont() const;

    void SetBackgroundColour(juce::Colour colour) { mBackgroundColour = colour; }
    juce::Colour GetBackgroundColour() const { return mBackgroundColour; }
    void SetGradient(bool on, bool down, juce::Colour colour, float size);
    void SetBorderColour(juce::Colour colour) { mBorderColour = colour; }
    juce::Colour GetBorderColour() const { return mBorderColour; }
    void SetBorder(bool on) { mBorder = on; }
    bool HasBorder() const { return mBorder; }
    void SetBorderThickness(float pixels);
    // 0 without border, else at least 1 pixel.
    float GetBorderThickness() const;
    void SetRoundedCorners(int flags) { mCornerFlags = flags; }
    int GetRoundedCorners() const { return mCornerFlags; }
    void SetRoundedCornersSize(float pixels);
    float GetRoundedCornersSize() const;
    void SetText(const std::string& text) { mText = text; }
    const std::string& GetText() const { return mText; }
    juce::Colour GetTextColour() const { return mTextColour; }
    // Stores the style, then ReloadSkin with the skin (so it throws as ReloadSkin does).
    void SetTextColourStyle(const std::string& style, const std::string& skinName);
    void SetTextDisplay(bool on) { mTextDisplay = on; }
    bool IsTextDisplayed() const { return mTextDisplay; }
    // The text as PaintText draws it (in its case, font and box); false when nothing is drawn.
    bool GetDrawnText(DrawnText& outText) const;
    // The glyphs of fitted text in the text box: squeezed down to 70 % of their width, then
    // broken into lines, then cut with an ellipsis.
    juce::GlyphArrangement ArrangeFittedText(const juce::Font& font,
                                             const juce::String& text) const;
    void SetTextJustification(int flags) { mJustification = flags; }
    int GetTextJustification() const { return mJustification; }
    void SetResizeFont(bool on) { mResizeFont = on; }
    void SetTextMultiline(bool on);
    // The maximum is kept only when it is 0 or more.
    void SetTextFitted(bool on, int maximumLines);
    bool IsTextMultiline() const { return mMultiline; }
    bool IsTextFitted() const { return mFitted; }
    int GetFittedMaximumLines() const { return mFittedMaxLines; }
    void SetTextRotation(float radians) { mTextRotation = radians; }
    float GetTextRotation() const { return mTextRotation; }
    // 1: drawn in capitals.
    void SetTextCase(int textCase) { mTextCase = textCase; }
    int GetTextCase() const { return mTextCase; }
    void SetTextLeft(int pixels);
    void SetTextTop(int pixels);
    void SetTextWidth(int pixels);
    void SetTextHeight(int pixels);
    // The text box in pixels, for widgets that place an editor or a label over the text.
    int GetTextLeft() const;
    int GetTextTopOffset() const;
    int GetTextWidth() const;
    int GetTextHeight() const;
    void SetTooltip(const std::string& tooltip) { mTooltip = tooltip; }
    const std::string& GetTooltip() const { return mTooltip; }

    // The drawing area in pixels of the current size.
    juce::Rectangle<float> GetDrawingArea() const;
    float GetFontHeightRatio() const { return mFontHeightRatio; }

private:
    float DrawingWidth() const;
    float DrawingHeight() const;
    // The corner radius in pixels.
    float CornerRadius() const;
    // The rounded rectangle of `area` with the corner flags.
    void AddShape(juce::Path& path, juce::Rectangle<float> area, float radius) const;
    void ReadTextAttributes(const XmlNode* element, const XmlNode* style,
                            const DeclarativeUI::UIBuilderContext& context);
    void ReadFontAttributes(const XmlNode* element, const XmlNode* style,
                            const DeclarativeUI::UIBuilderContext& context);
    void ReadLayoutAttributes(const XmlNode* element, const XmlNode* style,
                              const DeclarativeUI::UIBuilderContext& context);
    void ReadBorderAttributes(const XmlNode* element, const XmlNode* style,
                              const DeclarativeUI::UIBuilderContext& context);

    juce::Font mFont;
    float mBorderThicknessRatio = 0.0f;
    // Set while the border thickness is still in pixels (given before a drawing width).
    bool mBorderThicknessInPixels = false;
    // A radius stored while the drawing width is 0 holds pixels.
    float mCornerSizeRatio = 0.0f;
    float mRelX = 0.0f;
    float mRelY = 0.0f;
    float mRelW = 1.0f;
    float mRelH = 1.0f;
    int mCornerFlags = 0;
    juce::Colour mBackgroundColour{0x00FFFFFFu};
    bool mGradient = false;
    bool mGradientDown = false;
    juce::Colour mGradientColour{0x00FFFFFFu};
    float mGradientSize = 0.0f;
    juce::Colour mBorderColour{0x00FFFFFFu};
    bool mBorder = false;
    bool mTextDisplay = true;
    std::string mTooltip;
    // Negative: not computed yet.
    float mFontHeightRatio = -1.0f;
    bool mResizeFont = true;
    int mJustification = kCentred;
    std::string mText;
    float mTextRotation = 0.0f;
    float mTextX = 0.0f;
    float mTextY = 0.0f;
    float mTextW = 0.0f;
    float mTextH = 0.0f;
    bool mMultiline = false;
    bool mFitted = false;
    int mFittedMaxLines = 1000;
    juce::Colour mTextColour;
    std::string mTextColourStyle;
    int mTextCase = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
