/*
 * Builds a knob from markup and swaps its picture strip as the mouse comes and goes. Create loads
 * both strips and sizes the component from one of them. mouseEnter and mouseExit only change
 * mCurrentImage and ask for a repaint; ValueFrame then turns that name into a strip and a
 * rectangle, and PaintComponent draws the frame there. Both strips are read with the same
 * GetFrameIndex, so their frames must correspond one to one.
 */
#include "jucemeridanelib/widgets/controls/HoverableSlider.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <memory>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char kClassName[] = "HoverableSlider";
}

HoverableSlider::HoverableSlider(const std::string& name, const SliderAttributes& attributes,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 ParamId paramId)
    : Slider(name, attributes, generator, paramId)
{
}

HoverableSlider* HoverableSlider::Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::HoverableSlider;
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    const SliderAttributes attributes = GetSliderAttribute(node, context);
    // Held in a unique_ptr until the release at the end, so a throw from a later step deletes the
    // half-built slider.
    auto slider = std::make_unique<HoverableSlider>(name, attributes,
                                                    context.mParamControllerGenerator, params.mId);
    if (!slider->AddImageStrip(kImageName, attributes.mImage, attributes.mImageCount))
        WIDGET_THROW(kClassName,
                     "Can't find image strip " + attributes.mImage + " for slider " + name);
    DeclarativeUI::ApplyParameterAttributes(node, name, context, params, *slider);
    slider->InitMidiAssignables(builder.GetMidiAssignmentManager(), slider.get());
    RecordParameterTooltip(context, params, *slider, *slider);

    const EditorAttributes read(node, EditorNames::Elements::kHoverableKnob, builder);
    // Tested with Find first, because Text would turn a missing attribute into an empty path and
    // hide the mistake.
    if (read.Find(Names::kHoverImage) == nullptr)
        WIDGET_THROW(kClassName,
                     std::string("Attribute (") + Names::kHoverImage + ") required not defined");
    const std::string hoverPath =
        DeclarativeUI::ReplaceStringConstants(read.Text(Names::kHoverImage, ""),
                                              context.mStringConstants);
    // The result is not checked: when this strip fails to load, ValueFrame falls back to the plain
    // one. The frame count is the plain strip's, which keeps the two in step.
    slider->AddImageStrip(kHoverImageName, hoverPath, attributes.mImageCount);
    slider->SetHitRadius(read.Float(Names::kHitRadius, 1.0f));

    const juce::Image plain = slider->GetImageEntry(kImageName, 1);
    const juce::Image hover = slider->GetImageEntry(kHoverImageName, 1);
    // The wider strip sets the size, and on a tie the hover strip does. With a plain width of 64
    // and a hover width of 80 the hover strip is chosen, and ValueFrame later shrinks the plain
    // frames to fit inside it.
    const bool plainWider = !hover.isValid() || plain.getWidth() > hover.getWidth();
    slider->SetSizeFromImage(plainWider ? kImageName : kHoverImageName);
    return slider.release();
}

void HoverableSlider::SetHitRadius(float radius)
{
    // Zero, negative and NaN values fail this comparison and leave the earlier radius in place.
    if (radius > 0.0f)
        mHitRadius = radius;
}

// The base handlers still run: the parameter tooltip and other listeners follow the mouse.
void HoverableSlider::mouseEnter(const juce::MouseEvent& event)
{
    mCurrentImage = kHoverImageName;
    repaint();
    Slider::mouseEnter(event);
}

void HoverableSlider::mouseExit(const juce::MouseEvent& event)
{
    mCurrentImage = kImageName;
    repaint();
    Slider::mouseExit(event);
}

bool HoverableSlider::hitTest(int x, int y)
{
    const float halfW = static_cast<float>(getWidth()) / 2.0f;
    const float halfH = static_cast<float>(getHeight()) / 2.0f;
    const float dx = static_cast<float>(x) - halfW;
    const float dy = static_cast<float>(y) - halfH;
    // The factor scales the squared radius, so no square root is needed. In a 64 x 64 knob with
    // 0.81 the limit is 1024 * 0.81 = 829.44, a radius of 28.8: at y = 32, x = 60 gives 784 and is
    // inside, x = 61 gives 841 and is outside. A point exactly on the edge is outside.
    if (dx * dx + dy * dy >= halfW * halfW * mHitRadius)
        return false;
    return Slider::hitTest(x, y);
}

Slider::ValueFramePlacement HoverableSlider::ValueFrame()
{
    std::string name = mCurrentImage;
    juce::Image frame = GetImageEntry(name, GetFrameIndex());
    // When the hover strip lacks the frame, name changes along with the picture, since
    // PaintComponent fetches the frame again by the name returned.
    if (!frame.isValid() && name != kImageName)
    {
        name = kImageName;
        frame = GetImageEntry(name, GetFrameIndex());
    }
    if (!frame.isValid())
        return {};
    juce::Rectangle<float> area = getLocalBounds().toFloat();
    // This tests the mouse state, not the strip found: a plain frame standing in for a missing
    // hover frame keeps the full area.
    if (mCurrentImage == kImageName)
    {
        // The frames of a strip share one size.
        const juce::Image& plain = frame;
        const juce::Image hover = GetImageEntry(kHoverImageName, 1);
        // With widths of 64 and 80, s is 0.8, and an 80 x 80 component gives a centred 64 x 64
        // area. Without a usable hover strip, s stays 1 and the division is skipped.
        const float s =
            hover.isValid() && hover.getWidth() > 0
                ? static_cast<float>(plain.getWidth()) / static_cast<float>(hover.getWidth())
                : 1.0f;
        area = area.withSizeKeepingCentre(area.getWidth() * s, area.getHeight() * s);
    }
    return {name, area};
}

void HoverableSlider::PaintComponent(juce::Graphics& g)
{
    const ValueFramePlacement placement = ValueFrame();
    if (placement.mImageName.empty())
    {
        Slider::PaintComponent(g);
        return;
    }
    const juce::Image frame = GetImageEntry(placement.mImageName, GetFrameIndex());
    const auto draw = [&](bool fill) { DrawPicture(g, frame, placement.mArea, fill); };
    draw(false);
    // The fill passes come after the plain picture because each draw covers the one before.
    if (FindMidiAssignable(0)->PaintMidiAssignState(g))
        draw(true);
    if (GetForegroundColour() != kNoColour)
    {
        g.setColour(GetForegroundColour());
        draw(true);
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
