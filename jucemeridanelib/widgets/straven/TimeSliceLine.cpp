/*
 * Edits the slices of a time line, shown as points whose gaps stand for a slice's delay plus time.
 * Parameter changes arrive in UpdateViewFromModel, which updates the cached flags and timings and
 * leaves rebuilding or moving points to handleAsyncUpdate. User edits go the other way, through
 * Write into the parameters, under a gesture closed by ActionScope or by the end of a drag. Edits
 * that rely on point indices or positions call BringUpToDate first. TimeSliceSelector is a
 * separate slider that settles on active slices.
 */
#include "jucemeridanelib/widgets/straven/TimeSliceLine.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"

#include "basictools/log/CLog.h"
#include "basictools/log/LogCategories.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace Names = EditorNames::TimeSliceLine;

int Nearest(float v)
{
    return static_cast<int>(std::round(v));
}

}  // namespace

// ---- TimeSliceLine ---------------------------------------------------------------------------

std::vector<ParamId> TimeSliceLine::ExpandParamIds(const std::vector<ParamId>& ids)
{
    // Missing ids read as 0. Active flag, delay and time exist once per slice and are shared by
    // the frames, while the blocks exist per frame and slice. The order must match the base
    // constants used as list indices.
    auto a = [&ids](std::size_t k) { return k < ids.size() ? ids[k] : ParamId{0}; };
    std::vector<ParamId> list;
    list.reserve(kListSize);
    list.push_back(a(0));
    list.push_back(a(1));
    for (std::size_t group = 2; group <= 4; ++group)
        for (ParamId s = 0; s < kNbSlices; ++s)
            list.push_back(a(group) + s);
    for (ParamId k = 0; k < kNbFrames * kNbSlices; ++k)
        list.push_back(a(5) + k);
    for (std::size_t group = 6; group <= 8; ++group)
        for (ParamId k = 0; k < kNbFrames; ++k)
            list.push_back(a(group) + k);
    // A closing entry that is not looked up: UpdateViewFromModel stops its search just before it.
    list.push_back(0);
    return list;
}

TimeSliceLine::TimeSliceLine(const std::string& name,
                             DeclarativeUI::IParameterControllerGenerator* generator,
                             const std::vector<ParamId>& ids, int maxTime)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mMaxTime(maxTime),
      mParamIds(ids),
      mSliceTimings(kNbSlices),
      mClipboard(kBlockSize, 0)
{
    RegisterSignal(Names::kFramChanged, DeclarativeUI::e_void_void, &mFramChanged);
    RegisterSlot<void()>(Names::kStoreSlice, DeclarativeUI::e_void_void, [this] { StoreSlice(); });
    RegisterSlot<void()>(Names::kPasteSlice, DeclarativeUI::e_void_void, [this] { PasteSlice(); });
    RegisterSlot<void()>(Names::kDeleteSlice, DeclarativeUI::e_void_void,
                         [this] { DeleteSlice(); });
    RegisterSlot<void()>(Names::kResetSelectedSlice, DeclarativeUI::e_void_void,
                         [this] { ResetSelectedSlice(); });
    // The mapping of the first delay parameter converts the delays and times of all slices, so
    // these must share one range. Controller needs mParamIds, which is set by now.
    mTimeMapping = Controller(kDelayBase).GetMapping();
}

TimeSliceLine::~TimeSliceLine()
{
    cancelPendingUpdate();
    mGesture.End();
    ClearPoints();
    DisconnectIncomingConnections();
}

TimeSliceLine* TimeSliceLine::Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder)
{
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    const XmlAttribute* maxTime = node->first_attribute(Names::kMaxTime);
    if (maxTime == nullptr)
        DUI_THROW_AT_FUNCTION("[TimeSliceLine] missing mandatory max_time attribute");
    const int max = std::atoi(maxTime->value());
    auto line =
        std::make_unique<TimeSliceLine>(name, builder.GetContext().mParamControllerGenerator,
                                        ExpandParamIds(params.mIds), max);
    line->InitMidiAssignables(builder.GetMidiAssignmentManager(), line.get());
    return line.release();
}

IParameterController& TimeSliceLine::Controller(int listIndex)
{
    return *GetParameterController(mParamIds[static_cast<std::size_t>(listIndex)]);
}

// Each write adds its parameter to mGesture before the value changes. Nothing here closes the
// gesture, so a caller needs an ActionScope around it or a drag in progress.
void TimeSliceLine::Write(int listIndex, float value, bool notify)
{
    const ParamId id = mParamIds[static_cast<std::size_t>(listIndex)];
    mGesture.Begin(id);
    SetParamValue(id, value, notify);
}

// During a drag the gesture stays open over many mouse moves; OnPointReleased or RefreshPoints
// ends it.
void TimeSliceLine::FinishEdit()
{
    if (!mDragging)
        mGesture.End();
}

// Scopes nest if a write leads back into UpdateViewFromModel, which opens its own. The depth count
// makes only the outermost exit close the gesture, not an inner one halfway through the edit.
TimeSliceLine::ActionScope::ActionScope(TimeSliceLine& line) : mLine(line)
{
    ++mLine.mActionDepth;
}

TimeSliceLine::ActionScope::~ActionScope()
{
    if (--mLine.mActionDepth == 0)
        mLine.FinishEdit();
}

// mFrame counts from 1 here, so frame 1 lands kNbSlices entries behind kTimeBase, right after the
// time group. A frame or slice out of range gives -1, which is not a list index.
int TimeSliceLine::BlockIndex(int slice) const
{
    if (mFrame < 1 || mFrame > kNbFrames || slice < 0 || slice >= kNbSlices)
        return -1;
    return kTimeBase + kNbSlices * mFrame + slice;
}

int TimeSliceLine::Width() const
{
    return std::max(1, getWidth());
}

// Scales with the height relative to the first layout: at twice that height the points are twice
// as large. Multiplying first keeps the integer division from losing the ratio.
int TimeSliceLine::SliceDiameter() const
{
    const int reference = mReferenceHeight > 0 ? mReferenceHeight : std::max(1, getHeight());
    return kSliceDiameter * getHeight() / reference;
}

int TimeSliceLine::AnchorDiameter() const
{
    const int reference = mReferenceHeight > 0 ? mReferenceHeight : std::max(1, getHeight());
    return kAnchorDiameter * getHeight() / reference;
}

void TimeSliceLine::ReadAll()
{
    for (int s = 0; s < kNbSlices; ++s)
    {
        mActiveSlices[static_cast<std::size_t>(s)] = Value(kActiveBase + s) == 1.0f;
        mSliceTimings[static_cast<std::size_t>(s)] = {
            mTimeMapping.NormalizedToValue(Value(kDelayBase + s)),
            mTimeMapping.NormalizedToValue(Value(kTimeBase + s))};
    }
    if (mFrame >= 1 && mFrame <= kNbFrames)
    {
        mPlaySlice = std::min(static_cast<int>(51.0f * Value(kPlaySliceBase + mFrame - 1)), 50);
        mPlayPosition = Value(kPlayPositionBase + mFrame - 1);
    }
}

// ReadAll uses mFrame, and RefreshPoints needs the timings, the reference height and
// mSelectedSlice, so the order matters. mLoaded lets ResizeChildren and handleAsyncUpdate work
// from now on.
void TimeSliceLine::UpdateAfterChildrenLoading()
{
    const ActionScope scope(*this);
    mLoaded = true;
    mReferenceHeight = getHeight();
    mFrame = Controller(kFrameIndex).GetDiscreteIndex();
    ReadAll();
    mSelectedSlice = Controller(kSelectedIndex).GetDiscreteIndex();
    RefreshPoints();
}

void TimeSliceLine::UpdateViewFromModel(ParamId id)
{
    const ActionScope scope(*this);
    const auto found = std::find(mParamIds.begin(), mParamIds.end() - 1, id);
    if (found == mParamIds.end() - 1)
        return;
    const int n = static_cast<int>(found - mParamIds.begin());
    if (n == kFrameIndex)
    {
        // mFrame changes first because SelectSlice stores the selection under the current frame;
        // with the old number it would overwrite the memory of the frame just left.
        mFrame = Controller(kFrameIndex).GetDiscreteIndex();
        if (mFrame >= 1 && mFrame <= kNbFrames)
        {
            // SelectSlice stores slice s as s / 50. Times 51 that is s + s / 50, so truncation
            // gives s back with a margin against rounding: 25 is stored as 0.5 and read as 25.5,
            // 50 is stored as 1.0 and read as 51, which the limit brings to 50.
            const float stored = Value(kFrameSelectionBase + mFrame - 1);
            SelectSlice(std::min(static_cast<int>(51.0f * stored), 50), true);
            mPlaySlice = std::min(static_cast<int>(51.0f * Value(kPlaySliceBase + mFrame - 1)), 50);
            mPlayPosition = Value(kPlayPositionBase + mFrame - 1);
        }
        mFramChanged();
    }
    else if (n == kSelectedIndex)
        SelectSlice(Controller(kSelectedIndex).GetDiscreteIndex(), false);
    else if (n < kDelayBase)
    {
        // The flags decide how many points exist, so a change needs a rebuild; deferring it lets a
        // burst of changes cost one.
        mActiveSlices[static_cast<std::size_t>(n - kActiveBase)] = Value(n) == 1.0f;
        mRebuildPending = true;
        triggerAsyncUpdate();
    }
    else if (n < kTimeBase)
    {
        mSliceTimings[static_cast<std::size_t>(n - kDelayBase)].mDelay =
            mTimeMapping.NormalizedToValue(Value(n));
        SchedulePositions(n - kDelayBase);
    }
    else if (n < kBlockBase)
    {
        mSliceTimings[static_cast<std::size_t>(n - kTimeBase)].mTime =
            mTimeMapping.NormalizedToValue(Value(n));
        SchedulePositions(n - kTimeBase);
    }
    else if (mFrame >= 1 && mFrame <= kNbFrames && n == kPlaySliceBase + mFrame - 1)
        mPlaySlice = std::min(static_cast<int>(51.0f * Value(n)), 50);
    else if (mFrame >= 1 && mFrame <= kNbFrames && n == kPlayPositionBase + mFrame - 1)
        mPlayPosition = Value(n);
    repaint();
}

void TimeSliceLine::handleAsyncUpdate()
{
    // Before the first layout the points are made by UpdateAfterChildrenLoading.
    if (!mLoaded)
        return;
    const ActionScope scope(*this);
    if (mRebuildPending)
        RefreshPoints();
    else if (mPositionsFrom < kNbSlices)
    {
        const int from = mPositionsFrom;
        mPositionsFrom = kNbSlices;
        UpdatePointPositions(from);
    }
}

// Keeps the lowest changed slice, as each position builds on its predecessor: changes to slices 7
// and 3 lead to one pass from 3 on. The value kNbSlices means that nothing has to move.
void TimeSliceLine::SchedulePositions(int from)
{
    mPositionsFrom = std::min(mPositionsFrom, from);
    triggerAsyncUpdate();
}

// Runs a pending handleAsyncUpdate at once. Afterwards the points match the cached flags and
// timings, but references to points taken earlier may no longer be valid.
void TimeSliceLine::BringUpToDate()
{
    handleUpdateNowIfNeeded();
}

void TimeSliceLine::ClearPoints()
{
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    for (auto& anchor : mDelayAnchors)
        removeChildComponent(anchor.get());
    mPoints.clear();
    mDelayAnchors.clear();
}

// Makes the points anew for the leading run of active slices; an inactive slice hides those after
// it, so point index and slice index are the same. The cancelled callback would only repeat this
// work.
void TimeSliceLine::RefreshPoints()
{
    cancelPendingUpdate();
    mRebuildPending = false;
    mPositionsFrom = kNbSlices;
    ++mRebuildCount;
    if (mDragging)
    {
        // The dragged point goes away: its gesture ends here.
        mDragging = false;
        mGesture.End();
    }
    ClearPoints();
    // Ascending order is required: GetXFromIndex(k) reads the centre of point k - 1, which must
    // already be in mPoints.
    for (int k = 0; k < kNbSlices && mActiveSlices[static_cast<std::size_t>(k)]; ++k)
        AppendPoint(k, GetXFromIndex(k));
    SelectSlice(mPoints.empty() ? 0 : mSelectedSlice, true);
    repaint();
}

// Accepts an index one past the last point, which is how RefreshPoints places each new one. With a
// width of 500 and an mMaxTime of 1000, a delay of 100 and a time of 200 put the point 300 * 500 /
// 1000 = 150 pixels right of its predecessor.
int TimeSliceLine::GetXFromIndex(int index)
{
    if (index <= 0)
        return 0;
    if (index > GetNbPoints())
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError,
                        "TimeSliceLine : Non zero point has no predecessor, unable to find x "
                        "position, index : ",
                        index);
        return 0;
    }
    const SliceTiming& t = mSliceTimings[static_cast<std::size_t>(index)];
    return GetPoint(index - 1).GetCentreX() +
           Nearest((t.mDelay + t.mTime) * static_cast<float>(Width()) /
                   static_cast<float>(std::max(1, mMaxTime)));
}

// Relies on centres that don't decrease. With centres at 0, 100 and 200, x = 100 gives 1, x = 150
// gives 2 and x = 250 gives 3, the number of points.
int TimeSliceLine::GetIndexFromX(int x) const
{
    for (int i = 0; i < GetNbPoints(); ++i)
        if (GetPoint(i).GetCentreX() >= x)
            return i;
    return GetNbPoints();
}

bool TimeSliceLine::AddSlicePoint(int x)
{
    const int c = GetIndexFromX(x);
    if (c > GetNbPoints() || c >= kNbSlices)
    {
        DUI_LOG_LOCATED(kLogParameters, CLog::kError,
                        "TimeSliceLine : trying to add a point at an invalid index : ", c);
        return false;
    }
    AppendPoint(c, x);
    return true;
}

void TimeSliceLine::AppendPoint(int index, int x)
{
    const int h2 = getHeight() / 2;
    auto point =
        std::make_unique<DraggablePoint>("TimeSliceDragPoint" + std::to_string(index), this, index,
                                         juce::Point<int>(x, h2), SliceDiameter());
    point->SetShape(DraggablePoint::kCircular);
    point->SetColour(juce::Colour(kSliceColour));
    addAndMakeVisible(point.get());
    mPoints.push_back(std::move(point));
    if (index <= 0)
        return;
    const float delay = mSliceTimings[static_cast<std::size_t>(index)].mDelay;
    // The new point is already in mPoints, so its predecessor is at GetNbPoints() - 2. Anchor j
    // marks where the delay of slice j + 1 ends; slice 0 has none.
    const int ax =
        GetPoint(GetNbPoints() - 2).GetCentreX() +
        Nearest(static_cast<float>(Width()) * delay / static_cast<float>(std::max(1, mMaxTime)));
    auto anchor =
        std::make_unique<DraggablePoint>("TimeSliceDragDelayAnchor" + std::to_string(index - 1),
                                         this, index - 1, juce::Point<int>(ax, h2),
                                         AnchorDiameter());
    anchor->SetShape(DraggablePoint::kSquare);
    anchor->SetColour(juce::Colour(kLineColour));
    anchor->SetHighlighted(true);
    addChildComponent(anchor.get());
    anchor->setVisible(delay > 0.0f);
    mDelayAnchors.push_back(std::move(anchor));
}

void TimeSliceLine::UpdatePointPositions(int from)
{
    const int h2 = getHeight() / 2;
    // Must run upwards, since each x is computed from the predecessor's new centre. Slice 0 keeps
    // its x.
    for (int i = std::max(0, from); i < GetNbPoints(); ++i)
    {
        if (i != 0)
            GetPoint(i).SetRelativeX(GetXFromIndex(i));
        GetPoint(i).SetRelativeY(h2);
    }
    const int anchors = static_cast<int>(mDelayAnchors.size());
    for (int j = std::max(0, from - 1); j < anchors && j < GetNbPoints(); ++j)
    {
        const float delay = mSliceTimings[static_cast<std::size_t>(j + 1)].mDelay;
        DraggablePoint& anchor = GetAnchor(j);
        anchor.setVisible(delay > 0.0f);
        anchor.SetRelativeX(GetPoint(j).GetCentreX() +
                            Nearest(static_cast<float>(Width()) * delay /
                                    static_cast<float>(std::max(1, mMaxTime))));
        anchor.SetRelativeY(h2);
    }
}

void TimeSliceLine::ResizeChildren()
{
    const ActionScope scope(*this);
    // The selected slice is not known before the first layout: nothing to place or write yet.
    if (!mLoaded)
        return;
    UpdatePointPositions(0);
    RefreshPoints();
}

void TimeSliceLine::SetDiameter(DraggablePoint& point, int diameter)
{
    const juce::Point<int> centre = point.GetCentre();
    point.setSize(diameter, diameter);
    point.SetCentre(centre.x, centre.y);
}

void TimeSliceLine::SetSelectedLook(int slice, bool on)
{
    if (slice < 0 || slice >= GetNbPoints())
        return;
    DraggablePoint& point = GetPoint(slice);
    point.SetSelected(on);
    point.SetHighlighted(on);
    if (on)
        SetDiameter(point, SliceDiameter());
    point.repaint();
}

// Moves the look from the old slice to the new one and stores the choice for the current frame.
// With notify it also sets the selection parameter unless that has the value already: among 51
// items slice 10 becomes 10 / 50 = 0.2.
void TimeSliceLine::SelectSlice(int slice, bool notify)
{
    SetSelectedLook(mSelectedSlice, false);
    mSelectedSlice = slice;
    SetSelectedLook(slice, true);
    if (mFrame >= 1 && mFrame <= kNbFrames)
        Write(kFrameSelectionBase + mFrame - 1, static_cast<float>(slice) * 0.02f, false);
    if (notify)
    {
        const int n = Controller(kSelectedIndex).GetNbItems();
        const float value =
            n - 1 > 0 ? static_cast<float>(slice) / static_cast<float>(n - 1) : 0.0f;
        if (Value(kSelectedIndex) != value)
            Write(kSelectedIndex, value, true);
    }
}

bool TimeSliceLine::IsLearning()
{
    return AnyLearning(*this, mParamIds);
}

void TimeSliceLine::mouseDown(const juce::MouseEvent& event)
{
    GetParameterController(mParamIds[0])->SelectForMidiLearn(event.mods.isRightButtonDown());
    if (IsLearning())
        return;
    SmartComponent::mouseDown(event);
    if (isEnabled())
        InsertSliceAtX(event.x);
}

void TimeSliceLine::InsertSliceAtX(int x)
{
    BringUpToDate();
    const ActionScope scope(*this);
    const int b = GetIndexFromX(x);
    // An index of 0 means that no point lies left of x, so there is no predecessor to measure
    // from; an active last slice means that no place is free.
    if (b == 0 || mActiveSlices[kNbSlices - 1])
        return;
    const float w = static_cast<float>(Width());
    const float maxTime = static_cast<float>(mMaxTime);
    const float tmax = MaxSliceTime();
    const int n = GetNbPoints();
    const float fromPrevious = maxTime * static_cast<float>(x - GetPoint(b - 1).GetCentreX()) / w;
    if (b == n)
    {
        Write(kDelayBase + b, 0.0f, true);
        Write(kTimeBase + b, ToNormalized(std::min(tmax, fromPrevious)), true);
        Write(kActiveBase + b, 1.0f, true);
    }
    else
    {
        // Read before the copies below. The old time is kept if it fits before the click, and the
        // delay fills the rest: with g = 100 and 150 to the click, the new slice gets delay 50 and
        // time 100; with 60 it gets delay 0 and time 60.
        const float g = mSliceTimings[static_cast<std::size_t>(b)].mTime;
        const float d = fromPrevious - g;
        const float newDelay = std::max(d, 0.0f);
        const float newTime = d >= 0.0f ? g : g + d;
        const float u = maxTime * static_cast<float>(GetPoint(b).GetCentreX() - x) / w;
        // Runs from the end so that each slice is copied on before it is overwritten. Slice b
        // keeps its own block, so the new slice starts with the same contents as the one after it.
        for (int j = n; j >= b + 1; --j)
            CopySlice(j - 1, j);
        Write(kDelayBase + b, ToNormalized(newDelay), true);
        Write(kTimeBase + b, ToNormalized(newTime), true);
        Write(kDelayBase + b + 1, ToNormalized(0.0f), true);
        // The moved slice gets the distance from the click to its old place, so it stays where it
        // was unless the limit cuts it.
        Write(kTimeBase + b + 1, ToNormalized(std::min(tmax, u)), true);
        RefreshPoints();
    }
    SelectSlice(b, true);
}

bool TimeSliceLine::IsAnchor(const DraggablePoint& point) const
{
    return std::none_of(mPoints.begin(), mPoints.end(),
                        [&point](const auto& p) { return p.get() == &point; });
}

void TimeSliceLine::OnPointPressed(DraggablePoint& point, int index, juce::Point<int>,
                                   const juce::MouseEvent& event)
{
    GetParameterController(mParamIds[0])->SelectForMidiLearn(event.mods.isRightButtonDown());
    if (IsLearning())
    {
        mGesture.End();
        mDragging = false;
        return;
    }
    const ActionScope scope(*this);
    const bool anchor = IsAnchor(point);
    SelectSlice(anchor ? index + 1 : index, true);
    // Ends the gesture that SelectSlice may have opened for the selection, so the drag's gesture
    // holds just the parameters being moved.
    mGesture.End();
    if (anchor)
        mGesture.Begin(mParamIds[static_cast<std::size_t>(kDelayBase + index + 1)]);
    else if (index >= 1)
    {
        mGesture.Begin(mParamIds[static_cast<std::size_t>(kDelayBase + index)]);
        mGesture.Begin(mParamIds[static_cast<std::size_t>(kTimeBase + index)]);
    }
    // Set before scope ends, so that FinishEdit leaves the new gesture open. Slice 0 opens none
    // and so can't be dragged.
    mDragging = mGesture.IsOpen();
}

void TimeSliceLine::OnPointReleased(DraggablePoint&, int, juce::Point<int>)
{
    mDragging = false;
    mGesture.End();
}

void TimeSliceLine::OnPointDragged(DraggablePoint& point, int index, juce::Point<int> centre)
{
    // A rebuild pending from elsewhere deletes the points, this one included: the drag ends.
    BringUpToDate();
    if (!mDragging || IsLearning())
        return;
    const float w = static_cast<float>(Width());
    const float maxTime = static_cast<float>(std::max(1, mMaxTime));
    const float tmax = MaxSliceTime();
    const int h2 = getHeight() / 2;
    if (IsAnchor(point))
    {
        if (index < 0 || index >= GetNbPoints())
            return;
        const float left = static_cast<float>(GetPoint(index).GetCentreX());
        const float x = std::clamp(static_cast<float>(centre.x), left, left + w * tmax / maxTime);
        Write(kDelayBase + index + 1, ToNormalized(maxTime * (x - left) / w), true);
        point.SetCentre(Nearest(x), h2);
        return;
    }
    if (index < 1 || index >= GetNbPoints())
        return;
    const int previous = GetPoint(index - 1).GetCentreX();
    int x = std::max(centre.x, previous);
    if (index + 1 < GetNbPoints())
        x = std::min(x, GetPoint(index + 1).GetCentreX());
    const float d = mSliceTimings[static_cast<std::size_t>(index)].mDelay;
    // The distance minus the delay is the time. With a width of 500, maxTime 1000 and d = 100, 80
    // pixels are 160 and leave v = 60 as the time; 30 pixels are 60, so v = -40, the time becomes
    // 0 and the delay shrinks to 60. From tmax on, the point is held at the limit.
    const float v = static_cast<float>(x - previous) * maxTime / w - d;
    float delay = d;
    float time = 0.0f;
    if (tmax <= v)
    {
        x = previous + Nearest((d + tmax) * w / maxTime);
        time = tmax;
    }
    else if (v >= 0.0f)
        time = v;
    else
        delay = d + v;
    Write(kDelayBase + index, ToNormalized(delay), true);
    Write(kTimeBase + index, ToNormalized(time), true);
    point.SetCentre(x, h2);
}

void TimeSliceLine::OnPointMouseEnter(DraggablePoint& point, int index, const juce::MouseEvent&)
{
    if (index != mSelectedSlice)
        SetDiameter(point, static_cast<int>(static_cast<float>(SliceDiameter()) * 1.4f));
}

void TimeSliceLine::OnPointMouseExit(DraggablePoint& point, int, const juce::MouseEvent&)
{
    SetDiameter(point, SliceDiameter());
}

// Copies block, active flag and timing within the current frame; a from of -1 takes the clipboard.
// The target may be at most one past the last point, so the run of active slices gets no gap. When
// the result is false, nothing has been written.
bool TimeSliceLine::CopySlice(int from, int to)
{
    const int m = GetNbPoints();
    if (from >= m || to > m || from < -1 || to < 0 || to >= kNbSlices)
        return false;
    const int target = BlockIndex(to);
    if (target < 0)
        return false;
    std::vector<char> block;
    if (from == -1)
    {
        if (mClipboardSize != kBlockSize)
            return false;
        block = mClipboard;
    }
    else
    {
        const int source = BlockIndex(from);
        const ParamDataValue data = Controller(source).GetDataValue();
        if (data.mSize != static_cast<std::uint64_t>(kBlockSize) || data.mData == nullptr)
            return false;
        const char* bytes = static_cast<const char*>(data.mData);
        block.assign(bytes, bytes + kBlockSize);
    }
    Controller(target).SetDataValue({block.data(), static_cast<std::uint64_t>(kBlockSize)}, false);
    Write(kActiveBase + to, 1.0f, false);
    // Set by hand because the flag is written without notification, while the cached flags decide
    // which points RefreshPoints makes.
    mActiveSlices[static_cast<std::size_t>(to)] = true;
    // The clipboard holds no timing, so a paste writes back the target's own and the slice keeps
    // its place.
    const SliceTiming timing = mSliceTimings[static_cast<std::size_t>(from == -1 ? to : from)];
    Write(kDelayBase + to, ToNormalized(timing.mDelay), true);
    Write(kTimeBase + to, ToNormalized(timing.mTime), true);
    return true;
}

// An inactive slice or a block of the wrong size leaves the clipboard as it was. mClipboardSize
// tells CopySlice that the buffer holds a block.
void TimeSliceLine::StoreSlice()
{
    const int slice = mSelectedSlice;
    if (slice < 0 || slice >= kNbSlices || !mActiveSlices[static_cast<std::size_t>(slice)])
        return;
    const int index = BlockIndex(slice);
    if (index < 0)
        return;
    const ParamDataValue data = Controller(index).GetDataValue();
    if (data.mSize != static_cast<std::uint64_t>(kBlockSize) || data.mData == nullptr)
        return;
    std::memcpy(mClipboard.data(), data.mData, kBlockSize);
    mClipboardSize = kBlockSize;
}

void TimeSliceLine::PasteSlice()
{
    const ActionScope scope(*this);
    CopySlice(-1, mSelectedSlice);
}

void TimeSliceLine::DeleteSlice()
{
    BringUpToDate();
    const ActionScope scope(*this);
    const int b = mSelectedSlice;
    if (b <= 0 || b >= kNbSlices || !mActiveSlices[static_cast<std::size_t>(b)])
        return;
    const int n = GetNbPoints();
    if (b >= n - 1)
        Write(kActiveBase + b, ToNormalized(0.0f), true);
    else
    {
        // Positions and delay are read before the shift. With a width of 500, mMaxTime 1000, left
        // 100, right 250 and f = 50, the span is 300 and the following slice gets time 250, so it
        // stays in place unless MaxSliceTime() is lower.
        const int left = GetXFromIndex(b - 1);
        const int right = GetXFromIndex(b + 1);
        const float f = mSliceTimings[static_cast<std::size_t>(b)].mDelay;
        const float span = static_cast<float>(mMaxTime) * static_cast<float>(right - left) /
                           static_cast<float>(Width());
        for (int j = b; j <= n - 2; ++j)
            CopySlice(j + 1, j);
        Write(kActiveBase + n - 1, ToNormalized(0.0f), true);
        Write(kDelayBase + b, ToNormalized(f), true);
        Write(kTimeBase + b, ToNormalized(std::min(span - f, MaxSliceTime())), true);
    }
    SelectSlice(b - 1, true);
}

// SelectSlice would store the choice for the current frame only; here the memory of all frames
// goes back to slice 0.
void TimeSliceLine::ResetSelectedSlice()
{
    const ActionScope scope(*this);
    for (int k = 0; k < kNbFrames; ++k)
        Write(kFrameSelectionBase + k, 0.0f, false);
    SetSelectedLook(mSelectedSlice, false);
    mSelectedSlice = 0;
    SetSelectedLook(0, true);
    Write(kSelectedIndex, 0.0f, true);
}

void TimeSliceLine::PaintComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h2 = static_cast<float>(getHeight() / 2);
    g.setColour(juce::Colour(kLineColour));
    g.drawLine(0.0f, h2, w, h2, 2.0f);
    // The marker needs a point on both sides, so none is drawn behind the last one. At position
    // 0.25 between 100 and 200 it sits at 125.
    if (mPlaySlice >= 0 && mPlaySlice + 1 < GetNbPoints())
    {
        const float x0 = static_cast<float>(GetPoint(mPlaySlice).GetCentreX());
        const float x1 = static_cast<float>(GetPoint(mPlaySlice + 1).GetCentreX());
        const int reference = mReferenceHeight > 0 ? mReferenceHeight : std::max(1, getHeight());
        const float m = static_cast<float>(getHeight() * kMarkerDiameter / reference);
        g.fillEllipse(
            juce::Rectangle<float>(m, m).withCentre({x0 + (x1 - x0) * mPlayPosition, h2}));
    }
}

// ---- TimeSliceSelector -----------------------------------------------------------------------

TimeSliceSelector::TimeSliceSelector(const std::string& name, const SliderAttributes& attributes,
                                     DeclarativeUI::IParameterControllerGenerator* generator,
                                     const std::vector<ParamId>& ids)
    : Slider(name, attributes, generator, ids), mIds(ids)
{
}

TimeSliceSelector* TimeSliceSelector::Create(XmlNode* node, const std::string& name,
                                             DeclarativeUI::UIBuilder& builder)
{
    DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, context);
    SliderAttributes attributes = GetSliderAttribute(node, context);
    attributes.mStyle = kDraggableText;
    const std::vector<ParamId> given = DeclarativeUI::BoundIds(params);
    const ParamId selected = given.empty() ? 0 : given[0];
    const ParamId flags = given.size() < 2 ? 0 : given[1];
    // Entry 0 is the selection and entry s + 1 the active flag of slice s; SettledSlice counts on
    // this order.
    std::vector<ParamId> ids{selected};
    for (ParamId s = 0; s < TimeSliceLine::kNbSlices; ++s)
        ids.push_back(flags + s);
    auto selector = std::make_unique<TimeSliceSelector>(name, attributes,
                                                        context.mParamControllerGenerator, ids);
    selector->InitMidiAssignables(builder.GetMidiAssignmentManager(), selector.get());
    return selector.release();
}

// Turns the position into an item and steps down to the nearest active slice; slice 0 is accepted
// without a test, so the loop ends. With 51 items and only slices 0 ... 9 active, 0.5 gives 25 and
// then 9.
int TimeSliceSelector::SettledSlice(float position)
{
    const int n = GetParameterController(mIds[0])->GetNbItems();
    int i = n <= 0 ? 0 : std::min(static_cast<int>(static_cast<float>(n) * position), n - 1);
    i = std::clamp(i, 0, TimeSliceLine::kNbSlices - 1);
    auto active = [this](int slice) {
        return GetParameterController(mIds[static_cast<std::size_t>(slice + 1)])
                   ->GetDiscreteIndex() == 1;
    };
    while (i > 0 && !active(i))
        --i;
    return i;
}

// Passes on the settled slice, not the raw position: slice 9 of 51 items becomes 9 / 50 = 0.18.
void TimeSliceSelector::SetNormalizedValue(float position)
{
    const int n = GetParameterController(mIds[0])->GetNbItems();
    const int slice = SettledSlice(position);
    Slider::SetNormalizedValue(n - 1 > 0 ? static_cast<float>(slice) / static_cast<float>(n - 1)
                                         : 0.0f);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
