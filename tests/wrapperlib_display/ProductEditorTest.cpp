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

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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

    // Shell functions of a person's scripted clicks in pop-up menus (xdotool): `menus` lists
    // "x y width height" of the windows shown since the script began, left to right (a
    // sub-menu opens right of its parent); `waitmenus n` waits until n show (5 s at most), then
    // a moment, as a menu ignores clicks in its first moments; when they do not show it clicks
    // outside, which closes any menu, and fails.
    static constexpr const char* kMenuTools =
        "shown() { xdotool search --onlyvisible --name ''; }; "
        "menus() { for id in $(shown); do case \" $seen \" in *\" $id \"*) ;; *) "
        "eval $(xdotool getwindowgeometry --shell $id); echo $X $Y $WIDTH $HEIGHT;; "
        "esac; done | sort -n; }; "
        "waitmenus() { for i in $(seq 50); do test $(menus | wc -l) -ge $1 && break; "
        "sleep 0.1; done; sleep 0.5; test $(menus | wc -l) -ge $1 || "
        "{ xdotool mousemove 1 1 click 1 sleep 0.3 click 1; exit 1; }; }; "
        "seen=$(shown | tr '\\n' ' '); ";
    // Clicks the last item of the menu set as "$1 $2 $3 $4" (x y width height).
    static constexpr const char* kClickLastItem =
        "xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 - 10)) sleep 0.2 "
        "mousemove $(($1 + $3 / 2 + 1)) $(($2 + $4 - 10)) click 1; ";

    // Starts processing and opens the editor in `window` (kept in `view`).
    void OpenEditor(EditorWindow& window, IPtr<IPlugView>& view)
    {
        Start(48000.0, 256);
        view = owned(mPlugin.GetController()->createView(ViewType::kEditor));
        ASSERT_TRUE(view);
        std::string error;
        ASSERT_TRUE(window.Open(view, error)) << error;
        ASSERT_TRUE(window.WaitUntilShown(std::chrono::milliseconds(10000)));
    }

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

// The top bar's preset loader: its next and previous buttons, and a pick in its menu, load the
// preset into the processor.
TEST_F(ProductEditorTest, TheTopBarsPresetLoaderLoadsItsPicksIntoTheProcessor)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    OpenEditor(window, view);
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
         << "set -- $(menus | head -1); xdotool mousemove $(($1 + $3 / 2)) $(($2 + 14)); "
            "waitmenus 2; set -- $(menus | tail -1); "
         << kClickLastItem << "waitmenus 3; set -- $(menus | tail -1); " << kClickLastItem;
    edits = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(window.RunTool(pick.str(), std::chrono::milliseconds(30000)));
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
    OpenEditor(window, view);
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
         << "set -- $(menus | tail -1); " << kClickLastItem;
    ASSERT_TRUE(window.RunTool(pick.str()));
    EXPECT_TRUE(ServeUntil(window, edits, [&] { return StateValues().at("WAVE_OSC1") == 1.0f; }))
        << StateValues().at("WAVE_OSC1");
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-osc1-wave-picked.png")));
    EXPECT_NEAR(1.0, mPlugin.GetController()->getParamNormalized(wave), 1e-6);

    EXPECT_EQ(kResultOk, window.Close());
    view = nullptr;
    Stop();
}

}  // namespace
