#pragma once
// DraggablePoint: the square handle the envelope editors put on their curves. It never moves
// itself: every gesture on it goes to its owner (DraggablePoint::Owner, the SmartComponent that
// made it) with the centre it would like to have, pinned to the owner's rectangle, edges
// included. The owner applies its rules, writes its parameters and moves the point with
// SetCentre / SetRelativeX / SetRelativeY. Each mouse handler runs the SmartComponent handler
// of its name first, so the point's own listeners hear of presses, drags, releases, enters,
// exits and double clicks too.
//
// The point keeps its centre as a fraction of the owner's size too (1.0 until it is first placed
// inside an owner that has a size), so an owner puts its points back after a resize with
// UpdatePositionFromRelative.
//
// Painting, with w the width: a handle of 0.4 w in the middle, outlined at w / 26 in the colour
// and filled with it (highlighted) or with it at alpha 0.3; a selected round point gets a thin
// outer ring in that fill colour. Shape 0 is round, 1 square, other shapes paint nothing (the point
// still takes clicks: its whole square is hit). A hover-only point paints only while the mouse
// is over it or drags it.
//
// Message thread only.
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class DraggablePoint : public DeclarativeUI::SmartComponent
{
public:
    // The widget that owns the points: always a SmartComponent as well.
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual void OnPointDragged(DraggablePoint& point, int index, juce::Point<int> centre) = 0;
        virtual void OnPointReleased(DraggablePoint&, int, juce::Point<int>) {}
        virtual void OnPointPressed(DraggablePoint&, int, juce::Point<int>, const juce::MouseEvent&)
        {
        }
        virtual void OnPointDoubleClicked(DraggablePoint&, int, const juce::MouseEvent&) {}
        virtual void OnPointMouseEnter(DraggablePoint&, int, const juce::MouseEvent&) {}
        virtual void OnPointMouseExit(DraggablePoint&, int, const juce::MouseEvent&) {}
    };

    static constexpr int kCircular = 0;
    static constexpr int kSquare = 1;

    DraggablePoint(const std::string& name, Owner* owner, int index, juce::Point<int> initialCentre,
                   int size);

    // The centre in the owner's coordinates: top-left + width / 2 on both axes.
    juce::Point<int> GetCentre() const;
    int GetCentreX() const;
    int GetCentreY() const;
    // Moves the centre; the relative centre follows when the owner has a positive size (on
    // that axis).
    void SetCentre(int x, int y);
    void SetRelativeX(int x);
    void SetRelativeY(int y);
    // Places the centre at the relative centre of the owner's current size.
    void UpdatePositionFromRelative();
    float GetRelativeX() const { return mRelativeX; }
    float GetRelativeY() const { return mRelativeY; }

    void SetColour(juce::Colour colour) { mColour = colour; }
    juce::Colour GetColour() const { return mColour; }
    void SetHighlighted(bool on) { mHighlighted = on; }
    bool IsHighlighted() const { return mHighlighted; }
    void SetSelected(bool on) { mSelected = on; }
    bool IsSelected() const { return mSelected; }
    void SetShowOnlyOnHover(bool on) { mShowOnlyOnHover = on; }
    bool GetShowOnlyOnHover() const { return mShowOnlyOnHover; }
    void SetShape(int shape) { mShape = shape; }
    int GetShape() const { return mShape; }
    int GetIndex() const { return mIndex; }
    // Owners that reorder their points renumber them.
    void SetIndex(int index) { mIndex = index; }
    // Whether the point paints now (hover-only points: while hovered or dragged).
    bool IsShown() const;

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void PaintComponent(juce::Graphics& g) override;

private:
    // The owner's size (zero when it has none yet).
    juce::Rectangle<int> OwnerBounds() const;
    juce::Point<int> Clamp(juce::Point<int> centre) const;

    bool mShowOnlyOnHover = false;
    Owner* mOwner;
    int mIndex;
    juce::Point<int> mDragStartCentre;
    juce::Colour mColour{0xFFFFFFFFu};
    int mShape = kCircular;
    float mRelativeX = 1.0f;
    float mRelativeY = 1.0f;
    bool mHighlighted = false;
    bool mSelected = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
