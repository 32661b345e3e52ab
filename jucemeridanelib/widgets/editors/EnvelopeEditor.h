#pragma once
// EnvelopeEditor: a five-point envelope (start level, three timed stages, a short hold and a
// curved last stage) painted as a glowing line over a shaded area, whose points the user drags
// (element "envelopeeditor"). It binds exactly eleven parameters, in order: level 1; time 1,
// level 2; time 2, level 3; time 3, level 4; last time, level 5; the alternative last time and
// the selector that shows it (non-zero) instead of the last time. Values are used as model
// units: a stage time of 1 is one unit of the horizontal axis (-0.05 .. 4.24).
//
// A press within 0.1 units of a point (the lower-numbered on ties) opens one edit bracket on
// each of its parameters until the release; the drag moves it at the mouse's speed divided by
// -"mouse-precision" (default -1), or by -"mouse-precision-finetune" (default -5) with the
// right button or Ctrl held at the press; values are clamped to 0..1, point 1 moves only
// vertically and, with "y5-locked", point 5 only horizontally. A precision of 0 is refused.
// Nothing is written while MIDI learn is on. A click is reported to the listeners on the press.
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

class EnvelopeEditor : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kNbParams = 11;
    static constexpr float kXSpan = 4.29f;
    static constexpr float kYSpan = 1.06f;
    static constexpr float kXMin = -0.05f;
    static constexpr float kXMax = 4.24f;
    static constexpr float kYMin = -0.03f;
    static constexpr float kYMax = 1.03f;
    static constexpr float kPickRadiusSquared = 0.01f;

    struct Attributes
    {
        bool mY5Locked = false;
        juce::Colour mLineColour{0x00000000u};
        int mPrecision = -1;
        int mFineTunePrecision = -5;
    };

    // Throws a CException unless there are eleven parameters and both precisions are non-zero.
    EnvelopeEditor(const std::string& name, const Attributes& attributes,
                   DeclarativeUI::IParameterControllerGenerator* generator,
                   const std::vector<ParamId>& ids);
    ~EnvelopeEditor() override;
    static EnvelopeEditor* Create(XmlNode* node, const std::string& name,
                                  DeclarativeUI::UIBuilder& builder);
    // The element's attributes ("y5-locked", "line-color", "mouse-precision",
    // "mouse-precision-finetune"), each from the element or its predefined style.
    static Attributes GetEnvelopeEditorAttribute(XmlNode* node, DeclarativeUI::UIBuilder& builder);

    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // The nearest point (1..5) within the pick radius of a model position, -1 for none; it
    // becomes the selected point.
    int SelectPointAt(float x, float y);
    // Selects the point and opens the edit of its parameters; false when none is near.
    bool SelectPointAndBeginEdit(float x, float y);
    // Writes a point's time and level (point 1: its level only).
    void SetPointValues(int point, float time, float level);
    // The stage times (ids 1, 3, 5, 7), the levels (0, 2, 4, 6, 8) and the release selector
    // (10) read from the parameters, an id of kNoParamId giving 0; the points follow.
    void InitValuesFromParams(const std::vector<ParamId>& ids);
    void RefreshPointFromParams(int point);
    // A point's model position (1..5).
    juce::Point<float> GetPoint(int point) const;
    juce::Point<int> ModelToPixel(juce::Point<float> model) const;
    juce::Point<float> MouseToModel(juce::Point<float> mouse) const;
    int GetSelectedPoint() const { return mSelectedPoint; }
    float GetHoldLength() const { return mHoldLength; }

private:
    // The parameter positions a point writes, in writing order.
    std::vector<int> PointParams(int point) const;
    ParamId Id(int position) const { return mParamIds[static_cast<std::size_t>(position)]; }
    float Value(int position);
    void ComputePositions();
    void BuildPaths(juce::Path& curve, juce::Path& fill) const;
    void BuildLastStagePath(juce::Path& curve, juce::Path& fill) const;
    void DrawPoint(juce::Graphics& g, juce::Point<float> model) const;
    bool IsLearning();

    std::vector<ParamId> mParamIds;
    PrecisionDrag mDrag;
    std::array<float, 4> mStageTimes{};
    std::array<float, 5> mLevels{};
    int mReleaseSelector = 0;
    // x0, x1, x2, x3, the hold's end, x4.
    std::array<float, 6> mPointX{};
    float mHoldLength = 0.2f;
    juce::Colour mLineColour;
    bool mY5Locked;
    int mSelectedPoint = -1;
    int mPointSize = 0;
    EditGesture mGesture{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
