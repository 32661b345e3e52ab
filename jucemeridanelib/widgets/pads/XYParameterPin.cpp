/*
 * Keeps a draggable component's position in its parent and two parameter values in step. A drag
 * becomes a wanted corner in pixels, then a pair of values, which are written to the parameters;
 * UpdateViewFromModel then reads both back from their controllers and places the pin. Resizes of
 * the pin or its parent, and SetValues, end in that same step, so the controllers decide where the
 * pin sits. mouseDown has to come before mouseDrag, because it records the starting corner and
 * opens the gesture that mouseDrag requires.
 */
#include "jucemeridanelib/widgets/pads/XYParameterPin.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char* kClassName = "XYParameterPin";
}

XYParameterPin::XYParameterPin(const std::string& name, const std::vector<ParamId>& ids,
                               DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids)
{
    // Other methods index the first two ids without checking, so they rely on this test. Further
    // ids are accepted but never read or written here.
    if (ids.size() < 2)
        WIDGET_THROW(kClassName,
                     "XYParameterPin needs 2 parameters, not " + std::to_string(ids.size()));
}

XYParameterPin::~XYParameterPin()
{
    mGesture.End();
    DisconnectIncomingConnections();
}

XYParameterPin* XYParameterPin::Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    auto pin = std::make_unique<XYParameterPin>(name, params.mIds,
                                                builder.GetContext().mParamControllerGenerator);
    pin->InitMidiAssignables(builder.GetMidiAssignmentManager(), pin.get());
    ApplyTooltipName(node, builder.GetContext(), *pin);
    RecordParameterTooltip(builder.GetContext(), params, *pin, *pin);
    return pin.release();
}

DeclarativeUI::SmartComponent* XYParameterPin::Parent()
{
    // The result is null both without a parent and with a parent that is no SmartComponent;
    // callers treat the two cases alike.
    return dynamic_cast<DeclarativeUI::SmartComponent*>(getParentComponent());
}

juce::Point<int> XYParameterPin::ValuesToPixels(float x, float y)
{
    const DeclarativeUI::SmartComponent* parent = Parent();
    if (parent == nullptr)
        return {0, 0};
    const int parentHeight = parent->getHeight();
    // The travel is the parent's size less the pin's, which keeps the whole pin inside. In a 200 x
    // 100 parent a 20 x 20 pin at (0.5, 0.75) gets left = 180 x 0.5 = 90 and top = 100 - 60 - 20 =
    // 20.
    return {static_cast<int>(static_cast<float>(parent->getWidth() - getWidth()) * x),
            parentHeight - static_cast<int>(static_cast<float>(parentHeight - getHeight()) * y) -
                getHeight()};
}

juce::Point<float> XYParameterPin::PixelsToValues(int left, int top)
{
    const DeclarativeUI::SmartComponent* parent = Parent();
    if (parent == nullptr)
        return {mX, mY};
    const int roomX = parent->getWidth() - getWidth();
    const int roomY = parent->getHeight() - getHeight();
    // A pin as large as its parent has no travel, and the test avoids dividing by zero. Otherwise
    // this inverts ValuesToPixels: left 90 of 180 gives 0.5, and top 20 of 80 gives 0.25, returned
    // as 0.75.
    const float x =
        roomX > 0 ? std::clamp(static_cast<float>(left) / static_cast<float>(roomX), 0.0f, 1.0f)
                  : 0.0f;
    const float y =
        roomY > 0 ? std::clamp(static_cast<float>(top) / static_cast<float>(roomY), 0.0f, 1.0f)
                  : 0.0f;
    return {x, 1.0f - y};
}

void XYParameterPin::UpdateViewFromModel(ParamId)
{
    // Both values are read whichever id changed, since the position needs the pair.
    mX = GetParameterController(mParamIds[0])->GetValue();
    mY = GetParameterController(mParamIds[1])->GetValue();
    setTopLeftPosition(ValuesToPixels(mX, mY));
    repaint();
}

void XYParameterPin::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    UpdateViewFromModel(mParamIds[0]);
}

void XYParameterPin::parentSizeChanged()
{
    UpdateViewFromModel(mParamIds[0]);
}

void XYParameterPin::SetValues(float x, float y)
{
    mX = x;
    mY = y;
    SetParamValue(mParamIds[0], x, false);
    SetParamValue(mParamIds[1], y, false);
    UpdateViewFromModel(mParamIds[0]);
}

int XYParameterPin::LimitWithinParent(int pixels, bool horizontal)
{
    const DeclarativeUI::SmartComponent* parent = Parent();
    // A room of -1 without a parent fails the range test for every pixel value, so the limit
    // becomes none.
    const int room =
        parent == nullptr ? -1 : (horizontal ? parent->getWidth() : parent->getHeight());
    return pixels >= 0 && pixels <= room ? pixels : -1;
}

void XYParameterPin::SetMinX(int pixels)
{
    mMinX = LimitWithinParent(pixels, true);
}

void XYParameterPin::SetMaxX(int pixels)
{
    mMaxX = LimitWithinParent(pixels, true);
}

void XYParameterPin::SetMinY(int pixels)
{
    mMinY = LimitWithinParent(pixels, false);
}

void XYParameterPin::SetMaxY(int pixels)
{
    mMaxY = LimitWithinParent(pixels, false);
}

void XYParameterPin::mouseDown(const juce::MouseEvent& event)
{
    // Closes a gesture left open by a press whose release never arrived.
    mGesture.End();
    mDragStartX = getX();
    mDragStartY = getY();
    if (isEnabled() && !AnyLearning(*this, mParamIds))
    {
        mGesture.Begin(mParamIds[0]);
        mGesture.Begin(mParamIds[1]);
    }
    SmartComponent::mouseDown(event);
}

void XYParameterPin::mouseDrag(const juce::MouseEvent& event)
{
    if (mGesture.IsOpen() && Parent() != nullptr)
    {
        // The distance counts from the press, so it is added to the corner recorded there; adding
        // it to the current corner would count earlier movement twice.
        int left = mDragStartX + event.getDistanceFromDragStartX();
        int top = mDragStartY + event.getDistanceFromDragStartY();
        if (mMinX != -1)
            left = std::max(left, mMinX);
        if (mMaxX != -1)
            left = std::min(left, mMaxX);
        if (mMinY != -1)
            top = std::max(top, mMinY);
        // The maximum is applied after the minimum and wins if the two cross.
        if (mMaxY != -1)
            top = std::min(top, mMaxY);
        const juce::Point<float> values = PixelsToValues(left, top);
        mX = values.x;
        mY = values.y;
        SetParamValue(mParamIds[0], mX, false);
        SetParamValue(mParamIds[1], mY, false);
        UpdateViewFromModel(mParamIds[0]);
    }
    SmartComponent::mouseDrag(event);
}

void XYParameterPin::mouseUp(const juce::MouseEvent& event)
{
    mGesture.End();
    SmartComponent::mouseUp(event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
