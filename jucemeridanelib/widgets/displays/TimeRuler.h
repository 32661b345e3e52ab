#pragma once
// A ruler of seconds that is zoomed and scrolled with the mouse, built for "timeruler":
//
//   <timeruler title="Ruler" max_time="8" ruler_height="16" default_zoom="1" zoom_reset="1"
//              max-zoom-factor="64" x="0" y="0" w="400" h="120"/>
//
// The scale is drawn in a strip of "ruler_height" pixels at the top. A press in the strip and
// a drag scroll the ruler sideways with the mouse and zoom it by 1 % per pixel moved down (out
// when moved up), keeping the time under the mouse in place; the ruler widens itself from its
// width at load (zoom 1) up to "max-zoom-factor" times and moves inside its parent, which acts
// as the viewport. With "zoom_reset" a double click returns to "default_zoom".
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class TimeRuler : public DeclarativeUI::SmartComponent
{
public:
    TimeRuler(const std::string& name, float maxTime, int rulerHeight, float defaultZoom);

    // The factory. Throws "Time Ruler - undefined max time value", "Time Ruler - undefined
    // ruler height", "invalid stof argument" or "stof argument out of range" for a "max_time"
    // that is no number, and "Time Ruler - max time must be above 0".
    static TimeRuler* Create(XmlNode* node, const std::string& name,
                             DeclarativeUI::UIBuilder& builder);

    // The tick and label steps (seconds) for a widest label of `labelWidth` pixels on a ruler
    // `width` pixels wide.
    static void ComputeSteps(float labelWidth, int width, float& tickStep, float& labelStep);
    // A tick's label: "%.f" for whole seconds, "%.2f" for quarters, "%.3f" otherwise.
    static std::string FormatTime(float seconds);

    // Multiplies the zoom; a zoom above the maximum is refused, one below 1 gives 1. The time
    // under the anchor (the last press) stays in place.
    void Zoom(float factor);
    void SetZoom(float factor) { Zoom(factor); }
    // Moves the ruler sideways by dx pixels, kept between base width - width and 0 (its right
    // edge never comes inside the view), the anchor with it.
    void Scroll(int dx);
    int GetAnchorX() const { return mAnchorX; }
    void ResetZoom();
    void SetZoomReset(bool reset) { mZoomReset = reset; }
    void SetMaxZoom(float maxZoom) { mMaxZoom = maxZoom; }
    float GetZoom() const { return mZoom; }
    int GetBaseWidth() const { return mBaseWidth; }

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;

private:
    void ClearAnchor();

    float mMaxTime;
    int mRulerHeight;
    float mRulerRatio = 1.0f;
    int mBaseWidth = 0;
    float mZoom = 1.0f;
    float mDefaultZoom;
    float mMaxZoom = 256.0f;
    bool mZoomReset = false;
    bool mDragging = false;
    int mAnchorX = 0;
    float mAnchorRatio = 0.0f;
    int mLastScreenX = 0;
    int mLastY = 0;
    int mLastHeight = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
