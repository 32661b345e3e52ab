#pragma once
// MultiPointEnvelopEditor: a free-form envelope of up to "max-points" breakpoints joined by
// exponentially bent segments, over a time grid, with a playback cursor (element
// "multipointenvelopeditor"):
//
//   <multipointenvelopeditor title="Mpe" w="600" h="200" max-points="4" max-x="4"
//                            segment-color="FF40C0FF" param="MPE_RUN" internal="1">
//     <multiple_params param="MPE_P0"/> ... one data parameter per breakpoint (consecutive ids)
//     <multiple_params param="MPE_T0"/> ... one internal parameter per segment (its tension)
//     <multiple_params param="MPE_LAST" title="EnvelopLastActivePointIndex"/>
//   </multipointenvelopeditor>
//
// A breakpoint's data value is 8 bytes: x and 1 - y in 0..1, little-endian float32 (other
// lengths are ignored). A segment's value is the raw tension, -max-tension..+max-tension (an
// internal parameter: a host parameter would clamp it; the factory refuses a host-visible
// one). "EnvelopLastActivePointIndex" holds the last breakpoint in use / (points - 1); the
// component's own parameter, listed last, runs the cursor while above 0.
//
// A left click on the empty area inserts a breakpoint (nothing once all are in use), a right
// click on an inner breakpoint removes it, a double click puts a breakpoint on the middle line;
// dragging a breakpoint moves it between its neighbours (the first and last in use only
// vertically) and dragging the small handle in a segment's middle bends it. Breakpoints are
// written as data; every value written by a gesture (tensions, the last index) is bracketed
// (BeginEdit at the press, EndEdit at the release). Nothing is written while MIDI learn is on.
//
// Whoever moves a breakpoint or sets a tension (a gesture, the host, a preset), the handle of
// every segment it touches stays centred on the curve at the segment's middle.
//
// Readouts: components named after the editor + "_XLabel", "_YLabel", "_CursorLabel" in its
// parent (or grandparent) show "Time: 250 ms" / "Time: 12.000 s", "Value: 0.50" and
// "Cursor: ...". The cursor crosses one grid division (one second) per second of its timer.
//
// Message thread only (the cursor timer included).
#include "jucemeridanelib/widgets/EditGesture.h"
#include "jucemeridanelib/widgets/editors/CurvePaths.h"
#include "jucemeridanelib/widgets/editors/DraggablePoint.h"

#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class MultiPointEnvelopEditor : public DeclarativeUI::SmartComponent,
                                public DeclarativeUI::IViewControlled,
                                public DraggablePoint::Owner,
                                public juce::Timer
{
public:
    static constexpr int kPointSize = 26;
    static constexpr int kHandleWidth = 22;
    static constexpr int kHandleHeight = 34;
    // The glow around the line at the height the editor was loaded with.
    static constexpr float kGlowWidth = 32.0f;

    // The handle in a segment's middle that bends it.
    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        BendableSegment(const std::string& name, MultiPointEnvelopEditor& editor, int index);
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent& event) override;
        void mouseDoubleClick(const juce::MouseEvent& event) override;
        void PaintComponent(juce::Graphics& g) override;
        float mTension = 0.0f;

    private:
        MultiPointEnvelopEditor& mEditor;
        int mIndex;
        juce::Point<int> mDragStartTopLeft;
        bool mDragging = false;
    };

    struct Settings
    {
        juce::Colour mSegmentColour{0x00000000u};
        juce::Colour mCursorColour{0xFF7F0000u};
        int mCursorWidth = 4;
        float mCursorRate = 50.0f;
        float mMinX = 0.0f;
        float mMaxX = 40.0f;
        float mMinY = -1.0f;
        float mMaxY = 1.0f;
        float mMaxTension = 10.0f;
    };

    // ids: the breakpoints' parameters, the segments' and the last index's (titled), then the
    // cursor's. Throws "MultiPointEnvelopEditor needs at least 2 points" / "... at least 1
    // segment" and refuses an editor without "EnvelopLastActivePointIndex".
    MultiPointEnvelopEditor(const std::string& name,
                            DeclarativeUI::IParameterControllerGenerator* generator,
                            const std::vector<ParamId>& ids, int maxPoints, ParamId cursorParamId,
                            int lastActiveParamId, const Settings& settings);
    ~MultiPointEnvelopEditor() override;
    static MultiPointEnvelopEditor* Create(XmlNode* node, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseMove(const juce::MouseEvent& event) override;
    void timerCallback() override;

    void OnPointPressed(DraggablePoint& point, int index, juce::Point<int> centre,
                        const juce::MouseEvent& event) override;
    void OnPointDragged(DraggablePoint& point, int index, juce::Point<int> centre) override;
    void OnPointReleased(DraggablePoint& point, int index, juce::Point<int> centre) override;
    void OnPointDoubleClicked(DraggablePoint& point, int index,
                              const juce::MouseEvent& event) override;

    // Inserts a breakpoint at (x, y) while one is free.
    void AddPointAt(int x, int y);
    void RemovePoint(int index);
    // Places a segment's handle on the middle of its curve.
    void UpdateSegment(int index);
    // Places the first min(count, segments - 1) handles and hides the others.
    void UpdateSegments(int count);
    // Places one handle when UpdateSegments(last active index) places it (a shown handle).
    void PlaceShownSegment(int index);
    // The handle of a segment dragged to a top y: the tension follows, and is written.
    void DragSegment(int index, int top);
    // The segment's tension from where its handle is (between its breakpoints' heights),
    // written to its parameter; the curve repaints.
    void SetTensionFromHandle(int index);
    void ResetSegment(int index);
    void UpdateLabels(int x, int y);
    // The text of a time: "250 ms" below 10 s, "12.000 s" from there on.
    static std::string TimeText(float seconds);

    int GetNbPoints() const { return static_cast<int>(mPoints.size()); }
    DraggablePoint& GetPoint(int index) { return *mPoints[static_cast<std::size_t>(index)]; }
    BendableSegment& GetSegment(int index) { return *mSegments[static_cast<std::size_t>(index)]; }
    int GetNbSegments() const { return static_cast<int>(mSegments.size()); }
    int GetLastActiveIndex() const { return mLastActiveIndex; }
    float GetCursorPosition() const { return mCursorPosition; }
    // Re-places the handles of segments index - 1 and index, then repaints.
    void UpdateSegmentsAround(int index);
    // Centres breakpoint `index` on the centre of breakpoint index + 1 (when both exist).
    void MovePointOntoNext(int index);
    // Finds the labels named after the editor with "_XLabel", "_YLabel" and "_CursorLabel"
    // anywhere below `container`; a missing one is left null.
    void FindLabels(juce::Component* container);
    // The running cursor: a bar "cursor-width" wide over the whole height; nothing when stopped.
    void DrawCursor(juce::Graphics& g);
    DeclarativeUI::SmartComponent* GetXLabel() const { return mXLabel; }
    DeclarativeUI::SmartComponent* GetYLabel() const { return mYLabel; }
    DeclarativeUI::SmartComponent* GetCursorLabel() const { return mCursorLabel; }
    // The curve's y at x on segment `index` (pixels).
    float CurveY(int index, float x) const;
    const DashedGrid& Grid();

private:
    friend class BendableSegment;
    // Creates the breakpoints up to `count`.
    void EnsurePoints(int count);
    void AddPoint();
    void RefreshPoints(bool sort);
    void SortPoints();
    void SendPointToParam(int index);
    void SendSegmentToParam(int index);
    void SendActivePointsToParams();
    void SendInactivePointsToParams();
    void WriteLastActiveIndex();
    // Writes a value parameter inside the current gesture's bracket.
    void WriteValue(ParamId id, float value);
    bool IsLearning();
    void DrawEnvelope(juce::Graphics& g);
    // The segments drawn: up to the last point in use, stopping at the first hidden one.
    int DrawnSegments() const;
    // The envelope's line over the first `count` segments, only those whose glow meets `clip`;
    // segments whose ends share an x are left out of the path and, when asked, listed apart.
    void BuildEnvelopePath(juce::Rectangle<int> clip, int count, juce::Path& path,
                           std::vector<juce::Line<float>>* verticals);
    // How far the envelope's glow reaches from its line, in pixels (anti-aliasing included).
    int GlowReach() const;
    // The area the envelope between active points `first` and `last` paints: its line with the
    // glow, and the fill below it down to the bottom edge.
    juce::Rectangle<int> CurveArea(int first, int last) const;
    // The height of the value 0 (where removed points are parked).
    int ZeroHeight() const;

    DeclarativeUI::SmartComponent* mXLabel = nullptr;
    DeclarativeUI::SmartComponent* mYLabel = nullptr;
    DeclarativeUI::SmartComponent* mCursorLabel = nullptr;
    ParamId mCursorParamId;
    std::vector<float> mGridDashesY;
    std::vector<float> mGridDashesX;
    // The dashed grid's dashes for the size mGridSize.
    DashedGrid mGrid;
    juce::Point<int> mGridSize{-1, -1};
    // The envelope's glowing line and its fill below, kept together in one layer.
    GlowLayer mGlow;
    Settings mSettings;
    float mCursorPosition = -1.0f;
    int mInitialHeight = 0;
    std::vector<ParamId> mPointParamIds;
    std::vector<ParamId> mSegmentParamIds;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<BendableSegment>> mSegments;
    int mLastActiveIndex = 0;
    ParamId mLastActiveParamId;
    EditGesture mGesture{*this};
    bool mDragging = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
