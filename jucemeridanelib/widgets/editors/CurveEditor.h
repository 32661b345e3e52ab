#pragma once
// CurveEditor: a CurveSmallView drawn on with the mouse (element "curve-editor"; "color",
// "glow-size", "alpha-value"). The slot "SetActive" (int) picks the tool a drag applies:
//   0 pencil: freehand, written to the parameter at each drag event;
//   1 line, 2 exponential rise, 3 one sine period, 4 noise (seeded, reproducible), 5 square:
//     previewed over the dragged x range, on top of the curve (drawn and filled whole under
//     it), and committed at the release;
//   6 eraser: draws the middle line under the mouse, written at each drag event;
//   7 curvature: after an exponential, a drag that starts vertically reshapes it (k from
//     0.001 at the bottom to 25 at the top); one that starts sideways draws a new exponential.
// Only the samples after the range's left end up to its right end are committed. A tool
// number outside 0..7 draws nothing.
//
// Updates and gestures mark the drawn paths stale; they are rebuilt once, at the next paint. A
// change of the curve (a gesture, an undo, the host) asks to repaint only the columns of the
// samples that show something else; any other update repaints the whole editor.
//
// Every change of the curve, whether by a gesture (one entry at its release) or by the host
// or a preset, is recorded in an undo history; "Undo" and "Redo" walk it and write the curve
// with notification. Each history keeps at most 100 curves (the oldest go first). While the
// drawing flag is off (SetEditable) or the curve data is invalid, gestures are ignored.
//
// Message thread only.
#include "jucemeridanelib/widgets/editors/CurvePaths.h"
#include "jucemeridanelib/widgets/editors/CurveSmallView.h"

#include <cstdint>
#include <deque>
#include <optional>

namespace Meridane {
namespace JuceMeridaneLib {

class CurveEditor : public CurveSmallView
{
public:
    static constexpr std::size_t kHistoryCap = 100;
    enum Tool
    {
        kPencil = 0,
        kLine = 1,
        kExponential = 2,
        kSine = 3,
        kNoise = 4,
        kSquare = 5,
        kEraser = 6,
        kCurvature = 7
    };
    // A range of the curve in normalized x, with the y at each end.
    struct Segment
    {
        float mXLeft = 0.0f;
        float mXRight = 0.0f;
        float mYLeft = 0.0f;
        float mYRight = 0.0f;
    };
    // The range of the last commit and the release position.
    struct Committed
    {
        float mXLeft = 0.0f;
        float mXRight = 0.0f;
        float mX = 0.0f;
        float mY = 0.0f;
    };

    CurveEditor(const std::string& name, const std::vector<std::pair<ParamId, std::string>>& params,
                juce::Colour colour, float glowSize, float alphaValue,
                DeclarativeUI::IParameterControllerGenerator* generator);
    ~CurveEditor() override;
    static CurveEditor* Create(XmlNode* node, const std::string& name,
                               DeclarativeUI::UIBuilder& builder);

    // Writes a straight line from (x0, y0) to (x1, y1) (normalized) into `samples`.
    void DrawLine(std::vector<float>& samples, float x0, float y0, float x1, float y1) const;
    // Applies the active tool for one drag event at (x, y), the current segment set.
    void ToolDrag(float x, float y);
    void PushUndoState();
    void Undo();
    void Redo();

    void SetTool(int tool) { mTool = tool; }
    int GetTool() const { return mTool; }
    float GetCurvature() const { return mCurvature; }
    void SetEditable(bool editable) { mEditable = editable; }
    void SetCurrentSegment(const Segment& segment) { mSegment = segment; }
    const Committed& GetLastSegment() const { return mLastSegment; }
    const std::vector<float>& GetBuffer() const { return mBuffer; }
    const std::deque<std::vector<float>>& GetUndoHistory() const { return mUndo; }
    const std::deque<std::vector<float>>& GetRedoHistory() const { return mRedo; }
    const juce::Path& GetPreviewPath()
    {
        RefreshPaths();
        return mPreviewPath;
    }
    // The mouse position in normalized curve coordinates, clamped to -1..1.
    juce::Point<float> ToCurve(juce::Point<float> mouse) const;

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(ParamId id) override;
    void ResizeChildren() override;
    void PaintComponent(juce::Graphics& g) override;
    // While a parameter of the editor is in a MIDI-learn state a gesture draws nothing: the
    // press is the learn's, and its drag and release are ignored.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;

protected:
    void RefreshPaths() override;

private:
    // What the paint shows of one sample: its row and the row of the preview over it (none
    // outside the preview).
    struct ShownSample
    {
        float mRow = 0.0f;
        std::optional<float> mPreviewRow;
        bool operator==(const ShownSample& other) const
        {
            return mRow == other.mRow && mPreviewRow == other.mPreviewRow;
        }
    };
    std::vector<ShownSample> ShownSamples() const;
    // Asks to repaint the whole editor, or only the columns whose samples show something else
    // since the last request (with the reach of the glow, the heads and the trails over them).
    void RepaintAll();
    void RepaintChanged();
    void RebuildCurvePaths();
    // The curve's line over the pieces of kGlowPiece samples that meet `clip` (component
    // pixels), each piece added on its own so that a piece's line never depends on its
    // neighbours.
    void BuildCurvePieces(juce::Rectangle<int> clip, float reach, juce::Path& path) const;
    void PaintCurveGlow(juce::Graphics& g, float lineWidth, float glowWidth);
    void WriteCurve(bool notify);
    void Exponential(float target, int i0, int i1);
    // The remanence heads: their discs as one path, filled and then glowing, kept in a layer
    // drawn again whole when a head moves.
    void PaintRemanenceHeads(juce::Graphics& g, float lineWidth, float glow);
    static constexpr int kGlowPiece = 16;
    int Index(float x) const { return SampleIndex(x, mSampleCount); }

    // Pixels a drag moves before it is taken as a reshape or a new exponential.
    static constexpr int kReshapeThreshold = 3;

    bool mEditable = true;
    bool mLearnGesture = false;  // the gesture began in a MIDI-learn state
    bool mMayReshape = false;
    bool mReshaping = false;
    juce::Path mPreviewPath;
    juce::Path mAreaPath;
    int mTool = kPencil;
    float mCurvature = 1.0f;
    juce::Colour mPreviewColour{0xFFFF00FFu};
    bool mInPreview = false;
    bool mEditing = false;
    bool mUndoing = false;
    float mLastX = 0.0f;
    float mLastY = 0.0f;
    float mStartX = 0.0f;
    float mStartY = 0.0f;
    std::vector<float> mBuffer;
    std::deque<std::vector<float>> mUndo;
    std::deque<std::vector<float>> mRedo;
    Segment mSegment;
    Committed mLastSegment;
    std::uint32_t mSeed = 0;
    bool mReady = false;
    // The paths wait for the next paint: a drag sends several updates between two paints.
    bool mPathsStale = false;
    float mGlow = 1.0f;
    float mFillAlpha = 1.0f;
    // What the last repaint request showed, and the size it was made at.
    std::vector<ShownSample> mShown;
    juce::Point<int> mShownSize;
    // The pixel row of each sample as shown, for the paths' rebuilding.
    std::vector<float> mSampleRows;
    // The curve's glowing line, kept in a layer drawn again by pieces of kGlowPiece samples.
    GlowLayer mCurveGlow;
    // The remanence heads' layer: one piece, the whole editor, keyed by the heads' centres.
    GlowLayer mHeadsGlow;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
