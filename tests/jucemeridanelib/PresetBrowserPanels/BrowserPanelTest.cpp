// The browser panel over a generated library and the real controller: wiring, filters, search,
// sorting by both keys, the selection kept by preset across searches, the footer counts, the
// clear button, the signals, a second panel that stays inert, and the missing children.

#include "jucemeridanelib/PresetBrowserPanels/support/PanelTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Controller/BrowserTimers.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartSearchBar.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMenuRunner.h"
#include "jucemeridanelib/widgets/controls/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;

class PresetBrowserPanelTest : public BrowserPanelTest
{
protected:
    Lib::PresetBrowser& BuildBrowser(int presets)
    {
        OpenLibrary(presets);
        BuildOrFail(BrowserPanelSkin(), BrowserConstants());
        mBrowser = Get<Lib::PresetBrowser>("Smart_preset_browser");
        mList = Get<Lib::PresetBrowserResultList>("PRL Body");
        mFooter = Get<Lib::PresetBrowserResultListFooter>("PRL Footer");
        mBrowser->GetSignal("NewPresetSelected", mInfo);
        boost::any_cast<Lib::DeclarativeUI::SignalVoidStringInt*>(mInfo.mHolder)
            ->connect([this](const std::string& path, int) { mSelected.push_back(path); });
        mBrowser->GetSignal("NewPresetToDisplay", mInfo);
        boost::any_cast<Lib::DeclarativeUI::SignalVoidStringInt*>(mInfo.mHolder)
            ->connect([this](const std::string&, int) { ++mDisplayed; });
        return *mBrowser;
    }
    std::vector<std::string> Column(bool second) const
    {
        std::vector<std::string> texts;
        for (const auto& row : mList->GetRows())
            texts.push_back(second ? row.text2 : row.text1);
        return texts;
    }
    std::string RowName(int row) const { return mList->GetRows()[static_cast<size_t>(row)].text1; }
    int RowOf(const std::string& name) const
    {
        const auto names = Column(false);
        const auto found = std::find(names.begin(), names.end(), name);
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    void Choose(const std::string& list, const std::vector<std::string>& names)
    {
        Get<Lib::SmartFilledComponent>(list)->SetSelection(names);
        mBrowser->CallSlot<void()>("UpdateResult");
    }

    Lib::PresetBrowser* mBrowser = nullptr;
    Lib::PresetBrowserResultList* mList = nullptr;
    Lib::PresetBrowserResultListFooter* mFooter = nullptr;
    Lib::DeclarativeUI::SignalSlotInfo mInfo;
    std::vector<std::string> mSelected;
    int mDisplayed = 0;
};

TEST_F(PresetBrowserPanelTest, WiresFiltersSearchAndSortAndKeepsTheSelectedPresets)
{
    auto& browser = BuildBrowser(60);
    ASSERT_TRUE(browser.IsWired());
    EXPECT_TRUE(mController->IsEditorOpen());
    // Every list filled at wiring; the results are this product's presets, by name then type.
    EXPECT_FALSE(Get<Lib::SmartFilledComponent>("Types Filter")->GetItems().empty());
    EXPECT_FALSE(Get<Lib::SmartFilledComponent>("Factory Packs Filter")->GetItems().empty());
    EXPECT_FALSE(Get<Lib::SmartFilledComponent>("Characteristics Filter")->GetItems().empty());
    const int total = mList->GetRowCount();
    EXPECT_EQ(54, total);  // every tenth preset belongs to another instrument
    EXPECT_EQ(Lib::kSortName, browser.GetSortColumn());
    EXPECT_EQ(Lib::kSortType, browser.GetSecondSortColumn());
    EXPECT_EQ(2, Get<Lib::PresetBrowserResultListHeader>("PRL Header")->GetColumnType());
    auto names = Column(false);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ("0 of 54 Selected", mFooter->GetText());

    // One row chosen by the user: it becomes current and is announced.
    const int row = RowOf("Preset 6");  // a Bass
    ASSERT_GE(row, 0);
    mList->SetSelection({row}, false);
    mList->NotifySelectionChanged();
    ASSERT_EQ(1u, mSelected.size());
    EXPECT_EQ(mController->GetModel().GetCurrentPresetPath(), mSelected.back());
    EXPECT_NE(std::string::npos, mSelected.back().find("Preset 6"));
    EXPECT_EQ("1 of 54 Selected", mFooter->GetText());

    // A type filter: only that type, the same preset still selected.
    Choose("Types Filter", {"Bass"});
    for (const auto& type : Column(true))
        EXPECT_EQ("Bass", type);
    EXPECT_EQ(10, mList->GetRowCount());
    ASSERT_EQ(1u, mList->GetSelection().size());
    EXPECT_EQ("Preset 6", RowName(mList->GetSelection().front()));
    EXPECT_EQ("1 of 10 Selected", mFooter->GetText());

    // A search: the names that hold the text, among the type's.
    Get<Lib::SmartSearchBar>("searchbar")->ApplyText("Preset 1");
    mBrowser->CallSlot<void()>("UpdateResult");
    EXPECT_EQ((std::vector<std::string>{"Preset 12", "Preset 18"}), Column(false));
    EXPECT_TRUE(mList->GetSelection().empty());
    EXPECT_EQ("0 of 2 Selected", mFooter->GetText());

    // Sorting: the name twice gives descending, then the type first with the name second.
    Get<Lib::SmartSearchBar>("searchbar")->ApplyText("");
    Choose("Types Filter", {});
    browser.OnSortRequested(Lib::kSortName, false);
    names = Column(false);
    EXPECT_TRUE(std::is_sorted(names.rbegin(), names.rend()));
    mList->SetSelection({RowOf("Preset 6")}, false);
    mList->NotifySelectionChanged();
    browser.OnSortRequested(Lib::kSortType, true);
    EXPECT_EQ(Lib::kSortType, browser.GetSortColumn());
    EXPECT_EQ(Lib::kSortName, browser.GetSecondSortColumn());
    EXPECT_TRUE(browser.IsSecondSortDescending());
    const auto types = Column(true);
    EXPECT_TRUE(std::is_sorted(types.begin(), types.end()));
    ASSERT_EQ(1u, mList->GetSelection().size());
    EXPECT_EQ("Preset 6", RowName(mList->GetSelection().front()));
    // The second column's type follows the first key while it is the first key.
    browser.OnColumnTypeChanged(Lib::kSortDesigner);
    EXPECT_EQ(Lib::kSortDesigner, browser.GetSortColumn());
    const auto designers = Column(true);
    EXPECT_TRUE(std::is_sorted(designers.begin(), designers.end()));

    // Two rows: shown, not loaded.
    mSelected.clear();
    const int displayed = mDisplayed;
    mList->SetSelection({0, 1}, false);
    mList->NotifySelectionChanged();
    EXPECT_TRUE(mSelected.empty());
    EXPECT_EQ(displayed + 1, mDisplayed);
    EXPECT_EQ("2 of 54 Selected", mFooter->GetText());
}

// The playlist branch: "UpdateResultPlaylist" shows the chosen playlist's slots in their order
// under its title; moving a preset into a slot and clearing one write the playlist; the
// favourite star marks the slot's preset; "UpdateResult" goes back to the search's results.
TEST_F(PresetBrowserPanelTest, APlaylistShowsItsSlotsWhoseEditsReachThePlaylist)
{
    auto& browser = BuildBrowser(30);
    auto* playlists = browser.GetPlaylists();
    auto* header = Get<Lib::PresetBrowserResultListHeader>("PRL Header");
    browser.ClearFilters(true);
    const int idx = playlists->GetNextPlaylistIdx();
    mController->AddPlaylist("Live", idx, false);
    const std::vector<Lib::PresetResultEntry> results = mController->GetResults();
    ASSERT_GE(results.size(), 10u);
    const size_t chosen[] = {5, 2, 9};
    std::vector<std::string> names;
    for (int slot = 0; slot < 3; ++slot)
    {
        const Lib::PresetDataId& id = results[chosen[slot]].id;
        names.push_back(id.name);
        mController->AddPresetToPlaylist(mController->GetPresetFilePath(id), idx, slot);
    }
    playlists->RebuildRows();
    playlists->SelectPlaylist(idx);
    browser.CallSlot<void()>("UpdateResultPlaylist");
    EXPECT_TRUE(mController->IsPlaylistMode());
    EXPECT_TRUE(mList->IsPlaylistDisplay());
    EXPECT_EQ("Playlist : Live", header->GetTitle());
    const auto shown = Column(false);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(names, std::vector<std::string>(shown.begin(), shown.begin() + 3));
    EXPECT_TRUE(mList->GetSelection().empty());
    // Choosing a slot is kept quietly: the playlists' click signal (which shows the playlist
    // again, scrolled to its top) is not sent.
    int announced = 0;
    Listen<Lib::DeclarativeUI::e_void_void>(*playlists, "MouseDownVoid", [&] { ++announced; });
    mList->SetSelection({1}, false);
    mList->NotifySelectionChanged();
    EXPECT_EQ(1, playlists->GetSelectedEntry());
    EXPECT_EQ(0, announced);

    const auto slotPaths = [&] {
        std::vector<std::string> paths(3);
        for (const auto& item : mController->GetPlaylistContent(idx))
            if (item.idx < 3)
                paths[static_cast<size_t>(item.idx)] = item.path;
        return paths;
    };
    const std::vector<std::string> before = slotPaths();
    // The preset of slot 2 dropped on slot 1, then slot 2 emptied.
    browser.OnPlaylistSlotChanged(1, 2);
    browser.OnPlaylistSlotChanged(2, -1);
    EXPECT_EQ((std::vector<std::string>{before[0], before[2], ""}), slotPaths());
    // Positions outside the slots shown change nothing.
    browser.OnPlaylistSlotChanged(-1, 0);
    browser.OnPlaylistSlotChanged(mList->GetRowCount() + 5, 0);
    EXPECT_EQ((std::vector<std::string>{before[0], before[2], ""}), slotPaths());
    EXPECT_EQ("Playlist : Live", header->GetTitle());

    Lib::ResultRow row = mList->GetRows()[0];
    row.favorite = !row.favorite;
    browser.OnFavoriteToggled(0, row);
    EXPECT_EQ(row.favorite, mController->GetResults()[0].id.favorite);
    EXPECT_EQ(row.favorite, mList->GetRows()[0].favorite);

    // A filter's click: the search's results again, no playlist chosen.
    browser.CallSlot<void()>("UpdateResult");
    EXPECT_FALSE(mController->IsPlaylistMode());
    EXPECT_FALSE(mList->IsPlaylistDisplay());
    EXPECT_EQ("Results", header->GetTitle());
    EXPECT_EQ(-1, playlists->GetSelectedPlaylist());
    EXPECT_EQ(static_cast<int>(results.size()), mList->GetRowCount());
}

// After a search, one click on a playlist shows its slots under its title, the search bar
// emptied (the search that emptying announces does not take the panel back to the results);
// so do the hardware's bank select and program change.
TEST_F(PresetBrowserPanelTest, OneClickOrABankSelectShowsAPlaylistWhateverTheSearchBarHeld)
{
    auto& browser = BuildBrowser(30);
    auto* playlists = browser.GetPlaylists();
    auto* header = Get<Lib::PresetBrowserResultListHeader>("PRL Header");
    auto* bar = Get<Lib::SmartSearchBar>("searchbar");
    // The product skin's wiring of the search bar and of the playlists' clicks.
    Listen<Lib::DeclarativeUI::e_void_void>(*bar, "SearchChanged",
                                            [&] { browser.CallSlot<void()>("UpdateResult"); });
    Listen<Lib::DeclarativeUI::e_void_void>(*playlists, "MouseDownVoid", [&] {
        browser.CallSlot<void()>("UpdateResultPlaylist");
    });
    browser.ClearFilters(true);
    ASSERT_TRUE(mController->GetPlaylists().empty());
    mController->AddPlaylist("Live", 0, false);
    const Lib::PresetDataId first = mController->GetResults()[4].id;
    mController->AddPresetToPlaylist(mController->GetPresetFilePath(first), 0, 0);
    playlists->RebuildRows();

    const auto search = [&] {
        bar->ApplyText("Preset 1");
        EXPECT_EQ("Results", header->GetTitle());
        EXPECT_FALSE(mList->IsPlaylistDisplay());
        EXPECT_EQ(-1, playlists->GetSelectedPlaylist());
    };
    const auto expectPlaylist = [&](const std::string& how) {
        EXPECT_TRUE(mController->IsPlaylistMode()) << how;
        EXPECT_TRUE(mList->IsPlaylistDisplay()) << how;
        EXPECT_EQ("Playlist : Live", header->GetTitle()) << how;
        EXPECT_EQ(Lib::PlaylistComponent::kSlotCount, mList->GetRowCount()) << how;
        EXPECT_EQ(first.name, RowName(0)) << how;
        EXPECT_EQ("", bar->GetText()) << how;
        EXPECT_EQ(0, playlists->GetSelectedPlaylist()) << how;
    };
    search();
    Lib::EditableButton* row = playlists->GetItemButton(0);
    playlists->onSmartComponentClicked(row, MouseEventAt(*row, {4.0f, 4.0f}, kLeftButton));
    expectPlaylist("one click");
    search();
    mController->SelectBank(0);
    expectPlaylist("bank select");
    search();
    mController->SelectProgram(0);
    expectPlaylist("program change");
    EXPECT_EQ(std::vector<int>{0}, mList->GetSelection());
    EXPECT_EQ(first.name, mController->GetModel().GetCurrentPreset().name);
    // "Clear filters" then shows the library, the loaded preset's row selected and counted.
    browser.ClearFilters(true);
    EXPECT_FALSE(mList->IsPlaylistDisplay());
    EXPECT_EQ(std::vector<int>{RowOf(first.name)}, mList->GetSelection());
    EXPECT_EQ("1 of " + std::to_string(mList->GetRowCount()) + " Selected", mFooter->GetText());
}

// The footer counts the rows shown selected: the loaded preset, selected again when the panel
// refreshes for it (a save, an import, "UpdateResultStr"), is counted.
TEST_F(PresetBrowserPanelTest, TheFooterCountsTheLoadedPresetSelectedAgainAfterARefresh)
{
    auto& browser = BuildBrowser(30);
    browser.ClearFilters(true);
    const int total = mList->GetRowCount();
    ASSERT_TRUE(mController->SelectResult(3));
    mList->SetSelection({}, false);
    browser.CallSlot<void(const std::string&)>("UpdateResultStr", "");
    EXPECT_EQ(std::vector<int>{3}, mList->GetSelection());
    EXPECT_EQ("1 of " + std::to_string(total) + " Selected", mFooter->GetText());
}

// A search, or a filter, that hides the loaded preset leaves no row selected, and the panel
// tells the information panel so; "Clear filters" then selects the loaded preset again among
// the whole library and counts it, whichever hid it.
TEST_F(PresetBrowserPanelTest, ClearFiltersSelectsTheLoadedPresetThatASearchOrAFilterHid)
{
    auto& browser = BuildBrowser(60);
    browser.ClearFilters(true);
    const int total = mList->GetRowCount();
    auto* bar = Get<Lib::SmartSearchBar>("searchbar");
    auto* clear = Get<Lib::Button>("clear_filter_button");
    const struct
    {
        const char* how;
        std::function<void()> hide;
    } cases[] = {
        {"a search",
         [&] {
             bar->ApplyText("Preset 1");
             browser.CallSlot<void()>("UpdateResult");
         }},
        {"a type filter", [&] { Choose("Types Filter", {"Lead"}); }},
        {"a pack filter", [&] { Choose("Factory Packs Filter", {"Pack 1"}); }},
    };
    for (const auto& c : cases)
    {
        // "Preset 6" is a Bass of the user's "Pack 6": no search or filter above finds it.
        const int row = RowOf("Preset 6");
        ASSERT_GE(row, 0) << c.how;
        mList->SetSelection({row}, false);
        mList->NotifySelectionChanged();
        ASSERT_EQ("Preset 6", mController->GetModel().GetCurrentPreset().name) << c.how;
        const int displayed = mDisplayed;
        c.hide();
        ASSERT_EQ(-1, RowOf("Preset 6")) << c.how;
        EXPECT_TRUE(mList->GetSelection().empty()) << c.how;
        EXPECT_LT(displayed, mDisplayed) << c.how << ": the information panel was not told";

        browser.onSmartComponentClicked(clear, MouseEventAt(*clear, {4.0f, 4.0f}, kLeftButton));
        EXPECT_EQ(std::vector<int>{RowOf("Preset 6")}, mList->GetSelection()) << c.how;
        EXPECT_EQ("1 of " + std::to_string(total) + " Selected", mFooter->GetText()) << c.how;
        EXPECT_EQ("Preset 6", mController->GetModel().GetCurrentPreset().name) << c.how;
    }
}

// The filter lists grey what the list's search cannot find: after a search that finds one
// preset most types and characteristics are greyed; a playlist clicked then empties the search
// bar and shows under no search, and so do the lists: greyed as with no search.
TEST_F(PresetBrowserPanelTest, AfterASearchAPlaylistClickGreysNoFilterItem)
{
    auto& browser = BuildBrowser(30);
    auto* playlists = browser.GetPlaylists();
    Listen<Lib::DeclarativeUI::e_void_void>(*playlists, "MouseDownVoid", [&] {
        browser.CallSlot<void()>("UpdateResultPlaylist");
    });
    browser.ClearFilters(true);
    mController->AddPlaylist("Live", 0, false);
    playlists->RebuildRows();
    const auto greyed = [&](const char* name) {
        std::vector<std::string> names;
        const auto* list = Get<Lib::SmartFilledComponent>(name);
        for (const std::string& item : list->GetItems())
            if (!list->IsMatchingName(item))
                names.push_back(item);
        return names;
    };

    const std::vector<std::string> types = greyed("Types Filter");
    const std::vector<std::string> characteristics = greyed("Characteristics Filter");
    Get<Lib::SmartSearchBar>("searchbar")->ApplyText("Preset 12");
    browser.CallSlot<void()>("UpdateResult");
    ASSERT_EQ(1, mList->GetRowCount());
    ASSERT_NE(types, greyed("Types Filter"));
    ASSERT_NE(characteristics, greyed("Characteristics Filter"));

    Lib::EditableButton* row = playlists->GetItemButton(0);
    playlists->onSmartComponentClicked(row, MouseEventAt(*row, {4.0f, 4.0f}, kLeftButton));
    ASSERT_TRUE(mList->IsPlaylistDisplay());
    EXPECT_EQ("", Get<Lib::SmartSearchBar>("searchbar")->GetText());
    EXPECT_EQ(types, greyed("Types Filter"));
    EXPECT_EQ(characteristics, greyed("Characteristics Filter"));
}

// A playlist clicked 100 ms after the last key typed into the search bar (whose search waits
// for a 250 ms pause) stays shown: the search that was waiting never comes, so the panel does
// not go back to the library's results once the pause is over.
TEST_F(PresetBrowserPanelTest, APlaylistClickedWhileTheSearchWaitsStaysShown)
{
    auto& browser = BuildBrowser(30);
    auto* playlists = browser.GetPlaylists();
    auto* bar = Get<Lib::SmartSearchBar>("searchbar");
    ASSERT_EQ(250, bar->GetRefreshDelay());
    int searches = 0;
    Listen<Lib::DeclarativeUI::e_void_void>(*bar, "SearchChanged", [&] {
        ++searches;
        browser.CallSlot<void()>("UpdateResult");
    });
    Listen<Lib::DeclarativeUI::e_void_void>(*playlists, "MouseDownVoid", [&] {
        browser.CallSlot<void()>("UpdateResultPlaylist");
    });
    browser.ClearFilters(true);
    mController->AddPlaylist("Live", 0, false);
    mController->AddPresetToPlaylist(mController->GetPresetFilePath(
                                         mController->GetResults()[4].id),
                                     0, 0);
    playlists->RebuildRows();
    const auto pump = [](int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    };

    // "Preset 1" typed: the last key starts the wait.
    bar->GetEditor().setText("Preset 1", false);
    bar->keyPressed(juce::KeyPress('1'), &bar->GetEditor());
    ASSERT_TRUE(bar->IsWaiting());
    pump(100);
    Lib::EditableButton* row = playlists->GetItemButton(0);
    playlists->onSmartComponentClicked(row, MouseEventAt(*row, {4.0f, 4.0f}, kLeftButton));
    ASSERT_TRUE(mList->IsPlaylistDisplay());
    EXPECT_FALSE(bar->IsWaiting()) << "the emptied bar still waits to search";
    pump(400);
    EXPECT_EQ(0, searches);
    EXPECT_TRUE(mController->IsPlaylistMode());
    EXPECT_TRUE(mList->IsPlaylistDisplay()) << "the library's results came back";
    EXPECT_EQ(0, playlists->GetSelectedPlaylist());
    EXPECT_EQ("", bar->GetText());
}

// The header's sort buttons show their direction's glyph after each click, and its column
// menu offers the columns by their ids and texts ("Instrument" only in the preset player).
TEST_F(PresetBrowserPanelTest, TheHeaderShowsTheSortDirectionAndOffersTheColumnsByTheirIds)
{
    auto& browser = BuildBrowser(20);
    auto* header = Get<Lib::PresetBrowserResultListHeader>("PRL Header");
    auto* sort1 = Get<Lib::Button>(Lib::PresetBrowserResultListHeader::kSortButton1);
    auto* sort2 = Get<Lib::Button>(Lib::PresetBrowserResultListHeader::kSortButton2);
    const auto click = [&](Lib::DeclarativeUI::SmartComponent* component) {
        header->onSmartComponentClicked(
            component, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {},
                                        0.0f, 0.0f, 0.0f, 0.0f, 0.0f, component, component,
                                        juce::Time(), {}, juce::Time(), 1, false));
    };
    const std::string up = "\xEE\xA4\x86";    // U+E906
    const std::string down = "\xEE\xA4\x93";  // U+E913
    click(sort1);
    EXPECT_EQ(down, sort1->GetIcon().mIconText);
    EXPECT_TRUE(browser.IsSortDescending());
    click(sort1);
    EXPECT_EQ(up, sort1->GetIcon().mIconText);
    EXPECT_FALSE(browser.IsSortDescending());
    click(sort2);
    EXPECT_EQ(down, sort2->GetIcon().mIconText);
    EXPECT_EQ(up, sort1->GetIcon().mIconText);

    ScriptedMenuRunner menus;
    menus.ChooseText("Bank");
    click(Get<Lib::Button>(Lib::PresetBrowserResultListHeader::kSelButton));
    ASSERT_EQ(1u, menus.mShown.size());
    std::vector<std::pair<int, std::string>> items;
    for (const auto& entry : menus.mShown.front().mEntries)
        items.emplace_back(entry.mId, entry.mText);
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{
                  {1, "Type"}, {2, "Sound Designer"}, {3, "Favorite"}, {4, "Bank"}}),
              items);
    EXPECT_TRUE(menus.mShown.front().mEntries.front().mTicked);  // the type, shown at start
    EXPECT_EQ(Lib::kSortBank, header->GetColumnType());

    header->SetInstrumentColumnOffered(true);
    menus.ChooseId(5);
    click(Get<Lib::Button>(Lib::PresetBrowserResultListHeader::kSelButton));
    ASSERT_EQ(2u, menus.mShown.size());
    EXPECT_EQ("Instrument", menus.mShown.back().mEntries.back().mText);
    EXPECT_TRUE(menus.mShown.back().mEntries[3].mTicked);  // the bank
    EXPECT_EQ(Lib::kSortInstrument, header->GetColumnType());
}

TEST_F(PresetBrowserPanelTest, ClearButtonEmptiesEveryFilterAndTheSearch)
{
    BuildBrowser(60);
    Choose("Types Filter", {"Pad"});
    Choose("Factory Packs Filter", {"Pack 2"});
    Get<Lib::SmartFilledComponent>("Characteristics Filter")->SetSelection({"Soft"});
    Get<Lib::SmartSearchBar>("searchbar")->ApplyText("Preset");
    mBrowser->CallSlot<void()>("UpdateResult");
    ASSERT_LT(mList->GetRowCount(), 54);

    auto* clear = Get<Lib::Button>("clear_filter_button");
    mBrowser->onSmartComponentClicked(
        clear,
        juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f,
                         0.0f, 0.0f, 0.0f, clear, clear, juce::Time(), {}, juce::Time(), 1, false));
    for (const char* list : {"Types Filter", "Factory Packs Filter", "User Packs Filter",
                             "Characteristics Filter", "Playlists Filter"})
        EXPECT_TRUE(Get<Lib::SmartFilledComponent>(list)->GetSelectedNames().empty()) << list;
    EXPECT_EQ("", mBrowser->GetSearchText());
    EXPECT_EQ(54, mList->GetRowCount());
    EXPECT_EQ(-1, mBrowser->GetPlaylists()->GetSelectedPlaylist());
}

TEST_F(PresetBrowserPanelTest, ASecondPanelWhileTheEditorIsOpenStaysInert)
{
    auto& first = BuildBrowser(20);
    auto second = std::make_unique<Lib::PresetBrowser>("Second", nullptr, *mController);
    second->UpdateAfterChildrenLoading();
    EXPECT_FALSE(second->IsWired());
    second->UpdateResultList(true);
    EXPECT_TRUE(first.IsWired());
}

// Two instances share the library file: a preset the second one adds reaches the first one's
// browser at the first one's next poll, which comes within 5 s.
TEST_F(PresetBrowserPanelTest, AnotherInstancesUpdateReachesThisBrowserAtItsNextPoll)
{
    BuildBrowser(20);
    const int before = mList->GetRowCount();
    auto& timers = static_cast<Lib::ManualBrowserTimers&>(mController->GetTimers());
    ASSERT_TRUE(timers.IsTimerRunning(Lib::PresetBrowserController::kUpdateTimer));
    EXPECT_LE(timers.GetTimerInterval(Lib::PresetBrowserController::kUpdateTimer), 5000);
    // Nothing changed yet: a poll keeps the rows.
    timers.Fire(Lib::PresetBrowserController::kUpdateTimer);
    EXPECT_EQ(before, mList->GetRowCount());

    WritePreset(mLibraryRoot,
                MakeId("Added Elsewhere", "Pack 1", false, "Bass", "Ada", {}, kTarnixRow));
    mNow += 600;
    Lib::PresetBrowserController other(mLibraryRoot + "/db.db3", {"Tarnix"}, "Tarnix",
                                       ControllerOptions(&mNow, true, false));
    EXPECT_EQ(before, mList->GetRowCount());
    timers.Fire(Lib::PresetBrowserController::kUpdateTimer);
    EXPECT_EQ(before + 1, mList->GetRowCount());
    EXPECT_GE(RowOf("Added Elsewhere"), 0);
}

TEST_F(PresetBrowserPanelTest, AMissingChildStopsTheBuildWithItsText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Factory Packs Filter", "Failed to load mandatory banks filters"},
        {"Types Filter", "Failed to load mandatory types filters"},
        {"Characteristics Filter", "Failed to load mandatory characteristcs filter"},
        {"Playlists Filter", "Failed to load mandatory playlists filter"},
        {"clear_filter_button",
         "Failed to load mandatory component clear_filter_button to clear filters"},
        {"PRL Body", "Failed to load mandatory component PRL Body"},
        {"PRL Header", "Failed to load mandatory component PRL Header"},
        {"PRL Footer", "Failed to load mandatory component PRL Footer"},
        {"searchbar", "Failed to load mandatory component searchbar"},
    };
    OpenLibrary(10);
    for (const auto& [child, error] : cases)
    {
        SCOPED_TRACE(child);
        mController->SetEditorOpen(false);
        TearDown();
        SetUp();
        EXPECT_FALSE(Build(Skin(BrowserPanelSkin(child), BrowserConstants())));
        EXPECT_NE(BuildError().find(error), std::string::npos) << BuildError();
    }
}

}  // namespace
