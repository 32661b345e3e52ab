// The product's editor in the headless host's window with a window manager running (openbox), as
// a musician's desktop has one: a click in the browser's search bar or on a macro name, then
// typing, reaches the editor, and so does a name typed after one click on the playlists' " + ".
// A window manager moves the keyboard focus to the host's top-level window on a click, so the
// editor's window inside it must take the focus back for its keys. It iconifies the host's
// window: the editor shows what changed meanwhile once it is restored.
#include "ProductEditorFixture.h"

#include <gtest/gtest.h>

#include "support/WindowManager.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

constexpr int kGrid = 8;
constexpr int kBrowserY = 56;
constexpr int kResultsX = 8 + 33 * kGrid;
constexpr int kBrowseX = 40 * kGrid + 36;
constexpr int kBrowseY = 12 + 12;
// The first macro's name box (the Macros section at (744, 400), the box a grid unit in and 86
// pixels down, under the knob's scale, one column wide and 14 pixels high).
constexpr int kMacroNameX = 744 + kGrid;
constexpr int kMacroNameY = 400 + 86;
// The playlists' " + " row, under "1 - Factory" in the browser's filter column.
constexpr int kAddPlaylistX = 8 + 67;
constexpr int kAddPlaylistY = 56 + kGrid + 73 * kGrid + 9 + 18;

class ProductEditorWindowManagerTest : public ProductEditorTest
{
protected:
    std::string PluginLog() const
    {
        std::ifstream file(mData.Path() + "/Meridane/Tarnix3/Tarnix3.log");
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    std::filesystem::path Preferences() const
    {
        return std::filesystem::path(mData.Path()) / "Meridane" / "Tarnix3" / "tmp" /
               "plugin.pref.xml";
    }

    // The names of the library's playlists, as read by a connection of the test's own.
    std::string PlaylistNames()
    {
        Meridane::JuceMeridaneLib::Database database(mData.Path() + "/Meridane/Presets/db.db3",
                                                     1000);
        std::string names;
        database.ExecuteForValue("SELECT group_concat(name, '|') FROM Playlists", names);
        return names;
    }

    // Serves the window until the area's pixels differ from `before` (4 s at most).
    static bool ChangesWithin(EditorWindow& window, juce::Rectangle<int> area,
                              const juce::Image& before)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
        while (std::chrono::steady_clock::now() < end)
        {
            window.RunLoop().RunFor(std::chrono::milliseconds(200));
            if (!Changed(before, window.Capture().getClippedImage(area), 8).isEmpty())
                return true;
        }
        return false;
    }
};

// Under openbox, a search typed into the browser's search bar changes the results, and a name
// typed on the first macro shows in its box.
TEST_F(ProductEditorWindowManagerTest, TypingReachesTheSearchBarAndAMacroName)
{
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;

    // A macro name: click, select all, type.
    const juce::Rectangle<int> macroName(kMacroNameX, kMacroNameY, 64, 14);
    const juce::Image macroBefore = SettleAndCapture(window).getClippedImage(macroName);
    Click(window, kMacroNameX + 32, kMacroNameY + 7);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(window.RunTool("xdotool key ctrl+a sleep 0.1 type --delay 60 'WWWW'"));
    ASSERT_TRUE(window.RunTool("xdotool key Return"));
    EXPECT_TRUE(ChangesWithin(window, macroName, macroBefore))
        << "the typed macro name did not reach the editor";
    // Resting on the clicked name refreshes its help every 50 ms: a name has no float to read.
    window.RunLoop().RunFor(std::chrono::milliseconds(600));
    EXPECT_EQ(PluginLog().find("type is wrong"), std::string::npos) << PluginLog();
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-openbox-macro-name.png")));

    // The search bar: the factory library's rows give way to none once "qqqq" is typed.
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); }));
    Click(window, kBrowseX, kBrowseY);
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    const juce::Rectangle<int> rows(kResultsX + 4, 168, 680, 28 * 20);
    const juce::Image rowsBefore = SettleAndCapture(window).getClippedImage(rows);
    Click(window, kResultsX + 100, kBrowserY + 5 * kGrid + 12);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(window.RunTool("xdotool type --delay 60 'qqqq'"));
    EXPECT_TRUE(ChangesWithin(window, rows, rowsBefore))
        << "the typed search did not reach the editor";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-openbox-search.png")));

    CloseEditor(window, view);
}

// A user's first start: loading the plug-in (no editor yet) writes no preferences, so the first
// editor is still fitted to the screen.
TEST_F(ProductEditorWindowManagerTest, LoadingThePlugInWritesNoPreferences)
{
    std::filesystem::remove(Preferences());
    Start(48000.0, 256);
    Block();
    Stop();
    EXPECT_FALSE(std::filesystem::exists(Preferences()));
}

// Minimised with the host's window, the editor paints nothing; the host's automation of the
// cutoff meanwhile shows on its knob once the window is restored, and nothing else has changed.
TEST_F(ProductEditorWindowManagerTest, ARestoredEditorShowsWhatChangedWhileItWasMinimised)
{
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    ParamID cutoff = 0;
    ASSERT_TRUE(FindParameter("CutOff", cutoff));
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    Automate(cutoff, 0.5);
    const juce::Image before = SettleAndCapture(window);

    const std::string id = std::to_string(window.GetWindowId());
    ASSERT_TRUE(window.RunTool("xdotool windowminimize --sync " + id));
    Automate(cutoff, 0.2);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(window.RunTool("xdotool windowmap --sync " + id));
    const juce::Rectangle<int> knob = Changed(before, SettleAndCapture(window));
    EXPECT_FALSE(knob.isEmpty()) << "the restored editor does not show the automated cutoff";
    // The large knob of the filter section, about 48 pixels at 1x.
    EXPECT_LE(knob.getWidth(), 64) << knob.toString();
    EXPECT_LE(knob.getHeight(), 64) << knob.toString();
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-openbox-restored.png")));

    CloseEditor(window, view);
}

// Under openbox, one click on the playlists' " + " opens its name field, also when the host's
// window holds the keyboard: the name typed then and Return make a playlist of that name.
TEST_F(ProductEditorWindowManagerTest, OneClickOnThePlaylistsPlusTakesATypedName)
{
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); }));
    Click(window, kBrowseX, kBrowseY);
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    SettleAndCapture(window);
    ASSERT_EQ(std::string::npos, PlaylistNames().find("Live"));

    // The host's window holds the keyboard, as after the window manager focused it.
    ASSERT_TRUE(
        window.RunTool("xdotool windowfocus --sync " + std::to_string(window.GetWindowId())));
    Click(window, kAddPlaylistX, kAddPlaylistY);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(window.RunTool("xdotool type --delay 60 'Live'"));
    ASSERT_TRUE(window.RunTool("xdotool key Return"));
    EXPECT_TRUE(
        ServeUntil(window, 0, [&] { return PlaylistNames().find("Live") != std::string::npos; }))
        << "no playlist takes the typed name; the playlists: " << PlaylistNames();
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-openbox-new-playlist.png")));

    CloseEditor(window, view);
}

}  // namespace
