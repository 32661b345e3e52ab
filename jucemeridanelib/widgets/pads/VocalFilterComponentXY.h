#pragma once
// VocalFilterComponentXY: a pad (element "vocalfilter") editing two parameters (x first, y
// second; y = 1 at the top) with a dot and a circle through the dot around the pad's centre,
// drawn in the component's foreground colour. A drag places the dot at the mouse, pulled onto
// the circle of radius sqrt((width / 2) x (height / 2)) around the centre when it lies
// outside; the press opens one edit bracket on each parameter until the release. The dot
// scales with the pad's height against its height when its children were loaded. A hidden
// pad ignores parameter changes and reads the values when it shows again. Its resizable
// children follow its size. Nothing is written while MIDI learn holds a parameter.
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

class VocalFilterComponentXY : public DeclarativeUI::SmartComponent,
                               public DeclarativeUI::IViewControlled
{
public:
    static constexpr float kDotSize = 24.0f;

    VocalFilterComponentXY(const std::string& name, const std::vector<ParamId>& ids,
                           DeclarativeUI::IParameterControllerGenerator* generator);
    ~VocalFilterComponentXY() override;
    static VocalFilterComponentXY* Create(XmlNode* node, const std::string& name,
                                          DeclarativeUI::UIBuilder& builder);

    void UpdateViewFromModel(ParamId id) override;
    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void visibilityChanged() override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

    // The dot as fractions of the width and height, y downward.
    juce::Point<float> GetDot() const { return {mX, mY}; }
    // The dot's centre in pixels.
    juce::Point<float> GetDotCentre() const;

private:
    // Whether the pad and all its ancestors are visible.
    bool IsShown() const;

    std::vector<ParamId> mParamIds;
    float mX = 0.5f;
    float mY = 0.5f;
    bool mDragging = false;
    int mReferenceHeight = 0;
    EditGesture mGesture{*this};
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
