/*
 * Shows the sequencer's parameters as a grid of bars and turns mouse positions into parameter
 * writes. Painting works from cached values, links, accents and indexes that are refilled from the
 * controllers by one read routine. Edits go the other way: a mouse position becomes a step and a
 * value, the current tool writes the parameters, and the cache is then read back before the
 * repaint. Hit testing and painting share margins and a fractional step width computed on resize,
 * so both depend on that layout being up to date.
 */
#include "jucemeridanelib/widgets/pads/StepSequencer.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"
#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {
namespace Names = EditorNames::StepSequencer;
constexpr const char* kClassName = "StepSequencer";
}  // namespace

StepSequencer::StepSequencer(const std::string& name, int stepCount, const Colours& colours,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mStepCount(stepCount),
      mColours(colours),
      mParamIds(ids)
{
    if (stepCount < 2)
        WIDGET_THROW(kClassName, "Invalid number of steps, must be at least 2");
    // With 16 steps this asks for 50 ids: values at 0 to 15, the current step at 16, links at 17
    // to 32, accents at 33 to 48 and the length at 49. Later code indexes mParamIds by these
    // offsets without checking again.
    if (ids.size() < static_cast<std::size_t>(3 * stepCount + 2))
        WIDGET_THROW(kClassName, "Invalid number of parameters, missing lenght param");
    const auto n = static_cast<std::size_t>(stepCount);
    // The vectors must have their full size before the first read, which assigns by index and does
    // not grow them.
    mStepValues.assign(n, 0.5f);
    mLinks.assign(n, 0);
    mAccents.assign(n, 0);
    ReadStepParameters();
    RegisterSlot<void(int)>(Names::kSelectCurrentTool, DeclarativeUI::e_void_int,
                            [this](int tool) { SelectCurrentTool(tool); });
    SetTooltipName("Step");
}

StepSequencer::~StepSequencer()
{
    // A sequencer destroyed during a press closes its edit brackets here, before the connections
    // go.
    mGesture.End();
    DisconnectIncomingConnections();
}

StepSequencer* StepSequencer::Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes reader(node, EditorNames::Elements::kStepSequencer, builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    // Without "max-step" there is no step count: refused like a count below 2.
    const int stepCount = reader.Int(Names::kMaxStep, 0);
    Colours colours;
    const juce::Colour none = juce::Colours::transparentBlack;
    colours.mOff = reader.Colour(Names::kOffColor, none);
    colours.mAccent = reader.Colour(Names::kAccentColor, none);
    colours.mCurrent = reader.Colour(Names::kCurrentColor, none);
    colours.mStepBackground = reader.Colour(Names::kStepBgColor, none);
    colours.mLengthOver = reader.Colour(Names::kLengthOverColor, none);
    colours.mCurrentText = reader.Colour(Names::kCurrentTextColor, none);
    // The unique_ptr frees the sequencer if a later setup call throws; release() then hands the
    // raw pointer to the caller.
    auto sequencer = std::make_unique<StepSequencer>(name, stepCount, colours,
                                                     builder.GetContext().mParamControllerGenerator,
                                                     params.mIds);
    sequencer->InitMidiAssignables(builder.GetMidiAssignmentManager(), sequencer.get());
    RecordParameterTooltip(builder.GetContext(), params, *sequencer, *sequencer);
    return sequencer.release();
}

int StepSequencer::IndexOf(float value) const
{
    return std::clamp(static_cast<int>(static_cast<float>(mStepCount) * value), 0, mStepCount - 1);
}

// Refills the whole cache from the controllers. It does not repaint; callers do that themselves.
void StepSequencer::ReadStepParameters()
{
    auto value = [this](int index) {
        return GetParameterController(mParamIds[static_cast<std::size_t>(index)])->GetValue();
    };
    // Splits the range in the middle: 0.49 gives 0 and 0.5 gives 1. The clamp is needed for 1.0,
    // which would otherwise give 2.
    auto flag = [](float v) { return std::clamp(static_cast<int>(2.0f * v), 0, 1); };
    const int n = mStepCount;
    for (int i = 0; i < n; ++i)
    {
        const auto index = static_cast<std::size_t>(i);
        mStepValues[index] = value(i);
        mLinks[index] = flag(value(n + 1 + i));
        mAccents[index] = flag(value(2 * n + 1 + i));
    }
    mCurrentStep = IndexOf(value(n));
    mLength = IndexOf(value(3 * n + 1));
}

// The id is ignored because the full set is read again on each call, so internal callers can pass
// the first id just to refresh.
void StepSequencer::UpdateViewFromModel(ParamId)
{
    ReadStepParameters();
    repaint();
}

// Writes the parameter only and leaves mStepValues as it was, so a caller has to read the
// parameters back before painting. Steps outside the row are ignored.
void StepSequencer::SetStepValue(int step, float value)
{
    if (step < 0 || step >= mStepCount)
        return;
    SetParamValue(mParamIds[static_cast<std::size_t>(step)], value, true);
}

void StepSequencer::SelectCurrentTool(int tool)
{
    // The tool is stored before the checks below, so choosing 3 or 4 replaces the drawing tool
    // even when MIDI learn stops the writes.
    mTool = tool;
    if (tool != 3 && tool != 4)
        return;
    const std::vector<ParamId> steps(mParamIds.begin(), mParamIds.begin() + mStepCount);
    if (AnyLearning(*this, steps))
        return;
    // A local gesture keeps this edit apart from mGesture, which belongs to mouse presses.
    // Brackets stay open until the loop is done and close together.
    EditGesture all(*this);
    for (int i = 0; i < mStepCount; ++i)
    {
        all.Begin(mParamIds[static_cast<std::size_t>(i)]);
        SetStepValue(i, tool == 3 ? mRandom.nextFloat() : 0.5f);
    }
    all.End();
    UpdateViewFromModel(mParamIds[0]);
}

// At 500 by 200 with 16 steps the margin is 20, a step is 480 / 16 = 30 wide, the grid starts at
// 28 and the header is 20 high, leaving 8 pixels between header and grid. The step width stays
// fractional so that rounding does not add up along the row.
void StepSequencer::UpdateGeometry()
{
    mLeftMargin = static_cast<int>(static_cast<float>(getWidth()) * 0.04f);
    mStepWidth = static_cast<float>(getWidth() - mLeftMargin) / static_cast<float>(mStepCount);
    mGridTop = static_cast<int>(static_cast<float>(getHeight()) * 0.14f);
    mHeaderHeight = static_cast<int>(static_cast<float>(getHeight()) * 0.1f);
}

void StepSequencer::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // Geometry comes before the refresh because the repaint uses it.
    UpdateGeometry();
    UpdateViewFromModel(mParamIds[0]);
}

int StepSequencer::StepAt(float x) const
{
    // A component no wider than its margin has no step width to divide by.
    if (mStepWidth <= 0.0f)
        return 0;
    // With a margin of 20 and steps 30 wide, x = 95 gives 2.5 and so step 2. The clamp lets a drag
    // past the right edge keep editing the last step.
    return std::clamp(static_cast<int>((x - static_cast<float>(mLeftMargin)) / mStepWidth), 0,
                      mStepCount - 1);
}

float StepSequencer::ValueAt(float y) const
{
    // The top of the grid gives 1 and the bottom 0: for a height of 200 and a top of 28, y = 114
    // gives (172 - 86) / 172 = 0.5. The minimum of 1 avoids dividing by zero when there is no plot
    // height.
    const float h = static_cast<float>(std::max(1, getHeight() - mGridTop));
    return std::clamp((h - (y - static_cast<float>(mGridTop))) / h, 0.0f, 1.0f);
}

ParamId StepSequencer::OnParamIdxChanged()
{
    return mHoverStep >= 0 && mHoverStep < mStepCount
               ? mParamIds[static_cast<std::size_t>(mHoverStep)]
               : 0;
}

void StepSequencer::ApplyTool(float x, float y)
{
    // A drag that strays into the header or scale column writes nothing and keeps the last hovered
    // step; it resumes on returning to the grid.
    if (x < static_cast<float>(mLeftMargin) || y < static_cast<float>(mGridTop))
        return;
    mHoverStep = StepAt(x);
    const float v = ValueAt(y);
    switch (mTool)
    {
    case 0:
        SetStepValue(mHoverStep, v);
        break;
    case 1:
    {
        // The line runs from the press to the pointer and is rewritten on each drag event. A press
        // on step 2 at 0.2 with the pointer on step 6 at 0.6 writes 0.2, 0.3, 0.4, 0.5 and 0.6.
        int first = mPressedStep;
        int last = mHoverStep;
        float firstValue = mPressedValue;
        float lastValue = v;
        if (last < first)
        {
            // For a drag to the left the values are swapped along with the steps, otherwise the
            // slope would be reversed.
            std::swap(first, last);
            std::swap(firstValue, lastValue);
        }
        // One step has no slope, and the formula below would divide by zero, so the pointer's
        // value is used.
        if (first == last)
            SetStepValue(first, v);
        else
            for (int i = first; i <= last; ++i)
                SetStepValue(i, firstValue + static_cast<float>(i - first) *
                                                 (lastValue - firstValue) /
                                                 static_cast<float>(last - first));
        break;
    }
    case 2:
        SetStepValue(mHoverStep, 0.5f);
        break;
    default:
        break;
    }
}

void StepSequencer::mouseMove(const juce::MouseEvent& event)
{
    if (event.position.x >= static_cast<float>(mLeftMargin))
    {
        mHoverStep = StepAt(event.position.x);
        SetTooltipName("Step " + std::to_string(mHoverStep + 1));
    }
    SmartComponent::mouseMove(event);
}

void StepSequencer::mouseDown(const juce::MouseEvent& event)
{
    // Ends a bracket left open by an earlier press before a new one starts.
    mGesture.End();
    mPressed = false;
    if (!isEnabled())
        return;
    const juce::Point<float> at = event.position;
    const std::vector<ParamId> steps(mParamIds.begin(), mParamIds.begin() + mStepCount);
    // A refused press leaves mPressed false, which makes the following drags do nothing.
    if (at.x < static_cast<float>(mLeftMargin) || at.y < static_cast<float>(mGridTop) ||
        AnyLearning(*this, steps))
        return;
    mPressed = true;
    mPressedStep = StepAt(at.x);
    mPressedValue = ValueAt(at.y);
    // All steps are opened before the first write because a drag may reach any of them.
    for (ParamId id : steps)
        mGesture.Begin(id);
    ApplyTool(at.x, at.y);
    ReadStepParameters();
    repaint();
    SmartComponent::mouseDown(event);
}

void StepSequencer::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled() || !mPressed)
        return;
    ApplyTool(event.position.x, event.position.y);
    ReadStepParameters();
    repaint();
    if (mHoverStep >= 0)
        SetTooltipName("Step " + std::to_string(mHoverStep + 1));
    SmartComponent::mouseDrag(event);
}

void StepSequencer::mouseUp(const juce::MouseEvent& event)
{
    // The brackets close even if the component was disabled during the drag; only the base handler
    // depends on the enabled state.
    mPressed = false;
    mGesture.End();
    if (isEnabled())
        SmartComponent::mouseUp(event);
}

int StepSequencer::StepX(int step) const
{
    return mLeftMargin + static_cast<int>(static_cast<float>(step) * mStepWidth) + 1;
}

// Gives the distance to the next step's start less one pixel of gap. At a step width of 30.4, step
// 1 spans 30 to 60 and gets 29, while step 2 spans 60 to 91 and gets 30.
int StepSequencer::CellWidth(int step) const
{
    const int width = static_cast<int>(mStepWidth);
    const int start = static_cast<int>(static_cast<float>(step) * mStepWidth);
    const int next = static_cast<int>(static_cast<float>(step + 1) * mStepWidth);
    return start + width - 1 < next - 1 ? width : width - 1;
}

void StepSequencer::PaintCurrentGlow(juce::Graphics& g, int rightEdge, int step)
{
    const float start = static_cast<float>(rightEdge) - 5.0f * mStepWidth;
    juce::ColourGradient glow(mColours.mCurrent.withMultipliedAlpha(0.3f), start, 0.0f,
                              juce::Colours::transparentBlack, static_cast<float>(rightEdge), 0.0f,
                              false);
    g.setGradientFill(glow);
    // Up to step 4, five step widths back would reach into the scale column, so the fill starts at
    // the margin.
    const int left = step <= 4 ? mLeftMargin : static_cast<int>(start);
    g.fillRect(left, mGridTop, rightEdge - left, getHeight() - mGridTop);
}

void StepSequencer::PaintStep(juce::Graphics& g, int step)
{
    const auto index = static_cast<std::size_t>(step);
    const int x = StepX(step);
    const int cell = CellWidth(step);
    const int plot = getHeight() - mGridTop;
    g.setColour(mColours.mStepBackground);
    g.fillRect(x, mGridTop, cell, plot);
    if (step > mLength)
        return;
    const float v = mStepValues[index];
    const int middle = mGridTop + plot / 2;
    juce::Rectangle<int> bar;
    // The extra pixel covers the gap, so a linked bar touches the next cell.
    const int width = mLinks[index] != 0 ? cell + 1 : cell;
    // With the grid top at 28 and a plot of 172, the middle is 114: 0.75 fills 71 to 114 and 0.25
    // fills 114 to 157. At exactly 0.5 the bar has no height.
    if (v >= 0.5f)
    {
        const int top = mGridTop + static_cast<int>((1.0f - v) * static_cast<float>(plot));
        bar = {x, top, width, middle - top};
    }
    else
        bar = {x, middle, width, static_cast<int>((0.5f - v) * static_cast<float>(plot))};
    g.setColour(mAccents[index] != 0 ? mColours.mAccent : mColours.mOff);
    g.fillRect(bar);
    if (step == mCurrentStep)
    {
        g.setColour(mColours.mCurrent.withMultipliedAlpha(0.75f));
        g.fillRect(bar);
        g.setColour(mColours.mCurrent);
        g.drawRect(bar, 2);
        PaintCurrentGlow(g, bar.getRight(), step);
    }
}

void StepSequencer::PaintStepHeader(juce::Graphics& g, int step)
{
    const juce::Rectangle<int> cell(StepX(step), 0, CellWidth(step), mHeaderHeight);
    g.setColour(mColours.mOff);
    g.fillRect(cell);
    if (step <= mLength)
    {
        g.setColour(mColours.mLengthOver);
        // The extra pixel joins the headers within the length into one band.
        g.fillRect(cell.withWidth(cell.getWidth() + 1));
    }
    const bool current = step == mCurrentStep;
    if (current)
    {
        g.setColour(mColours.mCurrent.withMultipliedAlpha(0.75f));
        g.fillRect(cell);
        g.setColour(mColours.mCurrent);
        g.drawRect(cell, 2);
    }
    g.setColour(current ? mColours.mCurrentText : GetTextColour());
    g.setFont(static_cast<float>(
        std::max(1, static_cast<int>(0.45f * static_cast<float>(mHeaderHeight)))));
    g.drawText(std::to_string(step + 1), cell, juce::Justification::centred, false);
}

void StepSequencer::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    if (mStepWidth <= 0.0f || getWidth() <= 0)
        return;
    const int plot = getHeight() - mGridTop;
    g.setColour(findColour(juce::Label::textColourId));
    g.setFont(static_cast<float>(std::max(1, 2 * mLeftMargin / 3)));
    const int labelWidth = std::max(0, mLeftMargin - 3);
    g.drawText("+1", 0, mGridTop, labelWidth, 12, juce::Justification::topRight, false);
    g.drawText("0", 0, mGridTop + plot / 2 - 6, labelWidth, 12, juce::Justification::centredRight,
               false);
    g.drawText("-1", 0, getHeight() - 12, labelWidth, 12, juce::Justification::bottomRight, false);
    // Left to right order matters: the glow of the current step falls on columns already painted,
    // and later backgrounds do not erase it.
    for (int step = 0; step < mStepCount; ++step)
    {
        PaintStep(g, step);
        PaintStepHeader(g, step);
    }
    // The middle line and the length frame come last so that bars and headers do not cover them.
    g.setColour(mColours.mCurrent);
    g.fillRect(mLeftMargin, mGridTop + plot / 2 - 1, getWidth() - mLeftMargin, 2);
    const int right = StepX(mLength) + CellWidth(mLength);
    g.drawRect(juce::Rectangle<int>(mLeftMargin, 0, right - mLeftMargin, mHeaderHeight), 2);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
