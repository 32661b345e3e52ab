/*
 * Tests the browser controller through its public calls, with an in-process library and fake
 * widgets in place of the editor. The controller keeps a result list, a current preset and a
 * browse cursor in its model; browsing moves the cursor, and a later step makes the preset under
 * it current. Filter lists have a cursor of their own, and MIDI-like banks and programs map to
 * playlists and slots. The last fixture makes the views unreachable for a while and checks that
 * the model moves on and the views catch up by RefreshViews().
 */
#include "PresetLibraryTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"
#include "wrapperlib/LogCapture.h"

#include <stdexcept>

using Meridane::JuceMeridaneLib::FilterBrowseEntry;
using Meridane::JuceMeridaneLib::PresetDataId;
using Meridane::JuceMeridaneLib::PresetFilterListModel;
using Names = std::vector<std::string>;
using namespace TarnixTest;

namespace {

// Ten presets "P0" to "P9" of this product (no files needed).
class PresetBrowserControllerTest : public PresetLibraryFixture
{
protected:
    void SetUp() override
    {
        mController = OpenQuiet();
        // Adding in name order makes the name match the index: "P7" is result 7. The tests rely on
        // this when they compare a cursor position with a name.
        for (int i = 0; i < 10; ++i)
            mKeys.push_back(
                mController->AddPresetFromId(MakeId("P" + std::to_string(i), "Pack", false),
                                             mRoot + "/x/P" + std::to_string(i), mNow, true));
        // Needed after the presets are added, so that the result list holds them before a test
        // starts to browse.
        mController->InitResults();
    }

    std::unique_ptr<PresetBrowserController> mController;
    std::vector<std::int64_t> mKeys;
};

TEST_F(PresetBrowserControllerTest, TheBrowseCursorWrapsAroundTheResultsEitherWay)
{
    struct Case
    {
        int start;    // cursor before the step; -1 for none
        int current;  // current preset's index; -1 for none
        int step;
        int expected;
    };
    // Ten results, so positions are taken modulo 10: 8 + 3 = 11 gives 1, 1 - 25 = -24 gives 6, and
    // 4 - 5 = -1 gives 9. With neither a cursor nor a current preset the step counts from 0, so a
    // step of 1 gives "P1".
    const Case cases[] = {
        {8, -1, 3, 1},  {1, -1, -25, 6}, {-1, -1, 1, 1}, {-1, 4, 1, 5},
        {-1, 4, -5, 9}, {0, -1, 0, 0},   {9, -1, 1, 0},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.start) + " " + std::to_string(test.current) + " " +
                     std::to_string(test.step));
        // Clears the cursor of the previous case along with the current preset; otherwise the
        // third case would go on from 6 instead of starting fresh.
        mController->ResetCurrentPreset();
        if (test.current >= 0)
        {
            ASSERT_TRUE(mController->SelectResult(test.current));
        }
        if (test.start >= 0)
            mController->GetModel().SetBrowseCursor(test.start);
        EXPECT_EQ(mController->BrowsePreset(test.step), "P" + std::to_string(test.expected));
        EXPECT_EQ(mController->GetModel().GetBrowseCursor(), test.expected);
    }
    // A current preset that the results no longer hold: browsing starts from the first.
    mController->GetModel().SetCurrentPreset(MakeId("Gone", "Pack", false), "/gone", 3);
    EXPECT_EQ(mController->BrowsePreset(1), "P1");
    // No preset fits this text, so there is nothing to step through and the name returned is
    // empty.
    mController->filterPresetList("nothing like this", false, 1, false, 0, false);
    EXPECT_EQ(mController->BrowsePreset(1), "");
}

TEST_F(PresetBrowserControllerTest, AnUnknownCurrentPresetIsNoEmptyPlaylistSlot)
{
    // A playlist whose second slot is empty; the current preset is not known (as after the
    // start-up preset): browsing starts from the first slot, not from the empty one.
    mController->GetModel().GetDatabase().execute(
        "INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (1, 'Zero', 0, 3); "
        "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, 1, 0), "
        "(-1, 1, 1), (?, 1, 2), (?, 1, 3)",
        {mKeys[2], mKeys[3], mKeys[4]});
    mController->ShowPlaylistContent(0);
    ASSERT_EQ(ResultNames(*mController), (Names{"P2", "", "P3", "P4"}));
    mController->ResetCurrentPreset();
    // From slot 0 two steps lead to "P3". Had the unknown preset been matched with the empty slot
    // 1, the result would be "P4".
    EXPECT_EQ(mController->BrowsePreset(2), "P3");
}

TEST_F(PresetBrowserControllerTest, DelayedBrowsingAppliesOnlyTheLastStep)
{
    FakeBrowserView view;
    mController->RegisterBrowser(&view);
    // The cast gives access to Fire(), which runs a timer's tick at once, so the test does not
    // wait for the pause.
    auto& timers =
        static_cast<Meridane::JuceMeridaneLib::ManualBrowserTimers&>(mController->GetTimers());
    mController->BrowsePresetDelayed(1);
    mController->BrowsePresetDelayed(1);
    mController->BrowsePresetDelayed(1);
    // The highlight follows the three steps, 0 + 1 + 1 + 1, while the loading waits for the timer.
    EXPECT_EQ(view.mHighlighted, 3);
    EXPECT_EQ(timers.GetTimerInterval(PresetBrowserController::kBrowseTimer), 1000);
    EXPECT_TRUE(view.mSelectedPresets.empty()) << "nothing loaded before the pause";

    EXPECT_TRUE(timers.Fire(PresetBrowserController::kBrowseTimer));
    // One entry for three steps: the presets passed on the way are not loaded.
    EXPECT_EQ(view.mSelectedPresets, std::vector<int>{3});
    // Applying the choice clears the highlight, stops the timer and drops the cursor; the next
    // step then counts from the current preset.
    EXPECT_EQ(view.mHighlighted, -1);
    EXPECT_FALSE(timers.IsTimerRunning(PresetBrowserController::kBrowseTimer));
    EXPECT_EQ(mController->GetModel().GetCurrentPreset().name, "P3");
    EXPECT_EQ(mController->GetModel().GetBrowseCursor(), -1);

    // With the editor closed the browsed preset becomes current; nothing is loaded.
    mController->SetEditorOpen(false);
    mController->BrowsePreset(2);
    mController->ApplyBrowseSelection();
    EXPECT_EQ(mController->GetModel().GetCurrentPreset().name, "P5");
    // Counted from the current preset at 3, two steps give 5.
    EXPECT_EQ(mController->GetModel().GetCurrentIndex(), 5);
    EXPECT_EQ(mController->GetModel().GetBrowseCursor(), -1);
    // Still the one entry from the tick above: the registered view was not asked to load "P5".
    EXPECT_EQ(view.mSelectedPresets.size(), 1u);
}

// Filter lists whose items and matching names the test sets directly.
class FilterBrowsingTest : public PresetBrowserControllerTest
{
protected:
    void SetUp() override
    {
        // The base goes first, since it creates the controller that the lists are handed to below.
        PresetBrowserControllerTest::SetUp();
        Fill(mTypes, {"A", "B", "C"}, {"A", "C"});
        Fill(mFactoryPacks, {"F1"}, {});
        // The lists differ on purpose: some match in part, the factory packs have an item but no
        // match, and the characteristics are empty, so the cursor has to skip single items as well
        // as whole lists.
        Fill(mUserPacks, {"U1", "U2"}, {"U2"});
        Fill(mCharacteristics, {}, {});
        Fill(mInstruments, {"I1", "I2"}, {"I1"});
        mController->SetTypesList(&mTypes);
        mController->SetPackLists(&mFactoryPacks, &mUserPacks);
        mController->SetCharacteristicsList(&mCharacteristics);
        mController->SetInstrumentsList(&mInstruments);
        mController->RegisterBrowser(&mView);
    }
    static void Fill(PresetFilterListModel& list, const Names& items, const Names& matching)
    {
        list.SetItems(items, false, false);
        list.SetMatchingItems(matching);
    }
    // Turns an entry into short text, such as "Types:A", and an empty entry into "-", so one
    // comparison covers both the list and the item.
    static std::string Text(const FilterBrowseEntry& entry)
    {
        return entry.IsEmpty() ? "-" : entry.displayName + ":" + entry.itemText;
    }

    FakeBrowserView mView;
    PresetFilterListModel mTypes{{"Types", "Types", "type", "", ""}};
    PresetFilterListModel mFactoryPacks{{"Factory", "Packs", "pack", "factory", "1"}};
    PresetFilterListModel mUserPacks{{"User", "Packs", "pack", "factory", "0"}};
    PresetFilterListModel mCharacteristics{{"Characteristics", "", "", "", "", true}};
    PresetFilterListModel mInstruments{{"Instruments", "Instruments", "instrument_key", "", ""}};
};

TEST_F(FilterBrowsingTest, TheFilterCursorVisitsOnlyMatchingItemsAndWraps)
{
    // Sequence: A B C | F1 | U1 U2 | I1 I2; matching: A C U2 I1.
    const char* forward[] = {"Types:A", "Types:C", "User:U2", "Instruments:I1", "Types:A"};
    for (const char* expected : forward)
        EXPECT_EQ(Text(mController->BrowseFilters(1)), expected);
    EXPECT_EQ(mController->GetFilterBrowsePosition(), 0);
    // Starts from A at position 0, so the first step back wraps to I1; I2 behind it does not
    // match.
    const char* backward[] = {"Instruments:I1", "User:U2", "Types:C", "Types:A", "Instruments:I1"};
    for (const char* expected : backward)
        EXPECT_EQ(Text(mController->BrowseFilters(-1)), expected);
    // The index counts within the list: I1 is the first instrument, though it has six items before
    // it in the whole sequence.
    EXPECT_EQ(mInstruments.GetBrowseIndex(), 0);
    EXPECT_EQ(mTypes.GetBrowseIndex(), -1) << "one cursor at a time";
    EXPECT_EQ(mView.mScrolledTo, 0);
    // Far jumps land on the nearest matching item in the step's direction.
    EXPECT_EQ(Text(mController->MoveFilterBrowseCursor(-100, true)), "Types:A");
    // The same jump, now from A: with true it stopped at the first match, with false it goes round
    // to the last one.
    EXPECT_EQ(Text(mController->MoveFilterBrowseCursor(-100, false)), "Instruments:I1");
    // I1 is position 6 of the eight items; three steps on wrap to position 1, B, which does not
    // match, so the cursor goes on to C.
    EXPECT_EQ(Text(mController->MoveFilterBrowseCursor(3, false)), "Types:C");

    // Toggling selects the item under the cursor and searches again.
    const int requeries = mView.mRequeries;
    const FilterBrowseEntry toggled = mController->ToggleBrowsedFilter();
    EXPECT_EQ(Text(toggled), "Types:C");
    EXPECT_TRUE(toggled.selected);
    EXPECT_EQ(mTypes.GetSelectedNames(), Names{"C"});
    EXPECT_EQ(mView.mRequeries, requeries + 1);
    // The cursor has not moved, so a second call takes the same item out of the selection again.
    EXPECT_FALSE(mController->ToggleBrowsedFilter().selected);
    EXPECT_TRUE(mTypes.GetSelectedNames().empty());

    // Nothing matching anywhere: no entry, cursors unchanged.
    for (PresetFilterListModel* list : {&mTypes, &mUserPacks, &mInstruments})
        list->SetMatchingItems({});
    EXPECT_EQ(Text(mController->BrowseFilters(1)), "-");
    // The cursor still stands on C, the third type.
    EXPECT_EQ(mTypes.GetBrowseIndex(), 2);
}

TEST_F(FilterBrowsingTest, FilteringByTheCurrentInstrumentNeedsItToMatch)
{
    // The multi-instrument name is "Tarnix".
    EXPECT_FALSE(mController->FilterByCurrentInstrument(true));
    EXPECT_TRUE(mInstruments.GetSelectedNames().empty());
    // No SetMatchingItems() follows here: given true as second argument, unlike in Fill(), the new
    // items can be selected straight away.
    mInstruments.SetItems({"Ostral", "Tarnix"}, true, false);
    EXPECT_TRUE(mController->FilterByCurrentInstrument(true));
    EXPECT_EQ(mInstruments.GetSelectedNames(), Names{"Tarnix"});
    // Switching the filter off removes the selection and returns false, which is the new state and
    // no failure.
    EXPECT_FALSE(mController->FilterByCurrentInstrument(false));
    EXPECT_TRUE(mInstruments.GetSelectedNames().empty());
}

TEST_F(PresetBrowserControllerTest, BanksArePlaylistsAndProgramsTheirSlots)
{
    auto& database = mController->GetModel().GetDatabase();
    // Bank numbers are the idx column, not key_id: bank 1 is the playlist "One" with key 2, which
    // holds P4 and P5.
    database.execute(
        "INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (1, 'Zero', "
        "0, 3), (2, 'One', 1, 3); INSERT INTO Preset_Playlists (preset_key, "
        "playlist_key, idx) VALUES (?, 1, 0), (?, 2, 0), (?, 2, 1)",
        {mKeys[0], mKeys[4], mKeys[5]});

    // Without the editor the results still switch.
    mController->SelectBank(1);
    EXPECT_TRUE(mController->IsPlaylistMode());
    EXPECT_EQ(ResultNames(*mController), (Names{"P4", "P5"}));
    mController->SelectProgram(1);
    EXPECT_EQ(mController->GetModel().GetCurrentPreset().name, "P5");
    mController->SelectProgram(7);  // no such slot: ignored
    EXPECT_EQ(mController->GetModel().GetCurrentPreset().name, "P5");

    // The bank already shown is read again.
    database.execute(
        "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, 2, 2)",
        {mKeys[6]});
    mController->SelectBank(1);
    EXPECT_EQ(ResultNames(*mController), (Names{"P4", "P5", "P6"}));

    // With the playlists panel the bank becomes its selection and the panel's slot follows.
    FakePlaylistList playlists;
    FakeBrowserView view;
    mController->SetPlaylistsList(&playlists);
    mController->RegisterBrowser(&view);
    mController->SelectBank(0);
    EXPECT_EQ(playlists.mSelected, 0);
    mController->ShowPlaylistContent(0);
    mController->SelectProgram(0);
    EXPECT_EQ(playlists.mSlot, 0);
    EXPECT_EQ(view.mSelectedRows.back(), 0);
    EXPECT_EQ(mController->GetModel().GetCurrentPreset().name, "P0");
}

TEST_F(PresetBrowserControllerTest, WidgetsAreRequiredWhenGivenAndForgottenWhenTheEditorCloses)
{
    // Returns the text of the std::runtime_error a call throws, or an empty string if it throws
    // nothing. An exception that is no runtime_error passes through and fails the test.
    const auto message = [](const std::function<void()>& call) {
        try
        {
            call();
        }
        catch (const std::runtime_error& error)
        {
            return std::string(error.what());
        }
        return std::string();
    };
    auto& c = *mController;
    EXPECT_EQ(message([&] { c.RegisterBrowser(nullptr); }), "Failed to load preset browser");
    EXPECT_EQ(message([&] { c.SetPackLists(nullptr, nullptr); }),
              "Failed to load mandatory banks filters");
    EXPECT_EQ(message([&] { c.SetTypesList(nullptr); }), "Failed to load mandatory types filters");
    EXPECT_EQ(message([&] { c.SetCharacteristicsList(nullptr); }),
              "Failed to load mandatory characteristcs filter");
    EXPECT_EQ(message([&] { c.SetPlaylistsList(nullptr); }),
              "Failed to load mandatory playlists filter");
    EXPECT_EQ(message([&] { c.SetInstrumentsList(nullptr); }),
              "Failed to load mandatory instrument filter");

    FakeBrowserView view;
    PresetFilterListModel types{{"Types", "Types", "type", "", ""}};
    types.SetItems({"Bass"}, true, false);
    c.SetEditorOpen(true);
    c.RegisterBrowser(&view);
    c.SetTypesList(&types);
    c.SetEditorOpen(false);
    c.BrowsePreset(1);
    // The highlight would be -1 if the view had been told to clear it, or a result index after a
    // step; -2 shows that neither call came.
    EXPECT_EQ(view.mHighlighted, -2) << "the panel is no longer told";
    EXPECT_EQ(c.BrowseFilters(1).itemText, "") << "nor are the lists";

    // A GUI rebuilt (not closed): the widgets go, the editor stays open for the new ones.
    c.SetEditorOpen(true);
    c.RegisterBrowser(&view);
    c.SetTypesList(&types);
    // The argument decides: 0 drops the widgets and leaves the editor open, 1 further down drops
    // them and closes it.
    c.SetEditorClosed(0);
    EXPECT_TRUE(c.IsEditorOpen());
    EXPECT_EQ(nullptr, c.GetBrowser());
    EXPECT_EQ(c.BrowseFilters(1).itemText, "");
    // Registered again so that the second call has a widget to forget.
    c.RegisterBrowser(&view);
    c.SetEditorClosed(1);
    EXPECT_FALSE(c.IsEditorOpen());
    EXPECT_EQ(nullptr, c.GetBrowser());
}

TEST_F(PresetBrowserControllerTest, NothingThrownInATickLeavesIt)
{
    LogCapture log;
    FakeBrowserView view;
    view.mThrow = true;
    mController->RegisterBrowser(&view);
    // Gives the update tick a change to pass on, so that it calls the view, which then throws.
    mController->GetModel().IncrementUpdateCounter();
    EXPECT_NO_THROW(mController->timerCallback(PresetBrowserController::kUpdateTimer));
    // The exception is caught and its text logged together with the timer's number.
    EXPECT_TRUE(log.Contains("Preset browser timer 0: panel gone"));
}

TEST_F(PresetBrowserControllerTest, ClearingFiltersKeepsTheSortAndSelectsTheCurrentPresetAgain)
{
    FakeBrowserView view;
    FakePlaylistList playlists;
    playlists.mSelected = 1;
    PresetFilterListModel types{{"Types", "Types", "type", "", ""}};
    types.SetSelection({"Lead"});
    mController->SetTypesList(&types);
    mController->SetPlaylistsList(&playlists);
    mController->RegisterBrowser(&view);
    // The text "P" alone would fit the ten names, so the empty result comes from the other
    // conditions: the favourites switch and the type "Lead".
    mController->filterPresetList("P", true, Meridane::JuceMeridaneLib::kSortName, true, 0, false);
    EXPECT_TRUE(ResultNames(*mController).empty());

    mController->ClearFilters();
    EXPECT_TRUE(types.GetSelectedNames().empty());
    EXPECT_EQ(playlists.mSelected, -1);
    EXPECT_EQ(mController->GetFilterState().searchText, "");
    EXPECT_FALSE(mController->GetFilterState().favoritesOnly);
    EXPECT_TRUE(mController->GetFilterState().sortDescending);
    // The name "P9" in front shows both effects at once: the conditions are gone and the
    // descending order is still there.
    EXPECT_EQ(ResultNames(*mController).front(), "P9");
    EXPECT_EQ(view.mCurrentSelections, 1);
}

}  // namespace

// Work done where the views may not be called (the plug-in's message thread while the editor's
// thread is another) goes on as with the editor closed, calls no view, and asks once for a
// refresh, which brings the views up to date where they may be called.
class PresetBrowserViewsThreadTest : public PresetLibraryFixture
{
protected:
    // The two callbacks capture the fixture. viewsReachable reads mReachable at the time it is
    // asked, so a test can switch the views off and on while the controller runs.
    std::unique_ptr<PresetBrowserController> OpenWithViewsThread()
    {
        auto options = ControllerOptions(&mNow, false);
        options.files = mFiles;
        options.viewsReachable = [this] { return mReachable; };
        options.requestViewRefresh = [this] { ++mRequests; };
        return Open(std::move(options));
    }

    bool mReachable = true;
    int mRequests = 0;
};

TEST_F(PresetBrowserViewsThreadTest, ViewsOffTheirThreadAreLeftStaleAndRefreshedOnIt)
{
    auto controller = OpenWithViewsThread();
    std::vector<std::int64_t> keys;
    for (int i = 0; i < 4; ++i)
        keys.push_back(controller->AddPresetFromId(MakeId("P" + std::to_string(i), "Pack", false),
                                                   mRoot + "/x/P" + std::to_string(i), mNow, true));
    // Bank 1 holds P2 and P3, while bank 0 stays empty, so the names in the results tell whether
    // the bank was really switched.
    controller->GetModel().GetDatabase().execute(
        "INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (1, 'Zero', 0, 3), "
        "(2, 'One', 1, 3); INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) "
        "VALUES (?, 2, 0), (?, 2, 1)",
        {keys[2], keys[3]});
    controller->InitResults();
    FakeBrowserView view;
    FakePlaylistList playlists;
    controller->RegisterBrowser(&view);
    controller->SetPlaylistsList(&playlists);

    mReachable = false;
    controller->SelectBank(1);
    controller->SelectProgram(1);
    controller->ClearFilters();
    // ClearFilters() comes between the two calls, so the bank is chosen again to give the later
    // checks a known playlist.
    controller->SelectBank(1);
    EXPECT_EQ(ResultNames(*controller), (Names{"P2", "P3"})) << "the model still moves";
    // The counters are added up, so a single call to one of the three would show.
    EXPECT_EQ(view.mRequeries + view.mRefreshes + view.mCurrentSelections, 0);
    EXPECT_TRUE(view.mSelectedRows.empty());
    EXPECT_EQ(playlists.mSelected, -1);
    EXPECT_EQ(playlists.mRepaints, 0);
    // Four actions ran while the views were out of reach; the first request stands for the rest
    // until a refresh is done.
    EXPECT_EQ(mRequests, 1) << "one request until the refresh";
    EXPECT_TRUE(controller->AreViewsStale());

    controller->RefreshViews();  // still off their thread: nothing
    EXPECT_EQ(view.mRequeries, 0);

    mReachable = true;
    controller->RefreshViews();
    EXPECT_FALSE(controller->AreViewsStale());
    EXPECT_EQ(view.mRequeries, 1);
    EXPECT_EQ(view.mCurrentSelections, 1);
    // The refresh fills the panel's list too, as the panel has had no names since it was
    // registered.
    EXPECT_EQ(playlists.mNames, (Names{"Zero", "One"}));
    EXPECT_EQ(playlists.mSelected, 1) << "the bank chosen meanwhile";
    controller->RefreshViews();
    EXPECT_EQ(view.mRequeries, 1) << "nothing stale";

    controller->SelectBank(0);  // on their thread: called at once, nothing asked
    EXPECT_EQ(playlists.mSelected, 0);
    // The count stays at the one request made while the views were out of reach.
    EXPECT_EQ(mRequests, 1);
    // Makes the controller forget the view and the panel. Both are declared after it and so are
    // destroyed before it.
    controller->SetEditorOpen(false);
}
