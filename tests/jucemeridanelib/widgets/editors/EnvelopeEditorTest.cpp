/*
 * Builds an envelope editor from a skin fragment over a model of eleven parameters, then drives it
 * with simulated drags and host changes and checks the values written, the points read back and
 * the pixels painted. BuildEditor adds the parameters before it builds the XML, which refers to
 * them by id, and Mouse turns model positions into the mouse positions a drag takes. Odd ids 1 to
 * 9 hold the levels of points 1 to 5 and even ids 2 to 8 the stage lengths, so a point's x is a
 * sum of stages. A test that needs another editor tears the fixture down and sets it up again
 * first.
 */
#include "jucemeridanelib/widgets/editors/EnvelopeEditor.h"

#include "jucemeridanelib/declarativeui/support/XmlFragment.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"

#include <gtest/gtest.h>

namespace TarnixTest {
namespace {

using Meridane::JuceMeridaneLib::EnvelopeEditor;

// Eleven parameters (ids 1..11): points 1 (0, 0.2), 2 (0.5, 1), 3 (1, 0.6), 4 (1.5, 0.6) and
// 5 (2.2, 0), the alternative last time 0.8 and the selector 0. The editor is 430 x 107.
class EnvelopeEditorTest : public WidgetBuilderTest
{
protected:
    // Set mLearnable and mChildren before calling this, since they are read only while the element
    // is put together. `nbParams` must not exceed 11, the length of `values`.
    EnvelopeEditor& BuildEditor(const std::string& attributes = "", int nbParams = 11)
    {
        const float values[] = {0.2f, 0.5f, 1.0f, 0.5f, 0.6f, 0.5f, 0.6f, 0.5f, 0.0f, 0.8f, 0.0f};
        std::string body = R"(<envelopeeditor title="Env" x="0" y="0" w="430" h="107"
                               line-color="FF40C0FF" )" +
                           attributes + ">";
        for (int i = 0; i < nbParams; ++i)
        {
            mModel.AddContinuous(static_cast<ParamId>(i + 1), "E" + std::to_string(i), values[i])
                .mMidiAssignable = mLearnable;
            body += R"(<multiple_params param=")" + std::to_string(i + 1) + R"("/>)";
        }
        EXPECT_TRUE(Build(
            Skin(body + mChildren + "</envelopeeditor>", "", "", R"(x="0" y="0" w="500" h="300")")))
            << LogText();
        EnvelopeEditor* editor = Get<EnvelopeEditor>("Env");
        EXPECT_NE(editor, nullptr);
        return *editor;
    }
    // The mouse position of a model position.
    static juce::Point<float> Mouse(EnvelopeEditor& editor, juce::Point<float> model)
    {
        // The y axis is flipped: kYMax lies on the top edge, so a higher level gives a smaller
        // mouse y. The result stays unrounded, so a drag is not tied to whole pixels.
        return {(model.x - EnvelopeEditor::kXMin) / EnvelopeEditor::kXSpan *
                    static_cast<float>(editor.getWidth()),
                (EnvelopeEditor::kYMax - model.y) / EnvelopeEditor::kYSpan *
                    static_cast<float>(editor.getHeight())};
    }
    float Value(int id) { return mModel.mParams[static_cast<ParamId>(id)].mValue; }
    bool mLearnable = false;
    // Child elements of the editor's element besides its parameters.
    std::string mChildren;
};

// The values read from a list of ids by position, an id naming no parameter reading 0.
TEST_F(EnvelopeEditorTest, InitialValuesReadByPositionAndNoneAsZero)
{
    EnvelopeEditor& editor = BuildEditor();
    using Meridane::JuceMeridaneLib::kNoParamId;
    // The list keeps its eleven places: an id left out instead of replaced would shift the later
    // values onto the wrong points.
    std::vector<ParamId> ids;
    for (ParamId id = 1; id <= 11; ++id)
        ids.push_back(id == 1 || id == 4 ? kNoParamId : id);
    editor.InitValuesFromParams(ids);
    // Level 1 and the length of stage 2 now read 0, so point 1 drops to (0, 0) and point 3 sits at
    // x = 0.5 + 0. Point 5 lands at 0.5 + 0 + 0.5 + 0.2 + 0.5 = 1.7, where 0.2 is the hold before
    // the last stage.
    const juce::Point<float> expected[] = {
        {0.0f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.6f}, {1.0f, 0.6f}, {1.7f, 0.0f}};
    for (int point = 1; point <= 5; ++point)
    {
        EXPECT_NEAR(editor.GetPoint(point).x, expected[point - 1].x, 1e-5f) << point;
        EXPECT_NEAR(editor.GetPoint(point).y, expected[point - 1].y, 1e-5f) << point;
    }
}

// The attribute record: the element's values, or the defaults.
TEST_F(EnvelopeEditorTest, AttributesOrTheirDefaults)
{
    BuildEditor();
    XmlFragment given(R"(<envelopeeditor y5-locked="1" line-color="FF102030"
                          mouse-precision="-3" mouse-precision-finetune="-9"/>)");
    const EnvelopeEditor::Attributes read =
        EnvelopeEditor::GetEnvelopeEditorAttribute(given.Root(), *mBuilder);
    EXPECT_TRUE(read.mY5Locked);
    EXPECT_EQ(read.mLineColour.getARGB(), 0xFF102030u);
    EXPECT_EQ(read.mPrecision, -3);
    EXPECT_EQ(read.mFineTunePrecision, -9);
    XmlFragment empty("<envelopeeditor/>");
    const EnvelopeEditor::Attributes defaults =
        EnvelopeEditor::GetEnvelopeEditorAttribute(empty.Root(), *mBuilder);
    EXPECT_FALSE(defaults.mY5Locked);
    EXPECT_EQ(defaults.mLineColour.getARGB(), 0u);
    // At -1 a normal drag follows the mouse one to one; at -5 a fine drag moves the values a fifth
    // as far. The drag test below relies on both defaults.
    EXPECT_EQ(defaults.mPrecision, -1);
    EXPECT_EQ(defaults.mFineTunePrecision, -5);
}

// The editor reads its own children: a component element among them builds nothing.
TEST_F(EnvelopeEditorTest, ChildElementsAreNotBuiltAsComponents)
{
    mChildren = R"(<label title="EnvInner" x="0" y="0" w="10" h="10"/>)";
    EnvelopeEditor& editor = BuildEditor();
    EXPECT_EQ(Component("EnvInner"), nullptr);
    EXPECT_EQ(editor.FindChildComponent("EnvInner", true, -1), nullptr);
}

TEST_F(EnvelopeEditorTest, RefusesAWrongCountAndAZeroPrecision)
{
    // The elements below name these ids, so the parameters must exist for the count or the
    // precision to be the only thing wrong.
    for (int i = 1; i <= 11; ++i)
        mModel.AddContinuous(static_cast<ParamId>(i), "E");
    std::string ten;
    for (int i = 1; i <= 10; ++i)
        ten += R"(<multiple_params param=")" + std::to_string(i) + R"("/>)";
    const std::string eleven = ten + R"(<multiple_params param="11"/>)";
    const std::string tenElement = R"(<envelopeeditor title="E">)" + ten + "</envelopeeditor>";
    const std::string zeroFine =
        R"(<envelopeeditor title="E" mouse-precision-finetune="0">)" + eleven + "</envelopeeditor>";
    // The cases hold bare pointers into the strings above, which therefore have to be named locals
    // that outlive the check.
    const ErrorCase cases[] = {
        {tenElement.c_str(), "EnvelopeEditor needs 11 parameters, not 10"},
        {zeroFine.c_str(), "EnvelopeEditor: a mouse precision of 0 is not allowed"},
    };
    ExpectBuildErrors(cases);
}

// The value written is the start minus the move divided by the precision, clamped to 0..1. A
// negative precision thus follows the mouse and a positive one goes against it.
TEST_F(EnvelopeEditorTest, DragsFollowThePrecisionsAndClampToTheUnitRange)
{
    struct Case
    {
        const char* mName;
        std::string mAttributes;
        int mPoint;
        juce::Point<float> mMove;  // in model units
        juce::ModifierKeys mModifiers;
        // The two parameters read after the drag. Point 1 has no length of its own, so its case
        // reads id 2, the next stage's length, which must stay at 0.5.
        int mTimeId;
        float mTime;
        int mLevelId;
        float mLevel;
    };
    // Point 2 starts at length 0.5 and level 1. The normal case gives 0.5 + 0.2 = 0.7 and 1 - 0.3
    // = 0.7; the right button and ctrl use the fine precision, giving 0.5 + 0.2 / 5 = 0.54 and 1 -
    // 0.3 / 5 = 0.94. With precision 2 the move is halved and reversed: 0.5 - 0.1 = 0.4 and 1 -
    // 0.1 = 0.9.
    const Case cases[] = {
        {"normal", "", 2, {0.2f, -0.3f}, kLeftButton, 2, 0.7f, 3, 0.7f},
        {"right button", "", 2, {0.2f, -0.3f}, kRightButton, 2, 0.54f, 3, 0.94f},
        {"ctrl", "", 2, {0.2f, -0.3f}, kCtrlLeft, 2, 0.54f, 3, 0.94f},
        {"clamped", "", 3, {-3.0f, -3.0f}, kLeftButton, 4, 0.0f, 5, 0.0f},
        {"clamped high", "", 4, {3.0f, 3.0f}, kLeftButton, 6, 1.0f, 7, 1.0f},
        {"point 1 only vertically", "", 1, {0.5f, 0.3f}, kLeftButton, 2, 0.5f, 1, 0.5f},
        {"y5-locked", R"(y5-locked="1")", 5, {0.1f, 0.3f}, kLeftButton, 8, 0.6f, 9, 0.0f},
        {"point 5 free", "", 5, {0.1f, 0.3f}, kLeftButton, 8, 0.6f, 9, 0.3f},
        {"positive precision",
         R"(mouse-precision="2")",
         2,
         {0.2f, 0.2f},
         kLeftButton,
         2,
         0.4f,
         3,
         0.9f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Each case needs a new model: the last drag changed the values, and BuildEditor adds ids
        // 1 to 11 again.
        TearDown();
        SetUp();
        EnvelopeEditor& editor = BuildEditor(c.mAttributes);
        // Drops what the build logged, so that the log read below holds the drag's entries alone.
        mModel.TakeLog();
        const juce::Point<float> from = editor.GetPoint(c.mPoint);
        Drag(editor, Mouse(editor, from), {Mouse(editor, from + c.mMove)}, c.mModifiers);
        EXPECT_NEAR(Value(c.mTimeId), c.mTime, 2e-3f);
        EXPECT_NEAR(Value(c.mLevelId), c.mLevel, 2e-3f);
        const std::vector<std::string> log = mModel.TakeLog();
        EXPECT_TRUE(OneBracketPerParameter(log)) << ::testing::PrintToString(log);
        // The release must clear the selection; -1 stands for no point.
        EXPECT_EQ(editor.GetSelectedPoint(), -1);
    }
}

TEST_F(EnvelopeEditorTest, PicksWithinATenthOfAUnitAndTiesGoToTheLowerPoint)
{
    EnvelopeEditor& editor = BuildEditor();
    EXPECT_EQ(editor.SelectPointAt(0.5f + 0.099f, 1.0f), 2);
    EXPECT_EQ(editor.SelectPointAt(0.5f + 0.101f, 1.0f), -1);
    mModel.SetFromHost(4, 0.0f);  // stage 2 of length 0 ...
    mModel.SetFromHost(5, 1.0f);  // ... and level 3 = level 2: points 2 and 3 coincide
    EXPECT_EQ(editor.GetPoint(3), editor.GetPoint(2));
    EXPECT_EQ(editor.SelectPointAt(0.5f, 1.0f), 2);
    // The hold lies between points 4 and 5 and belongs to no parameter: at the start, point 5 is
    // at 1.5 + 0.2 + 0.5 = 2.2.
    EXPECT_FLOAT_EQ(editor.GetHoldLength(), 0.2f);

    // A press far from every point writes nothing, nor does its drag or release.
    mModel.TakeLog();
    Drag(editor, Mouse(editor, {3.5f, 0.9f}), {Mouse(editor, {3.0f, 0.1f})});
    EXPECT_TRUE(mModel.TakeLog().empty());
}

TEST_F(EnvelopeEditorTest, ShowsTheAlternativeLastTimeAndWritesNothingWhileLearning)
{
    EnvelopeEditor& editor = BuildEditor();
    EXPECT_NEAR(editor.GetPoint(5).x, 2.2f, 1e-5f);
    // The selector swaps the last length from id 8 (0.5) to id 10 (0.8), so point 5 moves to 1.5 +
    // 0.2 + 0.8 = 2.5.
    mModel.SetFromHost(11, 1.0f);
    EXPECT_NEAR(editor.GetPoint(5).x, 2.5f, 1e-5f);

    TearDown();
    SetUp();
    mLearnable = true;
    EnvelopeEditor& learning = BuildEditor();
    // Only the level of point 2 is learning, yet the drag must write neither that level nor the
    // length in id 2.
    learning.FindMidiAssignable(3)->SetLearning(true);
    mModel.TakeLog();
    const juce::Point<float> from = learning.GetPoint(2);
    Drag(learning, Mouse(learning, from),
         {Mouse(learning, from + juce::Point<float>(0.2f, -0.3f))});
    EXPECT_TRUE(mModel.TakeLog().empty());
}

TEST_F(EnvelopeEditorTest, PaintsTheGlowingLineTheAreaAndThePointsAtBothScales)
{
    EnvelopeEditor& editor = BuildEditor();
    for (float scale : {1.0f, 2.0f})
    {
        juce::Image image = Filled(static_cast<int>(430 * scale), static_cast<int>(107 * scale),
                                   juce::Colours::black);
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            editor.PaintComponent(g);
        }
        // ModelToPixel answers in the editor's own pixels, so the position is multiplied by the
        // scale to find the pixel in the image.
        auto at = [&](juce::Point<float> model) {
            const juce::Point<int> p = editor.ModelToPixel(model);
            return image.getPixelAt(static_cast<int>(static_cast<float>(p.x) * scale),
                                    static_cast<int>(static_cast<float>(p.y) * scale));
        };
        EXPECT_GT(at({0.75f, 0.8f}).getBrightness(), 0.5f) << scale;  // on the line 2-3
        EXPECT_GT(at(editor.GetPoint(4)).getBrightness(), 0.5f) << scale;
        // This position lies under the flat line at 0.6 between points 3 and 4: the fill must
        // leave some blue there but stay much darker than the line.
        const juce::Colour area = at({1.2f, 0.3f});
        EXPECT_GT(area.getBlue(), 0) << scale;
        EXPECT_LT(area.getBrightness(), 0.3f) << scale;
        EXPECT_EQ(at({3.5f, 0.8f}), juce::Colours::black) << scale;  // above the last stage
    }
}

}  // namespace
}  // namespace TarnixTest
