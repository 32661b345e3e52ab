/*
 * Draws and edits a curve over the note range, made of draggable points joined by bendable
 * segments, and turns it into one level per note. Segment i joins points i and i + 1; the pixel
 * positions of the points and the tensions held by the segments are the working state. Presses on
 * points and handles call back into the editor by index, and an edit there is sent out as two data
 * blocks: the points and tensions as stored state, and the sampled table. In the other direction,
 * UpdateViewFromModel rebuilds the points from stored state or starts a fading trail for a note.
 */
#include "jucemeridanelib/widgets/editors/NoteCurveEditor.h"

#include "jucemeridanelib/widgets/EditorWidgetNames.h"
#include "jucemeridanelib/widgets/WidgetErrors.h"
#include "jucemeridanelib/widgets/editors/BentSegment.h"
#include "jucemeridanelib/widgets/editors/CurvePaths.h"
#include "jucemeridanelib/widgets/editors/EditorAttributes.h"

#include "basictools/CSingleton.h"
#include "basictools/log/LogCategories.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/lookandfeel/AColour.h"
#include "jucemeridanelib/declarativeui/lookandfeel/ALookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClassName = "NoteCurveEditor";
constexpr std::size_t kXOffset = 4;
// The stored block is a 4-byte count, then kMaxPoints x values, kMaxPoints y values and the
// tensions, 4 bytes each. MakeGuiData and ConsumeGuiData share these offsets, so moving one makes
// blocks that are already stored unreadable.
constexpr std::size_t kYOffset = kXOffset + 4 * NoteCurveEditor::kMaxPoints;
constexpr std::size_t kTensionOffset = kYOffset + 4 * NoteCurveEditor::kMaxPoints;

// Writes the low byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01. Stored blocks therefore read the same on all platforms.
void PutUint(std::uint32_t value, char* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(value >> (8 * i)));
}

void PutFloat(float value, char* out)
{
    std::uint32_t bits = 0;
    // Copying the bits keeps the exact float pattern and avoids the aliasing problem of a pointer
    // cast.
    std::memcpy(&bits, &value, sizeof bits);
    PutUint(bits, out);
}

// Reverses PutUint. The input is unsigned because a signed byte of 0x80 or more would be
// sign-extended and would set all the higher bits of the result.
std::uint32_t GetUint(const unsigned char* in)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return value;
}

float GetFloat(const unsigned char* in)
{
    const std::uint32_t bits = GetUint(in);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Points and handles

NoteCurveEditor::DraggablePoint::DraggablePoint(const std::string& name, NoteCurveEditor& editor,
                                                int index, int size)
    : SmartComponent(name), mIndex(index), mEditor(editor)
{
    setSize(size, size);
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
}

// Starts a drag on a left press and removes the point on a right press. The flag is cleared first,
// so a press that is ignored during learning cannot go on with an earlier drag.
void NoteCurveEditor::DraggablePoint::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    mDragging = false;
    if (mEditor.IsLearning())
        return;
    if (event.mods.isLeftButtonDown())
    {
        mDragging = true;
        mDragStartTopLeft = getPosition();
    }
    else if (event.mods.isRightButtonDown())
    {
        // Last statement: the editor may take this point out.
        mEditor.RemovePoint(mIndex);
    }
}

void NoteCurveEditor::DraggablePoint::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    // The target is the position at the press plus the whole mouse distance, not a sum of small
    // steps. When MovePoint clamps the point at a limit, it picks up the mouse again as soon as
    // the mouse comes back into range.
    if (mDragging)
        mEditor.MovePoint(mIndex, mDragStartTopLeft.x + event.getDistanceFromDragStartX(),
                          mDragStartTopLeft.y + event.getDistanceFromDragStartY());
}

void NoteCurveEditor::DraggablePoint::PaintComponent(juce::Graphics& g)
{
    const float size = static_cast<float>(getHeight());
    // Insets of 0.3 on both sides of a 0.4 diameter centre the ring: a size of 60 gives a circle
    // 24 wide starting at 18. The rest of the square is only there to be grabbed.
    const float d = 0.4f * size;
    const float inset = 0.3f * size;
    // The ring depends on the size and the device scale only: stroked once, not at each paint.
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The colour is not part of this test because it is set at each paint; only the outline is
    // cached.
    if (mRingSize != size || mRingScale != scale)
    {
        juce::Path ellipse;
        ellipse.addEllipse(inset, inset, d, d);
        mRing.clear();
        juce::PathStrokeType(2.0f).createStrokedPath(mRing, ellipse, {}, scale);
        mRingSize = size;
        mRingScale = scale;
    }
    g.setColour(mEditor.GetCurveColour());
    g.fillPath(mRing);
    g.setColour(mEditor.GetCurveColour().withAlpha(0.8f));
    g.fillEllipse(inset + 1.0f, inset + 1.0f, d - 2.0f, d - 2.0f);
}

NoteCurveEditor::BendableSegment::BendableSegment(const std::string& name, NoteCurveEditor& editor,
                                                  int index, float tension)
    : SmartComponent(name), mIndex(index), mTension(tension), mEditor(editor)
{
    setMouseCursor(juce::MouseCursor::UpDownResizeCursor);
}

void NoteCurveEditor::BendableSegment::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // Learning is tested at the press only, and mouseDrag then relies on this flag.
    mDragging = event.mods.isLeftButtonDown() && !mEditor.IsLearning();
    if (mDragging)
        mDragStartTopLeft = getPosition();
}

void NoteCurveEditor::BendableSegment::mouseDrag(const juce::MouseEvent& event)
{
    SmartComponent::mouseDrag(event);
    // Only the vertical distance is passed on, since a handle stays halfway between its two points
    // and moves up and down only.
    if (mDragging)
        mEditor.DragSegment(mIndex, mDragStartTopLeft.y + event.getDistanceFromDragStartY());
}

void NoteCurveEditor::BendableSegment::PaintComponent(juce::Graphics& g)
{
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float cx = w / 2.0f;
    const float cy = h / 2.0f;
    const float half = 0.18f * w;
    const float gap = 0.09f * h;
    const float tall = 0.12f * h;
    juce::Path arrows;
    // Two trapezoids that narrow to one pixel at their outer ends form an up and a down arrow.
    // With a height of 46 the upper one runs from about y = 13.3 to 18.9, around a centre at 23.
    arrows.addQuadrilateral(cx - 0.5f, cy - gap - tall, cx + 0.5f, cy - gap - tall, cx + half,
                            cy - gap, cx - half, cy - gap);
    arrows.addQuadrilateral(cx - half, cy + gap, cx + half, cy + gap, cx + 0.5f, cy + gap + tall,
                            cx - 0.5f, cy + gap + tall);
    g.setColour(mEditor.GetCurveColour().brighter(0.4f));
    g.fillPath(arrows);
}

// ---------------------------------------------------------------------------------------------
// Construction

NoteCurveEditor::NoteCurveEditor(const std::string& name,
                                 DeclarativeUI::IParameterControllerGenerator* generator,
                                 const std::vector<ParamId>& ids, juce::Colour curveColour,
                                 juce::Colour gridColour)
    : SmartComponent(name),
      IViewControlled(generator, ids, this),
      mCurveColour(curveColour),
      mGridColour(gridColour)
{
    // The ids come in a fixed order: one per note, then the stored state, then the curve table.
    // The size is checked before the list is split, because the lines below index it without a
    // further test.
    if (ids.size() != kNbNotes + 2)
        WIDGET_THROW(kClassName, "Note curve editor - Wrong number of parameters");
    mNoteParamIds.assign(ids.begin(), ids.begin() + kNbNotes);
    mGuiDataParamId = ids[kNbNotes];
    mCurveParamId = ids[kNbNotes + 1];
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

NoteCurveEditor::~NoteCurveEditor()
{
    // Runs before any member is destroyed, so a late tick cannot reach the fade counters.
    stopTimer();
    DisconnectIncomingConnections();
}

// Builds the editor from its XML node and hands the raw pointer to the caller, who then owns it.
// Until the release at the end, the unique_ptr frees the editor if a later step throws.
NoteCurveEditor* NoteCurveEditor::Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder)
{
    const EditorAttributes reader(node, EditorNames::Elements::kNoteCurveEditor, builder);
    // Both colours are required: the colour reader refuses a missing one.
    auto colour = [&](const char* attribute) {
        return AColour::GetColourFromAttribute(reader.Find(attribute),
                                               builder.GetContext().mStringConstants);
    };
    const juce::Colour curve = colour("bg-color");
    const juce::Colour grid = colour("fg-color");
    const DeclarativeUI::ParametersAttributes params =
        DeclarativeUI::GetParametersAttributes(node, name, builder.GetContext());
    auto editor =
        std::make_unique<NoteCurveEditor>(name, builder.GetContext().mParamControllerGenerator,
                                          params.mIds, curve, grid);
    editor->InitMidiAssignables(builder.GetMidiAssignmentManager(), editor.get());
    return editor.release();
}

// Sets the state that the rest of the editor depends on, in a strict order. mLoaded has to be true
// before ResizeChildren, which otherwise returns early and leaves the handle size unset. The
// default curve comes after that, since it uses both the point size and the handle size.
void NoteCurveEditor::UpdateAfterChildrenLoading()
{
    mPreviousHeight = getHeight();
    mPreviousWidth = getWidth();
    mPointSize = mPreviousPointSize = 60;
    mLoaded = true;
    ResizeChildren();
    ResetToDefault();
    // A stored curve replaces the default; an empty value means none was stored yet.
    if (GetParameterController(mGuiDataParamId)->GetDataValue().mSize > 0)
        UpdateViewFromModel(mGuiDataParamId);
}

// Rescales the points from the previous size to the current one, then places the handles again
// from their tensions, which a resize does not change. Before loading is complete it only forwards
// to the base class.
void NoteCurveEditor::ResizeChildren()
{
    SmartComponent::ResizeChildren();
    if (!mLoaded)
        return;
    const int w = getWidth();
    const int h = getHeight();
    // The handles follow the height alone: a height of 300 gives 30 by 46, since 46.5 is cut to
    // 46.
    mSegmentWidth = static_cast<int>(static_cast<float>(h) * 0.1f);
    mSegmentHeight = static_cast<int>(static_cast<float>(mSegmentWidth) * 1.55f);
    if (!mPoints.empty() && mPreviousHeight > 0)
    {
        const float scale = static_cast<float>(h) / static_cast<float>(mPreviousHeight);
        mPointSize = static_cast<int>(static_cast<float>(mPreviousPointSize) * scale);
        // An odd size is raised by one so that half of it is exact and the centre falls on a whole
        // pixel. Going from a height of 400 to 300 takes a size of 60 to 45, then to 46.
        mPointSize += mPointSize % 2;
        const int half = mPointSize / 2;
        for (int i = 0; i < GetNbPoints(); ++i)
        {
            DraggablePoint& point = GetPoint(i);
            // The centre keeps its place as a fraction of the size.
            const juce::Point<float> centre =
                (point.getPosition() +
                 juce::Point<int>(mPreviousPointSize / 2, mPreviousPointSize / 2))
                    .toFloat();
            int left = static_cast<int>(centre.x * static_cast<float>(w) /
                                        static_cast<float>(std::max(1, mPreviousWidth))) -
                       half;
            // The end points are pinned to the left and right edges instead of being scaled, so
            // rounding cannot pull the curve away from the borders.
            if (i == 0)
                left = -half;
            else if (i == GetNbPoints() - 1)
                left = w - half;
            const int top = std::clamp(static_cast<int>(centre.y * scale) - half, -half, h - half);
            point.setBounds(left, top, mPointSize, mPointSize);
        }
    }
    for (int i = 0; i < GetNbSegments(); ++i)
    {
        GetSegment(i).setSize(mSegmentWidth, mSegmentHeight);
        UpdateSegment(i);
    }
    // These become the reference for the next resize, so they are written only after the points
    // have been scaled from the old values.
    mPreviousHeight = h;
    mPreviousWidth = w;
    mPreviousPointSize = mPointSize;
    repaint();
}

// ---------------------------------------------------------------------------------------------
// The model

void NoteCurveEditor::UpdateViewFromModel(ParamId id)
{
    IParameterController* controller = GetParameterController(id);
    if (id == mGuiDataParamId)
    {
        const ParamDataValue data = controller->GetDataValue();
        ConsumeGuiData(data.mData, static_cast<std::size_t>(data.mSize));
        repaint();
        return;
    }
    const auto note = std::find(mNoteParamIds.begin(), mNoteParamIds.end(), id);
    if (note == mNoteParamIds.end())
        return;
    const float value = controller->GetValue();
    // A value of zero leaves a running trail alone, so it fades to its end instead of vanishing at
    // once.
    if (value == 0.0f)
        return;
    const std::size_t n = static_cast<std::size_t>(note - mNoteParamIds.begin());
    mNoteHeight[n] = getHeight() * static_cast<int>(value);
    mNoteFade[n] = kFadeTicks;
    startTimer(kFadePeriodMs);
    repaint();
}

// Takes one step off each running fade, so 3 goes to 2, 1 and then 0, and stops the timer once all
// of them are at zero. The repaint also runs on that last tick, to wipe the last trail.
void NoteCurveEditor::timerCallback()
{
    bool any = false;
    for (int& fade : mNoteFade)
    {
        if (fade <= kFadeTicks)
            fade = fade >= 2 ? fade - 1 : 0;
        any = any || fade > 0;
    }
    if (!any)
        stopTimer();
    repaint();
}

// Replaces the curve with the one in the block, or with the default when the block does not pass
// the checks, in which case it returns false. Nothing is sent to the parameters from here, so
// loading does not echo back into the model.
bool NoteCurveEditor::ConsumeGuiData(const void* data, std::size_t size)
{
    // The old curve goes before the data is checked, so each failing path has to end in
    // ResetToDefault or the editor would be left without points.
    ClearAll();
    struct Slot
    {
        float mX;
        float mY;
        float mTension;
    };
    std::vector<Slot> slots;
    std::size_t found = 0;
    std::uint32_t n = 0;
    // The size must match exactly, because the reads below go to fixed offsets without a bounds
    // test.
    bool corrupted = data == nullptr || size != kGuiDataSize;
    if (!corrupted)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        n = GetUint(bytes);
        // Fewer than two points cannot form a curve, and more than kMaxPoints would not fit the
        // slots.
        corrupted = n < 2 || n > kMaxPoints;
        for (int i = 0; i < kMaxPoints && !corrupted; ++i)
        {
            const std::size_t at = static_cast<std::size_t>(i) * 4;
            const Slot slot{GetFloat(bytes + kXOffset + at), GetFloat(bytes + kYOffset + at),
                            i < kMaxPoints - 1 ? GetFloat(bytes + kTensionOffset + at) : 0.0f};
            // AddPoint turns these fractions into int pixels, and converting a NaN or an infinity
            // to int is undefined.
            if (!std::isfinite(slot.mX) || !std::isfinite(slot.mY) || !std::isfinite(slot.mTension))
                corrupted = true;
            slots.push_back(slot);
            found += slot.mX != 0.0f || slot.mY != 0.0f ? 1 : 0;
        }
        corrupted = corrupted || found > n;
    }
    if (!corrupted)
    {
        // A point at the top-left corner is written as (0, 0), like an empty slot. When the count
        // names more points than the other slots hold and its first n slots give points in
        // order, those are the n points; otherwise the points are the non-empty slots.
        bool inOrder = found < n;
        // With a count of 3 and slots (0, 0), (0.5, 0.3), (1, 0.5), two slots are non-empty and x
        // never decreases, so the first three are taken and the corner point survives. When the
        // non-empty slots already match the count, this test is skipped and those slots are the
        // points.
        for (std::size_t i = 0; inOrder && i < slots.size(); ++i)
        {
            const bool empty = slots[i].mX == 0.0f && slots[i].mY == 0.0f;
            inOrder = i < n ? i == 0 || slots[i].mX >= slots[i - 1].mX : empty;
        }
        std::vector<Slot> points;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (inOrder ? i < n : slots[i].mX != 0.0f || slots[i].mY != 0.0f)
                points.push_back(slots[i]);
        // A count of 2 with slots (1, 0.5) and (0, 0) passes the earlier tests, but it is out of
        // order and leaves a single non-empty slot, so it is refused here.
        corrupted = points.size() < 2;
        for (std::size_t i = 0; i < points.size() && !corrupted; ++i)
        {
            AddPoint(points[i].mX, points[i].mY, false, 0.0f);
            // Slot i holds the tension of the segment that leaves point i, so the last point has
            // none to add. The segment is placed when the next AddPoint supplies its right end.
            if (i + 1 < points.size())
                AddSegment(static_cast<int>(i), points[i].mTension);
        }
    }
    if (corrupted)
    {
        DUI_LOG_LOCATED(kLogPreset, CLog::kError, "Note curve editor : corrupted preset data");
        ResetToDefault();
        return false;
    }
    for (int i = 0; i < GetNbSegments(); ++i)
        UpdateSegment(i);
    return true;
}

// Stores the centres as fractions of the size, so a curve saved in one window size loads in
// another: a centre at 150 in a width of 600 is stored as 0.25. Unused slots stay at zero, which
// ConsumeGuiData takes as empty.
std::vector<char> NoteCurveEditor::MakeGuiData() const
{
    std::vector<char> block(kGuiDataSize, 0);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    PutUint(static_cast<std::uint32_t>(mPoints.size()), block.data());
    for (std::size_t i = 0; i < mPoints.size() && i < kMaxPoints; ++i)
    {
        const juce::Point<int> centre = PointCentre(static_cast<int>(i));
        PutFloat(w > 0.0f ? static_cast<float>(centre.x) / w : 0.0f,
                 block.data() + kXOffset + 4 * i);
        PutFloat(h > 0.0f ? static_cast<float>(centre.y) / h : 0.0f,
                 block.data() + kYOffset + 4 * i);
    }
    for (std::size_t i = 0; i < mSegments.size() && i < kMaxPoints - 1; ++i)
        PutFloat(mSegments[i]->mTension, block.data() + kTensionOffset + 4 * i);
    return block;
}

// Samples the curve once per note, as 1 at the top and 0 at the bottom: y = 75 in a height of 300
// gives 0.75. The result is empty when there are fewer than two points.
std::vector<float> NoteCurveEditor::MakeCurveTable() const
{
    if (mPoints.size() < 2)
        return {};
    const int w = getWidth();
    const float h = static_cast<float>(std::max(1, getHeight()));
    std::vector<float> table(kNbNotes);
    std::size_t next = 0;
    for (int j = 0; j < kNbNotes; ++j)
    {
        // The factor is 1/127, so the notes spread over the full width as the octave lines do. In
        // a width of 1000, note 64 falls at x = 503.
        const int x = static_cast<int>(static_cast<float>(w * j) * 0.007874016f);
        // x never decreases from note to note, so next only moves forward and one pass over the
        // points is enough. Points that share an x are passed together, so the last of them sets
        // the level there.
        while (next < mPoints.size() && PointCentre(static_cast<int>(next)).x <= x)
            ++next;
        float y = 0.0f;
        // Left of the first centre and from the last centre on, the level of the nearest end point
        // is held.
        if (next == 0)
            y = static_cast<float>(PointCentre(0).y);
        else if (next == mPoints.size())
            y = static_cast<float>(PointCentre(static_cast<int>(next) - 1).y);
        else
        {
            const juce::Point<int> a = PointCentre(static_cast<int>(next) - 1);
            const juce::Point<int> b = PointCentre(static_cast<int>(next));
            const float tension =
                next - 1 < mSegments.size() ? mSegments[next - 1]->mTension : 0.0f;
            y = BentSegment::CurveY(static_cast<float>(a.x), static_cast<float>(a.y),
                                    static_cast<float>(b.x), static_cast<float>(b.y), tension,
                                    static_cast<float>(x));
        }
        table[static_cast<std::size_t>(j)] = 1.0f - y / h;
    }
    return table;
}

void NoteCurveEditor::SendGuiData()
{
    const std::vector<char> block = MakeGuiData();
    ParamDataValue value;
    // The pointer refers to a local block, so it is valid only until this method returns.
    value.mData = block.data();
    value.mSize = block.size();
    GetParameterController(mGuiDataParamId)->SetDataValue(value, false);
}

void NoteCurveEditor::SendCurveToParam()
{
    const std::vector<float> table = MakeCurveTable();
    if (table.empty())
        return;
    // PutFloat writes 4 bytes per note, so kCurveSize must be at least 4 * kNbNotes.
    std::vector<char> bytes(kCurveSize);
    for (std::size_t j = 0; j < table.size(); ++j)
        PutFloat(table[j], bytes.data() + 4 * j);
    ParamDataValue value;
    value.mData = bytes.data();
    value.mSize = bytes.size();
    GetParameterController(mCurveParamId)->SetDataValue(value, false);
}

// ---------------------------------------------------------------------------------------------
// Points and segments

juce::Point<int> NoteCurveEditor::PointCentre(int index) const
{
    const DraggablePoint& point = *mPoints[static_cast<std::size_t>(index)];
    // The width serves for both axes because the points are created and resized as squares.
    return point.getPosition() + juce::Point<int>(point.getWidth() / 2, point.getWidth() / 2);
}

// The children pass their mIndex back from their mouse handlers, so this has to follow each
// insertion or removal; a stale index would edit the wrong point or segment.
void NoteCurveEditor::Renumber()
{
    for (int i = 0; i < GetNbPoints(); ++i)
        GetPoint(i).mIndex = i;
    for (int i = 0; i < GetNbSegments(); ++i)
        GetSegment(i).mIndex = i;
}

// Inserts a point at a position given as fractions of the size, keeping the list sorted by left
// edge, and returns its index, or -1 when the editor is full.
int NoteCurveEditor::AddPoint(float x, float y, bool withSegment, float tension)
{
    if (GetNbPoints() >= kMaxPoints)
        return -1;
    const int half = mPointSize / 2;
    auto point =
        std::make_unique<DraggablePoint>("Note Curve Editor Point " + std::to_string(GetNbPoints()),
                                         *this, GetNbPoints(), mPointSize);
    point->setTopLeftPosition(static_cast<int>(static_cast<float>(getWidth()) * x) - half,
                              static_cast<int>(static_cast<float>(getHeight()) * y) - half);
    addAndMakeVisible(point.get());
    const auto at = std::find_if(mPoints.begin(), mPoints.end(),
                                 [&point](const std::unique_ptr<DraggablePoint>& other) {
                                     // The comparison is strict, so a new point goes after those
                                     // with the same left edge. A click at x = 0 lands after the
                                     // first point, which therefore keeps index 0.
                                     return other->getX() > point->getX();
                                 });
    const int index = static_cast<int>(at - mPoints.begin());
    mPoints.insert(at, std::move(point));
    Renumber();
    // The new segment leaves the new point, while the one before keeps its tension and now ends
    // there. Splitting the only segment gives the point index 1 and the new segment index 1, with
    // segment 0 on its left.
    if (withSegment)
        AddSegment(index, tension);
    UpdateSegmentsAround(index, false);
    return index;
}

int NoteCurveEditor::AddSegment(int index, float tension)
{
    if (index < 0)
        return -1;
    auto segment =
        std::make_unique<BendableSegment>("Note Curve Editor Segment " + std::to_string(index),
                                          *this, index, tension);
    segment->setSize(mSegmentWidth, mSegmentHeight);
    addAndMakeVisible(segment.get());
    // Limits the insertion to the end of the list, so an index beyond it appends.
    const std::size_t at = std::min(static_cast<std::size_t>(index), mSegments.size());
    mSegments.insert(mSegments.begin() + static_cast<std::ptrdiff_t>(at), std::move(segment));
    Renumber();
    return index;
}

void NoteCurveEditor::RemovePoint(int index)
{
    // The two end points cannot be removed, so the curve keeps spanning the full width and at
    // least two points remain.
    if (index <= 0 || index >= GetNbPoints() - 1)
        return;
    // Freed here, also when the point's own press handler called this as its last statement.
    std::unique_ptr<DraggablePoint> removed = std::move(mPoints[static_cast<std::size_t>(index)]);
    mPoints.erase(mPoints.begin() + index);
    // The parent holds only a plain pointer to the child, so the point is detached before it is
    // freed. index is a copy and stays valid after that.
    removeChildComponent(removed.get());
    removed.reset();
    // The segment to the right goes with its point, and the one on the left stretches to the next
    // point. Removing point 1 of four drops segment 1, and segment 0 then joins the old points 0
    // and 2.
    RemoveSegment(index);
    Renumber();
    UpdateSegmentsAround(index, true);
}

void NoteCurveEditor::RemoveSegment(int index)
{
    if (index < 0 || index >= GetNbSegments())
        return;
    removeChildComponent(mSegments[static_cast<std::size_t>(index)].get());
    mSegments.erase(mSegments.begin() + index);
    Renumber();
}

// Moves a point to the given top-left corner within its limits, then sends the new state. The end
// points move up and down only.
void NoteCurveEditor::MovePoint(int index, int left, int top)
{
    if (index < 0 || index >= GetNbPoints())
        return;
    const int half = mPointSize / 2;
    if (index == 0)
        left = -half;
    else if (index == GetNbPoints() - 1)
        left = getWidth() - half;
    else
        left = std::clamp(left, GetPoint(index - 1).getX(), GetPoint(index + 1).getX());
    // The centre may reach both borders: with a size of 60 and a height of 300, top goes from -30
    // to 270.
    top = std::clamp(top, -half, getHeight() - half);
    // Only the segments on either side of the point change, where they were and where they are.
    const juce::Rectangle<int> before = SegmentsArea(index - 1, index);
    GetPoint(index).setTopLeftPosition(left, top);
    if (index > 0)
        UpdateSegment(index - 1);
    UpdateSegment(index);
    repaint(before);
    repaint(SegmentsArea(index - 1, index));
    SendGuiData();
    SendCurveToParam();
}

// Moves a handle to the height asked for and derives the tension from where it ends up. Segments
// with both ends at the same height are ignored.
void NoteCurveEditor::DragSegment(int index, int top)
{
    if (index < 0 || index + 1 >= GetNbPoints() || index >= GetNbSegments())
        return;
    const int c1 = PointCentre(index).y;
    const int c2 = PointCentre(index + 1).y;
    if (c1 == c2)
        return;
    BendableSegment& segment = GetSegment(index);
    // The handle's centre stays between the heights of the two ends. With ends at 100 and 200 and
    // a handle 46 high, a top of 190 means a centre of 213, which is held at 200, so the top
    // becomes 177.
    const int centre = std::clamp(top + mSegmentHeight / 2, std::min(c1, c2), std::max(c1, c2));
    segment.setTopLeftPosition(segment.getX(), centre - mSegmentHeight / 2);
    SetTensionFromHandle(index, true);
}

void NoteCurveEditor::SetTensionFromHandle(int index, bool send)
{
    if (index < 0 || index + 1 >= GetNbPoints() || index >= GetNbSegments())
        return;
    const int c1 = PointCentre(index).y;
    const int c2 = PointCentre(index + 1).y;
    // A flat segment cannot bend.
    if (c1 == c2)
        return;
    BendableSegment& segment = GetSegment(index);
    // Reads the position back from the handle itself, so the caller has to move it first.
    segment.mTension = BentSegment::TensionFromHandle(c1, c2, segment.getY() + mSegmentHeight / 2);
    // Only the bent segment changes; the handle repaints where it was and where it is.
    repaint(SegmentsArea(index, index));
    if (send)
    {
        SendGuiData();
        SendCurveToParam();
    }
}

// The reverse of SetTensionFromHandle: puts the handle halfway between the two points, at the
// height given by its tension. It does nothing while one of the ends does not exist yet, which
// lets callers pass an index past the last segment.
void NoteCurveEditor::UpdateSegment(int index)
{
    if (index < 0 || index >= GetNbSegments() || index + 1 >= GetNbPoints())
        return;
    BendableSegment& segment = GetSegment(index);
    const juce::Point<int> a = PointCentre(index);
    const juce::Point<int> b = PointCentre(index + 1);
    segment.setTopLeftPosition((a.x + b.x) / 2 - mSegmentWidth / 2,
                               BentSegment::HandleCentreY(a.y, b.y, segment.mTension) -
                                   mSegmentHeight / 2);
}

void NoteCurveEditor::UpdateSegmentsAround(int index, bool send)
{
    if (index > 0)
        UpdateSegment(index - 1);
    UpdateSegment(index);
    repaint();
    if (send)
    {
        SendGuiData();
        SendCurveToParam();
    }
}

void NoteCurveEditor::ClearAll()
{
    // The children are detached from the parent before clearing the lists frees them.
    for (auto& point : mPoints)
        removeChildComponent(point.get());
    for (auto& segment : mSegments)
        removeChildComponent(segment.get());
    mPoints.clear();
    mSegments.clear();
}

// Leaves a flat line at mid height. The segment is added while there is only one point, and adding
// the second point then places its handle.
void NoteCurveEditor::ResetToDefault()
{
    ClearAll();
    AddPoint(0.0f, 0.5f, false, 0.0f);
    AddSegment(0, 0.0f);
    AddPoint(1.0f, 0.5f, false, 0.0f);
}

// While either parameter reports true, new presses cannot add, move, remove or bend anything.
bool NoteCurveEditor::IsLearning()
{
    return FindMidiAssignable(mGuiDataParamId)->IsMidiAssignable() ||
           FindMidiAssignable(mCurveParamId)->IsMidiAssignable();
}

void NoteCurveEditor::mouseDown(const juce::MouseEvent& event)
{
    SmartComponent::mouseDown(event);
    // The size test also protects the divisions below from a zero width or height.
    if (!event.mods.isLeftButtonDown() || IsLearning() || getWidth() <= 0 || getHeight() <= 0)
        return;
    // A full editor returns -1, and nothing is sent since nothing changed.
    if (AddPoint(event.position.x / static_cast<float>(getWidth()),
                 event.position.y / static_cast<float>(getHeight()), true, 0.0f) < 0)
        return;
    SendGuiData();
    SendCurveToParam();
}

// ---------------------------------------------------------------------------------------------
// Painting

void NoteCurveEditor::PaintComponent(juce::Graphics& g)
{
    // Paints from back to front: the centre line, the octave dots and labels, the note trails and
    // last the curve, so that the curve stays readable over the trails.
    const int w = getWidth();
    const int h = getHeight();
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    g.setColour(mCurveColour);
    g.drawHorizontalLine(h / 2, 0.0f, fw);
    DrawOctaveDots(g);
    g.setFont(fh * 0.05f);
    // Labels start at C-2 for note 0 and go up one octave every 12 notes, so note 60 is C3.
    for (int n = 0, octave = -2; n <= 120; n += 12, ++octave)
    {
        const float x = static_cast<float>(n) * fw / 127.0f;
        const int side = static_cast<int>(0.083f * fh);
        g.setColour(GetTextColour());
        g.drawText("C" + std::to_string(octave),
                   juce::Rectangle<float>(x + 0.01f * fw, 0.87f * fh, static_cast<float>(side),
                                          static_cast<float>(side)),
                   juce::Justification(17), false);
    }
    for (int n = 0; n < kNbNotes; ++n)
    {
        const int fade = mNoteFade[static_cast<std::size_t>(n)];
        if (fade <= 0)
            continue;
        const int x = static_cast<int>(static_cast<float>(n) * fw / 127.0f);
        const float top = fh - static_cast<float>(mNoteHeight[static_cast<std::size_t>(n)]) + 0.5f;
        // Each trail is nine columns wide and weakest at its edges. With 10 ticks left, the middle
        // column has an alpha of 0.5 squared, or 0.25, and the outer ones 0.1 squared, or 0.01.
        for (int k = -4; k <= 4; ++k)
        {
            const float base =
                static_cast<float>(5 - std::abs(k)) * static_cast<float>(fade) * 0.05f * 0.2f;
            const juce::Colour colour = mCurveColour.withAlpha(base * base);
            const float column = static_cast<float>(x + k);
            g.setColour(colour);
            g.drawLine(column, top, column, fh);
            // Above the note's height the colour fades out towards the top edge instead of
            // stopping short.
            g.setGradientFill(
                juce::ColourGradient(colour, 0.0f, top, colour.withAlpha(0.0f), 0.0f, 0.0f, false));
            g.fillRect(column, 0.0f, 1.0f, top);
        }
    }
    if (mPoints.size() >= 2)
        DrawCurve(g);
}

void NoteCurveEditor::DrawOctaveDots(juce::Graphics& g)
{
    // One-pixel dots every other pixel down each octave line but the first. Filled as paths,
    // their thousands of dots cost more than the curve: each line is drawn once per size and
    // device scale into a strip of device pixels, then copied at every paint.
    const int w = getWidth();
    const int h = getHeight();
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // The key lists all that the strips depend on; anything new that changes their look has to be
    // added to it, or old strips would be kept.
    if (mDotStripsKey != std::make_tuple(w, h, scale, mGridColour.getARGB()))
    {
        mDotStripsKey = std::make_tuple(w, h, scale, mGridColour.getARGB());
        mDotStrips.clear();
        static const float kDots[] = {1.0f, 1.0f};
        for (int n = 12; n <= 120; n += 12)
        {
            const float x = static_cast<float>(n) * static_cast<float>(w) / 127.0f + 0.5f;
            juce::Path dots;
            ForEachDash(juce::Line<float>(x, 0.0f, x, static_cast<float>(h)), kDots, 2,
                        [&dots](juce::Point<float> from, juce::Point<float> to) {
                            dots.addLineSegment(juce::Line<float>(from, to), 1.0f);
                        });
            // The strip's first column, in device pixels.
            const int left = static_cast<int>(std::floor((x - 1.0f) * scale));
            juce::Image strip(juce::Image::ARGB, static_cast<int>(std::ceil(2.0f * scale)) + 2,
                              std::max(1,
                                       static_cast<int>(std::ceil(static_cast<float>(h) * scale))),
                              true);
            {
                juce::Graphics painter(strip);
                // Scales to device pixels first, then shifts by the whole column, so the later
                // copy puts the strip back on exact device pixels.
                painter.addTransform(
                    juce::AffineTransform::scale(scale).translated(-static_cast<float>(left),
                                                                   0.0f));
                painter.setColour(mGridColour);
                painter.fillPath(dots);
            }
            mDotStrips.emplace_back(left, strip);
        }
    }
    // The strips outside the clip are left out: a repaint of a small region is cheap.
    const juce::Rectangle<int> clip = g.getClipBounds();
    for (const auto& [left, strip] : mDotStrips)
        if (juce::Rectangle<float>(static_cast<float>(left) / scale, 0.0f,
                                   static_cast<float>(strip.getWidth()) / scale,
                                   static_cast<float>(h))
                .intersects(clip.toFloat()))
            g.drawImageTransformed(strip,
                                   juce::AffineTransform::translation(static_cast<float>(left),
                                                                      0.0f)
                                       .scaled(1.0f / scale));
}

int NoteCurveEditor::GlowReach() const
{
    return static_cast<int>(std::ceil(static_cast<float>(getHeight()) * 0.07f / 2.0f)) + 3;
}

// Returns the area that segments first to last cover with their glow, or an empty one if none of
// them exists. Callers may pass -1 or an index past the end: for point 0, MovePoint asks for -1 to
// 0 and gets segment 0.
juce::Rectangle<int> NoteCurveEditor::SegmentsArea(int first, int last) const
{
    first = std::max(first, 0);
    last = std::min(last, GetNbPoints() - 2);
    if (first > last)
        return {};
    // Each centre becomes a rectangle of 1 by 1 because getUnion ignores empty rectangles, so a
    // bare point would be lost.
    juce::Rectangle<int> area =
        juce::Rectangle<int>(PointCentre(first), PointCentre(first)).withSize(1, 1);
    for (int i = first + 1; i <= last + 1; ++i)
        area = area.getUnion(juce::Rectangle<int>(PointCentre(i), PointCentre(i)).withSize(1, 1));
    // The curve starts at the first point's corner.
    if (first == 0)
        area = area.getUnion(
            juce::Rectangle<int>(mPoints.front()->getPosition(), mPoints.front()->getPosition())
                .withSize(1, 1));
    return area.expanded(GlowReach());
}

// Draws the part of the curve between x and x + 1 pixel by pixel, fading with the distance to the
// straight line from y0 to y1.
void NoteCurveEditor::DrawGlowColumn(juce::Graphics& g, float x, float y0, float y1) const
{
    const float k = y1 - y0;
    const float norm = std::sqrt(1.0f + k * k);
    const float across = 0.7f * std::abs(k) / norm;
    const float down = 0.7f / norm;
    const int left = static_cast<int>(std::floor(x - across));
    const int right = static_cast<int>(std::ceil(x + across + 1.0f));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - down));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + down));
    for (int px = left; px <= right; ++px)
        for (int py = top; py <= bottom; ++py)
        {
            // This is the perpendicular distance to the line, in units of 0.7 pixel; norm corrects
            // for the slope, so steep parts do not look thicker.
            const float d =
                std::abs(k * (static_cast<float>(px) - x) - (static_cast<float>(py) - y0)) / norm /
                0.7f;
            // Full up to 0.3 units and zero from 2.4. On a flat line at y = 100, row 100 gets 1,
            // while row 99 is at 1.43 units and gets 0.46, which squares to 0.21.
            const float opacity = (2.4f - std::clamp(d, 0.3f, 2.4f)) / 2.1f;
            if (opacity <= 0.0f)
                continue;
            g.setColour(mCurveColour.withMultipliedAlpha(opacity * opacity));
            g.fillRect(px, py, 1, 1);
        }
}

// Does two things in one pass: it draws the fine columns at once into g and collects the outline
// in path, which DrawCurve strokes afterwards with the glow.
void NoteCurveEditor::BuildCurve(juce::Graphics& g, juce::Path& path) const
{
    // Only the segments that meet the clip with their glow are built: a run of them starts a
    // new stroke where the one before it is left out. The columns are drawn inside the clip.
    const juce::Rectangle<int> clip = g.getClipBounds();
    bool started = false;
    for (int i = 0; i + 1 < GetNbPoints(); ++i)
    {
        if (!SegmentsArea(i, i).intersects(clip))
        {
            started = false;
            continue;
        }
        if (!started)
        {
            path.startNewSubPath(i == 0 ? mPoints.front()->getPosition().toFloat()
                                        : PointCentre(i).toFloat());
            started = true;
        }
        const juce::Point<int> a = PointCentre(i);
        const juce::Point<int> b = PointCentre(i + 1);
        // A vertical segment has no single y for an x, so it is drawn as a plain line and adds
        // nothing to the path.
        if (a.x == b.x)
        {
            g.setColour(mCurveColour);
            g.drawLine(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                       static_cast<float>(b.y), 2.0f);
            continue;
        }
        if (b.x < a.x)
            continue;
        const float tension =
            i < GetNbSegments() ? mSegments[static_cast<std::size_t>(i)]->mTension : 0.0f;
        const auto curveY = [a, b, tension](float x) {
            return BentSegment::CurveY(static_cast<float>(a.x), static_cast<float>(a.y),
                                       static_cast<float>(b.x), static_cast<float>(b.y), tension,
                                       x);
        };
        // Three pixels beyond the clip are included, since a column also colours pixels beside its
        // own x.
        const int from = std::max(a.x, clip.getX() - 3);
        const int to = std::min(b.x, clip.getRight() + 3);
        float previous = curveY(static_cast<float>(from));
        for (int x = from; x < to; ++x)
        {
            const float y = curveY(static_cast<float>(x + 1));
            DrawGlowColumn(g, static_cast<float>(x), previous, y);
            // Each column starts where the one before it ended, which avoids gaps and a second
            // evaluation of the curve.
            previous = y;
        }
        AddSampledCurve(path, static_cast<float>(a.x + 1), static_cast<float>(b.x), curveY);
    }
}

void NoteCurveEditor::DrawCurve(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    // The glowing curve is kept in a layer: a drag step draws again only the segments it moved.
    std::vector<GlowLayer::Piece> pieces;
    for (int i = 0; i + 1 < GetNbPoints(); ++i)
    {
        const juce::Point<int> a = PointCentre(i);
        const juce::Point<int> b = PointCentre(i + 1);
        // Each piece pairs the area of a segment with the values its look depends on. The point
        // size is among them because the first segment starts at the corner of its point, which
        // shifts with that size.
        pieces.push_back(
            {SegmentsArea(i, i),
             {static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
              static_cast<float>(b.y),
              i < GetNbSegments() ? mSegments[static_cast<std::size_t>(i)]->mTension : 0.0f,
              static_cast<float>(mPointSize)}});
    }
    const GlowLayer::Style style{mCurveColour, h * 0.01f, h * 0.07f};
    mGlow.Paint(g, {getWidth(), getHeight()}, style, std::move(pieces),
                [this, &style](juce::Graphics& layer) {
                    juce::Path path;
                    BuildCurve(layer, path);
                    CSingleton<ALookAndFeel>::GetInstance()->DrawGlowingPath(layer, path,
                                                                             style.mThickness,
                                                                             style.mGlowWidth,
                                                                             style.mColour);
                });
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
