#pragma once
// The product's bundle, Tarnix3.vst3, in the headless host with its editor open in a window, and
// what a person does there: clicks, drags and pop-up menu picks through xdotool, the host's
// automation and its forwarding of the controller's edits to the processor, pictures of the
// window. Every test starts from an empty user data folder whose preferences choose 1x.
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
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace TarnixTest {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The red veil over a GUI that did not build: red well above green and blue.
inline bool IsFailedOverlay(std::uint32_t rgb)
{
    const std::uint32_t red = (rgb >> 16) & 0xFFu;
    return red > 2 * (((rgb >> 8) & 0xFFu) + (rgb & 0xFFu)) + 16;
}

class ProductEditorTest : public HostedBundleTest
{
protected:
    explicit ProductEditorTest(std::string inBundle = TARNIX_PRODUCT_BUNDLE)
        : HostedBundleTest(std::move(inBundle))
    {
    }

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

    // Serves the editor's run loop until the controller has told the host, since `from`, an edit
    // that `wanted` accepts, and returns it; none after five seconds. A pointer event of a tool
    // reaches the editor a moment after the tool has ended, later on a loaded machine.
    std::optional<RecordingComponentHandler::Edit> WaitForEdit(
        EditorWindow& ioWindow, std::size_t from,
        const std::function<bool(const RecordingComponentHandler::Edit&)>& wanted)
    {
        std::optional<RecordingComponentHandler::Edit> found;
        ioWindow.RunLoop().RunUntil(
            [&] {
                const std::vector<RecordingComponentHandler::Edit> edits =
                    mPlugin.GetComponentHandler().Edits();
                for (std::size_t i = from; i < edits.size() && !found; ++i)
                    if (wanted(edits[i]))
                        found = edits[i];
                return found.has_value();
            },
            std::chrono::seconds(5));
        return found;
    }

    // WaitForEdit for the end of a gesture on `id`: the edits of a drag are all told once its
    // release has been handled.
    bool WaitForGestureEnd(EditorWindow& ioWindow, std::size_t from, ParamID id)
    {
        return WaitForEdit(ioWindow, from,
                           [id](const RecordingComponentHandler::Edit& edit) {
                               return edit.mKind == 'e' && edit.mId == id;
                           })
            .has_value();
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
    // How long the bend strip's cursor shows after a value, with some slack.
    static constexpr int kRibbonCursorMs = 1200;
    // Serves the editor's run loop for a while and until two pictures 100 ms apart are the same
    // (a loaded machine paints late), then returns the picture. A picture that keeps moving is
    // returned after five seconds.
    static juce::Image SettleAndCapture(EditorWindow& ioWindow)
    {
        ioWindow.RunLoop().RunFor(std::chrono::milliseconds(300));
        juce::Image last = ioWindow.Capture();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end)
        {
            ioWindow.RunLoop().RunFor(std::chrono::milliseconds(100));
            juce::Image next = ioWindow.Capture();
            const bool same = next.isValid() && last.isValid() && Changed(last, next).isEmpty();
            last = next;
            if (same)
                break;
        }
        return last;
    }
    // Starts the plug-in and opens its editor at 1x; false (the test failed) when it did not show.
    bool OpenEditor(EditorWindow& ioWindow, IPtr<IPlugView>& outView)
    {
        Start(48000.0, 256);
        outView = owned(mPlugin.GetController()->createView(ViewType::kEditor));
        std::string error;
        EXPECT_TRUE(outView && ioWindow.Open(outView, error)) << error;
        if (!ioWindow.IsOpen() || !ioWindow.WaitUntilShown(std::chrono::milliseconds(10000)))
            return false;
        // The bend strip shows its cursor for a second after the first values arrive: pictures
        // compared later must not see it go.
        ioWindow.RunLoop().RunFor(std::chrono::milliseconds(kRibbonCursorMs));
        return true;
    }
    // Closes the editor opened by OpenEditor (removed, window gone), lets the view go and stops
    // the plug-in.
    void CloseEditor(EditorWindow& ioWindow, IPtr<IPlugView>& ioView)
    {
        EXPECT_EQ(kResultOk, ioWindow.Close());
        ioView = nullptr;
        Stop();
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
    bool LibraryIndexed(int count) { return LibraryState() == "0 " + std::to_string(count); }

    // The library's update flag and its number of presets ("1 4650": an update runs), as read
    // by a connection of the test's own.
    std::string LibraryState()
    {
        Meridane::JuceMeridaneLib::Database database(mData.Path() + "/Meridane/Presets/db.db3",
                                                     1000);
        std::string updating;
        std::string presets;
        database.ExecuteForValue("SELECT value FROM Status WHERE name = 'DBUpdate'", updating);
        database.ExecuteForValue("SELECT COUNT(*) FROM Preset_Id", presets);
        return updating + " " + presets;
    }

    // What a test that waited in vain for the library reports: its state and the end of the
    // plug-in's log.
    std::string LibraryReport()
    {
        const std::string log = PluginLogIn(mData.Path());
        constexpr std::size_t kTail = 6000;
        return "library (update flag, presets): " + LibraryState() + "\nthe plug-in's log ends:\n" +
               (log.size() > kTail ? log.substr(log.size() - kTail) : log);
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

    // Clicks at (x, y) until the picture of `area` changes, at most three times, three seconds
    // apart: on a loaded machine a click may be lost. False when nothing changed.
    bool ClickUntilChanged(EditorWindow& window, int x, int y, juce::Rectangle<int> area)
    {
        const juce::Image before = window.Capture().getClippedImage(area);
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            Click(window, x, y);
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (std::chrono::steady_clock::now() < end)
            {
                window.RunLoop().RunFor(std::chrono::milliseconds(50));
                if (!Changed(before, window.Capture().getClippedImage(area)).isEmpty())
                    return true;
            }
        }
        return false;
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

}  // namespace TarnixTest
