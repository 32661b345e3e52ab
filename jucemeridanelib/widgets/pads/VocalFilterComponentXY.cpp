/*
 * Edits two parameters with one dot on a pad and draws a circle around the centre that passes
 * through the dot. The position is held as fractions of the pad from its top left corner, so the
 * second parameter is flipped on reading and on writing. A press opens edit brackets without
 * moving the dot, drags write both parameters and read them back for display, and the release
 * closes the brackets.
 */
#include "jucemeridanelib/widgets/pads/VocalFilterComponentXY.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/ForegroundPaint.h"

#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char* kClassName = "VocalFilterComponentXY";
}

VocalFilterComponentXY::VocalFilterComponentXY(
    const std::string& name, const std::vector<ParamId>& ids,
    DeclarativeUI::IParameterControllerGenerator* generator)
    : SmartComponent(name), IViewControlled(generator, ids, this), mParamIds(ids)
{
    // Other methods use ids 0 and 1 without checking, so a shorter list must be refused here.
    if (ids.size() < 2)
        WIDGET_THROW(kClassName, "VocalFilterComponentXY needs 2 parameters, not " +
                                     std::to_string(ids.size()));
}

VocalFilterComponentXY::~VocalFilterComponentXY()
{
    mGesture.End();
    DisconnectIncomingConnections();
}

VocalFilterComponentXY* VocalFilterComponentXY::Create(XmlNode* node, const std::string& name,
                                                       DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    // Owned here until setup is complete, so an exception does not leak the pad; the caller
    // receives a raw pointer.
    auto pad =
        std::make_unique<VocalFilterComponentXY>(name, params.mIds,
                                                 builder.GetContext().mParamControllerGenerator);
    pad->InitMidiAssignables(builder.GetMidiAssignmentManager(), pad.get());
    ApplyTooltipName(node, builder.GetContext(), *pad);
    RecordParameterTooltip(builder.GetContext(), params, *pad, *pad);
    return pad.release();
}

// isVisible() reports only a component's own flag, so the parents are checked too: a visible pad
// inside a hidden page counts as hidden.
bool VocalFilterComponentXY::IsShown() const
{
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return true;
}

void VocalFilterComponentXY::UpdateViewFromModel(ParamId)
{
    // A hidden pad skips the read and the repaint, so mX and mY may be out of date until a later
    // refresh, such as the one in visibilityChanged.
    if (!IsShown())
        return;
    mX = GetParameterController(mParamIds[0])->GetValue();
    // Screen y grows downwards: a parameter value of 0.8 puts the dot at 0.2 from the top.
    mY = 1.0f - GetParameterController(mParamIds[1])->GetValue();
    repaint();
}

void VocalFilterComponentXY::visibilityChanged()
{
    if (IsShown())
        UpdateViewFromModel(mParamIds[0]);
}

void VocalFilterComponentXY::UpdateAfterChildrenLoading()
{
    // This height stands for scale 1 when the dot and the outline are sized. While it is 0 they
    // are drawn unscaled.
    mReferenceHeight = getHeight();
}

void VocalFilterComponentXY::ResizeChildren()
{
    const double width = getWidth();
    const double height = getHeight();
    for (int i = 0; i < GetNbChildren(); ++i)
    {
        SmartComponent* child = GetChild(i);
        double x = 0.0;
        double y = 0.0;
        double w = 0.0;
        double h = 0.0;
        // Only the size is applied, not x and y. Adding 0.5 before the cast rounds to the nearest
        // pixel: 0.25 of 150 is 37.5 and becomes 38.
        if (child != nullptr && GetChildRelativeBounds(child, x, y, w, h))
            child->setSize(static_cast<int>(w * width + 0.5), static_cast<int>(h * height + 0.5));
    }
    UpdateViewFromModel(mParamIds[0]);
}

juce::Point<float> VocalFilterComponentXY::GetDotCentre() const
{
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    const float scale = mReferenceHeight > 0 ? height / static_cast<float>(mReferenceHeight) : 1.0f;
    const float d = kDotSize * scale;
    // The centre travels over the width less one dot, which keeps the dot inside the pad. With a
    // width of 200 and d at 20, mX of 0, 0.5 and 1 gives 10, 100 and 190.
    return {(width - d) * mX + d / 2.0f, (height - d) * mY + d / 2.0f};
}

void VocalFilterComponentXY::PaintComponent(juce::Graphics& g)
{
    PaintWithoutForeground(*this, g);
    const float height = static_cast<float>(getHeight());
    const float scale = mReferenceHeight > 0 ? height / static_cast<float>(mReferenceHeight) : 1.0f;
    const float d = kDotSize * scale;
    const juce::Point<float> centre = getLocalBounds().toFloat().getCentre();
    const juce::Point<float> dot = GetDotCentre();
    // The radius is the dot's distance from the centre, so the circle shrinks to nothing when the
    // dot is in the middle.
    const float r = centre.getDistanceFrom(dot);
    const juce::Colour colour = GetForegroundColour();
    const juce::Rectangle<float> circle(centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
    g.setColour(colour);
    g.drawEllipse(circle, 2.0f * scale);
    g.setColour(colour.withMultipliedAlpha(0.2f));
    g.fillEllipse(circle);
    g.setColour(colour.withMultipliedAlpha(0.8f));
    g.fillEllipse(juce::Rectangle<float>(d, d).withCentre(dot));
}

void VocalFilterComponentXY::mouseDown(const juce::MouseEvent& event)
{
    mGesture.End();
    // Set even when the pad is disabled or learning, so drags still reach the base class; the open
    // gesture is what permits writing.
    mDragging = true;
    if (isEnabled() && !AnyLearning(*this, mParamIds))
    {
        mGesture.Begin(mParamIds[0]);
        mGesture.Begin(mParamIds[1]);
    }
    SmartComponent::mouseDown(event);
}

void VocalFilterComponentXY::mouseDrag(const juce::MouseEvent& event)
{
    if (!mDragging)
        return;
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    if (mGesture.IsOpen() && width > 0.0f && height > 0.0f)
    {
        const juce::Point<float> centre(width / 2.0f, height / 2.0f);
        juce::Point<float> p = event.position;
        // On a 200 by 200 pad the radius is 100. A pointer at (250, 100) is 150 from the centre
        // and is pulled back to (200, 100), giving mX = 1 and mY = 0.5. The division is reached
        // only when the distance exceeds the radius, so it is not zero.
        const float radius = std::sqrt(centre.x * centre.y);
        const float distance = p.getDistanceFrom(centre);
        if (distance * distance > centre.x * centre.y)
            p = centre + (p - centre) * (radius / distance);
        mX = p.x / width;
        mY = p.y / height;
        SetParamValue(mParamIds[0], mX, false);
        SetParamValue(mParamIds[1], 1.0f - mY, false);
        // Reads both values back, so the dot shows what the controllers hold rather than the raw
        // pointer position.
        UpdateViewFromModel(mParamIds[0]);
    }
    SmartComponent::mouseDrag(event);
}

void VocalFilterComponentXY::mouseUp(const juce::MouseEvent& event)
{
    mDragging = false;
    // Closes whatever the press opened, whether or not the pad is still enabled.
    mGesture.End();
    SmartComponent::mouseUp(event);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
