// Slider: painting of the nine styles, the hit test.

#include "jucemeridanelib/widgets/controls/Slider.h"

#include "jucemeridanelib/declarativeui/drawables/Utf8Text.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Perceived brightness of a colour, 0 to 1.
float Brightness(juce::Colour c)
{
    const float r = c.getFloatRed();
    const float g = c.getFloatGreen();
    const float b = c.getFloatBlue();
    return std::sqrt(0.691f * r * r + 0.241f * g * g + 0.068f * b * b);
}

}  // namespace

// Copies pixel for pixel when the area lies on whole pixels, matches the image's size and the
// display scale is 1; otherwise the image is stretched. With fillAlpha the image serves as a mask
// filled with the current colour of g, which is how the tints are laid over a picture.
void Slider::DrawPicture(juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> area,
                         bool fillAlpha)
{
    const juce::Rectangle<int> whole = area.toNearestInt();
    if (whole.toFloat() != area || whole.getWidth() != image.getWidth() ||
        whole.getHeight() != image.getHeight() ||
        g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        g.drawImage(image, area, juce::RectanglePlacement::stretchToFit, fillAlpha);
        return;
    }
    // Only the part inside the clip is copied, and the source is shifted to match: a picture at x
    // = 10 with a clip starting at x = 30 is read from its column 20.
    const juce::Rectangle<int> shown = whole.getIntersection(g.getClipBounds());
    if (!shown.isEmpty())
        g.drawImage(image, shown.getX(), shown.getY(), shown.getWidth(), shown.getHeight(),
                    shown.getX() - whole.getX(), shown.getY() - whole.getY(), shown.getWidth(),
                    shown.getHeight(), fillAlpha);
}

juce::Image Slider::FrameImage(const std::string& imageName, int index)
{
    // With fewer than two frames there is one picture and the index is ignored. An unknown name
    // gives a null image, so callers test isValid.
    if (mImageCount >= 2)
        return GetImageEntry(imageName, index);
    juce::Image* image = GetImageByName(imageName);
    return image != nullptr ? *image : juce::Image();
}

bool Slider::IsHorizontal() const
{
    return mStyle == kHorizontalFader || mStyle == kHorizontalBar ||
           mStyle == kHorizontalFaderAndBar;
}

bool Slider::IsVertical() const
{
    return mStyle == kVerticalFader || mStyle == kVerticalBar || mStyle == kVerticalFaderAndBar;
}

juce::Colour Slider::GhostColour() const
{
    // A half transparent foreground, shifted a tenth towards black or white so that the ghost
    // stands out from the bar. The overlay raises the alpha to about 0.55, so what lies beneath
    // still shows through.
    const juce::Colour base = GetForegroundColour().withAlpha(0.5f);
    const juce::Colour tint =
        Brightness(base) >= 0.5f ? juce::Colours::black : juce::Colours::white;
    return base.overlaidWith(tint.withAlpha(0.1f));
}

void Slider::PaintComponent(juce::Graphics& g)
{
    const float position = GetKnobPosition();
    switch (mStyle)
    {
    case kRotaryKnob:
        DrawImageStrip(g, kImageName);
        break;
    case kVerticalFader:
    case kHorizontalFader:
        DrawFaderCursor(g, position);
        break;
    case kVerticalBar:
    case kVerticalFaderAndBar:
    case kHorizontalBar:
    case kHorizontalFaderAndBar:
        PaintBar(g, position);
        // The cursor is drawn after the bar so that it lies on top of it.
        if (mStyle == kVerticalFaderAndBar || mStyle == kHorizontalFaderAndBar)
            DrawFaderCursor(g, position);
        break;
    case kDraggableText:
        PaintText(g);
        break;
    case kDraggableIcon:
        PaintIcon(g, position);
        break;
    }
}

void Slider::DrawImageStrip(juce::Graphics& g, const std::string& imageName)
{
    const juce::Rectangle<int> bounds = getLocalBounds();
    const juce::Image frame = FrameImage(imageName, mFrameIndex);
    // Reached by faders without a usable picture too, since DrawFaderCursor hands over to this
    // method. The bar below is always vertical, whatever the style.
    if (!frame.isValid() || mImageCount < 1)
    {
        // A bar from the origin to the value, then the border and text of the drawable.
        const float value = GetKnobPosition();
        const float h = static_cast<float>(getHeight());
        const float edge = (1.0f - value) * h;
        // The origin is measured from the top here, while the value is measured from the bottom.
        // With a height of 100, an origin of 1 and a value of 0.25, the bar runs from 75 to 100.
        const float origin = mOrigin * h;
        const int top = static_cast<int>(std::min(edge, origin));
        const int bottom = static_cast<int>(std::max(edge, origin));
        // At least one pixel high, so a value lying on the origin still shows as a line.
        const juce::Rectangle<int> bar(0, top, getWidth(), std::max(1, bottom - top));
        g.setColour(GetBackgroundColour());
        g.fillRect(bar);
        const juce::Colour foreground = GetForegroundColour();
        if (foreground != kNoColour)
        {
            // With the background gradient on, the bar fades from the value's edge to nothing
            // at the origin.
            if (mBarGradient && static_cast<int>(edge) != static_cast<int>(origin))
                g.setGradientFill(juce::ColourGradient::vertical(foreground, edge,
                                                                 foreground.withAlpha(0.0f),
                                                                 origin));
            else
                g.setColour(foreground);
            g.fillRect(bar);
        }
        PaintBorder(g);
        // The qualified call picks the base drawing; Slider's own PaintText would paint a
        // background over the bar first.
        ADrawable::PaintText(g);
        return;
    }
    DrawPicture(g, frame, bounds.toFloat(), false);
    // No colour is set here: the mask is filled with whatever colour g holds after the call.
    if (FindMidiAssignable(0)->PaintMidiAssignState(g))
        DrawPicture(g, frame, bounds.toFloat(), true);
    // A negative ghost value means there is none to show.
    if (mShowGhost && mGhostValue >= 0.0f)
    {
        const juce::Image ghost = FrameImage(imageName, mGhostFrameIndex);
        if (ghost.isValid())
        {
            // Restores the opacity at the end of the block, so that the tints below are painted at
            // full strength.
            const juce::Graphics::ScopedSaveState state(g);
            g.setOpacity(0.5f);
            DrawPicture(g, ghost, bounds.toFloat(), false);
        }
    }
    // The tints are laid in the order hover, foreground, disabled, each through the frame's alpha,
    // so transparent parts of the picture stay untinted.
    if (isEnabled() && isMouseOver(false) && GetHoverColour().getAlpha() != 0)
    {
        g.setColour(GetHoverColour());
        DrawPicture(g, frame, bounds.toFloat(), true);
    }
    if (GetForegroundColour() != kNoColour)
    {
        g.setColour(GetForegroundColour());
        DrawPicture(g, frame, bounds.toFloat(), true);
    }
    if (!isEnabled() && mDisableColour.getAlpha() != 0)
    {
        g.setColour(mDisableColour);
        DrawPicture(g, frame, bounds.toFloat(), true);
    }
}

void Slider::DrawFaderCursor(juce::Graphics& g, float position)
{
    juce::Image* cursorImage = GetImageByName(kImageName);
    // A strip of frames already contains the cursor in each position, so nothing has to be moved
    // and the current frame is drawn whole.
    if (mImageCount > 0 || cursorImage == nullptr || !cursorImage->isValid())
    {
        DrawImageStrip(g, kImageName);
        return;
    }
    const int w = getWidth();
    const int h = getHeight();
    const int iw = cursorImage->getWidth();
    const int ih = cursorImage->getHeight();
    // Turns a position into the cursor's rectangle; the value and its ghost share it, so they line
    // up at equal positions.
    auto placeAt = [&](float p) {
        if (IsVertical())
        {
            // The picture is fitted to the slider's width and keeps its proportions. A 40 by 20
            // picture on a slider 20 wide and 110 high is drawn 10 high, which leaves 100 pixels
            // of travel: position 0.75 puts its top at 25.
            const int drawnHeight = iw > 0 ? ih * w / iw : 0;
            juce::Rectangle<int> area(0,
                                      static_cast<int>(static_cast<float>(h - drawnHeight) *
                                                       (1.0f - p)),
                                      w, drawnHeight);
            // Narrows the cursor by k pixels and moves it sideways by up to k along the travel, to
            // the right as the value rises for a positive shift and as it falls for a negative
            // one. A shift of 10 at a reference height of 100 becomes 20 at height 200, and
            // position 0.5 gives x = 10.
            if (mShiftPx != 0 && mReferenceHeight > 0)
            {
                const int k = std::abs(mShiftPx * h / mReferenceHeight);
                const float travel = mShiftPx > 0 ? p : 1.0f - p;
                area =
                    area.withWidth(w - k).withX(static_cast<int>(static_cast<float>(k) * travel));
            }
            return area;
        }
        // The same fit turned round: the height is filled and the width follows from it.
        const int drawnWidth = ih > 0 ? iw * h / ih : 0;
        return juce::Rectangle<int>(static_cast<int>(static_cast<float>(w - drawnWidth) * p), 0,
                                    drawnWidth, h);
    };
    const juce::Rectangle<int> area = placeAt(position);
    DrawPicture(g, *cursorImage, area.toFloat(), false);
    if (FindMidiAssignable(0)->PaintMidiAssignState(g))
        DrawPicture(g, *cursorImage, area.toFloat(), true);
    // A ghost at the value's own position would only darken the cursor, so it is left out.
    if (mShowGhost && mGhostValue >= 0.0f && mGhostValue != position)
    {
        const juce::Graphics::ScopedSaveState state(g);
        g.setOpacity(0.5f);
        DrawPicture(g, *cursorImage, placeAt(mGhostValue).toFloat(), false);
    }
    if (isEnabled() && isMouseOver(false) && GetHoverColour().getAlpha() != 0)
    {
        g.setColour(GetHoverColour());
        DrawPicture(g, *cursorImage, area.toFloat(), true);
    }
}

void Slider::PaintBar(juce::Graphics& g, float position)
{
    const int w = getWidth();
    const int h = getHeight();
    const bool vertical = IsVertical();
    const int across = vertical ? w : h;
    // Below 1, mInnerWidth is a share of the cross size, rounded up so that a thin bar keeps at
    // least one pixel: 0.3 of 25 gives 8, with an inset of 8. From 1 upwards the bar fills the
    // whole size.
    const int thickness =
        mInnerWidth < 1.0f ? static_cast<int>(std::ceil(static_cast<float>(across) * mInnerWidth))
                           : across;
    const int inset = (across - thickness) / 2;
    const juce::Rectangle<int> column = vertical ? juce::Rectangle<int>(inset, 0, thickness, h)
                                                 : juce::Rectangle<int>(0, inset, w, thickness);
    g.setColour(GetBackgroundColour());
    g.fillRect(column);

    juce::Rectangle<int> bar;
    const int valueX = static_cast<int>(static_cast<float>(w) * position);
    if (vertical)
    {
        const int length = static_cast<int>(static_cast<float>(h) * position);
        // A vertical bar grows from the bottom and takes no account of the origin.
        bar = {inset, h - length, thickness, length};
    }
    else
    {
        // A horizontal bar lies between the origin and the value, on either side. With a width of
        // 200, an origin of 0.5 and a position of 0.25 it starts at 50 and is 50 wide.
        const int from = static_cast<int>(static_cast<float>(w) * mOrigin);
        bar = {std::min(from, valueX), inset, std::abs(valueX - from), thickness};
    }
    juce::Image* image = GetImageByName(kImageName);
    // In the styles with a fader the same image name supplies the cursor, so their bar is filled
    // with plain colour.
    const bool imageBar = image != nullptr && image->isValid() &&
                          (mStyle == kVerticalBar || mStyle == kHorizontalBar);
    if (imageBar)
    {
        // Across, the picture runs from the left edge to the value whatever the origin.
        const juce::Rectangle<int> target =
            vertical ? bar : juce::Rectangle<int>(0, inset, valueX, thickness);
        DrawPicture(g, *image, target.toFloat(), false);
        if (FindMidiAssignable(0)->PaintMidiAssignState(g))
            DrawPicture(g, *image, target.toFloat(), true);
    }
    else
    {
        if (GetForegroundColour() != kNoColour)
        {
            g.setColour(GetForegroundColour());
            g.fillRect(bar);
        }
        if (FindMidiAssignable(0)->PaintMidiAssignState(g))
            g.fillRect(bar);
    }
    // The combined styles get their ghost from DrawFaderCursor, so only the plain bars draw one
    // here.
    const bool plainBar = mStyle == kVerticalBar || mStyle == kHorizontalBar;
    if (!(plainBar && mShowGhost && mGhostValue >= 0.0f && mGhostValue != position))
        return;
    g.setColour(GhostColour());
    if (vertical)
    {
        const int ghost = static_cast<int>(static_cast<float>(h) * mGhostValue);
        const int barTop = bar.getY();
        // A ghost above the bar fills only the gap between them; a lower one is painted over the
        // bar. With a height of 100 and a value of 0.4 the bar's top is 60: a ghost of 0.7 fills
        // 30 to 60, one of 0.2 fills 80 to 100.
        if (h - ghost < barTop)
            g.fillRect(inset, h - ghost, thickness, barTop - (h - ghost));
        else
            g.fillRect(inset, h - ghost, thickness, ghost);
    }
    else
    {
        const int ghost = static_cast<int>(static_cast<float>(w) * mGhostValue);
        const int length = bar.getRight();
        // The same choice across: with the origin at 0, a width of 200 and a value of 0.5, a ghost
        // of 0.75 fills 100 to 150.
        if (ghost < length)
            g.fillRect(0, inset, ghost, thickness);
        else
            g.fillRect(length, inset, ghost - length, thickness);
    }
}

void Slider::PaintText(juce::Graphics& g)
{
    PaintBackground(g, false, kNoColour);
    // Stepped sliders show the component's text, continuous ones the formatted value of parameter
    // 0.
    const std::string text = mDiscreteCount > 0 ? GetText() : GetParamValue(0);
    g.setColour(GetTextColour());
    g.setFont(GetFont());
    g.drawText(Utf8ToJuceString(text), getLocalBounds(),
               juce::Justification(GetTextJustification()), true);
    if (FindMidiAssignable(0)->PaintMidiAssignState(g))
        g.fillRect(getLocalBounds());
}

void Slider::PaintIcon(juce::Graphics& g, float position)
{
    const int w = getWidth();
    const int h = getHeight();
    const juce::Font font = GetFont();
    const int fontHeight = static_cast<int>(font.getHeight());
    // The value's height in the component, with position 1 at the top edge. The column runs from
    // here to the origin, which is measured from the top, so an origin of 1 is the bottom edge.
    const int top = static_cast<int>((1.0f - position) * static_cast<float>(h));
    const int origin = static_cast<int>(static_cast<float>(h) * mOrigin);
    g.setColour(GetBackgroundColour());
    g.fillRect(getLocalBounds());
    if (GetForegroundColour() != kNoColour)
    {
        const int thickness = mInnerWidth < 1.0f
                                  ? static_cast<int>(std::ceil(static_cast<float>(w) * mInnerWidth))
                                  : w;
        // Centred under the glyph, so that the column stays whole inside the component.
        g.setColour(GetForegroundColour());
        g.fillRect((w - thickness) / 2, std::min(top, origin), thickness,
                   std::max(1, std::abs(origin - top)));
    }
    g.setColour(GetTextColour());
    g.setFont(font);
    // The glyph's box is as wide as the shorter side, centred across, and its middle is set on the
    // value's height so that it rides the end of the column.
    const int box = std::min(w, h);
    g.drawText(Utf8ToJuceString(GetText()), (w - box) / 2, top - fontHeight / 2, box, fontHeight,
               juce::Justification(GetTextJustification()), false);
}

bool Slider::hitTest(int x, int y)
{
    // Other styles react over their whole area, as does a slider whose alpha test is turned off.
    if (mAlphaHitTestOff || !(mStyle == kRotaryKnob || mStyle == kVerticalFader))
        return true;
    const juce::Image frame = FrameImage(kImageName, mFrameIndex);
    // Without a picture there is no alpha to ask, so the whole area counts. The size test also
    // keeps the divisions below from dividing by zero.
    if (!frame.isValid() || getWidth() <= 0 || getHeight() <= 0)
        return true;
    // Scales the point to the frame's pixels, multiplying first so that integer division loses
    // little: x = 20 on a slider 50 wide with a frame 100 wide reads column 40.
    const int px = x * frame.getWidth() / getWidth();
    const int py = y * frame.getHeight() / getHeight();
    // Pixels fainter than kHitAlpha let the mouse through to what lies behind, so a round knob
    // does not react at its clear corners.
    return frame.getPixelAt(px, py).getAlpha() >= kHitAlpha;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
