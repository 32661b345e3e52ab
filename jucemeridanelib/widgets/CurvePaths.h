#pragma once
// Geometry shared by the envelope and curve editors' paints, built so that each paint fills few
// edge tables:
//  - AddSampledCurve: a curve sampled at every pixel column, keeping only the samples needed to
//    stay within a tolerance of it (a straight stretch becomes one segment);
//  - AddDashedLine: the dashes of Graphics::drawDashedLine (lines one pixel thick) added to a
//    path, so a whole dashed grid is filled at once with the same pixels;
//  - DrawNarrowGlowPath: a glowing stroke cheap enough to repaint at every drag step.
//
// Message thread only (painting).

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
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

// The dashes that Graphics::drawDashedLine draws for a one-pixel-thick line, starting with the
// first length (a dash), added to the path as filled line segments.
inline void AddDashedLine(juce::Path& path, juce::Line<float> line, const float* dashLengths,
                          int numDashLengths)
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
            path.addLineSegment(juce::Line<float>(line.getStart() + (delta * lastAlpha).toFloat(),
                                                  line.getStart() +
                                                      (delta * juce::jmin(1.0, alpha)).toFloat()),
                                1.0f);
    }
}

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
