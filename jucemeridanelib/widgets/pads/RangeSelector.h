#pragma once
// RangeSelector: a range of keys laid over its child "<name>_Child" (normally a keyboard) with
// two draggable ends (element "rangeselector"; "param-id-start" and "param-id-stop" required,
// "internal", "selector-img-path1", "selector-img-path2", "split-param-start",
// "split-param-stop", "selector-color", read from the element itself). The start never lies
// above the stop: dragging one end past the other carries on with the other end. A press takes
// an end closer than the grab tolerance (the start first), 10 pixels at the width the interface
// was loaded with and scaled with the width. Each drag is one edit bracket on every end it moves. The split
// parameters, when named, are copied into the ends whenever they change. A curve editor child
// does not draw while an end is dragged.
//
// Outside the range the child is dimmed; the ends show their images, or triangle markers and
// lines in "selector-color".
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"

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

class RangeSelector : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kGrabPixels = 10.0f;

    RangeSelector(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<ParamId>& ids, const std::vector<juce::Image>& images);
    ~RangeSelector() override;
    static RangeSelector* Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder);

    void SetSplitParams(ParamId start, ParamId stop)
    {
        mSplitStartId = start;
        mSplitStopId = stop;
    }
    void SetZoneColour(juce::Colour colour) { mZoneColour = colour; }
    // Writes the grabbed end inside its own edit bracket.
    void SetGrabbedParamValue(float value);
    float ValueToPosition(ParamId id);
    float PositionToValue(float x) const;
    float GetTolerance() const { return mTolerance; }
    ParamId GetGrabbedParamId() const { return mGrabbedId; }
    bool IsDragging() const { return mDragging; }

    void UpdateAfterChildrenLoading() override;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;
    void PaintComponentOverChildren(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

private:
    void SetDrawing(bool on);
    float Value(ParamId id);

    std::vector<ParamId> mParamIds;
    DeclarativeUI::SmartComponent* mChild = nullptr;
    bool mDragging = false;
    ParamId mGrabbedId = kNoParamId;
    ParamId mSplitStopId = kNoParamId;
    ParamId mSplitStartId = kNoParamId;
    int mInitialWidth = 1;
    bool mLoaded = false;
    float mTolerance = kGrabPixels;
    std::vector<juce::Image> mImages;
    juce::Colour mZoneColour = juce::Colours::transparentBlack;
    EditGesture mGesture{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
