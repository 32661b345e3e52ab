// The product's bundle, Tarnix3.vst3, with its editor open in the headless host's window, as a
// user meets it: the product skin on screen, the host's automation moving a knob, and a mouse
// drag on that knob (xdotool) reaching the processor through the host. Every test starts from
// an empty user data folder.
#include "EditorHost.h"
#include "HostedBundleTest.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/Preset/PresetData.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

// The red veil over a GUI that did not build: red well above green and blue.
bool IsFailedOverlay(std::uint32_t rgb)
{
    const std::uint32_t red = (rgb >> 16) & 0xFFu;
    return red > 2 * (((rgb >> 8) & 0xFFu) + (rgb & 0xFFu)) + 16;
}

class ProductEditorTest : public HostedBundleTest
{
protected:
    ProductEditorTest() : HostedBundleTest(TARNIX_PRODUCT_BUNDLE) {}

    // The host parameter whose title is `title`.
    bool FindParameter(const std::string& title, ParamID& id)
    {
        IEditController* controller = mPlugin.GetController();
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            controller->getParameterInfo(i, info);
            std::string text;
            for (const char16 c : info.title)
            {
                if (c == 0)
                    break;
                text += static_cast<char>(c);
            }
            if (text == title)
            {
                id = info.id;
                return true;
            }
        }
        return false;
    }

    // The processor's values, read back through the component state.
    std::map<std::string, float> StateValues()
    {
        std::vector<char> state;
        EXPECT_TRUE(mPlugin.GetComponentState(state));
        std::istringstream stream(std::string(state.begin(), state.end()));
        Meridane::JuceMeridaneLib::PresetData preset;
        Meridane::JuceMeridaneLib::PresetData::LoadFromStream(preset, stream);
        return preset.values;
    }

    // A host's automation of one parameter: to the controller, and to the processor in a block.
    void Automate(ParamID id, ParamValue value)
    {
        mPlugin.GetController()->setParamNormalized(id, value);
        std::vector<float> left(256);
        std::vector<float> right(256);
        float* outputs[2] = {left.data(), right.data()};
        ASSERT_EQ(kResultOk, mPlugin.Process(256, outputs, {}, {{id, 0, value}}));
    }

    // What the controller told the host since `from`, sent on to the processor as a host does.
    void ForwardEdits(std::size_t from)
    {
        std::vector<HostedPlugin::ParameterChange> changes;
        const std::vector<RecordingComponentHandler::Edit> edits =
            mPlugin.GetComponentHandler().Edits();
        for (std::size_t i = from; i < edits.size(); ++i)
            if (edits[i].mKind == 'p')
                changes.push_back({edits[i].mId, 0, edits[i].mValue});
        std::vector<float> left(256);
        std::vector<float> right(256);
        float* outputs[2] = {left.data(), right.data()};
        ASSERT_EQ(kResultOk, mPlugin.Process(256, outputs, {}, changes));
    }

    // The box of the pixels that differ between two pictures of one size (empty when none).
    static juce::Rectangle<int> Changed(const juce::Image& before, const juce::Image& after)
    {
        const juce::Image::BitmapData first(before, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData second(after, juce::Image::BitmapData::readOnly);
        juce::Rectangle<int> box;
        for (int y = 0; y < first.height; ++y)
            for (int x = 0; x < first.width; ++x)
                if (std::memcmp(first.getPixelPointer(x, y), second.getPixelPointer(x, y),
                                static_cast<std::size_t>(first.pixelStride)) != 0)
                    box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                        : box.getUnion({x, y, 1, 1});
        return box;
    }

    // The user's preferences choose the interface size 1x ("Size" item 0), as a user on a
    // smaller screen would have it.
    static std::string DataFolderAtSize1x(const TempFolder& folder)
    {
        const std::filesystem::path preferences =
            std::filesystem::path(folder.Path()) / "Meridane" / "Tarnix3" / "tmp";
        std::filesystem::create_directories(preferences);
        std::ofstream(preferences / "plugin.pref.xml")
            << "<rootnode><param name=\"Size\" value=\"0\"/></rootnode>\n";
        return folder.Path();
    }

    TempFolder mData;
    ScopedEnv mDataEnv{"TARNIX_DATA_DIR", DataFolderAtSize1x(mData)};
};

TEST_F(ProductEditorTest, TheHostsAutomationMovesTheCutoffKnobAndADragOnItReachesTheProcessor)
{
    const int xErrors = EditorWindow::GetXErrorCount();
    ParamID cutoff = 0;
    ASSERT_TRUE(FindParameter("CutOff", cutoff));
    Start(48000.0, 256);
    IPtr<IPlugView> view = owned(mPlugin.GetController()->createView(ViewType::kEditor));
    ASSERT_TRUE(view);
    EditorWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(view, error)) << error;
    ASSERT_TRUE(window.WaitUntilShown(std::chrono::milliseconds(10000)));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-opened.png")));

    // The product skin, not the overlay of a GUI that did not build.
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window.GetWindowSize(width, height));
    EXPECT_EQ(1280, width);
    EXPECT_EQ(936, height);
    std::uint32_t middle = 0;
    ASSERT_TRUE(window.GetPixel(width / 2, height / 2, middle));
    ASSERT_FALSE(IsFailedOverlay(middle)) << "the product skin did not build";

    // The host automates the cutoff: the knob turns, and nothing else on screen changes.
    Automate(cutoff, 0.5);
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    const juce::Image before = window.Capture();
    Automate(cutoff, 0.2);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    const juce::Rectangle<int> knob = Changed(before, window.Capture());
    ASSERT_FALSE(knob.isEmpty());
    // The large knob of the filter section, about 48 pixels at 1x.
    EXPECT_LE(knob.getWidth(), 64) << knob.toString();
    EXPECT_LE(knob.getHeight(), 64) << knob.toString();
    EXPECT_NEAR(0.2, StateValues().at("CUT_OFF"), 1e-6);

    // The user drags the knob upwards: the host hears a gesture, and the processor follows.
    const std::size_t editsBefore = mPlugin.GetComponentHandler().Edits().size();
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(knob.getCentreX(), knob.getCentreY(), x, y));
    std::ostringstream drag;
    drag << "xdotool mousemove " << x << ' ' << y << " sleep 0.1 mousedown 1";
    for (int step = 1; step <= 6; ++step)
        drag << " sleep 0.05 mousemove " << x << ' ' << y - 10 * step;
    drag << " sleep 0.1 mouseup 1";
    ASSERT_TRUE(window.RunTool(drag.str()));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-cutoff-dragged.png")));

    const std::vector<RecordingComponentHandler::Edit> edits =
        mPlugin.GetComponentHandler().Edits();
    std::vector<char> kinds;
    ParamValue last = -1.0;
    for (std::size_t i = editsBefore; i < edits.size(); ++i)
    {
        if (edits[i].mId != cutoff)
            continue;
        if (kinds.empty() || kinds.back() != edits[i].mKind)
            kinds.push_back(edits[i].mKind);
        if (edits[i].mKind == 'p')
            last = edits[i].mValue;
    }
    EXPECT_EQ((std::vector<char>{'b', 'p', 'e'}), kinds);
    EXPECT_GT(last, 0.25);
    ForwardEdits(editsBefore);
    EXPECT_NEAR(last, StateValues().at("CUT_OFF"), 1e-6);
    EXPECT_NEAR(last, mPlugin.GetController()->getParamNormalized(cutoff), 1e-6);

    EXPECT_EQ(kResultOk, window.Close());
    view = nullptr;
    Stop();
    EXPECT_EQ(xErrors, EditorWindow::GetXErrorCount());
}

TEST_F(ProductEditorTest, MidiLearnThroughTheEditorLearnsAControllerAndTheSetupDialogReleasesIt)
{
    ParamID cutoff = 0;
    ASSERT_TRUE(FindParameter("CutOff", cutoff));
    ParamID cc74 = 0;
    FUnknownPtr<IMidiMapping> mapping(mPlugin.GetController());
    ASSERT_TRUE(mapping);
    ASSERT_EQ(kResultOk, mapping->getMidiControllerAssignment(0, 0, 74, cc74));
    Start(48000.0, 256);
    IPtr<IPlugView> view = owned(mPlugin.GetController()->createView(ViewType::kEditor));
    ASSERT_TRUE(view);
    EditorWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(view, error)) << error;
    ASSERT_TRUE(window.WaitUntilShown(std::chrono::milliseconds(10000)));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    // Where the cutoff knob is: what the host's automation changes.
    Automate(cutoff, 0.5);
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    const juce::Image before = window.Capture();
    Automate(cutoff, 0.2);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    const juce::Rectangle<int> knob = Changed(before, window.Capture());
    ASSERT_FALSE(knob.isEmpty());
    auto click = [&window](int inX, int inY) {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(window.WindowToScreen(inX, inY, x, y));
        ASSERT_TRUE(window.RunTool("xdotool mousemove " + std::to_string(x) + " " +
                                   std::to_string(y) + " sleep 0.1 click 1"));
        window.RunLoop().RunFor(std::chrono::milliseconds(300));
    };

    // The top bar's MIDI learn switch, then the knob: the setup dialog opens beside it.
    const juce::Image plain = window.Capture();
    click(1280 - 34 * 8 + 48, 8 + 4 + 12);
    const juce::Image learnOn = window.Capture();
    click(knob.getCentreX(), knob.getCentreY());
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-midi-learn.png")));
    const juce::Image learning = window.Capture();
    EXPECT_NE(plain.getPixelAt(knob.getCentreX(), knob.getCentreY()),
              learning.getPixelAt(knob.getCentreX(), knob.getCentreY()));

    // CC 74 on MIDI channel 1 from the host: learnt by controller and processor alike.
    Automate(cc74, 0.75);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-midi-learnt.png")));
    EXPECT_NEAR(0.75, StateValues().at("CUT_OFF"), 1e-6);

    // UNASSIGN in the dialog, which appeared beside the knob (the far corner of what the click
    // on the knob changed): the controller no longer moves the cutoff.
    // Above the help line, which shows the hovered knob.
    const juce::Rectangle<int> panel(0, 0, 1280, 780);
    const juce::Rectangle<int> shown =
        Changed(learnOn.getClippedImage(panel), learning.getClippedImage(panel));
    ASSERT_GE(shown.getWidth(), 310) << shown.toString();
    // The bubble's body keeps a 10-pixel margin inside the dialog's 310 x 120.
    const int dialogX =
        knob.getCentreX() > shown.getCentreX() ? shown.getX() - 10 : shown.getRight() - 300;
    const int dialogY =
        knob.getCentreY() < shown.getCentreY() ? shown.getBottom() - 110 : shown.getY() - 10;
    click(dialogX + 150, dialogY + 85);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-midi-unassigned.png")));
    // Learn off (while on, the next controller moved would be learnt again).
    click(1280 - 34 * 8 + 48, 8 + 4 + 12);
    Automate(cc74, 0.1);
    EXPECT_NEAR(0.75, StateValues().at("CUT_OFF"), 1e-6)
        << "changed " << shown.toString() << ", knob " << knob.toString();

    EXPECT_EQ(kResultOk, window.Close());
    view = nullptr;
    Stop();
}

}  // namespace
