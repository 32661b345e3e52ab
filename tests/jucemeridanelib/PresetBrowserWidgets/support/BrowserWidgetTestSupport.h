#pragma once
// Helpers of the preset browser widget tests: a builder fixture with the standard and the
// browser widgets in its element table, the UI's fonts, the browser's skin constants, and a
// generated preset library under a browser controller; a listener of the result list.

#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"
#include "jucemeridanelib/declarativeui/support/ComponentTestSupport.h"
#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"
#include "jucemeridanelib/widgets/support/WidgetTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Widgets/BrowserWidgetElements.h"
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultList.h"

#include <memory>
#include <string>
#include <vector>

namespace TarnixTest {

inline constexpr juce::uint32 kText = 0xFFC0C0C0u;            // BROWSER_GLOB_COLOR_1
inline constexpr juce::uint32 kHoverText = 0xFFFFFFFFu;       // BROWSER_SPEC_COLOR_2
inline constexpr juce::uint32 kSelectedText = 0xFF101010u;    // BROWSER_GLOB_COLOR_6
inline constexpr juce::uint32 kBackground = 0xFF303848u;      // BROWSER_GLOB_COLOR_3
inline constexpr juce::uint32 kHoverStripe = 0xFF485870u;     // BROWSER_SPEC_COLOR_4
inline constexpr juce::uint32 kSelectedStripe = 0xFF40A0E0u;  // BROWSER_SPEC_COLOR_3
inline constexpr juce::uint32 kLines = 0xFF8090A0u;           // BROWSER_GLOB_COLOR_2

// The browser's constants as a skin section: rows 20 pixels high with 12-pixel text at the
// width the widgets are built with.
inline std::string BrowserConstants(const std::string& font = "texgyreadventor-regular.otf")
{
    const auto colour = [](const char* name, juce::uint32 value) {
        return std::string(R"(<string name=")") + name + R"(" value=")" +
               juce::String::toHexString(static_cast<juce::int64>(value))
                   .toUpperCase()
                   .toStdString() +
               R"("/>)";
    };
    return "<constants>" + colour("BROWSER_GLOB_COLOR_1", kText) +
           colour("BROWSER_SPEC_COLOR_2", kHoverText) +
           colour("BROWSER_GLOB_COLOR_6", kSelectedText) +
           colour("BROWSER_GLOB_COLOR_3", kBackground) +
           colour("BROWSER_SPEC_COLOR_4", kHoverStripe) +
           colour("BROWSER_SPEC_COLOR_3", kSelectedStripe) +
           colour("BROWSER_GLOB_COLOR_2", kLines) + R"(<string name="BROWSER_FONT" value=")" +
           font + R"("/>)" +
           R"(<double name="BROWSER_FONTSIZE_TEXT" value="12"/>)"
           R"(<double name="BROWSER_LINE_HEIGHT" value="20"/>)"
           R"(<double name="BROWSER_FONTSIZE_TITLE_1" value="11"/>)"
           R"(<double name="BROWSER_FONTSIZE_TITLE_2" value="14"/>)"
           R"(<double name="BROWSER_SCROLLBAR_WIDTH" value="8"/>)"
           "</constants>";
}

// The list's look without a skin, as BrowserConstants gives it.
inline Meridane::JuceMeridaneLib::ResultListStyle TestListStyle()
{
    Meridane::JuceMeridaneLib::ResultListStyle style;
    style.text = juce::Colour(kText);
    style.hoverText = juce::Colour(kHoverText);
    style.selectedText = juce::Colour(kSelectedText);
    style.background = juce::Colour(kBackground);
    style.hoverStripe = juce::Colour(kHoverStripe);
    style.selectedStripe = juce::Colour(kSelectedStripe);
    style.separator = juce::Colour(kLines);
    style.fontName = "texgyreadventor-regular.otf";
    style.fontSize = 12.0f;
    style.lineHeight = 20.0f;
    return style;
}

// What a result list tells its listeners, as "slot:<row>:<index>", "selection:<rows>",
// "favorite:<row>:<0|1>".
class ResultListJournal : public Meridane::JuceMeridaneLib::PresetBrowserResultList::IListener
{
public:
    void OnPlaylistSlotChanged(int row, int index) override
    {
        mEntries.push_back("slot:" + std::to_string(row) + ":" + std::to_string(index));
    }
    void OnSelectionChanged(const std::vector<int>& rows) override
    {
        std::string text = "selection:";
        for (const int row : rows)
            text += std::to_string(row) + (row == rows.back() ? "" : ",");
        mEntries.push_back(text);
    }
    void OnFavoriteToggled(int row, const Meridane::JuceMeridaneLib::ResultRow& content) override
    {
        mEntries.push_back("favorite:" + std::to_string(row) + ":" +
                           (content.favorite ? "1" : "0"));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(mEntries);
        return taken;
    }
    std::vector<std::string> mEntries;
};

// Rows of `count` presets named "Preset <n>" of type "Type <n % 3>", every fourth a favourite.
inline std::vector<Meridane::JuceMeridaneLib::ResultRow> MakeRows(int count)
{
    std::vector<Meridane::JuceMeridaneLib::ResultRow> rows;
    for (int n = 0; n < count; ++n)
        rows.push_back(
            {"Preset " + std::to_string(n), "Type " + std::to_string(n % 3), false, n % 4 == 0});
    return rows;
}

// A builder fixture with the browser widgets and the UI's fonts (the resources folder of the
// build behind the test's own).
class BrowserWidgetTest : public WidgetBuilderTest
{
protected:
    void SetUp() override
    {
        WidgetBuilderTest::SetUp();
        Meridane::JuceMeridaneLib::AddPresetBrowserWidgetElements(*mBuilder);
        auto* resources = Meridane::CSingleton<Meridane::Resources>::GetInstance();
        resources->AddNewResourcesPath(BuildResourcesFolder());
        resources->AddNewResourcesPath(mFolder.Path() + "/");
    }

    // A controller over a generated library of `count` presets, brought up to date.
    Meridane::JuceMeridaneLib::PresetBrowserController& OpenLibrary(int count)
    {
        GenerateLibrary(mLibraryRoot, count);
        mController = std::make_unique<Meridane::JuceMeridaneLib::PresetBrowserController>(
            mLibraryRoot + "/db.db3", std::vector<std::string>{"Tarnix"}, "Tarnix",
            ControllerOptions(&mNow, true, false));
        return *mController;
    }

    TempFolder mLibraryFolder;
    std::string mLibraryRoot = mLibraryFolder / "Presets";
    std::int64_t mNow = 1700000000;
    std::unique_ptr<Meridane::JuceMeridaneLib::PresetBrowserController> mController;
};

}  // namespace TarnixTest
