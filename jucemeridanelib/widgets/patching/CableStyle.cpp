/*
 * Draws one cable as a stack of ever narrower strokes along a single path, shaded from dark at the
 * rim to bright in the middle. The pixels last drawn are the shared state: HasMoved measures new
 * points against them, and UpdateFromPoints replaces them, rebuilds the path, moves the
 * component's bounds and asks for a repaint. Painting reads only the path, the thickness and the
 * colour table, so points passed to HasMoved alone change nothing on screen.
 */
#include "jucemeridanelib/widgets/patching/CableStyle.h"

#include "jucemeridanelib/widgets/patching/CablePhysics.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// The pixel of a simulated coordinate: x + 0.5 truncated toward zero, kept inside a range
// where the bounds arithmetic cannot overflow.
int Pixel(double v)
{
    // Clamping would let a NaN through, and converting one to int is undefined behaviour.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(v + 0.5, -1.0e7, 1.0e7));
}

}  // namespace

CableStyle::CableStyle(const std::string& name, int thickness, int pointCount)
    : SmartComponent(name),
      mThickness(thickness),
      mDrawn(static_cast<std::size_t>(std::max(0, pointCount)))
{
    mTable.fill(juce::Colour(0x00000000u));
    // The cable's box can cover sockets, so clicks must pass through it to the components beneath.
    setInterceptsMouseClicks(false, false);
}

CableStyle::~CableStyle() = default;

// Blends from a at t = 0 to b at t = 255, the factor being 1 / 255, and keeps the alpha of a. A
// channel going from 200 to 100 at t = 51 loses 20 and gives 180.
juce::Colour CableStyle::Mix(juce::Colour a, juce::Colour b, int t)
{
    auto channel = [t](juce::uint8 from, juce::uint8 to) {
        const int difference = static_cast<int>(from) - static_cast<int>(to);
        const float product = static_cast<float>(difference) * static_cast<float>(t) * 0.003921569f;
        return static_cast<juce::uint8>(static_cast<int>(from) - static_cast<int>(product));
    };
    return juce::Colour(channel(a.getRed(), b.getRed()), channel(a.getGreen(), b.getGreen()),
                        channel(a.getBlue(), b.getBlue()), a.getAlpha());
}

void CableStyle::SetColour(juce::Colour colour)
{
    const juce::Colour highlight =
        colour.withMultipliedBrightness(2.0f).withMultipliedSaturation(0.5f);
    const juce::Colour shadow = colour.withMultipliedBrightness(0.5f);
    // The index runs against t: low entries lean to the shadow and the last one is the pure
    // highlight. Strokes relies on this order to put the dark colours outside. No repaint is
    // requested, so new colours show at the next paint.
    for (int i = 0; i < kTableSize; ++i)
        mTable[static_cast<std::size_t>(i)] = Mix(highlight, shadow, kTableSize - 1 - i);
}

juce::Colour CableStyle::GetTableColour(int index) const
{
    return mTable[static_cast<std::size_t>(std::clamp(index, 0, kTableSize - 1))];
}

void CableStyle::SetWidth(int width)
{
    mThickness = width;
}

bool CableStyle::HasMoved(const std::vector<CablePoint>& points) const
{
    const std::size_t count = std::min(points.size(), mDrawn.size());
    int sum = 0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const long dx = static_cast<long>(Pixel(points[i].x)) - mDrawn[i].x;
        const long dy = static_cast<long>(Pixel(points[i].y)) - mDrawn[i].y;
        // Each point adds the truncated root of its move, so many small moves weigh more than one
        // large one: three points moved by 1 add 3, as much as a single point moved by 9.
        sum += static_cast<int>(std::sqrt(static_cast<double>(std::labs(dx) + std::labs(dy))));
        if (sum > kMoveThreshold)
            return true;
    }
    return false;
}

// The box of one segment, widened by the thickness on each side and made relative to (bx, by). For
// (10, 20) to (30, 15) with thickness 5 and origin 0 it is x 5, y 10, width 30, height 15.
juce::Rectangle<int> CableStyle::SegmentBox(juce::Point<int> a, juce::Point<int> b, int bx,
                                            int by) const
{
    return {std::min(a.x, b.x) - mThickness - bx, std::min(a.y, b.y) - mThickness - by,
            std::abs(a.x - b.x) + 2 * mThickness, std::abs(a.y - b.y) + 2 * mThickness};
}

void CableStyle::UpdateFromPoints(const std::vector<CablePoint>& points)
{
    if (mDrawn.empty())
        return;
    const juce::Rectangle<int> old = getBounds();
    juce::Rectangle<int> area;
    // The old segments must be collected before mDrawn is overwritten, so that the repaint also
    // covers where the cable was. JUCE's union ignores an empty rectangle, so the initial area
    // adds nothing.
    for (std::size_t i = 0; i + 1 < mDrawn.size(); ++i)
        area = area.getUnion(SegmentBox(mDrawn[i], mDrawn[i + 1], old.getX(), old.getY()));

    int minX = INT_MAX;
    int minY = INT_MAX;
    int maxX = 0;
    int maxY = 0;
    const std::size_t count = std::min(points.size(), mDrawn.size());
    for (std::size_t i = 0; i < count; ++i)
    {
        mDrawn[i] = {Pixel(points[i].x), Pixel(points[i].y)};
        minX = std::min(minX, mDrawn[i].x);
        minY = std::min(minY, mDrawn[i].y);
        maxX = std::max(maxX, mDrawn[i].x);
        maxY = std::max(maxY, mDrawn[i].y);
    }
    if (count == 0)
        return;
    // The new bounds leave a margin of 10 around the points for the stroke's width: points from x
    // = 50 to 90 give a left edge of 40 and a width of 60.
    if (std::abs(minX - old.getX()) > 5 || std::abs(minY - old.getY()) > 5 ||
        std::abs(maxX - old.getWidth() - old.getX()) > 5 ||
        std::abs(maxY - old.getHeight() - old.getY()) > 5)
        setBounds(minX - 10, minY - 10, maxX - minX + 20, maxY - minY + 20);

    // The origin is read again because setBounds may have moved it; the path is in the component's
    // own coordinates and would be shifted with the old one.
    const int bx = getX();
    const int by = getY();
    mPath.clear();
    mPath.startNewSubPath(static_cast<float>(mDrawn[0].x - bx),
                          static_cast<float>(mDrawn[0].y - by));
    for (std::size_t i = 0; i + 1 < mDrawn.size(); ++i)
    {
        mPath.lineTo(static_cast<float>(mDrawn[i + 1].x - bx),
                     static_cast<float>(mDrawn[i + 1].y - by));
        area = area.getUnion(SegmentBox(mDrawn[i], mDrawn[i + 1], bx, by));
    }
    mLastRepaint = area;
    // A hidden cable still gets its new path and bounds, so it is up to date when shown again.
    if (isVisible())
        repaint(area);
}

std::vector<CableStyle::Stroke> CableStyle::Strokes() const
{
    std::vector<Stroke> strokes;
    const float thickness = static_cast<float>(mThickness);
    for (int i = 0; static_cast<float>(i) < thickness * 0.5f; ++i)
    {
        const float scaled = static_cast<float>(i * 512) / (thickness - 2.0f);
        int index = 0;
        // Thickness 2 makes the first division 0 / 0; the test keeps that NaN away from the
        // integer conversion and leaves index 0.
        if (std::isfinite(scaled))
            index = static_cast<int>(std::clamp(scaled, 0.0f, 255.0f));
        if (i == 0)
            index = 0;
        strokes.push_back({thickness * 0.6666667f - static_cast<float>(i), index});
    }
    return strokes;
}

// The order of the strokes matters: each narrower, brighter one must be painted over the wider one
// before it.
void CableStyle::PaintComponent(juce::Graphics& g)
{
    bool first = true;
    for (const Stroke& stroke : Strokes())
    {
        juce::Colour colour = mTable[static_cast<std::size_t>(stroke.mIndex)];
        // The widest stroke is half transparent, which softens the cable's rim against the
        // background.
        if (first)
            colour = colour.withAlpha(0.5f);
        first = false;
        g.setColour(colour);
        g.strokePath(mPath, juce::PathStrokeType(stroke.mWidth, juce::PathStrokeType::beveled,
                                                 juce::PathStrokeType::rounded));
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
