/*
 * Checks the multi-point envelope editor, whose breakpoints are stored as 8-byte blocks and whose
 * segment tensions, last active index and running flag are plain parameters. BuildEditor fills the
 * model and builds the element; tests then change parameters as the host would, or drag the child
 * components, and compare pixel positions, tensions and stored bytes. The editor is 400 x 200 over
 * 4 s, so 100 pixels are one second and 2 pixels are 0.01 of the value. The number of breakpoints
 * is fixed at four; inserting and removing only move data between slots and change the last index.
 * Painting is checked on rendered images at two scales.
 */
#include "jucemeridanelib/widgets/editors/MultiPointEnvelopEditor.h"

#include "jucemeridanelib/widgets/support/EditorDragFixtures.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::DraggablePoint;
using Meridane::JuceMeridaneLib::MultiPointEnvelopEditor;

// A breakpoint's 8 bytes: x and 1 - y, little-endian float32.
std::vector<char> PointBytes(float x, float y)
{
    // The second number is stored as passed, so callers give the already flipped height: 1 is the
    // top edge and 0 the bottom.
    std::vector<char> bytes(8);
    for (int k = 0; k < 2; ++k)
    {
        const float value = k == 0 ? x : y;
        std::uint32_t bits = 0;
        // Copying the bits and shifting them out low byte first gives the same bytes on any host:
        // 0.5f is 0x3F000000 and becomes 00 00 00 3F.
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(4 * k + i)] = static_cast<char>(bits >> (8 * i));
    }
    return bytes;
}

// Undoes PointBytes, leaving the height flipped. It does not check the length, so the block must
// hold at least 8 bytes.
juce::Point<float> ReadPoint(const std::vector<char>& bytes)
{
    float xy[2] = {0.0f, 0.0f};
    for (int k = 0; k < 2; ++k)
    {
        std::uint32_t bits = 0;
        // The cast to unsigned char comes before the widening: a negative char would otherwise
        // extend its sign over the higher bytes.
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<std::uint32_t>(
                        static_cast<unsigned char>(bytes[static_cast<std::size_t>(4 * k + i)]))
                    << (8 * i);
        std::memcpy(&xy[k], &bits, 4);
    }
    return {xy[0], xy[1]};
}

// Four breakpoints (ids 10..13), three segments (20..22), the last index (30) and the cursor
// (40), on an editor 400 x 200 spanning 4 s.
class MultiPointEnvelopEditorTest : public WidgetBuilderTest
{
protected:
    // The tension, 2 ln 99, that matches the largest parameter value, 10. A parameter is therefore
    // 10 * tension / 9.19024, and a value of 5 means a tension of ln 99, about 4.595.
    static constexpr float kTwoLn99 = 9.190240f;

    // activePoints is meant to be 2 or 3, which puts the last active breakpoint at x 1: with 3 the
    // points are at 0, 0.5 and 1, with 2 the second one's 0.5 is doubled. Unused slots keep x 0.
    MultiPointEnvelopEditor& BuildEditor(int activePoints = 3)
    {
        const float xs[] = {0.0f, 0.5f, 1.0f, 0.0f};
        for (int i = 0; i < 4; ++i)
            mModel.AddData(static_cast<ParamId>(10 + i), "P" + std::to_string(i),
                           i < activePoints
                               ? PointBytes(xs[i] * (activePoints == 2 && i == 1 ? 2.0f : 1.0f),
                                            0.5f)
                               : PointBytes(0.0f, 0.5f));
        for (int i = 0; i < 3; ++i)
            mModel.AddContinuous(static_cast<ParamId>(20 + i), "T" + std::to_string(i));
        // The last index is stored as a fraction of the highest one: three active points give
        // index 2, stored as 2 / 3.
        mModel.AddContinuous(30, "Last", static_cast<float>(activePoints - 1) / 3.0f)
            .mMidiAssignable = mLearnable;
        mModel.AddContinuous(40, "Run");
        BuildOrFail(Element());
        MultiPointEnvelopEditor* editor = Get<MultiPointEnvelopEditor>("Mpe");
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    // The parameters are listed as breakpoints, then tensions, then the last index. That one
    // carries a title because the editor refuses a list in which no parameter has it. Text in
    // extra lands among the editor's own attributes.
    std::string Element(const std::string& extra = "") const
    {
        std::string body = R"(<label title="Mpe_XLabel" x="0" y="210" w="100" h="20"/>
            <label title="Mpe_YLabel" x="100" y="210" w="100" h="20"/>
            <label title="Mpe_CursorLabel" x="200" y="210" w="100" h="20"/>
            <multipointenvelopeditor title="Mpe" x="0" y="0" w="400" h="200" max-points="4"
              max-x="4" segment-color="FF40C0FF" param="40" )" +
                           extra + ">";
        for (int i = 0; i < 4; ++i)
            body += R"(<multiple_params param=")" + std::to_string(10 + i) + R"("/>)";
        for (int i = 0; i < 3; ++i)
            body += R"(<multiple_params param=")" + std::to_string(20 + i) + R"("/>)";
        body += R"(<multiple_params param="30" title="EnvelopLastActivePointIndex"/>)";
        return body + "</multipointenvelopeditor>";
    }
    // The last index's parameter may be held by MIDI learn.
    bool mLearnable = false;
    float Tension(MultiPointEnvelopEditor& editor, int i) { return editor.GetSegment(i).mTension; }
    // Sets the fields directly, so no parameter is written and no handle is moved; a later change
    // in the model comes from the edit being tested.
    void SetTensions(MultiPointEnvelopEditor& editor, float a, float b, float c)
    {
        editor.GetSegment(0).mTension = a;
        editor.GetSegment(1).mTension = b;
        editor.GetSegment(2).mTension = c;
    }
};

// All parameters are added first, so each element is refused for its list and not for an id the
// model lacks.
TEST_F(MultiPointEnvelopEditorTest, RefusesBadParameterLists)
{
    for (int i = 0; i < 4; ++i)
        mModel.AddData(static_cast<ParamId>(10 + i), "P");
    for (int i = 0; i < 3; ++i)
        mModel.AddContinuous(static_cast<ParamId>(20 + i), "T");
    mModel.AddContinuous(30, "Last");
    mModel.AddContinuous(40, "Run");
    // This one is automatable. The last case puts it where a tension belongs, and the editor
    // accepts only internal parameters there.
    mModel.AddContinuous(50, "Host").mAutomatable = true;
    const ErrorCase cases[] = {
        {R"(<multipointenvelopeditor title="M" param="40" max-points="1">
              <multiple_params param="10"/><multiple_params param="20"/>
              <multiple_params param="30" title="EnvelopLastActivePointIndex"/>
            </multipointenvelopeditor>)",
         "MultiPointEnvelopEditor needs at least 2 points"},
        {R"(<multipointenvelopeditor title="M" param="40" max-points="2">
              <multiple_params param="10"/><multiple_params param="11"/>
              <multiple_params param="30" title="EnvelopLastActivePointIndex"/>
            </multipointenvelopeditor>)",
         "MultiPointEnvelopEditor needs at least 1 segment"},
        {R"(<multipointenvelopeditor title="M" param="40" max-points="2">
              <multiple_params param="10"/><multiple_params param="11"/>
              <multiple_params param="20"/></multipointenvelopeditor>)",
         "MultiPointEnvelopEditor needs a parameter titled EnvelopLastActivePointIndex"},
        {R"(<multipointenvelopeditor title="M" param="40" max-points="2">
              <multiple_params param="10"/><multiple_params param="11"/>
              <multiple_params param="50"/>
              <multiple_params param="30" title="EnvelopLastActivePointIndex"/>
            </multipointenvelopeditor>)",
         "tensions need an internal one"},
    };
    ExpectBuildErrors(cases);
}

TEST_F(MultiPointEnvelopEditorTest, FollowsBreakpointsTensionsAndTheLastIndex)
{
    MultiPointEnvelopEditor& editor = BuildEditor();
    // The stored 2 / 3 comes back as index 2, although all four points exist as components.
    EXPECT_EQ(editor.GetLastActiveIndex(), 2);
    ASSERT_EQ(editor.GetNbPoints(), 4);
    EXPECT_EQ(editor.GetPoint(1).GetCentre(), juce::Point<int>(200, 100));
    EXPECT_EQ(editor.GetPoint(2).GetCentre(), juce::Point<int>(400, 100));
    // A point other than the first at x 0 waits outside the right edge, hidden.
    EXPECT_EQ(editor.GetPoint(3).GetCentreX(), 401);
    EXPECT_FALSE(editor.GetPoint(3).isVisible());

    // The block is replaced before the host's change is announced, since that is when the editor
    // reads it. 0.25 of 400 is column 100, and a stored height of 1 is row 0.
    mModel.mParams[11].mData = PointBytes(0.25f, 1.0f);
    mModel.SetFromHost(11, 0.0f);
    EXPECT_EQ(editor.GetPoint(1).GetCentre(), juce::Point<int>(100, 0));
    mModel.mParams[11].mData = std::vector<char>(7, 0);  // other lengths are ignored
    mModel.SetFromHost(11, 0.0f);
    EXPECT_EQ(editor.GetPoint(1).GetCentre(), juce::Point<int>(100, 0));

    mModel.SetFromHost(21, 5.0f);  // max-tension 10: 5 shows ln 99
    EXPECT_NEAR(Tension(editor, 1), std::log(99.0f), 1e-4f);
    // Index 0 is accepted from the host, leaving a single active breakpoint.
    mModel.SetFromHost(30, 0.0f);
    EXPECT_EQ(editor.GetLastActiveIndex(), 0);
}

// Inserting splits a segment: the part before the new point keeps its tension, the part after it
// starts straight, and later tensions move up one slot. Removing the point undoes this.
TEST_F(MultiPointEnvelopEditorTest, InsertAndRemoveShiftTheTensions)
{
    MultiPointEnvelopEditor& editor = BuildEditor();
    SetTensions(editor, 1.0f, 2.0f, 3.0f);
    mModel.TakeLog();
    Click(editor, {100.0f, 50.0f});  // between breakpoints 0 and 1
    EXPECT_EQ(editor.GetLastActiveIndex(), 3);
    EXPECT_EQ(editor.GetPoint(1).GetCentre(), juce::Point<int>(100, 50));
    // From 1, 2, 3 the insertion makes 1, 0, 2. The 3 belonged to a segment not in use, and its
    // slot is taken over.
    EXPECT_FLOAT_EQ(Tension(editor, 0), 1.0f);
    EXPECT_FLOAT_EQ(Tension(editor, 1), 0.0f);
    EXPECT_FLOAT_EQ(Tension(editor, 2), 2.0f);
    EXPECT_NEAR(mModel.mParams[30].mValue, 1.0f, 1e-6f);
    // The shifted tension reaches its new parameter too: 10 * 2 / 9.19024 is about 2.176.
    EXPECT_NEAR(mModel.mParams[22].mValue, 10.0f * 2.0f / kTwoLn99, 1e-5f);
    // The click at (100, 50) is stored as 100 / 400 = 0.25 and 1 - 50 / 200 = 0.75.
    const juce::Point<float> written = ReadPoint(mModel.mParams[11].mData);
    EXPECT_FLOAT_EQ(written.x, 0.25f);
    EXPECT_FLOAT_EQ(written.y, 0.75f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));

    // Every point in use: a click does nothing.
    Click(editor, {300.0f, 20.0f});
    // Index 3 is the highest that max-points="4" allows.
    EXPECT_EQ(editor.GetLastActiveIndex(), 3);
    EXPECT_TRUE(mModel.TakeLog().empty());

    // A right click removes an inner point; the first and the last stay.
    for (int index : {0, 3})
    {
        DraggablePoint& point = editor.GetPoint(index);
        // (13, 13) is the centre of a point's component, in its own coordinates.
        point.mouseDown(MouseEventAt(point, {13.0f, 13.0f}, kRightButton));
        point.mouseUp(MouseEventAt(point, {13.0f, 13.0f}));
        EXPECT_EQ(editor.GetLastActiveIndex(), 3);
    }
    DraggablePoint& inner = editor.GetPoint(1);
    inner.mouseDown(MouseEventAt(inner, {13.0f, 13.0f}, kRightButton));
    inner.mouseUp(MouseEventAt(inner, {13.0f, 13.0f}));
    EXPECT_EQ(editor.GetLastActiveIndex(), 2);
    // The straight segment after the removed point goes, so 1, 0, 2 becomes 1, 2 and the last
    // index falls back to 2.
    EXPECT_FLOAT_EQ(Tension(editor, 0), 1.0f);
    EXPECT_FLOAT_EQ(Tension(editor, 1), 2.0f);
    EXPECT_NEAR(mModel.mParams[30].mValue, 2.0f / 3.0f, 1e-6f);
    EXPECT_TRUE(OneBracketPerParameter(mModel.TakeLog()));
}

// Drag offsets are relative to the grabbed component, so a move is the target minus the grip. Each
// drag starts from where the one before it ended.
TEST_F(MultiPointEnvelopEditorTest, DragsPointsBetweenNeighboursAndHandlesBendTheCurve)
{
    MultiPointEnvelopEditor& editor = BuildEditor();
    // The inner point stops at its neighbour; the last one only moves vertically.
    Drag(editor.GetPoint(1), {13.0f, 13.0f}, {{400.0f, -60.0f}});
    // The drag asks for 387 right and 73 up. From (200, 100) that gives x 587, held at the
    // neighbour's 400, and y 27.
    EXPECT_EQ(editor.GetPoint(1).GetCentre(), juce::Point<int>(400, 27));
    Drag(editor.GetPoint(1), {13.0f, 13.0f}, {{-200.0f, 13.0f}});
    // 213 to the left of 400. The next drag would pass the first breakpoint and stops at its x, 0.
    EXPECT_EQ(editor.GetPoint(1).GetCentreX(), 187);
    Drag(editor.GetPoint(1), {13.0f, 13.0f}, {{-500.0f, 13.0f}});
    EXPECT_EQ(editor.GetPoint(1).GetCentreX(), 0);
    // Puts the point back at x 200, which gives segment 1 the width the handle checks below rely
    // on.
    Drag(editor.GetPoint(1), {13.0f, 13.0f}, {{213.0f, 13.0f}});
    Drag(editor.GetPoint(2), {13.0f, 13.0f}, {{-100.0f, 80.0f}});
    // Only the 67 downwards counts; the 113 to the left is dropped because the last active point
    // has to stay at the right edge.
    EXPECT_EQ(editor.GetPoint(2).GetCentre(), juce::Point<int>(400, 167));
    EXPECT_FLOAT_EQ(ReadPoint(mModel.mParams[12].mData).x, 1.0f);

    // Segment 1 runs from (200, 27) down to (400, 167): dragging its handle past either end
    // gives the steepest bend, written as +-max-tension.
    mModel.TakeLog();
    MultiPointEnvelopEditor::BendableSegment& handle = editor.GetSegment(1);
    ASSERT_TRUE(handle.isVisible());
    // (11, 17) is the handle's centre, so getY() + 17 is the height it marks. Pulled far below, it
    // stops at the second breakpoint's height, 167.
    Drag(handle, {11.0f, 17.0f}, {{11.0f, 500.0f}});
    // The sign tells which end the handle is at, not up or down: the second breakpoint's height
    // gives -10, the first one's gives 10.
    EXPECT_NEAR(mModel.mParams[21].mValue, -10.0f, 1e-4f);
    EXPECT_EQ(handle.getY() + 17, 167);
    const std::vector<std::string> log = mModel.TakeLog();
    EXPECT_TRUE(OneBracketPerParameter(log)) << ::testing::PrintToString(log);
    Drag(handle, {11.0f, 17.0f}, {{11.0f, -500.0f}});
    EXPECT_NEAR(mModel.mParams[21].mValue, 10.0f, 1e-4f);
    // The curve's middle lies on the handle.
    EXPECT_NEAR(editor.CurveY(1, 300.0f), static_cast<float>(handle.getY() + 17), 1.5f)
        << handle.getY();
    // A double click makes the segment straight again and writes the 0.
    handle.mouseDoubleClick(MouseEventAt(handle, {11.0f, 17.0f}));
    EXPECT_FLOAT_EQ(mModel.mParams[21].mValue, 0.0f);
}

// The tension follows where the handle is between its breakpoints' heights: the middle is
// straight, either end the steepest bend; a flat segment keeps its tension.
TEST_F(MultiPointEnvelopEditorTest, TensionFollowsTheHandlesPlace)
{
    MultiPointEnvelopEditor& editor = BuildEditor();
    MultiPointEnvelopEditor::BendableSegment& handle = editor.GetSegment(0);
    // Both breakpoints are at y 100, so there is no height between them to measure the handle
    // against, and nothing is written.
    handle.setTopLeftPosition(handle.getX(), 0);
    mModel.TakeLog();
    editor.SetTensionFromHandle(0);
    EXPECT_TRUE(mModel.TakeLog().empty());
    EXPECT_EQ(Tension(editor, 0), 0.0f);

    // Segment 0 now rises from its first breakpoint to its second.
    Drag(editor.GetPoint(1), {13.0f, 13.0f}, {{13.0f, -60.0f}});
    const int first = editor.GetPoint(0).GetCentreY();
    const int second = editor.GetPoint(1).GetCentreY();
    // The drag lifts the second breakpoint from 100 to 27. With 73 rows between the two, an error
    // of one row in the handle's place changes the tension little.
    ASSERT_GT(first - second, 40);
    struct Case
    {
        int mCentreY;
        float mWritten;
    };
    // The halfway height, 127 / 2, is cut to 63, half a pixel from the true middle, so the written
    // value is close to 0 but not exactly it.
    const Case cases[] = {{(first + second) / 2, 0.0f}, {second, -10.0f}, {first, 10.0f}};
    for (const Case& c : cases)
    {
        // The handle is placed by its top-left corner, 17 above its centre.
        handle.setTopLeftPosition(handle.getX(), c.mCentreY - 17);
        editor.SetTensionFromHandle(0);
        EXPECT_NEAR(mModel.mParams[20].mValue, c.mWritten, 0.3f) << c.mCentreY;
    }
}

// Whoever moves a breakpoint or bends a segment (the host, a preset, the mouse), each shown
// handle's centre lies on its segment's curve at the middle, and a host's change asks for a
// repaint of the curve it moved.
TEST_F(MultiPointEnvelopEditorTest, HandlesStayOnTheCurveWhoeverChangesIt)
{
    MultiPointEnvelopEditor& editor = BuildEditor();
    editor.setVisible(true);
    // The editor takes ownership of the recorder in the next call, so it is not deleted here and
    // the pointer is valid only while the editor keeps it.
    auto* recorder = new RepaintRecorder(editor);
    editor.setCachedComponentImage(recorder);
    // A failed ASSERT_TRUE leaves only this lambda; the loop over the steps goes on. The x
    // tolerance of 0.5 allows for a middle that falls between two pixels.
    const auto expectOnCurve = [&editor](const std::string& after) {
        for (int i = 0; i < editor.GetLastActiveIndex(); ++i)
        {
            const MultiPointEnvelopEditor::BendableSegment& handle = editor.GetSegment(i);
            ASSERT_TRUE(handle.isVisible()) << after << ", segment " << i;
            const juce::Point<int> centre = handle.getPosition() + juce::Point<int>(11, 17);
            const float middle = static_cast<float>(editor.GetPoint(i).GetCentreX() +
                                                    editor.GetPoint(i + 1).GetCentreX()) /
                                 2.0f;
            EXPECT_NEAR(static_cast<float>(centre.x), middle, 0.5f) << after << ", segment " << i;
            EXPECT_NEAR(static_cast<float>(centre.y), editor.CurveY(i, middle), 1.0f)
                << after << ", segment " << i;
        }
    };
    // Each change, with the segment whose curve it moves.
    struct Step
    {
        const char* mName;
        int mSegment;
        std::function<void()> mChange;
    };
    // The steps build on each other and nothing is reset between them, so their order decides
    // which shape each one starts from.
    const Step steps[] = {
        {"the host moving breakpoint 1", 0,
         [&] {
             mModel.mParams[11].mData = PointBytes(0.25f, 0.9f);
             mModel.SetFromHost(11, 0.0f);
         }},
        {"the host bending segment 0", 0, [&] { mModel.SetFromHost(20, 6.0f); }},
        {"the host bending segment 1", 1, [&] { mModel.SetFromHost(21, -8.0f); }},
        {"the host moving the last breakpoint", 1,
         [&] {
             mModel.mParams[12].mData = PointBytes(1.0f, 0.2f);
             mModel.SetFromHost(12, 0.0f);
         }},
        {"a drag of breakpoint 1", 0,
         [&] {
             Drag(editor.GetPoint(1), {13.0f, 13.0f}, {{60.0f, 90.0f}});
         }},
        {"the host bending segment 0 again", 0, [&] { mModel.SetFromHost(20, -3.0f); }},
    };
    for (const Step& step : steps)
    {
        // Recording starts before the change, so a repaint asked for by an earlier step cannot
        // satisfy this one.
        recorder->Start();
        step.mChange();
        expectOnCurve(step.mName);
        // The repaint covers the moved curve (at a quarter of the segment, off the handle).
        const float x0 = static_cast<float>(editor.GetPoint(step.mSegment).GetCentreX());
        const float x1 = static_cast<float>(editor.GetPoint(step.mSegment + 1).GetCentreX());
        const float x = x0 + (x1 - x0) / 4.0f;
        // A 3 x 3 box around the curve, cut to the editor because the curve can touch its edge.
        // After the first step, segment 0 runs from (0, 100) to (100, 20), so the box surrounds
        // about (25, 80).
        const juce::Rectangle<int> curve(static_cast<int>(x) - 1,
                                         static_cast<int>(editor.CurveY(step.mSegment, x)) - 1, 3,
                                         3);
        EXPECT_TRUE(
            recorder->Asked().containsRectangle(curve.getIntersection(editor.getLocalBounds())))
            << step.mName;
    }
    // These images are only written out; nothing compares them.
    for (const float scale : {1.0f, 2.0f})
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/multipoint_host_handles_" +
                     std::to_string(static_cast<int>(scale)) + "x.png",
                 PaintComponent(editor, scale));
}

TEST_F(MultiPointEnvelopEditorTest, WritesNothingWhileMidiLearnIsOn)
{
    mLearnable = true;
    MultiPointEnvelopEditor& editor = BuildEditor();
    // Only the last index is learning, but the click, the handle drag and the point drag would
    // also touch breakpoints and tensions, and none of them may be written.
    editor.FindMidiAssignable(30)->SetLearning(true);
    mModel.TakeLog();
    Click(editor, {100.0f, 50.0f});
    Drag(editor.GetSegment(0), {11.0f, 17.0f}, {{11.0f, 100.0f}});
    Drag(editor.GetPoint(1), {13.0f, 13.0f}, {{13.0f, 60.0f}});
    EXPECT_TRUE(mModel.TakeLog().empty());
    EXPECT_EQ(editor.GetLastActiveIndex(), 2);
}

TEST_F(MultiPointEnvelopEditorTest, CursorCrossesOneDivisionPerSecondAndReadoutsShowTimes)
{
    MultiPointEnvelopEditor& editor = BuildEditor();
    EXPECT_FALSE(editor.isTimerRunning());
    mModel.SetFromHost(40, 1.0f);
    EXPECT_TRUE(editor.isTimerRunning());
    // 400 pixels over 4 s is 100 pixels a second, or 5 a tick, so 20 ticks end at 100.
    for (int tick = 0; tick < 20; ++tick)  // one second of 50 ms ticks
        editor.timerCallback();
    EXPECT_FLOAT_EQ(editor.GetCursorPosition(), 100.0f);
    EXPECT_EQ(Component("Mpe_CursorLabel")->GetText(), "Cursor: 1000 ms");
    mModel.SetFromHost(40, 0.0f);
    EXPECT_FALSE(editor.isTimerRunning());
    // -1 stands for no cursor, which is also the state after stopping.
    EXPECT_FLOAT_EQ(editor.GetCursorPosition(), -1.0f);

    editor.mouseMove(MouseEventAt(editor, {25.0f, 50.0f}));
    EXPECT_EQ(Component("Mpe_XLabel")->GetText(), "Time: 250 ms");
    // The value is the curve's at the mouse's x, not the mouse's own height: the envelope is flat
    // at 0.5, while y 50 would read 0.75. The time is 25 / 400 of 4 s.
    EXPECT_EQ(Component("Mpe_YLabel")->GetText(), "Value: 0.50");
    EXPECT_EQ(MultiPointEnvelopEditor::TimeText(12.0f), "12.000 s");
}

// The helpers a skin's code may call: the cursor bar, the labels found below any container,
// the handles re-placed around a moved point, a point put onto the next one.
TEST_F(MultiPointEnvelopEditorTest, CursorLabelsAndPointHelpers)
{
    MultiPointEnvelopEditor& editor = BuildEditor();
    editor.SetBackgroundColour(juce::Colours::black);
    // Only the cursor is drawn, on a transparent image, so each pixel with some alpha belongs to
    // it.
    auto cursorPixels = [&editor] {
        juce::Image image(juce::Image::ARGB, 400, 200, true);
        juce::Graphics g(image);
        editor.DrawCursor(g);
        return CountPixels(image, image.getBounds(),
                           [](juce::Colour c) { return c.getAlpha() > 0; });
    };
    EXPECT_EQ(cursorPixels(), 0);
    mModel.SetFromHost(40, 1.0f);
    for (int tick = 0; tick < 10; ++tick)
        editor.timerCallback();
    // Ten ticks bring the cursor to x 50, away from both edges, so the whole bar, 4 wide and 200
    // high, is counted.
    EXPECT_EQ(cursorPixels(), 4 * 200);

    ASSERT_NE(editor.GetXLabel(), nullptr);
    // Searching without a container forgets the labels found before, so no stale pointer is left
    // behind.
    editor.FindLabels(nullptr);
    EXPECT_EQ(editor.GetXLabel(), nullptr);
    EXPECT_EQ(editor.GetCursorLabel(), nullptr);
    editor.FindLabels(mRoot.get());
    EXPECT_EQ(editor.GetXLabel(), Component("Mpe_XLabel"));
    EXPECT_EQ(editor.GetYLabel(), Component("Mpe_YLabel"));
    EXPECT_EQ(editor.GetCursorLabel(), Component("Mpe_CursorLabel"));

    // Point 1 raised by hand: the handles on both sides follow once asked to.
    const juce::Point<int> handleBefore = editor.GetSegment(0).getBounds().getCentre();
    // SetCentre moves the point alone; its handles stay behind until UpdateSegmentsAround is
    // called.
    editor.GetPoint(1).SetCentre(editor.GetPoint(1).GetCentreX(), 20);
    editor.UpdateSegmentsAround(1);
    EXPECT_LT(editor.GetSegment(0).getBounds().getCentreY(), handleBefore.y);
    EXPECT_EQ(editor.GetSegment(0).getBounds().getCentreX(),
              (editor.GetPoint(0).GetCentreX() + editor.GetPoint(1).GetCentreX()) / 2);
    editor.MovePointOntoNext(1);
    EXPECT_EQ(editor.GetPoint(1).GetCentreX(), editor.GetPoint(2).GetCentreX());
    EXPECT_EQ(editor.GetPoint(1).GetCentreY(), editor.GetPoint(2).GetCentreY());
    const juce::Point<int> last(editor.GetPoint(3).GetCentreX(), editor.GetPoint(3).GetCentreY());
    // The last slot has no next point, so the call must leave it where it is.
    editor.MovePointOntoNext(3);
    EXPECT_EQ(juce::Point<int>(editor.GetPoint(3).GetCentreX(), editor.GetPoint(3).GetCentreY()),
              last);
}

// A flat envelope at y = 100 on a transparent editor: above the line the four halos of a glow
// 32 pixels wide fall off in four steps; below it the fill fades from 0.6 at the top to 0.05 at
// the bottom. Measured across the line at x = 150, between the grid's lines, at 1x and 2x.
TEST_F(MultiPointEnvelopEditorTest, GlowHasFourHalosAndTheFillFades)
{
    // No background colour is set, so the alpha read below comes from the glow and the fill.
    MultiPointEnvelopEditor& editor = BuildEditor();
    for (float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const juce::Image image = PaintComponent(editor, scale);
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/multipoint_glow_" +
                     std::to_string(static_cast<int>(scale)) + "x.png",
                 image);
        // Sample rows wholly inside each band (bands end at 2, 6.4, 10.4, 12.8 and 16 pixels).
        for (float distance : {4.2f, 8.4f, 11.6f, 14.4f, 19.0f})
        {
            // Rounds to a whole image row inside the band. For 4.2 at 1x this is row 95, covering
            // distances 4 to 5; at 2x it is 95.5, covering 4 to 4.5. Both lie between 2 and 6.4.
            const float top = std::floor((100.0f - distance) * scale) / scale;
            EXPECT_NEAR(AlphaAt(image, scale, 150.0f, top), 255.0f * GlowOpacity(distance, 32.0f),
                        2.0f)
                << distance;
        }
        // The fade spans the editor's full height, not the part below the line. The centre of row
        // 140 gives 0.6 - 0.55 * 0.7025, about 0.21, or an alpha near 54.
        const float fill = 0.6f + (0.05f - 0.6f) * 140.5f / 200.0f;
        EXPECT_NEAR(AlphaAt(image, scale, 150.0f, 140.0f), 255.0f * fill, 3.0f);
        EXPECT_NEAR(AlphaAt(image, scale, 150.0f, 190.0f),
                    255.0f * (0.6f + (0.05f - 0.6f) * 190.5f / 200.0f), 3.0f);
    }
}

TEST_F(MultiPointEnvelopEditorTest, PaintsTheGlowingCurveOverTheGridAtBothScales)
{
    MultiPointEnvelopEditor& editor = BuildEditor();
    // An opaque background makes brightness a usable measure; on a transparent one the colour
    // would not show how strongly a pixel is lit.
    editor.SetBackgroundColour(juce::Colours::black);
    mModel.mParams[11].mData = PointBytes(0.5f, 1.0f);
    mModel.SetFromHost(11, 0.0f);
    for (float scale : {1.0f, 2.0f})
    {
        const juce::Image image = PaintComponent(editor, scale);
        auto at = [&](float x, float y) {
            return image.getPixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
        };
        // The curve rises from (0, 100) to (200, 0): bright on the line, filled below it,
        // dark above it.
        EXPECT_GT(at(100.0f, 50.0f).getBrightness(), 0.5f) << scale;
        // At this height the fill is down to about 0.19, and that share of the segment colour's
        // blue, 255, is about 47, a little above the limit.
        EXPECT_GT(at(100.0f, 150.0f).getBlue(), 40) << scale;
        // At x 30 the line is at y 85, so this point is 65 rows above it, well outside the glow.
        EXPECT_LT(at(30.0f, 20.0f).getBrightness(), 0.3f) << scale;
    }
}

}  // namespace
}  // namespace TarnixTest
