#pragma once
// CableStyle: the component that draws one patch cable as a tube. Its simulation
// (CablePhysics) hands it the point positions; it keeps its bounds wrapped around the cable,
// redraws only when the points drifted far enough (HasMoved) and repaints only the boxes of the
// old and new segments. The tube is the polyline stroked from wide, dark and half transparent
// to narrow and light, with colours taken from a 256-entry table built from one base colour
// (SetColour; transparent black until then). The thickness is SetWidth's, 5 by default. The
// component never takes the mouse, so the sockets beneath a cable stay reachable.
//
// Message thread only.
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include <array>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

struct CablePoint;

class CableStyle : public DeclarativeUI::SmartComponent
{
public:
    static constexpr int kTableSize = 256;
    // The summed displacement above which the points are drawn again.
    static constexpr int kMoveThreshold = 10;

    CableStyle(const std::string& name, int thickness, int pointCount);
    ~CableStyle() override;

    // table[i] mixes the shadow (brightness halved) at 0 into the highlight (brightness
    // doubled, saturation halved) at 255. Does not repaint.
    void SetColour(juce::Colour colour);
    // The thickness of the tube.
    void SetWidth(int width) override;
    int GetThickness() const { return mThickness; }

    bool HasMoved(const std::vector<CablePoint>& points) const;
    // Takes the positions, re-wraps the bounds when the cable left them by more than 5 pixels,
    // rebuilds the path and repaints the old and new segment boxes.
    void UpdateFromPoints(const std::vector<CablePoint>& points);
    void PaintComponent(juce::Graphics& g) override;

    // For tests and the gallery: the table, the drawn points, and the strokes of one paint
    // (width, table index), widest first.
    juce::Colour GetTableColour(int index) const;
    const std::vector<juce::Point<int>>& GetDrawnPoints() const { return mDrawn; }
    struct Stroke
    {
        float mWidth;
        int mIndex;
    };
    std::vector<Stroke> Strokes() const;
    // The area the last UpdateFromPoints repainted, in the component's coordinates.
    juce::Rectangle<int> GetLastRepaintArea() const { return mLastRepaint; }

    // A colour mixed from a toward b by t / 255 per channel, keeping a's alpha.
    static juce::Colour Mix(juce::Colour a, juce::Colour b, int t);

private:
    juce::Rectangle<int> SegmentBox(juce::Point<int> a, juce::Point<int> b, int bx, int by) const;

    std::array<juce::Colour, kTableSize> mTable{};
    int mThickness;
    std::vector<juce::Point<int>> mDrawn;
    juce::Path mPath;
    juce::Rectangle<int> mLastRepaint;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
