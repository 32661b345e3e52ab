/*
 * Shows one child component inside a scrolling viewport that can be zoomed and dragged, and
 * provides a corner handle that resizes its parent within limits. Create reads the XML attributes,
 * and UpdateAfterChildrenLoading then moves the named child out of the child list into the
 * viewport; until that has happened, zooming and scrolling return at once. Mouse events, zoom
 * buttons and ResizeChildren all act by changing the bounds of that content or the viewport's
 * position. The corner handle works separately: mouseDown fixes the start bounds and the limits,
 * and each mouseDrag passes a proposed rectangle through ResizeLimits to the parent.
 */
#include "jucemeridanelib/widgets/layout/ZoomableComponent.h"

#include "jucemeridanelib/widgets/controls/Button.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/display/Displays.h"

#include "basictools/loader/CTiming.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::SmartComponent;
using DeclarativeUI::UIBuilder;

namespace {

// A missing attribute and an empty one both give an empty string, so callers can't tell them
// apart.
std::string Text(const XmlNode* node, const char* name)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute == nullptr ? std::string() : AttributeValue(*attribute);
}

// The fallback covers only a missing attribute; one that is present goes to GetBoolAttribute
// whatever it holds, with the element's name alongside.
bool Flag(const XmlNode* node, const char* name, bool fallback)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute == nullptr
               ? fallback
               : GetBoolAttribute(attribute, std::string(node->name(), node->name_size()));
}

// The attribute is evaluated as an expression in the builder's context, so it need not be a plain
// number. The fallback is returned without evaluation.
int Expression(const XmlNode* node, const char* name, int fallback, UIBuilder& builder)
{
    const XmlAttribute* attribute = node->first_attribute(name);
    return attribute == nullptr
               ? fallback
               : DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*attribute),
                                                            builder.GetContext());
}

}  // namespace

// ---- ZoomableComponent ---------------------------------------------------------------------

ZoomableComponent* ZoomableComponent::Create(XmlNode* node, const std::string& name,
                                             UIBuilder& builder)
{
    auto zoomable = std::make_unique<ZoomableComponent>(name, Text(node, "attached_comp"),
                                                        Text(node, "controller_comp"),
                                                        Flag(node, "zooming", true),
                                                        Flag(node, "stretch-width", false),
                                                        Flag(node, "button-combos", true),
                                                        Flag(node, "scroll-x-on-drag", true));
    bool vertical = true;
    bool horizontal = true;
    // Without the attribute both bars are allowed. "vertical" or "horizontal" leaves just that
    // one, and other text is read as a boolean that switches both together.
    const std::string shown = Text(node, "show-scrollbar");
    if (shown == "vertical")
        horizontal = false;
    else if (shown == "horizontal")
        vertical = false;
    else if (!shown.empty())
        vertical = horizontal = Flag(node, "show-scrollbar", true);
    zoomable->SetScrollBarsShown(vertical, horizontal, Flag(node, "scroll-without-bar", true));
    // Zero, negative or missing leaves mScrollBarThickness untouched and the viewport with its own
    // default.
    const int thickness = Expression(node, "scrollbar-width", 0, builder);
    if (thickness > 0)
        zoomable->SetScrollBarThickness(thickness);
    zoomable->SetFitWidth(Flag(node, "fit-width", false));
    return zoomable.release();
}

ZoomableComponent::ZoomableComponent(const std::string& name, const std::string& attachedName,
                                     const std::string& controllerName, bool zooming,
                                     bool stretchWidth, bool buttonCombos, bool scrollXOnDrag)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mViewport(std::make_unique<juce::Viewport>("Viewport")),
      mAttachedComponentName(attachedName),
      mControllerComponentName(controllerName),
      mZooming(zooming),
      mStretchWidth(stretchWidth),
      mButtonCombos(buttonCombos),
      mScrollXOnDrag(scrollXOnDrag)
{
    setBufferedToImage(false);
    // The y arrives in the content's coordinates, as timerCallback subtracts the view position
    // from it. Each call restarts the 20 ms timer, which then scrolls on by itself while y stays
    // near an edge.
    RegisterSlot<void(int)>("ChildDraggedY", DeclarativeUI::e_void_int, [this](int y) {
        stopTimer();
        mDraggedY = y;
        startTimer(20);
    });
}

// The order matters: the timer and the slot both use this object, so they are cut off first. The
// mouse source is the content or lies inside it, so its listener is removed while the content
// still exists, and the viewport lets go of the content before it is destroyed.
ZoomableComponent::~ZoomableComponent()
{
    stopTimer();
    DisconnectIncomingConnections();
    if (mMouseSource != nullptr)
        mMouseSource->removeMouseListener(this);
    for (Button* button : {mZoomInButton, mZoomOutButton})
        if (button != nullptr)
            button->RemoveListener(this);
    mViewport->setViewedComponent(nullptr, false);
    mViewport.reset();
    mAttached.reset();
}

// Null until UpdateAfterChildrenLoading has taken the content over. The caller gets a plain
// pointer; ownership stays here.
juce::Component* ZoomableComponent::GetAttachedComponent() const
{
    return mAttached.get();
}

// Needs the children to be loaded. If the named child isn't found, the viewport is not added and
// the component goes on without scrolling or zooming.
void ZoomableComponent::UpdateAfterChildrenLoading()
{
    SmartComponent* attached = FindChildComponent(mAttachedComponentName, false, -1);
    if (attached == nullptr)
        return;
    // Read before the removal, so that the viewport takes the content's old place in the z-order.
    const int index = getIndexOfChildComponent(attached);
    mAttached = RemoveChildEntry(mAttachedComponentName);
    if (mAttached == nullptr)
        return;
    SmartComponent* controller =
        mControllerComponentName.empty()
            ? nullptr
            : mAttached->FindChildComponent(mControllerComponentName, true, -1);
    // Without a controller the whole content is the mouse source. The true flag also delivers the
    // events of components nested inside it.
    mMouseSource = controller != nullptr ? controller : mAttached.get();
    mMouseSource->addMouseListener(this, true);
    mViewport->setViewedComponent(mAttached.get(), false);
    addAndMakeVisible(*mViewport, index);
    // Reference width for scaling the scroll bar in ResizeChildren, so it has to be set before the
    // call at the end of this method.
    mLoadedWidth = getWidth();
    mZoomInButton = dynamic_cast<Button*>(FindChildComponent("h_zoom_in", true, -1));
    mZoomOutButton = dynamic_cast<Button*>(FindChildComponent("h_zoom_out", true, -1));
    for (Button* button : {mZoomInButton, mZoomOutButton})
        if (button != nullptr)
        {
            // The viewport fills the whole area, so a button left behind it would be covered.
            button->toFront(false);
            button->AddListener(this);
        }
    ResizeChildren();
}

// Fit-width takes precedence over stretch-width: it returns before the aspect ratio is looked at.
void ZoomableComponent::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    UpdateDrawablesSize();
    // The bar grows with the component: thickness 10 at a loaded width of 400 becomes 15 at 600,
    // and it does not drop below 1 pixel.
    if (mScrollBarThickness > 0 && mLoadedWidth > 0)
        mViewport->setScrollBarThickness(
            std::max(1, static_cast<int>(std::lround(static_cast<double>(mScrollBarThickness) *
                                                     getWidth() / mLoadedWidth))));
    mViewport->setBounds(0, 0, getWidth(), getHeight());
    if (mFitWidth && mAttached != nullptr)
    {
        // The bar's width is set aside whether or not it is visible, so the content's width
        // doesn't jump when the bar comes or goes. The height stays as it is.
        const int bar = mViewport->getScrollBarThickness();
        mAttached->setSize(std::max(0, getWidth() - bar), mAttached->getHeight());
        return;
    }
    if (!mStretchWidth || mAttached == nullptr || mAttached->getHeight() <= 0)
        return;
    const double ratio =
        static_cast<double>(mAttached->getWidth()) / static_cast<double>(mAttached->getHeight());
    // Stretch records the ratio it really produced after rounding. If the content still has it,
    // the exact mAspectRatio is kept, so rounding doesn't add up over many resizes: 300x200 gives
    // 1.5, stretched to 500x333 it measures 1.5015, yet 1.5 stays in use. A different ratio means
    // the content was resized elsewhere, and that shape is adopted.
    if (mLastAspectRatio < 0.0 || mLastAspectRatio != ratio)
        mAspectRatio = mLastAspectRatio = ratio;
    // Read before Stretch, because setting the content's size can make the viewport show its bar.
    const bool besideBar = ShowsVerticalBar();
    Stretch(besideBar);
    // Content that overflows at its new size brings the bar: it makes room for it.
    if (!besideBar && ShowsVerticalBar())
        Stretch(true);
}

bool ZoomableComponent::ShowsVerticalBar() const
{
    return mViewport->getVerticalScrollBar().isVisible();
}

void ZoomableComponent::Stretch(bool besideBar)
{
    const int w = getWidth() - (besideBar ? mViewport->getScrollBarThickness() : 0);
    // A height within 2 pixels of the visible one snaps to it, so rounding alone doesn't bring up
    // a scroll bar: 298 in a view 300 high becomes 300.
    int h = static_cast<int>(w / mAspectRatio);
    if (std::abs(h - getHeight()) <= 2)
        h = getHeight();
    mAttached->setSize(w, h);
    if (h > 0)
        mLastAspectRatio = static_cast<double>(w) / static_cast<double>(h);
}

// Direction 1 changes the width and 0 the height; other values do nothing. The content can't
// become smaller than this component along the zoomed axis.
void ZoomableComponent::Zoom(int direction, float factor, juce::Point<float> anchor)
{
    if (mAttached == nullptr)
        return;
    const juce::Rectangle<int> b = mAttached->getBounds();
    if (direction == 1)
    {
        const int width =
            std::max(static_cast<int>(static_cast<float>(b.getWidth()) * factor), getWidth());
        const float x = static_cast<float>(b.getX());
        // Shifts the left edge so that the content under anchor.x stays there. With x -100, anchor
        // 200 and factor 1.1 the new x is -130: the point 300 pixels into the content moves to
        // 330, which is again at 200.
        const int newX = static_cast<int>(x - (anchor.x - x) * (factor - 1.0f));
        mAttached->setBounds(newX, b.getY(), width, b.getHeight());
    }
    else if (direction == 0)
    {
        const int height =
            std::max(static_cast<int>(static_cast<float>(b.getHeight()) * factor), getHeight());
        // Vertical zoom ignores the anchor and centres the content: 500 pixels in a component 300
        // high put the top at -100.
        mAttached->setBounds(b.getX(), (getHeight() - height) / 2, b.getWidth(), height);
    }
}

void ZoomableComponent::ResetZoom()
{
    if (mAttached != nullptr)
        mAttached->setBounds(0, 0, getWidth(), getHeight());
}

// A positive delta moves the content right or down. For content larger than the component the
// position is held so that no gap opens: 500 pixels in 300 may lie between -200 and 0.
void ZoomableComponent::ScrollBy(int direction, int delta)
{
    if (mAttached == nullptr)
        return;
    if (direction == 1)
        mAttached->setTopLeftPosition(std::max(getWidth() - mAttached->getWidth(),
                                               std::min(0, mAttached->getX() + delta)),
                                      mAttached->getY());
    else if (direction == 0)
        mAttached->setTopLeftPosition(mAttached->getX(),
                                      std::max(getHeight() - mAttached->getHeight(),
                                               std::min(0, mAttached->getY() + delta)));
}

// In the content's coordinates, not in this component's.
juce::Rectangle<int> ZoomableComponent::GetViewArea() const
{
    return mViewport->getViewArea();
}

// Zero or less returns to the look and feel's default width and also switches off the scaling in
// ResizeChildren.
void ZoomableComponent::SetScrollBarThickness(int thickness)
{
    mScrollBarThickness = std::max(0, thickness);
    mViewport->setScrollBarThickness(thickness > 0 ? thickness
                                                   : getLookAndFeel().getDefaultScrollbarWidth());
}

// Only stores the flag; the content changes at the next ResizeChildren.
void ZoomableComponent::SetFitWidth(bool fit)
{
    mFitWidth = fit;
}

void ZoomableComponent::SetScrollBarsShown(bool vertical, bool horizontal, bool scrollWithoutBar)
{
    mViewport->setScrollBarsShown(vertical, horizontal, scrollWithoutBar, scrollWithoutBar);
}

void ZoomableComponent::mouseDown(const juce::MouseEvent& event)
{
    // Where the press happened, not where the pointer is by the time the event is handled.
    mMouseDownScreen = event.eventComponent != nullptr
                           ? event.eventComponent->localPointToGlobal(event.position)
                           : event.getScreenPosition().toFloat();
    // Set before the early return, since a plain press without Ctrl can still become a scrolling
    // drag that measures from here.
    mLastMouseScreen = event.getScreenPosition();
    if (mButtonCombos && !event.mods.isCtrlDown())
        return;
    if (mZooming)
    {
        // Lets a zoom drag go on when the pointer would hit the screen's edge. mouseUp must switch
        // it off again, and mDragging records that it is due.
        event.source.enableUnboundedMouseMovement(true);
        mDragging = true;
    }
}

void ZoomableComponent::mouseDrag(const juce::MouseEvent& event)
{
    if (mAttached == nullptr)
        return;
    // Movement since the previous event, not since the press; the zoom factors below therefore
    // build on each other.
    const float dy = static_cast<float>(event.getScreenY() - mLastMouseScreen.y);
    if (mDragging)
    {
        const juce::Point<float> down = event.getMouseDownPosition().toFloat();
        // The divisor sets the speed. Vertical zoom divides by the content's height, so the
        // content grows by about dy pixels. Horizontal zoom divides by this component's height: 30
        // pixels down in 300 gives a factor of 1.1.
        if (mButtonCombos && event.mods.isShiftDown())
            Zoom(0, dy / static_cast<float>(mAttached->getHeight()) + 1.0f, down);
        else
            Zoom(1, dy / static_cast<float>(getHeight()) + 1.0f, down);
    }
    // With button combos a drag either zooms or scrolls. Without them one drag can do both: up and
    // down zooms, sideways scrolls.
    if (mScrollXOnDrag && !event.mods.isShiftDown() && (!mButtonCombos || !mDragging))
    {
        const juce::Point<int> view = mViewport->getViewPosition();
        // The view moves against the pointer, so the content follows the hand.
        mViewport->setViewPosition(view.x + mLastMouseScreen.x - event.getScreenX(), view.y);
    }
    mLastMouseScreen = event.getScreenPosition();
}

void ZoomableComponent::mouseUp(const juce::MouseEvent& event)
{
    if (!mDragging)
        return;
    event.source.enableUnboundedMouseMovement(false);
    // Puts the pointer back where the press happened, as unbounded movement may have carried it
    // far away. The loop's reference is const, so the position is set through a copy, which stands
    // for the same input source.
    for (const juce::MouseInputSource& source : juce::Desktop::getInstance().getMouseSources())
        if (source == event.source)
            juce::MouseInputSource(source).setScreenPosition(mMouseDownScreen);
    mDragging = false;
}

// Ctrl is required here even when button combos are off.
void ZoomableComponent::mouseDoubleClick(const juce::MouseEvent& event)
{
    if (event.mods.isCtrlDown() && mZooming)
        ResetZoom();
}

void ZoomableComponent::onSmartComponentClicked(SmartComponent* component,
                                                const juce::MouseEvent& event)
{
    const float x = event.getMouseDownPosition().toFloat().x;
    // The null test matters because a button that wasn't found is null too and would match a null
    // component.
    if (component != nullptr && component == mZoomInButton)
        Zoom(1, kZoomInFactor, {x, 0.0f});
    else if (component != nullptr && component == mZoomOutButton)
        Zoom(1, kZoomOutFactor, {x, 0.0f});
}

// Keeps scrolling without further slot calls, until a tick no longer moves the view.
void ZoomableComponent::timerCallback()
{
    if (mAttached == nullptr)
    {
        stopTimer();
        return;
    }
    const juce::Point<int> before = mViewport->getViewPosition();
    // Converts y from content to viewport coordinates. The middle is passed as x so that the
    // scrolling stays vertical.
    AutoScroll(getWidth() / 2, mDraggedY - before.y, kAutoScrollBorder, kAutoScrollSpeed);
    const juce::Point<int> after = mViewport->getViewPosition();
    if (after == before)
        stopTimer();
    else
        mDraggedY += after.y - before.y;
}

void ZoomableComponent::AutoScroll(int x, int y, int border, int speed)
{
    if (GetAttachedComponent() == nullptr)
        return;
    mViewport->autoScroll(x, y, border, speed);
}

// ---- ResizeLimits and ResizableCornerComponent ---------------------------------------------

juce::Rectangle<int> ResizeLimits::Apply(juce::Rectangle<int> r, juce::Rectangle<int> p) const
{
    // A maximum below the minimum counts as the minimum, because std::clamp requires an ordered
    // range. r is the proposed rectangle, p the bounds before the change.
    r.setWidth(std::clamp(r.getWidth(), mMinWidth, std::max(mMinWidth, mMaxWidth)));
    r.setHeight(std::clamp(r.getHeight(), mMinHeight, std::max(mMinHeight, mMaxHeight)));
    if (r.getWidth() > 0 && r.getHeight() > 0 && mAspectRatio > 0.0)
    {
        // Comparing the shapes shows which side to follow. With ratio 2 and 200x100 before, a
        // proposed 200x150 is relatively taller, so the height leads and the width becomes 300. A
        // proposed 300x100 is wider, so the width leads and the height becomes 150.
        const double oldRatio =
            p.getHeight() < 1 ? 0.0 : std::abs(static_cast<double>(p.getWidth()) / p.getHeight());
        const double newRatio = std::abs(static_cast<double>(r.getWidth()) / r.getHeight());
        if (oldRatio > newRatio)
        {
            const int w = static_cast<int>(r.getHeight() * mAspectRatio);
            r.setWidth(w);
            if (w < mMinWidth || w > mMaxWidth)
            {
                // When the derived width breaks its limits it is clamped and the height follows
                // it: with a maximum of 250, the 300x150 above becomes 250x125.
                r.setWidth(std::clamp(w, mMinWidth, std::max(mMinWidth, mMaxWidth)));
                r.setHeight(static_cast<int>(r.getWidth() / mAspectRatio + 0.5));
            }
        }
        else
        {
            const int h = static_cast<int>(r.getWidth() / mAspectRatio);
            r.setHeight(h);
            if (h < mMinHeight || h > mMaxHeight)
            {
                r.setHeight(std::clamp(h, mMinHeight, std::max(mMinHeight, mMaxHeight)));
                r.setWidth(static_cast<int>(r.getHeight() * mAspectRatio + 0.5));
            }
        }
    }
    return r;
}

// The component's present bounds serve as the previous ones, so the leading side is chosen anew at
// each call.
void ResizeLimits::SetBounds(juce::Component& component, juce::Rectangle<int> bounds) const
{
    component.setBounds(Apply(bounds, component.getBounds()));
}

ResizableCornerComponent* ResizableCornerComponent::Create(XmlNode* node, const std::string& name,
                                                           UIBuilder& builder)
{
    // Any mode other than "uniform" or "vertical" resizes both sides freely.
    const std::string mode = Text(node, "mode");
    auto corner = std::make_unique<ResizableCornerComponent>(
        name, Text(node, "attached_comp"), mode == "uniform", mode == "vertical",
        Expression(node, "min-width", 0, builder), Expression(node, "min-height", 0, builder),
        Expression(node, "max-height", INT_MAX, builder));
    const juce::Rectangle<int> screens = builder.GetDisplays()->GetUserAreaUnion();
    corner->SetScreenBottom(screens.getBottom());
    corner->SetScreenRight(screens.getRight());
    return corner.release();
}

ResizableCornerComponent::ResizableCornerComponent(const std::string& name,
                                                   const std::string& attachedName, bool uniform,
                                                   bool vertical, int minWidth, int minHeight,
                                                   int maxHeight)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mAttachedComponentName(attachedName),
      mUniform(uniform),
      mVertical(vertical),
      mMinWidth(minWidth),
      mMinHeight(minHeight),
      mMaxHeight(maxHeight)
{
    mLimits.mMinWidth = minWidth;
    mLimits.mMinHeight = minHeight;
    setMouseCursor(juce::MouseCursor::BottomRightCornerResizeCursor);
}

ResizableCornerComponent::~ResizableCornerComponent()
{
    if (mTarget != nullptr)
        mTarget->RemoveListener(this);
}

// The resized component is the direct parent. Its width at this moment is the one for which the
// minimum and maximum sizes are meant.
void ResizableCornerComponent::UpdateAfterChildrenLoading()
{
    mTarget = dynamic_cast<SmartComponent*>(getParentComponent());
    if (mTarget == nullptr)
        return;
    mReferenceWidth = mTarget->getWidth();
    mTarget->AddListener(this);
}

void ResizableCornerComponent::PaintComponent(juce::Graphics& g)
{
    getLookAndFeel().drawCornerResizer(g, getWidth(), getHeight(), isMouseOverOrDragging(),
                                       isMouseButtonDown());
}

// Prepares the whole drag: mouseDrag only reads what is set here. The limits are worked out anew
// at each press, as the target may have been moved or resized since.
void ResizableCornerComponent::mouseDown(const juce::MouseEvent&)
{
    if (mTarget == nullptr)
        return;
    mStartBounds = mTarget->getBounds();
    // A ratio of 0, for a target without height, switches the ratio handling in ResizeLimits off.
    if (mUniform)
        mLimits.mAspectRatio =
            mStartBounds.getHeight() > 0
                ? static_cast<double>(mStartBounds.getWidth()) / mStartBounds.getHeight()
                : 0.0;
    // Limits grow with the target: reference width 400 and present width 600 give 1.5, so a
    // minimum width of 200 becomes 300.
    const float e = mReferenceWidth > 0 ? static_cast<float>(mTarget->getWidth()) /
                                              static_cast<float>(mReferenceWidth)
                                        : 1.0f;
    const int below = mScreenBottom - mTarget->getScreenY();
    auto scaled = [e](int value) {
        const double v = static_cast<double>(value) * static_cast<double>(e);
        // The default maximum height is INT_MAX, which overflows an int as soon as the scale
        // exceeds 1, hence the cap before the cast.
        return v >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(v);
    };
    mLimits.mMinWidth = scaled(mMinWidth);
    // Both height limits stop at the screen's bottom edge, so the minimum can't push the target
    // past it.
    mLimits.mMinHeight = std::min(scaled(mMinHeight), below);
    mLimits.mMaxHeight = std::min(scaled(mMaxHeight), below);
    mLimits.mMaxWidth = mScreenRight - mTarget->getScreenX();
}

void ResizableCornerComponent::mouseDrag(const juce::MouseEvent& event)
{
    if (mTarget == nullptr)
        return;
    // Measured from the start bounds rather than the present ones, so a drag beyond a limit and
    // back brings the old size back without drift.
    const juce::Point<int> distance = event.getOffsetFromDragStart();
    const juce::Rectangle<int> proposed(mStartBounds.getX(), mStartBounds.getY(),
                                        mVertical ? mStartBounds.getWidth()
                                                  : mStartBounds.getWidth() + distance.x,
                                        mStartBounds.getHeight() + distance.y);
    mLimits.SetBounds(*mTarget, proposed);
}

void ResizableCornerComponent::mouseUp(const juce::MouseEvent&)
{
    // Nothing is reloaded here: the line marks the end of the resize in the timing log.
    CTiming timing("Reload Cache after ResizableCornerComponent change");
}

// Keeps the handle in the target's bottom right corner, also while its own drag causes the resize.
void ResizableCornerComponent::onSmartComponentResized(SmartComponent* component)
{
    if (component == mTarget && mTarget != nullptr)
        setTopLeftPosition(mTarget->getWidth() - getWidth(), mTarget->getHeight() - getHeight());
}

// Clearing the pointer keeps the destructor and the mouse handlers from touching a deleted target.
void ResizableCornerComponent::onSmartComponentDeleted(SmartComponent* component)
{
    if (component == mTarget)
        mTarget = nullptr;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
