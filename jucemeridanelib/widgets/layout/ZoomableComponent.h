#pragma once
// "zoomablecomponent": shows its child "attached_comp" inside a scrollable viewport. Ctrl-drag
// zooms horizontally (down zooms in, up out, about the press), Ctrl+Shift-drag vertically
// (centred), a plain drag scrolls sideways ("scroll-x-on-drag"); without "button-combos" any
// drag zooms. The pointer is hidden during a zoom drag and shows again where it was pressed.
// The children "h_zoom_in" and "h_zoom_out" scale by 1.1 and 0.9; Ctrl+double-click fits the
// attached component again. Zooming out never makes it smaller than the view. The slot
// "ChildDraggedY" (int) scrolls while a dragged child nears the top or bottom edge.
// "stretch-width" fits the attached component's width to the view, less the vertical bar's
// thickness while that bar shows, keeping its aspect ratio: the one it had when first fitted,
// or the one it takes when something else resizes it (a height within 2 pixels of the view's
// is the view's).
// "fit-width" gives the attached component the view's width less the scroll bar's thickness
// and leaves its height to it (a list as tall as its rows). "scrollbar-width" is the bar's
// thickness at the width the component has when its children are loaded; it scales with the
// width from then on (without it, the look and feel's width, fixed).
//
//   <zoomablecomponent title="Zoom" attached_comp="Wave" controller_comp="" zooming="1"
//                      stretch-width="0" fit-width="0" show-scrollbar="horizontal"
//                      scroll-without-bar="1" scrollbar-width="8" button-combos="1"
//                      scroll-x-on-drag="1"> ... </zoomablecomponent>
//
// "resizablecornercomponent" (ResizableCornerComponent below): a corner handle that resizes its
// parent by dragging, within limits that scale with the parent's width since load ("min-width",
// "min-height", "max-height", and the screen space below the parent), "mode" "uniform" keeping
// the parent's aspect ratio, "vertical" changing only the height.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <memory>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}
class Button;

class ZoomableComponent : public DeclarativeUI::SmartComponent,
                          public DeclarativeUI::ISmartComponentListener,
                          public juce::Timer
{
public:
    static constexpr float kZoomInFactor = 1.1f;
    static constexpr float kZoomOutFactor = 0.9f;
    // The timer's auto-scroll while a child is dragged: active border and top speed, pixels.
    static constexpr int kAutoScrollBorder = 10;
    static constexpr int kAutoScrollSpeed = 100;

    ZoomableComponent(const std::string& name, const std::string& attachedName,
                      const std::string& controllerName, bool zooming, bool stretchWidth,
                      bool buttonCombos, bool scrollXOnDrag);
    ~ZoomableComponent() override;

    static ZoomableComponent* Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void timerCallback() override;

    // Direction 1 horizontal about the anchor's x, 0 vertical (centred); others do nothing.
    void Zoom(int direction, float factor, juce::Point<float> anchor);
    void ResetZoom();
    void ScrollBy(int direction, int delta);
    // Scrolls the view as JUCE's viewport auto-scroll does for the point (x, y) of the
    // viewport, within `border` pixels of an edge, at most `speed` pixels a step; nothing
    // without an attached component.
    void AutoScroll(int x, int y, int border, int speed);
    juce::Rectangle<int> GetViewArea() const;
    // Thickness at the loaded width (0: the look and feel's, not scaled).
    void SetScrollBarThickness(int thickness);
    void SetFitWidth(bool fit);
    void SetScrollBarsShown(bool vertical, bool horizontal, bool scrollWithoutBar);
    juce::Component* GetAttachedComponent() const;
    const std::string& GetAttachedComponentName() const { return mAttachedComponentName; }
    juce::Viewport& GetViewport() { return *mViewport; }
    bool IsDragging() const { return mDragging; }

private:
    // "stretch-width": the attached component as wide as the view less the vertical bar when
    // `besideBar`, as high as its aspect ratio makes it.
    void Stretch(bool besideBar);
    bool ShowsVerticalBar() const;

    std::unique_ptr<juce::Viewport> mViewport;
    std::string mAttachedComponentName;
    std::string mControllerComponentName;
    bool mZooming;
    bool mDragging = false;
    bool mStretchWidth;
    // Where the pointer was pressed, on the screen.
    juce::Point<float> mMouseDownScreen;
    juce::Point<int> mLastMouseScreen{-1, -1};
    int mDraggedY = 0;
    Button* mZoomInButton = nullptr;
    Button* mZoomOutButton = nullptr;
    bool mButtonCombos;
    bool mScrollXOnDrag;
    bool mFitWidth = false;
    int mScrollBarThickness = 0;
    int mLoadedWidth = 0;
    double mAspectRatio = -1.0;
    double mLastAspectRatio = -1.0;
    // The attached component, kept while it lives in the viewport.
    std::unique_ptr<DeclarativeUI::SmartComponent> mAttached;
    juce::Component* mMouseSource = nullptr;
};

// The limits of a corner resize: sizes, and a fixed aspect ratio (0 = free).
struct ResizeLimits
{
    int mMinWidth = 0;
    int mMaxWidth = 0x3FFFFFFF;
    int mMinHeight = 0;
    int mMaxHeight = 0x3FFFFFFF;
    double mAspectRatio = 0.0;

    juce::Rectangle<int> Apply(juce::Rectangle<int> proposed, juce::Rectangle<int> previous) const;
    // The component takes the proposed bounds limited against its current bounds (Apply).
    void SetBounds(juce::Component& component, juce::Rectangle<int> bounds) const;
};

class ResizableCornerComponent : public DeclarativeUI::SmartComponent,
                                 public DeclarativeUI::ISmartComponentListener
{
public:
    ResizableCornerComponent(const std::string& name, const std::string& attachedName, bool uniform,
                             bool vertical, int minWidth, int minHeight, int maxHeight);
    ~ResizableCornerComponent() override;

    static ResizableCornerComponent* Create(XmlNode* node, const std::string& name,
                                            DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    void onSmartComponentResized(DeclarativeUI::SmartComponent* component) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;

    const ResizeLimits& GetLimits() const { return mLimits; }
    // The bottom and the right edge of the screens' user areas (the builder's displays): a
    // drag never takes the target beyond them.
    void SetScreenBottom(int bottom) { mScreenBottom = bottom; }
    void SetScreenRight(int right) { mScreenRight = right; }

private:
    std::string mAttachedComponentName;
    juce::Rectangle<int> mStartBounds;
    bool mUniform;
    bool mVertical;
    int mMinWidth;
    int mMinHeight;
    int mMaxHeight;
    int mReferenceWidth = 0;
    int mScreenBottom = 0x3FFFFFFF;
    int mScreenRight = 0x3FFFFFFF;
    ResizeLimits mLimits;
    DeclarativeUI::SmartComponent* mTarget = nullptr;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
