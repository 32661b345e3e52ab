#pragma once
// Geometry shared by the envelope and curve editors' paints, built so that each paint fills few
// edge tables:
//  - AddSampledCurve: a curve sampled at every pixel column, keeping only the samples needed to
//    stay within a tolerance of it (a straight stretch becomes one segment);
//  - DashedGrid: a grid of the dashes of Graphics::drawDashedLine (lines one pixel thick), the
//    same pixels kept as rectangles and filled one by one;
//  - DrawNarrowGlowPath: a glowing stroke cheap enough to repaint at every drag step.
//
// Message thread only (painting).

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// A glowing stroke: one translucent halo `haloWidth` wide (as opaque as several faint wide
// halos are where they all overlap), then the path itself at `thickness`. Bevelled joints: a
// sampled curve has a joint every few pixels, and rounding each costs more than the fill.
inline void DrawNarrowGlowPath(juce::Graphics& g, const juce::Path& path, float thickness,
                               float haloWidth, juce::Colour colour)
{
    g.setColour(colour.withAlpha(0.2f));
    g.strokePath(path, juce::PathStrokeType(haloWidth, juce::PathStrokeType::beveled));
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(thickness, juce::PathStrokeType::beveled));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
