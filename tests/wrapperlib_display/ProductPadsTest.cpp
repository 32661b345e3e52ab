// The product's bundle with its editor open in the headless host's window: the vocal filter's
// pad and its vowel pins dragged, and a motion curve drawn on, with xdotool as a person does;
// the controller's edits sent on to the processor as a host does, and the processor's values
// read back through its component state.
#include "ProductEditorFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

// The pages' section at (8, 600) at 1x; the vocal filter's tab is the fourth of 136 pixels after
// an 8-pixel margin, its pad 56 x 4 grid units into the page, 40 x 19 units (320 x 152), its
// pins 2 units (16 pixels) square.
constexpr int kVocalTabX = 8 + 8 + 3 * 136 + 68;
constexpr int kVocalTabY = 600 + 12;
constexpr int kPadX = 8 + 56 * 8;
constexpr int kPadY = 600 + 4 * 8;
constexpr int kPadWidth = 40 * 8;
constexpr int kPadHeight = 19 * 8;
constexpr int kPin = 16;
// The motion recorder's tab is the second; its first curve's editor lies 10 x 20.5 grid units
// into the page, 272 x 24.
constexpr int kMotionTabX = 8 + 8 + 136 + 68;
constexpr int kCurveX = 8 + 10 * 8;
constexpr int kCurveY = 600 + 20 * 8 + 4;
constexpr int kCurveWidth = 288 - 2 * 8;
constexpr int kCurveHeight = 3 * 8;

class ProductPadsTest : public ProductEditorTest
{
protected:
    // The processor's data parameters, read back through the component state.
    std::map<std::string, std::string> StateData()
    {
        std::vector<char> state;
        EXPECT_TRUE(mPlugin.GetComponentState(state));
        std::istringstream stream(std::string(state.begin(), state.end()));
        Meridane::JuceMeridaneLib::PresetData preset;
        Meridane::JuceMeridaneLib::PresetData::LoadFromStream(preset, stream);
        return preset.dataParams;
    }
};

TEST_F(ProductEditorTest, TheVocalPadAndAVowelPinDraggedReachTheProcessor)
{
    const int xErrors = EditorWindow::GetXErrorCount();
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    Click(window, kVocalTabX, kVocalTabY);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-vocal-page.png")));
    const std::map<std::string, float> before = StateValues();

    // The pad: pressed at its centre and dragged 40 right and 24 down, inside the circle. The
    // listener stands where the mouse left it (y = 1 at the top).
    std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    const juce::Point<int> centre(kPadX + kPadWidth / 2, kPadY + kPadHeight / 2);
    ASSERT_TRUE(Gesture(window, {centre, centre + juce::Point<int>(20, 12),
                                 centre + juce::Point<int>(40, 24)}));
    EXPECT_TRUE(WaitForEdit(window, edits, [](const RecordingComponentHandler::Edit& edit) {
        return edit.mKind == 'e';
    })) << "the drag did not end";
    ForwardEdits(edits);
    std::map<std::string, float> values = StateValues();
    EXPECT_NEAR(200.0f / kPadWidth, values.at("FORMANT_LISTENER_X"), 0.005f);
    EXPECT_NEAR(1.0f - 100.0f / kPadHeight, values.at("FORMANT_LISTENER_Y"), 0.005f);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-vocal-pad-dragged.png")));

    // The pin of vowel A, found where its values place it, dragged 20 pixels towards the
    // middle across and 10 up or down: it moves by the mouse's offset, and no other vowel does.
    const float ax = values.at("FORMANT_A_X");
    const float ay = values.at("FORMANT_A_Y");
    const int left = static_cast<int>(static_cast<float>(kPadWidth - kPin) * ax);
    const int top =
        kPadHeight - static_cast<int>(static_cast<float>(kPadHeight - kPin) * ay) - kPin;
    const juce::Point<int> pin(kPadX + left + kPin / 2, kPadY + top + kPin / 2);
    const int dx = ax > 0.5f ? -20 : 20;
    const int dy = ay > 0.5f ? 10 : -10;
    edits = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(Gesture(window, {pin, pin + juce::Point<int>(dx / 2, dy / 2),
                                 pin + juce::Point<int>(dx, dy)}));
    EXPECT_TRUE(WaitForEdit(window, edits, [](const RecordingComponentHandler::Edit& edit) {
        return edit.mKind == 'e';
    })) << "the drag did not end";
    ForwardEdits(edits);
    const std::map<std::string, float> moved = StateValues();
    EXPECT_NEAR(ax + static_cast<float>(dx) / (kPadWidth - kPin), moved.at("FORMANT_A_X"),
                1.5f / (kPadWidth - kPin));
    EXPECT_NEAR(ay - static_cast<float>(dy) / (kPadHeight - kPin), moved.at("FORMANT_A_Y"),
                1.5f / (kPadHeight - kPin));
    for (const char* vowel : {"E", "I", "O", "U"})
        for (const char* axis : {"_X", "_Y"})
        {
            const std::string name = std::string("FORMANT_") + vowel + axis;
            EXPECT_FLOAT_EQ(before.at(name), moved.at(name)) << name;
        }
    EXPECT_FLOAT_EQ(values.at("FORMANT_LISTENER_X"), moved.at("FORMANT_LISTENER_X"));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-vocal-pin-dragged.png")));

    CloseEditor(window, view);
    EXPECT_EQ(xErrors, EditorWindow::GetXErrorCount());
}

// The first motion curve, drawn on with the pencil across its editor: the curve the processor
// holds changes, and the controller's copy is the processor's.
TEST_F(ProductPadsTest, AMotionCurveDrawnOnReachesTheProcessor)
{
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    Click(window, kMotionTabX, kVocalTabY);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    const std::map<std::string, std::string> before = StateData();
    ASSERT_EQ(1u, before.count("COURBE1_RECORDER"));

    const std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    std::vector<juce::Point<int>> stroke;
    for (int step = 0; step <= 8; ++step)
        stroke.emplace_back(kCurveX + 20 + step * (kCurveWidth - 40) / 8,
                            kCurveY + (step % 2 == 0 ? 4 : kCurveHeight - 4));
    ASSERT_TRUE(Gesture(window, stroke));
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    ForwardEdits(edits);
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-motion-curve-drawn.png")));
    const std::map<std::string, std::string> after = StateData();
    ASSERT_EQ(1u, after.count("COURBE1_RECORDER"));
    EXPECT_NE(before.at("COURBE1_RECORDER"), after.at("COURBE1_RECORDER"));
    EXPECT_EQ(before.at("COURBE2_RECORDER"), after.at("COURBE2_RECORDER"));

    CloseEditor(window, view);
}

}  // namespace
