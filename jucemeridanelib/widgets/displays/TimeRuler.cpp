/*
 * Draws a scale of seconds in a strip along the top of the component and lets a drag in that strip
 * scroll and zoom it by moving and widening the component itself. A press records an anchor, a
 * place in the parent and the matching fraction of the ruler's width; the drag then runs Scroll
 * and Zoom, which keep the two together. The width at zoom 1 is taken in
 * UpdateAfterChildrenLoading, and the later sizes are computed from it. Painting derives its steps
 * from the current width, so zooming in brings finer ticks.
 */
#include "jucemeridanelib/widgets/displays/TimeRuler.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
constexpr const char kClassName[] = "TimeRuler";
// Ascending, because ComputeSteps takes the first entry that fits and the one after it as the
// label step. Each entry is a whole multiple of the one before, so labels fall on ticks.
constexpr float kSteps[] = {0.125f, 0.25f, 0.5f, 1.0f, 5.0f, 10.0f, 20.0f, 100.0f};
// The label step after the table's last tick step.
constexpr float kLastLabelStep = 500.0f;
}  // namespace

TimeRuler::TimeRuler(const std::string& name, float maxTime, int rulerHeight, float defaultZoom)
    : SmartComponent(name),
      mMaxTime(maxTime),
      mRulerHeight(rulerHeight),
      mDefaultZoom(std::max(1.0f, defaultZoom))
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

TimeRuler* TimeRuler::Create(XmlNode* node, const std::string& name,
                             DeclarativeUI::UIBuilder& builder)
{
    namespace Names = EditorNames::TimeRuler;
    namespace Utils = DeclarativeUI::UIBuilderUtils;
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const XmlAttribute* maxTime = node->first_attribute(Names::kMaxTime);
    if (maxTime == nullptr)
        WIDGET_THROW(kClassName, "Time Ruler - undefined max time value");
    const XmlAttribute* height = node->first_attribute(Names::kRulerHeight);
    if (height == nullptr)
        WIDGET_THROW(kClassName, "Time Ruler - undefined ruler height");
    float seconds = 0.0f;
    try
    {
        seconds = ParseStrictReal(AttributeValue(*maxTime));
    }
    catch (const std::invalid_argument&)
    {
        WIDGET_THROW(kClassName, "invalid stof argument");
    }
    catch (const std::out_of_range&)
    {
        WIDGET_THROW(kClassName, "stof argument out of range");
    }
    // The negated test rejects NaN too; PaintComponent divides by this value.
    if (!(seconds > 0.0f) || !std::isfinite(seconds))
        WIDGET_THROW(kClassName, "Time Ruler - max time must be above 0");
    const auto number = [&](const char* attribute, double fallback) {
        const XmlAttribute* found = node->first_attribute(attribute);
        return found == nullptr ? fallback : Utils::Evaluate(AttributeValue(*found), context);
    };
    // The unique_ptr frees the ruler if reading one of the attributes below throws.
    auto ruler = std::make_unique<TimeRuler>(name, seconds,
                                             static_cast<int>(number(Names::kRulerHeight, 0.0)),
                                             static_cast<float>(number(Names::kDefaultZoom, 1.0)));
    if (const XmlAttribute* reset = node->first_attribute(Names::kZoomReset))
        ruler->SetZoomReset(GetBoolAttribute(reset, name));
    ruler->SetMaxZoom(static_cast<float>(static_cast<int>(number(Names::kMaxZoomFactor, 256.0))));
    return ruler.release();
}

// Compares the label's share of the width with each step taken as a percentage. A 30 pixel label
// on 400 pixels has a share of 0.075: 5 s (0.05) is too small, 10 s (0.1) fits, so ticks come
// every 10 s and labels every 20 s. Without a width, or with a label as wide as the ruler, both
// steps stay 1.
void TimeRuler::ComputeSteps(float labelWidth, int width, float& tickStep, float& labelStep)
{
    tickStep = labelStep = 1.0f;
    if (width <= 0)
        return;
    const float share = labelWidth / static_cast<float>(width);
    constexpr int count = static_cast<int>(sizeof kSteps / sizeof kSteps[0]);
    for (int i = 0; i < count; ++i)
        if (share < kSteps[i] * 0.01f)
        {
            tickStep = kSteps[i];
            labelStep = i + 1 < count ? kSteps[i + 1] : kLastLabelStep;
            return;
        }
}

std::string TimeRuler::FormatTime(float seconds)
{
    char text[16];
    // The tests can be exact because the table's fractions are eighths, which a float holds
    // without rounding: 3 gives "3", 0.5 gives "0.50" and 0.125 gives "0.125".
    if (std::floor(seconds) == seconds)
        std::snprintf(text, sizeof text, "%.f", static_cast<double>(seconds));
    else if (std::floor(seconds * 4.0f) == seconds * 4.0f)
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(seconds));
    else
        std::snprintf(text, sizeof text, "%.3f", static_cast<double>(seconds));
    return text;
}

void TimeRuler::ClearAnchor()
{
    mAnchorX = 0;
    mAnchorRatio = 0.0f;
}

void TimeRuler::Zoom(float factor)
{
    const float z = factor * mZoom;
    if (z > mMaxZoom)
        return;
    mZoom = std::max(z, 1.0f);
    const int width = static_cast<int>(static_cast<float>(mBaseWidth) * mZoom);
    // Puts the anchored fraction back under the anchor, then limits the position so that the ruler
    // still covers the view. With base width 400, a press at 100 (ratio 0.25) and zoom 2, the
    // width is 800 and the left edge 100 - 200 = -100.
    const int left = std::max(mBaseWidth - width,
                              std::min(0, mAnchorX - static_cast<int>(static_cast<float>(width) *
                                                                      mAnchorRatio)));
    setBounds(left, getY(), width, getHeight());
    repaint();
}

void TimeRuler::Scroll(int dx)
{
    const int left = std::clamp(getX() + dx, std::min(0, mBaseWidth - getWidth()), 0);
    // The anchor follows the distance really moved, not dx, which the clamp may have cut short.
    mAnchorX += left - getX();
    setTopLeftPosition(left, getY());
}

void TimeRuler::ResetZoom()
{
    // Zoom multiplies, so it has to start from 1 to end at the default; the cleared anchor puts
    // time 0 at the left edge.
    mZoom = 1.0f;
    ClearAnchor();
    Zoom(mDefaultZoom);
    setTopLeftPosition(0, getY());
    ClearAnchor();
}

void TimeRuler::UpdateAfterChildrenLoading()
{
    mBaseWidth = getWidth();
    mLastHeight = getHeight();
    mZoom = 1.0f;
    // Kept as a ratio so that the strip grows with the component: 30 of 120 pixels becomes 60 at a
    // height of 240.
    mRulerRatio =
        getHeight() > 0 ? static_cast<float>(mRulerHeight) / static_cast<float>(getHeight()) : 1.0f;
    ClearAnchor();
    Zoom(mDefaultZoom);
    setTopLeftPosition(0, getY());
}

void TimeRuler::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // Zoom changes the width but not the height, so an unchanged height means there is no new
    // layout to adopt. Without this test a zoomed width would become the new base width. The
    // height is stored before Zoom is called below for the same reason.
    if (getHeight() == mLastHeight || mBaseWidth == 0)
        return;
    mLastHeight = getHeight();
    const float previous = mZoom;
    mBaseWidth = getWidth();
    mZoom = 1.0f;
    Zoom(previous);
}

void TimeRuler::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    if (static_cast<float>(event.y) >= static_cast<float>(getHeight()) * mRulerRatio ||
        getWidth() <= 0)
        return;
    mDragging = true;
    mAnchorX = getX() + event.x;
    mAnchorRatio = static_cast<float>(event.x) / static_cast<float>(getWidth());
    mLastScreenX = event.getScreenX();
    mLastY = event.y;
}

void TimeRuler::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (!mDragging)
        return;
    // Measured on the screen because the ruler moves under the mouse, which would distort a local
    // x. Scrolling comes first so that Zoom works with the anchor already at its new place.
    Scroll(event.getScreenX() - mLastScreenX);
    mLastScreenX = event.getScreenX();
    // The event's y is relative to where the ruler was when the event was made.
    const int dy = event.y - mLastY;
    mLastY = event.y;
    Zoom(1.0f + 0.01f * static_cast<float>(dy));
}

void TimeRuler::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    mDragging = false;
}

void TimeRuler::mouseDoubleClick(const juce::MouseEvent& event)
{
    SmartComponent::mouseDoubleClick(event);
    if (mZoomReset)
        ResetZoom();
}

void TimeRuler::PaintComponent(juce::Graphics& g)
{
    const int band = static_cast<int>(static_cast<float>(getHeight()) * mRulerRatio);
    const int tick = band / 4;
    g.setColour(GetBackgroundColour());
    g.fillRect(0, 0, getWidth(), band);
    if (getWidth() <= 0)
        return;
    const juce::Font font = GetFont();
    g.setFont(font);
    g.setColour(GetForegroundColour());
    const float perSecond = static_cast<float>(getWidth()) / mMaxTime;
    const int labelHeight = static_cast<int>(1.5f * font.getHeight());
    char widest[48];
    // Six decimals make this text wider than the labels FormatTime gives, which leaves space
    // between them.
    std::snprintf(widest, sizeof widest, "%f", static_cast<double>(mMaxTime + 0.5f));
    const float labelWidth = static_cast<float>(font.getStringWidth(widest));
    float step = 1.0f;
    float labelStep = 1.0f;
    ComputeSteps(labelWidth, getWidth(), step, labelStep);
    // Happens on long rulers: 200 s over 400 pixels with a 30 pixel label gives 10 s ticks only 20
    // pixels apart, so just the multiples of 20 s are labelled and the others get a shorter line.
    const bool crowded = labelWidth > step * perSecond;
    // The small addition keeps the last tick when the division lands just below a whole number.
    const int count = static_cast<int>(std::floor(mMaxTime / step + 1e-4f));
    for (int k = 0; k <= count; ++k)
    {
        const float t = static_cast<float>(k) * step;
        const int x = static_cast<int>(t * perSecond);
        const float ratio = t / labelStep;
        const bool labelled = !crowded || std::fabs(ratio - std::round(ratio)) < 1e-4f;
        if (labelled)
        {
            const int w = static_cast<int>(labelWidth);
            g.drawText(FormatTime(t), x - w / 2, tick, w, labelHeight, juce::Justification::centred,
                       false);
            g.drawVerticalLine(x, 0.0f, static_cast<float>(tick));
        }
        else
        {
            g.drawVerticalLine(x, 0.0f, 0.6f * static_cast<float>(tick));
        }
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
