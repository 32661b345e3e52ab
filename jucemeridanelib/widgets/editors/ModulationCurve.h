#pragma once
// ModulationCurve: a modulation shape drawn as one quadratic curve from a start level on the
// left edge to an end level on the right edge, bent toward a free control point, over two axis
// arrows (element "modulation-curve"; colours "line-color", "arrow-color",
// "background-color"). It binds exactly four parameters: start level, control x, control y,
// end level; any other count is refused.
//
// A press within sqrt(0.02) model units of a point (the earlier one on ties) opens one edit
// bracket on each of its parameters until the release and moves the point to the mouse at
// once, clamped to 0..1; the drag then moves it one to one. The start and end points move only
// vertically. Nothing is written while MIDI learn is on. A click is reported to the listeners
// on the press.
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"
#include "jucemeridanelib/widgets/PrecisionDrag.h"

#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class ModulationCurve : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kXSpan = 1.1f;
    static constexpr float kYSpan = 1.2f;
    static constexpr float kXMin = -0.055f;
    static constexpr float kYMax = 1.1f;
    static constexpr float kPickRadiusSquared = 0.02f;

    struct Colours
    {
        juce::Colour mLine{0x00000000u};
        juce::Colour mArrow{0x00000000u};
        juce::Colour mBackground{0x00000000u};
    };

    ModulationCurve(const std::string& name, const Colours& colours,
                    DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<ParamId>& ids);
    ~ModulationCurve() override;
    static ModulationCurve* Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder);
    // The element's colours ("line-color", "arrow-color", "background-color"), each from the
    // element or its predefined style; absent ones stay transparent black.
    static Colours GetModulationCurveAttribute(XmlNode* node, DeclarativeUI::UIBuilder& builder);

    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // The nearest point (1 start, 2 control, 3 end) within the pick radius, -1 for none.
    int SelectPointAt(float x, float y);
    juce::Point<float> GetPoint(int point) const;
    juce::Point<int> ModelToPixel(juce::Point<float> model) const;
    juce::Point<float> MouseToModel(juce::Point<float> mouse) const;
    int GetSelectedPoint() const { return mSelectedPoint; }
    // Re-reads one point from its parameters: 1 the start level, 2 the control point's x and
    // y, 3 the end level (an id of kNoParamId reads 0); others read nothing.
    void RefreshPointFromParams(int point);

private:
    std::vector<ParamId> PointParams(int point) const;
    // Writes a point at a model position, clamped to 0..1.
    void WritePoint(int point, juce::Point<float> at);
    void RefreshFromParams();
    bool IsLearning();
    void DrawPoint(juce::Graphics& g, juce::Point<float> model) const;

    std::vector<ParamId> mParamIds;
    PrecisionDrag mDrag;
    float mStartLevel = 0.0f;
    float mControlX = 0.0f;
    float mControlY = 0.0f;
    float mEndLevel = 0.0f;
    int mSelectedPoint = -1;
    Colours mColours;
    EditGesture mGesture{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
