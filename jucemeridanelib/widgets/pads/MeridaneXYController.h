#pragma once
// MeridaneXYController and MeridaneDot: a plain pad (dark cyan) holding dots of 10 x 10
// pixels that the user drags with the left button; the pad keeps at least 5 pixels of a
// dragged dot inside on every side. Dots are added centred on a point (AddDot); the pad does
// not own them. No parameter is bound.
//
// Message thread only.
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class MeridaneDot : public juce::Component
{
public:
    MeridaneDot();
    void SetConstrainer(juce::ComponentBoundsConstrainer* constrainer)
    {
        mConstrainer = constrainer;
    }
    bool IsDragging() const { return mDragging; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    bool mDragging = false;
    juce::Path mCircle;
    juce::ComponentDragger mDragger;
    juce::ComponentBoundsConstrainer* mConstrainer = nullptr;
};

class MeridaneXYController : public juce::Component
{
public:
    MeridaneXYController();
    // Places the dot centred on (x, y) and adds it as a visible child.
    virtual void AddDot(MeridaneDot* dot, int x, int y);
    const std::vector<MeridaneDot*>& GetDots() const { return mDots; }

    // Pixels and the centred unit square: x from -1 (left) to 1 (right), y from -1 (bottom) to
    // 1 (top), each clamped; back to pixels clamped to 0..width and 0..height.
    juce::Point<float> ScreenToUnit(float x, float y) const;
    juce::Point<int> UnitToScreen(float u, float v) const;
    // Values 0..1 over a square of side s = max(width, height) - 20 inside a 10-pixel margin,
    // drawn at the even side s & ~1; vertically the square is offset by
    // o = (width + height - 40) / 2 - s. XToValue clamps to 0..1, YToValue to the values the
    // height can show (-o / s .. (o + s) / s). A square of no side gives the value 0.
    float ValueToX(float value) const;
    float ValueToY(float value) const;
    float XToValue(float x) const;
    float YToValue(float y) const;

    void paint(juce::Graphics& g) override;

private:
    int SquareSide() const;
    int SquareOffset() const;

    std::vector<MeridaneDot*> mDots;
    juce::ComponentBoundsConstrainer mConstrainer;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
