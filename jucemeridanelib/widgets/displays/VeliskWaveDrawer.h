#pragma once
// VeliskWaveDrawer: a row of drawbar-like vertical sliders, one per bound parameter, that the
// user draws a waveform on (element "velisk-wavedrawer"):
//
//   <velisk-wavedrawer title="Wave" x="8" y="8" w="500" h="200" nb-sliders="8"
//                      multi-param="HARMONIC_PARAM_IDX" param-idx-min="1" param-idx-max="8"
//                      image="__SIZE__/drawbar/handle.png"/>
//
// Each slider is a handle picture, "<folder>/<n>.png" for slider n (from 1), the folder being
// the "image" value up to its last "/" (the whole value when it has none). The handles spread
// across the width with a slight perspective: a lower handle sits up to 1.5 % further right.
// Dragging across the drawer sets every slider the mouse passes to the mouse's height; with
// Ctrl held from the press only the first slider touched follows. A double-click resets the
// nearest slider's parameter (every slider's with Shift).
//
// With a number of sliders other than the number of bound parameters the drawer only shows:
// every handle at mid height, the mouse ignored.
//
// The handles are the drawer's registered children: it owns them and they go with it. When
// the drawer is resized, the handles scale with its width against the width it had when they
// were made, and mouse positions are mapped back to that width.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

class VeliskWaveDrawer : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    static constexpr const char* kElement = "velisk-wavedrawer";
    // The handles spread over this fraction of the width.
    static constexpr float kSpread = 0.98f;
    // A handle at the bottom sits this fraction further right than at the top.
    static constexpr float kPerspective = 0.015f;

    // ids: the bound parameters, one per slider when there are nbSliders of them.
    VeliskWaveDrawer(const std::string& name,
                     DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<ParamId>& ids, const std::string& image, int nbSliders);
    ~VeliskWaveDrawer() override;

    // The factory of "velisk-wavedrawer": the parameter attributes, then "image" and
    // "nb-sliders" (read from its leading digits), both required ("Attribute (" + name + ")
    // required not defined").
    static VeliskWaveDrawer* Create(XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder);

    // Makes the handles (a missing picture throws "Can't find image <path> for
    // velisk-wavedrawer <name>").
    void UpdateAfterChildrenLoading() override;
    // The handles scaled to the width and placed from their parameters.
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;

    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

    // Places the handle of the index-th slider from its parameter's value.
    void UpdateSliderView(int index);
    // The slider whose handle lies nearest to a point of the drawer.
    int FindNearestSlider(float x, float y) const;

    int GetNbSliders() const { return mNbSliders; }
    bool IsDisplayOnly() const { return mDisplayOnly; }
    // The index-th handle, null before they are made.
    DeclarativeUI::SmartComponent* GetSlider(int index) const;
    // The index-th handle's x at the reference width, before perspective.
    int GetSliderX(int index) const;
    // What the index-th slider drives: a parameter, or the item index of a display-only one.
    ParamId GetSliderId(int index) const;

private:
    // The mouse's height as a value, applied to the chosen slider.
    void Draw(const juce::MouseEvent& event);

    std::vector<ParamId> mSliderIds;
    int mNbSliders;
    bool mSlidersLoaded = false;
    bool mDisplayOnly;
    int mBaseWidth = 0;
    std::string mImageFolder;
    // Registered children, owned through the registry.
    std::vector<DeclarativeUI::SmartComponent*> mSliders;
    std::vector<int> mSliderX;
    int mLockedSlider = -1;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
