#pragma once
// NoteCurveEditor: a curve over the 128 MIDI notes (note 0 at the left edge, 127 at the right;
// value 1 at the top, 0 at the bottom) through up to 32 breakpoints joined by bendable
// segments (element "notecurveeditor", colours "bg-color" for the curve and "fg-color" for the
// octave grid, both required: a missing one is refused by the colour reader). It binds exactly 130 parameters: 128 note parameters (a
// non-zero value lights a bar at the note that fades over 20 ticks of 60 ms), the GUI data
// (the points, restored with the preset) and the curve table the engine reads.
//
// GUI data, 384 bytes little-endian: the number of points n (uint32, 2..32), 32 x (centre x /
// W), 32 y (centre y / H, 0 at the top), 31 tensions (float32); slots past n are 0, and a slot
// at exactly (0, 0) counts as empty. A point at the top-left corner is written as (0, 0) too:
// when fewer slots than n are non-empty and the first n slots give points in x order (the
// others empty), those n are the points; otherwise the non-empty slots are, each but the last
// with its slot's tension. A block of another size, a count outside 2..32, a number that is
// not finite, more non-empty slots than n or fewer than two points is corrupted: a log line and
// the flat default (two points at 0.5). Curve table, 512 bytes: 128 float32, entry j the
// curve's value at x = int(W j / 127).
//
// A left click on the empty area adds a point with a straight segment after it, a left drag
// moves a point (between its neighbours; the first and the last only vertically), a right
// press removes an inner point, a drag on a segment's handle bends it. Every edit writes both
// data parameters (no edit bracket: data values). Nothing is edited while MIDI learn is on.
//
// Message thread only (the fade timer included).
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/widgets/editors/CurvePaths.h"

#include <array>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class NoteCurveEditor : public DeclarativeUI::SmartComponent,
                        public DeclarativeUI::IViewControlled,
                        public juce::Timer
{
public:
    static constexpr int kNbNotes = 128;
    static constexpr int kMaxPoints = 32;
    static constexpr std::size_t kGuiDataSize = 384;
    static constexpr std::size_t kCurveSize = 512;
    static constexpr int kFadeTicks = 20;
    static constexpr int kFadePeriodMs = 60;

    class DraggablePoint : public DeclarativeUI::SmartComponent
    {
    public:
        DraggablePoint(const std::string& name, NoteCurveEditor& editor, int index, int size);
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void PaintComponent(juce::Graphics& g) override;
        int mIndex;

    private:
        NoteCurveEditor& mEditor;
        juce::Point<int> mDragStartTopLeft;
        bool mDragging = false;
        // The ring's outline, stroked for mRingSize and mRingScale (device pixels per pixel).
        juce::Path mRing;
        float mRingSize = -1.0f;
        float mRingScale = -1.0f;
    };

    class BendableSegment : public DeclarativeUI::SmartComponent
    {
    public:
        BendableSegment(const std::string& name, NoteCurveEditor& editor, int index, float tension);
        void mouseDown(const juce::MouseEvent& event) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void PaintComponent(juce::Graphics& g) override;
        int mIndex;
        float mTension;

    private:
        NoteCurveEditor& mEditor;
        juce::Point<int> mDragStartTopLeft;
        bool mDragging = false;
    };

    // Throws "Note curve editor - Wrong number of parameters" unless there are 130.
    NoteCurveEditor(const std::string& name,
                    DeclarativeUI::IParameterControllerGenerator* generator,
                    const std::vector<ParamId>& ids, juce::Colour curveColour,
                    juce::Colour gridColour);
    ~NoteCurveEditor() override;
    static NoteCurveEditor* Create(XmlNode* node, const std::string& name,
                                   DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;
    void PaintComponent(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& event) override;
    void timerCallback() override;

    // Rebuilds the points from a GUI data block; false (and the flat default) when corrupted.
    bool ConsumeGuiData(const void* data, std::size_t size);
    // The GUI data block of the current points.
    std::vector<char> MakeGuiData() const;
    // The curve table of the current points (empty with fewer than two points).
    std::vector<float> MakeCurveTable() const;
    // Writes both data parameters.
    void SendGuiData();
    void SendCurveToParam();
    // Adds a point at fractions of the size; -1 once there are 32.
    int AddPoint(float x, float y, bool withSegment, float tension);
    int AddSegment(int index, float tension);
    void RemovePoint(int index);
    // Deletes a segment's handle and renumbers those after it (nothing for an index beyond
    // them); the points stay.
    void RemoveSegment(int index);
    void MovePoint(int index, int left, int top);
    void DragSegment(int index, int top);
    // The segment's tension from where its handle is (between its points' heights); the curve
    // repaints and, with `send`, both data parameters are written.
    void SetTensionFromHandle(int index, bool send);
    void ClearAll();
    void ResetToDefault();

    int GetNbPoints() const { return static_cast<int>(mPoints.size()); }
    DraggablePoint& GetPoint(int index) { return *mPoints[static_cast<std::size_t>(index)]; }
    int GetNbSegments() const { return static_cast<int>(mSegments.size()); }
    BendableSegment& GetSegment(int index) { return *mSegments[static_cast<std::size_t>(index)]; }
    juce::Point<int> PointCentre(int index) const;
    int GetNoteFade(int note) const { return mNoteFade[static_cast<std::size_t>(note)]; }
    int GetNoteHeight(int note) const { return mNoteHeight[static_cast<std::size_t>(note)]; }
    juce::Colour GetCurveColour() const { return mCurveColour; }
    int GetPointSize() const { return mPointSize; }
    // One column of the curve as anti-aliased pixels of the curve colour: the pixels around the
    // line from (x, y0) with slope y1 - y0, each as opaque as it is near the line.
    void DrawGlowColumn(juce::Graphics& g, float x, float y0, float y1) const;
    // How many paints drew part of the glowing curve again (for tests).
    int GetGlowRenders() const { return mGlow.GetNbRenders(); }

private:
    void UpdateSegment(int index);
    void UpdateSegmentsAround(int index, bool send);
    void Renumber();
    bool IsLearning();
    void DrawCurve(juce::Graphics& g);
    // The curve's columns drawn into g and its line added to path, for the segments whose glow
    // meets g's clip.
    void BuildCurve(juce::Graphics& g, juce::Path& path) const;
    // How far the curve's glow reaches from its line, in pixels (anti-aliasing included).
    int GlowReach() const;
    // The area the curve's segments `first` to `last` paint, glow included.
    juce::Rectangle<int> SegmentsArea(int first, int last) const;
    void DrawOctaveDots(juce::Graphics& g);

    std::vector<ParamId> mNoteParamIds;
    ParamId mGuiDataParamId = 0;
    ParamId mCurveParamId = 0;
    std::array<int, kNbNotes> mNoteFade{};
    std::array<int, kNbNotes> mNoteHeight{};
    // The dotted octave lines in device pixels, each with its first column, for the size,
    // device scale and grid colour of mDotStripsKey.
    std::vector<std::pair<int, juce::Image>> mDotStrips;
    std::tuple<int, int, float, juce::uint32> mDotStripsKey{-1, -1, 0.0f, 0u};
    GlowLayer mGlow;
    std::vector<std::unique_ptr<DraggablePoint>> mPoints;
    std::vector<std::unique_ptr<BendableSegment>> mSegments;
    juce::Colour mCurveColour;
    juce::Colour mGridColour;
    int mPreviousHeight = 0;
    int mPreviousWidth = 0;
    int mPreviousPointSize = 60;
    int mPointSize = 60;
    int mSegmentWidth = 0;
    int mSegmentHeight = 0;
    bool mLoaded = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
