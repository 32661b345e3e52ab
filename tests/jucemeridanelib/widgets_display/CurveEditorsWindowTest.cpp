// The velocity curve editor and the curve editor in a real window, driven from outside the
// process (xdotool) as a person would: a pin dragged up and past its neighbour stops before it,
// in one gesture, and the hidden pin beside it follows; after an exponential stroke, a vertical
// drag reshapes it. The velocity editor's picture goes to build/screenshots/.

#include "jucemeridanelib/widgets/editors/BasicCurveEditor.h"
#include "jucemeridanelib/widgets/editors/CurveEditor.h"
#include "jucemeridanelib/widgets/pads/XYParameterPin.h"

#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/widgets/support/EditorTestSupport.h"
#include "jucemeridanelib/widgets/support/XdotoolSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace TarnixTest {
namespace {

using namespace Meridane::JuceMeridaneLib;

class CurveEditorsWindowTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        ASSERT_EQ(0, std::system("command -v xdotool > /dev/null")) << "xdotool is not installed";
    }
    void TearDown() override
    {
        if (mRoot != nullptr)
            mRoot->removeFromDesktop();
        WidgetBuilderTest::TearDown();
    }
    // The skin's root is 400 x 300: at that size its children keep the sizes they were built
    // with.
    void Show()
    {
        mRoot->setBounds(0, 0, 400, 300);
        mRoot->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        mRoot->setVisible(true);
        DispatchFor(300);
    }
    juce::String At(const std::string& title, juce::Point<int> offset = {}) const
    {
        return ScreenPosition(*Component(title), offset);
    }
    // A press at `from`, moves through `to`, a release at the last one.
    void DragWithTheMouse(const juce::String& from, const std::vector<juce::String>& to)
    {
        juce::String words = "mousemove " + from + " sleep 0.1 mousedown 1 sleep 0.1";
        for (const juce::String& at : to)
            words += " mousemove " + at + " sleep 0.1";
        RunXdotool(words + " mouseup 1 sleep 0.1");
    }
    float Value(int id) { return mModel.mParams[static_cast<ParamId>(id)].mValue; }
};

TEST_F(CurveEditorsWindowTest, APinDraggedWithTheMouseStopsBeforeItsNeighbour)
{
    std::string body = R"(<velocitycurveeditor title="Curve" x="0" y="0" w="400" h="200"
        fg-color="FF40C0FF" bg-color="FF181C22" seqxaxisconstraint="1" firstxaxisfixed="1"
        lastxaxisfixed="1" gap-size="8">)";
    for (int i = 0; i < 128; ++i)
    {
        mModel.AddContinuous(static_cast<ParamId>(100 + i), "Velocity", 0.0f);
        body += R"(<multiple_params param=")" + std::to_string(100 + i) + R"("/>)";
    }
    const float xs[] = {0.0f, 0.3f, 0.3f, 0.7f, 1.0f};
    const float ys[] = {0.0f, 0.2f, 0.2f, 0.6f, 1.0f};
    for (int i = 0; i < 5; ++i)
    {
        mModel.AddContinuous(static_cast<ParamId>(2 * i + 1), "X", xs[i]);
        mModel.AddContinuous(static_cast<ParamId>(2 * i + 2), "Y", ys[i]);
        body += R"(<xyparameterpin title="Pin)" + std::to_string(i) +
                R"(" x="0" y="0" w="14" h="14" bg-color="FFE6E8EB"><multiple_params param=")" +
                std::to_string(2 * i + 1) + R"("/><multiple_params param=")" +
                std::to_string(2 * i + 2) + R"("/></xyparameterpin>)";
    }
    BuildOrFail(body + "</velocitycurveeditor>");
    auto* editor = Get<VelocityCurveEditor>("Curve");
    ASSERT_NE(editor, nullptr);
    // Pin 2 is no point of the curve: it rides on pin 1.
    Get<XYParameterPin>("Pin2")->setVisible(false);
    editor->UpdatePinConstraints();
    Show();
    editor->SetEdited(false);
    mModel.TakeLog();

    DragWithTheMouse(At("Pin1"),
                     {At("Pin1", {0, -40}), At("Pin1", {150, -80}), At("Pin1", {300, -80})});
    auto* pin1 = Get<XYParameterPin>("Pin1");
    auto* pin3 = Get<XYParameterPin>("Pin3");
    EXPECT_EQ(pin1->getX(), pin3->getX() - 1);
    EXPECT_NEAR(Value(4), 0.2f + 80.0f / 186.0f, 0.02f);
    EXPECT_FLOAT_EQ(Value(5), Value(3));
    EXPECT_FLOAT_EQ(Value(6), Value(4));
    const auto counts = CountGestures(mModel.TakeLog());
    for (int id : {3, 4, 5, 6})
    {
        ASSERT_EQ(counts.count(id), 1u) << id;
        EXPECT_EQ(counts.at(id).mBegins, 1) << id;
        EXPECT_EQ(counts.at(id).mEnds, 1) << id;
        EXPECT_TRUE(counts.at(id).mOrdered) << id;
    }
    EXPECT_TRUE(editor->GetEdited());

    // A velocity played: its line shows on the curve.
    mModel.SetFromHost(160, 0.5f);
    const juce::Image picture = PaintComponent(*editor);
    const int x = static_cast<int>((400.0f - 14.0f) * 0.5f + 7.0f);
    EXPECT_GT(picture.getPixelAt(x, 195).getBrightness(),
              picture.getPixelAt(x + 30, 195).getBrightness());
    WritePng(std::string(TARNIX_BINARY_DIR) + "/screenshots/velocity_curve_editor.png", picture);
}

TEST_F(CurveEditorsWindowTest, AVerticalDragAfterAnExponentialReshapesIt)
{
    const std::vector<float> flat(64, -0.5f);
    std::vector<char> bytes(flat.size() * sizeof(float));
    std::memcpy(bytes.data(), flat.data(), bytes.size());
    mModel.AddData(1, "Curve", bytes);
    BuildOrFail(R"(<curve-editor title="Curve" x="0" y="0" w="400" h="200" color="FFB39DFF"
                   bg-color="FF181C22"><multiple_params param="1" title="Curve"/></curve-editor>)");
    auto* editor = Get<CurveEditor>("Curve");
    ASSERT_NE(editor, nullptr);
    Show();
    editor->CallSlot<void(int)>("SetActive", static_cast<int>(CurveEditor::kExponential));
    DragWithTheMouse(At("Curve", {-199, 50}),
                     {At("Curve", {-100, 0}), At("Curve", {0, -50}), At("Curve", {199, -90})});
    ASSERT_EQ(editor->GetTool(), CurveEditor::kCurvature);
    const float before = editor->GetCurvature();
    DragWithTheMouse(At("Curve", {0, 0}), {At("Curve", {0, 40}), At("Curve", {0, 99})});
    EXPECT_LT(editor->GetCurvature(), before);
    EXPECT_LT(editor->GetCurvature(), 0.2f);
    EXPECT_EQ(editor->GetTool(), CurveEditor::kCurvature);
}

}  // namespace
}  // namespace TarnixTest
