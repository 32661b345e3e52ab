// The preset browser of the product's editor, in the headless host's window, as a person uses it
// with the mouse and keys (xdotool): with a preset library that cannot be opened, over a library
// of 10 000 presets, with two user presets (one renamed out of a search, then deleted), and the
// save popup that the bar's "Save" opens on a factory preset. Browser coordinates (1x): the
// overlay's corner (8, 56), the results' column 33 grid units right of it, the bar one unit
// down.
#include "ProductEditorFixture.h"

#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

constexpr int kGrid = 8;
constexpr int kBrowserX = 8;
constexpr int kBrowserY = 56;
constexpr int kResultsX = kBrowserX + 33 * kGrid;
constexpr int kBarY = kBrowserY + kGrid + 12;
// The top bar's "Browse" toggle.
constexpr int kBrowseX = 40 * kGrid + 36;
constexpr int kBrowseY = 12 + 12;

// A window that runs its own loop on the editor's thread (a menu, a question) is read off the
// screen by another thread while the tool holds it open: the tool's Announce() writes the
// window's place ($X $Y $WIDTH $HEIGHT) into a file and waits until the picture is taken. Made
// before the tool runs; Finish() once it has ended gives the picture (invalid without one).
class ScreenHandOver
{
public:
    explicit ScreenHandOver(const std::string& inName)
        : mWhere(std::filesystem::temp_directory_path() /
                 ("tarnix-" + inName + "-" + std::to_string(::getpid()))),
          mRead(mWhere + ".read"),
          mReader([this] { Read(); })
    {
    }
    ~ScreenHandOver() { Finish(); }
    ScreenHandOver(const ScreenHandOver&) = delete;
    ScreenHandOver& operator=(const ScreenHandOver&) = delete;

    std::string Announce() const
    {
        return "echo $X $Y $WIDTH $HEIGHT > '" + mWhere + ".new'; mv '" + mWhere + ".new' '" +
               mWhere + "'; for i in $(seq 100); do test -e '" + mRead +
               "' && break; sleep 0.1; done; ";
    }

    juce::Image Finish()
    {
        mToolEnded = true;
        if (mReader.joinable())
            mReader.join();
        std::error_code error;
        std::filesystem::remove(mWhere, error);
        std::filesystem::remove(mRead, error);
        return mPicture;
    }

private:
    void Read()
    {
        while (!mToolEnded && !std::filesystem::exists(mWhere))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(mWhere);
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        if (in >> left >> top >> width >> height)
            mPicture = CaptureScreen(left, top, width, height);
        std::ofstream(mRead) << "read\n";
    }

    const std::string mWhere;
    const std::string mRead;
    std::atomic<bool> mToolEnded{false};
    juce::Image mPicture;
    std::thread mReader;
};

// Writes a picture into the screenshots folder; whether it was written.
bool WriteScreenshot(const juce::Image& inPicture, const std::string& inName)
{
    const juce::File file(ScreenshotPath(inName));
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream(file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream(inPicture, stream);
}
// The playlists' first row ("1 - Factory"), in the filter column.
constexpr int kPlaylistX = kBrowserX + 67;
constexpr int kPlaylistY = kBrowserY + kGrid + 73 * kGrid + 9;
// The results' header and its sort buttons (16 x 16).
constexpr int kHeaderY = kBrowserY + 9 * kGrid;
constexpr int kSortButton1X = kResultsX + 39 * kGrid;
constexpr int kSortButtonY = kHeaderY + 3 * kGrid;
// The information panel's name field.
constexpr int kInfoX = kBrowserX + 123 * kGrid;
constexpr int kInfoNameY = kBrowserY + kGrid + 3 * kGrid + 12;
// The information panel's Edit and Delete buttons (128 x 24).
constexpr int kInfoButtonsY = kBrowserY + kGrid + 58 * kGrid;
constexpr int kEditX = kInfoX;
constexpr int kDeleteX = kInfoX + 272 - 16 * kGrid;
constexpr int kInfoButtonWidth = 16 * kGrid;
// The search bar, "Clear filters" and the bar's next button (›).
constexpr int kSearchY = kBrowserY + 5 * kGrid + 12;
constexpr int kClearX = kResultsX + 648;
constexpr int kNextX = kResultsX + 72 * kGrid + 12;
// The results' scroll view: rows 20 pixels high from y 168 in a view 592 high, 696 wide, its
// bar in the 8 pixels right of them; the footer below.
constexpr int kRowsY = kBrowserY + 14 * kGrid;
constexpr int kRowsHeight = 736 - 18 * kGrid;
constexpr int kRowsWidth = 704 - 8;
constexpr int kBarWidth = 8;
constexpr int kFooterY = kBrowserY + 736 - 4 * kGrid;
// The colours of the skin the pictures are read by: the bar's thumb (the look and feel's), the
// chosen row's stripe (BROWSER_SPEC_COLOR_3), the list's ground and lines (BROWSER_GLOB_COLOR_3
// and _2) and the footer's text (BROWSER_SPEC_COLOR_2).
constexpr juce::uint32 kThumb = 0xFF5A5A5Au;
constexpr juce::uint32 kChosenStripe = 0xFF4FC3F7u;
constexpr juce::uint32 kListGround = 0xFF181B20u;
constexpr juce::uint32 kListLines = 0xFF2A2F37u;
constexpr juce::uint32 kFooterText = 0xFFFFFFFFu;

// The pixels of `area` of the picture that have exactly the colour.
int CountColour(const juce::Image& picture, juce::Rectangle<int> area, juce::uint32 argb)
{
    int count = 0;
    const juce::Colour wanted(argb);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += picture.getPixelAt(x, y).getARGB() == wanted.getARGB() ? 1 : 0;
    return count;
}

// How far the rows of `after` lie above those of `before` (both pictures of the same rows
// area): the smallest shift that lines up the names' column but for one pixel in a thousand
// (a glyph cut by the view's edge may be smoothed apart), -1 for none.
int ShiftUp(const juce::Image& before, const juce::Image& after)
{
    const int width = std::min(before.getWidth(), 320);
    const int height = before.getHeight();
    const juce::Image::BitmapData a(before, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(after, juce::Image::BitmapData::readOnly);
    for (int shift = 1; shift < height / 2; ++shift)
    {
        const int allowed = width * (height - shift) / 1000;
        int differing = 0;
        for (int y = 0; y + shift < height && differing <= allowed; ++y)
            for (int x = 0; x < width && differing <= allowed; ++x)
                differing += a.getPixelColour(x, y + shift) == b.getPixelColour(x, y) ? 0 : 1;
        if (differing <= allowed)
            return shift;
    }
    return -1;
}

class ProductBrowserEditorTest : public ProductEditorTest
{
protected:
    std::string PluginLog() const { return PluginLogIn(mData.Path()); }

    // Opens the editor once the factory library is indexed and shows the browser ("Browse").
    void OpenBrowser(EditorWindow& ioWindow, IPtr<IPlugView>& outView)
    {
        ASSERT_TRUE(OpenEditor(ioWindow, outView));
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(ServeUntil(ioWindow, 0, [&] { return LibraryIndexed(57); }));
        Click(ioWindow, kBrowseX, kBrowseY);
        ioWindow.RunLoop().RunFor(std::chrono::milliseconds(500));
    }

    // Rows of the results that show something (rows 20 pixels high from y 168, 28 of them): a row
    // counts when its pixels are not all of the row's first colour.
    static int FilledRows(const juce::Image& editor)
    {
        int filled = 0;
        for (int row = 0; row < 28; ++row)
        {
            const juce::Image strip =
                editor.getClippedImage({kResultsX + 4, 168 + row * 20, 680, 20});
            juce::Image plain(strip.getFormat(), strip.getWidth(), strip.getHeight(), false);
            plain.clear(plain.getBounds(), strip.getPixelAt(0, 0));
            int differing = 0;
            Changed(strip, plain, 16, &differing);
            filled += differing > 20 ? 1 : 0;
        }
        return filled;
    }

    // The rows of the results, the first one left out (it may show the current preset chosen).
    static juce::Image RowsBelowTheFirst(const juce::Image& editor)
    {
        return editor.getClippedImage({kResultsX + 4, 188, 680, 27 * 20});
    }

    // A click, then the editor once the area `watched` of it differs from `before`, waited for
    // 1.5 s after each of at most three clicks (a click of xdotool's is now and then lost under
    // load).
    juce::Image ClickAndWait(EditorWindow& window, int x, int y, const juce::Image& before,
                             const juce::Rectangle<int>& watched)
    {
        juce::Image now = SettleAndCapture(window);
        for (int click = 0;
             click < 3 &&
             Changed(before.getClippedImage(watched), now.getClippedImage(watched)).isEmpty();
             ++click)
        {
            Click(window, x, y);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            do
            {
                window.RunLoop().RunFor(std::chrono::milliseconds(200));
                now = SettleAndCapture(window);
            } while (
                Changed(before.getClippedImage(watched), now.getClippedImage(watched)).isEmpty() &&
                std::chrono::steady_clock::now() < end);
        }
        return now;
    }

    // The pointer away from every button (over the footer), so that no hover colour shows.
    void MoveAway(EditorWindow& window, int scale = 1)
    {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(
            window.WindowToScreen((kResultsX + 300) * scale, (kBrowserY + 736 - 12) * scale, x, y));
        std::ostringstream move;
        move << "xdotool mousemove " << x << ' ' << y << " sleep 0.2";
        ASSERT_TRUE(window.RunTool(move.str()));
        window.RunLoop().RunFor(std::chrono::milliseconds(200));
    }

    // The editor's picture once it has settled, the pointer away from every button.
    juce::Image Settled(EditorWindow& window, int scale = 1)
    {
        MoveAway(window, scale);
        return SettleAndCapture(window);
    }

    // The footer's text (1x) compared with `text` drawn where the footer draws it, in the
    // skin's font (texgyreadventor at 12 pixels), white on the list's ground: the number of
    // pixels that differ.
    int FooterMismatch(const juce::Image& editor, const std::string& text) const
    {
        const juce::Rectangle<int> area(kResultsX, kFooterY, 704, 3 * kGrid);
        const juce::Image shown = editor.getClippedImage(area).createCopy();
        juce::Image drawn(shown.getFormat(), area.getWidth(), area.getHeight(), true);
        {
            juce::MemoryBlock data;
            juce::File(std::string(TARNIX_PRODUCT_BUNDLE) +
                       "/Contents/Resources/fonts/texgyreadventor-regular.otf")
                .loadFileAsData(data);
            juce::Graphics g(drawn);
            g.fillAll(juce::Colour(kListGround));
            const int margin = static_cast<int>(kRowsWidth * 0.05f);
            g.setColour(juce::Colour(kListLines));
            g.drawHorizontalLine(area.getHeight() / 7, static_cast<float>(margin),
                                 static_cast<float>(kRowsWidth - margin));
            g.setColour(juce::Colour(kFooterText));
            g.setFont(
                juce::Font(juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize()))
                    .withHeight(12.0f));
            g.drawText(text, 0, 0, kRowsWidth, area.getHeight(), juce::Justification::centred,
                       false);
        }
        int count = 0;
        Changed(shown, drawn, 48, &count);
        return count;
    }

    // The footer reads `text`: it matches that text closely, and better than each of `others`.
    void ExpectFooter(const juce::Image& editor, const std::string& text,
                      const std::vector<std::string>& others) const
    {
        const int mismatch = FooterMismatch(editor, text);
        EXPECT_LT(mismatch, 20) << "the footer does not read \"" << text << "\"";
        for (const std::string& other : others)
            EXPECT_LT(mismatch, FooterMismatch(editor, other))
                << "the footer reads \"" << other << "\" rather than \"" << text << "\"";
    }

    // Types `text` into the search bar (its previous text replaced) and waits for the search.
    void Search(EditorWindow& window, const std::string& text)
    {
        Click(window, kResultsX + 100, kSearchY);
        ASSERT_TRUE(window.RunTool("xdotool key ctrl+a type --delay 60 '" + text + "'"));
        window.RunLoop().RunFor(std::chrono::milliseconds(800));
    }

    // Opens the bar's settings menu and picks its `item`th entry (1 the first) by the keys, as
    // the menu's keyboard allows.
    bool PickSettingsItem(EditorWindow& window, int item)
    {
        int x = 0;
        int y = 0;
        if (!window.WindowToScreen(kResultsX + 76 * kGrid + 48, kBarY, x, y))
            return false;
        std::ostringstream pick;
        pick << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; ";
        for (int i = 0; i < item; ++i)
            pick << "xdotool key Down; sleep 0.1; ";
        pick << "xdotool key Return; sleep 0.3";
        return window.RunTool(pick.str(), std::chrono::milliseconds(30000));
    }
};

// A library whose file cannot be opened (a folder stands where the database file goes).
class ProductBrowserWithoutLibraryTest : public ProductBrowserEditorTest
{
protected:
    ProductBrowserWithoutLibraryTest()
    {
        std::filesystem::create_directories(mData.Path() + "/Meridane/Presets/db.db3");
    }
};

// Two user presets beside the factory's, written before the plug-in starts: "My Warm Keys" and
// "My Warm Pad" in the user pack "User", copies of the factory's "Tine Piano" and "Warm Pad" (so
// that the processor's values tell which one is loaded).
class ProductBrowserUserPresetsTest : public ProductBrowserEditorTest
{
protected:
    static constexpr int kPresets = 57 + 2;
    ProductBrowserUserPresetsTest()
    {
        const std::string factory = std::string(TARNIX_PRODUCT_BUNDLE) +
                                    "/Contents/Resources/presets/Tarnix V3/Factory/" +
                                    "Tarnix Factory/";
        for (const auto& [from, name] :
             {std::pair<const char*, const char*>{"Tine Piano", "My Warm Keys"},
              {"Warm Pad", "My Warm Pad"}})
        {
            Meridane::JuceMeridaneLib::PresetData preset;
            EXPECT_TRUE(Meridane::JuceMeridaneLib::PresetData::ReadPresetFile(factory + from,
                                                                              preset, false))
                << from;
            preset.id.name = name;
            preset.id.pack = "User";
            preset.id.factory = false;
            std::filesystem::create_directories(
                std::filesystem::path(UserPresetPath(name)).parent_path());
            std::ofstream file(UserPresetPath(name), std::ios::binary | std::ios::trunc);
            Meridane::JuceMeridaneLib::PresetData::SaveToStream(file, preset);
        }
    }
    std::string UserPresetPath(const std::string& name) const
    {
        return mData.Path() + "/Meridane/Presets/Tarnix V3/User/User/" + name;
    }
};

// A library of 10 000 generated presets beside the factory's, written before the plug-in starts.
class ProductBrowserLargeLibraryTest : public ProductBrowserEditorTest
{
protected:
    static constexpr int kGenerated = 10000;
    ProductBrowserLargeLibraryTest()
    {
        GenerateLibrary(mData.Path() + "/Meridane/Presets", kGenerated);
    }
    // Waits, without an editor, until the plug-in's background update has indexed the generated
    // presets and the factory's 57, so that a test of the browser's features starts from the
    // whole library.
    bool WaitForIndexing()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (!LibraryIndexed(kGenerated + 57))
        {
            if (std::chrono::steady_clock::now() >= end)
            {
                ADD_FAILURE() << "the library was not indexed; " << LibraryReport();
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return true;
    }
    // Waits for the indexing, opens the editor and shows the browser; false (the test failed)
    // otherwise.
    bool OpenBrowser(EditorWindow& ioWindow, IPtr<IPlugView>& outView)
    {
        if (!WaitForIndexing() || !OpenEditor(ioWindow, outView) || HasFatalFailure())
            return false;
        if (!ServeUntil(ioWindow, 0, [&] { return LibraryIndexed(kGenerated + 57); }))
        {
            ADD_FAILURE() << "the library was not indexed; " << LibraryReport();
            return false;
        }
        Click(ioWindow, kBrowseX * mScale, kBrowseY * mScale);
        ioWindow.RunLoop().RunFor(std::chrono::milliseconds(500));
        return true;
    }
    // The user's preferences choose 2x for a new instance of the plug-in, which replaces the
    // fixture's.
    void UseSize2x()
    {
        mPlugin.Destroy();
        std::ofstream(std::filesystem::path(mData.Path()) / "Meridane" / "Tarnix3" / "tmp" /
                      "plugin.pref.xml")
            << "<rootnode><param name=\"Size\" value=\"1\"/></rootnode>\n";
        std::string error;
        ASSERT_TRUE(mPlugin.Create(mBundle.GetFactory(), mProcessorClass.cid, error)) << error;
        mScale = 2;
    }
    void ScrollThroughTheLibrary();

    int mScale = 1;
};

// While the plug-in indexes the 10 000 presets in the background, the editor is opened with the
// browser shown and closed again and again (the browser's timer refreshes its lists meanwhile);
// once the library is indexed the browser shows it whole.
TEST_F(ProductBrowserLargeLibraryTest, TheEditorOpensAndClosesWhileTheLibraryIsIndexed)
{
    int cycles = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!LibraryIndexed(kGenerated + 57) && std::chrono::steady_clock::now() < end)
    {
        IPtr<IPlugView> view;
        EditorWindow window;
        ASSERT_TRUE(OpenEditor(window, view));
        if (HasFatalFailure())
            return;
        if (cycles == 0)
            Click(window, kBrowseX, kBrowseY);  // the editor keeps it shown from then on
        window.RunLoop().RunFor(std::chrono::milliseconds(150 + 50 * (cycles % 4)));
        CloseEditor(window, view);
        ++cycles;
    }
    EXPECT_GE(cycles, 1);
    ASSERT_TRUE(WaitForIndexing());
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    EXPECT_EQ(28, FilledRows(SettleAndCapture(window)));
    CloseEditor(window, view);
}

// Over 10 000 presets the results fill the list; a search typed into the search bar narrows the
// rows to the few matching presets once the typing pauses.
TEST_F(ProductBrowserLargeLibraryTest, ASearchNarrowsTheResultsOfTenThousandPresets)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(WaitForIndexing());
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    const auto indexed = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    bool ready = false;
    while (!ready && std::chrono::steady_clock::now() < indexed)
    {
        window.RunLoop().RunFor(std::chrono::milliseconds(200));
        ready = LibraryIndexed(kGenerated + 57);
    }
    ASSERT_TRUE(ready) << "the library was not indexed; " << LibraryReport();
    Click(window, kBrowseX, kBrowseY);
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    const juce::Image all = SettleAndCapture(window);
    EXPECT_EQ(28, FilledRows(all));

    // "Preset 123" matches "Preset 123" and "Preset 1230" to "Preset 1239" at most.
    Click(window, kResultsX + 100, kBrowserY + 5 * kGrid + 12);
    ASSERT_TRUE(window.RunTool("xdotool type --delay 60 'Preset 123'"));
    window.RunLoop().RunFor(std::chrono::milliseconds(800));
    const juce::Image searched = SettleAndCapture(window);
    const int rows = FilledRows(searched);
    EXPECT_GE(rows, 1);
    EXPECT_LE(rows, 11);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-10000-search.png")));

    CloseEditor(window, view);
}

// Over the same library a person leaves the factory playlist for the whole library, narrows
// the results by a type, turns the name's sort around and clears the filters: each click
// changes the rows.
TEST_F(ProductBrowserLargeLibraryTest, ATypeFilterTheNameSortAndClearingEachChangeTheRows)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenBrowser(window, view));
    const juce::Rectangle<int> rows(kResultsX + 4, 168, 680, 28 * 20);
    const auto rowsOf = [&] { return SettleAndCapture(window).getClippedImage(rows); };
    // A click, then the rows once they differ from `before`, waited for 1.5 s after each of at
    // most three clicks (a click of xdotool's is now and then lost under load).
    const auto clickAndWait = [&](int x, int y, const juce::Image& before) {
        juce::Image now = before;
        for (int click = 0; click < 3 && Changed(before, now).isEmpty(); ++click)
        {
            Click(window, x, y);
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            do
            {
                window.RunLoop().RunFor(std::chrono::milliseconds(200));
                now = rowsOf();
            } while (Changed(before, now).isEmpty() && std::chrono::steady_clock::now() < end);
        }
        return now;
    };
    const int clearX = kResultsX + 648;
    const int clearY = kBrowserY + 5 * kGrid + 12;

    // The browser opens on the factory playlist; "Clear filters" shows the whole library.
    const juce::Image playlist = rowsOf();
    const juce::Image all = clickAndWait(clearX, clearY, playlist);
    EXPECT_FALSE(Changed(playlist, all).isEmpty()) << "clearing left the playlist's rows";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-10000-cleared.png")));

    // "Bass", the second item of the types filter (its rows 18 pixels apart from y 295).
    const juce::Image bass = clickAndWait(kBrowserX + 67, 295 + 18, all);
    EXPECT_FALSE(Changed(all, bass).isEmpty()) << "the type filter left the rows as they were";
    EXPECT_EQ(28, FilledRows(SettleAndCapture(window)));

    // The name column's sort button turns the order around.
    const juce::Image reversed = clickAndWait(kResultsX + 319, 160, bass);
    EXPECT_FALSE(Changed(bass, reversed).isEmpty()) << "the sort left the rows as they were";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-10000-bass-sorted.png")));

    // "Clear filters" again: every type's presets come back.
    EXPECT_FALSE(Changed(reversed, clickAndWait(clearX, clearY, reversed)).isEmpty())
        << "clearing left the rows as they were";

    CloseEditor(window, view);
}

// Over the library a person leaves the start-up playlist for the search results, then clicks
// the playlist: its slots come back in their order under the playlist's title; a click on a
// type filter shows search results again.
TEST_F(ProductBrowserLargeLibraryTest, APlaylistClickShowsItsSlotsAndAFilterClickTheResults)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenBrowser(window, view));
    const juce::Rectangle<int> rows(kResultsX + 4, 168, 680, 28 * 20);
    const juce::Rectangle<int> title(kResultsX, kHeaderY, 300, 20);
    const juce::Image start = SettleAndCapture(window);
    EXPECT_EQ(28, FilledRows(start));

    // "Clear filters": the whole library, under the results' title.
    const juce::Image all =
        ClickAndWait(window, kResultsX + 648, kBrowserY + 5 * kGrid + 12, start, rows);
    EXPECT_FALSE(Changed(RowsBelowTheFirst(start), RowsBelowTheFirst(all)).isEmpty());
    EXPECT_FALSE(Changed(start.getClippedImage(title), all.getClippedImage(title)).isEmpty());

    // A click on the playlist: its slots again, as at start, and its title.
    const juce::Image playlist = ClickAndWait(window, kPlaylistX, kPlaylistY, all, rows);
    EXPECT_TRUE(Changed(RowsBelowTheFirst(start), RowsBelowTheFirst(playlist), 8).isEmpty())
        << "the rows are not the playlist's slots";
    EXPECT_TRUE(Changed(start.getClippedImage(title), playlist.getClippedImage(title), 8).isEmpty())
        << "the title is not the playlist's";
    EXPECT_EQ(28, FilledRows(playlist));
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-10000-playlist.png")));

    // "Bass" in the types filter: search results under the results' title again.
    const juce::Image bass = ClickAndWait(window, kBrowserX + 67, 295 + 18, playlist, rows);
    EXPECT_FALSE(Changed(RowsBelowTheFirst(playlist), RowsBelowTheFirst(bass)).isEmpty());
    EXPECT_TRUE(Changed(all.getClippedImage(title), bass.getClippedImage(title), 8).isEmpty())
        << "the title is not the results'";

    CloseEditor(window, view);
}

// Over the whole library (10 057 presets) the results scroll: the bar shows at the right of
// the rows with its thumb at the top; each step of the wheel moves the rows up by the same
// number of pixels, and enough steps reach the last preset (the thumb at the bottom, a further
// step moving nothing); the thumb dragged to the top shows the first rows again and dragged to
// the bottom the last ones.
void ProductBrowserLargeLibraryTest::ScrollThroughTheLibrary()
{
    const int s = mScale;
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenBrowser(window, view));
    const juce::Rectangle<int> rows(kResultsX * s, kRowsY * s, kRowsWidth * s, kRowsHeight * s);
    const juce::Rectangle<int> bar(rows.getRight(), rows.getY(), kBarWidth * s, rows.getHeight());
    const juce::Rectangle<int> barTop = bar.withHeight(bar.getHeight() / 4);
    const juce::Rectangle<int> barBottom = barTop.withBottomY(bar.getBottom());
    const auto wheel = [&](int steps, int button) {
        int x = 0;
        int y = 0;
        ASSERT_TRUE(window.WindowToScreen(rows.getCentreX(), rows.getCentreY(), x, y));
        std::ostringstream command;
        command << "xdotool mousemove " << x << ' ' << y << " sleep 0.2 click --repeat " << steps
                << " --delay " << (steps > 10 ? 1 : 100) << ' ' << button;
        ASSERT_TRUE(window.RunTool(command.str(), std::chrono::milliseconds(120000)));
    };

    // "Clear filters": the whole library, the first rows shown, the thumb at the top.
    const juce::Image playlist = SettleAndCapture(window);
    ClickAndWait(window, kClearX * s, kSearchY * s, playlist, rows);
    const juce::Image top = Settled(window, s);
    EXPECT_GT(CountColour(top, barTop, kThumb), 0) << "no scroll bar at the right of the rows";
    EXPECT_EQ(0, CountColour(top, barBottom, kThumb));

    // Three steps of the wheel move the rows up by three equal steps.
    wheel(3, 5);
    const juce::Image down = Settled(window, s);
    EXPECT_TRUE(window.Screenshot(
        ScreenshotPath("editor-product-browser-10000-wheel-" + std::to_string(s) + "x.png")));
    const int shift = ShiftUp(top.getClippedImage(rows), down.getClippedImage(rows));
    ASSERT_GT(shift, 0) << "the wheel did not move the rows";
    EXPECT_EQ(0, shift % 3) << shift;
    const int step = shift / 3;

    // Enough steps to pass the last row: the list ends with it, the thumb at the bottom.
    const int rowHeight = 20 * s;
    const int steps = (kGenerated + 57) * rowHeight / step + 10;
    wheel(steps, 5);
    const juce::Image end = Settled(window, s);
    EXPECT_GT(CountColour(end, barBottom, kThumb), 0) << "the thumb is not at the bottom";
    EXPECT_EQ(0, CountColour(end, barTop, kThumb));
    // Whole rows from the top of the view, none cut under the header: down a column of the
    // stripes left of the names, the colour changes only where a row ends.
    const auto cutRow = [&](const juce::Image& picture) {
        const int x = rows.getX() + 40 * s;
        for (int y = rows.getY() + 1; y < rows.getBottom(); ++y)
            if (picture.getPixelAt(x, y) != picture.getPixelAt(x, y - 1) &&
                (y - rows.getY()) % rowHeight != 0)
                return y - rows.getY();
        return -1;
    };
    EXPECT_EQ(-1, cutRow(end)) << "a row is cut at the top of the view";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-10000-scrolled-to-end-" +
                                                 std::to_string(s) + "x.png")));
    wheel(1, 5);
    EXPECT_TRUE(
        Changed(end.getClippedImage(rows), Settled(window, s).getClippedImage(rows)).isEmpty())
        << "the wheel moved the rows past the last one";
    // One step back up moves them down by one step.
    wheel(1, 4);
    const int back = ShiftUp(Settled(window, s).getClippedImage(rows), end.getClippedImage(rows));
    EXPECT_EQ(step, back);

    // The thumb dragged to the top of the bar, then back to its bottom.
    const int barX = bar.getCentreX();
    ASSERT_TRUE(Gesture(window, {{barX, bar.getBottom() - 4 * s},
                                 {barX, bar.getCentreY()},
                                 {barX, bar.getY() - 40 * s}}));
    const juce::Image dragged = Settled(window, s);
    EXPECT_TRUE(Changed(top.getClippedImage(rows), dragged.getClippedImage(rows), 8).isEmpty())
        << "the thumb at the top does not show the first rows";
    ASSERT_TRUE(Gesture(window, {{barX, bar.getY() + 4 * s},
                                 {barX, bar.getCentreY()},
                                 {barX, bar.getBottom() + 40 * s}}));
    const juce::Image draggedDown = Settled(window, s);
    EXPECT_TRUE(Changed(end.getClippedImage(rows), draggedDown.getClippedImage(rows), 8).isEmpty())
        << "the thumb at the bottom does not show the last rows";
    EXPECT_EQ(-1, cutRow(draggedDown)) << "a row is cut at the top of the view";

    CloseEditor(window, view);
}

TEST_F(ProductBrowserLargeLibraryTest, EveryPresetIsReachedByTheWheelAndTheScrollBarAt1x)
{
    ScrollThroughTheLibrary();
}

TEST_F(ProductBrowserLargeLibraryTest, EveryPresetIsReachedByTheWheelAndTheScrollBarAt2x)
{
    UseSize2x();
    ScrollThroughTheLibrary();
}

// The name's sort button shows the direction it sorts by after each click, and the order comes
// back; the column menu puts the bank into the second column.
TEST_F(ProductBrowserLargeLibraryTest, TheSortButtonShowsItsDirectionAndTheMenuPicksTheColumn)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenBrowser(window, view));
    const juce::Rectangle<int> rows(kResultsX + 4, 168, 680, 28 * 20);
    const juce::Rectangle<int> button(kSortButton1X, kSortButtonY, 2 * kGrid, 2 * kGrid);
    const juce::Image start = SettleAndCapture(window);
    const juce::Image all =
        ClickAndWait(window, kResultsX + 648, kBrowserY + 5 * kGrid + 12, start, rows);
    MoveAway(window);
    const juce::Image ascending = SettleAndCapture(window);

    const juce::Image turned =
        ClickAndWait(window, kSortButton1X + 8, kSortButtonY + 8, ascending, rows);
    MoveAway(window);
    const juce::Image descending = SettleAndCapture(window);
    EXPECT_FALSE(Changed(ascending.getClippedImage(button), descending.getClippedImage(button), 16)
                     .isEmpty())
        << "the sort button shows the same glyph both ways";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-10000-sort-down.png")));

    const juce::Image back =
        ClickAndWait(window, kSortButton1X + 8, kSortButtonY + 8, descending, rows);
    MoveAway(window);
    const juce::Image again = SettleAndCapture(window);
    EXPECT_TRUE(
        Changed(ascending.getClippedImage(button), again.getClippedImage(button), 16).isEmpty())
        << "the ascending glyph did not come back";
    // The loaded preset stays selected and each turn scrolls to it, from where the list stood:
    // a second round trip comes back to the rows of the first.
    const juce::Image descendingAgain =
        ClickAndWait(window, kSortButton1X + 8, kSortButtonY + 8, again, rows);
    ClickAndWait(window, kSortButton1X + 8, kSortButtonY + 8, descendingAgain, rows);
    MoveAway(window);
    EXPECT_TRUE(
        Changed(again.getClippedImage(rows), SettleAndCapture(window).getClippedImage(rows), 8)
            .isEmpty())
        << "the ascending order did not come back";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-10000-sort-up.png")));

    // The column menu's fourth item, "Bank": the second column shows the packs.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(kResultsX + 85 * kGrid + 10, kSortButtonY + 8, x, y));
    std::ostringstream pick;
    pick << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; ";
    for (int i = 0; i < 4; ++i)
        pick << "xdotool key Down; sleep 0.1; ";
    pick << "xdotool key Return; sleep 0.3";
    ASSERT_TRUE(window.RunTool(pick.str(), std::chrono::milliseconds(30000)));
    MoveAway(window);
    const juce::Image banks = SettleAndCapture(window);
    const juce::Rectangle<int> second(kResultsX + 360, 168, 320, 28 * 20);
    EXPECT_FALSE(Changed(again.getClippedImage(second), banks.getClippedImage(second)).isEmpty())
        << "the second column did not change";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-10000-bank-column.png")));

    CloseEditor(window, view);
}

// A person finds a user preset, loads it, double-clicks its name in the information panel,
// types a new one and presses Return: the preset file and the library's row carry the new
// name, the bar shows it, and the preset was not loaded again meanwhile.
TEST_F(ProductBrowserLargeLibraryTest, ADoubleClickedNameIsEditedWithoutLoadingThePreset)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenBrowser(window, view));

    // "Preset 1230" is a user preset of this instrument, alone in the search's results.
    Click(window, kResultsX + 100, kBrowserY + 5 * kGrid + 12);
    ASSERT_TRUE(window.RunTool("xdotool type --delay 60 'Preset 1230'"));
    window.RunLoop().RunFor(std::chrono::milliseconds(1000));
    ASSERT_EQ(1, FilledRows(SettleAndCapture(window)));
    Click(window, kResultsX + 120, 168 + 10);
    const auto settled = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    EXPECT_TRUE(ServeUntil(window, 0, [&] { return std::chrono::steady_clock::now() > settled; }));
    const std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    const juce::Image loaded = SettleAndCapture(window);

    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(kInfoX + 100, kInfoNameY, x, y));
    std::ostringstream edit;
    edit << "xdotool mousemove " << x << ' ' << y << " sleep 0.2 click --repeat 2 --delay 80 1 "
         << "sleep 0.3 key ctrl+a sleep 0.1 type --delay 60 'Renamed 1230'";
    ASSERT_TRUE(window.RunTool(edit.str()));
    window.RunLoop().RunFor(std::chrono::milliseconds(300));
    const juce::Image editing = SettleAndCapture(window);
    const juce::Rectangle<int> info(kInfoX, kBrowserY + kGrid, 272, 62 * kGrid);
    EXPECT_FALSE(Changed(loaded.getClippedImage(info), editing.getClippedImage(info)).isEmpty())
        << "the double click did not start the edit";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-info-edit.png")));

    ASSERT_TRUE(window.RunTool("xdotool key Return sleep 0.3"));
    const std::string presets = mData.Path() + "/Meridane/Presets";
    const auto fileNamed = [&](const std::string& name) {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(presets, error))
        {
            const std::string file = entry.path().filename().string();
            if (file == name || file.rfind(name + ".", 0) == 0)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(ServeUntil(window, edits, [&] { return fileNamed("Renamed 1230"); }))
        << PluginLog();
    EXPECT_FALSE(fileNamed("Preset 1230"));
    Meridane::JuceMeridaneLib::Database database(presets + "/db.db3", 1000);
    std::string renamed;
    std::string old;
    database.ExecuteForValue("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Renamed 1230'", renamed);
    database.ExecuteForValue("SELECT COUNT(*) FROM Preset_Id WHERE name = 'Preset 1230'", old);
    EXPECT_EQ("1", renamed);
    EXPECT_EQ("0", old);
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    EXPECT_EQ(edits, mPlugin.GetComponentHandler().Edits().size())
        << "a preset was loaded while its name was edited";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-info-renamed.png")));

    CloseEditor(window, view);
}

// The browser opens over a library that cannot be opened: the "Error" dialog shows once when the
// browser first shows and its "Ok" button closes it; the results stay empty; the log says why.
TEST_F(ProductBrowserWithoutLibraryTest, TheBrowserOpensEmptyAndSaysOnceThatTheLibraryIsMissing)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    const juce::Image closed = SettleAndCapture(window);

    // A person clicks "Browse"; the error dialog's window shows, and a click on its "Ok" (the
    // dialog's last button, 80 x 22, 20 pixels in from the right and 5 up from the bottom)
    // closes it. The dialog runs its own loop until it closes, so the tool clicks again (where
    // the window is by then) when a loaded machine placed the window after a click was aimed.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(kBrowseX, kBrowseY, x, y));
    std::ostringstream browse;
    browse << "xdotool mousemove " << x << ' ' << y << " sleep 0.1 click 1; "
           << "for i in $(seq 50); do xdotool search --onlyvisible --name '^Error$' "
           << ">/dev/null && break; sleep 0.1; done; "
           << "id=$(xdotool search --onlyvisible --name '^Error$' | head -1); test -n \"$id\"; "
           << "for try in $(seq 10); do sleep 0.5; "
           << "eval $(xdotool getwindowgeometry --shell $id) || exit 0; "
           << "xdotool mousemove --window $id $((WIDTH - 60)) $((HEIGHT - 16)) sleep 0.1 click 1; "
           << "for i in $(seq 30); do xdotool search --onlyvisible --name '^Error$' >/dev/null "
           << "|| exit 0; sleep 0.1; done; done; exit 1";
    EXPECT_TRUE(window.RunTool(browse.str(), std::chrono::milliseconds(20000)))
        << "the error dialog did not show, or did not close";

    // Shown once: the browser stays up without a second dialog while its bar's timer runs.
    EXPECT_TRUE(window.RunTool("sleep 1.5; ! xdotool search --onlyvisible --name '^Error$'"))
        << "the error dialog showed again";

    const juce::Image opened = SettleAndCapture(window);
    const juce::Rectangle<int> overlay(kBrowserX, kBrowserY, 1264, 736);
    const juce::Rectangle<int> covered =
        Changed(closed.getClippedImage(overlay), opened.getClippedImage(overlay));
    EXPECT_GT(covered.getWidth(), 1000) << covered.toString();
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-no-library.png")));

    EXPECT_EQ(0, FilledRows(opened)) << "the results show rows without a library";

    const std::string log = PluginLog();
    EXPECT_NE(std::string::npos, log.find("could not be opened; the preset browser stays empty"))
        << log;

    CloseEditor(window, view);
}

// A fresh browser shows the factory playlist: its footer counts what the list shows, the
// playlist's 128 slots (the 57 presets fill the first ones). After "a" is typed in the search
// bar, one click on "1 - Factory" shows the playlist's slots under its title again, the search
// bar emptied; so do the hardware's bank select (controller 0) and a MIDI program change
// after a search. "Clear filters" then counts the library's 57 presets, the loaded one selected.
TEST_F(ProductBrowserEditorTest, OneClickOnAPlaylistAfterASearchShowsItsSlots)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(window, view));
    const juce::Rectangle<int> title(kResultsX, kHeaderY, 300, 20);
    // The search bar right of where its caret stands when it is empty and keeps the focus.
    const juce::Rectangle<int> searchBar(kResultsX + 6, kBrowserY + 5 * kGrid, 300, 24);
    const auto expectPlaylist = [&](const juce::Image& start, const juce::Image& shown,
                                    const char* how) {
        EXPECT_TRUE(
            Changed(start.getClippedImage(title), shown.getClippedImage(title), 8).isEmpty())
            << how << ": the title is not the playlist's";
        EXPECT_TRUE(Changed(RowsBelowTheFirst(start), RowsBelowTheFirst(shown), 8).isEmpty())
            << how << ": the rows are not the playlist's slots";
        EXPECT_TRUE(Changed(start.getClippedImage(searchBar), shown.getClippedImage(searchBar), 8)
                        .isEmpty())
            << how << ": the search bar kept its text";
    };
    const auto search = [&](const juce::Image& start) {
        Search(window, "a");
        const juce::Image searched = Settled(window);
        EXPECT_FALSE(
            Changed(start.getClippedImage(title), searched.getClippedImage(title)).isEmpty())
            << "the search left the playlist's title";
    };

    const juce::Image start = Settled(window);
    ExpectFooter(start, "1 of 128 Selected", {"1 of 57 Selected"});
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-fresh-playlist.png")));

    search(start);
    Click(window, kPlaylistX, kPlaylistY);
    window.RunLoop().RunFor(std::chrono::milliseconds(1000));
    const juce::Image clicked = Settled(window);
    expectPlaylist(start, clicked, "one click");
    ExpectFooter(clicked, "0 of 128 Selected", {"0 of 57 Selected", "1 of 128 Selected"});
    EXPECT_TRUE(
        window.Screenshot(ScreenshotPath("editor-product-browser-playlist-after-search.png")));

    search(start);
    ParamID bankSelect = 0;
    FUnknownPtr<IMidiMapping> mapping(mPlugin.GetController());
    ASSERT_TRUE(mapping);
    ASSERT_EQ(kResultOk, mapping->getMidiControllerAssignment(0, 0, 0, bankSelect));
    mPlugin.GetController()->setParamNormalized(bankSelect, 0.0);
    const juce::Image banked = Settled(window);
    expectPlaylist(start, banked, "bank select");
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-bank-after-search.png")));

    // A MIDI program change as the host hands it over: the current playlist, its first slot
    // chosen.
    search(start);
    ParamID programChange = 0;
    for (int32 i = 0; i < mPlugin.GetController()->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (mPlugin.GetController()->getParameterInfo(i, info) == kResultOk &&
            (info.flags & ParameterInfo::kIsProgramChange) != 0)
            programChange = info.id;
    }
    ASSERT_NE(0u, programChange);
    mPlugin.GetController()->setParamNormalized(programChange, 0.0);
    const juce::Image programmed = Settled(window);
    expectPlaylist(start, programmed, "program change");
    ExpectFooter(programmed, "1 of 128 Selected", {"1 of 57 Selected", "0 of 128 Selected"});
    EXPECT_TRUE(
        window.Screenshot(ScreenshotPath("editor-product-browser-program-after-search.png")));

    // "Clear filters" shows the library; the loaded preset stays selected among it.
    ClickAndWait(window, kClearX, kSearchY, programmed,
                 {kResultsX, kRowsY, kRowsWidth, kRowsHeight});
    ExpectFooter(Settled(window), "1 of 57 Selected",
                 {"0 of 57 Selected", "1 of 128 Selected", "0 of 128 Selected"});

    CloseEditor(window, view);
}

// Stepping through the factory playlist past the rows in view scrolls the list along: the
// chosen row's stripe stays in view after the down arrow and after the bar's next button (›).
TEST_F(ProductBrowserEditorTest, TheChosenRowIsScrolledIntoViewByTheArrowsAndByNext)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(window, view));
    const juce::Rectangle<int> rows(kResultsX, kRowsY, kRowsWidth, kRowsHeight);
    const auto chosenInView = [&] {
        MoveAway(window);
        return CountColour(SettleAndCapture(window), rows, kChosenStripe) > 2000;
    };
    const juce::Image start = SettleAndCapture(window);

    // The last whole row in view (the 29th), then six steps of the down arrow.
    Click(window, kResultsX + 120, kRowsY + 28 * 20 + 10);
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    EXPECT_TRUE(chosenInView());
    ASSERT_TRUE(window.RunTool("xdotool key --delay 150 Down Down Down Down Down Down"));
    EXPECT_TRUE(chosenInView()) << "the down arrow chose a row out of view";
    const juce::Image arrows = SettleAndCapture(window);
    EXPECT_FALSE(Changed(RowsBelowTheFirst(start), RowsBelowTheFirst(arrows)).isEmpty())
        << "the rows did not scroll";

    // Six more steps with ›, half a second apart.
    for (int step = 0; step < 6; ++step)
    {
        Click(window, kNextX, kBarY);
        window.RunLoop().RunFor(std::chrono::milliseconds(500));
    }
    EXPECT_TRUE(chosenInView()) << "› chose a row out of view";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-stepped-to-row.png")));

    CloseEditor(window, view);
}

// The bar's settings menu, as the screen shows it: every entry has its icon left of its text
// (the rows drawn in the icons' column match the rows of text, one for one).
TEST_F(ProductBrowserEditorTest, TheSettingsMenuShowsAnIconBesideEachEntry)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(window, view));

    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(kResultsX + 76 * kGrid + 48, kBarY, x, y));
    // The menu runs its own loop on the editor's thread until the tool closes it.
    ScreenHandOver handOver("settings-menu");
    std::ostringstream open;
    open << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; "
         << "id=$(for id in $(shown); do case \" $seen \" in *\" $id \"*) ;; *) echo $id;; "
         << "esac; done | head -1); xdotool mousemove 0 0; sleep 0.3; "
         << "eval $(xdotool getwindowgeometry --shell $id); " << handOver.Announce();
    const bool opened = window.RunTool(open.str(), std::chrono::milliseconds(30000));
    const juce::Image menu = handOver.Finish();
    ASSERT_TRUE(opened) << "the settings menu did not show";
    ASSERT_TRUE(menu.isValid());
    EXPECT_TRUE(WriteScreenshot(menu, "editor-product-browser-settings-menu.png"));

    // Runs of pixel rows holding ink (anything far from the menu's ground) in a column band.
    const juce::Colour ground = menu.getPixelAt(1, menu.getHeight() / 2);
    const auto runs = [&](int left, int right) {
        int count = 0;
        bool inked = false;
        for (int row = 0; row < menu.getHeight(); ++row)
        {
            bool ink = false;
            for (int column = left; column < right && !ink; ++column)
            {
                const juce::Colour c = menu.getPixelAt(column, row);
                ink = std::abs(c.getRed() - ground.getRed()) +
                          std::abs(c.getGreen() - ground.getGreen()) +
                          std::abs(c.getBlue() - ground.getBlue()) >
                      120;
            }
            count += ink && !inked ? 1 : 0;
            inked = ink;
        }
        return count;
    };
    // The icon sits in the first 1.25 row heights of an entry, its text after it.
    const int texts = runs(40, menu.getWidth() - 24);
    EXPECT_GE(texts, 7);
    EXPECT_EQ(texts, runs(4, 26)) << "an entry shows no icon";

    CloseEditor(window, view);
}

// On a factory preset, the bar's "Save" opens the save popup instead of writing over the
// factory's file; a name typed there and "Save" write a user preset, which the library lists.
TEST_F(ProductBrowserEditorTest, SaveOnAFactoryPresetOpensThePopupThatSavesAUserPreset)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(57); }));
    Click(window, kBrowseX, kBrowseY);
    // The first result (a factory preset) loads.
    std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    Click(window, kResultsX + 120, 168 + 10);
    EXPECT_TRUE(ServeUntil(window, edits, [&] { return !FactoryPresetInProcessor().empty(); }));
    const juce::Image before = SettleAndCapture(window);

    ASSERT_TRUE(PickSettingsItem(window, 1)) << "the settings menu's Save was not picked";
    const juce::Image popup = SettleAndCapture(window);
    // The popup: 56 x 64 grid units, centred over the browser (1264 x 736).
    const juce::Rectangle<int> area(kBrowserX + (1264 - 56 * kGrid) / 2,
                                    kBrowserY + (736 - 64 * kGrid) / 2, 56 * kGrid, 64 * kGrid);
    const juce::Rectangle<int> shown =
        Changed(before.getClippedImage(area), popup.getClippedImage(area));
    EXPECT_GT(shown.getWidth(), 40 * kGrid) << shown.toString();
    EXPECT_GT(shown.getHeight(), 50 * kGrid) << shown.toString();
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-save-popup.png")));

    // A name typed into the popup's name field, then "Save".
    Click(window, area.getX() + 2 * kGrid + 100, area.getY() + 4 * kGrid + 12);
    ASSERT_TRUE(window.RunTool("xdotool key ctrl+a; xdotool type --delay 40 'My Saved Bass'"));
    Click(window, area.getX() + 38 * kGrid + 64, area.getY() + 60 * kGrid + 12);
    EXPECT_TRUE(
        ServeUntil(window, 0,
                   [&] {
                       std::error_code error;
                       for (const auto& entry : std::filesystem::recursive_directory_iterator(
                                mData.Path() + "/Meridane/Presets/Tarnix V3/User", error))
                           if (entry.path().filename().string().rfind("My Saved Bass", 0) == 0)
                               return true;
                       return false;
                   }))
        << "no user preset file was written\n"
        << PluginLog();
    const juce::Image saved = SettleAndCapture(window);
    EXPECT_TRUE(Changed(popup.getClippedImage(area), saved.getClippedImage(area)).getWidth() > 0)
        << "the popup stayed";

    CloseEditor(window, view);
}

// The information panel's Delete button: shown (its caption drawn on it) or not (the panel's
// plain ground where it stands).
bool DeleteShown(const juce::Image& editor)
{
    const juce::Image button =
        editor.getClippedImage({kDeleteX, kInfoButtonsY, kInfoButtonWidth, 3 * kGrid});
    const juce::Colour first = button.getPixelAt(0, 0);
    for (int y = 0; y < button.getHeight(); ++y)
        for (int x = 0; x < button.getWidth(); ++x)
            if (button.getPixelAt(x, y) != first)
                return true;
    return false;
}

// The issue a musician met: a user preset loaded from a search and renamed in the information
// panel so that the search no longer finds it. The browser then selects no row (not the other
// preset that took its row), the panel offers no Delete, and a click where Delete stood asks
// nothing and deletes nothing. "Clear filters" shows the renamed preset selected among the
// library; deleting it then asks, and the browser's first preset is loaded in its place, so
// the bar does not keep a deleted name.
TEST_F(ProductBrowserUserPresetsTest, ARenamedPresetLeftOutOfTheSearchIsNeitherOfferedNorDeleted)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_TRUE(OpenEditor(window, view));
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(ServeUntil(window, 0, [&] { return LibraryIndexed(kPresets); })) << LibraryReport();
    Click(window, kBrowseX, kBrowseY);
    window.RunLoop().RunFor(std::chrono::milliseconds(500));

    // "My Warm" finds the two user presets; the first, "My Warm Keys", loads.
    Search(window, "My Warm");
    ASSERT_EQ(2, FilledRows(Settled(window)));
    std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    Click(window, kResultsX + 120, 168 + 10);
    ASSERT_TRUE(ServeUntil(window, edits, [&] {
        return FactoryPresetInProcessor() == "Tine Piano";
    })) << "the first row did not load";
    const juce::Image loaded = Settled(window);
    ExpectFooter(loaded, "1 of 2 Selected", {"0 of 2 Selected"});
    EXPECT_TRUE(DeleteShown(loaded));

    // Its name edited in the panel: "Renamed Away", which the search does not find.
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(kInfoX + 100, kInfoNameY, x, y));
    std::ostringstream edit;
    edit << "xdotool mousemove " << x << ' ' << y << " sleep 0.2 click --repeat 2 --delay 80 1 "
         << "sleep 0.3 key ctrl+a sleep 0.1 type --delay 60 'Renamed Away'; xdotool key Return";
    ASSERT_TRUE(window.RunTool(edit.str()));
    EXPECT_TRUE(ServeUntil(window, 0, [&] {
        return std::filesystem::exists(UserPresetPath("Renamed Away"));
    })) << PluginLog();
    const juce::Image renamed = Settled(window);
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-renamed-away.png")));
    ExpectFooter(renamed, "0 of 1 Selected", {"1 of 1 Selected"});
    EXPECT_FALSE(DeleteShown(renamed)) << "Delete is offered with no row selected";

    // A click where Delete stood: no question (were one asked, its "Ok" is clicked, as the
    // musician did).
    const std::string asked = std::filesystem::temp_directory_path() /
                              ("tarnix-delete-asked-" + std::to_string(::getpid()));
    std::filesystem::remove(asked);
    ASSERT_TRUE(window.WindowToScreen(kDeleteX + 64, kInfoButtonsY + 12, x, y));
    std::ostringstream remove;
    remove << "xdotool mousemove " << x << ' ' << y << " sleep 0.1 click 1; "
           << "for i in $(seq 20); do xdotool search --onlyvisible --name '^Delete Presets$' "
           << ">/dev/null && break; sleep 0.1; done; "
           << "id=$(xdotool search --onlyvisible --name '^Delete Presets$' | head -1); "
           << "test -z \"$id\" && exit 0; echo asked > '" << asked << "'; sleep 0.5; "
           << "eval $(xdotool getwindowgeometry --shell $id); "
           << "xdotool mousemove --window $id $((WIDTH - 60)) $((HEIGHT - 16)) sleep 0.1 click 1; "
           << "for i in $(seq 30); do xdotool search --onlyvisible --name '^Delete Presets$' "
           << ">/dev/null || exit 0; sleep 0.1; done";
    ASSERT_TRUE(window.RunTool(remove.str(), std::chrono::milliseconds(20000)));
    window.RunLoop().RunFor(std::chrono::milliseconds(500));
    EXPECT_FALSE(std::filesystem::exists(asked)) << "a delete was asked with no row selected";
    std::filesystem::remove(asked);
    EXPECT_TRUE(std::filesystem::exists(UserPresetPath("Renamed Away")))
        << "the preset was deleted";
    EXPECT_TRUE(std::filesystem::exists(UserPresetPath("My Warm Pad")));

    // "Clear filters": the renamed, loaded preset selected among the library.
    ClickAndWait(window, kClearX, kSearchY, renamed, {kResultsX, kRowsY, kRowsWidth, kRowsHeight});
    const juce::Image cleared = Settled(window);
    ExpectFooter(cleared, "1 of 59 Selected", {"0 of 59 Selected"});
    EXPECT_TRUE(DeleteShown(cleared));

    // Deleted after the question: the library's first preset, "Acid Squelch", is loaded. The
    // question runs its own loop on the editor's thread.
    ScreenHandOver handOver("delete-question");
    std::ostringstream confirm;
    confirm << "xdotool mousemove " << x << ' ' << y << " sleep 0.1 click 1; "
            << "for i in $(seq 50); do xdotool search --onlyvisible --name '^Delete Presets$' "
            << ">/dev/null && break; sleep 0.1; done; "
            << "id=$(xdotool search --onlyvisible --name '^Delete Presets$' | head -1); "
            << "test -n \"$id\" || exit 1; sleep 0.5; "
            << "eval $(xdotool getwindowgeometry --shell $id); " << handOver.Announce()
            << "xdotool mousemove --window $id $((WIDTH - 60)) $((HEIGHT - 16)) sleep 0.1 click 1; "
            << "for i in $(seq 30); do xdotool search --onlyvisible --name '^Delete Presets$' "
            << ">/dev/null || exit 0; sleep 0.1; done; exit 1";
    edits = mPlugin.GetComponentHandler().Edits().size();
    const bool confirmed = window.RunTool(confirm.str(), std::chrono::milliseconds(20000));
    const juce::Image question = handOver.Finish();
    EXPECT_TRUE(confirmed) << "the delete question did not show, or did not close";
    if (question.isValid())
    {
        EXPECT_TRUE(WriteScreenshot(question, "editor-product-browser-delete-question.png"));
    }
    EXPECT_TRUE(ServeUntil(window, edits, [&] {
        return !std::filesystem::exists(UserPresetPath("Renamed Away")) &&
               FactoryPresetInProcessor() == "Acid Squelch";
    })) << "the first preset was not loaded in the deleted one's place";
    const juce::Image deleted = Settled(window);
    ExpectFooter(deleted, "1 of 58 Selected", {"0 of 58 Selected"});
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-after-delete.png")));

    CloseEditor(window, view);
}

// "Clear filters" after a search that hid the loaded preset: the preset, the last of the
// library, is selected again, counted, and its row scrolled into view.
TEST_F(ProductBrowserEditorTest, ClearFiltersSelectsTheLoadedPresetASearchHid)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(window, view));
    const juce::Rectangle<int> rows(kResultsX, kRowsY, kRowsWidth, kRowsHeight);

    Search(window, "Wind");
    ASSERT_EQ(1, FilledRows(Settled(window)));
    const std::size_t edits = mPlugin.GetComponentHandler().Edits().size();
    Click(window, kResultsX + 120, 168 + 10);
    ASSERT_TRUE(ServeUntil(window, edits, [&] { return FactoryPresetInProcessor() == "Wind"; }));

    Search(window, "Bass");
    const juce::Image searched = Settled(window);
    EXPECT_GT(FilledRows(searched), 1);
    EXPECT_EQ(0, CountColour(searched, rows, kChosenStripe)) << "a row is shown chosen";

    ClickAndWait(window, kClearX, kSearchY, searched, rows);
    const juce::Image cleared = Settled(window);
    ExpectFooter(cleared, "1 of 57 Selected", {"0 of 57 Selected"});
    EXPECT_GT(CountColour(cleared, rows, kChosenStripe), 2000)
        << "the loaded preset's row is not in view";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-cleared-to-loaded.png")));

    CloseEditor(window, view);
}

// In the save popup a click on the type box's text opens its list of types, as its arrow does;
// the type picked there is the popup's.
TEST_F(ProductBrowserEditorTest, AClickOnTheSavePopupsTypeTextOpensItsList)
{
    IPtr<IPlugView> view;
    EditorWindow window;
    ASSERT_NO_FATAL_FAILURE(OpenBrowser(window, view));
    const juce::Image before = SettleAndCapture(window);
    ASSERT_TRUE(PickSettingsItem(window, 2)) << "the settings menu's Save As was not picked";
    const juce::Rectangle<int> area(kBrowserX + (1264 - 56 * kGrid) / 2,
                                    kBrowserY + (736 - 64 * kGrid) / 2, 56 * kGrid, 64 * kGrid);
    const juce::Image popup = SettleAndCapture(window);
    ASSERT_GT(Changed(before.getClippedImage(area), popup.getClippedImage(area)).getWidth(),
              40 * kGrid)
        << "the save popup did not open";

    // The type box: 2 grid units in, 16 down, its text left of its arrow. The list's last type
    // is picked.
    const juce::Rectangle<int> typeBox(area.getX() + 2 * kGrid, area.getY() + 16 * kGrid,
                                       52 * kGrid - 24, 24);
    int x = 0;
    int y = 0;
    ASSERT_TRUE(window.WindowToScreen(typeBox.getX() + 60, typeBox.getCentreY(), x, y));
    std::ostringstream pick;
    pick << kMenuTools << "xdotool mousemove " << x << ' ' << y << " click 1; waitmenus 1; "
         << "clicklast $(menus | tail -1)";
    EXPECT_TRUE(window.RunTool(pick.str(), std::chrono::milliseconds(30000)))
        << "a click on the type's text opened no list";
    const juce::Image picked = SettleAndCapture(window);
    EXPECT_FALSE(Changed(popup.getClippedImage(typeBox), picked.getClippedImage(typeBox)).isEmpty())
        << "the type picked is not shown";
    EXPECT_TRUE(window.Screenshot(ScreenshotPath("editor-product-browser-save-type-picked.png")));

    CloseEditor(window, view);
}

}  // namespace
