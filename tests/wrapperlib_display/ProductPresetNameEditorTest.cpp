// The preset's name in the product's editor as a musician sees it, in the headless host's window
// with a window manager running (openbox) and driven with xdotool: the top bar's preset loader
// shows the modified mark ("*") the moment a knob is dragged, a learned controller moves a
// parameter or a macro is renamed, and a load takes it away; a preset renamed in the browser's
// information panel shows its new name there at once; the browser bar's type menu opens under
// its button, as wide as it, with the skin's item height. Coordinates are the 1x skin's.
#include "ProductEditorFixture.h"

#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"

#include <gtest/gtest.h>

#include "support/WindowManager.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

constexpr int kGrid = 8;
// The top bar: the preset loader between its previous and next buttons.
const juce::Rectangle<int> kLoader(54 * kGrid, kGrid + 4, 40 * kGrid, 3 * kGrid);
const juce::Point<int> kPresetPrevious(50 * kGrid + 12, kGrid + 16);
const juce::Point<int> kPresetNext(95 * kGrid + 12, kGrid + 16);
constexpr int kBrowseX = 40 * kGrid + 36;
constexpr int kBrowseY = 12 + 12;
// The macros' section at (744, 400): the first macro's knob (4 grid units down, 48 pixels) and the
// middle of its name box (86 pixels down, 14 high).
const juce::Point<int> kMacroKnob(744 + 16 + 24, 400 + 4 * kGrid + 24);
const juce::Point<int> kMacroName(744 + kGrid + 32, 400 + 86 + 7);
// The browser: its corner (8, 56), the results' column 33 grid units right of it, the bar one
// unit down with the type button (16 grid units wide) first, the search bar five units down,
// the information panel's name field.
constexpr int kBrowserX = 8;
constexpr int kBrowserY = 56;
constexpr int kResultsX = kBrowserX + 33 * kGrid;
constexpr int kBarY = kBrowserY + kGrid + 12;
constexpr int kTypeButtonWidth = 16 * kGrid;
constexpr int kInfoX = kBrowserX + 123 * kGrid;
constexpr int kInfoNameY = kBrowserY + kGrid + 3 * kGrid + 12;
// "popup-item-height" of the browser bar.
constexpr int kMenuItemHeight = 24;

class ProductPresetNameEditorTest : public ProductEditorTest
{
protected:
    // The same text painted twice may blend an edge pixel a few levels apart; a glyph more or
    // less changes pixels by far more.
    static constexpr int kBlendLevels = 48;

    static juce::Image Loader(const juce::Image& editor) { return editor.getClippedImage(kLoader); }

    // Serves the host (the controller's edits reach the processor) until the loader's picture
    // is `wanted` (differs from `reference`, or equals it); the picture then.
    std::optional<juce::Image> WaitForLoader(EditorWindow& window, const juce::Image& reference,
                                             bool differs)
    {
        juce::Image now;
        const std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
        const bool seen = ServeUntil(window, edits, [&] {
            now = Loader(window.Capture());
            return Changed(reference, now, kBlendLevels).isEmpty() != differs;
        });
        if (!seen)
            return std::nullopt;
        // Once it shows, the picture settles (the text is painted once).
        return Loader(SettleAndCapture(window));
    }

    // The columns of a picture of the loader that hold ink of its text: the span from the
    // first to the last.
    static int InkSpan(const juce::Image& loader)
    {
        const juce::Colour ground = loader.getPixelAt(2, loader.getHeight() / 2);
        int first = -1;
        int last = -1;
        for (int x = 0; x < loader.getWidth(); ++x)
            for (int y = 4; y < loader.getHeight() - 4; ++y)
            {
                const juce::Colour c = loader.getPixelAt(x, y);
                if (std::abs(c.getRed() - ground.getRed()) +
                        std::abs(c.getGreen() - ground.getGreen()) +
                        std::abs(c.getBlue() - ground.getBlue()) >
                    150)
                {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
        return first < 0 ? 0 : last - first + 1;
    }

    void TypeInto(EditorWindow& window, juce::Point<int> at, const std::string& text)
    {
        Click(window, at.x, at.y);
        window.RunLoop().RunFor(std::chrono::milliseconds(300));
        ASSERT_TRUE(window.RunTool("xdotool key ctrl+a sleep 0.1 type --delay 60 '" + text + "'"));
        ASSERT_TRUE(window.RunTool("xdotool key Return"));
    }
};

// A library of the factory's presets and four generated ones ("Preset 0" to "Preset 3"; 0 and
// 3 are user presets), written before the plug-in starts.
class ProductPresetRenameEditorTest : public ProductPresetNameEditorTest
{
protected:
    ProductPresetRenameEditorTest() { GenerateLibrary(mData.Path() + "/Meridane/Presets", 4); }
};

// The preset loaded at the start shows without the mark. A drag on the first macro's knob marks
// it at once; the next preset loads without the mark; the learned controller CC 74 (the
// cutoff's, in the factory's MIDI configuration) marks that one; the previous preset loads
// unmarked, exactly as at the start; a name typed on the first macro marks it, exactly as the
// drag did.
TEST_F(ProductPresetNameEditorTest, AnEditMarksThePresetModifiedAtOnceAndALoadUnmarksIt)
{
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    ParamID cc74 = 0;
    FUnknownPtr<IMidiMapping> mapping(mPlugin.GetController());
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(mapping);
    ASSERT_EQ(kResultOk, mapping->getMidiControllerAssignment(0, 0, 74, cc74));
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); })) << LibraryReport();
    const juce::Image start = Loader(SettleAndCapture(window));
    ASSERT_GT(InkSpan(start), 10) << "the loader shows no name";

    // A drag on the knob.
    std::vector<juce::Point<int>> drag;
    for (int step = 0; step <= 6; ++step)
        drag.push_back(kMacroKnob - juce::Point<int>(0, 10 * step));
    ASSERT_TRUE(Gesture(window, drag));
    const std::optional<juce::Image> dragged = WaitForLoader(window, start, true);
    ASSERT_TRUE(dragged) << "the knob's drag did not mark the preset modified";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-modified-mark.png")));
    // The mark is one narrow glyph after the name.
    EXPECT_GT(InkSpan(*dragged), InkSpan(start));
    EXPECT_LE(InkSpan(*dragged), InkSpan(start) + 12);

    // The next preset loads unmarked; the learned controller marks it.
    ASSERT_TRUE(ClickUntilChanged(window, kPresetNext.x, kPresetNext.y, kLoader));
    const std::optional<juce::Image> next = WaitForLoader(window, *dragged, true);
    ASSERT_TRUE(next) << "the next preset did not load";
    Automate(cc74, 0.3);
    const std::optional<juce::Image> learned = WaitForLoader(window, *next, true);
    EXPECT_TRUE(learned) << "the learned controller did not mark the preset modified";

    // Back to the first preset: unmarked, as at the start; a macro's new name marks it.
    ASSERT_TRUE(ClickUntilChanged(window, kPresetPrevious.x, kPresetPrevious.y, kLoader));
    EXPECT_TRUE(WaitForLoader(window, start, false))
        << "the preset loaded again does not show as at the start";
    TypeInto(window, kMacroName, "Warmth");
    const std::optional<juce::Image> renamed = WaitForLoader(window, start, true);
    ASSERT_TRUE(renamed) << "the macro's new name did not mark the preset modified";
    // The same name and mark as after the drag (a pixel's blend may differ by a few levels).
    EXPECT_EQ(InkSpan(*dragged), InkSpan(*renamed));
    EXPECT_TRUE(Changed(*dragged, *renamed, kBlendLevels).isEmpty())
        << Changed(*dragged, *renamed, kBlendLevels).toString();
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-modified-mark-macro-name.png")));

    CloseEditor(window, view);
}

// "Preset 3" (a user preset) is found with the search and loaded with a click; its name edited
// in the information panel shows in the top bar's loader at once, without a load.
TEST_F(ProductPresetRenameEditorTest, ANameEditedInTheInformationPanelShowsInTheTopBar)
{
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57 + 4); })) << LibraryReport();
    const juce::Image start = Loader(SettleAndCapture(window));
    Click(window, kBrowseX, kBrowseY);
    window.RunLoop().RunFor(std::chrono::milliseconds(500));

    Click(window, kResultsX + 100, kBrowserY + 5 * kGrid + 12);
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(window.RunTool("xdotool type --delay 60 'Preset 3'"));
    window.RunLoop().RunFor(std::chrono::milliseconds(1000));
    SettleAndCapture(window);
    Click(window, kResultsX + 120, 168 + 10);
    const std::optional<juce::Image> loaded = WaitForLoader(window, start, true);
    ASSERT_TRUE(loaded) << "Preset 3 did not load";

    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(kInfoX + 100, kInfoNameY, x, y));
    // Under openbox the double click starts the edit but leaves the keys with the host's window:
    // a click in the field, as a person then gives, brings them there.
    std::ostringstream edit;
    edit << "xdotool mousemove " << x << ' ' << y << " sleep 0.2 click --repeat 2 --delay 80 1 "
         << "sleep 0.5 click 1 sleep 0.3 key ctrl+a sleep 0.1 type --delay 60 'Renamed Preset 3'";
    const std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    ASSERT_TRUE(window.RunTool(edit.str()));
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(window.RunTool("xdotool key Return"));
    const std::string presets = mData.Path() + "/Meridane/Presets";
    const auto renamedFile = [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(presets, error))
            if (entry.path().filename().string().rfind("Renamed Preset 3", 0) == 0)
                return true;
        return false;
    };
    ASSERT_TRUE(ServeUntil(window, edits, renamedFile))
        << "the preset was not renamed; " << LibraryReport();
    const std::optional<juce::Image> renamed = WaitForLoader(window, *loaded, true);
    ASSERT_TRUE(renamed) << "the top bar's loader kept the old name\n" << PluginLogIn(mData.Path());
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-top-bar-renamed.png")));
    // "Renamed Preset 3" is eight characters longer than "Preset 3".
    EXPECT_GT(InkSpan(*renamed), InkSpan(*loaded) + 30);
    EXPECT_EQ(edits, mPlugin.GetComponentHandler().Edits().size())
        << "the renamed preset was loaded again";

    CloseEditor(window, view);
}

// The browser bar's type menu, as the screen shows it: under the type button, at least as wide
// as it, its items 24 pixels apart ("popup-item-height").
TEST_F(ProductPresetNameEditorTest, TheTypeMenuOpensUnderItsButtonWithTheSkinsItemHeight)
{
    WindowManager manager;
    ASSERT_TRUE(manager.Running()) << "openbox did not start";
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); })) << LibraryReport();
    Click(window, kBrowseX, kBrowseY);
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    SettleAndCapture(window);

    int buttonX = 0;
    int buttonY = 0;
    ASSERT_TRUE(window.WindowToScreen(kResultsX + kTypeButtonWidth / 2, kBarY, buttonX, buttonY));
    // The menu runs its own loop on the editor's thread until the tool closes it, so its pixels
    // are read off the screen by another thread while the tool holds it open.
    const std::string where =
        std::filesystem::temp_directory_path() / ("tarnix-type-menu-" + std::to_string(::getpid()));
    const std::string read = where + ".read";
    std::atomic<bool> toolEnded{false};
    juce::Image menu;
    juce::Rectangle<int> menuArea;
    juce::Image around;
    int editorX = 0;
    int editorY = 0;
    ASSERT_TRUE(window.WindowToScreen(0, 0, editorX, editorY));
    std::thread reader([&] {
        while (!toolEnded && !std::filesystem::exists(where))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(where);
        int menuX = 0;
        int menuY = 0;
        int menuWidth = 0;
        int menuHeight = 0;
        if (in >> menuX >> menuY >> menuWidth >> menuHeight)
        {
            menuArea = {menuX, menuY, menuWidth, menuHeight};
            menu = CaptureScreen(menuX, menuY, menuWidth, menuHeight);
            // The bar and the menu under it, as a person sees them.
            around = CaptureScreen(editorX + kResultsX - 16, editorY + kBrowserY, 88 * kGrid + 32,
                                   menuY + menuHeight - editorY - kBrowserY + 16);
        }
        std::ofstream(read) << "read\n";
    });
    std::ostringstream open;
    open << kMenuTools << "xdotool mousemove " << buttonX << ' ' << buttonY
         << " click 1; waitmenus 1; "
         << "id=$(for id in $(shown); do case \" $seen \" in *\" $id \"*) ;; *) echo $id;; "
         << "esac; done | head -1); xdotool mousemove " << buttonX << ' ' << buttonY - 40
         << "; sleep 0.3; eval $(xdotool getwindowgeometry --shell $id); "
         << "echo $X $Y $WIDTH $HEIGHT > '" << where << ".new'; mv '" << where << ".new' '" << where
         << "'; for i in $(seq 100); do test -e '" << read << "' && break; sleep 0.1; "
         << "done";
    const bool opened = window.RunTool(open.str(), std::chrono::milliseconds(30000));
    toolEnded = true;
    reader.join();
    std::error_code error;
    std::filesystem::remove(where, error);
    std::filesystem::remove(read, error);
    ASSERT_TRUE(opened) << "the type menu did not show";
    ASSERT_TRUE(menu.isValid());
    for (const auto& [name, picture] :
         {std::pair<const char*, const juce::Image*>{"editor-product-browser-type-menu.png",
                                                     &around},
          {"editor-product-browser-type-menu-alone.png", &menu}})
    {
        const juce::File file(ScreenshotPath(name));
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream(file);
        EXPECT_TRUE(picture->isValid() && stream.openedOk() &&
                    juce::PNGImageFormat().writeImageToStream(*picture, stream))
            << name;
    }

    // Under the button and at least as wide as it.
    EXPECT_GE(menuArea.getWidth(), kTypeButtonWidth) << menuArea.toString();
    EXPECT_GE(menuArea.getY(), buttonY) << menuArea.toString();
    EXPECT_LE(std::abs(menuArea.getX() - (editorX + kResultsX)), 8) << menuArea.toString();
    // The items' texts: the rows of pixels holding ink, in runs (a separator's line, a run of a
    // row or two, is left out); consecutive items' runs start one item height apart (a separator
    // only adds to that).
    const juce::Colour ground = menu.getPixelAt(menu.getWidth() - 4, menu.getHeight() / 2);
    std::vector<int> starts;
    bool inked = false;
    int runStart = 0;
    for (int row = 0; row < menu.getHeight(); ++row)
    {
        bool ink = false;
        for (int column = 8; column < menu.getWidth() - 24 && !ink; ++column)
        {
            const juce::Colour c = menu.getPixelAt(column, row);
            ink = std::abs(c.getRed() - ground.getRed()) +
                      std::abs(c.getGreen() - ground.getGreen()) +
                      std::abs(c.getBlue() - ground.getBlue()) >
                  150;
        }
        if (ink && !inked)
            runStart = row;
        if (!ink && inked && row - runStart > 2)
            starts.push_back(runStart);
        inked = ink;
    }
    ASSERT_GE(starts.size(), 3u) << "the menu shows fewer than three items";
    int closest = menu.getHeight();
    for (std::size_t i = 1; i < starts.size(); ++i)
        closest = std::min(closest, starts[i] - starts[i - 1]);
    EXPECT_NEAR(kMenuItemHeight, closest, 1) << "items " << closest << " pixels apart";

    CloseEditor(window, view);
}

}  // namespace
