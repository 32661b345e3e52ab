/*
 * Draws a pad with draggable dots and converts between pixels and two value ranges. AddDot lends
 * each dot a pointer to the pad's constrainer, which the dot passes to its dragger on every move,
 * so the pad must outlive any dragging of its dots. The conversions depend on the pad's current
 * size alone and do not move the dots.
 */
#include "jucemeridanelib/widgets/pads/MeridaneXYController.h"

#include "jucemeridanelib/declarativeui/components/MouseState.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr int kDotSize = 10;
constexpr int kOnScreen = 5;
}  // namespace

MeridaneDot::MeridaneDot()
{
    mCircle.addEllipse(0.0f, 0.0f, static_cast<float>(kDotSize), static_cast<float>(kDotSize));
    // paint picks its colour from the pointer's position, so the dot has to repaint when the mouse
    // enters or leaves.
    setRepaintsOnMouseActivity(true);
    setBounds(10, 10, kDotSize, kDotSize);
}

void MeridaneDot::paint(juce::Graphics& g)
{
    g.setColour(DeclarativeUI::IsPointerOver(*this) ? juce::Colours::red : juce::Colours::pink);
    g.fillPath(mCircle);
}

void MeridaneDot::mouseDown(const juce::MouseEvent& event)
{
    if (!event.mods.isLeftButtonDown())
        return;
    // The dragger records here where the dot was gripped; mouseDrag relies on that, and mDragging
    // keeps it from running after a press with another button.
    mDragging = true;
    mDragger.startDraggingComponent(this, event);
}

void MeridaneDot::mouseDrag(const juce::MouseEvent& event)
{
    if (mDragging && event.mods.isLeftButtonDown())
        mDragger.dragComponent(this, event, mConstrainer);
}

void MeridaneDot::mouseUp(const juce::MouseEvent&)
{
    mDragging = false;
}

MeridaneXYController::MeridaneXYController()
{
    // Half of a dot must stay visible, so its centre can just reach the pad's edge.
    mConstrainer.setMinimumOnscreenAmounts(kOnScreen, kOnScreen, kOnScreen, kOnScreen);
}

void MeridaneXYController::AddDot(MeridaneDot* dot, int x, int y)
{
    mDots.push_back(dot);
    // setBounds does not consult the constrainer, so a dot may be placed outside the pad. (50, 30)
    // gives a top left corner of (45, 25).
    dot->setBounds(x - kDotSize / 2, y - kDotSize / 2, kDotSize, kDotSize);
    dot->SetConstrainer(&mConstrainer);
    addAndMakeVisible(dot);
}

void MeridaneXYController::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::darkcyan);
}

juce::Point<float> MeridaneXYController::ScreenToUnit(float x, float y) const
{
    // At least 1, so a pad without a size does not divide by zero. In a width of 200, x = 150
    // gives 0.5.
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    return {std::clamp(2.0f * x / w - 1.0f, -1.0f, 1.0f),
            std::clamp(1.0f - 2.0f * y / h, -1.0f, 1.0f)};
}

juce::Point<int> MeridaneXYController::UnitToScreen(float u, float v) const
{
    const int w = getWidth();
    const int h = getHeight();
    return {std::clamp(static_cast<int>((u + 1.0f) * static_cast<float>(w) / 2.0f), 0, w),
            std::clamp(static_cast<int>((1.0f - v) * static_cast<float>(h) / 2.0f), 0, h)};
}

int MeridaneXYController::SquareSide() const
{
    return std::max(getWidth() - 20, getHeight() - 20);
}

int MeridaneXYController::SquareOffset() const
{
    // Zero or negative, centring the square on the height. A pad of 320 x 220 has side 300 and
    // offset 250 - 300 = -50, so YToValue runs from 50 / 300 to 250 / 300.
    return (getWidth() + getHeight() - 40) / 2 - SquareSide();
}

float MeridaneXYController::ValueToX(float value) const
{
    return static_cast<float>(SquareSide() & ~1) * value + 10.0f;
}

float MeridaneXYController::ValueToY(float value) const
{
    return static_cast<float>(SquareOffset()) + static_cast<float>(SquareSide() & ~1) * value +
           10.0f;
}

float MeridaneXYController::XToValue(float x) const
{
    const int side = SquareSide();
    if (side <= 0)
        return 0.0f;
    return std::clamp((x - 10.0f) / static_cast<float>(side), 0.0f, 1.0f);
}

float MeridaneXYController::YToValue(float y) const
{
    const int side = SquareSide();
    if (side <= 0)
        return 0.0f;
    const float s = static_cast<float>(side);
    const float o = static_cast<float>(SquareOffset());
    return std::clamp((y - o - 10.0f) / s, -o / s, (o + s) / s);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
