/*
 * Edits an envelope made of points joined by bendable segments, each point and each segment stored
 * in a parameter of its own. Model changes enter through UpdateViewFromModel, which moves the
 * child components; mouse edits move the components first and then send their positions and
 * tensions to the parameters. The points 0..mLastActiveIndex are in use and sorted by x, the rest
 * are hidden spares, and segment i runs from point i to point i + 1. Code that reorders points
 * must therefore move the tensions, renumber the points and place the handles again. Painting
 * keeps the grid and the glowing curve between calls.
 */
#include "jucemeridanelib/widgets/editors/MultiPointEnvelopEditor.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/BentSegment.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "basictools/CSingleton.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::MultiPointEnvelopEditor;
constexpr const char* kClassName = "MultiPointEnvelopEditor";
constexpr int kHalfPoint = MultiPointEnvelopEditor::kPointSize / 2;
constexpr int kHalfHandleWidth = MultiPointEnvelopEditor::kHandleWidth / 2;
constexpr int kHalfHandleHeight = MultiPointEnvelopEditor::kHandleHeight / 2;

// Little-endian float32 in and out, whatever the host's order.
void PutFloat(float value, unsigned char* out)
{
    // The bits are copied with memcpy, which avoids an aliasing violation, and sent out lowest
    // byte first. 1.0f has the bits 0x3F800000 and gives the bytes 00 00 80 3F.
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

float GetFloat(const unsigned char* in)
{
    std::uint32_t bits = 0;
    // Each byte is widened to 32 unsigned bits before the shift; as a plain int, a top byte of
    // 0x80 or more shifted by 24 would reach the sign bit.
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Segment handle

MultiPointEnvelopEditor::BendableSegment::BendableSegment(const std::string& name,
                                                          MultiPointEnvelopEditor& editor,
                                                          int index)
    : SmartComponent(name), mEditor(editor), mIndex(index)
{
    setSize(kHandleWidth, kHandleHeight);
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void MultiPointEnvelopEditor::BendableSegment::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // The learn state is sampled at the press and kept in mDragging, so the whole drag is either
    // accepted or ignored.
    mDragging = event.mods.isLeftButtonDown() && !mEditor.IsLearning();
    if (!mDragging)
        return;
    // The top at the press is the base of the whole drag: mouseDrag adds the full offset since the
    // press, not a step. A handle held back at a limit therefore picks the mouse up again at the
    // right place, since no clamped step is lost or added twice.
    mDragStartTopLeft = getPosition();
    mEditor.mGesture.End();
    mEditor.mGesture.Begin(mEditor.mSegmentParamIds[static_cast<std::size_t>(mIndex)]);
}

void MultiPointEnvelopEditor::BendableSegment::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    if (mDragging)
        mEditor.DragSegment(mIndex, mDragStartTopLeft.y + event.getOffsetFromDragStart().y);
}

void MultiPointEnvelopEditor::BendableSegment::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    mDragging = false;
    mEditor.mGesture.End();
}

void MultiPointEnvelopEditor::BendableSegment::mouseDoubleClick(const juce::MouseEvent&)
{
    if (mEditor.IsLearning())
        return;
    mEditor.ResetSegment(mIndex);
}

void MultiPointEnvelopEditor::BendableSegment::PaintComponent(juce::Graphics& g)
{
    // The two shapes, one narrowing upward and one downward, use fixed pixel coordinates, which
    // rely on the fixed size set in the constructor.
    g.setColour(mEditor.mSettings.mSegmentColour.brighter(0.4f));
    juce::Path arrows;
    arrows.addQuadrilateral(10.0f, 11.0f, 11.0f, 11.0f, 14.0f, 14.0f, 7.0f, 14.0f);
    arrows.addQuadrilateral(7.0f, 21.0f, 14.0f, 21.0f, 11.0f, 24.0f, 10.0f, 24.0f);
    g.fillPath(arrows);
}

// ---------------------------------------------------------------------------------------------
// Construction

MultiPointEnvelopEditor::MultiPointEnvelopEditor(
    const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
    const std::vector<ParamId>& ids, int maxPoints, ParamId cursorParamId, int lastActiveParamId,
    const Settings& settings)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mCursorParamId(cursorParamId),
      mSettings(settings),
      mLastActiveParamId(static_cast<ParamId>(std::max(0, lastActiveParamId)))
{
    const int count = static_cast<int>(ids.size());
    // The ids come in a fixed order: the points, then the segments mixed with the last-active id,
    // and one final id that belongs to neither group. With 11 ids and maxPoints 5, ids 0..4 are
    // points, 5..9 hold four segments and the last-active id, and id 10 is left out. The clamp
    // keeps the copy below inside the list for a negative or too large maxPoints.
    const int points = std::clamp(maxPoints, 0, std::max(0, count - 1));
    mPointParamIds.assign(ids.begin(), ids.begin() + points);
    for (int i = points; i < count - 1; ++i)
        if (static_cast<int>(ids[static_cast<std::size_t>(i)]) != lastActiveParamId)
            mSegmentParamIds.push_back(ids[static_cast<std::size_t>(i)]);
    // These checks protect the later code, which divides by or indexes up to the point count minus
    // one and looks up the last-active parameter without testing for it.
    if (mPointParamIds.size() < 2)
        WIDGET_THROW(kClassName, "MultiPointEnvelopEditor needs at least 2 points");
    if (mSegmentParamIds.empty())
        WIDGET_THROW(kClassName, "MultiPointEnvelopEditor needs at least 1 segment");
    if (lastActiveParamId < 0)
        WIDGET_THROW(kClassName, std::string("MultiPointEnvelopEditor needs a parameter titled ") +
                                     Names::kLastActivePointIndex);
    for (ParamId id : mSegmentParamIds)
        if (GetParameterController(id)->IsAutomatable())
            WIDGET_THROW(kClassName, "MultiPointEnvelopEditor: the segment parameter " +
                                         std::to_string(id) +
                                         " is seen by the host; tensions need an internal one");
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    // The handles are added hidden and are shown by UpdateSegment once their two points exist.
    // mSegments owns them, as a JUCE parent does not own its children, and each handle keeps a
    // reference to this editor and its own index.
    for (int i = 0; i < static_cast<int>(mSegmentParamIds.size()); ++i)
    {
        auto segment =
            std::make_unique<BendableSegment>("MultiPointEnvelopEditorSegment" + std::to_string(i),
                                              *this, i);
        addChildComponent(segment.get());
        mSegments.push_back(std::move(segment));
    }
}

MultiPointEnvelopEditor::~MultiPointEnvelopEditor()
{
    // The timer stops first because its callback uses the members and labels, and an open edit is
    // closed before the parameter connections are cut.
    stopTimer();
    mGesture.End();
    DisconnectIncomingConnections();
}

MultiPointEnvelopEditor* MultiPointEnvelopEditor::Create(XmlNode* node, const std::string& name,
                                                         DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes attributes(node, EditorNames::Elements::kMultiPointEnvelopEditor,
                                      builder);
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    std::vector<ParamId> ids;
    // Stays -1 when no parameter carries the expected title, which the constructor refuses.
    int lastActive = -1;
    for (const auto& [id, title] : TitledParams(node, params))
    {
        ids.push_back(id);
        if (title == Names::kLastActivePointIndex)
            lastActive = static_cast<int>(id);
    }
    // The element's own parameter goes to the end of the list, where the constructor expects the
    // one id that is neither point nor segment. The same id is passed below as the cursor
    // parameter.
    ids.push_back(params.mId);
    Settings settings;
    settings.mSegmentColour = attributes.Colour(Names::kSegmentColor, settings.mSegmentColour);
    settings.mCursorColour = attributes.Colour(Names::kCursorColor, settings.mCursorColour);
    settings.mCursorWidth = attributes.Int(Names::kCursorWidth, settings.mCursorWidth);
    settings.mCursorRate = attributes.Float(Names::kCursorRate, settings.mCursorRate);
    settings.mMinX = attributes.Float(Names::kMinX, settings.mMinX);
    settings.mMaxX = attributes.Float(Names::kMaxX, settings.mMaxX);
    settings.mMinY = attributes.Float(Names::kMinY, settings.mMinY);
    settings.mMaxY = attributes.Float(Names::kMaxY, settings.mMaxY);
    settings.mMaxTension = attributes.Float(Names::kMaxTension, settings.mMaxTension);
    // The default of 0 for the point count leads the constructor to throw, so an element has to
    // state how many of its parameters are points.
    auto editor =
        std::make_unique<MultiPointEnvelopEditor>(name,
                                                  builder.GetContext().mParamControllerGenerator,
                                                  ids, attributes.Int(Names::kMaxPoints, 0),
                                                  params.mId, lastActive, settings);
    editor->InitMidiAssignables(builder.GetMidiAssignmentManager(), editor.get());
    return editor.release();
}

void MultiPointEnvelopEditor::UpdateAfterChildrenLoading()
{
    // The height after loading is the reference for the scale of the line and its glow, so both
    // grow with the editor when it is resized later.
    mInitialHeight = getHeight();
    juce::Component* parent = getParentComponent();
    // The labels are looked for next to the editor first and one level further up if the x label
    // is not there. The second search replaces all three results, not just the missing ones.
    FindLabels(parent);
    if (mXLabel == nullptr && parent != nullptr)
        FindLabels(parent->getParentComponent());
    // Makes a list of 6 pixel dash lengths with an odd count, so it holds at least one entry. A
    // length of 600 gives 100, raised to 101; a length of 0 gives 0, raised to 1.
    auto dashes = [](int length) {
        std::size_t n = static_cast<std::size_t>(std::max(0, length / 6));
        if (n % 2 == 0)
            ++n;
        return std::vector<float>(n, 6.0f);
    };
    mGridDashesY = dashes(getHeight());
    mGridDashesX = dashes(getWidth());
    // No real size equals this, so the next call of Grid builds the lines again with the new
    // dashes.
    mGridSize = {-1, -1};
    // The order matters. Positions and tensions are loaded first, by parameter index; the
    // last-active index then sorts the points, shows those in use and places the handles, which
    // needs both. Sorting before the positions are in would order the points by stale values.
    for (ParamId id : mPointParamIds)
        UpdateViewFromModel(id);
    for (ParamId id : mSegmentParamIds)
        UpdateViewFromModel(id);
    UpdateViewFromModel(mLastActiveParamId);
    UpdateViewFromModel(mCursorParamId);
}

void MultiPointEnvelopEditor::ResizeChildren()
{
    // The points take their new pixel positions first, because UpdateSegments computes the handles
    // from them.
    for (auto& point : mPoints)
        point->UpdatePositionFromRelative();
    UpdateSegments(mLastActiveIndex);
    SmartComponent::ResizeChildren();
}

// ---------------------------------------------------------------------------------------------
// The model

void MultiPointEnvelopEditor::UpdateViewFromModel(ParamId id)
{
    IParameterController* controller = GetParameterController(id);
    if (id == mCursorParamId)
    {
        // A value above 0 starts the cursor at the left edge, also when it was already running.
        // Any other value stops the timer and sets -1, the mark DrawCursor reads as hidden.
        if (controller->GetValue() > 0.0f)
        {
            mCursorPosition = 0.0f;
            // The rate is the timer interval in milliseconds; at least 1 is used, so a rate such
            // as 0.5 does not truncate to 0.
            startTimer(std::max(1, static_cast<int>(mSettings.mCursorRate)));
        }
        else
        {
            mCursorPosition = -1.0f;
            stopTimer();
        }
        return;
    }
    if (id == mLastActiveParamId)
    {
        const int last = static_cast<int>(mPointParamIds.size()) - 1;
        const float value = std::clamp(controller->GetValue(), 0.0f, 1.0f);
        // The parameter holds the index as a fraction of the highest index. With 5 points the
        // highest is 4: 0.75 gives 3, and 0.9 gives 3.6, cut to 3.
        mLastActiveIndex = std::clamp(static_cast<int>(value * static_cast<float>(last)), 0, last);
        EnsurePoints(mLastActiveIndex + 1);
        RefreshPoints(true);
        UpdateSegments(mLastActiveIndex);
        repaint();
        return;
    }
    const auto point = std::find(mPointParamIds.begin(), mPointParamIds.end(), id);
    if (point != mPointParamIds.end())
    {
        const ParamDataValue data = controller->GetDataValue();
        // A point is exactly two 4-byte floats, x then y. Data of another size is ignored and the
        // point stays where it was.
        if (data.mData == nullptr || data.mSize != 8)
            return;
        const auto* bytes = static_cast<const unsigned char*>(data.mData);
        const float x = GetFloat(bytes);
        const float y = GetFloat(bytes + 4);
        // NaN passes through std::clamp unchanged, and converting it to int is undefined, so such
        // values are dropped before the pixel computation.
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        const int index = static_cast<int>(point - mPointParamIds.begin());
        EnsurePoints(index + 1);
        // Model fractions become pixels, with y flipped because pixels count downward. In a 400 by
        // 200 editor, x = 0.25 and y = 0.75 give the centre (100, 50).
        int centreX = static_cast<int>(static_cast<float>(getWidth()) * std::clamp(x, 0.0f, 1.0f));
        const int centreY =
            static_cast<int>(static_cast<float>(getHeight()) * (1.0f - std::clamp(y, 0.0f, 1.0f)));
        // A later point at x = 0 is parked just past the right edge, the same place RemovePoint
        // uses, so that a sort puts it behind the points inside the editor instead of next to the
        // first one.
        if (index > 0 && centreX == 0)
            centreX = getWidth() + 1;
        GetPoint(index).SetCentre(centreX, centreY);
        // The handles of the segments on either side follow the point onto the curve.
        PlaceShownSegment(index - 1);
        PlaceShownSegment(index);
        repaint();
        return;
    }
    const auto segment = std::find(mSegmentParamIds.begin(), mSegmentParamIds.end(), id);
    if (segment != mSegmentParamIds.end())
    {
        const float value = controller->GetValue();
        const int index = static_cast<int>(segment - mSegmentParamIds.begin());
        // Scales 0..mMaxTension to 0..kTwoLn99, the reverse of SendSegmentToParam. With
        // mMaxTension 10, a value of 5 gives half of kTwoLn99, which is sent back as 5. The test
        // avoids a division by zero.
        mSegments[static_cast<std::size_t>(index)]->mTension =
            mSettings.mMaxTension != 0.0f ? Names::kTwoLn99 * value / mSettings.mMaxTension
                                          : Names::kTwoLn99;
        // The bend moves the middle of the curve: the handle follows it.
        PlaceShownSegment(index);
        repaint();
    }
}

void MultiPointEnvelopEditor::EnsurePoints(int count)
{
    // The request is capped at the number of point parameters, so each point has a parameter to be
    // written to. Existing points are kept; this only adds missing ones.
    count = std::min(count, static_cast<int>(mPointParamIds.size()));
    while (GetNbPoints() < count)
        AddPoint();
}

void MultiPointEnvelopEditor::AddPoint()
{
    // The new point takes the next free index and starts hidden; RefreshPoints decides later
    // whether it is shown. mPoints holds the ownership.
    const int index = GetNbPoints();
    auto point =
        std::make_unique<DraggablePoint>("Point " + std::to_string(index), this, index,
                                         juce::Point<int>(getWidth(), getHeight()), kPointSize);
    addChildComponent(point.get());
    mPoints.push_back(std::move(point));
}

void MultiPointEnvelopEditor::SortPoints()
{
    // The sort is stable so that points sharing an x, the two ends of a vertical segment, keep
    // their order. It moves just the points: their stored indexes, their visibility and the
    // segment tensions still follow the old order, so callers run RefreshPoints afterwards and
    // shift the tensions themselves.
    std::stable_sort(mPoints.begin(), mPoints.end(),
                     [](const std::unique_ptr<DraggablePoint>& a,
                        const std::unique_ptr<DraggablePoint>& b) {
                         return a->GetCentreX() < b->GetCentreX();
                     });
}

void MultiPointEnvelopEditor::RefreshPoints(bool sort)
{
    if (mPoints.empty())
        return;
    if (sort)
        SortPoints();
    // Pins the first point to the left edge and the last one in use to the right edge, keeping
    // their heights. With 5 points and a last-active index of 2, points 0..2 are shown and 3 and 4
    // hidden. The indexes are renewed for all of them, because the point callbacks address
    // parameters and neighbours by index.
    const int last = std::min(mLastActiveIndex, GetNbPoints() - 1);
    mPoints.front()->SetCentre(0, mPoints.front()->GetCentreY());
    if (last > 0)
        GetPoint(last).SetCentre(getWidth(), GetPoint(last).GetCentreY());
    for (int i = 0; i < GetNbPoints(); ++i)
    {
        GetPoint(i).setVisible(i <= last);
        GetPoint(i).SetIndex(i);
    }
}

int MultiPointEnvelopEditor::ZeroHeight() const
{
    // The pixel height at which UpdateLabels reads 0, where RemovePoint parks a removed point. A
    // range of -1..1 in a height of 200 gives 200 * 1 / 2 = 100; an empty range gives 0.
    const float span = mSettings.mMaxY - mSettings.mMinY;
    return span == 0.0f
               ? 0
               : static_cast<int>(static_cast<float>(getHeight()) * (-mSettings.mMinY) / span);
}

// ---------------------------------------------------------------------------------------------
// Segments

float MultiPointEnvelopEditor::CurveY(int index, float x) const
{
    // There is no range check here: the caller must make sure that point index + 1 and segment
    // index exist. Painting does so by staying below DrawnSegments.
    const DraggablePoint& a = *mPoints[static_cast<std::size_t>(index)];
    const DraggablePoint& b = *mPoints[static_cast<std::size_t>(index + 1)];
    return BentSegment::CurveY(static_cast<float>(a.GetCentreX()),
                               static_cast<float>(a.GetCentreY()),
                               static_cast<float>(b.GetCentreX()),
                               static_cast<float>(b.GetCentreY()),
                               mSegments[static_cast<std::size_t>(index)]->mTension, x);
}

void MultiPointEnvelopEditor::UpdateSegment(int index)
{
    if (index < 0 || index >= GetNbSegments())
        return;
    // A segment needs the point on its right, which may not have been created yet; without it
    // there is no position to compute.
    if (index + 1 >= GetNbPoints())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kWarning, "out of bounds dragging");
        return;
    }
    BendableSegment& segment = GetSegment(index);
    const juce::Point<int> p1 = GetPoint(index).getPosition();
    const juce::Point<int> p2 = GetPoint(index + 1).getPosition();
    // getPosition is the top-left corner, so kHalfPoint is added to get the centres the curve runs
    // through, and half the handle's height is taken off to turn the resulting centre back into a
    // corner.
    const int y =
        BentSegment::HandleCentreY(p1.y + kHalfPoint, p2.y + kHalfPoint, segment.mTension) -
        kHalfHandleHeight;
    // Adding kPointSize before halving gives the midpoint between the two centres: each centre
    // lies half a point size right of its corner.
    segment.setTopLeftPosition((p1.x + p2.x + kPointSize) / 2 - kHalfHandleWidth, y);
    segment.setVisible(index < mLastActiveIndex);
}

void MultiPointEnvelopEditor::PlaceShownSegment(int index)
{
    // Parameters arrive one at a time while loading, so a neighbour may still be missing. Testing
    // here skips such a segment quietly, where UpdateSegment would log a warning.
    if (index >= 0 && index < std::min(mLastActiveIndex, GetNbSegments() - 1) &&
        index + 1 < GetNbPoints())
        UpdateSegment(index);
}

void MultiPointEnvelopEditor::UpdateSegments(int count)
{
    const int placed = std::min(count, GetNbSegments() - 1);
    for (int i = 0; i < GetNbSegments(); ++i)
    {
        // Handles outside the placed range are hidden explicitly, as they may still be visible
        // from a time when more points were in use.
        if (i < placed && i + 1 < GetNbPoints())
            UpdateSegment(i);
        else
            GetSegment(i).setVisible(false);
    }
}

void MultiPointEnvelopEditor::DragSegment(int index, int top)
{
    if (index + 1 >= GetNbPoints())
        return;
    const int c1 = GetPoint(index).GetCentreY();
    const int c2 = GetPoint(index + 1).GetCentreY();
    if (c1 == c2)
        return;
    BendableSegment& segment = GetSegment(index);
    // The handle's centre stays between the heights of the two points, in either order: with
    // centres at 120 and 40, a drag to 150 stops at 120. std::clamp needs its lower bound first,
    // hence the min and max.
    const int centre = std::clamp(top + kHalfHandleHeight, std::min(c1, c2), std::max(c1, c2));
    segment.setTopLeftPosition(segment.getX(), centre - kHalfHandleHeight);
    SetTensionFromHandle(index);
}

void MultiPointEnvelopEditor::SetTensionFromHandle(int index)
{
    if (index < 0 || index >= GetNbSegments() || index + 1 >= GetNbPoints())
        return;
    const int c1 = GetPoint(index).GetCentreY();
    const int c2 = GetPoint(index + 1).GetCentreY();
    // A flat segment cannot bend.
    if (c1 == c2)
        return;
    BendableSegment& segment = GetSegment(index);
    // The tension is derived from where the handle is now, so the handle must be moved before this
    // is called, as DragSegment does.
    segment.mTension = BentSegment::TensionFromHandle(c1, c2, segment.getY() + kHalfHandleHeight);
    SendSegmentToParam(index);
    // Only the bent segment changes; the handle repaints where it was and where it is.
    repaint(CurveArea(index, index + 1));
}

void MultiPointEnvelopEditor::ResetSegment(int index)
{
    GetSegment(index).mTension = 0.0f;
    UpdateSegment(index);
    // A reset is an edit of its own: the bracket left open by the press is closed first, then a
    // new one surrounds this single write.
    mGesture.End();
    mGesture.Begin(mSegmentParamIds[static_cast<std::size_t>(index)]);
    SendSegmentToParam(index);
    mGesture.End();
    repaint();
}

// ---------------------------------------------------------------------------------------------
// Points

void MultiPointEnvelopEditor::AddPointAt(int x, int y)
{
    const int nbPoints = GetNbPoints();
    if (nbPoints == 0)
        return;
    // With every created point in use there is no spare to take, so the last point moves to the
    // clicked height on the right edge instead. mouseDown returns before this case.
    if (mLastActiveIndex >= nbPoints - 1)
    {
        GetPoint(nbPoints - 1).SetCentre(getWidth(), y);
    }
    else
    {
        // The first spare becomes the new point. It is placed at the end of the points in use, and
        // the sort below brings it to its position by x.
        ++mLastActiveIndex;
        GetPoint(mLastActiveIndex).SetCentre(x, y);
        // Tensions right of the new point move up by one segment, and the segment after the new
        // point starts at 0. Points at 0, 100 and 200 with tensions a and b, and a new one at 50,
        // give a, 0, b for 0-50, 50-100 and 100-200. This runs before the sort, as it compares the
        // old points by their old indexes.
        float carried = 0.0f;
        for (int i = 0; i < mLastActiveIndex && i < GetNbSegments(); ++i)
            if (GetPoint(i).GetCentreX() > x)
                std::swap(GetSegment(i).mTension, carried);
        SortPoints();
        RefreshPoints(false);
        WriteLastActiveIndex();
    }
    UpdateSegments(mLastActiveIndex);
    repaint();
}

void MultiPointEnvelopEditor::RemovePoint(int index)
{
    // The first and the last point in use carry the edges of the envelope and cannot be removed.
    if (index <= 0 || index >= mLastActiveIndex)
        return;
    // The segment that began at the removed point loses its tension, and those after it move down
    // by one. With a last-active index of 4 and point 2 removed, segment 2 takes the tension of
    // segment 3, while segments 0 and 1 keep theirs.
    for (int i = index; i <= mLastActiveIndex - 2 && i + 1 < GetNbSegments(); ++i)
        GetSegment(i).mTension = GetSegment(i + 1).mTension;
    DraggablePoint& point = GetPoint(index);
    point.setVisible(false);
    // Past the right edge the removed point sorts behind the last one in use, which sits at the
    // width itself, and so becomes a spare. The index must be lowered before RefreshPoints, which
    // pins and shows points by it.
    point.SetCentre(getWidth() + 1, ZeroHeight());
    --mLastActiveIndex;
    SortPoints();
    RefreshPoints(false);
    WriteLastActiveIndex();
    UpdateSegments(mLastActiveIndex);
    repaint();
}

void MultiPointEnvelopEditor::OnPointPressed(DraggablePoint&, int index, juce::Point<int>,
                                             const juce::MouseEvent& event)
{
    mGesture.End();
    mDragging = !IsLearning();
    if (!mDragging)
        return;
    if (event.mods.isRightButtonDown() && index > 0 && index < mLastActiveIndex)
    {
        // The point under the mouse has just turned into a spare, so the rest of this press must
        // not drag it.
        mDragging = false;
        RemovePoint(index);
        // A removal shifts the indexes of the points behind it, spares included, so both groups
        // are written again. The bracket opened by these writes is closed at once, not at the
        // release.
        SendActivePointsToParams();
        SendInactivePointsToParams();
        mGesture.End();
    }
}

void MultiPointEnvelopEditor::OnPointDragged(DraggablePoint& point, int index,
                                             juce::Point<int> centre)
{
    if (!mDragging || index > mLastActiveIndex)
        return;
    // Taken before the point moves, since the old curve has to be erased as well as the new one
    // drawn.
    const juce::Rectangle<int> before = CurveArea(index - 1, index + 1);
    // Just the inner points move sideways, and no further than their neighbours, so the order by x
    // holds without a sort. Between neighbours at 80 and 200, a drag to 230 stops at 200.
    if (index > 0 && index < mLastActiveIndex)
    {
        const int x = std::clamp(centre.x, GetPoint(index - 1).GetCentreX(),
                                 GetPoint(index + 1).GetCentreX());
        point.SetRelativeX(x);
    }
    point.SetRelativeY(centre.y);
    UpdateLabels(point.GetCentreX(), point.GetCentreY());
    SendPointToParam(index);
    if (index > 0)
        UpdateSegment(index - 1);
    if (index < GetNbSegments() && index < mLastActiveIndex)
        UpdateSegment(index);
    // Only the segments on either side of the point change, where they were and where they are.
    repaint(before);
    repaint(CurveArea(index - 1, index + 1));
}

void MultiPointEnvelopEditor::OnPointReleased(DraggablePoint&, int, juce::Point<int>)
{
    mDragging = false;
    mGesture.End();
}

void MultiPointEnvelopEditor::OnPointDoubleClicked(DraggablePoint& point, int index,
                                                   const juce::MouseEvent&)
{
    if (IsLearning())
        return;
    // Half the height is the value 0.5 in the parameter, for an even height; x is kept, so the
    // order of the points does not change.
    point.SetCentre(point.GetCentreX(), getHeight() / 2);
    SendPointToParam(index);
    UpdateSegmentsAround(index);
}

void MultiPointEnvelopEditor::UpdateSegmentsAround(int index)
{
    if (index > 0 && index - 1 < GetNbSegments())
        UpdateSegment(index - 1);
    if (index >= 0 && index < GetNbSegments() && index < mLastActiveIndex)
        UpdateSegment(index);
    repaint();
}

void MultiPointEnvelopEditor::MovePointOntoNext(int index)
{
    if (index < 0 || index + 1 >= GetNbPoints())
        return;
    DraggablePoint& next = GetPoint(index + 1);
    GetPoint(index).SetCentre(next.GetCentreX(), next.GetCentreY());
}

void MultiPointEnvelopEditor::FindLabels(juce::Component* container)
{
    // A null container or one of another type gives a null cast, and all three labels become null,
    // which the readouts accept. The names are built from this editor's name: an editor "Env"
    // looks for "Env_XLabel".
    auto* smart = dynamic_cast<DeclarativeUI::SmartComponent*>(container);
    auto find = [this, smart](const char* suffix) {
        return smart == nullptr ? nullptr
                                : smart->FindChildComponent(GetComponentName() + suffix, true, 1);
    };
    mXLabel = find("_XLabel");
    mYLabel = find("_YLabel");
    mCursorLabel = find("_CursorLabel");
}

// ---------------------------------------------------------------------------------------------
// Writing

void MultiPointEnvelopEditor::WriteValue(ParamId id, float value)
{
    // The bracket is opened here but not closed, so that the many writes of one mouse action can
    // share it. The caller or the mouse release has to end it.
    mGesture.Begin(id);
    SetParamValue(id, value, false);
}

void MultiPointEnvelopEditor::SendPointToParam(int index)
{
    if (index < 0 || index >= GetNbPoints())
        return;
    const DraggablePoint& point = GetPoint(index);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    unsigned char bytes[8];
    // Stores the centre as fractions of the size, the reverse of the reading in
    // UpdateViewFromModel: (100, 50) in 400 by 200 gives 0.25 and 0.75. An editor without a size
    // writes 0 instead of dividing by zero.
    PutFloat(w > 0.0f ? static_cast<float>(point.GetCentreX()) / w : 0.0f, bytes);
    PutFloat(h > 0.0f ? 1.0f - static_cast<float>(point.GetCentreY()) / h : 0.0f, bytes + 4);
    ParamDataValue value;
    // The data points at a local array and is valid just until this method returns.
    value.mData = bytes;
    value.mSize = sizeof bytes;
    GetParameterController(mPointParamIds[static_cast<std::size_t>(index)])
        ->SetDataValue(value, false);
}

void MultiPointEnvelopEditor::SendSegmentToParam(int index)
{
    if (index < 0 || index >= GetNbSegments())
        return;
    WriteValue(mSegmentParamIds[static_cast<std::size_t>(index)],
               mSettings.mMaxTension * GetSegment(index).mTension / Names::kTwoLn99);
}

void MultiPointEnvelopEditor::SendActivePointsToParams()
{
    // Between n points lie n - 1 segments, so the last point is sent on its own after the loop.
    for (int i = 0; i < mLastActiveIndex; ++i)
    {
        SendPointToParam(i);
        SendSegmentToParam(i);
    }
    SendPointToParam(mLastActiveIndex);
}

void MultiPointEnvelopEditor::SendInactivePointsToParams()
{
    // Starts at the last point in use, because the segment behind it is already unused. With 5
    // points and a last-active index of 2, this sends points 2, 3 and 4 and segments 2 and 3,
    // after the active pass has sent points 0..2 and segments 0 and 1.
    for (int i = mLastActiveIndex; i < GetNbPoints() - 1; ++i)
    {
        SendPointToParam(i);
        SendSegmentToParam(i);
    }
    SendPointToParam(GetNbPoints() - 1);
}

void MultiPointEnvelopEditor::WriteLastActiveIndex()
{
    const int last = static_cast<int>(mPointParamIds.size()) - 1;
    // The index is written as a fraction of the highest one, which UpdateViewFromModel multiplies
    // back: index 3 of 0..4 is 0.75.
    WriteValue(mLastActiveParamId,
               last > 0 ? static_cast<float>(mLastActiveIndex) / static_cast<float>(last) : 0.0f);
}

bool MultiPointEnvelopEditor::IsLearning()
{
    // One parameter in learn mode is enough to block editing. The last-active index and the
    // segments are asked; the point parameters are not.
    return FindMidiAssignable(mLastActiveParamId)->IsMidiAssignable() ||
           std::any_of(mSegmentParamIds.begin(), mSegmentParamIds.end(),
                       [this](ParamId id) { return FindMidiAssignable(id)->IsMidiAssignable(); });
}

// ---------------------------------------------------------------------------------------------
// Mouse, cursor and readouts

void MultiPointEnvelopEditor::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    mGesture.End();
    if (!event.mods.isLeftButtonDown() || IsLearning())
        return;
    // When all points are in use, a click on the background changes nothing.
    if (mLastActiveIndex >= GetNbPoints() - 1)
        return;
    AddPointAt(event.x, event.y);
    // Only the points in use are sent: the new one came from the first spare, and the remaining
    // spares did not move. The bracket opened by these writes stays open until mouseUp.
    SendActivePointsToParams();
}

void MultiPointEnvelopEditor::mouseUp(const juce::MouseEvent& event)
{
    SmartComponent::mouseUp(event);
    mGesture.End();
}

void MultiPointEnvelopEditor::mouseMove(const juce::MouseEvent& event)
{
    SmartComponent::mouseMove(event);
    UpdateLabels(event.x, event.y);
}

std::string MultiPointEnvelopEditor::TimeText(float seconds)
{
    char text[64];
    // Times from 10 s up are shown in seconds, shorter ones in whole milliseconds: 12.5 gives
    // "12.500 s" and 0.25 gives "250 ms".
    if (seconds >= 10.0f)
        std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(seconds));
    else
        std::snprintf(text, sizeof text, "%.0f ms", static_cast<double>(seconds * 1000.0f));
    return text;
}

void MultiPointEnvelopEditor::UpdateLabels(int x, int y)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    if (mXLabel != nullptr)
    {
        // Maps the pixel linearly to the time range: x = 100 of 400 with a range of 0..2 is 0.5,
        // shown as "500 ms".
        const float time = w > 0.0f ? mSettings.mMinX + (mSettings.mMaxX - mSettings.mMinX) *
                                                            static_cast<float>(x) / w
                                    : 0.0f;
        mXLabel->SetText("Time: " + TimeText(time));
        mXLabel->repaint();
    }
    if (mYLabel != nullptr)
    {
        // The result is negated because pixels count downward. With a range of -1..1 and y = 50 of
        // 200, -(-1 + 2 * 0.25) gives 0.5.
        const float value = h > 0.0f ? -(mSettings.mMinY + (mSettings.mMaxY - mSettings.mMinY) *
                                                               static_cast<float>(y) / h)
                                     : 0.0f;
        char text[64];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
        mYLabel->SetText(std::string("Value: ") + text);
        mYLabel->repaint();
    }
}

void MultiPointEnvelopEditor::timerCallback()
{
    const float w = static_cast<float>(getWidth());
    // The step is the share of the width that passes in one interval, with the rate in
    // milliseconds and mMaxX in seconds. A width of 400, a rate of 40 and a maximum of 2 give 8
    // pixels a tick, so 50 ticks cross the editor in 2 s.
    if (mSettings.mMaxX != 0.0f)
        mCursorPosition += w * mSettings.mCursorRate * 0.001f / mSettings.mMaxX;
    if (mCursorLabel != nullptr)
    {
        const float time =
            w > 0.0f ? mSettings.mMinX + (mSettings.mMaxX - mSettings.mMinX) * mCursorPosition / w
                     : 0.0f;
        mCursorLabel->SetText("Cursor: " + TimeText(time));
        mCursorLabel->repaint();
    }
    repaint();
}

// ---------------------------------------------------------------------------------------------
// Painting

void MultiPointEnvelopEditor::PaintComponent(juce::Graphics& g)
{
    SmartComponent::PaintComponent(g);
    const int w = getWidth();
    const int h = getHeight();
    // The order sets what covers what: the middle line, the grid, the cursor, and the envelope on
    // top.
    g.setColour(mSettings.mSegmentColour);
    g.drawHorizontalLine(h / 2, 0.0f, static_cast<float>(w));
    g.setColour(juce::Colour(115, 115, 115));
    Grid().Fill(g);
    DrawCursor(g);
    if (!mPoints.empty())
        DrawEnvelope(g);
}

void MultiPointEnvelopEditor::DrawCursor(juce::Graphics& g)
{
    if (mCursorPosition <= -1.0f)
        return;
    g.setColour(mSettings.mCursorColour);
    g.fillRect(static_cast<int>(mCursorPosition), 0, mSettings.mCursorWidth, getHeight());
}

const DashedGrid& MultiPointEnvelopEditor::Grid()
{
    // The grid depends on the size only: its dashes are built once per size.
    const int w = getWidth();
    const int h = getHeight();
    if (mGridSize == juce::Point<int>(w, h))
        return mGrid;
    mGridSize = {w, h};
    mGrid.Clear();
    // Row 4 is left out because PaintComponent draws the middle line itself in the segment colour.
    // A height of 200 puts the rows at 25, 50, 75, 125, 150, 175 and 200.
    for (int i = 1; i <= 8; ++i)
        if (i != 4)
        {
            const float y = static_cast<float>(i * (h / 8));
            mGrid.AddLine(juce::Line<float>(0.0f, y, static_cast<float>(w), y), mGridDashesX.data(),
                          static_cast<int>(mGridDashesX.size()));
        }
    // One vertical line stands at each whole time unit below the maximum: with mMaxX 2.5 and a
    // width of 500 they are at 200 and 400. A maximum of 1 or less has none.
    if (mSettings.mMaxX > 1.0f)
        for (int c = 1; static_cast<float>(c) < mSettings.mMaxX; ++c)
        {
            const float x = static_cast<float>(w) / mSettings.mMaxX * static_cast<float>(c);
            mGrid.AddLine(juce::Line<float>(x, 0.0f, x, static_cast<float>(h)), mGridDashesY.data(),
                          static_cast<int>(mGridDashesY.size()));
        }
    return mGrid;
}

int MultiPointEnvelopEditor::GlowReach() const
{
    const float k = mInitialHeight > 0
                        ? static_cast<float>(getHeight()) / static_cast<float>(mInitialHeight)
                        : 1.0f;
    // Half the scaled glow width, rounded up, plus 2 pixels of margin. Repaint areas and cached
    // pieces use this same reach; if it were too small, traces of the old glow would remain.
    return static_cast<int>(std::ceil(kGlowWidth * k / 2.0f)) + 2;
}

juce::Rectangle<int> MultiPointEnvelopEditor::CurveArea(int first, int last) const
{
    // The range is cut to the points in use, so callers may pass index - 1 or index + 1 at either
    // end. An empty result means there is nothing to repaint.
    first = std::max(first, 0);
    last = std::min({last, mLastActiveIndex, GetNbPoints() - 1});
    if (first > last)
        return {};
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    int top = std::numeric_limits<int>::max();
    for (int i = first; i <= last; ++i)
    {
        const DraggablePoint& point = *mPoints[static_cast<std::size_t>(i)];
        left = std::min(left, point.GetCentreX());
        right = std::max(right, point.GetCentreX());
        top = std::min(top, point.GetCentreY());
    }
    const int reach = GlowReach();
    // The area runs from the highest point down to the bottom edge, because the fill under the
    // curve changes too. It relies on the curve staying between the heights of its end points. The
    // extra 1 is there because the right and bottom edges are exclusive.
    return juce::Rectangle<int>::leftTopRightBottom(left - reach, top - reach, right + reach + 1,
                                                    std::max(getHeight(), top + reach + 1));
}

int MultiPointEnvelopEditor::DrawnSegments() const
{
    int count = 0;
    // Counts from the left and stops at the first segment whose right point is missing, hidden or
    // not in use, so every index below the result is valid for CurveY.
    while (count < mLastActiveIndex && count + 1 < GetNbPoints() && count < GetNbSegments() &&
           mPoints[static_cast<std::size_t>(count + 1)]->isVisible())
        ++count;
    return count;
}

void MultiPointEnvelopEditor::BuildEnvelopePath(juce::Rectangle<int> clip, int count,
                                                juce::Path& path,
                                                std::vector<juce::Line<float>>* verticals)
{
    const float h = static_cast<float>(getHeight());
    // Only the segments that meet the clip with their glow are built (the points are in order,
    // so these follow one another).
    const int reach = GlowReach();
    int first = -1;
    int last = -1;
    for (int i = 0; i < count; ++i)
    {
        const int x0 = GetPoint(i).GetCentreX();
        const int x1 = GetPoint(i + 1).GetCentreX();
        // Segment i is kept if its x range, widened by the glow, meets the clip. With a reach of
        // 10, a clip starting at 150 and points at 0, 100 and 200, segment 0 ends at 110 and is
        // skipped, and segment 1 is the first.
        if (std::max(x0, x1) + reach >= clip.getX() && std::min(x0, x1) - reach < clip.getRight())
        {
            first = first < 0 ? i : first;
            last = i;
        }
    }
    if (first < 0)
    {
        // Only the fill's closing edge on the right can still meet the clip.
        first = std::max(0, count - 1);
        last = count - 1;
    }
    if (first == 0)
    {
        // The path begins well left of the editor, so its rising edge and that edge's glow stay
        // out of sight.
        path.startNewSubPath(-100.0f, h);
        path.lineTo(-50.0f, static_cast<float>(GetPoint(0).GetCentreY()));
    }
    else
    {
        // The path rises from the bottom edge at this point. The segment before it was skipped
        // because its right end, this same x, lies with its glow left of the clip, so the rising
        // edge does not show.
        path.startNewSubPath(static_cast<float>(GetPoint(first).GetCentreX()), h);
    }
    for (int i = first; i <= last; ++i)
    {
        const float x0 = static_cast<float>(GetPoint(i).GetCentreX());
        const float x1 = static_cast<float>(GetPoint(i + 1).GetCentreX());
        // A vertical segment has no width to sample, so it is handed back as a plain line for the
        // caller to draw.
        if (x0 == x1)
        {
            if (verticals != nullptr)
                verticals->emplace_back(x0, static_cast<float>(GetPoint(i).GetCentreY()), x1,
                                        static_cast<float>(GetPoint(i + 1).GetCentreY()));
            continue;
        }
        AddSampledCurve(path, x0, x1, [this, i](float x) { return CurveY(i, x); });
    }
}

void MultiPointEnvelopEditor::DrawEnvelope(juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const float k =
        mInitialHeight > 0 ? static_cast<float>(h) / static_cast<float>(mInitialHeight) : 1.0f;
    const int count = DrawnSegments();
    // The glowing line and the fill under it are kept in a layer: a drag step draws again only
    // the two segments it moved, each down to the bottom edge. The fill's closing edge from the
    // last point to the bottom-right corner is a piece of its own.
    const int reach = GlowReach();
    // Each piece pairs an area with the values its look depends on: the two end points and the
    // tension. The last value separates the segments, with 0, from the closing piece, with 1.
    std::vector<GlowLayer::Piece> pieces;
    for (int i = 0; i < count; ++i)
    {
        const DraggablePoint& a = GetPoint(i);
        const DraggablePoint& b = GetPoint(i + 1);
        juce::Rectangle<int> line =
            juce::Rectangle<int>(juce::Point<int>(a.GetCentreX(), a.GetCentreY()),
                                 juce::Point<int>(b.GetCentreX(), b.GetCentreY()))
                .expanded(reach);
        // The first segment also covers the strip left of the editor, where the lead-in of the
        // path runs.
        if (i == 0)
            line = line.getUnion({-reach, line.getY(), reach, 1});
        pieces.push_back({line.withBottom(std::max(line.getBottom(), h + 1)),
                          {static_cast<float>(a.GetCentreX()), static_cast<float>(a.GetCentreY()),
                           static_cast<float>(b.GetCentreX()), static_cast<float>(b.GetCentreY()),
                           mSegments[static_cast<std::size_t>(i)]->mTension, 0.0f}});
    }
    // Valid for a count of 0 too, as PaintComponent calls this only when there is at least one
    // point.
    const DraggablePoint& end = GetPoint(count);
    pieces.push_back(
        {juce::Rectangle<int>::leftTopRightBottom(end.GetCentreX() - reach,
                                                  end.GetCentreY() - reach,
                                                  std::max(w, end.GetCentreX()) + reach, h + 1),
         {static_cast<float>(end.GetCentreX()), static_cast<float>(end.GetCentreY()),
          static_cast<float>(count), 0.0f, 0.0f, 1.0f}});
    const GlowLayer::Style style{mSettings.mSegmentColour, 4.0f * k, kGlowWidth * k};
    mGlow.Paint(g, {w, h}, style, std::move(pieces),
                [this, count, w, h, &style](juce::Graphics& layer) {
                    juce::Path line;
                    std::vector<juce::Line<float>> verticals;
                    // The path is built for the clip of the layer, so redrawing a small area
                    // samples just the segments that reach it.
                    BuildEnvelopePath(layer.getClipBounds(), count, line, &verticals);
                    layer.setColour(style.mColour);
                    for (const juce::Line<float>& vertical : verticals)
                        layer.drawLine(vertical, 2.0f);
                    // The glow is drawn while the path is still open. Closing it first would also
                    // put a glowing line along the right and bottom edges; the two lines added
                    // after this serve the fill alone.
                    CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(layer, line,
                                                                             style.mThickness,
                                                                             style.mGlowWidth,
                                                                             style.mColour);
                    line.lineTo(static_cast<float>(w), static_cast<float>(h));
                    line.closeSubPath();
                    layer.setGradientFill(juce::ColourGradient(style.mColour.withAlpha(0.6f), 0.0f,
                                                               0.0f, style.mColour.withAlpha(0.05f),
                                                               0.0f, static_cast<float>(h), false));
                    layer.fillPath(line);
                });
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
