// The browser search, the filter-list reload and the filtered look-up answer exactly what plain
// statements answer: for a table of searches (filters, text, favourites, every sort order), the
// result rows are compared one by one with a naive joined, sorted statement, and every list's
// names with the list's own item statement. The library holds what makes orders and joins
// tricky: names equal but for letter case, non-ASCII names, a favourite stored as NULL, a
// preset whose sound designer row is missing (no join: never shown), two instruments, a pack
// name of both origins.

#include "PresetLibraryTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetQueries.h"
#include "wrapperlib/LogCapture.h"

#include <memory>
#include <set>
#include <thread>

using namespace Meridane::JuceMeridaneLib;
using namespace TarnixTest;

namespace {

// SetUp fills a library through the controller and hands it five filter lists. The tests then set
// selections on those lists, describe the rest of a search in a PresetFilterState and leave the
// comparing to ExpectSameAsReference. Since the lists belong to the fixture and keep their
// selection, each search has to set every list it depends on.
class PresetSearchReferenceTest : public PresetLibraryFixture
{
protected:
    void SetUp() override
    {
        // The controller must exist before anything else here, because the presets, the raw
        // statements and the lists all go through it or its model.
        mController = OpenQuiet();
        static const char* const kNames[] = {"Alpha", "alpha", "ALPHA 2", "Émile", "émile",
                                             "Zed",   "zed_1", "50% Off", "it's",  "Bass Line"};
        static const char* const kTypes[] = {"Bass", "lead", "Pad", "Keys"};
        static const char* const kDesigners[] = {"Ada", "bo", "Cy"};
        static const char* const kCharacteristics[] = {"Dark", "Bright", "soft", "Long"};
        for (int i = 0; i < 120; ++i)
        {
            // The different divisors mix the properties so that filters overlap only in part.
            // Preset 34 becomes "émile 3" in the factory pack "Shared", type "Pad", designer "bo",
            // on the other instrument, since 34 % 7 is 6. Shared holds both origins because 34 is
            // even while 39 is odd.
            const std::string pack = i % 5 == 4 ? "Shared" : "Pack " + std::to_string(i % 3);
            PresetDataId id =
                MakeId(std::string(kNames[i % 10]) + " " + std::to_string(i / 10), pack, i % 2 == 0,
                       kTypes[i % 4], kDesigners[i % 3], {}, i % 7 == 6 ? kOstralRow : kTarnixRow);
            // Dropping the number gives twelve presets (1, 11, up to 111) the identical name
            // "alpha", so an order by name has real ties to settle.
            if (i % 10 == 1)
                id.name = kNames[i % 10];  // the same name more than once
            // A preset gets none, one or two characteristics. Preset 5 gets two, at (5 + 0) % 4
            // and (5 + 1) % 4, which are "Bright" and "soft".
            for (int c = 0; c < i % 3; ++c)
                id.characteristics.push_back(kCharacteristics[(i + c) % 4]);
            id.favorite = i % 4 == 0;
            id.mode = i % 9 == 0 ? PresetDataId::kModeMulti : PresetDataId::kModeSingle;
            // The index added to the path keeps the file paths distinct even for presets whose
            // name, pack and origin are equal.
            mController->AddPresetFromId(id, PresetPath(mRoot, id) + std::to_string(i), mNow, true);
        }
        Database& database = mController->GetModel().GetDatabase();
        // The NULL favourites are written with plain SQL because the id's favourite field is
        // filled with true or false above. These statements have to follow the loop, as they
        // change rows it added.
        ASSERT_EQ(kSqliteOk, database.execute("UPDATE Preset_Id SET favorite = NULL WHERE key_id "
                                              "IN (SELECT key_id FROM Preset_Id LIMIT 3)"));
        ASSERT_EQ(kSqliteOk, database.execute("UPDATE Preset_Id SET sound_designer = 999 WHERE "
                                              "key_id = (SELECT MAX(key_id) FROM Preset_Id)"));
        // The lists are attached before ReloadFilterLists, which fills them from the finished
        // library. The look-up test relies on the items loaded here.
        mController->SetPackLists(&mFactoryPacks, &mUserPacks);
        mController->SetTypesList(&mTypes);
        mController->SetCharacteristicsList(&mCharacteristics);
        mController->SetInstrumentsList(&mInstruments);
        mInstruments.SetVisible(true);
        mController->ReloadFilterLists(false);
    }

    Database& GetDatabase() { return mController->GetModel().GetDatabase(); }
    std::vector<std::string> Keys() { return mController->GetModel().GetInstrumentKeys(); }

    // The pointers are matched by position, so their order must stay that of the members of
    // PresetFilterLists. Two lists swapped here would still compile.
    PresetFilterLists Lists()
    {
        return {&mFactoryPacks, &mUserPacks, &mTypes, &mCharacteristics, &mInstruments};
    }

    // The naive statement: every joined row under every condition, sorted by SQLite.
    std::vector<PresetResultEntry> ReferenceResults(const PresetFilterState& state)
    {
        // The conditions are read from the lists' current selections, so a caller must set those
        // first. Conditions and sort order come from the library's own builders: this reference is
        // plain in how it fetches rows, not an independent wording of the filters.
        const PresetFilterConditions conditions =
            BuildFilterConditions(GetDatabase(), Lists(), Keys(), state.searchText,
                                  state.favoritesOnly, false);
        // DISTINCT folds repeated rows for one preset, while pi.key_id in the column list keeps
        // two presets with the same name apart. ReadResultEntry receives the values by position,
        // so the columns cannot be reordered here alone.
        SqlClause statement(
            "SELECT DISTINCT pi.key_id, pi.name, t.name, p.name, pi.file_path, sd.name, "
            "pi.instrument_key, pi.favorite, p.factory, pi.mode FROM Preset_Id pi ");
        statement.Append(JoinConditions(conditions));
        statement.Append(BuildOrderByClause(state.sortColumn, state.sortDescending,
                                            state.secondSortColumn, state.secondSortDescending));
        std::vector<PresetResultEntry> rows;
        EXPECT_EQ(kSqliteOk,
                  GetDatabase().execute(statement.text, statement.params, &ReadResultEntry, &rows));
        return rows;
    }

    // Each list's own item statement under every condition but its own.
    std::map<IPresetFilterList*, std::set<std::string>> ReferenceFacets(
        const PresetFilterState& state)
    {
        const PresetFilterConditions conditions =
            BuildFilterConditions(GetDatabase(), Lists(), Keys(), state.searchText,
                                  state.favoritesOnly, false);
        std::map<IPresetFilterList*, std::set<std::string>> facets;
        // Order and repeats are dropped by the set, because the facets answer only which names
        // still match.
        const auto facet = [&](IPresetFilterList* list, ConditionSkip skip, const char* alias) {
            const auto names =
                ReadNames(GetDatabase(),
                          list->BuildItemQuery(JoinConditions(conditions, skip), alias));
            facets[list] = std::set<std::string>(names.begin(), names.end());
        };
        // The flags leave out, in turn, the pack, type and instrument conditions. With "Pad"
        // selected, the types list can thus still offer "Bass". Both pack lists drop the pack
        // condition together.
        facet(&mInstruments, {false, false, true}, "i");
        facet(&mTypes, {false, true, false}, "t");
        facet(&mFactoryPacks, {true, false, false}, "p");
        facet(&mUserPacks, {true, false, false}, "p");
        // Characteristics name no condition to leave out, unlike the other lists: the names
        // offered here come from presets that also meet the characteristics already selected.
        facet(&mCharacteristics, {}, "c");
        return facets;
    }

    // Text rows make a failed comparison readable. A field missing from this string is not
    // compared at all, so a column added to the results has to be added here too.
    static std::string Describe(const PresetResultEntry& entry)
    {
        const PresetDataId& id = entry.id;
        return std::to_string(entry.presetKey) + "|" + id.name + "|" + id.type + "|" + id.pack +
               "|" + entry.filePath + "|" + id.soundDesigner + "|" + std::to_string(id.instrument) +
               "|" + std::to_string(id.favorite) + "|" + std::to_string(id.factory) + "|" +
               std::to_string(id.mode);
    }

    // The rows stay in result order, so comparing two such vectors checks the sorting as well as
    // the content.
    static std::vector<std::string> Describe(const std::vector<PresetResultEntry>& entries)
    {
        std::vector<std::string> rows;
        for (const PresetResultEntry& entry : entries)
            rows.push_back(Describe(entry));
        return rows;
    }

    // The answer equals the candidates only if each of them matches and no other item of the list
    // does. With candidates Bass and Pad and a list matching Bass and Keys, it gives Bass and
    // Keys: Pad is missing and Keys is extra, so both kinds of error show.
    static std::set<std::string> Matching(const PresetFilterListModel& list,
                                          const std::set<std::string>& candidates)
    {
        std::set<std::string> names;
        for (const std::string& name : candidates)
            if (list.IsMatchingName(name))
                names.insert(name);
        for (const std::string& item : list.GetItems())
            if (list.IsMatchingName(item))
                names.insert(item);
        return names;
    }

    // Runs the search both ways (through the library view and through plain statements) and
    // compares both with the reference.
    void ExpectSameAsReference(const PresetFilterState& state, const std::string& label)
    {
        // One reference serves both passes. It is taken from the lists' selections before either
        // search runs.
        const std::vector<std::string> expected = Describe(ReferenceResults(state));
        const auto facets = ReferenceFacets(state);
        // The cast gives both elements the same type, without which the braced list could not be
        // deduced. A null view selects the search through plain statements.
        for (PresetLibraryView* view :
             {&mController->GetQueries().GetView(), static_cast<PresetLibraryView*>(nullptr)})
        {
            const std::string how = label + (view != nullptr ? " (view)" : " (statements)");
            std::vector<PresetResultEntry> results;
            EXPECT_EQ(kSqliteOk,
                      RunPresetSearch(GetDatabase(), Lists(), Keys(), state, results, view))
                << how;
            EXPECT_EQ(expected, Describe(results)) << how;
            // This check belongs inside the loop, because the next search writes its own matches
            // into the same lists. The downcast holds because ReferenceFacets uses only the
            // fixture's PresetFilterListModel members as keys.
            for (const auto& [list, names] : facets)
                EXPECT_EQ(names, Matching(*static_cast<PresetFilterListModel*>(list), names))
                    << how << ": " << list->GetDisplayName();
        }
    }

    std::unique_ptr<PresetBrowserController> mController;
    // The two pack lists differ in the factory value, 1 here and 0 below, so "Shared" can be
    // selected separately for each origin.
    PresetFilterListModel mFactoryPacks{{"Factory", "Packs", "pack", "factory", "1"}};
    PresetFilterListModel mUserPacks{{"User", "Packs", "pi.pack", "factory", "0"}};
    PresetFilterListModel mTypes{{"Types", "Types", "type", "", ""}};
    PresetFilterListModel mCharacteristics{{"Characteristics", "", "", "", "", true}};
    PresetFilterListModel mInstruments{{"Instruments", "Instruments", "instrument_key", "", ""}};
};

// Fourteen searches in nine orders make 126 references, each compared with two runs of the search.
TEST_F(PresetSearchReferenceTest, SearchesGiveTheRowsAndNamesOfThePlainStatements)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> factoryPacks, userPacks, types, characteristics, instruments;
        std::string text;
        bool favorites;
    };
    // The wildcard texts work because the names can tell the readings apart. Taken literally, "d_"
    // is in "zed_1 1" but not in "Zed 1"; as a LIKE pattern the underscore would also match the
    // space in "Zed 1".
    const Case cases[] = {
        {"everything", {}, {}, {}, {}, {}, "", false},
        {"factory pack", {"Pack 1"}, {}, {}, {}, {}, "", false},
        {"a name of both origins", {"Shared"}, {"Shared"}, {}, {}, {}, "", false},
        {"two types", {}, {}, {"Pad", "lead"}, {}, {}, "", false},
        {"all of two characteristics", {}, {}, {}, {"Dark", "soft"}, {}, "", false},
        {"favourites", {}, {}, {}, {}, {}, "", true},
        {"text in any case", {}, {}, {}, {}, {}, "aLpHa", false},
        {"wildcards typed", {}, {}, {}, {}, {}, "50%", false},
        {"an underscore", {}, {}, {}, {}, {}, "d_", false},
        {"nothing found", {}, {}, {}, {}, {}, "no such preset", false},
        {"another instrument", {}, {}, {}, {}, {"Ostral"}, "", false},
        {"everything at once", {"Pack 0"}, {"Pack 2"}, {"Bass", "Keys"}, {"Bright"}, {}, "a", true},
        {"unknown names filter nothing", {"No pack"}, {}, {"No type"}, {}, {}, "", false},
        {"an unknown characteristic hides all", {}, {}, {}, {"No such"}, {}, "", false},
    };
    struct Order
    {
        int first;
        bool firstDescending;
        int second;
        bool secondDescending;
    };
    // A sort by favourite or type leaves large groups of equal rows, so these orders also test
    // that both sides settle ties alike. The last entry has no first column, only a second.
    const Order orders[] = {
        {kSortName, false, kSortNone, false},       {kSortName, true, kSortNone, false},
        {kSortType, false, kSortName, true},        {kSortDesigner, true, kSortBank, false},
        {kSortFavorite, false, kSortNone, false},   {kSortFavorite, true, kSortType, false},
        {kSortInstrument, false, kSortName, false}, {kSortBank, true, kSortDesigner, true},
        {kSortNone, false, kSortName, false},
    };
    for (const Case& search : cases)
        for (const Order& order : orders)
        {
            // Empty selections are set too, since the lists outlive the iteration and would
            // otherwise still filter by the previous case.
            mFactoryPacks.SetSelection(search.factoryPacks);
            mUserPacks.SetSelection(search.userPacks);
            mTypes.SetSelection(search.types);
            mCharacteristics.SetSelection(search.characteristics);
            mInstruments.SetSelection(search.instruments);
            PresetFilterState state;
            state.searchText = search.text;
            state.favoritesOnly = search.favorites;
            state.sortColumn = order.first;
            state.sortDescending = order.firstDescending;
            state.secondSortColumn = order.second;
            state.secondSortDescending = order.secondDescending;
            ExpectSameAsReference(state, std::string(search.label) + ", order " +
                                             std::to_string(order.first) + "/" +
                                             std::to_string(order.second));
        }
}

TEST_F(PresetSearchReferenceTest, ListsAndLookUpsGiveTheRowsOfThePlainStatements)
{
    // The reload: each list's items, in the item statement's order.
    const SqlClause clause =
        JoinConditions(BuildFilterConditions(GetDatabase(), {}, Keys(), "", false, true));
    for (const auto& [list, alias] :
         std::vector<std::pair<PresetFilterListModel*, const char*>>{{&mFactoryPacks, "p"},
                                                                     {&mUserPacks, "p"},
                                                                     {&mTypes, "t"},
                                                                     {&mCharacteristics, "c"},
                                                                     {&mInstruments, "i"}})
    {
        const std::vector<std::string> expected =
            ReadNames(GetDatabase(), list->BuildItemQuery(clause, alias));
        // Two empty lists would compare equal, so this makes sure there is something to compare.
        EXPECT_FALSE(expected.empty()) << list->GetDisplayName();
        std::vector<std::string> items = list->GetItems();
        // Names equal but for case are in no defined order in the statement's answer: the
        // items come in list order, and they are the statement's names.
        ASSERT_EQ(expected.size(), items.size()) << list->GetDisplayName();
        // Writing i + 1 < size() instead of i < size() - 1 keeps an empty list from wrapping the
        // unsigned size.
        for (std::size_t i = 0; i + 1 < items.size(); ++i)
            EXPECT_TRUE(IsBeforeInListOrder(items[i], items[i + 1])) << items[i];
        // Sets alone would hide a repeated name; together with the equal sizes above they show
        // that neither side has a name the other lacks.
        EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()),
                  std::set<std::string>(items.begin(), items.end()))
            << list->GetDisplayName();
    }

    // The filtered look-up against its plain statement.
    PresetQueries& queries = mController->GetQueries();
    for (const auto& [mode, instrument] :
         std::vector<std::pair<int, int>>{{kAnyMode, kAllInstruments},
                                          {kAnyMode, kTarnixRow},
                                          {PresetDataId::kModeMulti, kTarnixRow}})
    {
        // The ten columns are in the order in which the actual rows are put together below. The
        // favourite is the seventh, which the correction of that column counts on.
        SqlClause statement(
            "SELECT pi.name, i.key_id, i.version, sd.name, t.name, p.name, pi.favorite, "
            "p.factory, pi.comment, pi.mode FROM Preset_Id pi INNER JOIN Instruments i ON "
            "i.key_id = pi.instrument_key INNER JOIN Types t ON t.key_id = pi.type INNER JOIN "
            "Sound_Designers sd ON sd.key_id = pi.sound_designer INNER JOIN Packs p ON p.key_id "
            "= pi.pack ");
        if (mode != kAnyMode)
            statement.AddCondition(SqlClause("pi.mode = ?", {mode}));
        if (instrument != kAllInstruments)
            statement.AddCondition(SqlClause("pi.instrument_key = ?", {instrument}));
        // The order can be appended only after the conditions. The key settles ties between
        // presets with the same name, such as those called "alpha", so the expected order is fully
        // defined.
        statement.Append(" ORDER BY LOWER(pi.name) ASC, pi.key_id ASC");
        std::vector<std::string> expected;
        // The lambda captures nothing, so that it converts to a plain callback; the vector travels
        // through the context pointer. A NULL column becomes an empty field, and returning 0 lets
        // SQLite go on to the next row.
        GetDatabase().execute(
            statement.text, statement.params,
            [](void* context, int count, char** values, char**) {
                std::string row;
                for (int c = 0; c < count; ++c)
                    row += std::string(values[c] != nullptr ? values[c] : "") + "|";
                static_cast<std::vector<std::string>*>(context)->push_back(row);
                return 0;
            },
            &expected);
        std::vector<std::string> actual;
        for (const PresetDataId& id : queries.GetFilteredPresets(mode, instrument))
            actual.push_back(id.name + "|" + std::to_string(id.instrument) + "|" +
                             id.instrumentVersion + "|" + id.soundDesigner + "|" + id.type + "|" +
                             id.pack + "|" + (id.favorite ? "1" : "0") + "|" +
                             (id.factory ? "1" : "0") + "|" + id.comment + "|" +
                             std::to_string(id.mode) + "|");
        for (std::string& row : expected)  // the favourite column as the look-up reads it
        {
            // Six bars are skipped to reach the seventh field. In a row starting "Alpha
            // 0|3|3.0.0|Ada|Bass|Pack 0|" the position moves through 8, 10, 16, 20 and 25 to 32.
            // This counts on no name containing a bar.
            const std::size_t favorite = [&] {
                std::size_t at = 0;
                for (int bar = 0; bar < 6; ++bar)
                    at = row.find('|', at) + 1;
                return at;
            }();
            // For a NULL favourite the field is empty and end equals favorite, so the replacement
            // inserts a "0" rather than overwriting anything.
            const std::size_t end = row.find('|', favorite);
            row.replace(favorite, end - favorite,
                        row.substr(favorite, end - favorite) == "1" ? "1" : "0");
        }
        EXPECT_EQ(expected, actual) << mode << "/" << instrument;
        // Together with the equality above, this also rules out a reference statement that failed
        // or found nothing.
        EXPECT_FALSE(actual.empty());
    }
}

TEST_F(PresetSearchReferenceTest, AChangeOrAnOpenTransactionIsNeverAnsweredFromAnOldCopy)
{
    PresetFilterState state;
    std::vector<PresetResultEntry> results;
    PresetLibraryView& view = mController->GetQueries().GetView();
    ASSERT_EQ(kSqliteOk, RunPresetSearch(GetDatabase(), Lists(), Keys(), state, results, &view));
    const std::size_t before = results.size();
    // A version shows that the first search filled the view. Without a held copy, the steps below
    // could not reveal an outdated answer.
    ASSERT_FALSE(view.GetVersion().empty());

    // A favourite changed and a preset renamed through this connection both show.
    const std::int64_t key = results.front().presetKey;
    const bool favorite = results.front().id.favorite;
    // The value is flipped from what was read, so the statement makes a real change whichever way
    // the favourite stood. The first row is changed here and the last one renamed next, so two
    // different presets are involved.
    ASSERT_EQ(kSqliteOk, GetDatabase().execute("UPDATE Preset_Id SET favorite = ? WHERE key_id = ?",
                                               {favorite ? 0 : 1, key}));
    ASSERT_EQ(kSqliteOk,
              GetDatabase().execute("UPDATE Preset_Id SET name = '0 first' WHERE key_id = ?",
                                    {results.back().presetKey}));
    state.favoritesOnly = false;
    ExpectSameAsReference(state, "after changes");
    // ExpectSameAsReference keeps its results to itself, so the search is run again to fill this
    // vector.
    RunPresetSearch(GetDatabase(), Lists(), Keys(), state, results, &view);
    // "0" sorts before "50% Off", the lowest of the other names, so the former last row must come
    // first. This needs the default state to sort by rising name.
    EXPECT_EQ("0 first", results.front().id.name);

    // Another connection's commit shows too.
    {
        // The block closes the second connection before the next search. With no transaction open
        // on it, its DELETE commits at once.
        Database other(GetDatabase().GetPath(), 1000,
                       *ControllerOptions(nullptr).model.mSqliteSearch);
        ASSERT_EQ(kSqliteOk, other.execute("DELETE FROM Preset_Id WHERE key_id = ?", {key}));
    }
    RunPresetSearch(GetDatabase(), Lists(), Keys(), state, results, &view);
    // Exactly one preset is gone, as the deleted key is that of the first row and not of the
    // renamed one.
    EXPECT_EQ(before - 1, results.size());

    // Rows written inside a transaction that is rolled back never stay in the copy.
    {
        // Nothing commits this transaction, so leaving the block undoes the DELETE. The search
        // inside must see the emptied table, and the one after it must see the rows again.
        DatabaseTransaction transaction = GetDatabase().BeginTransaction();
        ASSERT_EQ(kSqliteOk, GetDatabase().execute("DELETE FROM Preset_Id"));
        RunPresetSearch(GetDatabase(), Lists(), Keys(), state, results, &view);
        EXPECT_TRUE(results.empty());
    }
    RunPresetSearch(GetDatabase(), Lists(), Keys(), state, results, &view);
    EXPECT_EQ(before - 1, results.size());
    ExpectSameAsReference(state, "after a rollback");
}

// A copy read on another thread (as the library update reads one after its changes) and
// offered to the browser's view is taken instead of a read of the library when it was read at
// the library's current version; a copy that a later change made stale is dropped.
TEST_F(PresetSearchReferenceTest, AnOfferedCopyIsTakenOnlyAtTheLibrarysCurrentVersion)
{
    PresetFilterState state;
    std::vector<PresetResultEntry> results;
    PresetLibraryView& view = mController->GetQueries().GetView();
    ASSERT_EQ(kSqliteOk, RunPresetSearch(GetDatabase(), Lists(), Keys(), state, results, &view));
    // The last row is chosen because its new names, starting with "0", move it to the front, where
    // the change is easy to check.
    const std::int64_t renamed = results.back().presetKey;
    // The thread is joined before returning, so the offer is complete and the connection is no
    // longer in use there when the search starts. A failed ASSERT_TRUE leaves only the thread's
    // function, and then no copy is offered.
    const auto offerCopy = [this] {
        std::thread reader([this] {
            auto copy = std::make_unique<PresetLibraryView>();
            ASSERT_TRUE(copy->Refresh(GetDatabase()));
            mController->GetModel().GetViewHandOver().Offer(std::move(copy));
        });
        reader.join();
    };
    // Reads of the library are counted by a piece of SQL text in the log. If the view's statement
    // loses that text, the count stays 0 and this helper must change with it.
    const auto libraryReads = [](const TarnixTest::LogCapture& log) {
        return TarnixTest::CountOf(log.Text(), "typeof(pi.favorite)");
    };
    // Set before the loop and kept to the end of the test, so that the database's statements reach
    // the captures made in each round.
    TarnixTest::ScopedLogConfig config("database notice\n");

    for (const bool stale : {false, true})
    {
        SCOPED_TRACE(stale ? "stale copy" : "current copy");
        // The rename outdates the view's own copy, so the search must either take the offered copy
        // or read the library.
        ASSERT_EQ(kSqliteOk, GetDatabase().execute("UPDATE Preset_Id SET name = ? WHERE key_id = ?",
                                                   {stale ? "0 second" : "0 first", renamed}));
        offerCopy();
        // This change comes after the copy was read, which makes the offer outdated before the
        // view gets to see it.
        if (stale)
        {
            ASSERT_EQ(kSqliteOk,
                      GetDatabase().execute(
                          "UPDATE Preset_Id SET favorite = 1 - favorite WHERE key_id = ?",
                          {renamed}));
        }
        // The capture starts after offerCopy, otherwise the read that made the copy would be
        // counted too.
        TarnixTest::LogCapture log;
        ASSERT_EQ(kSqliteOk,
                  RunPresetSearch(GetDatabase(), Lists(), Keys(), state, results, &view));
        // The count is what separates the two rounds. The rename comes before the copy, so even
        // the outdated copy holds the new name; only this count and the favourite compared in
        // ExpectSameAsReference can reveal its use.
        EXPECT_EQ(libraryReads(log), stale ? 1 : 0);
        EXPECT_EQ(results.front().id.name, stale ? "0 second" : "0 first");
        ExpectSameAsReference(state, stale ? "after a stale copy" : "after a current copy");
    }
}

}  // namespace
