/*
 * Draws a row of vertical bars, one per parameter, and lets the mouse edit them. A press or drag
 * goes through ApplyTool, which turns the pointer position into bars and values and hands them to
 * a tool; the tools write through SetBar, which updates the parameter and the displayed value
 * together. Presets skip that path and write the whole row through WriteAll. Changes from the
 * model come back through UpdateViewFromModel. While the grow animation runs, they go to the
 * animation's targets instead of the displayed values. Displayed and parameter values differ by a
 * wrapping offset when a shift is set.
 */
#include "jucemeridanelib/widgets/pads/Histogram.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/ForegroundPaint.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::Histogram;
constexpr const char* kClassName = "Histogram";

// x mod 1 in 0..1.
float Wrap(float x)
{
    // For a tiny negative x such as -1e-9, floor gives -1 and the difference rounds to exactly
    // 1.0f, so the next line folds it to 0 to keep the result below 1.
    const float wrapped = x - std::floor(x);
    return wrapped >= 1.0f ? 0.0f : wrapped;
}

bool IsPowerOfTwo(int n)
{
    // Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, 6 & 5 is 4. The n
    // > 0 test keeps 0 out.
    return n > 0 && (n & (n - 1)) == 0;
}

}  // namespace

Histogram::Histogram(const std::string& name,
                     DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<ParamId>& ids, int barCount, bool isSigned, float shift)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mParamIds(ids),
      mBarCount(barCount),
      mSigned(isSigned),
      mShift(shift),
      mZero(isSigned ? 0.5f : 0.0f)
{
    // After this check a bar number is a valid index into mParamIds and the per-bar vectors, which
    // the other methods rely on.
    if (barCount < 1 || static_cast<std::size_t>(barCount) != ids.size())
        WIDGET_THROW(kClassName,
                     "Histogram: The number of bars is different from the number of parameters");
    const auto count = static_cast<std::size_t>(barCount);
    mValues.assign(count, mZero);
    mTargets.assign(count, mZero);
    mSnapshot.assign(count, mZero);
    mRestricted.assign(count, false);
    // Fills mRestricted, so that vector must already have its size.
    SwitchRestriction(0);
    RegisterSignal(Names::kAnimationTriggered, DeclarativeUI::e_void_void, &mAnimationTriggered);
    RegisterSlot<void(int)>(Names::kSwitchTool, DeclarativeUI::e_void_int,
                            [this](int tool) { mTool = tool; });
    RegisterSlot<void(int)>(Names::kSwitchRestriction, DeclarativeUI::e_void_int,
                            [this](int mode) { SwitchRestriction(mode); });
    RegisterSlot<void()>(Names::kReset, DeclarativeUI::e_void_void,
                         [this] { ApplyPreset(kReset); });
    RegisterSlot<void()>(Names::kAnimate, DeclarativeUI::e_void_void, [this] { Animate(); });
    RegisterSlot<void()>(Names::kSineHarmonics, DeclarativeUI::e_void_void,
                         [this] { ApplyPreset(kSine); });
    RegisterSlot<void()>(Names::kSawtoothHarmonics, DeclarativeUI::e_void_void,
                         [this] { ApplyPreset(kSawtooth); });
    RegisterSlot<void()>(Names::kSquareHarmonics, DeclarativeUI::e_void_void,
                         [this] { ApplyPreset(kSquare); });
    RegisterSlot<void()>(Names::kTriangleHarmonics, DeclarativeUI::e_void_void,
                         [this] { ApplyPreset(kTriangle); });
    RegisterSlot<void()>(Names::kTrianglePhases, DeclarativeUI::e_void_void,
                         [this] { ApplyPreset(kTrianglePhases); });
    // Must follow the sizing of mValues, because Shown reads the bar's old value. All bars stand
    // at mZero here, so a shifted value that wraps to 0 starts as 0, not 1.
    for (int bar = 0; bar < mBarCount; ++bar)
        mValues[static_cast<std::size_t>(bar)] =
            Shown(bar,
                  GetParameterController(mParamIds[static_cast<std::size_t>(bar)])->GetValue());
}

Histogram::~Histogram()
{
    stopTimer();
    mGesture.End();
    DisconnectIncomingConnections();
}

Histogram* Histogram::Create(XmlNode* node, const std::string& name,
                             DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    int barCount = 16;
    bool isSigned = false;
    float shift = 0.0f;
    if (const XmlAttribute* count = node->first_attribute(Names::kBarsCount))
        barCount = ParseStrictInt(AttributeValue(*count));
    if (const XmlAttribute* sign = node->first_attribute(Names::kSigned))
        isSigned = ParseStrictInt(AttributeValue(*sign)) == 1;
    if (const XmlAttribute* offset = node->first_attribute(Names::kShift))
    {
        try
        {
            shift = std::stof(AttributeValue(*offset));
        }
        catch (const std::invalid_argument&)
        {
            WIDGET_THROW(kClassName, "invalid stof argument");
        }
        catch (const std::out_of_range&)
        {
            WIDGET_THROW(kClassName, "stof argument out of range");
        }
    }
    // The unique_ptr owns the widget until the last line, so an exception from the set-up calls
    // destroys it. The caller then receives a raw pointer it must own.
    auto histogram =
        std::make_unique<Histogram>(name, builder.GetContext().mParamControllerGenerator,
                                    params.mIds, barCount, isSigned, shift);
    histogram->InitMidiAssignables(builder.GetMidiAssignmentManager(), histogram.get());
    RecordParameterTooltip(builder.GetContext(), params, *histogram, *histogram);
    return histogram.release();
}

float Histogram::Shown(int bar, float paramValue) const
{
    if (mShift == 0.0f)
        return paramValue;
    const float shown = Wrap(paramValue - mShift);
    if (shown == 0.0f && mValues[static_cast<std::size_t>(bar)] > mZero)
        return 1.0f;
    return shown;
}

void Histogram::PositionToBar(float x, float y, int& bar, float& value) const
{
    const int width = std::max(1, getWidth());
    const int height = std::max(1, getHeight());
    const int px = static_cast<int>(std::clamp(x, 0.0f, static_cast<float>(width)));
    // The clamp lets px equal the width, which would give one bar too many. With 160 pixels and 16
    // bars, px 25 is bar 2 and px 160 gives 16, cut to 15.
    bar = std::min(px * mBarCount / width, mBarCount - 1);
    // The y axis points down, so the top edge is 1 and the bottom edge 0: y 25 in a height of 100
    // gives 0.75.
    value = std::min(1.0f, (static_cast<float>(height) -
                            std::clamp(y, 0.0f, static_cast<float>(height))) /
                               static_cast<float>(height));
}

bool Histogram::IsBarRestricted(int bar) const
{
    // The rules count bars from 1. Mode 1 leaves the odd numbers editable, mode 2 the even ones,
    // mode 3 the powers of two (1, 2, 4, 8) and mode 4 three times those (3, 6, 12, 24).
    const int n = bar + 1;
    switch (mRestriction)
    {
    case 1:
        return n % 2 == 0;
    case 2:
        return n % 2 == 1;
    case 3:
        return !IsPowerOfTwo(n);
    case 4:
        return !(n % 3 == 0 && IsPowerOfTwo(n / 3));
    default:
        return false;
    }
}

void Histogram::SwitchRestriction(int mode)
{
    mRestriction = mode;
    // Caches the rule per bar for SetBar and painting. Bar values are left alone, so a newly
    // restricted bar keeps its height and is drawn dimmed.
    for (int bar = 0; bar < mBarCount; ++bar)
        mRestricted[static_cast<std::size_t>(bar)] = IsBarRestricted(bar);
    repaint();
}

void Histogram::SetBar(int bar, float value, bool respectRestriction)
{
    if (bar < 0 || bar >= mBarCount)
        return;
    const auto index = static_cast<std::size_t>(bar);
    if (respectRestriction && mRestricted[index])
        return;
    // The parameter holds the shifted value, wrapped into 0 to 1: height 0.9 with shift 0.25 is
    // stored as about 0.15.
    const float p = mShift != 0.0f ? Wrap(value + mShift) : value;
    mGesture.Begin(mParamIds[index]);
    SetParamValue(mParamIds[index], p, false);
    // Goes through Shown before mValues is overwritten, since the bar's old height settles the 0
    // or 1 tie.
    mValues[index] = Shown(bar, p);
}

void Histogram::SetBars(int first, int last, float value)
{
    for (int bar = std::max(0, first); bar <= std::min(last, mBarCount - 1); ++bar)
        SetBar(bar, value, true);
}

void Histogram::SetLine(int first, int last, float firstValue, float lastValue)
{
    // A one-bar line would divide by zero below, so it takes the end value directly.
    if (first == last)
    {
        SetBars(first, first, lastValue);
        return;
    }
    // Expects first below last, which ApplyTool arranges. From bar 2 at 0.2 to bar 6 at 1.0, bar 4
    // gets 0.2 + 2 * 0.8 / 4 = 0.6.
    for (int bar = first; bar <= last; ++bar)
        SetBar(bar,
               firstValue + static_cast<float>(bar - first) * (lastValue - firstValue) /
                                static_cast<float>(last - first),
               true);
}

void Histogram::ScaleBars(float y)
{
    // The call made on the press only records the start height and a copy of the bars; scaling
    // begins with the first drag.
    if (!mMoved)
    {
        mLastY = y;
        mSnapshot = mValues;
        return;
    }
    // Each call scales by the movement since the last one: 10 pixels up in a height of 100 gives
    // 0.1, so a bar at 0.5 goes to 0.55.
    const float e = (mLastY - y) / static_cast<float>(std::max(1, getHeight()));
    mLastY = y;
    for (int bar = 0; bar < mBarCount; ++bar)
    {
        float& snapshot = mSnapshot[static_cast<std::size_t>(bar)];
        if (snapshot == mZero)
            continue;
        // The snapshot stays unclamped while the written value is clamped. A bar pushed to 1.2 is
        // shown as 1 but keeps its proportion to the others when the drag turns back.
        snapshot *= 1.0f + e;
        SetBar(bar, std::clamp(snapshot, 0.0f, 1.0f), true);
    }
}

bool Histogram::ApplyTool(float x, float y, const juce::MouseEvent& event)
{
    // No bar is edited while AnyLearning reports true for these parameters.
    if (AnyLearning(*this, mParamIds))
        return false;
    int tool = mTool;
    // Tool 4 picks the real tool from the buttons and keys at every event, with the right button
    // ahead of Shift and Shift ahead of Alt.
    if (tool == 4)
    {
        if (event.mods.isRightButtonDown())
            tool = 2;
        else if (event.mods.isShiftDown())
            tool = 1;
        else if (event.mods.isAltDown())
            tool = 3;
        else
            tool = 0;
    }
    PositionToBar(x, y, mCurrentBar, mCurrentValue);
    // Orders the span from the press to the pointer, keeping each value with its bar. Pressing on
    // bar 5 at 0.9 and dragging to bar 2 at 0.3 gives low 2 with 0.3 and high 5 with 0.9. On a
    // single bar the pointer's value wins.
    const bool anchorFirst = mAnchorBar <= mCurrentBar;
    const int low = anchorFirst ? mAnchorBar : mCurrentBar;
    const int high = anchorFirst ? mCurrentBar : mAnchorBar;
    const bool sameBar = mAnchorBar == mCurrentBar;
    const float lowValue = sameBar ? mCurrentValue : (anchorFirst ? mAnchorValue : mCurrentValue);
    const float highValue = sameBar ? mCurrentValue : (anchorFirst ? mCurrentValue : mAnchorValue);
    switch (tool)
    {
    case 0:
        SetBars(mCurrentBar, mCurrentBar, mCurrentValue);
        break;
    case 1:
        SetLine(low, high, lowValue, highValue);
        break;
    case 2:
        SetBars(low, high, mZero);
        break;
    case 3:
        ScaleBars(y);
        break;
    default:
        return false;
    }
    repaint();
    return true;
}

void Histogram::WriteAll(const std::vector<float>& values)
{
    // Uses its own gesture, separate from mGesture, which the mouse handlers manage. Restrictions
    // are not consulted here, so presets also write restricted bars.
    EditGesture preset(*this);
    for (int bar = 0; bar < mBarCount; ++bar)
    {
        const auto index = static_cast<std::size_t>(bar);
        mValues[index] = values[index];
        preset.Begin(mParamIds[index]);
        SetParamValue(mParamIds[index], values[index], true);
    }
    repaint();
}

void Histogram::ApplyPreset(int type)
{
    // kReset passes this check but has no case of its own; it reaches the default branch and
    // writes 0.
    if (type < kReset || type > kTrianglePhases)
        return;
    std::vector<float> values(static_cast<std::size_t>(mBarCount), 0.0f);
    for (int i = 0; i < mBarCount; ++i)
    {
        const float n = static_cast<float>(i + 1);
        float& v = values[static_cast<std::size_t>(i)];
        switch (type)
        {
        case kSine:
            v = i == 0 ? 1.0f : 0.0f;
            break;
        case kSawtooth:
            v = 1.0f / n;
            break;
        case kSquare:
            // Even i means odd harmonic n, giving 1, 0, 1/3, 0, 1/5.
            v = i % 2 == 0 ? 1.0f / n : 0.0f;
            break;
        case kTriangle:
            v = i % 2 == 0 ? 1.0f / (n * n) : 0.0f;
            break;
        case kTrianglePhases:
            // Picks n = 3, 7, 11, the terms with a negative sign in a triangle wave's sine series.
            v = i % 4 == 2 ? 0.5f : 0.0f;
            break;
        default:
            v = 0.0f;
        }
    }
    WriteAll(values);
}

void Histogram::UpdateViewFromModel(ParamId id)
{
    const auto found = std::find(mParamIds.begin(), mParamIds.end(), id);
    if (found == mParamIds.end())
        return;
    const int bar = static_cast<int>(found - mParamIds.begin());
    const float shown = Shown(bar, GetParameterController(id)->GetValue());
    // During the animation the new value becomes the bar's target and the easing restarts at step
    // 0; writing mValues would be undone by the next tick.
    if (isTimerRunning())
    {
        mTargets[static_cast<std::size_t>(bar)] = shown;
        mAnimationStep = 0;
    }
    else
        mValues[static_cast<std::size_t>(bar)] = shown;
    repaint();
}

void Histogram::Animate()
{
    // A second start would take the half-grown bars as targets and lose the real ones.
    if (isTimerRunning())
        return;
    mTargets = mValues;
    std::fill(mValues.begin(), mValues.end(), mZero);
    mAnimationStep = 0;
    startTimer(kTimerMs);
    mAnimationTriggered();
    repaint();
}

void Histogram::timerCallback()
{
    const float t = static_cast<float>(mAnimationStep) * 0.1f;
    // A quartic ease in and out: 0 at t 0, 0.5 at t 0.5 and 1 at t 1, which is step 10.
    const float b = t < 0.5f ? 8.0f * std::pow(t, 4.0f) : 1.0f - 8.0f * std::pow(t - 1.0f, 4.0f);
    bool reached = true;
    for (std::size_t i = 0; i < mValues.size(); ++i)
    {
        const float target = mTargets[i];
        // Grows up from mZero, or down from it for signed targets below 0.5. In signed mode a
        // target of 0.8 is reached once b is 0.375. The min and max return the target itself,
        // which makes the exact comparison below work.
        if (!mSigned || target >= 0.5f)
            mValues[i] = std::min(b * target + mZero, target);
        else
            mValues[i] = std::max(mZero - (1.0f - target) * b, target);
        reached = reached && mValues[i] == target;
    }
    if (reached)
    {
        mValues = mTargets;
        stopTimer();
    }
    ++mAnimationStep;
    repaint();
}

void Histogram::mouseDown(const juce::MouseEvent& event)
{
    mGesture.End();
    if (!isEnabled())
        return;
    mMouseDown = true;
    mMoved = false;
    // The anchor and mMoved must be set before ApplyTool, which spans from the anchor and lets
    // ScaleBars take its snapshot.
    PositionToBar(event.position.x, event.position.y, mAnchorBar, mAnchorValue);
    ApplyTool(event.position.x, event.position.y, event);
    SmartComponent::mouseDown(event);
}

void Histogram::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mMoved = true;
    // Skips drags whose press was ignored because the widget was disabled then.
    if (mMouseDown)
        ApplyTool(event.position.x, event.position.y, event);
    SmartComponent::mouseDrag(event);
}

void Histogram::mouseUp(const juce::MouseEvent& event)
{
    // Runs without an enabled check, so a widget disabled during a drag still ends its gesture and
    // clears the drag state.
    mMouseDown = false;
    mMoved = false;
    mAnchorBar = -1;
    mCurrentBar = -1;
    mGesture.End();
    SmartComponent::mouseUp(event);
}

void Histogram::PaintComponent(juce::Graphics& g)
{
    PaintWithoutForeground(*this, g);
    const juce::Colour k = GetForegroundColour();
    const float width = static_cast<float>(getWidth());
    const int height = getHeight();
    // Each bar gives up 2 pixels of its slot, one on each side: at width 320 with 16 bars, bar 3
    // starts at x 61 and is 18 wide.
    const float w = width / static_cast<float>(mBarCount) - 2.0f;
    for (int i = 0; i < mBarCount; ++i)
    {
        const auto index = static_cast<std::size_t>(i);
        const int x = juce::roundToInt(static_cast<float>(i) * (w + 2.0f)) + 1;
        g.setColour(k.withMultipliedAlpha(0.1f));
        g.fillRect(x, 0, static_cast<int>(w), height);
        const float v = mValues[index];
        g.setColour(mRestricted[index] ? k.withMultipliedAlpha(0.5f) : k);
        if (!mSigned)
        {
            const int top = std::max(static_cast<int>((1.0f - v) * static_cast<float>(height)), 0);
            if (top < height)
                g.fillRect(x, top, static_cast<int>(w), height - top);
        }
        else if (v >= 0.5f)
        {
            // Signed bars grow from the middle: 0.75 in a height of 100 fills y 25 to 50, and 0.25
            // fills 50 to 75.
            const int up = static_cast<int>((v - 0.5f) * static_cast<float>(height));
            g.fillRect(x, height / 2 - up, static_cast<int>(w), up);
        }
        else
        {
            const int down = static_cast<int>((0.5f - v) * static_cast<float>(height));
            g.fillRect(x, height / 2, static_cast<int>(w), down);
        }
    }
    g.setColour(k);
    // The unsigned base line sits on the last visible row, as y equal to the height would fall
    // outside.
    const int lineY =
        mZero != 0.5f ? height - 1 : static_cast<int>(static_cast<float>(height) * mZero);
    g.drawHorizontalLine(lineY, 0.0f, width);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
