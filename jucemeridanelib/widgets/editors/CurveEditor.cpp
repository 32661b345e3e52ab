/*
 * Draws and edits a sampled curve with mouse tools, keeps its undo history and paints it with a
 * cached glow. A drag turns the mouse position into a segment in curve coordinates; the pencil and
 * eraser change mCurve at once, while the other tools shape mBuffer as a preview that mouseUp
 * copies into mCurve. Changes go to the parameter through WriteCurve and come back through
 * UpdateViewFromModel, with mEditing and mUndoing keeping such echoes out of the history. Painting
 * is lazy: changes mark the paths stale and the next paint rebuilds them before drawing.
 */
#include "jucemeridanelib/widgets/editors/CurveEditor.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/editors/CurvePaths.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "basictools/CSingleton.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::CurveEditor;

// How far, in pixels, a painted curve may leave the samples it leaves out.
constexpr float kPathTolerance = 0.25f;

}  // namespace

CurveEditor::CurveEditor(const std::string& name,
                         const std::vector<std::pair<ParamId, std::string>>& params,
                         juce::Colour colour, float glowSize, float alphaValue,
                         DeclarativeUI::IParameterControllerGenerator* generator)
    : CurveSmallView(name, params, colour, generator), mGlow(glowSize), mFillAlpha(alphaValue)
{
    // These slots let other components choose the tool and step through the history by signal,
    // without knowing this class.
    RegisterSlot<void(int)>(Names::kSetActive, DeclarativeUI::e_void_int,
                            [this](int tool) { SetTool(tool); });
    RegisterSlot<void()>(Names::kUndo, DeclarativeUI::e_void_void, [this] { Undo(); });
    RegisterSlot<void()>(Names::kRedo, DeclarativeUI::e_void_void, [this] { Redo(); });
}

CurveEditor::~CurveEditor() = default;

CurveEditor* CurveEditor::Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes reader(node, EditorNames::Elements::kCurveEditor, builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    // The unique_ptr owns the editor while it is being set up, so an exception on the way frees
    // it; release then hands ownership to the caller.
    auto editor = std::make_unique<CurveEditor>(name, TitledParams(node, params),
                                                reader.Colour(Names::kColor, juce::Colours::white),
                                                reader.Float(Names::kGlowSize, 1.0f),
                                                reader.Float(Names::kAlphaValue, 1.0f),
                                                builder.GetContext().mParamControllerGenerator);
    editor->InitMidiAssignables(builder.GetMidiAssignmentManager(), editor.get());
    RecordParameterTooltip(builder.GetContext(), params, *editor, *editor);
    return editor.release();
}

// Maps pixels to -1..1 on both axes with y pointing up. In a 200 by 100 editor the pixel (150, 25)
// becomes (0.5, 0.5). Positions outside the editor are clamped to its edge, and the minimum size
// of 1 avoids a division by zero.
juce::Point<float> CurveEditor::ToCurve(juce::Point<float> mouse) const
{
    const float width = static_cast<float>(std::max(1, getWidth()));
    const float height = static_cast<float>(std::max(1, getHeight()));
    return {std::clamp(2.0f * mouse.x / width - 1.0f, -1.0f, 1.0f),
            std::clamp(1.0f - 2.0f * mouse.y / height, -1.0f, 1.0f)};
}

void CurveEditor::DrawLine(std::vector<float>& samples, float x0, float y0, float x1,
                           float y1) const
{
    // A vertical move covers no distance along x, so it has no slope and changes no sample.
    if (x0 == x1 || samples.empty())
        return;
    if (x1 < x0)
    {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const double c = mHalfRange;
    const int ia = std::max(0, Index(x0));
    const int ib = std::min(static_cast<int>(samples.size()) - 1, Index(x1));
    // The length of the line in samples, taken before rounding to indices. With mHalfRange 50, a
    // line from x = -1 to x = 1 is 100 samples long, and a rise from 0 to 1 adds 0.01 per sample.
    const double run = c * (static_cast<double>(x1) + 1.0) - c * (static_cast<double>(x0) + 1.0);
    const double slope = run > 0.0 ? (static_cast<double>(y1) - y0) / run : 0.0;
    // The offset counts from the unclipped start, so a line that begins before sample 0 is cut off
    // there and not shifted.
    const int first = Index(x0);
    for (int i = ia; i <= ib; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(y0 + slope * (i - first));
}

// Fills i0 to i1 of mBuffer with a curve from 0 to the target, bent by mCurvature. Dividing by
// norm makes it end exactly on the target: with curvature 2 and target 1, the middle sample is
// 0.632 / 0.865, about 0.73. A curvature of 0 would divide zero by zero, so callers must keep it
// positive. A range of one sample gets 0.
void CurveEditor::Exponential(float target, int i0, int i1)
{
    const double k = mCurvature;
    const double norm = 1.0 - std::exp(-k);
    for (int i = std::max(0, i0); i <= i1 && i < mSampleCount; ++i)
    {
        const double t = i1 > i0 ? static_cast<double>(i - i0) / (i1 - i0) : 0.0;
        mBuffer[static_cast<std::size_t>(i)] =
            static_cast<float>(target * (1.0 - std::exp(-k * t)) / norm);
    }
}

// Applies the current tool for one drag step. The preview tools rewrite just the present segment
// of mBuffer, so samples from an earlier, wider segment may linger outside it; that is harmless to
// the result because the preview and the commit read only the segment.
void CurveEditor::ToolDrag(float x, float y)
{
    if (mBuffer.size() != mCurve.size())
        mBuffer = mCurve;
    const int i0 = Index(mSegment.mXLeft);
    const int i1 = Index(mSegment.mXRight);
    // The shapes are computed over the whole segment and samples outside the curve are skipped, so
    // clipping at an edge does not distort the rest.
    auto inRange = [this](int i) { return i >= 0 && i < mSampleCount; };
    switch (mTool)
    {
    case kPencil:
    case kEraser:
    {
        // The stroke goes straight into mCurve, so the segment is cleared; otherwise mouseUp would
        // copy the old samples in mBuffer over it.
        mSegment = {};
        if (x != mLastX)
        {
            if (mTool == kPencil)
                DrawLine(mCurve, mLastX, mLastY, x, y);
            else
                DrawLine(mCurve, mLastX, 0.0f, x, 0.0f);
        }
        mLastX = x;
        mLastY = y;
        // Keeps UpdateViewFromModel from recording an undo state per drag step. It stays set until
        // mouseUp has recorded the whole stroke once.
        mEditing = true;
        WriteCurve(false);
        return;
    }
    case kLine:
        DrawLine(mBuffer, mSegment.mXLeft, mSegment.mYLeft, mSegment.mXRight, mSegment.mYRight);
        break;
    case kExponential:
        Exponential(y, i0, i1);
        break;
    case kSine:
        // One full sine period with the mouse height as amplitude: over samples 0 to 100, sample
        // 25 gets y, 50 gets 0 and 75 gets -y.
        for (int i = i0; i <= i1; ++i)
            if (inRange(i))
                mBuffer[static_cast<std::size_t>(i)] =
                    i1 > i0 ? y * static_cast<float>(std::sin(
                                      2.0 * juce::MathConstants<double>::pi * (i - i0) / (i1 - i0)))
                            : 0.0f;
        break;
    case kNoise:
        // The noise is added to the committed curve, not to mBuffer, so it does not pile up from
        // one drag step to the next. The seed read as a signed number times 1e-10 gives about
        // -0.215 to 0.215, which y then scales. The seed also advances for skipped samples.
        for (int i = i0; i <= i1; ++i)
        {
            if (inRange(i))
                mBuffer[static_cast<std::size_t>(i)] =
                    mCurve[static_cast<std::size_t>(i)] +
                    y * static_cast<float>(static_cast<std::int32_t>(mSeed)) * 1e-10f;
            mSeed = mSeed * 196314165u + 907633515u;
        }
        break;
    case kSquare:
        // The first half gets -y and the rest y: over samples 0 to 10, samples 0 to 4 are -y and 5
        // to 10 are y.
        for (int i = i0; i <= i1; ++i)
            if (inRange(i))
                mBuffer[static_cast<std::size_t>(i)] =
                    static_cast<double>(i) >= i0 + (i1 - i0) / 2.0 ? y : -y;
        break;
    case kCurvature:
    {
        // A reshape keeps the range and target of the last exponential and takes only the bend
        // from the mouse. Heights from -1 to 1 give 0 to 25, so the middle gives 12.5; 0 is
        // replaced by 0.001 because Exponential cannot divide by its norm there.
        mSegment.mXLeft = mLastSegment.mXLeft;
        mSegment.mXRight = mLastSegment.mXRight;
        const float k = (y + 1.0f) * 12.5f;
        mCurvature = k > 0.0f ? k : 0.001f;
        Exponential(mLastSegment.mY, Index(mSegment.mXLeft), Index(mSegment.mXRight));
        break;
    }
    default:
        return;
    }
    mInPreview = true;
}

void CurveEditor::WriteCurve(bool notify)
{
    // The value points into mCurve and its size is in bytes, so mCurve must not be resized during
    // the call. Gestures pass false for notify, Undo and Redo pass true.
    ParamDataValue value;
    value.mData = mCurve.data();
    value.mSize = mCurve.size() * sizeof(float);
    if (IParameterController* controller = GetParameterController(mCurveParamId))
        controller->SetDataValue(value, notify);
}

void CurveEditor::PushUndoState()
{
    // The last entry of mUndo is the curve as it stands now. A curve equal to it is not recorded
    // again, so a click that changes nothing or a repeated update adds no step.
    if (!mUndo.empty() && mUndo.back() == mCurve)
        return;
    mUndo.push_back(mCurve);
    if (mUndo.size() > kHistoryCap)
        mUndo.pop_front();
    mRedo.clear();
    mRedo.push_back(mCurve);
}

void CurveEditor::Undo()
{
    // The last entry is the present state, so a step back needs a second one below it. From A, B,
    // C the curve C moves to mRedo and B is shown; A cannot be undone.
    if (mUndo.size() < 2)
        return;
    // Set around the write so that an update arriving during it does not record the restored curve
    // as a new edit.
    mUndoing = true;
    mRedo.push_back(std::move(mUndo.back()));
    mUndo.pop_back();
    if (mRedo.size() > kHistoryCap)
        mRedo.pop_front();
    mCurve = mUndo.back();
    WriteCurve(true);
    mUndoing = false;
}

void CurveEditor::Redo()
{
    if (mRedo.empty())
        return;
    mUndoing = true;
    // The restored state goes back on top of mUndo, which keeps the rule that its last entry is
    // the shown curve.
    mUndo.push_back(std::move(mRedo.back()));
    mRedo.pop_back();
    if (mUndo.size() > kHistoryCap)
        mUndo.pop_front();
    mCurve = mUndo.back();
    WriteCurve(true);
    mUndoing = false;
}

void CurveEditor::UpdateAfterChildrenLoading()
{
    CurveSmallView::UpdateAfterChildrenLoading();
    // Copied after the base class call, so that the buffer starts with the curve and the size that
    // call left in mCurve.
    mBuffer = mCurve;
    mReady = true;
}

void CurveEditor::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    // Until the children are loaded, a resize only lays them out; the curve work starts once
    // mReady is set.
    if (!mReady)
        return;
    UpdateQuantization();
    mPathsStale = true;
}

// Several changes between two paints cost one rebuild. The remanence is placed after the curve
// because it sits on it.
void CurveEditor::RefreshPaths()
{
    if (!mPathsStale)
        return;
    mPathsStale = false;
    RebuildCurvePaths();
    UpdateRemanence();
}

// Builds the curve, area and preview paths with x in samples and y in pixels, and scales x to
// pixels at the end. The paths are cleared first, so without samples they stay empty.
void CurveEditor::RebuildCurvePaths()
{
    mCurvePath.clear();
    mPreviewPath.clear();
    mAreaPath.clear();
    if (mSampleCount <= 0)
        return;
    if (mBuffer.size() != mCurve.size())
        mBuffer = mCurve;
    const bool preview = mInPreview || mTool == kCurvature;
    const int a = std::clamp(Index(mSegment.mXLeft), 0, mSampleCount - 1);
    // Clamping the right end to at least the left one keeps the range ordered and within mBuffer;
    // the early return above guarantees at least one sample.
    const int b = std::clamp(Index(mSegment.mXRight), a, mSampleCount - 1);
    auto bufferY = [this](int k) {
        const float v = mBuffer[static_cast<std::size_t>(k)];
        // A sample that is NaN or infinite is drawn as 0, so that it cannot spoil the path.
        return YOfValue(std::isfinite(v) ? v : 0.0f);
    };
    // The paths keep only the vertices that a straight stretch needs (a quarter pixel off at
    // most): a wide glowing stroke costs by its segments.
    mSampleRows.resize(static_cast<std::size_t>(mSampleCount));
    // The rows are kept in a member because the glow pieces are later built from the same values
    // as these paths.
    for (int k = 0; k < mSampleCount; ++k)
        mSampleRows[static_cast<std::size_t>(k)] = YOfSample(k);
    auto sampleY = [this](float k) { return mSampleRows[static_cast<std::size_t>(k)]; };
    // The curve and its area are the committed curve's, also while a tool previews over them.
    const float last = static_cast<float>(mSampleCount - 1);
    mCurvePath.startNewSubPath(0.0f, sampleY(0.0f));
    AddSampledCurve(mCurvePath, 1.0f, last, sampleY, kPathTolerance);
    const float middle = static_cast<float>(getHeight()) / 2.0f;
    // The area starts and ends at half height, so the fill lies between the curve and the middle
    // line, on either side of it.
    mAreaPath.startNewSubPath(0.0f, middle);
    AddSampledCurve(mAreaPath, 0.0f, last, sampleY, kPathTolerance);
    mAreaPath.lineTo(static_cast<float>(mSampleCount), middle);
    mAreaPath.closeSubPath();
    if (preview)
    {
        mPreviewPath.startNewSubPath(static_cast<float>(a), bufferY(a));
        AddSampledCurve(
            mPreviewPath, static_cast<float>(a + 1), static_cast<float>(b),
            [&](float k) { return bufferY(static_cast<int>(k)); }, kPathTolerance);
    }
    const juce::AffineTransform scale = juce::AffineTransform::scale(XScale(), 1.0f);
    mCurvePath.applyTransform(scale);
    mPreviewPath.applyTransform(scale);
    mAreaPath.applyTransform(scale);
}

void CurveEditor::UpdateViewFromModel(ParamId id)
{
    UpdateQuantization();
    // An invalid curve leaves no samples: its paths are rebuilt empty.
    if (mCurveParamId != kNoParamId)
        ReadCurve();
    mPathsStale = true;
    // Changes from outside an edit, such as a new curve from the model, become undo steps too;
    // gestures and history steps record their own.
    if (!mEditing && !mUndoing && mSampleCount > 0)
        PushUndoState();
    mUndoing = false;
    // A change of the curve can be limited to the columns that differ, while another parameter
    // repaints the whole editor.
    if (id == mCurveParamId)
        RepaintChanged();
    else
        RepaintAll();
}

// Takes a snapshot of the rows on screen for RepaintChanged to compare. It is empty when the curve
// and sample count disagree, which makes the comparison fall back to a full repaint.
std::vector<CurveEditor::ShownSample> CurveEditor::ShownSamples() const
{
    std::vector<ShownSample> shown;
    if (mSampleCount <= 0 || mCurve.size() != static_cast<std::size_t>(mSampleCount))
        return shown;
    const bool preview = (mInPreview || mTool == kCurvature) && mBuffer.size() == mCurve.size();
    const int a = std::clamp(Index(mSegment.mXLeft), 0, mSampleCount - 1);
    const int b = std::clamp(Index(mSegment.mXRight), a, mSampleCount - 1);
    shown.resize(static_cast<std::size_t>(mSampleCount));
    for (int k = 0; k < mSampleCount; ++k)
    {
        ShownSample& sample = shown[static_cast<std::size_t>(k)];
        sample.mRow = YOfSample(k);
        if (preview && a < b && k >= a && k <= b)
        {
            const float v = mBuffer[static_cast<std::size_t>(k)];
            sample.mPreviewRow = YOfValue(std::isfinite(v) ? v : 0.0f);
        }
    }
    return shown;
}

void CurveEditor::RepaintAll()
{
    // The snapshot is renewed with each full repaint, so that the next comparison starts from what
    // this one shows.
    mShown = ShownSamples();
    mShownSize = {getWidth(), getHeight()};
    repaint();
}

void CurveEditor::RepaintChanged()
{
    std::vector<ShownSample> shown = ShownSamples();
    if (shown.size() != mShown.size() || mShown.empty() ||
        mShownSize != juce::Point<int>(getWidth(), getHeight()))
    {
        RepaintAll();
        return;
    }
    // Finds the first and last differing sample; what lies between them is repainted as one block,
    // changed or not.
    int first = -1;
    int last = -1;
    for (std::size_t k = 0; k < shown.size(); ++k)
        if (!(shown[k] == mShown[k]))
        {
            first = first < 0 ? static_cast<int>(k) : first;
            last = static_cast<int>(k);
        }
    mShown = std::move(shown);
    if (first < 0)
        return;
    // The columns of the samples on either side, with what reaches past them: the glow, a
    // remanence head and its glow, a trail.
    const float c = HeightScale();
    const float reach = 8.0f * c + 0.5f * std::max(3.0f * c, 50.0f * mGlow * c) + 6.0f * c + 4.0f;
    const float xScale = XScale();
    // One sample more on each side is included since its line to the changed sample moves too.
    // With two pixels per sample, a reach of 43 and samples 10 to 20 changed, this gives columns
    // -25 to 86, which are then cut to the editor.
    const int left = static_cast<int>(std::floor(static_cast<float>(first - 1) * xScale - reach));
    const int right =
        static_cast<int>(std::ceil(static_cast<float>(last + 1) * xScale + reach)) + 1;
    repaint(juce::Rectangle<int>::leftTopRightBottom(left, 0, right, getHeight())
                .getIntersection(getLocalBounds()));
}

void CurveEditor::mouseDown(const juce::MouseEvent& event)
{
    // While one of the parameters is open for MIDI assignment, the press belongs to that; the flag
    // makes the following drag and release ignore the gesture as well.
    mLearnGesture = false;
    for (int i = 0; i < GetNbParams() && !mLearnGesture; ++i)
        mLearnGesture = FindMidiAssignable(GetParamIdFromIdx(i))->IsMidiAssignable();
    if (mLearnGesture)
        return;
    const juce::Point<float> at = ToCurve(event.position);
    mLastX = mStartX = at.x;
    mLastY = mStartY = at.y;
    // After an exponential a press starts a new one, unless the drag that follows is
    // vertical: that one reshapes the last exponential (decided at its first move).
    mMayReshape = mTool == kCurvature;
    mReshaping = false;
    if (mTool == kCurvature)
        mTool = kExponential;
    // Starts the tools from the committed curve and drops whatever an earlier preview left behind.
    mBuffer = mCurve;
}

void CurveEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (mLearnGesture || !mEditable || !isEnabled() || !IsCurveParamDataValid())
        return;
    if (mMayReshape)
    {
        const juce::Point<int> offset = event.getOffsetFromDragStart();
        // Small moves are ignored until the direction is clear. Past the threshold, an offset of
        // (3, 8) reshapes the last exponential, while (8, 8) draws a new one because a tie does
        // not count as vertical.
        if (std::max(std::abs(offset.x), std::abs(offset.y)) < kReshapeThreshold)
            return;
        mMayReshape = false;
        mReshaping = std::abs(offset.y) > std::abs(offset.x);
        if (mReshaping)
            mTool = kCurvature;
    }
    const juce::Point<float> at = ToCurve(event.position);
    // The ends are ordered left to right and each height stays with its own x: a drag from 0.5 to
    // -0.2 gives a segment from -0.2 to 0.5.
    if (at.x >= mStartX)
        mSegment = {mStartX, at.x, mStartY, at.y};
    else
        mSegment = {at.x, mStartX, at.y, mStartY};
    ToolDrag(at.x, at.y);
    UpdateViewFromModel(mCurveParamId);
}

void CurveEditor::mouseUp(const juce::MouseEvent& event)
{
    if (mLearnGesture || !mEditable || !isEnabled() || !IsCurveParamDataValid())
        return;
    const juce::Point<float> at = ToCurve(event.position);
    // A reshape keeps the exponential it reshaped, so the next one reshapes it again.
    if (!mReshaping)
        mLastSegment = {mSegment.mXLeft, mSegment.mXRight, at.x, at.y};
    mMayReshape = false;
    mReshaping = false;
    if (mBuffer.size() == mCurve.size())
    {
        const int last = std::min(Index(mSegment.mXRight), mSampleCount - 1);
        // The copy starts one sample after the left end, which keeps its old value: for indices 10
        // to 20, samples 11 to 20 are replaced. It has to run before the segment is cleared below.
        for (int i = std::max(0, Index(mSegment.mXLeft) + 1); i <= last; ++i)
            mCurve[static_cast<std::size_t>(i)] = mBuffer[static_cast<std::size_t>(i)];
    }
    // A finished exponential stays open for reshaping; the next press and its first move decide
    // between bending it and drawing a new one.
    if (mTool == kExponential)
        mTool = kCurvature;
    mSegment = {};
    mStartX = 0.0f;
    mInPreview = false;
    // The echo of this write is part of the gesture: it is recorded once, here.
    mEditing = true;
    WriteCurve(false);
    PushUndoState();
    mEditing = false;
    // The remanence sits on the curve: a commit moves it too.
    mPathsStale = true;
    RepaintChanged();
}

void CurveEditor::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    // Has to come before any drawing, as the code below uses the paths, rows and heads it brings
    // up to date.
    RefreshPaths();
    const float c = HeightScale();
    if (!isEnabled())
    {
        // A disabled editor shows a faint curve and area, without glow, preview or remanence.
        g.setColour(mCurveColour.withMultipliedAlpha(0.05f));
        g.strokePath(mCurvePath, juce::PathStrokeType(6.0f * c));
        g.fillPath(mAreaPath);
        return;
    }
    const float glow = 50.0f * mGlow * c;
    PaintCurveGlow(g, 3.0f * c, glow);
    g.setColour(mCurveColour.withMultipliedAlpha(0.3f * mFillAlpha));
    g.fillPath(mAreaPath);
    if (!mPreviewPath.isEmpty())
        CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(g, mPreviewPath, 3.0f * c, glow,
                                                                 mPreviewColour);
    if (!mRemanenceHeads.isEmpty())
        PaintRemanenceHeads(g, 3.0f * c, glow);
    PaintRemanenceTrails(g, 6.0f * c);
}

// Collects the parts of the curve that can show inside the clip, counting the reach of their glow.
// Adjoining pieces continue one subpath and a gap starts another: if pieces were 64 samples long
// and only 64 to 128 were out of range, 0 to 64 and 128 to 192 would become two subpaths.
void CurveEditor::BuildCurvePieces(juce::Rectangle<int> clip, float reach, juce::Path& path) const
{
    const float xScale = XScale();
    const int last = mSampleCount - 1;
    const auto row = [this](float k) { return mSampleRows[static_cast<std::size_t>(k)]; };
    // A value that no piece starts at, so the first piece drawn opens a subpath.
    int end = -2;
    for (int first = 0; first < last; first += kGlowPiece)
    {
        const int piece = std::min(first + kGlowPiece, last);
        if (static_cast<float>(piece) * xScale + reach < static_cast<float>(clip.getX()) ||
            static_cast<float>(first) * xScale - reach > static_cast<float>(clip.getRight()))
            continue;
        if (first != end)
            path.startNewSubPath(static_cast<float>(first), row(static_cast<float>(first)));
        AddSampledCurve(path, static_cast<float>(first), static_cast<float>(piece), row,
                        kPathTolerance);
        end = piece;
    }
    path.applyTransform(juce::AffineTransform::scale(xScale, 1.0f));
}

void CurveEditor::PaintCurveGlow(juce::Graphics& g, float lineWidth, float glowWidth)
{
    if (mSampleCount < 2 || mSampleRows.size() != static_cast<std::size_t>(mSampleCount))
        return;
    const float xScale = XScale();
    // Half the glow plus the line width, with two pixels to spare: a line of 3 and a glow of 50
    // give 30.
    const float reach = std::ceil(glowWidth / 2.0f + lineWidth) + 2.0f;
    std::vector<GlowLayer::Piece> pieces;
    const int last = mSampleCount - 1;
    for (int first = 0; first < last; first += kGlowPiece)
    {
        const int piece = std::min(first + kGlowPiece, last);
        float top = std::numeric_limits<float>::max();
        float bottom = -std::numeric_limits<float>::max();
        // The piece's key: every row its line passes through, so that any change of what it
        // draws draws it again.
        std::vector<float> key;
        key.reserve(static_cast<std::size_t>(piece - first + 1));
        // Neighbouring pieces share their border sample, so the line has no gap and a change of
        // that sample redraws both.
        for (int k = first; k <= piece; ++k)
        {
            const float y = mSampleRows[static_cast<std::size_t>(k)];
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            key.push_back(y);
        }
        const juce::Rectangle<float> area(static_cast<float>(first) * xScale - reach, top - reach,
                                          static_cast<float>(piece - first) * xScale + 2.0f * reach,
                                          bottom - top + 2.0f * reach);
        pieces.push_back({area.getSmallestIntegerContainer(), std::move(key)});
    }
    const GlowLayer::Style style{mCurveColour, lineWidth, glowWidth};
    // The callback refers to the local style and to mSampleRows, so it is valid only during this
    // call.
    mCurveGlow.Paint(g, {getWidth(), getHeight()}, style, std::move(pieces),
                     [this, &style, reach](juce::Graphics& layer) {
                         juce::Path line;
                         BuildCurvePieces(layer.getClipBounds(), reach, line);
                         CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(layer, line,
                                                                                  style.mThickness,
                                                                                  style.mGlowWidth,
                                                                                  style.mColour);
                     });
}

void CurveEditor::PaintRemanenceHeads(juce::Graphics& g, float lineWidth, float glow)
{
    // The heads are one path, filled and then glowing once, so that heads that overlap share one
    // glow. The picture is kept in a layer of its own, drawn again whole when a head moves: a
    // repaint of part of the editor then shows the same pixels as a whole paint.
    std::vector<float> key;
    key.reserve(2 * mHeadCentres.size());
    // The key lists the head centres in order: heads at (10, 20) and (30, 40) give 10, 20, 30, 40,
    // so moving, adding or removing one changes it.
    for (const juce::Point<float> centre : mHeadCentres)
    {
        key.push_back(centre.x);
        key.push_back(centre.y);
    }
    const GlowLayer::Style style{mRemanenceColour, lineWidth, glow};
    std::vector<GlowLayer::Piece> pieces;
    pieces.push_back({getLocalBounds(), std::move(key)});
    mHeadsGlow.Paint(g, {getWidth(), getHeight()}, style, std::move(pieces),
                     [this, &style](juce::Graphics& layer) {
                         layer.setColour(style.mColour);
                         layer.fillPath(mRemanenceHeads);
                         CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(layer,
                                                                                  mRemanenceHeads,
                                                                                  style.mThickness,
                                                                                  style.mGlowWidth,
                                                                                  style.mColour);
                     });
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
