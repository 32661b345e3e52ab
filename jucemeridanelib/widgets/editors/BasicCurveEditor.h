#pragma once
// BasicCurveEditor (element "basiccurveeditor"): a curve through the XYParameterPin children the
// skin gives it, in child order, with the area under it filled. The pins carry the values (each
// on its x and y parameters); the editor only constrains and draws them:
//   "seqxaxisconstraint" = 1: a visible pin stays strictly between its visible neighbours, and
//     the hidden pins next to a moved pin follow it (they take its values);
//   "firstxaxisfixed" = 1: the first pin sits at the left edge;
//   "lastxaxisfixed" = 1: the last pin sits at the right edge;
//   "gap-size": pixels (at the height the children were loaded with) cut from both ends of
//     every segment; below 1 the line is continuous.
// Only the integer 1 switches a flag on. Hidden pins are no points of the curve. The edited flag
// is set at construction, by a press on the editor and whenever a pin moves; loading a stored
// profile clears it (the browsable velocity editor ticks its current profile from it).
//
// VelocityCurveEditor (element "velocitycurveeditor") is a BasicCurveEditor bound to exactly
// 128 parameters, one per velocity: a value in (0, 1] reported on the n-th shows a light line
// at that input position, fading out over 20 timer ticks of 60 ms.
//
// Message thread only.
#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include "jucemeridanelib/widgets/EditGesture.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}
class XYParameterPin;

class BasicCurveEditor : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener
{
public:
    BasicCurveEditor(const std::string& name, bool seqXAxisConstraint, bool firstXAxisFixed,
                     bool lastXAxisFixed, int gapSize);
    ~BasicCurveEditor() override;
    static BasicCurveEditor* Create(XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    void onSmartComponentMoved(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentMouseDown(DeclarativeUI::SmartComponent* component,
                                   const juce::MouseEvent& event) override;
    void onSmartComponentMouseUp(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;

    // Every pin's x limits from its neighbours and the fixed ends.
    void UpdatePinConstraints();
    // Limits the moved pin's nearest visible neighbours; hidden pins between take its values.
    void ConstrainNeighbourPins(DeclarativeUI::SmartComponent* moved);
    // Holds the last pin at the right edge of an editor `width` wide.
    void PinLastPoint(DeclarativeUI::SmartComponent* component, int width);
    void RebuildCurvePath();

    // The (x, y) values of the visible pins in child order, up to the first child that is no
    // pin.
    std::vector<juce::Point<float>> GetCurvePoints() const;
    // Between one point and as many as there are pins: the first n - 1 pins show points 0 ..
    // n - 2, the pins after them but the last are hidden on the last point, the last pin shows
    // the last point. Values are clamped to 0..1 and written to the pins' parameters, each in an
    // edit bracket of its own. False, with nothing changed, for no point or too many.
    bool SetCurvePoints(const std::vector<juce::Point<float>>& points);

    bool GetEdited() const { return mEdited; }
    void SetEdited(bool edited) { mEdited = edited; }
    const juce::Path& GetLinePath() const { return mLinePath; }
    const juce::Path& GetFillPath() const { return mFillPath; }

protected:
    // The centres of the visible children, in child order.
    std::vector<juce::Point<float>> VisibleCentres() const;
    // Height / the height at loading (1 before loading).
    float Scale() const;

private:
    // A hidden pin following a moved one writes inside an edit bracket of its own, open until
    // the drag ends (or at once outside a drag).
    void Follow(XYParameterPin& follower, const XYParameterPin& moved);
    void CloseFollowerGestures();

    bool mSeqXAxisConstraint;
    bool mFirstXAxisFixed;
    bool mLastXAxisFixed;
    juce::Path mLinePath;
    juce::Path mFillPath;
    int mInitialHeight = 0;
    int mGapSize;
    bool mEdited = true;
    bool mPinDragged = false;
    bool mPlacing = false;
    std::map<XYParameterPin*, std::unique_ptr<EditGesture>> mFollowers;
};

class VelocityCurveEditor : public BasicCurveEditor,
                            public DeclarativeUI::IViewControlled,
                            private juce::Timer
{
public:
    static constexpr int kVelocities = 128;
    static constexpr int kFadeTicks = 20;
    static constexpr int kTimerMs = 60;

    // Throws CException "Velocity curve editor - Wrong number of parameters" unless there are
    // exactly 128 ids.
    VelocityCurveEditor(const std::string& name,
                        DeclarativeUI::IParameterControllerGenerator* generator,
                        const std::vector<ParamId>& ids, bool seqXAxisConstraint,
                        bool firstXAxisFixed, bool lastXAxisFixed, int gapSize);
    ~VelocityCurveEditor() override;
    static VelocityCurveEditor* Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder);

    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;

    // One fading step (the timer's tick).
    void timerCallback() override;
    int GetMarker(int index) const { return mMarkers[static_cast<std::size_t>(index)]; }
    float GetMarkerPosition(int index) const { return mPositions[static_cast<std::size_t>(index)]; }
    bool IsFading() const { return isTimerRunning(); }

private:
    std::vector<ParamId> mParamIds;
    std::array<int, kVelocities> mMarkers{};
    std::array<float, kVelocities> mPositions{};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
