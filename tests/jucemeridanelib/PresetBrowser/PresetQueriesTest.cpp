/*
 * Runs the preset browser's queries against a small library of rows and compares the names that
 * come back. A test sets selections on the filter lists, which the controller was given by
 * address, then calls filterPresetList and reads the controller's results; other tests ask the
 * query object directly. The results and the current preset are state held by the controller, so
 * the steps within a walking test depend on the ones before them. Expected lists are written out
 * in full and in order, so changing a row in SetUp means working through the tables of the tests
 * again.
 */
#include "PresetLibraryTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetQueries.h"

#include <algorithm>

using Meridane::JuceMeridaneLib::BuildOrderByClause;
using Meridane::JuceMeridaneLib::kAllInstruments;
using Meridane::JuceMeridaneLib::kAnyMode;
using Meridane::JuceMeridaneLib::kOriginAll;
using Meridane::JuceMeridaneLib::kOriginFactory;
using Meridane::JuceMeridaneLib::kOriginUser;
using Meridane::JuceMeridaneLib::kSortDesigner;
using Meridane::JuceMeridaneLib::kSortFavorite;
using Meridane::JuceMeridaneLib::kSortName;
using Meridane::JuceMeridaneLib::kSortNone;
using Meridane::JuceMeridaneLib::kSortType;
using Meridane::JuceMeridaneLib::PresetDataId;
using Meridane::JuceMeridaneLib::PresetFilterListDefinition;
using Meridane::JuceMeridaneLib::PresetFilterListModel;
using Names = std::vector<std::string>;
using namespace TarnixTest;

namespace {

// A small library (no files needed): this product's presets in a factory and a user pack that
// share the name "Core", a user pack "Extra", and one preset of another instrument.
class PresetQueriesTest : public PresetLibraryFixture
{
protected:
    // The rows are added before ReloadFilterLists, because the reload has to find their names to
    // offer them as list items. The lists are handed over as pointers to members, so a test that
    // changes a selection needs no further call for the next search to see it.
    void SetUp() override
    {
        mController = OpenQuiet();
        // The names are picked for the searches and sorts below. "beta" starts in lower case to
        // show that sorting ignores case, "Delta_1" and "DeltaX1" differ in one character to show
        // the underscore wildcard, and "Eps%on" and "Zeta's" carry a percent sign and a quote.
        Add(MakeId("Alpha", "Core", true, "Bass", "Ada", {"Dark", "Hard"}), true);
        Add(MakeId("beta", "Core", true, "Lead", "Bo", {"Dark"}));
        Add(MakeId("Gamma", "Core", false, "Pad", "Ada", {"Soft"}));
        Add(MakeId("Delta_1", "Extra", false, "Bass", "Cy", {"Dark", "Soft"}), true);
        Add(MakeId("DeltaX1", "Extra", false, "FX", "Bo"));
        Add(MakeId("Eps%on", "Extra", false, "Lead", "Ada"));
        // This is the one row in multi mode, so a look-up restricted to that mode must return it
        // and nothing else.
        PresetDataId zeta = MakeId("Zeta's", "Core", true, "Pad", "Bo", {"Hard"});
        zeta.mode = PresetDataId::kModeMulti;
        Add(zeta);
        // The preset of the other instrument shares its type, designer and characteristic with
        // "Alpha". If the instrument filter were lost, it would turn up among the expected names
        // at once.
        Add(MakeId("Other", "Ost", true, "Bass", "Ada", {"Dark"}, kOstralRow), true);
        mController->SetPackLists(&mFactoryPacks, &mUserPacks);
        mController->SetTypesList(&mTypes);
        mController->SetCharacteristicsList(&mCharacteristics);
        mController->SetInstrumentsList(&mInstruments);
        mController->ReloadFilterLists(false);
    }

    // The id is taken by value so that the favourite flag can be set on the copy. A path is worked
    // out for the row, but no file is written there. The key is remembered under the exact name,
    // so "Gamma" and "GAMMA" keep separate entries, while adding the same name twice would keep
    // the later key.
    std::int64_t Add(PresetDataId id, bool favorite = false)
    {
        id.favorite = favorite;
        const std::string path = PresetPath(mRoot, id);
        const std::int64_t key = mController->AddPresetFromId(id, path, mNow, true);
        mKeys[id.name] = key;
        return key;
    }

    // Filters with whatever is selected in the lists at that moment and returns the names in
    // result order. Without arguments it searches for nothing in particular and sorts by name
    // ascending, with no second key.
    Names Search(const std::string& text = "", bool favorites = false, int sort = kSortName,
                 bool descending = false, int second = kSortNone, bool secondDescending = false)
    {
        mController->filterPresetList(text, favorites, sort, descending, second, secondDescending);
        return ResultNames(*mController);
    }

    // For comparing a list whose own order is not part of what the test promises.
    static Names Sorted(Names names)
    {
        std::sort(names.begin(), names.end());
        return names;
    }
    // Goes through the list's items and keeps those the last search marked as matching. A name
    // that matches without being an item is left out here and has to be asked for with
    // IsMatchingName.
    static Names Matching(const PresetFilterListModel& list)
    {
        Names names;
        for (const std::string& item : list.GetItems())
            if (list.IsMatchingName(item))
                names.push_back(item);
        return names;
    }

    std::unique_ptr<PresetBrowserController> mController;
    std::map<std::string, std::int64_t> mKeys;
    // Both pack lists name the Packs table; factory 1 here and 0 in the next one divide it by
    // origin. That is why "Core" can be an item of both lists and mean a different pack in each.
    PresetFilterListModel mFactoryPacks{{"Factory Banks", "Packs", "pack", "factory", "1"}};
    PresetFilterListModel mUserPacks{{"User Banks", "Packs", "pi.pack", "factory", "0"}};
    PresetFilterListModel mTypes{{"Types", "Types", "type", "", ""}};
    PresetFilterListModel mCharacteristics{{"Characteristics", "", "", "", "", true}};
    PresetFilterListModel mInstruments{{"Instruments", "Instruments", "instrument_key", "", ""}};
};

// The table fixes how filters combine. Names selected in one list are alternatives, and the two
// pack lists add up in the same way, but a preset must carry all selected characteristics.
// Different lists, the search text and the favourites flag narrow each other. In "everything
// together", factory "Core" or user "Extra" gives six presets, "Bass" with "Dark" leaves "Alpha"
// and "Delta_1", and both contain an "a" and are favourites.
TEST_F(PresetQueriesTest, FiltersSearchAndFavouritesGiveTheExpectedPresets)
{
    struct Case
    {
        const char* label;
        Names factoryPacks, userPacks, types, characteristics, instruments;
        std::string search;
        bool favorites;
        Names expected;
    };
    // Seven of the eight rows, since the other instrument's preset needs its instrument selected.
    // The order compares lower-case names: "beta" comes second, and "Delta_1" precedes "DeltaX1"
    // because an underscore (95) sorts before "x" (120). Compared as typed, "X" (88) would come
    // first.
    const Names all = {"Alpha", "beta", "Delta_1", "DeltaX1", "Eps%on", "Gamma", "Zeta's"};
    // The wildcard rows are chosen so that a literal reading would fail. "e%n" does not occur in
    // "Eps%on" as typed, and "A_1" taken literally would miss "DeltaX1". The row with the DROP
    // TABLE text expects no match, and the rows after it still find presets, which shows that the
    // table is still there.
    const Case cases[] = {
        {"nothing selected: this product's presets by name", {}, {}, {}, {}, {}, "", false, all},
        {"factory pack", {"Core"}, {}, {}, {}, {}, "", false, {"Alpha", "beta", "Zeta's"}},
        {"user pack of the same name", {}, {"Core"}, {}, {}, {}, "", false, {"Gamma"}},
        {"factory or user pack",
         {"Core"},
         {"Extra"},
         {},
         {},
         {},
         "",
         false,
         {"Alpha", "beta", "Delta_1", "DeltaX1", "Eps%on", "Zeta's"}},
        {"two types",
         {},
         {},
         {"Bass", "Pad"},
         {},
         {},
         "",
         false,
         {"Alpha", "Delta_1", "Gamma", "Zeta's"}},
        {"one characteristic", {}, {}, {}, {"Dark"}, {}, "", false, {"Alpha", "beta", "Delta_1"}},
        {"every selected characteristic", {}, {}, {}, {"Dark", "Soft"}, {}, "", false, {"Delta_1"}},
        {"three characteristics nobody has together",
         {},
         {},
         {},
         {"Dark", "Hard", "Soft"},
         {},
         "",
         false,
         {}},
        {"favourites", {}, {}, {}, {}, {}, "", true, {"Alpha", "Delta_1"}},
        {"another instrument selected", {}, {}, {}, {}, {"Ostral"}, "", false, {"Other"}},
        {"both instruments",
         {},
         {},
         {},
         {},
         {"Ostral", "Tarnix"},
         "",
         false,
         {"Alpha", "beta", "Delta_1", "DeltaX1", "Eps%on", "Gamma", "Other", "Zeta's"}},
        {"a quote in the search", {}, {}, {}, {}, {}, "ta'", false, {"Zeta's"}},
        {"an underscore is any one character",
         {},
         {},
         {},
         {},
         {},
         "A_1",
         false,
         {"Delta_1", "DeltaX1"}},
        {"a percent sign is any run", {}, {}, {}, {}, {}, "e%n", false, {"Eps%on"}},
        {"a quote and a statement typed are only text",
         {},
         {},
         {},
         {},
         {},
         "'; DROP TABLE Preset_Id; --",
         false,
         {}},
        {"any letter case", {}, {}, {}, {}, {}, "ALP", false, {"Alpha"}},
        {"everything together",
         {"Core"},
         {"Extra"},
         {"Bass"},
         {"Dark"},
         {},
         "a",
         true,
         {"Alpha", "Delta_1"}},
        {"a selected name that no longer exists filters nothing",
         {},
         {},
         {"Gone"},
         {},
         {},
         "",
         false,
         all},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.label);
        // Each case sets all five lists, because a selection stays in its list until it is
        // replaced. Leaving one out would let the previous case's filter leak into this one.
        mFactoryPacks.SetSelection(test.factoryPacks);
        mUserPacks.SetSelection(test.userPacks);
        mTypes.SetSelection(test.types);
        mCharacteristics.SetSelection(test.characteristics);
        mInstruments.SetSelection(test.instruments);
        EXPECT_EQ(Search(test.search, test.favorites), test.expected);
    }
}

// After a search, a list's matching names are those that would still give a result under the other
// filters. With "Bass" selected, "Alpha" and "Delta_1" remain, so the packs shrink to factory
// "Core" and user "Extra", while the types list still matches all four types. With "Dark" and
// "Soft" selected, "Delta_1" alone remains, so no factory pack matches.
TEST_F(PresetQueriesTest, EachListMatchesWhatTheOtherFiltersLeave)
{
    // The first two fields are selected before the search; the remaining five are the names
    // expected to match afterwards, one field for each list.
    struct Case
    {
        const char* label;
        Names types, characteristics;
        Names factoryPacks, userPacks, typesLeft, characteristicsLeft, instruments;
    };
    const Case cases[] = {
        {"nothing selected",
         {},
         {},
         {"Core"},
         {"Core", "Extra"},
         {"Bass", "FX", "Lead", "Pad"},
         {"Dark", "Hard", "Soft"},
         {"Tarnix"}},
        // A list ignores its own selection; the characteristics list follows every filter.
        {"one type",
         {"Bass"},
         {},
         {"Core"},
         {"Extra"},
         {"Bass", "FX", "Lead", "Pad"},
         {"Dark", "Hard", "Soft"},
         {"Tarnix"}},
        {"two characteristics",
         {},
         {"Dark", "Soft"},
         {},
         {"Extra"},
         {"Bass"},
         {"Dark", "Soft"},
         {"Tarnix"}},
    };
    // One instrument: no list to choose from; shown here to see its matching names.
    EXPECT_FALSE(mInstruments.IsVisible());
    mInstruments.SetVisible(true);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.label);
        mTypes.SetSelection(test.types);
        mCharacteristics.SetSelection(test.characteristics);
        Search();
        EXPECT_EQ(Matching(mFactoryPacks), test.factoryPacks);
        EXPECT_EQ(Matching(mUserPacks), test.userPacks);
        EXPECT_EQ(Matching(mTypes), test.typesLeft);
        // The characteristics are compared regardless of order; the other lists must give their
        // names in exactly the order written in the table.
        EXPECT_EQ(Sorted(Matching(mCharacteristics)), test.characteristicsLeft);
        EXPECT_EQ(Matching(mInstruments), test.instruments);
    }
    // The instruments list matches names beyond its items (those of this product).
    mCharacteristics.ClearSelection();
    // The last case left no type selected, so nothing filters this search any more. With "Dark"
    // and "Soft" still chosen, "Other" would drop out, as it has "Dark" alone, and "Ostral" would
    // not match.
    Search();
    EXPECT_TRUE(mInstruments.IsMatchingName("Ostral"));
    // The lists' items are every name of this product's presets.
    EXPECT_EQ(mFactoryPacks.GetItems(), Names{"Core"});
    // The outer parentheses are needed wherever a braced list with a comma stands in a macro call.
    // The preprocessor does not group by braces and would split the list into two arguments.
    EXPECT_EQ(mUserPacks.GetItems(), (Names{"Core", "Extra"}));
    EXPECT_EQ(mInstruments.GetItems(), Names{"Tarnix"});
}

TEST_F(PresetQueriesTest, SortKeysOrderTheResults)
{
    // The row key always closes a non-empty clause, so presets with equal sort values keep one
    // fixed order. Without a first key, or with an unknown one such as 99, the clause is empty
    // even if a second key is given.
    EXPECT_EQ(BuildOrderByClause(kSortName, false, kSortType, true),
              " ORDER BY LOWER(pi.name) ASC , LOWER(t.name) DESC , pi.key_id ASC");
    EXPECT_EQ(BuildOrderByClause(kSortNone, false, kSortType, true), "");
    EXPECT_EQ(BuildOrderByClause(99, false, kSortNone, false), "");

    // Each key has its own direction. Types ascend from "Bass" to "Pad", and within a type the
    // names descend, so "Delta_1" comes before "Alpha" and "Zeta's" before "Gamma".
    EXPECT_EQ(Search("", false, kSortType, false, kSortName, true),
              (Names{"Delta_1", "Alpha", "DeltaX1", "Eps%on", "beta", "Zeta's", "Gamma"}));
    // Descending puts the marked presets first, since 1 sorts above 0; the names then order each
    // of the two groups.
    EXPECT_EQ(Search("", false, kSortFavorite, true, kSortName, false),
              (Names{"Alpha", "Delta_1", "beta", "DeltaX1", "Eps%on", "Gamma", "Zeta's"}));
    // Equal designers fall back to the row key, that is, to the order of adding in SetUp. Ada's
    // presets come as "Alpha", "Gamma", "Eps%on", where a sort by name would have put "Eps%on"
    // before "Gamma".
    EXPECT_EQ(Search("", false, kSortDesigner, false),
              (Names{"Alpha", "Gamma", "Eps%on", "beta", "DeltaX1", "Zeta's", "Delta_1"}));
    // Without a first key there is no ORDER BY, and SQL then promises no order, so the number of
    // results is checked and not their sequence.
    EXPECT_EQ(Search("", false, kSortNone, false, kSortName, false).size(), 7u);
}

// The search indexes are created where missing (an existing library of the current version
// gets them when it is opened) and change no result, nor its order: a table of searches and
// look-ups gives the same rows, key for key, without them and with them.
TEST_F(PresetQueriesTest, TheSearchIndexesChangeNoResultNorItsOrder)
{
    Add(MakeId("GAMMA", "Extra", false, "pad", "Cy", {"Soft"}));  // equal to "Gamma" in lower case
    // This preset and "Alpha" are equal in lower case and share pack and type, so the key alone
    // decides which comes first. Rows like these would change places if the order depended on how
    // SQLite happens to read the table.
    Add(MakeId("alpha", "Core", true, "Bass", "Bo", {"Dark", "Hard"}));
    // Lists the indexes by name, leaving out those SQLite makes by itself for primary key and
    // unique constraints. Those cannot be dropped and would keep the later check for an empty list
    // from passing.
    const auto indexes = [&] {
        return Column(*mController,
                      "SELECT name FROM sqlite_master WHERE type = 'index' AND name "
                      "NOT LIKE 'sqlite_autoindex%' ORDER BY name");
    };
    const Names created = {"Preset_Characteristics_characteristic_key", "Preset_Id_instrument_key",
                           "Preset_Id_lower_name", "Preset_Id_pack", "Preset_Id_type"};
    // Stops the test here on a difference, because the steps below drop the indexes by exactly
    // these names.
    ASSERT_EQ(created, indexes());

    struct Case
    {
        Names factoryPacks, types, characteristics;
        std::string search;
        bool favorites;
        int sort, second;
        bool descending;
    };
    const Case cases[] = {
        {{}, {}, {}, "", false, kSortName, kSortNone, false},
        {{}, {}, {}, "", false, kSortName, kSortNone, true},
        {{}, {}, {}, "", false, kSortType, kSortName, false},
        {{}, {}, {}, "", false, kSortDesigner, kSortNone, false},
        {{}, {}, {}, "", false, kSortNone, kSortNone, false},
        {{"Core"}, {}, {}, "", false, kSortName, kSortNone, false},
        {{}, {"Bass", "Pad", "pad"}, {}, "", false, kSortName, kSortNone, false},
        {{}, {}, {"Dark", "Hard"}, "", false, kSortName, kSortNone, false},
        {{}, {}, {}, "a", true, kSortFavorite, kSortName, true},
        {{"Core"}, {"Bass"}, {"Dark"}, "al", false, kSortName, kSortType, false},
    };
    // Turns the outcome of all searches and look-ups into strings, so that two runs can be
    // compared with one equality. A search gives one string holding keys and names in result
    // order, followed by the matching names of three lists. A missing, additional or moved row
    // therefore changes the text. The user packs are never selected in this test and need no
    // reset.
    const auto run = [&] {
        std::vector<std::string> rows;
        for (const Case& c : cases)
        {
            mFactoryPacks.SetSelection(c.factoryPacks);
            mTypes.SetSelection(c.types);
            mCharacteristics.SetSelection(c.characteristics);
            mController->filterPresetList(c.search, c.favorites, c.sort, c.descending, c.second,
                                          false);
            std::string row;
            for (const auto& entry : mController->GetResults())
                row += std::to_string(entry.presetKey) + ":" + entry.id.name + " ";
            for (const PresetFilterListModel* list : {&mFactoryPacks, &mTypes, &mCharacteristics})
                for (const std::string& item : Matching(*list))
                    row += "[" + item + "]";
            rows.push_back(row);
        }
        // The look-ups add a string for each row, with a prefix that tells which query a differing
        // line came from.
        auto& queries = mController->GetQueries();
        for (const auto& id : queries.GetFilteredPresets(kAnyMode, kAllInstruments))
            rows.push_back("filtered " + id.name);
        for (const auto& id : queries.GetPresetsByType(kAnyMode, "", kOriginAll, "", kTarnixRow))
            rows.push_back("by type " + id.type + " " + id.name);
        for (const auto& name : queries.GetTypesOfPacks(kAnyMode, "Core", kOriginAll, kTarnixRow))
            rows.push_back("type " + name);
        for (const auto& name : queries.GetPacks(kOriginAll, kAnyMode, kAllInstruments))
            rows.push_back("pack " + name);
        return rows;
    };
    const std::vector<std::string> indexed = run();

    for (const std::string& name : created)
        Column(*mController, "DROP INDEX `" + name + "`");
    // If an index had survived, the second run would compare indexed results with indexed results
    // and prove nothing.
    ASSERT_TRUE(indexes().empty());
    EXPECT_EQ(run(), indexed);

    // Opening the library again has to bring the dropped indexes back. The new controller is built
    // before the assignment releases the old one.
    mController = OpenQuiet();
    EXPECT_EQ(created, indexes());
}

// getNext and getPrevious return the index they moved to, or -1 at either end. A -1 leaves the
// current preset as it was: after the refused step back from index 0, the next step forward gives
// 1.
TEST_F(PresetQueriesTest, NextAndPreviousWalkTheResultsWithoutWrapping)
{
    Search();
    const int last = static_cast<int>(mController->GetResults().size()) - 1;
    EXPECT_EQ(mController->getPrevious(), 0) << "no current preset: the first one";
    EXPECT_EQ(mController->getPrevious(), -1);
    EXPECT_EQ(mController->getNext(), 1);
    EXPECT_EQ(mController->GetModel().GetCurrentPreset().name, "beta");
    EXPECT_EQ(mController->getPrevious(), 0);
    // Starts from index 0 and visits the remaining results one by one up to the last, index 6 of
    // seven.
    for (int i = 1; i <= last; ++i)
        EXPECT_EQ(mController->getNext(), i);
    EXPECT_EQ(mController->getNext(), -1);
    EXPECT_EQ(mController->GetModel().GetCurrentPreset().name, "Zeta's");

    // The current preset is found again by name and pack after the results changed.
    mTypes.SetSelection({"Pad"});
    Search();
    // "Zeta's" was at index 6 before and is at index 1 among the two "Pad" presets, so one step
    // back lands on "Gamma" at 0. An index kept from the old results would not fit the new ones.
    EXPECT_EQ(mController->getPrevious(), 0);
    EXPECT_EQ(mController->GetModel().GetCurrentPreset().name, "Gamma");
}

TEST_F(PresetQueriesTest, APlaylistShowsItsSlotsAndNextSkipsAnEmptyOne)
{
    auto& database = mController->GetModel().GetDatabase();
    // A slot with preset key -1 is an empty one. The playlist has key 7 but position 2, and
    // ShowPlaylistContent below is given the position. The two placeholders take "Gamma" and
    // "Alpha" in that order.
    database.execute(
        "INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (7, 'Live', "
        "2, 3); INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES "
        "(?, 7, 0), (-1, 7, 1), (?, 7, 2)",
        {mKeys["Gamma"], mKeys["Alpha"]});
    FakePlaylistList playlists;
    mController->SetPlaylistsList(&playlists);
    mController->SetPlaylistMode(true);
    mController->ShowPlaylistContent(2);
    // The empty slot stays among the results as an entry without a name, so result indexes and
    // slot positions agree.
    EXPECT_EQ(ResultNames(*mController), (Names{"Gamma", "", "Alpha"}));
    EXPECT_EQ(playlists.mSelected, 2);
    // With no current preset the first step goes to slot 0; the next passes over the empty slot 1
    // to 2, and the step back passes over it again.
    EXPECT_EQ(mController->getNext(), 0);
    EXPECT_EQ(mController->getNext(), 2);
    EXPECT_EQ(mController->getPrevious(), 0);
    EXPECT_FALSE(mController->SelectResult(1)) << "an empty slot is no preset";
    // Reloading the filter lists also hands the playlist names to the playlists list.
    mController->ReloadFilterLists(false);
    EXPECT_EQ(playlists.mNames, Names{"Live"});
}

// In studio view (the first playlist shown, an instrument chosen) Next and Previous step only
// over that instrument's presets, and move the studio view to the next instrument when none is
// left in their direction; outside studio view they step over every slot.
TEST_F(PresetQueriesTest, InStudioViewNextAndPreviousStepOverTheChosenInstrumentsPresetsOnly)
{
    auto& database = mController->GetModel().GetDatabase();
    // The preset of the other instrument is put in the middle slot, so a step in either direction
    // has to pass over it.
    database.execute(
        "INSERT INTO Playlists (key_id, name, idx, instrument_id) VALUES (8, 'Studio', 0, 3); "
        "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES "
        "(?, 8, 0), (?, 8, 1), (?, 8, 2)",
        {mKeys["Gamma"], mKeys["Other"], mKeys["Alpha"]});
    FakePlaylistList playlists;
    playlists.mStudio = true;
    playlists.mStudioInstrument = kTarnixRow;
    mController->SetPlaylistsList(&playlists);
    mController->SetPlaylistMode(true);
    mController->ShowPlaylistContent(0);
    ASSERT_EQ(ResultNames(*mController), (Names{"Gamma", "Other", "Alpha"}));
    ASSERT_EQ(playlists.mSelected, 0);
    // One step and the state expected after it. The result is 0 when the view moves to the next
    // instrument, although the current preset stays where it was: in the third row it is still
    // "Alpha" at index 2. The result alone therefore does not tell the two outcomes apart, which
    // is why the name and the moves are compared too. studioMoves is a running total, not a count
    // for the step.
    struct Step
    {
        bool next;
        int result;
        const char* current;
        int studioMoves;
    };
    const Step steps[] = {
        {true, 0, "Gamma", 0},   // no current preset: the first one
        {true, 2, "Alpha", 0},   // "Other" is another instrument's
        {true, 0, "Alpha", 1},   // none left: the next instrument
        {false, 0, "Gamma", 1},  // back over "Other"
        {false, 0, "Gamma", 2},  // none left before: the next instrument as well
    };
    for (const Step& step : steps)
    {
        EXPECT_EQ(step.result, step.next ? mController->getNext() : mController->getPrevious())
            << step.current;
        EXPECT_EQ(step.current, mController->GetModel().GetCurrentPreset().name);
        EXPECT_EQ(step.studioMoves, playlists.mStudioMoves) << step.current;
    }
    // Outside studio view every slot counts.
    playlists.mStudio = false;
    // The last step left "Gamma" at slot 0 current, so the next slot is "Other", which studio view
    // passed over. The count of studio moves must stay at 2.
    EXPECT_EQ(1, mController->getNext());
    EXPECT_EQ("Other", mController->GetModel().GetCurrentPreset().name);
    EXPECT_EQ(2, playlists.mStudioMoves);
}

// These look-ups take their conditions as arguments. An empty pack or type means no restriction,
// as kAnyMode, kOriginAll and kAllInstruments do for theirs. Presets of the other instrument
// appear when all instruments are asked for, as "Ost" does among the factory packs.
TEST_F(PresetQueriesTest, StandAloneLookUps)
{
    auto& queries = mController->GetQueries();
    const auto names = [](const std::vector<PresetDataId>& ids) {
        Names result;
        for (const auto& id : ids)
            result.push_back(id.name);
        return result;
    };
    EXPECT_EQ(names(queries.GetPresetsByType(kAnyMode, "", kOriginUser, "", kAllInstruments)),
              (Names{"Delta_1", "DeltaX1", "Eps%on", "Gamma"}));
    // "Gamma" is also a "Pad" in a pack called "Core", but in the user's one, so the factory
    // origin must leave it out.
    EXPECT_EQ(names(queries.GetPresetsByType(kAnyMode, "Core", kOriginFactory, "Pad", 3)),
              Names{"Zeta's"});
    EXPECT_EQ(names(queries.GetFilteredPresets(PresetDataId::kModeMulti, kAllInstruments)),
              Names{"Zeta's"});
    EXPECT_EQ(names(queries.GetFilteredPresets(kAnyMode, kOstralRow)), Names{"Other"});
    EXPECT_EQ(queries.GetTypesOfPacks(kAnyMode, "Core", kOriginFactory, 3),
              (Names{"Bass", "Lead", "Pad"}));
    EXPECT_EQ(queries.GetPacks(kOriginFactory, kAnyMode, kAllInstruments), (Names{"Core", "Ost"}));
    EXPECT_EQ(queries.GetPacks(kOriginFactory, kAnyMode, 3), Names{"Core"});
    EXPECT_EQ(queries.GetTypes(kAnyMode, kOstralRow), Names{"Bass"});
    const Names packNames = queries.GetPackNames(kOriginAll);
    // One name is returned for each pack, not for each distinct name, so the factory and the user
    // "Core" both count.
    EXPECT_EQ(std::count(packNames.begin(), packNames.end(), "Core"), 2);
    EXPECT_EQ(queries.GetPackNames(kOriginUser), (Names{"Core", "Extra"}));

    // A factory and a user pack share the name "Core": the origin tells them apart.
    PresetDataId gamma = MakeId("Gamma", "Core", false);
    // The stored path is in normalized form, so the expected one has to be normalized before the
    // two can be equal.
    EXPECT_EQ(mController->GetPresetFilePath(gamma),
              Meridane::JuceMeridaneLib::NormalizePresetPath(PresetPath(mRoot, gamma)));
    // With the origin switched, the id describes a factory "Gamma" that does not exist, and the
    // answer is an empty path.
    gamma.factory = true;
    EXPECT_EQ(mController->GetPresetFilePath(gamma), "");
    EXPECT_TRUE(mController->PackExists("Extra"));
    // The optional origin narrows the question: "Extra" exists as a user pack but not as a factory
    // one. The look-up by name below works the same way, since "Zeta's" is a factory preset.
    EXPECT_FALSE(mController->PackExists("Extra", true));
    EXPECT_TRUE(mController->GetPresetFilePathByName("Zeta's"));
    EXPECT_FALSE(mController->GetPresetFilePathByName("Zeta's", false));

    const auto alpha = mController->GetPresetRow(mKeys["Alpha"]);
    // An assertion that ends the test is needed here, because the lines below read through the
    // optional.
    ASSERT_TRUE(alpha.has_value());
    EXPECT_EQ(alpha->pack, "Core");
    EXPECT_TRUE(alpha->favorite && alpha->factory);
    EXPECT_EQ(alpha->characteristics, (Names{"Dark", "Hard"}));
    EXPECT_FALSE(mController->GetPresetRow(999).has_value());
    EXPECT_EQ(mController->GetPresetCounts(), 7) << "this product's presets";
    // An empty list of instruments counts the whole library, so "Other" is included and the seven
    // become eight.
    EXPECT_EQ(queries.GetPresetCounts({}), 8);
}

}  // namespace
