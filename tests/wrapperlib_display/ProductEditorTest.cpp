// The product's bundle, Tarnix3.vst3, with its editor open in the headless host's window, as a
// user meets it: the product skin on screen, the host's automation moving a knob, and a mouse
// drag on that knob (xdotool) reaching the processor through the host. Every test starts from
// an empty user data folder.
#include "EditorHost.h"
#include "HostedBundleTest.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/PresetBrowser/Database/Database.h"

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

    // The box of the pixels that differ by more than `tolerance` in a channel between two
    // pictures of one size (empty when none), and their number.
    static juce::Rectangle<int> Changed(const juce::Image& before, const juce::Image& after,
                                        int tolerance = 0, int* count = nullptr)
    {
        const juce::Image::BitmapData first(before, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData second(after, juce::Image::BitmapData::readOnly);
        juce::Rectangle<int> box;
        for (int y = 0; y < first.height; ++y)
            for (int x = 0; x < first.width; ++x)
            {
                const std::uint8_t* a = first.getPixelPointer(x, y);
                const std::uint8_t* b = second.getPixelPointer(x, y);
                bool differs = false;
                for (int c = 0; c < first.pixelStride; ++c)
                    differs = differs || std::abs(int{a[c]} - int{b[c]}) > tolerance;
                if (differs && count != nullptr)
                    ++*count;
                if (differs)
                    box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                        : box.getUnion({x, y, 1, 1});
            }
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

    // One block of 256 frames with the events and the host's changes; the loudest sample of the
    // left channel.
    float Block(const std::vector<Event>& events = {},
                const std::vector<HostedPlugin::ParameterChange>& changes = {})
    {
        std::vector<float> left(256);
        std::vector<float> right(256);
        float* outputs[2] = {left.data(), right.data()};
        EXPECT_EQ(kResultOk, mPlugin.Process(256, outputs, events, changes));
        float loudest = 0.0f;
        for (const float sample : left)
            loudest = std::max(loudest, std::abs(sample));
        return loudest;
    }
    // The loudest sample of `blocks` blocks in a row.
    float Blocks(int blocks)
    {
        float loudest = 0.0f;
        for (int i = 0; i < blocks; ++i)
            loudest = std::max(loudest, Block());
        return loudest;
    }
    // A key's own repaint may blend the gaps and corners where its stretched picture meets its
    // neighbours a little apart from a whole window's painting: a released key is dark again
    // when no more than these pixels are left apart from the picture before it lit.
    static constexpr int kKeyEdgePixels = 4;
    static int Lingering(const juce::Image& before, const juce::Image& after,
                         juce::Rectangle<int> area)
    {
        int count = 0;
        Changed(before.getClippedImage(area), after.getClippedImage(area), 2, &count);
        return count;
    }
    // Serves the editor's run loop for a while, then returns its picture.
    static juce::Image SettleAndCapture(EditorWindow& ioWindow)
    {
        ioWindow.RunLoop().RunFor(std::chrono::milliseconds(300));
        return ioWindow.Capture();
    }
    // Starts the plug-in and opens its editor at 1x; false (the test failed) when it did not show.
    bool OpenEditor(EditorWindow& ioWindow, IPtr<IPlugView>& outView)
    {
        Start(48000.0, 256);
        outView = owned(mPlugin.GetController()->createView(ViewType::kEditor));
        std::string error;
        EXPECT_TRUE(outView && ioWindow.Open(outView, error)) << error;
        return ioWindow.IsOpen() && ioWindow.WaitUntilShown(std::chrono::milliseconds(10000));
    }
    // A pointer gesture of xdotool at window points: press at the first, move through the
    // others, release at the last unless `release` is false.
    static bool Gesture(EditorWindow& ioWindow, const std::vector<juce::Point<int>>& points,
                        bool release = true)
    {
        std::ostringstream command;
        command << "xdotool";
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            int x = 0;
            int y = 0;
            if (!ioWindow.WindowToScreen(points[i].x, points[i].y, x, y))
                return false;
            command << " mousemove " << x << ' ' << y << " sleep 0.05";
            if (i == 0)
                command << " mousedown 1 sleep 0.05";
        }
        if (release)
            command << " mouseup 1";
        return ioWindow.RunTool(command.str());
    }

    // Shell functions of a person's scripted clicks in pop-up menus (xdotool): `menus` lists
    // "x y width height" of the windows shown since the script began, left to right (a
    // sub-menu opens right of its parent); `waitmenus n` waits until n show (5 s at most), then
    // a moment, as a menu ignores clicks in its first moments, and fails when they do not
    // show; `clicklast x y width height` clicks the last item of that menu until the menus
    // change (a sub-menu opens or all close), as a click the menu takes too early is lost.
    // A pop-up menu runs its own loop inside the editor's click, which holds the test until
    // the menu closes, so the script presses Escape on its way out while any menu shows.
    static constexpr const char* kMenuTools =
        "shown() { xdotool search --onlyvisible --name ''; }; "
        "menus() { for id in $(shown); do case \" $seen \" in *\" $id \"*) ;; *) "
        "eval $(xdotool getwindowgeometry --shell $id); echo $X $Y $WIDTH $HEIGHT;; "
        "esac; done | sort -n; }; "
        "waitmenus() { for i in $(seq 50); do test $(menus | wc -l) -ge $1 && break; "
        "sleep 0.1; done; sleep 0.5; test $(menus | wc -l) -ge $1; }; "
        "clicklast() { n=$(menus | wc -l); x=$(($1 + $3 / 2)); y=$(($2 + $4 - 10)); "
        "for try in 1 2 3 4; do xdotool mousemove $x $y sleep 0.2 mousemove $((x + 1)) $y "
        "click 1; for i in $(seq 30); do test $(menus | wc -l) -ne $n && return 0; "
        "sleep 0.1; done; done; return 1; }; "
        "closemenus() { rc=$?; for i in 1 2 3 4 5; do test $(menus | wc -l) -eq 0 && break; "
        "xdotool key Escape; sleep 0.3; done; exit $rc; }; "
        "seen=$(shown | tr '\\n' ' '); trap closemenus EXIT; set -e; ";

    // The one factory preset whose values the processor holds; empty when none or several.
    std::string FactoryPresetInProcessor()
    {
        const std::map<std::string, float> values = StateValues();
        std::string found;
        int matches = 0;
        const std::filesystem::path factory =
            std::filesystem::path(mData.Path()) / "Meridane/Presets/Tarnix V3/Factory";
        for (const auto& entry : std::filesystem::recursive_directory_iterator(factory))
        {
            Meridane::JuceMeridaneLib::PresetData preset;
            if (!entry.is_regular_file() ||
                !Meridane::JuceMeridaneLib::PresetData::ReadPresetFile(entry.path().string(),
                                                                       preset, false) ||
                preset.values.empty())
                continue;
            bool same = true;
            for (const auto& [name, value] : preset.values)
            {
                const auto held = values.find(name);
                same = same && (held == values.end() || std::fabs(held->second - value) < 1e-5f);
            }
            if (same)
            {
                found = preset.id.name;
                ++matches;
            }
        }
        return matches == 1 ? found : std::string();
    }

    // True once the preset library holds `count` presets and no update runs.
    bool LibraryIndexed(int count)
    {
        Meridane::JuceMeridaneLib::Database database(mData.Path() + "/Meridane/Presets/db.db3",
                                                     1000);
        std::string updating;
        std::string presets;
        database.ExecuteForValue("SELECT value FROM Status WHERE name = 'DBUpdate'", updating);
        database.ExecuteForValue("SELECT COUNT(*) FROM Preset_Id", presets);
        return updating == "0" && presets == std::to_string(count);
    }

    // Clicks at a point of the editor (1x skin coordinates) as a person does.
    void Click(EditorWindow& window, int x, int y)
    {
        int screenX = 0;
        int screenY = 0;
        ASSERT_TRUE(window.WindowToScreen(x, y, screenX, screenY));
        std::ostringstream click;
        click << "xdotool mousemove " << screenX << ' ' << screenY << " sleep 0.1 click 1";
        ASSERT_TRUE(window.RunTool(click.str()));
    }

    // Drags the editor's corner handle (its bottom-right pixels) by (dx, dy) screen pixels, in
    // small moves, as a person does; true when xdotool ran.
    bool DragCorner(EditorWindow& window, int dx, int dy)
    {
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        if (!window.GetWindowSize(width, height) ||
            !window.WindowToScreen(width - 6, height - 6, x, y))
            return false;
        std::ostringstream drag;
        drag << "xdotool mousemove " << x << ' ' << y << " sleep 0.1 mousedown 1";
        constexpr int kSteps = 8;
        for (int step = 1; step <= kSteps; ++step)
            drag << " sleep 0.05 mousemove " << std::max(0, x + dx * step / kSteps) << ' '
                 << std::max(0, y + dy * step / kSteps);
        drag << " sleep 0.2 mouseup 1 sleep 0.1";
        const bool ran = window.RunTool(drag.str());
        window.RunLoop().RunFor(std::chrono::milliseconds(300));
        return ran;
    }

    // Runs the host: forwards the controller's edits to the processor until `done`.
    bool ServeUntil(EditorWindow& window, std::size_t editsFrom, const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done())
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            window.RunLoop().RunFor(std::chrono::milliseconds(50));
            ForwardEdits(editsFrom);
        }
        return true;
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

// The corner handle scales the editor: a drag outwards grows the host's window in proportion
// and the skin drawn in it by the same factor; a drag far inwards stops at half the size.
TEST_F(ProductEditorTest, DraggingTheCornerHandleScalesTheWindowAndTheSkin)
{
    Start(48000.0, 256);
    IPtr<IPlugView> view = owned(mPlugin.GetController()->createView(ViewType::kEditor));
    ASSERT_TRUE(view);
    EditorWindow window;
    std::string error;
    ASSERT_TRUE(window.Open(view, error)) << error;
    ASSERT_TRUE(window.WaitUntilShown(std::chrono::milliseconds(10000)));
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window.GetWindowSize(width, height));
    ASSERT_EQ(1280, width);
    ASSERT_EQ(936, height);
    const juce::Image before = window.Capture();

    ASSERT_TRUE(DragCorner(window, 320, 234));
    ASSERT_TRUE(window.GetWindowSize(width, height));
    EXPECT_EQ(1600, width);
    EXPECT_NEAR(1170, height, 1);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-corner-dragged.png")));
    // What was drawn at a point is now drawn 1.25 times as far from the top-left corner: most
    // points of a grid over the editor (those away from edges) keep their colour.
    const juce::Image after = window.Capture();
    ASSERT_EQ(width, after.getWidth());
    int same = 0;
    int total = 0;
    for (int y = 11; y < 930; y += 23)
        for (int x = 13; x < 1270; x += 29)
        {
            const juce::Colour a = before.getPixelAt(x, y);
            const juce::Colour b = after.getPixelAt((x * 5 + 2) / 4, (y * 5 + 2) / 4);
            const int difference =
                std::max({std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                          std::abs(a.getBlue() - b.getBlue())});
            same += difference <= 24 ? 1 : 0;
            ++total;
        }
    EXPECT_GT(same, total * 85 / 100) << same << " of " << total;

    // One drag shrinks the editor to half the size it had at the press, no further.
    ASSERT_TRUE(DragCorner(window, -1400, -1400));
    ASSERT_TRUE(window.GetWindowSize(width, height));
    EXPECT_EQ(800, width);
    EXPECT_NEAR(585, height, 1);

    EXPECT_EQ(kResultOk, window.Close());
    view = nullptr;
    Stop();
}

// Notes played through the processor light their keys in the keyboard strip, and only them; a
// click on a key plays its note through the processor, and its key lights while it is held.
TEST_F(ProductEditorTest, PlayedNotesLightTheirKeysAndAClickedKeyPlaysThroughTheProcessor)
{
    const int xErrors = EditorWindow::GetXErrorCount();
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    // The keyboard strip at 1x: from y 840, the keys from x 144.
    const juce::Rectangle<int> keyboard(144, 840, 1280 - 152, 88);
    const juce::Image idle = SettleAndCapture(window);

    // Middle C played over MIDI: its white key lights, nothing else on screen changes.
    Block({HostedPlugin::NoteOn(0, 60, 0.8f)});
    EXPECT_GT(Blocks(8), 1e-3f);
    const juce::Image lit = SettleAndCapture(window);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-key-played.png")));
    const juce::Rectangle<int> key = Changed(idle, lit);
    ASSERT_FALSE(key.isEmpty()) << "the played note's key did not light";
    EXPECT_TRUE(keyboard.contains(key)) << key.toString();
    EXPECT_LE(key.getWidth(), 40) << key.toString();
    EXPECT_GE(key.getHeight(), 40) << key.toString();
    // C is the 15th white key from C1, so it sits in the left half of the keys.
    EXPECT_LT(key.getX(), keyboard.getCentreX());

    // Released: the key is dark again.
    Block({HostedPlugin::NoteOff(0, 60)});
    Blocks(4);
    EXPECT_LE(Lingering(idle, SettleAndCapture(window), key.expanded(2)), kKeyEdgePixels);

    // Silence, then the user holds the key down low on the keyboard (a loud note) and the
    // processor plays it; the key lights while it is held and goes dark when let go (the help
    // line now names the hovered keyboard).
    Blocks(200);
    ASSERT_LT(Blocks(4), 1e-4f) << "the played note did not end";
    const std::size_t editsBefore = mPlugin.GetComponentHandler().Edits().size();
    const juce::Point<int> press(key.getCentreX(), key.getBottom() - 8);
    ASSERT_TRUE(Gesture(window, {press}, false));
    ForwardEdits(editsBefore);
    EXPECT_GT(Blocks(8), 1e-3f) << "the clicked key was not heard";
    EXPECT_FALSE(Changed(idle, SettleAndCapture(window)).isEmpty());
    const std::size_t editsHeld = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(window.RunTool("xdotool mouseup 1"));
    ForwardEdits(editsHeld);
    Blocks(200);
    EXPECT_LT(Blocks(4), 1e-4f) << "the released key's note did not end";
    EXPECT_LE(Lingering(idle, SettleAndCapture(window), key.expanded(2)), kKeyEdgePixels);

    EXPECT_EQ(kResultOk, window.Close());
    view = nullptr;
    Stop();
    EXPECT_EQ(xErrors, EditorWindow::GetXErrorCount());
}

// The pitch ribbon bends while it is slid and returns to the centre when let go, in the host's
// parameter and in the processor.
TEST_F(ProductEditorTest, ThePitchRibbonReturnsToTheCentreWhenReleased)
{
    ParamID bend = 0;
    ASSERT_TRUE(FindParameter("Pitch Bend Wheel", bend));
    EditorWindow window;
    IPtr<IPlugView> view;
    ASSERT_TRUE(OpenEditor(window, view));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));

    // The ribbon at 1x: x 16 to 112, y 872 to 896. Touched left of its middle, slid right.
    const std::size_t editsBefore = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(Gesture(window, {{40, 884}, {60, 884}, {80, 884}, {100, 884}}));
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    const std::vector<RecordingComponentHandler::Edit> edits =
        mPlugin.GetComponentHandler().Edits();
    ParamValue highest = 0.0;
    ParamValue last = -1.0;
    std::vector<char> kinds;
    for (std::size_t i = editsBefore; i < edits.size(); ++i)
    {
        if (edits[i].mId != bend)
            continue;
        if (kinds.empty() || kinds.back() != edits[i].mKind)
            kinds.push_back(edits[i].mKind);
        if (edits[i].mKind == 'p')
        {
            highest = std::max(highest, edits[i].mValue);
            last = edits[i].mValue;
        }
    }
    EXPECT_EQ((std::vector<char>{'b', 'p', 'e'}), kinds);
    EXPECT_GT(highest, 0.7);
    EXPECT_DOUBLE_EQ(0.5, last);
    EXPECT_NEAR(0.5, mPlugin.GetController()->getParamNormalized(bend), 1e-6);
    ForwardEdits(editsBefore);
    EXPECT_NEAR(0.5, mPlugin.GetController()->getParamNormalized(bend), 1e-6);

    EXPECT_EQ(kResultOk, window.Close());
    view = nullptr;
    Stop();
}

// The top bar's preset loader: its next and previous buttons, and a pick in its menu, load the
// preset into the processor.
TEST_F(ProductEditorTest, TheTopBarsPresetLoaderLoadsItsPicksIntoTheProcessor)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    // The factory pack's 57 presets are in the library.
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); }));
    ASSERT_EQ("Init", FactoryPresetInProcessor());
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-preset-loader.png")));

    // "PresetNext" (95, 1.5 grid units of 8 pixels, 3 wide) loads the next preset.
    std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    Click(window, 95 * 8 + 12, 12 + 12);
    std::string next;
    EXPECT_TRUE(ServeUntil(window, edits, [&] {
        next = FactoryPresetInProcessor();
        return !next.empty() && next != "Init";
    })) << "the next preset did not reach the processor";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-preset-next.png")));

    // "PresetPrevious" (50 grid units) steps back to Init.
    edits = mPlugin.GetComponentHandler().Edits().size();
    Click(window, 50 * 8 + 12, 12 + 12);
    EXPECT_TRUE(ServeUntil(window, edits, [&] { return FactoryPresetInProcessor() == "Init"; }));

    // A pick in the loader's menu: "ALL PACKS", its last type, that type's last preset. The
    // menus are the windows that show after the click, each sub-menu right of its parent.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(74 * 8, 12 + 12, x, y));
    std::ostringstream pick;
    pick << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; "
         << "set -- $(menus | head -1); for try in 1 2 3; do xdotool mousemove "
            "$(($1 + $3 / 2 + try)) $(($2 + 14)); waitmenus 2 && break; done; waitmenus 2; "
            "clicklast $(menus | tail -1); waitmenus 3; clicklast $(menus | tail -1)";
    edits = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(window.RunTool(pick.str(), std::chrono::milliseconds(60000)));
    std::string picked;
    EXPECT_TRUE(ServeUntil(window, edits, [&] {
        picked = FactoryPresetInProcessor();
        return !picked.empty() && picked != "Init";
    })) << "the picked preset did not reach the processor";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-preset-picked.png")));

    EXPECT_EQ(kResultOk, window.Close());
    view = nullptr;
    Stop();
}

// The Osc 1 wave is a combo box: a person opens its menu and picks the last wave, and the
// processor plays it.
TEST_F(ProductEditorTest, AWavePickedInTheOsc1ComboReachesTheProcessor)
{
    ParamID wave = 0;
    ASSERT_TRUE(FindParameter("Wave Osc1", wave));
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    window.RunLoop().RunFor(std::chrono::milliseconds(200));
    ASSERT_LT(StateValues().at("WAVE_OSC1"), 1.0f);

    // The combo: 19 grid units into the oscillators section (at 8, 56), 9 down, 72 x 18.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(8 + 19 * 8 + 36, 56 + 9 * 8 + 9, x, y));
    const std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    // The menu is the window that shows after the click; the last wave lies along its bottom.
    std::ostringstream pick;
    pick << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; "
         << "clicklast $(menus | tail -1)";
    ASSERT_TRUE(window.RunTool(pick.str(), std::chrono::milliseconds(60000)));
    EXPECT_TRUE(ServeUntil(window, edits, [&] { return StateValues().at("WAVE_OSC1") == 1.0f; }))
        << StateValues().at("WAVE_OSC1");
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-osc1-wave-picked.png")));
    EXPECT_NEAR(1.0, mPlugin.GetController()->getParamNormalized(wave), 1e-6);

    EXPECT_EQ(kResultOk, window.Close());
    view = nullptr;
    Stop();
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
    // Under the top bar (its CPU meter moves) and above the help line, which shows the hovered
    // knob; rows where no more than a line of pixels changed (a neighbour's edge repainted) are
    // no part of it.
    juce::Rectangle<int> shown;
    for (int row = 48; row < 780; row += 8)
    {
        const juce::Rectangle<int> band(0, row, 1280, 8);
        const juce::Rectangle<int> changed =
            Changed(learnOn.getClippedImage(band), learning.getClippedImage(band));
        if (changed.getWidth() > 4)
            shown = shown.getUnion(changed.translated(0, row));
    }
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
