#pragma once
// A rotary knob with two picture strips of the same frame count, built for "hoverable_knob":
//
//   <hoverable_knob title="Cutoff" param="FILTER_CUTOFF" image="knobs/large.png" image-nb="64"
//                   hover-image="knobs/large_lit.png" hit-radius="0.81" x="0" y="0"/>
//
// While the mouse is away the "image" strip is drawn, shrunk by the width ratio of the two
// strips and centred; while it is over the knob the "hover-image" strip fills the component.
// Clicks are taken only inside the disc (x - W/2)^2 + (y - H/2)^2 < (W/2)^2 * hit-radius, and
// there only where the knob's own picture is opaque. Everything else is the Slider's.
//
// Message thread only.

#include "jucemeridanelib/widgets/controls/Slider.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

class HoverableSlider : public Slider
{
public:
    static constexpr const char* kHoverImageName = "hover-image";

    HoverableSlider(const std::string& name, const SliderAttributes& attributes,
                    DeclarativeUI::IParameterControllerGenerator* generator, ParamId paramId);

    // The factory: the slider's attributes and errors, then "hover-image" (required: "Attribute
    // (hover-image) required not defined"; a strip that cannot be loaded is no error) and
    // "hit-radius".
    static HoverableSlider* Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder);

    // Stored only when above 0.
    void SetHitRadius(float radius);
    float GetHitRadius() const { return mHitRadius; }
    const std::string& GetCurrentImageName() const { return mCurrentImage; }

    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;
    bool hitTest(int x, int y) override;
    void PaintComponent(juce::Graphics& g) override;

protected:
    // The strip drawn (the hover strip's frame, else the plain one's) and where; empty when
    // neither has the frame and the slider's own painting shows the value.
    ValueFramePlacement ValueFrame() override;

private:
    std::string mCurrentImage = kImageName;
    float mHitRadius = 1.0f;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
