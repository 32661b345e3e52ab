/*
 * Turns mouse gestures on a small handle into proposed centres for its owner, and handles the
 * placing and painting of that handle. A press stores the starting centre, and each drag adds the
 * mouse offset to it, so a drag relies on the press before it. The position is held twice, in
 * pixels and as a fraction of the owner's size; the setters update both, while a resize derives
 * the pixels from the fraction. The mouse handlers call the owner directly, so it must be non-null
 * and outlive the point's events.
 */
#include "jucemeridanelib/widgets/editors/DraggablePoint.h"

#include "jucemeridanelib/declarativeui/components/MouseState.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

DraggablePoint::DraggablePoint(const std::string& name, Owner* owner, int index,
                               juce::Point<int> initialCentre, int size)
    : SmartComponent(name), mOwner(owner), mIndex(index)
{
    // The size comes first, because SetCentre subtracts half the width to find the corner.
    setSize(size, size);
    SetCentre(initialCentre.x, initialCentre.y);
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    setRepaintsOnMouseActivity(true);
}

juce::Rectangle<int> DraggablePoint::OwnerBounds() const
{
    // Owner is not a Component itself, so this casts across to the other base of the same object.
    // A null owner or one that is no Component gives an empty rectangle.
    const auto* owner = dynamic_cast<const juce::Component*>(mOwner);
    return owner == nullptr ? juce::Rectangle<int>() : owner->getLocalBounds();
}

// In an owner of 200 by 100, (210, -5) becomes (200, 0). The lower limit of 0 on the size keeps
// std::clamp's bounds in order, which it requires.
juce::Point<int> DraggablePoint::Clamp(juce::Point<int> centre) const
{
    const juce::Rectangle<int> owner = OwnerBounds();
    return {std::clamp(centre.x, 0, std::max(0, owner.getWidth())),
            std::clamp(centre.y, 0, std::max(0, owner.getHeight()))};
}

juce::Point<int> DraggablePoint::GetCentre() const
{
    return {GetCentreX(), GetCentreY()};
}

int DraggablePoint::GetCentreX() const
{
    // Whole-number halving, the same as in SetCentre, so a centre reads back exactly even for an
    // odd width.
    return getX() + getWidth() / 2;
}

int DraggablePoint::GetCentreY() const
{
    return getY() + getWidth() / 2;
}

void DraggablePoint::SetCentre(int x, int y)
{
    const juce::Rectangle<int> owner = OwnerBounds();
    // An owner without a size would mean a division by zero, so the old fractions are kept and
    // only the pixels move. The centre is not clamped here.
    if (owner.getWidth() > 0 && owner.getHeight() > 0)
    {
        mRelativeX = static_cast<float>(x) / static_cast<float>(owner.getWidth());
        mRelativeY = static_cast<float>(y) / static_cast<float>(owner.getHeight());
    }
    setTopLeftPosition(x - getWidth() / 2, y - getWidth() / 2);
}

// x is in the owner's pixels, not a fraction; the vertical position and its fraction stay as they
// are.
void DraggablePoint::SetRelativeX(int x)
{
    const int width = OwnerBounds().getWidth();
    if (width > 0)
        mRelativeX = static_cast<float>(x) / static_cast<float>(width);
    setTopLeftPosition(x - getWidth() / 2, getY());
}

void DraggablePoint::SetRelativeY(int y)
{
    const int height = OwnerBounds().getHeight();
    if (height > 0)
        mRelativeY = static_cast<float>(y) / static_cast<float>(height);
    setTopLeftPosition(getX(), y - getWidth() / 2);
}

void DraggablePoint::UpdatePositionFromRelative()
{
    if (mOwner == nullptr)
        return;
    const juce::Rectangle<int> owner = OwnerBounds();
    // The fractions are read but not rewritten, so rounding does not build up over resizes: 50 of
    // 200 is 0.25, which gives 7 at width 30 and 50 again at 200.
    const int x = static_cast<int>(static_cast<float>(owner.getWidth()) * mRelativeX);
    const int y = static_cast<int>(static_cast<float>(owner.getHeight()) * mRelativeY);
    setTopLeftPosition(x - getWidth() / 2, y - getWidth() / 2);
}

bool DraggablePoint::IsShown() const
{
    if (!mShowOnlyOnHover)
        return true;
    // The button test keeps the handle visible when a drag takes the pointer off it, for example
    // past the owner's edge.
    return DeclarativeUI::IsPointerOver(*this) || isMouseButtonDown();
}

void DraggablePoint::mouseEnter(const juce::MouseEvent& event)
{
    SmartComponent::mouseEnter(event);
    // Set again on each entry, because mouseExit puts the normal cursor back.
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    mOwner->OnPointMouseEnter(*this, mIndex, event);
}

void DraggablePoint::mouseExit(const juce::MouseEvent& event)
{
    SmartComponent::mouseExit(event);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    mOwner->OnPointMouseExit(*this, mIndex, event);
}

void DraggablePoint::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // Stored unclamped as the base for the whole drag; only the centre passed to the owner is
    // clamped.
    mDragStartCentre = GetCentre();
    mOwner->OnPointPressed(*this, mIndex, Clamp(mDragStartCentre), event);
}

void DraggablePoint::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    const juce::Point<int> offset = event.getOffsetFromDragStart();
    // The offset counts from the press, not from the last event: from (50, 50), an offset of (30,
    // 0) proposes (80, 50) even if the owner has held the point elsewhere.
    mOwner->OnPointDragged(*this, mIndex, Clamp(mDragStartCentre + offset));
}

void DraggablePoint::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    // Reports where the owner left the point, not where the mouse was let go.
    mOwner->OnPointReleased(*this, mIndex, Clamp(GetCentre()));
}

void DraggablePoint::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    mOwner->OnPointDoubleClicked(*this, mIndex, event);
}

bool DraggablePoint::hitTest(int, int)
{
    // Does not depend on what is painted, so a hidden hover-only point can still be found by the
    // pointer and appear.
    return true;
}

void DraggablePoint::PaintComponent(juce::Graphics& g)
{
    if (!IsShown())
        return;
    const float w = static_cast<float>(getWidth());
    // A width of 26 gives an inset of 7.8, a handle 10.4 across and an outline 1 thick.
    const float inset = 0.3f * w;
    const float size = w - 2.0f * inset;
    const float thickness = w / 26.0f;
    const juce::Colour fill = mHighlighted ? mColour : mColour.withAlpha(0.3f);
    const juce::Rectangle<float> handle(inset, inset, size, size);
    if (mShape == kCircular)
    {
        g.setColour(mColour);
        g.drawEllipse(handle, thickness);
        g.setColour(fill);
        g.fillEllipse(handle);
        if (mSelected)
        {
            g.setColour(fill);
            // The ring keeps a fixed 3 pixel margin while the handle scales: at width 26 it is 20
            // across.
            g.drawEllipse(3.0f, 3.0f, w - 6.0f, w - 6.0f, 0.8f);
        }
    }
    else if (mShape == kSquare)
    {
        g.setColour(mColour);
        g.drawRect(handle, thickness);
        g.setColour(fill);
        g.fillRect(handle);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
