// The product's pop-up menus as a person sees them, in the bundle's editor in the headless host
// under a window manager: the "MIDI Controller Configs" menu (the arrow beside MIDI learn) opens
// inside the editor's area on the screen although its button sits near the editor's right
// edge, its title in the skin's face at the size of its items, its items as high as the top
// bar's buttons and its texts as large as a label of the skin; at 2x it is the 1x menu drawn
// twice as large. The pictures go to build/screenshots/.
#include "ProductEditorFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

// The MIDI configurations' menu button in the top bar, at 1x (the MIDI learn block starts 34
// grid steps before the editor's right edge; its arrow follows the 12-step switch).
constexpr juce::Point<int> kMidiMenuButton{1280 - 34 * 8 + 12 * 8 + 11, 24};

// A menu as a person saw it: where it showed on the screen, and its pixels.
struct ShownMenu
{
    juce::Rectangle<int> mArea;
    juce::Image mPicture;
};

// One run of rows holding ink (anything far from the menu's ground), top to bottom.
struct InkRun
{
    int mTop;
    int mHeight;
};

std::vector<InkRun> InkRuns(const juce::Image& menu)
{
    const juce::Colour ground = menu.getPixelAt(1, menu.getHeight() / 2);
    std::vector<InkRun> runs;
    bool inked = false;
    for (int row = 0; row < menu.getHeight(); ++row)
    {
        bool ink = false;
        for (int column = 4; column < menu.getWidth() - 4 && !ink; ++column)
        {
            const juce::Colour c = menu.getPixelAt(column, row);
            ink = std::abs(c.getRed() - ground.getRed()) +
                      std::abs(c.getGreen() - ground.getGreen()) +
                      std::abs(c.getBlue() - ground.getBlue()) >
                  120;
        }
        if (ink && !inked)
            runs.push_back({row, 0});
        if (ink)
            runs.back().mHeight = row - runs.back().mTop + 1;
        inked = ink;
    }
    // A separator's line is no text.
    runs.erase(std::remove_if(runs.begin(), runs.end(),
                              [](const InkRun& run) { return run.mHeight < 3; }),
               runs.end());
    return runs;
}

class ProductMenusTest : public ProductEditorTest
{
protected:
    // Opens the MIDI configurations' menu with a click as a person does, reads its window off
    // the screen while it shows (the menu runs its own loop on the editor's thread, so another
    // thread reads the screen while the tool holds it open), then closes it with Escape.
    ShownMenu OpenMidiConfigMenu(EditorWindow& window, int scale)
    {
        return OpenMenuAt(window, kMidiMenuButton, scale);
    }

    // Opens the menu of the control at `at1x` (1x skin coordinates) with a click, as above.
    ShownMenu OpenMenuAt(EditorWindow& window, juce::Point<int> at1x, int scale)
    {
        ShownMenu shown;
        int x = 0;
        int y = 0;
        if (!window.WindowToScreen(at1x.x * scale, at1x.y * scale, x, y))
            return shown;
        const std::string where = std::filesystem::temp_directory_path() /
                                  ("tarnix-midi-menu-" + std::to_string(::getpid()));
        const std::string read = where + ".read";
        std::atomic<bool> toolEnded{false};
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
                shown.mArea = {menuX, menuY, menuWidth, menuHeight};
                shown.mPicture = CaptureScreen(menuX, menuY, menuWidth, menuHeight);
            }
            std::ofstream(read) << "read\n";
        });
        std::ostringstream open;
        open << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; "
             << "id=$(for id in $(shown); do case \" $seen \" in *\" $id \"*) ;; *) echo $id;; "
             << "esac; done | head -1); xdotool mousemove 0 0; sleep 0.3; "
             << "eval $(xdotool getwindowgeometry --shell $id); "
             << "echo $X $Y $WIDTH $HEIGHT > '" << where << ".new'; mv '" << where << ".new' '"
             << where << "'; for i in $(seq 100); do test -e '" << read
             << "' && break; sleep 0.1; done";
        const bool opened = window.RunTool(open.str(), std::chrono::milliseconds(30000));
        toolEnded = true;
        reader.join();
        std::error_code error;
        std::filesystem::remove(where, error);
        std::filesystem::remove(read, error);
        EXPECT_TRUE(opened) << "the menu at " << at1x.toString() << " did not show";
        return shown;
    }

    // The editor's area on the screen.
    static juce::Rectangle<int> EditorArea(EditorWindow& window)
    {
        int width = 0;
        int height = 0;
        int x = 0;
        int y = 0;
        EXPECT_TRUE(window.GetWindowSize(width, height));
        EXPECT_TRUE(window.WindowToScreen(0, 0, x, y));
        return {x, y, width, height};
    }

    static void Write(const juce::Image& picture, const std::string& name)
    {
        const juce::File file(ScreenshotPath(name));
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream(file);
        EXPECT_TRUE(stream.openedOk() &&
                    juce::PNGImageFormat().writeImageToStream(picture, stream));
    }

    // The nearest two rows of text of a menu's picture (its item pitch) and the tallest run of
    // ink among them.
    static void MeasureRows(const juce::Image& menu, int& pitch, int& tallest)
    {
        const std::vector<InkRun> runs = InkRuns(menu);
        pitch = menu.getHeight();
        tallest = 0;
        for (std::size_t i = 0; i < runs.size(); ++i)
        {
            tallest = std::max(tallest, runs[i].mHeight);
            if (i > 0)
                pitch = std::min(pitch, runs[i].mTop - runs[i - 1].mTop);
        }
    }

    // The menu at one scale: inside the editor, its title and items in one type of the skin's
    // size, its items as high as the top bar's buttons.
    ShownMenu CheckMidiConfigMenu(int scale)
    {
        EditorWindow window;
        IPtr<IPlugView> view;
        EXPECT_TRUE(OpenEditor(window, view));
        if (!window.IsOpen())
            return {};
        const juce::Rectangle<int> editor = EditorArea(window);
        EXPECT_EQ(editor.getWidth(), 1280 * scale);
        const ShownMenu menu = OpenMidiConfigMenu(window, scale);
        CloseEditor(window, view);
        if (!menu.mPicture.isValid())
        {
            ADD_FAILURE() << "no picture of the menu";
            return menu;
        }
        Write(menu.mPicture, "menu-midi-configs-" + std::to_string(scale) + "x.png");
        EXPECT_TRUE(editor.contains(menu.mArea)) << "the menu at " << menu.mArea.toString()
                                                 << " leaves the editor at " << editor.toString();

        // Title, "Save...", "Delete...", "Import...", "Export..." and the configurations: texts
        // each in a row as high as a button of the top bar.
        const std::vector<InkRun> runs = InkRuns(menu.mPicture);
        EXPECT_GE(runs.size(), 5u);
        if (runs.size() < 5)
            return menu;
        int tallest = 0;
        for (std::size_t i = 1; i < runs.size(); ++i)
            tallest = std::max(tallest, runs[i].mHeight);
        // A label of the skin at 12 pixels draws its capitals about 9 pixels high.
        EXPECT_GE(tallest, 8 * scale);
        EXPECT_LE(tallest, 14 * scale);
        // The title in the items' type: as high as the tallest item text, give or take hinting.
        EXPECT_NEAR(runs[0].mHeight, tallest, 2 * scale);
        // Items one button's height (3 grid steps) apart, the nearest two.
        int nearest = menu.mPicture.getHeight();
        for (std::size_t i = 2; i < runs.size(); ++i)
            nearest = std::min(nearest, runs[i].mTop - runs[i - 1].mTop);
        EXPECT_NEAR(nearest, 24 * scale, 2 * scale);
        return menu;
    }
};

TEST_F(ProductMenusTest, TheMidiConfigsMenuOpensInsideTheEditorInTheSkinsTypeAt1xAnd2x)
{
    const ShownMenu at1x = CheckMidiConfigMenu(1);
    if (HasFatalFailure())
        return;
    mPlugin.Destroy();
    std::ofstream(std::filesystem::path(mData.Path()) / "Meridane" / "Tarnix3" / "tmp" /
                  "plugin.pref.xml")
        << "<rootnode><param name=\"Size\" value=\"1\"/></rootnode>\n";
    std::string error;
    ASSERT_TRUE(mPlugin.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
    const ShownMenu at2x = CheckMidiConfigMenu(2);
    // At 2x the same menu drawn twice as large (JUCE keeps its border a few pixels wide).
    EXPECT_NEAR(at2x.mArea.getWidth(), 2 * at1x.mArea.getWidth(), 8);
    EXPECT_NEAR(at2x.mArea.getHeight(), 2 * at1x.mArea.getHeight(), 8);
}

// The oscillator 1 wave combo's list (six waves) at 1x and 2x: items one row of the skin apart
// (24 pixels, as the browser's rows and the top bar's buttons), their text as large as a
// label's, twice both at 2x. The pictures go to build/screenshots/menu-osc1-wave-<scale>x.png.
TEST_F(ProductMenusTest, TheComboBoxesListsAreInTheSkinsTypeAndRowsAt1xAnd2x)
{
    // The combo: 19 grid units into the oscillators section (at 8, 56), 9 down, 72 x 18.
    constexpr juce::Point<int> kOsc1Wave{8 + 19 * 8 + 36, 56 + 9 * 8 + 9};
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(std::to_string(scale) + "x");
        if (scale == 2)
        {
            mPlugin.Destroy();
            std::ofstream(std::filesystem::path(mData.Path()) / "Meridane" / "Tarnix3" / "tmp" /
                          "plugin.pref.xml")
                << "<rootnode><param name=\"Size\" value=\"1\"/></rootnode>\n";
            std::string error;
            ASSERT_TRUE(mPlugin.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
        }
        EditorWindow window;
        IPtr<IPlugView> view;
        ASSERT_TRUE(OpenEditor(window, view));
        const ShownMenu menu = OpenMenuAt(window, kOsc1Wave, scale);
        CloseEditor(window, view);
        ASSERT_TRUE(menu.mPicture.isValid()) << "no picture of the menu";
        Write(menu.mPicture, "menu-osc1-wave-" + std::to_string(scale) + "x.png");
        EXPECT_EQ(6u, InkRuns(menu.mPicture).size());
        int pitch = 0;
        int tallest = 0;
        MeasureRows(menu.mPicture, pitch, tallest);
        std::cout << "[ menus    ] the wave list at " << scale << "x: rows " << pitch
                  << " pixels apart, text " << tallest << " pixels high, menu "
                  << menu.mArea.toString() << std::endl;
        EXPECT_NEAR(pitch, 24 * scale, 2 * scale);
        // A label of the skin at 12 pixels: capitals about 9 pixels high, a descender more.
        EXPECT_GE(tallest, 8 * scale);
        EXPECT_LE(tallest, 14 * scale);
    }
}

}  // namespace
