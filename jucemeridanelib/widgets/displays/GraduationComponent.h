#pragma once
// The value scale along one edge of a knob or fader, built for "graduation":
//
//   <graduation title="CutoffScale" param="FILTER_CUTOFF" graduation-step="1000"
//               min-distance="12" style="bottom-to-top" padding="4" x="0" y="0" w="30" h="90"/>
//
// The range and curve come from the named parameter's mapping, or from "mapping-type",
// "mapping-min" and "mapping-max" (never both). Ticks sit at the multiples of the step between
// the values at both ends, plus both ends; a tick closer than "min-distance" pixels to the
// previous one is dropped, and the end tick always exists. "style" lays the scale out along
// the height ("bottom-to-top", "top-to-bottom") or the width ("left-to-right",
// "right-to-left"); "factor" scales the labelled values. The marks follow every layout.
// Sizes are those of the component when the GUI finished loading: the padding, "min-distance"
// and the labels' font scale with the component's size against that reference, once (the
// font does not also follow the drawing height).
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/mapping/Mapping.h"
#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class GraduationComponent : public DeclarativeUI::SmartComponent
{
public:
    // The layouts, in the order of their "style" names.
    enum Style
    {
        kBottomToTop = 0,
        kTopToBottom = 1,
        kLeftToRight = 2,
        kRightToLeft = 3,
    };
    struct Mark
    {
        int mPosition;
        float mValue;
        bool operator==(const Mark& other) const
        {
            return mPosition == other.mPosition && mValue == other.mValue;
        }
    };

    // `step` must be above 0 (the factory refuses others).
    GraduationComponent(const std::string& name, int inset, const MappingTools::Mapping& mapping,
                        float step, int style, float factor, int minDistance);

    // The factory. Throws "Graduation component <name>: can't define mapping-type, mapping-min
    // or mapping-max if param is defined.", "... unknown style '<text>'." and "... graduation-step
    // must be above 0." for a step that would never end the scale.
    static GraduationComponent* Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder);

    // Rebuilds the marks for the current size.
    void ComputeGraduations();
    // Each stores its value and rebuilds the marks: the value step between ticks (0 or less
    // gives no marks), the mapping whose scale is drawn, the padding at both ends (reference
    // pixels) and the layout (a Style).
    void SetStep(float step);
    void SetMapping(const MappingTools::Mapping& mapping);
    void SetMargin(int pixels);
    void SetDirection(int direction);
    const std::vector<Mark>& GetMarks() const { return mMarks; }
    const MappingTools::Mapping& GetMapping() const { return mMapping; }
    // A label's text: the mapping's text of the value at normal precision.
    std::string LabelText(float value) const { return mMapping.GetValueText(value, false); }

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    // Each mark's text, its box as wide as the text drawn.
    void AppendDrawnTexts(std::vector<DrawnText>& ioTexts) const override;

private:
    // The font the marks' texts are drawn in at the current size.
    juce::Font MarkFont() const;
    bool IsHorizontal() const { return mStyle == kLeftToRight || mStyle == kRightToLeft; }
    bool RunsFromFarEnd() const { return mStyle == kBottomToTop || mStyle == kRightToLeft; }

    int mInset;
    MappingTools::Mapping mMapping;
    float mStep;
    int mStyle;
    float mFactor;
    int mMinDistance;
    int mReferenceHeight = 0;
    int mReferenceWidth = 0;
    std::vector<Mark> mMarks;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
