/*
 * Shows eleven parameters as five draggable points and writes the drags back. The parameters are
 * the reference: times and levels are cached copies, ComputePositions turns them into horizontal
 * positions, and painting and hit testing read only these caches. A press selects a point, opens
 * the edit gesture and anchors the drag; each move writes the parameters and then reads them back;
 * the release closes the gesture and drops the selection. ModelToPixel and MouseToModel convert
 * between model units and the component's pixels.
 */
#include "jucemeridanelib/widgets/editors/EnvelopeEditor.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/CurvePaths.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "basictools/CSingleton.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include <algorithm>
#include <cmath>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::EnvelopeEditor;
constexpr const char* kClassName = "EnvelopeEditor";

}  // namespace

EnvelopeEditor::EnvelopeEditor(const std::string& name, const Attributes& attributes,
                               DeclarativeUI::IParameterControllerGenerator* generator,
                               const std::vector<ParamId>& ids)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mParamIds(ids),
      mDrag(kClassName, attributes.mPrecision, attributes.mFineTunePrecision),
      mLineColour(attributes.mLineColour),
      mY5Locked(attributes.mY5Locked)
{
    // Checked before the values are read, because Id() indexes mParamIds without a bounds check.
    if (ids.size() != kNbParams)
        WIDGET_THROW(kClassName,
                     "EnvelopeEditor needs 11 parameters, not " + std::to_string(ids.size()));
    mClickOnMouseDown = true;
    InitValuesFromParams(ids);
    // This second pass settles the last stage: InitValuesFromParams takes its time from position
    // 7, and only the refresh of point 5 turns to position 9 when the selector is non-zero.
    for (int point = 1; point <= 5; ++point)
        RefreshPointFromParams(point);
}

EnvelopeEditor::~EnvelopeEditor()
{
    // Closes a bracket left open if the widget is destroyed in the middle of a drag, before the
    // connections are cut.
    mGesture.End();
    DisconnectIncomingConnections();
}

EnvelopeEditor::Attributes EnvelopeEditor::GetEnvelopeEditorAttribute(
    XmlNode* node, DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes reader(node, EditorNames::Elements::kEnvelopeEditor, builder);
    // The struct's initialisers double as the fallbacks below, so a default is changed in the
    // header alone.
    Attributes attributes;
    attributes.mY5Locked = reader.Flag(Names::kY5Locked, attributes.mY5Locked);
    attributes.mLineColour = reader.Colour(Names::kLineColor, attributes.mLineColour);
    attributes.mPrecision = reader.Int(Names::kMousePrecision, attributes.mPrecision);
    attributes.mFineTunePrecision =
        reader.Int(Names::kMousePrecisionFinetune, attributes.mFineTunePrecision);
    return attributes;
}

EnvelopeEditor* EnvelopeEditor::Create(XmlNode* node, const std::string& name,
                                       DeclarativeUI::UIBuilder& builder)
{
    const Attributes attributes = GetEnvelopeEditorAttribute(node, builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    // The unique_ptr frees the editor if a later setup step throws; release() then hands ownership
    // to the caller.
    auto editor = std::make_unique<EnvelopeEditor>(name, attributes,
                                                   builder.GetContext().mParamControllerGenerator,
                                                   params.mIds);
    editor->InitMidiAssignables(builder.GetMidiAssignmentManager(), editor.get());
    RecordParameterTooltip(builder.GetContext(), params, *editor, *editor);
    return editor.release();
}

float EnvelopeEditor::Value(int position)
{
    return GetParameterController(Id(position))->GetValue();
}

void EnvelopeEditor::InitValuesFromParams(const std::vector<ParamId>& ids)
{
    // A position beyond the end of the list reads as 0, just as kNoParamId does.
    auto read = [&](std::size_t position) {
        const ParamId id = position < ids.size() ? ids[position] : kNoParamId;
        return id == kNoParamId ? 0.0f : GetParameterController(id)->GetValue();
    };
    for (std::size_t stage = 0; stage < mStageTimes.size(); ++stage)
        mStageTimes[stage] = read(2 * stage + 1);
    for (std::size_t level = 0; level < mLevels.size(); ++level)
        mLevels[level] = read(2 * level);
    mReleaseSelector = static_cast<int>(read(10));
    ComputePositions();
}

void EnvelopeEditor::RefreshPointFromParams(int point)
{
    switch (point)
    {
    case 1:
        mLevels[0] = Value(0);
        break;
    case 2:
    case 3:
    case 4:
        // A point owns the time that leads up to it. Point 3 reads position 3 into mStageTimes[1]
        // and position 4 into mLevels[2].
        mStageTimes[static_cast<std::size_t>(point - 2)] = Value(2 * point - 3);
        mLevels[static_cast<std::size_t>(point - 1)] = Value(2 * point - 2);
        break;
    case 5:
        // The cast truncates, so a selector of 0.7 counts as 0 and keeps the time of position 7.
        mReleaseSelector = static_cast<int>(Value(10));
        mStageTimes[3] = Value(mReleaseSelector != 0 ? 9 : 7);
        mLevels[4] = Value(8);
        break;
    default:
        break;
    }
    // All positions are rebuilt, since one changed time shifts every point after it.
    ComputePositions();
}

void EnvelopeEditor::ComputePositions()
{
    // Running sums: times 1, 0.5, 1 and 0.5 with the hold of 0.2 give 0, 1, 1.5, 2.5, 2.7 and 3.2.
    // With all times at 1 the last is 4.2, still inside kXMax.
    mPointX[0] = 0.0f;
    mPointX[1] = mStageTimes[0];
    mPointX[2] = mPointX[1] + mStageTimes[1];
    mPointX[3] = mPointX[2] + mStageTimes[2];
    mPointX[4] = mPointX[3] + mHoldLength;
    mPointX[5] = mPointX[4] + mStageTimes[3];
}

juce::Point<float> EnvelopeEditor::GetPoint(int point) const
{
    // Index 4, the end of the hold, is skipped because it is no draggable point; point 5 uses
    // index 5. A point outside 1..5 is clamped to the nearest one.
    static constexpr int kX[] = {0, 1, 2, 3, 5};
    const int i = std::clamp(point, 1, 5) - 1;
    return {mPointX[static_cast<std::size_t>(kX[i])], mLevels[static_cast<std::size_t>(i)]};
}

juce::Point<int> EnvelopeEditor::ModelToPixel(juce::Point<float> model) const
{
    // Pixels grow downwards, so y is measured from kYMax. Adding 0.5 before the cast rounds
    // positive values: at a height of 101, level 1 gives 3.33 and lands on row 3, level 0 gives
    // 97.67 and lands on row 97.
    const float w = static_cast<float>(getWidth() - 1);
    const float h = static_cast<float>(getHeight() - 1);
    return {static_cast<int>((model.x - kXMin) / kXSpan * w + 0.5f),
            static_cast<int>((kYMax - model.y) / kYSpan * h + 0.5f)};
}

juce::Point<float> EnvelopeEditor::MouseToModel(juce::Point<float> mouse) const
{
    // The minimum of 1 avoids a division by zero while the component has no size.
    const float w = static_cast<float>(std::max(1, getWidth()));
    const float h = static_cast<float>(std::max(1, getHeight()));
    return {mouse.x / w * kXSpan + kXMin, kYMax - mouse.y / h * kYSpan};
}

void EnvelopeEditor::ResizeChildren()
{
    // The point diameter is 5% of the height, 10 pixels for 200, and stays 0 until the first
    // resize.
    mPointSize = static_cast<int>(static_cast<float>(getHeight()) * 0.05f);
    UpdateViewFromModel(Id(0));
}

// The id is ignored: any change reloads all five points, as a time also moves the later ones.
void EnvelopeEditor::UpdateViewFromModel(ParamId)
{
    for (int point = 1; point <= 5; ++point)
        RefreshPointFromParams(point);
    repaint();
}

int EnvelopeEditor::SelectPointAt(float x, float y)
{
    // The radius is in model units, so its size on screen differs per axis: in a component of 400
    // by 200, 0.1 is about 9 pixels sideways and 19 vertically.
    mSelectedPoint = NearestPoint({GetPoint(1), GetPoint(2), GetPoint(3), GetPoint(4), GetPoint(5)},
                                  {x, y}, kPickRadiusSquared);
    return mSelectedPoint;
}

// The length of the list carries meaning for SetPointValues: one position is a level alone, two
// are a time followed by a level, and an empty list writes nothing.
std::vector<int> EnvelopeEditor::PointParams(int point) const
{
    if (point == 1)
        return {0};
    if (point >= 2 && point <= 4)
        return {2 * point - 3, 2 * point - 2};
    if (point == 5)
        return {7, 8};
    return {};
}

bool EnvelopeEditor::SelectPointAndBeginEdit(float x, float y)
{
    if (SelectPointAt(x, y) < 0)
        return false;
    // Ends any gesture still open from a press that had no release, so brackets don't pile up.
    mGesture.End();
    for (int position : PointParams(mSelectedPoint))
        mGesture.Begin(Id(position));
    return true;
}

void EnvelopeEditor::SetPointValues(int point, float time, float level)
{
    const std::vector<int> positions = PointParams(point);
    if (positions.size() == 1)
        SetParamValue(Id(positions[0]), level, false);
    else if (positions.size() == 2)
    {
        SetParamValue(Id(positions[0]), time, false);
        SetParamValue(Id(positions[1]), level, false);
    }
}

bool EnvelopeEditor::IsLearning()
{
    return AnyLearning(*this, mParamIds);
}

void EnvelopeEditor::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    const juce::Point<float> model = MouseToModel(event.position);
    // The learning test comes first, so during MIDI learn neither the selection nor the gesture
    // changes.
    if (!IsLearning() && SelectPointAndBeginEdit(model.x, model.y))
    {
        // Point 1 has no time, and its index here would be -1, outside the array.
        const float startTime =
            mSelectedPoint == 1 ? 0.0f : mStageTimes[static_cast<std::size_t>(mSelectedPoint - 2)];
        // The drag starts from the stage time, not from the point's absolute x, so a sideways move
        // changes that stage and carries the later points along.
        mDrag.Begin(event.mods, model,
                    {startTime, mLevels[static_cast<std::size_t>(mSelectedPoint - 1)]});
        repaint();
    }
    SmartComponent::mouseDown(event);
}

void EnvelopeEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    if (mSelectedPoint >= 1)
    {
        const juce::Point<float> values = mDrag.Values(MouseToModel(event.position));
        // With the lock on, the level held at the press is written again at each move, so vertical
        // motion has no effect.
        const float level = mSelectedPoint == 5 && mY5Locked ? mDrag.GetStartValues().y : values.y;
        SetPointValues(mSelectedPoint, values.x, level);
        // Reading back shows what the parameters hold after the write rather than what the mouse
        // asked for.
        RefreshPointFromParams(mSelectedPoint);
        repaint();
    }
    SmartComponent::mouseDrag(event);
}

void EnvelopeEditor::mouseUp(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    mDrag.Clear();
    mGesture.End();
    // Without a selection, further drag events write nothing once the bracket is closed.
    mSelectedPoint = -1;
    SmartComponent::mouseUp(event);
}

void EnvelopeEditor::BuildPaths(juce::Path& curve, juce::Path& fill) const
{
    const juce::Point<float> p1 = ModelToPixel(GetPoint(1)).toFloat();
    curve.startNewSubPath(p1);
    // The fill starts in the bottom left corner and runs level to point 1, which sits slightly
    // inside the edge because kXMin is negative. Both paths stop at point 4, left open for
    // BuildLastStagePath.
    fill.startNewSubPath(0.0f, static_cast<float>(getHeight()));
    fill.lineTo(0.0f, p1.y);
    fill.lineTo(p1);
    for (int point = 2; point <= 4; ++point)
    {
        const juce::Point<float> p = ModelToPixel(GetPoint(point)).toFloat();
        curve.lineTo(p);
        fill.lineTo(p);
    }
}

void EnvelopeEditor::BuildLastStagePath(juce::Path& curve, juce::Path& fill) const
{
    const juce::Point<float> p4 = ModelToPixel(GetPoint(4)).toFloat();
    const juce::Point<float> p5 = ModelToPixel(GetPoint(5)).toFloat();
    // The control point lies 30% across and 92% of the way to the final level, so the curve moves
    // fast and then flattens. From (100, 20) to (200, 120) it is (130, 112). The hold has no
    // segment of its own; its width is part of this span.
    const juce::Point<float> control(p4.x + 0.3f * std::abs(p5.x - p4.x),
                                     p4.y + 0.92f * (p5.y - p4.y));
    curve.quadraticTo(control, p5);
    fill.quadraticTo(control, p5);
    fill.lineTo(static_cast<float>(getWidth()), p5.y);
}

void EnvelopeEditor::DrawPoint(juce::Graphics& g, juce::Point<float> model) const
{
    const juce::Point<int> p = ModelToPixel(model);
    const int d = mPointSize;
    const float x = static_cast<float>(p.x - d / 2);
    const float y = static_cast<float>(p.y - d / 2);
    g.setColour(mLineColour);
    g.drawEllipse(x, y, static_cast<float>(d), static_cast<float>(d),
                  static_cast<float>(getHeight()) * 0.005f);
    g.setColour(mLineColour.withAlpha(0.5f));
    g.fillEllipse(x + 1.0f, y + 1.0f, static_cast<float>(d - 2), static_cast<float>(d - 2));
}

void EnvelopeEditor::PaintComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    juce::Path curve;
    juce::Path fill;
    // This order matters: BuildLastStagePath continues both paths from the point 4 where
    // BuildPaths ends.
    BuildPaths(curve, fill);
    BuildLastStagePath(curve, fill);
    CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(g, curve, h * 0.007f, h * 0.03f,
                                                             mLineColour);
    // Runs down the right edge so that closing the path follows the bottom; the curve itself stays
    // open.
    fill.lineTo(w, h);
    fill.closeSubPath();
    g.setGradientFill(juce::ColourGradient(mLineColour.withAlpha(0.13f), 0.0f, 0.0f,
                                           mLineColour.withAlpha(0.0f), 0.0f, h, false));
    g.fillPath(fill);
    // Drawn last, so the points lie over both the line and the shading.
    for (int point = 1; point <= 5; ++point)
        DrawPoint(g, GetPoint(point));
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
