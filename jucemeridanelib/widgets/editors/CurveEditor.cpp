#include "jucemeridanelib/widgets/editors/CurveEditor.h"

#include "jucemeridanelib/widgets/tooltips/ParamTooltipManager.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/editors/CurvePaths.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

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

// The path glowing: wide faint strokes under the line.
void StrokeGlowing(juce::Graphics& g, const juce::Path& path, juce::Colour colour, float lineWidth,
                   float glowWidth)
{
    if (glowWidth > 0.0f)
    {
        g.setColour(colour.withMultipliedAlpha(0.08f));
        g.strokePath(path, juce::PathStrokeType(lineWidth + glowWidth * 0.5f));
        g.setColour(colour.withMultipliedAlpha(0.15f));
        g.strokePath(path, juce::PathStrokeType(lineWidth + glowWidth * 0.15f));
    }
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(lineWidth));
}

// The points of each sub-path of a path of lines.
std::vector<std::vector<juce::Point<float>>> SubPaths(const juce::Path& path)
{
    std::vector<std::vector<juce::Point<float>>> subPaths;
    for (juce::Path::Iterator it(path); it.next();)
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            subPaths.emplace_back();
        if (!subPaths.empty() && (it.elementType == juce::Path::Iterator::startNewSubPath ||
                                  it.elementType == juce::Path::Iterator::lineTo))
            subPaths.back().push_back({it.x1, it.y1});
    }
    return subPaths;
}

// The outer tips of a stroke's mitered joints, as Graphics::strokePath draws them for a width
// of 2 `reach`: at each bend, the triangle between the two edges' ends and the point where the
// edges meet, unless that point lies beyond three widths (the joint is then bevelled, within the
// round joint).
std::vector<std::array<juce::Point<float>, 3>> MiterTips(
    const std::vector<juce::Point<float>>& points, float reach)
{
    std::vector<std::array<juce::Point<float>, 3>> tips;
    const float limit2 = 36.0f * reach * reach;
    auto cross = [](juce::Point<float> a, juce::Point<float> b) { return a.x * b.y - a.y * b.x; };
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
    {
        const juce::Point<float> v = points[i];
        juce::Point<float> d1 = v - points[i - 1];
        juce::Point<float> d2 = points[i + 1] - v;
        const float l1 = d1.getDistanceFromOrigin();
        const float l2 = d2.getDistanceFromOrigin();
        if (l1 <= 0.0f || l2 <= 0.0f)
            continue;
        d1 /= l1;
        d2 /= l2;
        const float turn = cross(d1, d2);
        if (std::abs(turn) < 1e-6f)
            continue;
        // The outer side is the one the path turns away from.
        const float side = turn > 0.0f ? -1.0f : 1.0f;
        const juce::Point<float> a = v + juce::Point<float>(-d1.y, d1.x) * (side * reach);
        const juce::Point<float> b = v + juce::Point<float>(-d2.y, d2.x) * (side * reach);
        const float along = cross(b - a, d2) / turn;
        if (along <= 0.0f || along * along >= limit2)
            continue;
        tips.push_back({a, a + d1 * along, b});
    }
    return tips;
}

// Adds to `band` the region a stroke 2 `reach` wide covers along the line through `points`,
// whose x never decreases, as one outline: at columns `step` apart, the span between the
// region's highest and lowest points (round joints and ends, with the mitered joints' tips). A
// wide stroke of a jagged curve overlaps itself many times; this outline crosses a pixel row
// only where the region's edge does.
void AddBand(juce::Path& band, const std::vector<juce::Point<float>>& points, float reach,
             float step)
{
    if (points.empty() || !(reach > 0.0f) || !(step > 0.0f))
        return;
    const auto tips = MiterTips(points, reach);
    float left = points.front().x - reach;
    float right = points.back().x + reach;
    for (const auto& tip : tips)
        for (const juce::Point<float> corner : tip)
        {
            left = std::min(left, corner.x);
            right = std::max(right, corner.x);
        }
    const float from = std::floor(left / step) * step;
    const std::size_t columns = static_cast<std::size_t>(std::ceil((right - from) / step)) + 1;
    std::vector<float> tops(columns, std::numeric_limits<float>::max());
    std::vector<float> bottoms(columns, std::numeric_limits<float>::lowest());
    auto columnX = [&](std::size_t column) { return from + static_cast<float>(column) * step; };
    const float reach2 = reach * reach;
    std::size_t first = 0;
    for (std::size_t column = 0; column < columns; ++column)
    {
        const float x = columnX(column);
        float& top = tops[column];
        float& bottom = bottoms[column];
        // The span of the segment p-q's round-ended band on this column.
        auto cover = [&](juce::Point<float> p, juce::Point<float> q) {
            const float dx = q.x - p.x;
            if (dx <= 1e-6f)
            {
                const float w = x - p.x;
                if (std::abs(w) > reach)
                    return;
                const float h = std::sqrt(reach2 - w * w);
                top = std::min(top, std::min(p.y, q.y) - h);
                bottom = std::max(bottom, std::max(p.y, q.y) + h);
                return;
            }
            const float lo = std::max(p.x, x - reach);
            const float hi = std::min(q.x, x + reach);
            if (lo > hi)
                return;
            const float m = (q.y - p.y) / dx;
            const float k = reach / std::sqrt(1.0f + m * m);
            auto yAt = [&](float u) { return p.y + m * (u - p.x); };
            auto rise = [&](float u) {
                return std::sqrt(std::max(0.0f, reach2 - (x - u) * (x - u)));
            };
            const float uTop = std::clamp(x - m * k, lo, hi);
            const float uBottom = std::clamp(x + m * k, lo, hi);
            top = std::min(top, yAt(uTop) - rise(uTop));
            bottom = std::max(bottom, yAt(uBottom) + rise(uBottom));
        };
        while (first + 1 < points.size() && points[first + 1].x < x - reach)
            ++first;
        if (points.size() == 1)
            cover(points[0], points[0]);
        for (std::size_t j = first; j + 1 < points.size() && points[j].x <= x + reach; ++j)
            cover(points[j], points[j + 1]);
    }
    for (const auto& tip : tips)
    {
        for (std::size_t e = 0; e < 3; ++e)
        {
            juce::Point<float> p = tip[e];
            juce::Point<float> q = tip[(e + 1) % 3];
            if (q.x < p.x)
                std::swap(p, q);
            const auto c0 =
                static_cast<std::size_t>(std::max(0.0f, std::ceil((p.x - from) / step)));
            for (std::size_t column = c0; column < columns && columnX(column) <= q.x; ++column)
            {
                const float x = columnX(column);
                const float y = q.x > p.x ? p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x) : p.y;
                tops[column] = std::min(tops[column], std::min(y, q.x > p.x ? y : q.y));
                bottoms[column] = std::max(bottoms[column], std::max(y, q.x > p.x ? y : q.y));
            }
        }
    }
    bool started = false;
    std::size_t last = 0;
    for (std::size_t column = 0; column < columns; ++column)
    {
        if (tops[column] > bottoms[column])
            continue;
        if (!started)
            band.startNewSubPath(columnX(column), tops[column]);
        else
            band.lineTo(columnX(column), tops[column]);
        started = true;
        last = column;
    }
    if (!started)
        return;
    for (std::size_t column = last + 1; column-- > 0;)
        if (tops[column] <= bottoms[column])
            band.lineTo(columnX(column), bottoms[column]);
    band.closeSubPath();
}

// A curve glowing with the editors' narrow glow: one halo as opaque as StrokeGlowing's two
// faint strokes where they overlap, filled as a band (a curve's x never goes back, so the band
// is one outline however jagged the curve), then the line.
void PaintGlowingCurve(juce::Graphics& g, const juce::Path& path, juce::Colour colour,
                       float lineWidth, float glowWidth)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (glowWidth > 0.0f && scale > 0.0f)
    {
        juce::Path band;
        for (const auto& points : SubPaths(path))
            AddBand(band, points, 0.5f * (lineWidth + glowWidth * 0.15f), 1.0f / scale);
        g.setColour(colour.withMultipliedAlpha(0.2f));
        g.fillPath(band);
    }
    g.setColour(colour);
    g.strokePath(path, juce::PathStrokeType(lineWidth));
}

}  // namespace

CurveEditor::CurveEditor(const std::string& name,
                         const std::vector<std::pair<ParamId, std::string>>& params,
                         juce::Colour colour, float glowSize, float alphaValue,
                         DeclarativeUI::IParameterControllerGenerator* generator)
    : CurveSmallView(name, params, colour, generator), mGlow(glowSize), mFillAlpha(alphaValue)
{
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
    auto editor = std::make_unique<CurveEditor>(name, TitledParams(node, params),
                                                reader.Colour(Names::kColor, juce::Colours::white),
                                                reader.Float(Names::kGlowSize, 1.0f),
                                                reader.Float(Names::kAlphaValue, 1.0f),
                                                builder.GetContext().mParamControllerGenerator);
    editor->InitMidiAssignables(builder.GetMidiAssignmentManager(), editor.get());
    RecordParameterTooltip(builder.GetContext(), params, *editor, *editor);
    return editor.release();
}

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
    const double run = c * (static_cast<double>(x1) + 1.0) - c * (static_cast<double>(x0) + 1.0);
    const double slope = run > 0.0 ? (static_cast<double>(y1) - y0) / run : 0.0;
    const int first = Index(x0);
    for (int i = ia; i <= ib; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(y0 + slope * (i - first));
}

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

void CurveEditor::ToolDrag(float x, float y)
{
    if (mBuffer.size() != mCurve.size())
        mBuffer = mCurve;
    const int i0 = Index(mSegment.mXLeft);
    const int i1 = Index(mSegment.mXRight);
    auto inRange = [this](int i) { return i >= 0 && i < mSampleCount; };
    switch (mTool)
    {
    case kPencil:
    case kEraser:
    {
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
        for (int i = i0; i <= i1; ++i)
            if (inRange(i))
                mBuffer[static_cast<std::size_t>(i)] =
                    i1 > i0 ? y * static_cast<float>(std::sin(
                                      2.0 * juce::MathConstants<double>::pi * (i - i0) / (i1 - i0)))
                            : 0.0f;
        break;
    case kNoise:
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
        for (int i = i0; i <= i1; ++i)
            if (inRange(i))
                mBuffer[static_cast<std::size_t>(i)] =
                    static_cast<double>(i) >= i0 + (i1 - i0) / 2.0 ? y : -y;
        break;
    case kCurvature:
    {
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
    ParamDataValue value;
    value.mData = mCurve.data();
    value.mSize = mCurve.size() * sizeof(float);
    if (IParameterController* controller = GetParameterController(mCurveParamId))
        controller->SetDataValue(value, notify);
}

void CurveEditor::PushUndoState()
{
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
    if (mUndo.size() < 2)
        return;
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
    mBuffer = mCurve;
    mReady = true;
}

void CurveEditor::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    if (!mReady)
        return;
    UpdateQuantization();
    mPathsStale = true;
}

void CurveEditor::RefreshPaths()
{
    if (!mPathsStale)
        return;
    mPathsStale = false;
    RebuildCurvePaths();
    UpdateRemanence();
}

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
    const int b = std::clamp(Index(mSegment.mXRight), a, mSampleCount - 1);
    auto bufferY = [this](int k) {
        const float v = mBuffer[static_cast<std::size_t>(k)];
        return YOfValue(std::isfinite(v) ? v : 0.0f);
    };
    // The paths keep only the vertices that a straight stretch needs (a quarter pixel off at
    // most): a wide glowing stroke costs by its segments.
    mSampleRows.resize(static_cast<std::size_t>(mSampleCount));
    for (int k = 0; k < mSampleCount; ++k)
        mSampleRows[static_cast<std::size_t>(k)] = YOfSample(k);
    auto sampleY = [this](float k) { return mSampleRows[static_cast<std::size_t>(k)]; };
    auto areaY = [&](float x) {
        const int k = static_cast<int>(x);
        return preview && k > a && k <= b ? bufferY(k) : sampleY(x);
    };
    const float last = static_cast<float>(mSampleCount - 1);
    mCurvePath.startNewSubPath(0.0f, sampleY(0.0f));
    AddSampledCurve(mCurvePath, 1.0f, static_cast<float>(a), sampleY, kPathTolerance);
    mCurvePath.startNewSubPath(static_cast<float>(b), sampleY(static_cast<float>(b)));
    AddSampledCurve(mCurvePath, static_cast<float>(b + 1), last, sampleY, kPathTolerance);
    const float middle = static_cast<float>(getHeight()) / 2.0f;
    mAreaPath.startNewSubPath(0.0f, middle);
    AddSampledCurve(mAreaPath, 0.0f, last, areaY, kPathTolerance);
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

void CurveEditor::UpdateViewFromModel(ParamId)
{
    UpdateQuantization();
    // An invalid curve leaves no samples: its paths are rebuilt empty.
    if (mCurveParamId != kNoParamId)
        ReadCurve();
    mPathsStale = true;
    if (!mEditing && !mUndoing && mSampleCount > 0)
        PushUndoState();
    mUndoing = false;
    repaint();
}

void CurveEditor::mouseDown(const juce::MouseEvent& event)
{
    const juce::Point<float> at = ToCurve(event.position);
    mLastX = mStartX = at.x;
    mLastY = mStartY = at.y;
    // After an exponential a press starts a new one, unless the drag that follows is
    // vertical: that one reshapes the last exponential (decided at its first move).
    mMayReshape = mTool == kCurvature;
    mReshaping = false;
    if (mTool == kCurvature)
        mTool = kExponential;
    mBuffer = mCurve;
}

void CurveEditor::mouseDrag(const juce::MouseEvent& event)
{
    if (!mEditable || !isEnabled() || !IsCurveParamDataValid())
        return;
    if (mMayReshape)
    {
        const juce::Point<int> offset = event.getOffsetFromDragStart();
        if (std::max(std::abs(offset.x), std::abs(offset.y)) < kReshapeThreshold)
            return;
        mMayReshape = false;
        mReshaping = std::abs(offset.y) > std::abs(offset.x);
        if (mReshaping)
            mTool = kCurvature;
    }
    const juce::Point<float> at = ToCurve(event.position);
    if (at.x >= mStartX)
        mSegment = {mStartX, at.x, mStartY, at.y};
    else
        mSegment = {at.x, mStartX, at.y, mStartY};
    ToolDrag(at.x, at.y);
    UpdateViewFromModel(mCurveParamId);
}

void CurveEditor::mouseUp(const juce::MouseEvent& event)
{
    if (!mEditable || !isEnabled() || !IsCurveParamDataValid())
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
        for (int i = std::max(0, Index(mSegment.mXLeft) + 1); i <= last; ++i)
            mCurve[static_cast<std::size_t>(i)] = mBuffer[static_cast<std::size_t>(i)];
    }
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
    repaint();
}

void CurveEditor::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    RefreshPaths();
    const float c = HeightScale();
    if (!isEnabled())
    {
        g.setColour(mCurveColour.withMultipliedAlpha(0.05f));
        g.strokePath(mCurvePath, juce::PathStrokeType(6.0f * c));
        g.fillPath(mAreaPath);
        return;
    }
    const float glow = 50.0f * mGlow * c;
    PaintGlowingCurve(g, mCurvePath, mCurveColour, 3.0f * c, glow);
    g.setColour(mCurveColour.withMultipliedAlpha(0.3f * mFillAlpha));
    g.fillPath(mAreaPath);
    if (!mPreviewPath.isEmpty())
        PaintGlowingCurve(g, mPreviewPath, mPreviewColour, 3.0f * c, glow);
    if (!mHeadCentres.empty())
        PaintRemanenceHeads(g, glow * 0.2f);
    PaintRemanenceTrails(g, 6.0f * c);
}

void CurveEditor::PaintRemanenceHeads(juce::Graphics& g, float glow)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (!(scale > 0.0f))
        return;
    const float diameter = 16.0f * HeightScale();
    if (mHeadImage.isNull() || scale != mHeadImageScale || diameter != mHeadImageDiameter ||
        glow != mHeadImageGlow)
    {
        // The widest glow stroke reaches half its width beyond the disc's edge.
        const float reach = 0.5f * diameter + 0.5f * (1.0f + glow * 0.5f) + 1.0f;
        const int half = static_cast<int>(std::ceil(reach * scale));
        mHeadImage = juce::Image(juce::Image::ARGB, 2 * half, 2 * half, true);
        juce::Graphics head(mHeadImage);
        head.addTransform(juce::AffineTransform::scale(scale).translated(static_cast<float>(half),
                                                                         static_cast<float>(half)));
        juce::Path disc;
        disc.addEllipse(-0.5f * diameter, -0.5f * diameter, diameter, diameter);
        head.setColour(mRemanenceColour);
        head.fillPath(disc);
        StrokeGlowing(head, disc, mRemanenceColour, 1.0f, glow);
        mHeadImageScale = scale;
        mHeadImageDiameter = diameter;
        mHeadImageGlow = glow;
    }
    const int half = mHeadImage.getWidth() / 2;
    juce::Graphics::ScopedSaveState state(g);
    g.addTransform(juce::AffineTransform::scale(1.0f / scale));
    g.setOpacity(1.0f);
    for (const juce::Point<float> centre : mHeadCentres)
        g.drawImageAt(mHeadImage, juce::roundToInt(centre.x * scale) - half,
                      juce::roundToInt(centre.y * scale) - half);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
