#include "jucemeridanelib/widgets/editors/NoteCurveEditor.h"

#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::NoteCurveEditor;

constexpr ParamId kFirstNote = 1000;
constexpr ParamId kGuiData = 2000;
constexpr ParamId kCurve = 2001;

void PutLe(std::uint32_t bits, std::vector<char>& out, std::size_t at)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<std::size_t>(i)] = static_cast<char>(bits >> (8 * i));
}

void PutLeFloat(float value, std::vector<char>& out, std::size_t at)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    PutLe(bits, out, at);
}

float GetLeFloat(const std::vector<char>& in, std::size_t at)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<std::uint32_t>(
                    static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]))
                << (8 * i);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return value;
}

struct CurvePoint
{
    float mX;
    float mY;
};

// A GUI data block: `count` stored as n, the points in their slots, the tensions after them.
std::vector<char> GuiData(std::uint32_t count, const std::vector<CurvePoint>& points,
                          const std::vector<float>& tensions, std::size_t size = 384)
{
    std::vector<char> block(std::max<std::size_t>(size, 384), 0);
    PutLe(count, block, 0);
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        PutLeFloat(points[i].mX, block, 4 + 4 * i);
        PutLeFloat(points[i].mY, block, 132 + 4 * i);
    }
    for (std::size_t i = 0; i < tensions.size(); ++i)
        PutLeFloat(tensions[i], block, 260 + 4 * i);
    block.resize(size);
    return block;
}

// The curve a GUI data block describes, evaluated at the 128 notes of an editor W x H,
// independently of the editor: the bent segment between the stored centres.
std::vector<float> EvaluateCurve(const std::vector<char>& block, float w, float h)
{
    const std::uint32_t n = static_cast<std::uint32_t>(static_cast<unsigned char>(block[0]));
    std::vector<float> xs;
    std::vector<float> ys;
    std::vector<float> tensions;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        xs.push_back(std::round(GetLeFloat(block, 4 + 4 * i) * w));
        ys.push_back(std::round(GetLeFloat(block, 132 + 4 * i) * h));
        if (i + 1 < n)
            tensions.push_back(GetLeFloat(block, 260 + 4 * i));
    }
    std::vector<float> curve;
    for (int j = 0; j < 128; ++j)
    {
        const float x = std::floor(w * static_cast<float>(j) / 127.0f);
        std::size_t k = 0;
        while (k + 1 < xs.size() && xs[k + 1] <= x)
            ++k;
        float y = ys.back();
        if (k + 1 < xs.size())
        {
            const float s = (x - xs[k]) / (xs[k + 1] - xs[k]);
            const float o = tensions[k];
            y = o == 0.0f
                    ? ys[k] + (ys[k + 1] - ys[k]) * s
                    : ys[k] + (ys[k + 1] - ys[k]) * (std::exp(o * s) - 1.0f) / (std::exp(o) - 1.0f);
        }
        curve.push_back(1.0f - y / h);
    }
    return curve;
}

std::vector<float> CurveTable(const std::vector<char>& bytes)
{
    std::vector<float> table;
    for (std::size_t j = 0; j < bytes.size() / 4; ++j)
        table.push_back(GetLeFloat(bytes, 4 * j));
    return table;
}

// An editor 508 x 200 (note j at x = 4j) over 128 note parameters, the GUI data and the table.
class NoteCurveEditorTest : public WidgetBuilderTest
{
protected:
    std::string Element(int nbParams = 130, const std::string& colours =
                                                R"(bg-color="FF40C0FF" fg-color="FF606060")") const
    {
        std::string body =
            R"(<notecurveeditor title="Notes" x="0" y="0" w="508" h="200" )" + colours + ">";
        for (int i = 0; i < nbParams; ++i)
        {
            const ParamId id = i < 128
                                   ? kFirstNote + static_cast<ParamId>(i)
                                   : (i == 128 ? kGuiData : kCurve + static_cast<ParamId>(i - 129));
            body += R"(<multiple_params param=")" + std::to_string(id) + R"("/>)";
        }
        return body + "</notecurveeditor>";
    }
    void AddParams(std::vector<char> guiData = {})
    {
        for (int i = 0; i < 128; ++i)
            mModel.AddContinuous(kFirstNote + static_cast<ParamId>(i), "N" + std::to_string(i));
        mModel.AddData(kGuiData, "Gui", std::move(guiData));
        mModel.AddData(kCurve, "Curve");
        mModel.AddData(kCurve + 1, "Extra");
    }
    NoteCurveEditor& BuildEditor(std::vector<char> guiData = {})
    {
        AddParams(std::move(guiData));
        EXPECT_TRUE(Build(Skin(Element(), "", "", R"(x="0" y="0" w="600" h="300")"))) << LogText();
        NoteCurveEditor* editor = Get<NoteCurveEditor>("Notes");
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    void ExpectFlatDefault(NoteCurveEditor& editor)
    {
        ASSERT_EQ(editor.GetNbPoints(), 2);
        EXPECT_EQ(editor.PointCentre(0), juce::Point<int>(0, 100));
        EXPECT_EQ(editor.PointCentre(1), juce::Point<int>(508, 100));
        for (float value : editor.MakeCurveTable())
            ASSERT_FLOAT_EQ(value, 0.5f);
    }
};

// A wrong parameter count, and a missing colour, refused as the colour reader refuses it.
TEST_F(NoteCurveEditorTest, RefusesAWrongParameterCountOrAMissingColour)
{
    AddParams();
    const std::string few = Element(129);
    const std::string many = Element(131);
    const std::string noCurveColour = Element(130, R"(fg-color="FF606060")");
    const std::string noGridColour = Element(130, R"(bg-color="FF40C0FF")");
    const char* const colourError =
        "Attribute color empty - should be tested before calling function";
    const ErrorCase cases[] = {{few.c_str(), "Note curve editor - Wrong number of parameters"},
                               {many.c_str(), "Note curve editor - Wrong number of parameters"},
                               {noCurveColour.c_str(), colourError},
                               {noGridColour.c_str(), colourError}};
    ExpectBuildErrors(cases);
}

TEST_F(NoteCurveEditorTest, StartsFlatAndRestoresStoredPoints)
{
    NoteCurveEditor& flat = BuildEditor();
    ExpectFlatDefault(flat);
    EXPECT_EQ(flat.MakeCurveTable().size(), 128u);

    const std::vector<char> stored =
        GuiData(3, {{0.0f, 0.25f}, {0.5f, 0.75f}, {1.0f, 0.5f}}, {2.0f, -3.0f});
    TearDown();
    SetUp();
    NoteCurveEditor& editor = BuildEditor(stored);
    ASSERT_EQ(editor.GetNbPoints(), 3);
    ASSERT_EQ(editor.GetNbSegments(), 2);
    EXPECT_EQ(editor.PointCentre(1), juce::Point<int>(254, 150));
    EXPECT_FLOAT_EQ(editor.GetSegment(1).mTension, -3.0f);
    EXPECT_EQ(editor.MakeGuiData(), stored);
    const std::vector<float> expected = EvaluateCurve(stored, 508.0f, 200.0f);
    const std::vector<float> table = editor.MakeCurveTable();
    for (std::size_t j = 0; j < 128; ++j)
        ASSERT_NEAR(table[j], expected[j], 1e-4f) << j;
}

TEST_F(NoteCurveEditorTest, CorruptedGuiDataGivesTheFlatDefaultAndALogLine)
{
    NoteCurveEditor& editor = BuildEditor();
    const std::vector<CurvePoint> three = {{0.0f, 0.25f}, {0.5f, 0.75f}, {1.0f, 0.5f}};
    struct Case
    {
        const char* mName;
        std::vector<char> mBlock;
    };
    const Case cases[] = {
        {"short", GuiData(3, three, {0.0f, 0.0f}, 383)},
        {"long", GuiData(3, three, {0.0f, 0.0f}, 385)},
        {"n 0", GuiData(0, three, {})},
        {"n 1", GuiData(1, three, {})},
        {"n 33", GuiData(33, three, {})},
        {"NaN", GuiData(3, {{0.0f, 0.25f}, {std::nanf(""), 0.75f}, {1.0f, 0.5f}}, {})},
        {"extra slot", GuiData(2, three, {})},
        {"one point found", GuiData(3, {{0.0f, 0.0f}, {0.5f, 0.75f}, {0.0f, 0.0f}}, {})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::size_t logStart = LogText().size();
        EXPECT_FALSE(editor.ConsumeGuiData(c.mBlock.data(), c.mBlock.size()));
        EXPECT_NE(LogText().find("Note curve editor : corrupted preset data", logStart),
                  std::string::npos);
        ExpectFlatDefault(editor);
    }
    const std::vector<char> good = GuiData(3, three, {1.0f, 0.0f});
    EXPECT_TRUE(editor.ConsumeGuiData(good.data(), good.size()));
    EXPECT_EQ(editor.GetNbPoints(), 3);
}

// A point at the top-left corner is stored as (0, 0), which also marks an empty slot: a curve
// whose first point was dragged to the top comes back as it was saved, not as the flat default.
// Data whose count names more points than its other slots hold restores the points it has.
TEST_F(NoteCurveEditorTest, ACurveStartingAtTheTopComesBackAsSaved)
{
    NoteCurveEditor& drawn = BuildEditor();
    Click(drawn, {254.0f, 150.0f});
    Drag(drawn.GetPoint(0), {30.0f, 30.0f}, {{30.0f, -200.0f}});
    Drag(drawn.GetPoint(2), {30.0f, 30.0f}, {{30.0f, 70.0f}});
    ASSERT_EQ(drawn.PointCentre(0), juce::Point<int>(0, 0));
    const std::vector<char> saved = mModel.mParams[kGuiData].mData;
    const std::vector<char> table = mModel.mParams[kCurve].mData;
    ASSERT_EQ(saved, drawn.MakeGuiData());
    ASSERT_EQ(GetLeFloat(saved, 4), 0.0f);
    ASSERT_EQ(GetLeFloat(saved, 132), 0.0f);

    TearDown();
    SetUp();
    NoteCurveEditor& reloaded = BuildEditor(saved);
    EXPECT_FALSE(Logged("Note curve editor : corrupted preset data"));
    ASSERT_EQ(reloaded.GetNbPoints(), 3);
    EXPECT_EQ(reloaded.PointCentre(0), juce::Point<int>(0, 0));
    EXPECT_EQ(reloaded.MakeGuiData(), saved);
    const std::vector<float> expected = CurveTable(table);
    const std::vector<float> restored = reloaded.MakeCurveTable();
    for (std::size_t j = 0; j < 128; ++j)
        ASSERT_NEAR(restored[j], expected[j], 1e-6f) << j;

    struct Case
    {
        const char* mName;
        std::vector<char> mBlock;
        std::vector<juce::Point<int>> mCentres;
        std::vector<float> mTensions;
    };
    const Case cases[] = {
        {"two points in the corner",
         GuiData(4, {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 0.5f}}, {0.0f, 1.0f, 2.0f}),
         {{0, 0}, {0, 0}, {254, 50}, {508, 100}},
         {0.0f, 1.0f, 2.0f}},
        {"count above the points found",
         GuiData(4, {{0.0f, 0.25f}, {0.5f, 0.75f}, {1.0f, 0.5f}}, {2.0f, -3.0f, 5.0f}),
         {{0, 50}, {254, 150}, {508, 100}},
         {2.0f, -3.0f}},
        {"an inner point in the corner",
         GuiData(4, {{0.0f, 0.25f}, {0.0f, 0.0f}, {0.5f, 0.75f}, {1.0f, 0.5f}},
                 {2.0f, 4.0f, -3.0f}),
         {{0, 50}, {0, 0}, {254, 150}, {508, 100}},
         {2.0f, 4.0f, -3.0f}},
        {"an empty slot between points",
         GuiData(4, {{0.0f, 0.25f}, {0.5f, 0.75f}, {0.0f, 0.0f}, {1.0f, 0.5f}},
                 {2.0f, 4.0f, -3.0f}),
         {{0, 50}, {254, 150}, {508, 100}},
         {2.0f, 4.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const std::size_t logStart = LogText().size();
        EXPECT_TRUE(reloaded.ConsumeGuiData(c.mBlock.data(), c.mBlock.size()));
        EXPECT_EQ(LogText().find("corrupted", logStart), std::string::npos);
        ASSERT_EQ(reloaded.GetNbPoints(), static_cast<int>(c.mCentres.size()));
        ASSERT_EQ(reloaded.GetNbSegments(), reloaded.GetNbPoints() - 1);
        for (int i = 0; i < reloaded.GetNbPoints(); ++i)
            EXPECT_EQ(reloaded.PointCentre(i), c.mCentres[static_cast<std::size_t>(i)]) << i;
        for (int i = 0; i < reloaded.GetNbSegments(); ++i)
            EXPECT_FLOAT_EQ(reloaded.GetSegment(i).mTension,
                            c.mTensions[static_cast<std::size_t>(i)])
                << i;
    }
}

TEST_F(NoteCurveEditorTest, EditsWriteTheGuiDataAndTheDrawnCurveTable)
{
    NoteCurveEditor& editor = BuildEditor();
    mModel.TakeLog();
    Click(editor, {127.0f, 40.0f});
    Click(editor, {381.0f, 170.0f});
    ASSERT_EQ(editor.GetNbPoints(), 4);
    // Move the second point and bend the segment after it.
    NoteCurveEditor::DraggablePoint& point = editor.GetPoint(1);
    Drag(point, {30.0f, 30.0f}, {{50.0f, 10.0f}});
    EXPECT_EQ(editor.PointCentre(1), juce::Point<int>(147, 20));
    NoteCurveEditor::BendableSegment& handle = editor.GetSegment(1);
    Drag(handle, {5.0f, 15.0f}, {{5.0f, 45.0f}});
    EXPECT_NE(handle.mTension, 0.0f);
    // The first point moves only vertically.
    Drag(editor.GetPoint(0), {30.0f, 30.0f}, {{90.0f, -20.0f}});
    EXPECT_EQ(editor.PointCentre(0), juce::Point<int>(0, 50));

    const std::vector<char> stored = mModel.mParams[kGuiData].mData;
    ASSERT_EQ(stored.size(), 384u);
    EXPECT_EQ(stored, editor.MakeGuiData());
    const std::vector<char> tableBytes = mModel.mParams[kCurve].mData;
    ASSERT_EQ(tableBytes.size(), 512u);
    const std::vector<float> table = CurveTable(tableBytes);
    const std::vector<float> expected = EvaluateCurve(stored, 508.0f, 200.0f);
    for (std::size_t j = 0; j < 128; ++j)
        ASSERT_NEAR(table[j], expected[j], 1e-4f) << j;
    // Data values only: no edit bracket.
    for (const std::string& line : mModel.TakeLog())
        EXPECT_EQ(line.rfind("data ", 0), 0u) << line;

    // A right press removes an inner point and frees it at once; the preset restores what was
    // stored.
    NoteCurveEditor::DraggablePoint& inner = editor.GetPoint(2);
    const juce::Component::SafePointer<juce::Component> removed(&inner);
    inner.mouseDown(MouseEventAt(inner, {30.0f, 30.0f}, kRightButton));
    EXPECT_EQ(removed.getComponent(), nullptr);
    EXPECT_EQ(editor.getNumChildComponents(), editor.GetNbPoints() + editor.GetNbSegments());
    EXPECT_EQ(editor.GetNbPoints(), 3);
    EXPECT_EQ(mModel.mParams[kGuiData].mData[0], 3);
    mModel.mParams[kGuiData].mData = stored;
    mModel.SetFromHost(kGuiData, 0.0f);
    EXPECT_EQ(editor.GetNbPoints(), 4);
    EXPECT_EQ(editor.MakeGuiData(), stored);
}

// A segment's tension follows its handle's place between its points' heights, written only
// when asked; removing a segment's handle leaves the points and renumbers the handles after it.
TEST_F(NoteCurveEditorTest, TensionFromTheHandleAndRemovedSegments)
{
    NoteCurveEditor& editor = BuildEditor();
    NoteCurveEditor::BendableSegment& flat = editor.GetSegment(0);
    flat.setTopLeftPosition(flat.getX(), 0);
    mModel.TakeLog();
    editor.SetTensionFromHandle(0, true);
    EXPECT_EQ(flat.mTension, 0.0f);
    EXPECT_TRUE(mModel.TakeLog().empty());

    // Segment 0 now runs from (0, 100) up to (127, 40).
    Click(editor, {127.0f, 40.0f});
    ASSERT_EQ(editor.GetNbSegments(), 2);
    NoteCurveEditor::BendableSegment& handle = editor.GetSegment(0);
    const int half = handle.getHeight() / 2;
    mModel.TakeLog();
    handle.setTopLeftPosition(handle.getX(), 40 - half);
    editor.SetTensionFromHandle(0, false);
    EXPECT_NEAR(handle.mTension, -9.19024f, 1e-3f);
    EXPECT_TRUE(mModel.TakeLog().empty());
    handle.setTopLeftPosition(handle.getX(), 100 - half);
    editor.SetTensionFromHandle(0, true);
    EXPECT_NEAR(handle.mTension, 9.19024f, 1e-3f);
    EXPECT_EQ(mModel.mParams[kGuiData].mData, editor.MakeGuiData());
    EXPECT_FALSE(mModel.mParams[kCurve].mData.empty());

    NoteCurveEditor::BendableSegment* second = &editor.GetSegment(1);
    editor.RemoveSegment(5);
    EXPECT_EQ(editor.GetNbSegments(), 2);
    editor.RemoveSegment(0);
    ASSERT_EQ(editor.GetNbSegments(), 1);
    EXPECT_EQ(&editor.GetSegment(0), second);
    EXPECT_EQ(second->mIndex, 0);
    EXPECT_EQ(editor.GetNbPoints(), 3);
    EXPECT_EQ(editor.getNumChildComponents(), editor.GetNbPoints() + editor.GetNbSegments());
}

// A resize keeps every point on its note and at its value: horizontal positions follow the
// width, vertical ones the height, so a wider window does not move a point to another note and
// the next edit writes the same curve.
TEST_F(NoteCurveEditorTest, ResizeKeepsEachPointOnItsNote)
{
    const std::vector<char> stored =
        GuiData(3, {{0.0f, 0.25f}, {0.5f, 0.75f}, {1.0f, 0.5f}}, {2.0f, -3.0f});
    NoteCurveEditor& editor = BuildEditor(stored);
    struct Case
    {
        int mWidth;
        int mHeight;
        juce::Point<int> mInner;
    };
    const Case cases[] = {
        {1016, 200, {508, 150}},  // wider only: the point stays on note 64
        {1016, 400, {508, 300}},  // both doubled
        {508, 400, {254, 300}},   // narrower again, taller
        {508, 200, {254, 150}},   // back to the start
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mWidth) + " x " + std::to_string(c.mHeight));
        editor.setSize(c.mWidth, c.mHeight);
        EXPECT_EQ(editor.PointCentre(0), juce::Point<int>(0, c.mHeight / 4));
        EXPECT_EQ(editor.PointCentre(1), c.mInner);
        EXPECT_EQ(editor.PointCentre(2), juce::Point<int>(c.mWidth, c.mHeight / 2));
    }
    EXPECT_EQ(editor.MakeGuiData(), stored);
}

TEST_F(NoteCurveEditorTest, HoldsAtMostThirtyTwoPointsAndWritesNothingWhileLearning)
{
    NoteCurveEditor& editor = BuildEditor();
    for (int i = 1; i <= 40; ++i)
        Click(editor, {static_cast<float>(i * 12), 50.0f});
    EXPECT_EQ(editor.GetNbPoints(), 32);
    EXPECT_EQ(editor.GetNbSegments(), 31);

    TearDown();
    SetUp();
    AddParams();
    mModel.mParams[kGuiData].mMidiAssignable = true;
    ASSERT_TRUE(Build(Skin(Element(), "", "", R"(x="0" y="0" w="600" h="300")")));
    NoteCurveEditor& learning = *Get<NoteCurveEditor>("Notes");
    learning.FindMidiAssignable(kGuiData)->SetLearning(true);
    mModel.TakeLog();
    Click(learning, {100.0f, 50.0f});
    Drag(learning.GetPoint(1), {30.0f, 30.0f}, {{30.0f, 80.0f}});
    EXPECT_TRUE(mModel.TakeLog().empty());
    EXPECT_EQ(learning.GetNbPoints(), 2);
}

TEST_F(NoteCurveEditorTest, NoteBarsFadeOverTwentyTicks)
{
    NoteCurveEditor& editor = BuildEditor();
    mModel.SetFromHost(kFirstNote + 60, 1.0f);
    EXPECT_EQ(editor.GetNoteFade(60), 20);
    EXPECT_EQ(editor.GetNoteHeight(60), 200);
    EXPECT_TRUE(editor.isTimerRunning());
    mModel.SetFromHost(kFirstNote + 61, 0.5f);  // truncated: a bar of height 0
    EXPECT_EQ(editor.GetNoteHeight(61), 0);
    mModel.SetFromHost(kFirstNote + 60, 0.0f);  // back to 0: the bar keeps fading
    EXPECT_EQ(editor.GetNoteFade(60), 20);
    for (int tick = 0; tick < 19; ++tick)
        editor.timerCallback();
    EXPECT_EQ(editor.GetNoteFade(60), 1);
    EXPECT_TRUE(editor.isTimerRunning());
    editor.timerCallback();
    EXPECT_EQ(editor.GetNoteFade(60), 0);
    EXPECT_FALSE(editor.isTimerRunning());
}

// The flat default curve at y = 100 (height 200): the column glow lights the rows next to the
// line, and the look-and-feel's glow 14 pixels wide falls off in four halos, measured across the
// line at x = 72 (between octave lines) at 1x and 2x. A paint with nothing changed draws none
// of the glow again; a drag step draws it again.
TEST_F(NoteCurveEditorTest, ColumnGlowAndFourHalos)
{
    NoteCurveEditor& editor = BuildEditor();
    for (float scale : {1.0f, 2.0f})
    {
        SCOPED_TRACE(scale);
        const juce::Image image = PaintComponent(editor, scale);
        WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/notecurve_glow_" +
                     std::to_string(static_cast<int>(scale)) + "x.png",
                 image);
        // The line's rows are opaque (its core and its columns); the row after them is lit by
        // the four halos alone (a column's pixels two rows away from the line have no opacity).
        EXPECT_EQ(AlphaAt(image, scale, 72.0f, 99.0f), 255);
        EXPECT_EQ(AlphaAt(image, scale, 72.0f, 100.0f), 255);
        EXPECT_NEAR(AlphaAt(image, scale, 72.0f, 98.0f), 255.0f * GlowOpacity(1.5f, 14.0f), 2.0f);
        // Bands end at 1, 2.8, 4.55, 5.6 and 7 pixels.
        for (float distance : {3.5f, 6.5f, 9.5f})
        {
            EXPECT_NEAR(AlphaAt(image, scale, 72.0f, std::floor(100.0f - distance)),
                        255.0f * GlowOpacity(distance, 14.0f), 2.0f)
                << distance;
        }
        if (scale == 2.0f)
        {
            for (float distance : {2.25f, 5.25f})
            {
                EXPECT_NEAR(AlphaAt(image, scale, 72.0f, 100.0f - distance),
                            255.0f * GlowOpacity(distance, 14.0f), 2.0f)
                    << distance;
            }
        }
    }
    const int renders = editor.GetGlowRenders();
    PaintComponent(editor, 2.0f);
    EXPECT_EQ(editor.GetGlowRenders(), renders);
    Drag(editor.GetPoint(1), {30.0f, 30.0f}, {{30.0f, 60.0f}});
    PaintComponent(editor, 2.0f);
    EXPECT_EQ(editor.GetGlowRenders(), renders + 1);
}

TEST_F(NoteCurveEditorTest, PaintsTheCurveAndABarAtBothScales)
{
    const std::vector<char> stored =
        GuiData(3, {{0.0f, 0.8f}, {0.5f, 0.2f}, {1.0f, 0.8f}}, {0.0f, 0.0f});
    NoteCurveEditor& editor = BuildEditor(stored);
    mModel.SetFromHost(kFirstNote + 96, 1.0f);
    const juce::Colour curve(0xFF40C0FFu);
    for (float scale : {1.0f, 2.0f})
    {
        juce::Image image = Filled(static_cast<int>(508 * scale), static_cast<int>(200 * scale),
                                   juce::Colours::black);
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            editor.PaintComponent(g);
        }
        auto at = [&](int x, int y) {
            return image.getPixelAt(static_cast<int>(static_cast<float>(x) * scale),
                                    static_cast<int>(static_cast<float>(y) * scale));
        };
        // On the rising line from (0, 160) to (254, 40), its middle at (127, 100).
        EXPECT_TRUE(ColourNear(at(127, 100), curve, 60)) << scale;
        // The bar of note 96 at x = 384, under the line.
        EXPECT_GT(at(384, 190).getBlue(), 60) << scale;
        EXPECT_LT(at(60, 20).getBrightness(), 0.1f) << scale;
    }
}

}  // namespace
}  // namespace TarnixTest
