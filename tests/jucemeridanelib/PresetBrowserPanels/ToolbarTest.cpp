// The preset toolbar over the browser panel and a preset manager: Next and Previous schedule one
// load 150 ms after the last press, the load waits for the engine's preload by re-arming a
// 20 ms timer (at most 600 polls), the corrupted-library dialog shows once, and a pending path
// is joined to the presets root and refused when it leaves it; the type and results menus and
// the type caption; "Resize Window"; parameter-bound Next and Previous.

#include "jucemeridanelib/PresetBrowserPanels/support/PanelTestSupport.h"

#include "basictools/LogTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include "jucemeridanelib/PresetBrowser/Widgets/SmartSearchBar.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/widgets/controls/ButtonControlled.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;

// A preset manager whose engine finishes preloading after `mPreloadPolls` polls, and which
// records the presets it loads.
class PreloadManager : public Lib::IPresetManager
{
public:
    bool CheckPreloadDone(const Lib::PresetData&, int) override { return ++mPolls > mPreloadPolls; }
    bool Load(const Lib::PresetData& preset, int slot) override
    {
        mLoaded.push_back(preset.id.name + "@" + std::to_string(slot));
        mPolls = 0;
        SetCurrentPreset(preset);
        return true;
    }
    int mPreloadPolls = 0;
    int mPolls = 0;
    std::vector<std::string> mLoaded;
};

class ToolbarTest : public BrowserPanelTest
{
protected:
    Lib::BrowserToolbarPreset& BuildToolbar(int presets,
                                            const std::string& toolbarSkin = kToolbarSkin)
    {
        mPaths = GenerateLibrary(mLibraryRoot, presets);
        mPresets.SetPresetFolder(mLibraryRoot);
        mPresets.CreatePresetBrowserController(mLibraryRoot + "/db.db3", {"Tarnix"}, "Tarnix",
                                               ControllerOptions(&mNow, true, false));
        mManager = &mPresets;
        BuildOrFail(BrowserPanelSkin() + toolbarSkin,
                    BrowserConstants() + R"(<resolutions><resolution name="1x" w="400" h="300"/>
                                            <resolution name="2x" w="800" h="600"/></resolutions>)");
        auto& toolbar = *Get<Lib::BrowserToolbarPreset>("Toolbar");
        EXPECT_NE(nullptr, toolbar.GetBrowser());
        toolbar.SetErrorPresenter([this](const std::string& title, const std::string& text) {
            mErrors.push_back(title + ": " + text);
        });
        return toolbar;
    }

    PreloadManager mPresets;
    std::vector<std::string> mPaths;
    std::vector<std::string> mErrors;
};

TEST_F(ToolbarTest, FiveQuickNextPressesLoadOnlyTheFifthPresetOnceThePreloadIsDone)
{
    auto& toolbar = BuildToolbar(30);
    auto& controller = mPresets.GetPresetBrowserController();
    mPresets.mPreloadPolls = 3;
    for (int press = 0; press < 5; ++press)
    {
        ASSERT_TRUE(toolbar.LoadNext());
        EXPECT_TRUE(toolbar.IsLoadScheduled());
        EXPECT_EQ(Lib::BrowserToolbarPreset::kScheduleDelayMs, toolbar.GetTimerPeriod());
    }
    EXPECT_TRUE(mPresets.mLoaded.empty());
    const int fifth = controller.GetModel().GetCurrentIndex();
    const std::string name = controller.GetResults()[static_cast<size_t>(fifth)].id.name;
    EXPECT_EQ(name, toolbar.GetPresetCaption());

    // The timer's ticks: three polls find the preload busy and re-arm 20 ms, the fourth loads.
    for (int poll = 1; poll <= 3; ++poll)
    {
        toolbar.Tick();
        EXPECT_TRUE(toolbar.IsLoadScheduled());
        EXPECT_EQ(Lib::BrowserToolbarPreset::kPreloadPollMs, toolbar.GetTimerPeriod());
        EXPECT_TRUE(mPresets.mLoaded.empty());
    }
    toolbar.Tick();
    EXPECT_EQ(std::vector<std::string>{name + "@0"}, mPresets.mLoaded);
    EXPECT_EQ(name, mPresets.GetCurrentPreset().id.name);
    EXPECT_FALSE(toolbar.IsLoadScheduled());
    EXPECT_EQ(0, toolbar.GetPreloadPolls());
    // The loaded preset is the browser's selection.
    const auto& selection = toolbar.GetBrowser()->GetResultList()->GetSelection();
    ASSERT_EQ(1u, selection.size());
    EXPECT_EQ(fifth, selection.front());

    // Previous from there, and a preload that never ends: loaded after 600 polls, with one
    // error line that says where.
    mPresets.mPreloadPolls = 1 << 30;
    ASSERT_TRUE(toolbar.LoadPrevious());
    int ticks = 0;
    LogCapture log;
    while (toolbar.IsLoadScheduled() && ticks < 1000)
    {
        toolbar.Tick();
        ++ticks;
    }
    EXPECT_EQ(Lib::BrowserToolbarPreset::kMaxPreloadPolls, ticks);
    const std::string text = log.Text();
    const std::string line = "BrowserToolbarPreset.cpp:";
    const std::size_t at = text.find("| error  | " + line);
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_NE(std::string::npos,
              text.find(" [ Meridane::JuceMeridaneLib::BrowserToolbarPreset::timerCallback ] "
                        "Preload takes too much time to succeed",
                        at))
        << text;
    EXPECT_EQ(text.find("| error  |"), text.rfind("| error  |")) << "one error line";
    ASSERT_EQ(2u, mPresets.mLoaded.size());
    EXPECT_EQ(controller.GetResults()[static_cast<size_t>(fifth - 1)].id.name + "@0",
              mPresets.mLoaded.back());
}

TEST_F(ToolbarTest, NewPresetToLoadJoinsThePresetsRootAndRefusesPathsLeavingIt)
{
    auto& toolbar = BuildToolbar(10);
    const std::string root = mLibraryRoot;
    const std::string relative = std::filesystem::relative(mPaths[1], root).string();
    const std::string outside = mLibraryFolder / "outside.preset";
    std::ofstream(outside) << "x";
    struct Case
    {
        std::string path;
        std::optional<std::string> resolved;
    };
    const Case cases[] = {
        {mPaths[1], mPaths[1]},
        {relative, (std::filesystem::path(root) / relative).lexically_normal().string()},
        {"", std::nullopt},
        {"../outside.preset", std::nullopt},
        {"Factory/../../outside.preset", std::nullopt},
        {"/nowhere/missing.preset", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.resolved, Lib::ResolvePresetPath(c.path, root)) << c.path;

    // Through the slot: the relative path loads and is kept as the main slot's last, the
    // escaping one loads nothing and leaves it.
    EXPECT_EQ("", toolbar.GetLastPathLoadedOnSlot0());
    toolbar.CallSlot<void(const std::string&, int)>("NewPresetToLoad", relative, 0);
    ASSERT_EQ(1u, mPresets.mLoaded.size());
    EXPECT_EQ(relative, toolbar.GetLastPathLoadedOnSlot0());
    toolbar.CallSlot<void(const std::string&, int)>("NewPresetToLoad",
                                                    std::string("../outside.preset"), 0);
    EXPECT_EQ(1u, mPresets.mLoaded.size());
    EXPECT_EQ(relative, toolbar.GetLastPathLoadedOnSlot0());
    EXPECT_FALSE(toolbar.IsLoadScheduled());
    EXPECT_TRUE(mErrors.empty());
}

TEST_F(ToolbarTest, TheCorruptedLibraryDialogShowsOncePerEditorOpening)
{
    PreloadManager presets;  // no library: the browser could not be opened
    presets.mPreloadPolls = 5;
    std::vector<std::string> shown;
    const auto open = [&] {
        auto toolbar = std::make_unique<Lib::BrowserToolbarPreset>("Toolbar", presets, "", 0);
        toolbar->SetErrorPresenter([&](const std::string& title, const std::string& text) {
            shown.push_back(title + ": " + text);
        });
        toolbar->setVisible(true);
        return toolbar;
    };
    auto toolbar = open();
    const std::string message = std::string("Error: ") + Lib::BrowserToolbarPreset::kDatabaseError;
    const auto count = [&] { return std::count(shown.begin(), shown.end(), message); };
    // Inside a hidden browser it waits until the browser shows.
    juce::Component browser;
    browser.addChildComponent(*toolbar);
    toolbar->Tick();
    EXPECT_EQ(0, count());
    browser.removeChildComponent(toolbar.get());
    toolbar->RequestLoad("missing.preset", 0);
    for (int tick = 0; tick < 10; ++tick)
        toolbar->Tick();
    EXPECT_EQ(1, count());
    toolbar = open();  // the editor opens again
    toolbar->Tick();
    EXPECT_EQ(2, count());
}

}  // namespace

namespace {

TEST_F(ToolbarTest, TheSettingsMenuOffersWhatTheHostAndModeAllowAndExportsRoundTrip)
{
    auto& toolbar = BuildToolbar(24);
    ScriptedMenuRunner menus;
    std::vector<std::string> emitted;
    for (const char* signal : {"OpenAbout", "OpenAudioSettings"})
    {
        Lib::DeclarativeUI::SignalSlotInfo info;
        ASSERT_TRUE(toolbar.GetSignal(signal, info));
        boost::any_cast<Lib::DeclarativeUI::SignalVoidVoid*>(info.mHolder)
            ->connect([&emitted, signal] { emitted.push_back(signal); });
    }
    const auto items = [](const Lib::DeclarativeUI::MenuDescription& menu, const char* submenu) {
        std::vector<std::string> texts;
        for (const auto& entry : menu.mEntries)
            if (submenu == nullptr)
                texts.push_back(entry.mText);
            else if (entry.mText == submenu)
                for (const auto& item : entry.mEntries)
                    texts.push_back(item.mText);
        return texts;
    };

    menus.ChooseText("About");
    auto menu = toolbar.ShowSettingsMenu();
    EXPECT_EQ((std::vector<std::string>{"Save", "Save As...", "Import...", "Export Preset...",
                                        "Export Bank", "Resize Window", "About"}),
              items(menu, nullptr));
    EXPECT_EQ(std::vector<std::string>{"OpenAbout"}, emitted);
    // Outside sound design only the user's packs (every third preset is a user one).
    const auto userPacks = items(menu, "Export Bank");
    auto& controller = mPresets.GetPresetBrowserController();
    for (const auto& pack : userPacks)
        EXPECT_FALSE(controller.GetQueries().GetPackKey(pack, false) <= 0) << pack;
    EXPECT_LT(userPacks.size(), controller.GetQueries().GetPackNames(Lib::kOriginAll).size());

    toolbar.CallSlot<void(int)>("SetAudioSettingsEnabled", 1);
    menus.ChooseText("Audio Settings");
    menu = toolbar.ShowSettingsMenu();
    EXPECT_EQ(8u, items(menu, nullptr).size());
    EXPECT_EQ("OpenAudioSettings", emitted.back());

    // Export the current preset, import it again: a new user preset in the library.
    Lib::PresetData preset;
    ASSERT_TRUE(Lib::PresetData::ReadPresetFile(mPaths[0], preset, true));
    mPresets.SetCurrentPreset(preset);
    const std::string archive = mLibraryFolder / "exported.archive";
    toolbar.SetFileChooser(
        [&](const std::string&, const std::string&, const std::string&, bool) { return archive; });
    menus.ChooseText("Export Preset...");
    toolbar.ShowSettingsMenu();
    ASSERT_TRUE(std::filesystem::exists(archive));
    const size_t before = controller.GetResults().size();
    menus.ChooseText("Import...");
    toolbar.ShowSettingsMenu();
    EXPECT_EQ(before + 1, controller.GetResults().size());
    EXPECT_EQ(std::vector<std::string>{"Import Presets: 1 preset imported into the user pack \"" +
                                       preset.id.pack + "_1\"."},
              mErrors);
}

// An import says where its presets went: a factory preset exported and imported again lands in
// a new user pack beside the factory's, which the message names, so that its row, like the
// factory's, can be told apart; what could not be imported is said too.
TEST_F(ToolbarTest, AnImportSaysWhichUserPackItsPresetsWentTo)
{
    auto& toolbar = BuildToolbar(12);
    auto& controller = mPresets.GetPresetBrowserController();
    ScriptedMenuRunner menus;
    Lib::PresetData preset;
    ASSERT_TRUE(Lib::PresetData::ReadPresetFile(mPaths[1], preset, true));
    ASSERT_TRUE(preset.id.factory);
    mPresets.SetCurrentPreset(preset);
    std::string chosen = mLibraryFolder / "exported.archive";
    toolbar.SetFileChooser(
        [&](const std::string&, const std::string&, const std::string&, bool) { return chosen; });
    menus.ChooseText("Export Preset...");
    toolbar.ShowSettingsMenu();

    menus.ChooseText("Import...");
    toolbar.ShowSettingsMenu();
    const std::string pack = preset.id.pack + "_1";
    ASSERT_EQ(std::vector<std::string>{"Import Presets: 1 preset imported into the user pack \"" +
                                       pack + "\"."},
              mErrors);
    const auto& results = controller.GetResults();
    EXPECT_EQ(1,
              std::count_if(results.begin(), results.end(), [&](const Lib::PresetResultEntry& r) {
                  return r.id.name == preset.id.name && r.id.pack == pack && !r.id.factory;
              }));

    // A file that is no archive: nothing imported, and why.
    mErrors.clear();
    chosen = mLibraryFolder / "not-an-archive.txt";
    std::ofstream(chosen) << "not a zip archive\n";
    toolbar.ShowSettingsMenu();
    EXPECT_EQ(std::vector<std::string>{"Import Presets: No preset imported: no presets in " +
                                       chosen},
              mErrors);
}

// "Export Preset..." and "Export Bank" as a user meets them on a fresh home: the chooser opens
// in a folder that exists (the documents folder when there is one, else the home folder, and
// then the folder of the last export), it names the action and the preset or bank, and the
// archive carries the skin's extension whether or not the user typed it. A file that cannot be
// written is refused with the system's reason in the message.
TEST_F(ToolbarTest, ExportsOpenInAnExistingFolderNameTheArchiveAndSayWhyAWriteFailed)
{
    std::string toolbarSkin = kToolbarSkin;
    const std::string element = R"(<browser_toolbar_preset title="Toolbar")";
    toolbarSkin.replace(toolbarSkin.find(element), element.size(), element + R"( extension="zip")");
    auto& toolbar = BuildToolbar(9, toolbarSkin);
    ScriptedMenuRunner menus;
    Lib::PresetData preset;
    ASSERT_TRUE(Lib::PresetData::ReadPresetFile(mPaths[0], preset, true));
    mPresets.SetCurrentPreset(preset);
    const std::vector<std::string> banks = toolbar.GetExportPacks();
    ASSERT_FALSE(banks.empty());

    TempFolder home;
    const ScopedEnv homeVariable("HOME", home.Path());
    struct Asked
    {
        std::string title;
        std::string file;
        std::string pattern;
    };
    std::vector<Asked> asked;
    std::string answer;
    toolbar.SetFileChooser(
        [&](const std::string& title, const std::string& file, const std::string& pattern, bool) {
            asked.push_back({title, file, pattern});
            return answer;
        });
    const auto exportPreset = [&](const std::string& chosen) {
        answer = chosen;
        menus.ChooseText("Export Preset...");
        toolbar.ShowSettingsMenu();
        return asked.back();
    };
    const auto folderOf = [](const std::string& path) {
        return std::filesystem::path(path).parent_path().string();
    };

    // No documents folder: the home folder; the file named with the extension.
    Asked first = exportPreset("");
    EXPECT_EQ(home.Path(), folderOf(first.file));
    EXPECT_EQ(".zip", std::filesystem::path(first.file).extension().string()) << first.file;
    EXPECT_EQ("*.zip", first.pattern);
    EXPECT_NE(std::string::npos, first.title.find("Export Preset")) << first.title;
    EXPECT_NE(std::string::npos, first.title.find("\"" + preset.id.name + "\"")) << first.title;
    EXPECT_NE(std::string::npos, first.title.find(preset.id.pack)) << first.title;

    // With one, the documents folder.
    std::filesystem::create_directory(home / "Documents");
    EXPECT_EQ(home / "Documents", folderOf(exportPreset("").file));

    // A name typed without the extension is given it; the next chooser opens where it went.
    std::filesystem::create_directory(home / "Shared");
    exportPreset(home / "Shared/Mine");
    EXPECT_TRUE(std::filesystem::is_regular_file(home / "Shared/Mine.zip"));
    EXPECT_FALSE(std::filesystem::exists(home / "Shared/Mine"));
    EXPECT_EQ(home / "Shared", folderOf(exportPreset("").file));
    EXPECT_TRUE(mErrors.empty());

    // A bank: its own title, the same extension; import offers that extension.
    answer = home / "Shared/Bank";
    menus.ChooseText(banks.front());
    toolbar.ShowSettingsMenu();
    EXPECT_NE(std::string::npos, asked.back().title.find("Export Bank \"" + banks.front() + "\""))
        << asked.back().title;
    EXPECT_EQ(".zip", std::filesystem::path(asked.back().file).extension().string());
    EXPECT_TRUE(std::filesystem::is_regular_file(home / "Shared/Bank.zip"));
    answer.clear();
    menus.ChooseText("Import...");
    toolbar.ShowSettingsMenu();
    EXPECT_EQ("*.zip", asked.back().pattern);

    // The last folder gone: back to the documents folder.
    std::filesystem::remove_all(home / "Shared");
    EXPECT_EQ(home / "Documents", folderOf(exportPreset("").file));

    // Files that cannot be written: the message says why.
    std::ofstream(home / "plain") << "a file\n";
    const struct
    {
        std::string path;
        std::string reason;
    } refused[] = {
        {home / "Missing/Mine.zip", "No such file or directory"},
        {home / "plain/Mine.zip", "Not a directory"},
    };
    for (const auto& c : refused)
    {
        mErrors.clear();
        exportPreset(c.path);
        ASSERT_EQ(1u, mErrors.size()) << c.path;
        EXPECT_NE(std::string::npos, mErrors.front().find(c.path)) << mErrors.front();
        EXPECT_NE(std::string::npos, mErrors.front().find(c.reason)) << mErrors.front();
    }
}

// Every entry of the settings menu shows its icon (the predefined pictures of the build), and
// the pop-up menu built from it carries a drawing for each: the two saves share one, so do the
// two exports, the other four differ.
TEST_F(ToolbarTest, TheSettingsMenuShowsAnIconBesideEachEntry)
{
    auto& toolbar = BuildToolbar(6);
    ASSERT_TRUE(toolbar.HasMenuIcons());
    ScriptedMenuRunner menus;
    toolbar.CallSlot<void(int)>("SetAudioSettingsEnabled", 1);
    const Lib::DeclarativeUI::MenuDescription menu = toolbar.ShowSettingsMenu();
    ASSERT_EQ(8u, menu.mEntries.size());
    // Each icon as it draws into 24 x 24 pixels.
    std::vector<juce::Image> drawn;
    for (const auto& entry : menu.mEntries)
    {
        ASSERT_NE(nullptr, entry.mIcon) << entry.mText;
        juce::Image image(juce::Image::ARGB, 24, 24, true);
        juce::Graphics g(image);
        entry.mIcon->drawWithin(g, {0.0f, 0.0f, 24.0f, 24.0f}, juce::RectanglePlacement::centred,
                                1.0f);
        drawn.push_back(image);
    }
    const auto same = [&drawn](size_t a, size_t b) {
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (drawn[a].getPixelAt(x, y) != drawn[b].getPixelAt(x, y))
                    return false;
        return true;
    };
    // Save, Save As, Import, Export Preset, Export Bank, Resize Window, Audio Settings, About.
    EXPECT_TRUE(same(0, 1));
    EXPECT_TRUE(same(3, 4));
    for (const size_t a : {size_t{0}, size_t{2}, size_t{3}, size_t{5}, size_t{6}, size_t{7}})
        for (const size_t b : {size_t{0}, size_t{2}, size_t{3}, size_t{5}, size_t{6}, size_t{7}})
        {
            if (a < b)
            {
                EXPECT_FALSE(same(a, b))
                    << menu.mEntries[a].mText << " / " << menu.mEntries[b].mText;
            }
        }

    juce::PopupMenu popup = Lib::DeclarativeUI::BuildPopupMenu(menu);
    int withIcon = 0;
    for (juce::PopupMenu::MenuItemIterator item(popup); item.next();)
        withIcon += item.getItem().image != nullptr ? 1 : 0;
    EXPECT_EQ(8, withIcon);
}

TEST_F(ToolbarTest, TheTypeMenuSetsTheTypeFilterAndCaptionAndSchedulesTheChosenPreset)
{
    auto& toolbar = BuildToolbar(40);
    ScriptedMenuRunner menus;
    auto& controller = mPresets.GetPresetBrowserController();
    auto* types = Get<Lib::SmartFilledComponent>("Types Filter");
    Lib::PresetPopupMenu& menu = toolbar.GetTypeMenu();
    const auto currentPath = [&] { return controller.GetModel().GetCurrentPresetPath(); };
    // The ids of the last build: "FILTER" items, then "ALL TYPES", then the type sub-menus.
    const auto build = [&] {
        menu.ShowPopupMenu(Lib::PresetPopupMenu::kTypesMenu, false);
        return std::make_pair(menu.GetAllTypesStart(), menu.GetAllTypesCount());
    };

    // An item of a type's sub-menu: that type alone filtered, its caption, the load scheduled.
    auto [allStart, allCount] = build();
    const int typed = allStart + allCount + 1;
    const Lib::PresetDataId chosen = menu.GetCache()[static_cast<size_t>(typed - 1)];
    menus.ChooseId(typed);
    toolbar.ShowTypeMenu();
    EXPECT_EQ(std::vector<std::string>{chosen.type}, types->GetSelectedNames());
    EXPECT_EQ(chosen.type, toolbar.GetTypeCaption());
    EXPECT_EQ(controller.GetPresetFilePath(chosen), currentPath());
    EXPECT_TRUE(toolbar.IsLoadScheduled());
    EXPECT_EQ(Lib::BrowserToolbarPreset::kScheduleDelayMs, toolbar.GetTimerPeriod());

    // A "FILTER" item changes neither the caption nor the filters.
    std::tie(allStart, allCount) = build();
    ASSERT_GT(allStart, 1);
    const Lib::PresetDataId filtered = menu.GetCache()[1];
    menus.ChooseId(2);
    toolbar.ShowTypeMenu();
    EXPECT_EQ(chosen.type, toolbar.GetTypeCaption());
    EXPECT_EQ(std::vector<std::string>{chosen.type}, types->GetSelectedNames());
    EXPECT_EQ(controller.GetPresetFilePath(filtered), currentPath());

    // An "ALL TYPES" item: the caption says so.
    std::tie(allStart, allCount) = build();
    menus.ChooseId(allStart + allCount);
    toolbar.ShowTypeMenu();
    EXPECT_EQ("ALL TYPES", toolbar.GetTypeCaption());
    toolbar.Tick();
    EXPECT_EQ(1u, mPresets.mLoaded.size());
}

TEST_F(ToolbarTest, TheTypeCaptionTellsTheActiveFilterAndTheResultsMenuLoadsAResult)
{
    auto& toolbar = BuildToolbar(40);
    ScriptedMenuRunner menus;
    auto& controller = mPresets.GetPresetBrowserController();
    auto* types = Get<Lib::SmartFilledComponent>("Types Filter");
    const std::vector<std::string> names = controller.GetQueries().GetTypeNames();
    ASSERT_GE(names.size(), 2u);
    struct Case
    {
        std::vector<std::string> types;
        std::string search;
        std::string caption;
    };
    const Case cases[] = {
        {{}, "", "ALL TYPES"},
        {{names[0]}, "", names[0]},
        {{names[0], names[1]}, "", "FILTER"},
        {{names[0]}, "Pre", "FILTER"},
        {{}, "Pre", "FILTER"},
    };
    for (const Case& c : cases)
    {
        types->SetSelection(c.types);
        Get<Lib::SmartSearchBar>("searchbar")->ApplyText(c.search);
        toolbar.CallSlot<void()>("ResultListChanged");
        EXPECT_EQ(c.caption, toolbar.GetTypeCaption()) << c.types.size() << " " << c.search;
    }
    types->SetSelection({});
    Get<Lib::SmartFilledComponent>("Factory Packs Filter")
        ->SetSelection({controller.GetQueries().GetPackNames(Lib::kOriginFactory).front()});
    toolbar.CallSlot<void()>("ResultListChanged");
    EXPECT_EQ("FILTER", toolbar.GetTypeCaption());
    controller.AddPlaylist("Gig", 0, false);
    auto* playlists = Get<Lib::PlaylistComponent>("Playlists Filter");
    playlists->RebuildRows();
    playlists->SelectPlaylist(0);
    toolbar.CallSlot<void()>("ResultListChanged");
    EXPECT_EQ("Gig", toolbar.GetTypeCaption());
    playlists->SelectPlaylist(-1);
    Get<Lib::SmartFilledComponent>("Factory Packs Filter")->SetSelection({});
    toolbar.GetBrowser()->UpdateResultList(true);

    // The results menu: every named result, the third one chosen and its load scheduled.
    menus.ChooseId(3);
    const auto menu = toolbar.ShowResultsMenu();
    EXPECT_EQ(controller.GetResults().size(), menu.mEntries.size());
    EXPECT_EQ(2, controller.GetModel().GetCurrentIndex());
    EXPECT_EQ(controller.GetResults()[2].filePath, toolbar.GetPendingPath());
    EXPECT_TRUE(toolbar.IsLoadScheduled());
    EXPECT_EQ(std::vector<int>{2}, toolbar.GetBrowser()->GetResultList()->GetSelection());
}

TEST_F(ToolbarTest, ResizeWindowListsTheResolutionsAndSwitchesToTheChosenOne)
{
    auto& toolbar = BuildToolbar(8);
    toolbar.SetBuilder(mBuilder.get());
    ScriptedMenuRunner menus;
    const std::string before = mBuilder->GetCurrentResolution();
    menus.ChooseText("2x");
    const auto menu = toolbar.ShowSettingsMenu();
    std::vector<std::string> sizes;
    for (const auto& entry : menu.mEntries)
        if (entry.mText == "Resize Window")
            for (const auto& item : entry.mEntries)
                sizes.push_back(item.mText + (item.mTicked ? "*" : ""));
    EXPECT_EQ((std::vector<std::string>{before == "1x" ? "1x*" : "1x", "2x"}), sizes);
    EXPECT_EQ("2x", mBuilder->GetCurrentResolution());
}

// Next and Previous bound to parameters: the parameter's change steps (a host automating it
// does the same), the clicks themselves do not step a second time.
TEST_F(ToolbarTest, ParameterBoundNextAndPreviousStepThroughTheirParameter)
{
    mModel.mParams[5] = FakeParameter("Next", 0.0f, 0.0f, {"Off", "On"});
    mModel.mParams[6] = FakeParameter("Previous", 0.0f, 0.0f, {"Off", "On"});
    std::string skin = kToolbarSkin;
    const auto bind = [&skin](const std::string& title, const char* param) {
        const std::string plain = R"(<button title=")" + title + R"(")";
        skin.replace(skin.find(plain), plain.size(),
                     R"(<buttoncontrolled param=")" + std::string(param) + R"(" title=")" + title +
                         R"(")");
    };
    bind("Toolbar_Preset_Next", "5");
    bind("Toolbar_Preset_Previous", "6");
    auto& toolbar = BuildToolbar(20, skin);
    ASSERT_TRUE(toolbar.StepsByParameter());
    auto& controller = mPresets.GetPresetBrowserController();
    ASSERT_TRUE(controller.SelectResult(5));
    const int start = 5;

    auto* next = Get<Lib::ButtonControlled>("Toolbar_Preset_Next");
    mModel.mParams[5].mValue = 1.0f;
    next->UpdateViewFromModel(5);
    EXPECT_EQ(start + 1, controller.GetModel().GetCurrentIndex());
    EXPECT_TRUE(toolbar.IsLoadScheduled());
    toolbar.onSmartComponentClicked(next, MouseEventAt(*next, {2.0f, 2.0f}, kLeftButton));
    EXPECT_EQ(start + 1, controller.GetModel().GetCurrentIndex());

    auto* previous = Get<Lib::ButtonControlled>("Toolbar_Preset_Previous");
    mModel.mParams[6].mValue = 1.0f;
    previous->UpdateViewFromModel(6);
    EXPECT_EQ(start, controller.GetModel().GetCurrentIndex());
}

}  // namespace

namespace {

// The bar's slots and signals: a load refused while the information panel edits, the names
// announced after a load and after a rename without a load, the edited slot, a slot emptied.
TEST_F(ToolbarTest, TheBarAnnouncesNamesRefusesLoadsWhileEditingAndServesItsSlots)
{
    auto& toolbar = BuildToolbar(10);
    std::vector<std::string> heard;
    Listen<Lib::DeclarativeUI::e_void_string>(toolbar, "ChangeCurrentPresetName",
                                              [&](const std::string& name) {
                                                  heard.push_back("preset " + name);
                                              });
    Listen<Lib::DeclarativeUI::e_void_string>(toolbar, "ChangeCurrentInstrumentName",
                                              [&](const std::string& name) {
                                                  heard.push_back("instrument " + name);
                                              });
    for (const char* signal : {"SlotX_PresetNameChanged", "SlotX_InstrumentNameChanged"})
        Listen<Lib::DeclarativeUI::e_void_string_int>(
            toolbar, signal, [&heard, signal](const std::string& name, int slot) {
                heard.push_back(std::string(signal) + " " + name + " " + std::to_string(slot));
            });
    Lib::DeclarativeUI::SignalSlotInfo info;
    EXPECT_TRUE(toolbar.GetSignal("StartLoadingSingleCorvaleOnAnotherInstrument", info));

    mPresets.SetInfoEdit(true);
    toolbar.CallSlot<void(const std::string&, int)>("NewPresetToLoad", mPaths[1], 0);
    EXPECT_TRUE(mPresets.mLoaded.empty());
    EXPECT_TRUE(heard.empty());
    mPresets.SetInfoEdit(false);
    toolbar.CallSlot<void(const std::string&, int)>("NewPresetToLoad", mPaths[1], 0);
    ASSERT_EQ(1u, mPresets.mLoaded.size());
    const Lib::PresetDataId loaded = mPresets.GetCurrentPreset().id;
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ("preset " + loaded.name, heard[heard.size() - 2]);
    EXPECT_EQ("instrument " + Lib::GetInstrumentName(loaded.instrument), heard.back());

    // A rename without a load: the bar shows the new name and announces it.
    heard.clear();
    mPresets.NotifyPresetNameChanged("Renamed", false);
    EXPECT_EQ("Renamed", toolbar.GetPresetCaption());
    EXPECT_EQ(1u, mPresets.mLoaded.size());
    ASSERT_FALSE(heard.empty());
    mPresets.NotifyPresetNameChanged("ignored", true);
    EXPECT_EQ(loaded.name, toolbar.GetPresetCaption());

    // A multi preset's children are announced slot by slot.
    Lib::PresetData multi = mPresets.GetCurrentPreset();
    multi.id.mode = Lib::PresetDataId::kModeMulti;
    multi.slotChildren = {loaded, loaded};
    multi.slotChildren[1].name = "Second";
    mPresets.SetCurrentPreset(multi);
    heard.clear();
    mPresets.NotifyPresetNameChanged("", true);
    EXPECT_NE(heard.end(),
              std::find(heard.begin(), heard.end(), "SlotX_PresetNameChanged Second 1"));

    toolbar.CallSlot<void(int)>("SetSlotEdited", 2);
    EXPECT_EQ(2, mPresets.GetCurrentSlot());
    toolbar.CallSlot<void(const std::string&, int)>("SetPresetName", std::string("Third"), 2);
    EXPECT_EQ("Third", mPresets.GetCurrentPreset().slotChildren[1].name);
    toolbar.CallSlot<void(int)>("ResetSlot", 2);
    EXPECT_EQ("", mPresets.GetCurrentPreset().slotChildren[1].name);

    // "popup-item-height" 45 on a bar 30 high: the menus' items keep that proportion.
    EXPECT_EQ(0, toolbar.GetPopupItemHeight());
    toolbar.SetPopupItemHeight(45);
    toolbar.UpdateAfterChildrenLoading();
    toolbar.setSize(toolbar.getWidth(), 60);
    EXPECT_EQ(90, toolbar.GetPopupItemHeight());
    ScriptedMenuRunner menus;
    EXPECT_EQ(90, toolbar.ShowResultsMenu().mStandardItemHeight);
}

}  // namespace

namespace {

// An edit marks the loaded preset modified (the manager's selection notice, as a knob, a learned
// controller or a macro's name give it): the bar shows "*" after its name at once and announces
// it once; a load takes the mark away again.
TEST_F(ToolbarTest, AnEditShowsTheModifiedMarkAtOnceAndALoadTakesItAway)
{
    auto& toolbar = BuildToolbar(10);
    std::vector<std::string> heard;
    Listen<Lib::DeclarativeUI::e_void_string>(toolbar, "ChangeCurrentPresetName",
                                              [&](const std::string& name) {
                                                  heard.push_back(name);
                                              });
    // Loads as the plug-in's preset manager makes them current (which tells its listeners).
    const auto load = [&](const std::string& path) {
        Lib::PresetData preset;
        ASSERT_TRUE(Lib::PresetData::ReadPresetFile(path, preset, false)) << path;
        mPresets.LoadPresetOnSlot(preset, 0);
    };
    load(mPaths[1]);
    const std::string name = mPresets.GetCurrentPreset().id.name;
    ASSERT_EQ(name, toolbar.GetPresetCaption());
    heard.clear();

    for (int edit = 0; edit < 3; ++edit)
        mPresets.SetPresetModified(7, -1);
    EXPECT_EQ(name + "*", toolbar.GetPresetCaption());
    EXPECT_EQ(std::vector<std::string>{name + "*"}, heard);

    load(mPaths[2]);
    EXPECT_EQ(mPresets.GetCurrentPreset().id.name, toolbar.GetPresetCaption());
    EXPECT_FALSE(mPresets.IsPresetModified());
}

// "StartLoadingSingleCorvaleOnAnotherInstrument" belongs to the preset player: this product's
// instrument row is Tarnix's whatever is loaded, so no load announces it, not even one of a
// preset-player multi whose voices play other instruments, or a single of another instrument.
TEST_F(ToolbarTest, TheProductIsNeverThePresetPlayerSoNoLoadAnnouncesAnotherInstrument)
{
    EXPECT_EQ(Lib::kTarnixInstrument, Lib::GetCurrentInstrumentIndex());
    EXPECT_NE(Lib::kPresetPlayerInstrument, Lib::GetCurrentInstrumentIndex());

    auto& toolbar = BuildToolbar(10);
    int another = 0;
    int started = 0;
    Listen<Lib::DeclarativeUI::e_void_void>(toolbar, "StartLoadingSingleCorvaleOnAnotherInstrument",
                                            [&] { ++another; });
    for (const char* signal : {"StartLoadPreset", "StartLoadPresetMulti"})
        Listen<Lib::DeclarativeUI::e_void_void>(toolbar, signal, [&] { ++started; });

    // A preset-player multi of two voices of different instruments, and a single of another
    // instrument, loaded on the main slot.
    Lib::PresetDataId player = Lib::PresetDataId();
    player.name = "Duo";
    player.pack = "Player Pack";
    player.type = "Pad";
    player.instrument = static_cast<int>(Lib::kPresetPlayerInstrument);
    player.mode = Lib::PresetDataId::kModeMulti;
    Lib::PresetData duo;
    duo.id = player;
    Lib::PresetDataId tarnixVoice = player;
    tarnixVoice.instrument = static_cast<int>(Lib::kTarnixInstrument);
    tarnixVoice.mode = Lib::PresetDataId::kModeSingle;
    Lib::PresetDataId otherVoice = tarnixVoice;
    otherVoice.instrument = 2;
    duo.slotChildren = {tarnixVoice, otherVoice};
    Lib::PresetData other;
    other.id = otherVoice;
    other.id.name = "Elsewhere";
    for (const Lib::PresetData* preset : {&duo, &other})
    {
        const std::string folder = mLibraryFolder / "loads";
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(preset->SaveToFile(folder)) << preset->id.name;
        toolbar.CallSlot<void(const std::string&, int)>("NewPresetToLoad",
                                                        preset->id.GetFilePath(folder), 0);
    }
    EXPECT_EQ(2, started);
    EXPECT_EQ(2u, mPresets.mLoaded.size());
    EXPECT_EQ(0, another);
}

}  // namespace
