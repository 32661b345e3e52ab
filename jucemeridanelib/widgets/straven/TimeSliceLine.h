#pragma once
// The time-slice editors of the additive-synthesis page.
//
// TimeSliceLine (element "timesliceline", attribute "max_time"): the slices of the current frame
// as points on a horizontal line whose width stands for max_time (in the units of the time
// mapping, the mapping of slice 0's delay parameter). Slice i > 0 sits at the previous slice's
// point plus its delay and time; its delay anchor (a square point) sits at the previous point
// plus the delay. A click on the line inserts a slice there (or appends one right of the last
// point); dragging a slice point changes its time (and its delay once the time is 0), dragging
// an anchor its delay; both write inside one edit bracket per parameter until the release.
// Pressing a point selects its slice. A press on the line or a point is offered to MIDI learn
// first (the right button selects the first bound parameter); while any bound parameter is in a
// learn state nothing is inserted, selected or dragged. The slots "StoreSlice", "PasteSlice", "DeleteSlice" and
// "ResetSelectedSlice" move whole 448-byte slice blocks; "FramChanged" is emitted when the
// frame selector changes. A play marker runs between the play slice and the next one.
//
// Nine parameter ids A0 ... A8 expand into 804 bound ids (ExpandParamIds): frame selector,
// selected slice, 51 active flags, 51 delays, 51 times, 12 x 51 data blocks (frame F = 1 ... 12),
// 12 play slices, 12 play positions, 12 per-frame selected slices, and an unused 0.
// The points show the leading run of active slices. Changes of the active flags (51 of them on
// a preset load) rebuild the points once per message-loop turn, not once per change; changes
// of delays and times move the following points once per turn too. A user action first brings
// the points up to date. A frame
// outside 1 ... 12 addresses no block and no per-frame parameter: nothing is copied or written.
//
// TimeSliceSelector (element "timesliceselector"): a draggable value on the selected-slice
// parameter that only settles on active slices (the nearest active one below, else slice 0).
//
// Message thread only.
#include "jucemeridanelib/widgets/EditGesture.h"
#include "jucemeridanelib/widgets/controls/Slider.h"
#include "jucemeridanelib/widgets/editors/DraggablePoint.h"

#include "basictools/mapping/Mapping.h"
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class TimeSliceLine : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::IViewControlled,
                      public DraggablePoint::Owner,
                      private juce::AsyncUpdater
{
public:
    static constexpr int kNbSlices = 51;
    static constexpr int kNbFrames = 12;
    static constexpr int kBlockSize = 448;
    static constexpr int kListSize = 804;
    // Bound list indices.
    static constexpr int kFrameIndex = 0;
    static constexpr int kSelectedIndex = 1;
    static constexpr int kActiveBase = 2;
    static constexpr int kDelayBase = 53;
    static constexpr int kTimeBase = 104;
    static constexpr int kBlockBase = 155;
    static constexpr int kPlaySliceBase = 767;
    static constexpr int kPlayPositionBase = 779;
    static constexpr int kFrameSelectionBase = 791;
    // Point looks, for a reference height.
    static constexpr int kSliceDiameter = 60;
    static constexpr int kAnchorDiameter = 54;
    static constexpr int kMarkerDiameter = 24;
    static constexpr juce::uint32 kSliceColour = 0xFF46FFEDu;
    static constexpr juce::uint32 kLineColour = 0xFF6551D0u;

    struct SliceTiming
    {
        float mDelay = 0.0f;
        float mTime = 0.0f;
    };

    TimeSliceLine(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<ParamId>& ids, int maxTime);
    ~TimeSliceLine() override;
    // Throws "[TimeSliceLine] missing mandatory max_time attribute".
    static TimeSliceLine* Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder);
    // The 804 bound ids from the nine attribute ids (fewer than nine: missing ones read as 0).
    static std::vector<ParamId> ExpandParamIds(const std::vector<ParamId>& ids);

    void UpdateAfterChildrenLoading() override;
    void PaintComponent(juce::Graphics& g) override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;
    void mouseDown(const juce::MouseEvent& event) override;
    // Whether one of the bound parameters is in a learn state.
    bool IsLearning();

    void OnPointDragged(DraggablePoint& point, int index, juce::Point<int> centre) override;
    void OnPointReleased(DraggablePoint& point, int index, juce::Point<int> centre) override;
    void OnPointPressed(DraggablePoint& point, int index, juce::Point<int> centre,
                        const juce::MouseEvent& event) override;
    void OnPointMouseEnter(DraggablePoint& point, int index, const juce::MouseEvent&) override;
    void OnPointMouseExit(DraggablePoint& point, int index, const juce::MouseEvent&) override;

    bool AddSlicePoint(int x);
    int GetXFromIndex(int index);
    int GetIndexFromX(int x) const;
    void InsertSliceAtX(int x);
    void SelectSlice(int slice, bool notify);
    void RefreshPoints();
    void UpdatePointPositions(int from);
    void StoreSlice();
    void PasteSlice();
    void DeleteSlice();
    void ResetSelectedSlice();
    // from -1 copies the clipboard.
    bool CopySlice(int from, int to);
    // Runs a pending rebuild or move of the points now.
    void FlushRebuild() { handleUpdateNowIfNeeded(); }

    int GetNbPoints() const { return static_cast<int>(mPoints.size()); }
    DraggablePoint& GetPoint(int i) const { return *mPoints[static_cast<std::size_t>(i)]; }
    DraggablePoint& GetAnchor(int j) const { return *mDelayAnchors[static_cast<std::size_t>(j)]; }
    int GetSelectedSlice() const { return mSelectedSlice; }
    int GetFrame() const { return mFrame; }
    int GetPlaySlice() const { return mPlaySlice; }
    float GetPlayPosition() const { return mPlayPosition; }
    SliceTiming GetTiming(int slice) const
    {
        return mSliceTimings[static_cast<std::size_t>(slice)];
    }
    bool IsActive(int slice) const { return mActiveSlices[static_cast<std::size_t>(slice)]; }
    int GetClipboardSize() const { return mClipboardSize; }
    int GetRebuildCount() const { return mRebuildCount; }
    // The list index of a slice's block in the current frame; -1 outside frames 1 ... 12.
    int BlockIndex(int slice) const;

private:
    void handleAsyncUpdate() override;
    // Moves the points from slice `from` on at the end of this message-loop turn.
    void SchedulePositions(int from);
    // Runs the pending rebuild or move now (before reading the points' positions).
    void BringUpToDate();
    void AppendPoint(int index, int x);
    void ClearPoints();
    void SetSelectedLook(int slice, bool on);
    void SetDiameter(DraggablePoint& point, int diameter);
    int SliceDiameter() const;
    int AnchorDiameter() const;
    int Width() const;
    bool IsAnchor(const DraggablePoint& point) const;
    IParameterController& Controller(int listIndex);
    float Value(int listIndex) { return Controller(listIndex).GetValue(); }
    // Writes a parameter inside its edit bracket (closed by FinishEdit, or by the release
    // of a drag).
    void Write(int listIndex, float value, bool notify);
    void FinishEdit();
    // One user or host action: the brackets its writes opened close when the outermost ends
    // (unless a drag holds them).
    class ActionScope
    {
    public:
        explicit ActionScope(TimeSliceLine& line);
        ~ActionScope();
        ActionScope(const ActionScope&) = delete;
        ActionScope& operator=(const ActionScope&) = delete;

    private:
        TimeSliceLine& mLine;
    };
    void ReadAll();
    float MaxSliceTime() const { return mTimeMapping.NormalizedToValue(1.0f); }
    float ToNormalized(float time) const { return mTimeMapping.ValueToNormalized(time); }

    int mMaxTime;
    int mReferenceHeight = 0;
    std::vector<ParamId> mParamIds;
    std::vector<SliceTiming> mSliceTimings;
    std::array<bool, kNbSlices> mActiveSlices{};
    std::deque<std::unique_ptr<DraggablePoint>> mPoints;
    std::deque<std::unique_ptr<DraggablePoint>> mDelayAnchors;
    int mSelectedSlice = 0;
    int mFrame = 0;
    std::vector<char> mClipboard;
    int mClipboardSize = 0;
    int mPlaySlice = 0;
    float mPlayPosition = 0.0f;
    MappingTools::Mapping mTimeMapping;
    DeclarativeUI::SignalVoidVoid mFramChanged;
    bool mDragging = false;
    bool mLoaded = false;
    int mActionDepth = 0;
    bool mRebuildPending = false;
    int mPositionsFrom = kNbSlices;
    int mRebuildCount = 0;
    EditGesture mGesture{*this};
};

class TimeSliceSelector : public Slider
{
public:
    TimeSliceSelector(const std::string& name, const SliderAttributes& attributes,
                      DeclarativeUI::IParameterControllerGenerator* generator,
                      const std::vector<ParamId>& ids);
    static TimeSliceSelector* Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder);
    void SetNormalizedValue(float position) override;
    // The slice a position settles on.
    int SettledSlice(float position);

private:
    std::vector<ParamId> mIds;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
