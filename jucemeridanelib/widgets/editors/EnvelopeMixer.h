#pragma once
// EnvelopeMixer: five points on a square mixing pad shown turned by 45 degrees (a diamond whose
// corners touch the middle of the edges), joined by four segments (element "envelopemixer").
// It binds ten parameters, X0, Y0 .. X4, Y4 in 0..1, and with "compute-coeff" four more that a
// drag fills with the dragged point's bilinear corner weights (1-x)(1-y), x(1-y), xy, (1-x)y;
// any other count is refused. Each point is drawn with the images "<img-path>kOff.png", or
// "<img-path>kOn.png" while dragged ("img-path" may be left out: no point images then).
//
// A press within sqrt(0.013) pad units of a point (the lower-numbered on ties) opens one edit
// bracket on each parameter its drag writes, until the release; the drag follows the precision
// rule of PrecisionDrag. Nothing is written while MIDI learn is on. The slots
// "segment-k-hl" / "segment-k-no-hl" (k = 1..4) highlight a segment: every highlighted one is
// drawn in "hl-line-color", the others in "line-color". A click is reported to the listeners on
// the press.
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"
#include "jucemeridanelib/widgets/PrecisionDrag.h"

#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <array>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class EnvelopeMixer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kSpan = 1.16f;
    static constexpr float kMin = -0.08f;
    static constexpr float kPickRadiusSquared = 0.013f;

    struct Attributes
    {
        std::string mImagePath;
        int mPrecision = -1;
        int mFineTunePrecision = -5;
        bool mComputeCoeff = false;
        juce::Colour mLineColour{0x00000000u};
        juce::Colour mHighlightLineColour{0x00000000u};
    };

    // Throws a CException for a count other than 10 (14 with "compute-coeff") and a precision
    // of 0.
    EnvelopeMixer(const std::string& name, const Attributes& attributes,
                  DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<ParamId>& ids);
    ~EnvelopeMixer() override;
    static EnvelopeMixer* Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder);
    // The element's attributes ("img-path", "mouse-precision", "mouse-precision-finetune",
    // "compute-coeff", "line-color", "hl-line-color"), each from the element or its predefined
    // style.
    static Attributes GetEnvelopeMixerAttribute(XmlNode* node, DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // Pad values -> pixels, and a mouse position -> pad values.
    juce::Point<int> ModelToPixel(juce::Point<float> values) const;
    juce::Point<float> ToPad(juce::Point<float> mouse) const;
    // The nearest point (1..5) within the pick radius, -1 for none; it becomes the selected one.
    int SelectPointAt(float x, float y);
    juce::Point<float> GetPoint(int point) const
    {
        return mPoints[static_cast<std::size_t>(point - 1)];
    }
    bool IsSegmentHighlighted(int segment) const
    {
        return mSegmentHighlighted[static_cast<std::size_t>(segment - 1)];
    }
    int GetSelectedPoint() const { return mSelectedPoint; }
    // The names of the images of the points: "img-path" + 0..9 (point k: 2k Off, 2k + 1 On).
    static std::string ImageName(int index);

private:
    std::vector<ParamId> WrittenIds(int point) const;
    void SetPointValues(int point, juce::Point<float> values);
    void RefreshPointFromParams(int point);
    bool IsLearning();
    void DrawLines(juce::Graphics& g) const;
    void DrawPointImage(juce::Graphics& g, int index, juce::Point<float> values, bool on);

    std::vector<std::string> mImagePaths;
    std::vector<ParamId> mParamIds;
    PrecisionDrag mDrag;
    std::array<juce::Point<float>, 5> mPoints;
    std::array<bool, 4> mSegmentHighlighted{};
    int mSelectedPoint = -1;
    juce::Colour mLineColour;
    juce::Colour mHighlightLineColour;
    float mImageWidthRatio = 0.0f;
    float mImageHeightRatio = 0.0f;
    bool mComputeCoeff;
    EditGesture mGesture{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
