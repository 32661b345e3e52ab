#pragma once
// Geometry shared by the envelope and curve editors' paints, built so that each paint fills few
// edge tables:
//  - AddSampledCurve: a curve sampled at every pixel column, keeping only the samples needed to
//    stay within a tolerance of it (a straight stretch becomes one segment);
//  - DashedGrid: a grid of the dashes of Graphics::drawDashedLine (lines one pixel thick), the
//    same pixels kept as rectangles and filled one by one;
//  - GlowLayer: the look-and-feel's glowing stroke of a curve kept in an image at the device
//    scale, drawn again only where a piece of the curve changed.
//
// Message thread only (painting).

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// Appends lineTo vertices for y = curveY(x) at x = from, from + 1, ... while x <= to, dropping
// the samples that lie within `tolerance` (vertically, in pixels) of the segment between the
// vertices kept around them. The first and last samples are always kept.
template <typename CurveY>
void AddSampledCurve(juce::Path& path, float from, float to, CurveY&& curveY,
                     float tolerance = 0.1f)
{
    if (from > to)
        return;
    juce::Point<float> anchor(from, curveY(from));
    path.lineTo(anchor);
    // The slopes from the anchor that keep every skipped sample within the tolerance.
    float low = -std::numeric_limits<float>::max();
    float high = std::numeric_limits<float>::max();
    juce::Point<float> previous = anchor;
    bool pending = false;
    for (float x = from + 1.0f; x <= to; x += 1.0f)
    {
        const juce::Point<float> sample(x, curveY(x));
        const float dx = sample.x - anchor.x;
        const float slope = (sample.y - anchor.y) / dx;
        if (pending && (slope < low || slope > high))
        {
            // The chord to this sample would leave a skipped one too far: keep the previous.
            path.lineTo(previous);
            anchor = previous;
            low = -std::numeric_limits<float>::max();
            high = std::numeric_limits<float>::max();
        }
        const float span = sample.x - anchor.x;
        low = std::max(low, (sample.y - tolerance - anchor.y) / span);
        high = std::min(high, (sample.y + tolerance - anchor.y) / span);
        previous = sample;
        pending = true;
    }
    if (pending)
        path.lineTo(previous);
}

// Calls dash(from, to) for each dash that Graphics::drawDashedLine draws along the line,
// starting with the first length (a dash).
template <typename Dash>
void ForEachDash(juce::Line<float> line, const float* dashLengths, int numDashLengths, Dash&& dash)
{
    const juce::Point<double> delta((line.getEnd() - line.getStart()).toDouble());
    const double totalLength = delta.getDistanceFromOrigin();
    if (totalLength < 0.1 || numDashLengths < 1)
        return;
    const double onePixel = 1.0 / totalLength;
    int n = 0;
    for (double alpha = 0.0; alpha < 1.0;)
    {
        if (dashLengths[n] <= 0.0f)
            return;
        const double lastAlpha = alpha;
        alpha += dashLengths[n] * onePixel;
        n = (n + 1) % numDashLengths;
        if ((n & 1) != 0)
            dash(line.getStart() + (delta * lastAlpha).toFloat(),
                 line.getStart() + (delta * juce::jmin(1.0, alpha)).toFloat());
    }
}

// A grid of one-pixel-thick dashed lines, built once per size and filled at every paint. The
// dashes of horizontal and vertical lines are kept as rectangles (the same pixels as their line
// segments) and filled one by one, which needs no edge table: for long dashes this is cheaper
// than one path of every dash, whose table has an edge per dash on each row, sorted at every
// paint. Slanted lines stay in a path.
class DashedGrid
{
public:
    void Clear()
    {
        mRects.clear();
        mSlanted.clear();
    }

    void AddLine(juce::Line<float> line, const float* dashLengths, int numDashLengths)
    {
        ForEachDash(line, dashLengths, numDashLengths,
                    [this](juce::Point<float> from, juce::Point<float> to) {
                        if (from.y == to.y)
                            mRects.emplace_back(juce::jmin(from.x, to.x), from.y - 0.5f,
                                                std::abs(to.x - from.x), 1.0f);
                        else if (from.x == to.x)
                            mRects.emplace_back(from.x - 0.5f, juce::jmin(from.y, to.y), 1.0f,
                                                std::abs(to.y - from.y));
                        else
                            mSlanted.addLineSegment(juce::Line<float>(from, to), 1.0f);
                    });
    }

    void Fill(juce::Graphics& g) const
    {
        // The dashes outside the clip are left out: a repaint of a small region is cheap.
        const juce::Rectangle<float> clip = g.getClipBounds().toFloat();
        for (const auto& rect : mRects)
            if (rect.intersects(clip))
                g.fillRect(rect);
        if (!mSlanted.isEmpty())
            g.fillPath(mSlanted);
    }

private:
    std::vector<juce::Rectangle<float>> mRects;
    juce::Path mSlanted;
};

// The glowing stroke of a curve (the look-and-feel's four halos and its core line, and whatever
// else the curve's owner draws with them) kept in an image of the component at the device scale.
// The curve is described at every paint as a list of pieces, each with the area its glow reaches
// and a key that holds everything its drawing depends on (its end points and bend, or every row it
// passes through: never a digest, which two different pieces may share); the layer draws again
// only the areas of the pieces whose key changed, before and after the change, calling `render` with a
// Graphics in component coordinates clipped to those areas (the render draws the pieces that
// meet its clip). A piece's area holds all it draws. A new size, device scale, style or number
// of pieces draws the whole layer. The layer keeps, for each band of kBand device columns, the
// rows its pixels reach, and is copied only there (a transparent pixel leaves what is under it
// as it was, and a copy costs by the pixels it covers), within the paint's clip. Message thread
// only (painting).
class GlowLayer
{
public:
    struct Piece
    {
        juce::Rectangle<int> mArea;
        std::vector<float> mKey;
        bool operator==(const Piece& other) const
        {
            return mArea == other.mArea && mKey == other.mKey;
        }
    };
    // What the render draws with: the pieces are drawn again when it changes.
    struct Style
    {
        juce::Colour mColour;
        float mThickness = 0.0f;
        float mGlowWidth = 0.0f;
        bool operator==(const Style& other) const
        {
            return mColour == other.mColour && mThickness == other.mThickness &&
                   mGlowWidth == other.mGlowWidth;
        }
    };

    template <typename Render>
    void Paint(juce::Graphics& g, juce::Point<int> size, const Style& style,
               std::vector<Piece> pieces, Render&& render)
    {
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const int width = static_cast<int>(std::ceil(static_cast<float>(size.x) * scale));
        const int height = static_cast<int>(std::ceil(static_cast<float>(size.y) * scale));
        if (width <= 0 || height <= 0)
            return;
        juce::RectangleList<int> stale;
        if (!mImage.isValid() || mImage.getWidth() != width || mImage.getHeight() != height ||
            mScale != scale || !(mStyle == style) || mPieces.size() != pieces.size())
        {
            mImage = juce::Image(juce::Image::ARGB, width, height, true);
            mScale = scale;
            mStyle = style;
            mPieces = std::move(pieces);
            ++mRenders;
            {
                juce::Graphics layer(mImage);
                layer.addTransform(juce::AffineTransform::scale(scale));
                render(layer);
            }
            mBands.assign(static_cast<std::size_t>((width + kBand - 1) / kBand), {0, 0});
            MeasureBands(mImage.getBounds());
            DrawImage(g, scale);
            return;
        }
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (!(pieces[i] == mPieces[i]))
            {
                stale.add(mPieces[i].mArea);
                stale.add(pieces[i].mArea);
            }
        mPieces = std::move(pieces);
        if (!stale.isEmpty())
        {
            // Areas whose columns meet are drawn as one box: each drawing builds the strokes
            // of the pieces it meets, and the pixels it fills are the same.
            std::vector<juce::Rectangle<int>> device;
            for (const juce::Rectangle<int>& area : stale)
            {
                const juce::Rectangle<int> pixels = (area.toFloat() * scale)
                                                        .getSmallestIntegerContainer()
                                                        .getIntersection(mImage.getBounds());
                if (!pixels.isEmpty())
                    device.push_back(pixels);
            }
            std::sort(device.begin(), device.end(),
                      [](const juce::Rectangle<int>& a, const juce::Rectangle<int>& b) {
                          return a.getX() < b.getX();
                      });
            std::vector<juce::Rectangle<int>> boxes;
            for (const juce::Rectangle<int>& area : device)
                if (!boxes.empty() && area.getX() <= boxes.back().getRight())
                    boxes.back() = boxes.back().getUnion(area);
                else
                    boxes.push_back(area);
            ++mRenders;
            for (const juce::Rectangle<int>& area : boxes)
            {
                RenderArea(area, scale, render);
                MeasureBands(area);
            }
        }
        DrawImage(g, scale);
    }

    // Forgets the picture: the next paint draws the whole layer.
    void Reset() { mImage = {}; }
    // How many paints drew part of the layer again (for tests).
    int GetNbRenders() const { return mRenders; }

private:
    static constexpr int kMargin = 4;
    static constexpr int kBand = 16;

    // Finds again the first and last rows holding a visible pixel in the bands that meet
    // `area` (device pixels), which alone was drawn again: a band's rows outside it are as they
    // were. Where the band's old reach passes the area's edge the reach is kept from there (a
    // band may then be copied over a few transparent rows).
    void MeasureBands(juce::Rectangle<int> area)
    {
        const juce::Image::BitmapData data(mImage, juce::Image::BitmapData::readOnly);
        for (int band = std::max(0, area.getX() / kBand);
             band < static_cast<int>(mBands.size()) && band * kBand < area.getRight(); ++band)
        {
            const int left = band * kBand;
            const int right = std::min(left + kBand, mImage.getWidth());
            const auto visible = [&](int y) {
                const auto* pixel =
                    reinterpret_cast<const juce::PixelARGB*>(data.getPixelPointer(left, y));
                for (int x = left; x < right; ++x, ++pixel)
                    if (pixel->getAlpha() != 0)
                        return true;
                return false;
            };
            int first = area.getY();
            while (first < area.getBottom() && !visible(first))
                ++first;
            int end = area.getBottom();
            while (end > first && !visible(end - 1))
                --end;
            auto& [top, bottom] = mBands[static_cast<std::size_t>(band)];
            const bool above = top < bottom && top < area.getY();
            const bool below = top < bottom && bottom > area.getBottom();
            const int newTop = above ? top : first < end ? first : below ? area.getBottom() : 0;
            const int newBottom = below ? bottom : first < end ? end : above ? area.getY() : 0;
            top = newTop;
            bottom = std::max(newTop, newBottom);
        }
    }

    // Copies the picture where it holds visible pixels, within the clip: neighbouring bands are
    // joined while their joined box holds few pixels more than they do, and each box is copied
    // on its own (a copy through a clip of many rectangles costs more than the copies).
    void DrawImage(juce::Graphics& g, float scale) const
    {
        const juce::Rectangle<int> clip =
            (g.getClipBounds().toFloat() * scale).getSmallestIntegerContainer();
        juce::Graphics::ScopedSaveState state(g);
        g.addTransform(juce::AffineTransform::scale(1.0f / scale));
        g.setOpacity(1.0f);
        const auto copy = [&](juce::Rectangle<int> area) {
            area = area.getIntersection(clip);
            if (!area.isEmpty())
                g.drawImageAt(mImage.getClippedImage(area), area.getX(), area.getY());
        };
        juce::Rectangle<int> joined;
        int joinedPixels = 0;
        for (std::size_t band = 0; band < mBands.size(); ++band)
        {
            const auto [top, bottom] = mBands[band];
            const juce::Rectangle<int> area =
                juce::Rectangle<int>(static_cast<int>(band) * kBand, top, kBand, bottom - top)
                    .getIntersection(mImage.getBounds());
            if (area.isEmpty())
                continue;
            const juce::Rectangle<int> both = joined.isEmpty() ? area : joined.getUnion(area);
            const int pixels = joinedPixels + area.getWidth() * area.getHeight();
            if (!joined.isEmpty() && (area.getX() != joined.getRight() ||
                                      4 * both.getWidth() * both.getHeight() > 5 * pixels))
            {
                copy(joined);
                joined = area;
                joinedPixels = area.getWidth() * area.getHeight();
                continue;
            }
            joined = both;
            joinedPixels = pixels;
        }
        copy(joined);
    }

    // Draws the device pixels of `area` again. A path filled in a clip may differ by a level or
    // two in the clip's first and last columns: the area is drawn inside a larger clip, apart,
    // and copied, so that it holds exactly what a paint of the whole layer holds.
    template <typename Render>
    void RenderArea(juce::Rectangle<int> area, float scale, Render& render)
    {
        const juce::Rectangle<int> drawn =
            area.expanded(kMargin).getIntersection(mImage.getBounds());
        juce::Image part(juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), true);
        {
            juce::Graphics layer(part);
            layer.addTransform(
                juce::AffineTransform::scale(scale).translated(static_cast<float>(-drawn.getX()),
                                                               static_cast<float>(-drawn.getY())));
            render(layer);
        }
        const juce::Image::BitmapData from(part, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to(mImage, area.getX(), area.getY(), area.getWidth(),
                                   area.getHeight(), juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy(to.getLinePointer(y),
                        from.getPixelPointer(area.getX() - drawn.getX(),
                                             area.getY() - drawn.getY() + y),
                        static_cast<std::size_t>(area.getWidth() * to.pixelStride));
    }

    juce::Image mImage;
    float mScale = 0.0f;
    Style mStyle;
    std::vector<Piece> mPieces;
    // Per band of kBand device columns: the first row and one past the last holding a visible
    // pixel.
    std::vector<std::pair<int, int>> mBands;
    int mRenders = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
