// Every file chooser of the product's editor as a person meets it in a host under a window
// manager (the bundle's editor in the headless host, openbox, xdotool's clicks and keys): the
// preset bar's "Export Preset...", "Import..." and "Export Bank", and the MIDI configurations'
// "Export Current Config" and "Import Config". In each chooser that saves, "New Folder" ten
// times: the name typed into its prompt and confirmed makes the folder and the chooser goes into
// it, and the file saved lands in the last one; a prompt cancelled makes nothing. What was
// exported is imported again through the choosers that open (the path typed into the file box),
// after one of them was cancelled. The host's loop goes on while a chooser shows: the host's
// window minimised, or the editor closed, while a chooser and its "New Folder" prompt show takes
// both with it, without an X error, and the editor goes on.
#include "ProductEditorFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Last: X11's macros (None, Bool, Status) would meet the headers above.
#include "support/WindowManager.h"

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

constexpr int kGrid = 8;
// The top bar's "Browse" toggle and the MIDI configurations' menu button.
constexpr juce::Point<int> kBrowse{40 * kGrid + 36, 24};
constexpr juce::Point<int> kMidiMenu{1280 - 34 * kGrid + 12 * kGrid + 11, 24};
// The preset bar's settings button, right of the results in the browser.
constexpr juce::Point<int> kSettings{8 + 33 * kGrid + 76 * kGrid + 48, 56 + kGrid + 12};
constexpr int kNewFolders = 10;

// Shell functions of a person's work in the choosers (xdotool). `waitwin title` prints the id
// of the window whose title matches once it shows (10 s at most), `gonewin title` waits until
// none shows. `pick x y keys...` clicks the menu button at the screen point (again when no menu
// showed) and presses the keys in the menu. In a chooser window: `newfolder c name` clicks its
// "New Folder" (again when no prompt showed), types the name into the prompt's field and
// confirms with Return; `prompt c` only opens the prompt (its window in $p) and `cancelprompt`
// clicks its "Cancel"; `typefile c name` types a file name into the chooser's file box and
// confirms, `typepath c path` a full path (which takes the chooser to its folder first, then
// confirms); `save c` and `cancel c` click the chooser's buttons. `goneid w title` waits until
// the window w is gone (another of the same title may show), `okay n` clicks the "Ok" of the
// notice n (an import's, titled as its chooser).
// The chooser's buttons sit on its bottom edge, "New Folder" at the left, "Cancel" and the
// action at the right; the prompt's field and buttons are placed from its centre.
constexpr const char* kChooserTools =
    "win() { xdotool search --onlyvisible --name \"$1\" 2>/dev/null | head -1; }; "
    "waitwin() { for i in $(seq 100); do w=$(win \"$1\"); if test -n \"$w\"; then sleep 0.3; "
    "echo $w; return 0; fi; sleep 0.1; done; echo \"no window '$1'\" >&2; return 1; }; "
    "gonewin() { for i in $(seq 100); do test -z \"$(win \"$1\")\" && return 0; sleep 0.1; "
    "done; echo \"the window '$1' stays\" >&2; return 1; }; "
    "size() { eval $(xdotool getwindowgeometry --shell $1); }; "
    "clickat() { xdotool mousemove --window $1 $2 $3 sleep 0.15 click 1; }; "
    "menuwait() { for i in $(seq 50); do test -n \"$(win '^menu$')\" && { sleep 0.5; return 0; }; "
    "sleep 0.1; done; return 1; }; "
    "pick() { x=$1; y=$2; shift 2; for try in 1 2 3; do xdotool mousemove $x $y sleep 0.1 "
    "click 1; menuwait && break; done; for k in \"$@\"; do xdotool key $k; sleep 0.15; done; }; "
    "prompt() { for try in 1 2 3; do size $1; clickat $1 65 $((HEIGHT - 25)); "
    "p=$(waitwin '^New Folder$') && return 0; done; return 1; }; "
    "cancelprompt() { size $p; clickat $p $((WIDTH / 2 + 52)) $((HEIGHT - 19)); "
    "gonewin '^New Folder$'; }; "
    "newfolder() { prompt $1 || return 1; size $p; clickat $p $((WIDTH / 2)) "
    "$((HEIGHT * 98 / 176)); xdotool type --delay 20 \"$2\"; xdotool key Return; "
    "gonewin '^New Folder$'; }; "
    "typefile() { size $1; clickat $1 $((WIDTH / 2)) $((HEIGHT - 62)); xdotool key ctrl+a "
    "type --delay 20 \"$2\"; xdotool key Return; }; "
    "typepath() { typefile \"$@\"; sleep 0.3; xdotool key Return; }; "
    "save() { size $1; clickat $1 $((WIDTH - 54)) $((HEIGHT - 25)); }; "
    "cancel() { size $1; clickat $1 $((WIDTH - 142)) $((HEIGHT - 25)); }; "
    "goneid() { for i in $(seq 100); do xdotool search --onlyvisible --name \"$2\" 2>/dev/null "
    "| grep -qx \"$1\" || return 0; sleep 0.1; done; echo \"the window $1 stays\" >&2; "
    "return 1; }; "
    "okay() { size $1; clickat $1 $((WIDTH - WIDTH * 60 / 360)) $((HEIGHT - HEIGHT * 16 / 150)); "
    "}; "
    "set -e; ";

class ProductFileChoosersTest : public ProductEditorTest
{
protected:
    // `pick` of the menu of the editor's button at `button` (1x skin coordinates), its keys.
    static std::string Pick(EditorWindow& window, juce::Point<int> button,
                            std::initializer_list<const char*> keys)
    {
        int x = 0;
        int y = 0;
        EXPECT_TRUE(window.WindowToScreen(button.x, button.y, x, y));
        std::ostringstream pick;
        pick << "pick " << x << ' ' << y;
        for (const char* key : keys)
            pick << ' ' << key;
        return pick.str() + "; ";
    }

    // `newfolder` ten times in the chooser $c, the folders named `prefix` 1 to 10.
    static std::string NewFolders(const std::string& prefix)
    {
        return "for i in $(seq " + std::to_string(kNewFolders) + "); do newfolder $c " + prefix +
               "$i; done; ";
    }

    // Runs the script after the chooser tools while the host goes on; false when a step failed.
    static bool Act(EditorWindow& window, const std::string& script)
    {
        return window.RunTool(std::string(kChooserTools) + script, std::chrono::seconds(120));
    }

    // The folders `prefix` 1 to 10 inside one another, from the first found under `from`; the
    // last of them, empty when the chain is not there.
    static std::filesystem::path NewFolderChain(const std::filesystem::path& from,
                                                const std::string& prefix)
    {
        std::error_code error;
        std::filesystem::path folder;
        for (auto it = std::filesystem::recursive_directory_iterator(from, error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_directory() && it->path().filename() == prefix + "1")
            {
                folder = it->path();
                break;
            }
        for (int i = 2; i <= kNewFolders && !folder.empty(); ++i)
        {
            folder /= prefix + std::to_string(i);
            if (!std::filesystem::is_directory(folder, error))
                return {};
        }
        return folder;
    }

    // The files directly in a folder.
    static std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
    {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            if (it->is_regular_file())
                files.push_back(it->path());
        return files;
    }

    // The folders directly in a folder, hidden ones left out.
    static std::vector<std::string> FoldersIn(const std::filesystem::path& folder)
    {
        std::vector<std::string> names;
        std::error_code error;
        for (auto it = std::filesystem::directory_iterator(folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            if (it->is_directory() && it->path().filename().string().front() != '.')
                names.push_back(it->path().filename().string());
        return names;
    }

    std::string PluginLog() const { return PluginLogIn(mData.Path()); }

    TempFolder mHome;
    ScopedEnv mHomeEnv{"HOME", mHome.Path()};
};

}  // namespace

TEST_F(ProductFileChoosersTest, EveryChooserMakesItsNewFoldersAndGoesWithTheEditor)
{
    if (juce::FileChooser::isPlatformDialogAvailable())
        GTEST_SKIP() << "the system's chooser (zenity, kdialog) shows instead of JUCE's";
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); })) << LibraryReport();
    Click(window, kBrowse.x, kBrowse.y);
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    const int xErrors = EditorWindow::GetXErrorCount();
    const std::filesystem::path home = mHome.Path();

    // "Export Preset...", in the home folder (there is no documents folder): a prompt
    // cancelled, then ten new folders, the archive saved in the last.
    ASSERT_TRUE(Act(window, Pick(window, kSettings, {"Down", "Down", "Down", "Down", "Return"}) +
                                "c=$(waitwin '^Export Preset'); prompt $c; cancelprompt; " +
                                NewFolders("p") + "save $c; gonewin '^Export Preset'"))
        << "the preset export's new folders\n"
        << PluginLog();
    EXPECT_EQ(std::vector<std::string>{"p1"}, FoldersIn(home)) << "the cancelled prompt";
    const std::filesystem::path presetFolder = NewFolderChain(home, "p");
    ASSERT_FALSE(presetFolder.empty()) << "the ten folders of the preset export";
    const std::vector<std::filesystem::path> archives = FilesIn(presetFolder);
    ASSERT_EQ(1u, archives.size()) << "the archive in the last new folder";

    // "Import...": cancelled, nothing imported; then the archive's path typed: one preset more.
    ASSERT_TRUE(Act(window, Pick(window, kSettings, {"Down", "Down", "Down", "Return"}) +
                                "c=$(waitwin '^Import Presets'); cancel $c; "
                                "gonewin '^Import Presets'"))
        << "the import's cancel";
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(LibraryIndexed(57)) << LibraryState();
    ASSERT_TRUE(Act(window, Pick(window, kSettings, {"Down", "Down", "Down", "Return"}) +
                                "c=$(waitwin '^Import Presets'); typepath $c '" +
                                archives.front().string() +
                                "'; goneid $c '^Import Presets'; n=$(waitwin '^Import Presets'); "
                                "okay $n; gonewin '^Import Presets'"))
        << "the import of the exported archive";
    EXPECT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(58); })) << LibraryReport();

    // "Export Bank" of the pack the import made, from the folder of the last export.
    ASSERT_TRUE(
        Act(window, Pick(window, kSettings, {"Down", "Down", "Down", "Down", "Down", "Right"}) +
                        "sleep 0.5; xdotool key Return; c=$(waitwin '^Export Bank'); " +
                        NewFolders("b") + "save $c; gonewin '^Export Bank'"))
        << "the bank export's new folders\n"
        << PluginLog();
    const std::filesystem::path bankFolder = NewFolderChain(presetFolder, "b");
    ASSERT_FALSE(bankFolder.empty()) << "the ten folders of the bank export";
    EXPECT_EQ(1u, FilesIn(bankFolder).size()) << "the bank in the last new folder";

    // "Export Current Config", from the home folder, a file name typed; "Import Config" of it.
    ASSERT_TRUE(Act(window, Pick(window, kMidiMenu, {"Down", "Down", "Down", "Down", "Return"}) +
                                "c=$(waitwin '^Export MIDI'); " + NewFolders("m") +
                                "typefile $c exported.prefmidi.xml; gonewin '^Export MIDI'"))
        << "the MIDI configuration export's new folders\n"
        << PluginLog();
    const std::filesystem::path midiFolder = NewFolderChain(home, "m");
    ASSERT_FALSE(midiFolder.empty()) << "the ten folders of the MIDI configuration export";
    const std::filesystem::path configuration = midiFolder / "exported.prefmidi.xml";
    ASSERT_TRUE(std::filesystem::is_regular_file(configuration)) << configuration;
    ASSERT_TRUE(Act(window, Pick(window, kMidiMenu, {"Down", "Down", "Down", "Return"}) +
                                "c=$(waitwin '^Import MIDI'); typepath $c '" +
                                configuration.string() + "'; gonewin '^Import MIDI'"))
        << "the MIDI configuration import";
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(Act(window, "test -z \"$(win '^Import Config$')\""))
        << "the exported configuration was refused";
    EXPECT_EQ(PluginLog().find("could not be imported"), std::string::npos) << PluginLog();

    // The host's window minimised while the preset export's chooser and its "New Folder" prompt
    // show: they go, as they go when a host hides the editor's window; restored, the editor
    // goes on.
    ASSERT_TRUE(Act(window, Pick(window, kSettings, {"Down", "Down", "Down", "Down", "Return"}) +
                                "c=$(waitwin '^Export Preset'); prompt $c"))
        << "the prompt to leave open";
    const std::string host = std::to_string(window.GetWindowId());
    ASSERT_TRUE(window.RunTool("xdotool windowminimize --sync " + host));
    EXPECT_TRUE(Act(window, "gonewin '^(New Folder|Export Preset)'"))
        << "the chooser outlived its minimised editor";
    ASSERT_TRUE(window.RunTool("xdotool windowmap --sync " + host));
    window.RunLoop().RunFor(std::chrono::milliseconds(500));

    // The editor closed while the preset export's chooser and its "New Folder" prompt show.
    ASSERT_TRUE(Act(window, Pick(window, kSettings, {"Down", "Down", "Down", "Down", "Return"}) +
                                "c=$(waitwin '^Export Preset'); prompt $c"))
        << "the prompt to leave open";
    CloseEditor(window, view);
    EXPECT_TRUE(Act(window, "test -z \"$(win '^(New Folder|Export Preset)')\""))
        << "the chooser outlived its editor";
    EXPECT_EQ(xErrors, EditorWindow::GetXErrorCount());
    EditorWindow again;
    EXPECT_TRUE(OpenEditor(again, view));
    CloseEditor(again, view);
}
