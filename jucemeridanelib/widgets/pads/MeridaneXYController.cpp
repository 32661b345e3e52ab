#include "jucemeridanelib/widgets/pads/MeridaneXYController.h"

#include "jucemeridanelib/declarativeui/components/MouseState.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr int kDotSize = 10;
constexpr int kOnScreen = 5;
}  // namespace

MeridaneDot::MeridaneDot()
{
    mCircle.addEllipse(0.0f, 0.0f, static_cast<float>(kDotSize), static_cast<float>(kDotSize));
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
    mConstrainer.setMinimumOnscreenAmounts(kOnScreen, kOnScreen, kOnScreen, kOnScreen);
}

void MeridaneXYController::AddDot(MeridaneDot* dot, int x, int y)
{
    mDots.push_back(dot);
    dot->setBounds(x - kDotSize / 2, y - kDotSize / 2, kDotSize, kDotSize);
    dot->SetConstrainer(&mConstrainer);
    addAndMakeVisible(dot);
}

void MeridaneXYController::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colours::darkcyan);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
