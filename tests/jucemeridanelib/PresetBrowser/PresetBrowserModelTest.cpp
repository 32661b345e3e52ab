/*
 * Exercises the preset library model against real SQLite files in temporary folders, loading the
 * system's SQLite. A test builds one or more models on the same path, drives them through their
 * public calls, then reads the file back with raw SQL, so it checks what is stored as well as what
 * the model reports. Time comes from a number in the fixture which the tests advance by hand, so
 * claim ages and timestamps are exact. Upgrade tests write an old file first and open the model
 * afterwards, because the schema is brought up to date by the time the model's database is read.
 */
#include "jucemeridanelib/PresetBrowser/PresetBrowserModel.h"

#include "PresetDatabaseTestSupport.h"
#include "basictools/LogTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using Meridane::JuceMeridaneLib::Database;
using Meridane::JuceMeridaneLib::GetLibraryTables;
using Meridane::JuceMeridaneLib::PresetBrowserModel;
using Meridane::JuceMeridaneLib::PresetBrowserModelOptions;
using Meridane::JuceMeridaneLib::SqliteLibrarySearch;
using Meridane::JuceMeridaneLib::UpdateClaimGuard;
using Meridane::JuceMeridaneLib::UpdateClaimResult;
using TarnixTest::QueryColumn;
using TarnixTest::QueryValue;
using TarnixTest::SystemSqlite;

namespace {

// Kept in the order that SQLite's default byte-wise ORDER BY gives, because the test of a new
// library compares the whole list with the result of Tables(). An entry out of place fails that
// test just as a missing one does.
const std::vector<std::string> kAllTables = {
    "Characteristics", "Instruments",      "Packs",           "Playlists", "Preset_Characteristics",
    "Preset_Id",       "Preset_Playlists", "Sound_Designers", "Status",    "Types",
};

// Models on one file with a clock the test sets.
class PresetBrowserModelTest : public ::testing::Test
{
protected:
    // Each call opens another model on whatever mPath holds at that moment, so two calls give two
    // instances on one file, and a test that changes mPath must do so first. The clock captures
    // the fixture and reads mNow when it is asked, so advancing mNow affects models already made.
    std::unique_ptr<PresetBrowserModel> MakeModel(
        const SqliteLibrarySearch& search = SystemSqlite())
    {
        PresetBrowserModelOptions options;
        options.mSqliteSearch = search;
        options.mClock = [this] { return mNow; };
        return std::make_unique<PresetBrowserModel>(mPath, options);
    }

    // Lists the tables kept aside or unknown to the library too, such as Packs_v5 or Future, so an
    // exact comparison fits only a new library.
    std::vector<std::string> Tables(Database& database)
    {
        return QueryColumn(database,
                           "SELECT name FROM sqlite_master WHERE type = 'table' "
                           "ORDER BY name");
    }

    // Joins the claim row into one text, such as "1@1700000000" for a claim taken at that second
    // and "0@1700000000" for one released then. It goes to the file and not to the model's own
    // flags, so it can show through one model what another has written.
    std::string Claim(PresetBrowserModel& model)
    {
        return QueryValue(model.GetDatabase(),
                          "SELECT value || '@' || timestamp FROM Status WHERE name = 'DBUpdate'");
    }

    // Must stay declared before mPath, whose initialiser uses it: members are initialised in the
    // order of their declaration.
    TarnixTest::TempFolder mFolder;
    std::string mPath = mFolder / "Presets/db.db3";
    // Seconds. Expected timestamps elsewhere are this start plus the steps a test adds, for
    // example 1700000100 after a step of 100.
    std::int64_t mNow = 1700000000;
};

// A file as an older product left it: `setup` runs on a plain connection, then it is closed.
void PrepareFile(const std::string& path, const std::string& setup)
{
    // Local to this function so that the connection is closed on return, before a model opens the
    // same file.
    Database database(path, 1000, SystemSqlite());
    // A failed ASSERT leaves only this helper; the calling test carries on with the file as it
    // stands.
    ASSERT_EQ(database.execute(setup), 0) << setup;
}

}  // namespace

TEST_F(PresetBrowserModelTest, ANewLibraryGetsEveryTableAtTheCurrentVersionInWalMode)
{
    // The log settings and the capture have to be in place before the model is made, or the lines
    // written while the tables are created would be missed.
    TarnixTest::ScopedLogConfig debug("database debug\n");
    TarnixTest::LogCapture log;
    auto model = MakeModel();
    Database& database = model->GetDatabase();
    EXPECT_EQ(database.GetUserVersion(), 8);
    EXPECT_EQ(QueryValue(database, "PRAGMA journal_mode"), "wal");
    // Compares the full lists, so an unexpected extra table fails here as well.
    EXPECT_EQ(Tables(database), kAllTables);
    // A new library has no status rows at all, which is why the claim and counter tests treat a
    // missing row as a normal starting state.
    EXPECT_EQ(QueryValue(database, "SELECT COUNT(*) FROM Status"), "0");
    for (const auto& table : GetLibraryTables())
        EXPECT_TRUE(log.Contains(std::string("Creating table ") + table.mName + " : success\n"))
            << table.mName;
    EXPECT_EQ(model->GetDatabaseFolder(), mFolder / "Presets");

    // The stored schema is the library's shared text, tabs included.
    EXPECT_EQ(
        QueryValue(database, "SELECT sql FROM sqlite_master WHERE name = 'Preset_Id'"),
        "CREATE TABLE `Preset_Id` ( `key_id` INTEGER, `name`\tTEXT NOT NULL, `type`\tINTEGER "
        "NOT NULL, `instrument_key` INTEGER NOT NULL, `sound_designer` INTEGER NOT NULL, "
        "`rating` REAL NOT NULL DEFAULT 0.0, `pack`\tINTEGER NOT NULL, `comment` TEXT NOT NULL "
        "DEFAULT '', `file_path` TEXT UNIQUE NOT NULL, `time_last_save` TEXT NOT NULL, "
        "`favorite`\tINTEGER DEFAULT 0, `mode`\tINTEGER DEFAULT 0, PRIMARY KEY(key_id), "
        "FOREIGN KEY(`instrument_key`) REFERENCES Instruments ( key_id ) )");
}

TEST_F(PresetBrowserModelTest, OlderAndPartialLibrariesAreBroughtUpToDateWithoutLosingRows)
{
    // One old file: mSetup is run as a script on an empty database, the model opens the result,
    // and mCheck looks at what became of the rows.
    struct Case
    {
        const char* mName;
        const char* mSetup;
        int mVersion;  // expected afterwards
        std::function<void(Database&)> mCheck;
    };
    const Case cases[] = {
        {"version 5 without some columns and tables",
         "CREATE TABLE Preset_Id (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL, type INTEGER "
         "NOT NULL, instrument_key INTEGER NOT NULL, sound_designer INTEGER NOT NULL, pack "
         "INTEGER NOT NULL, file_path TEXT UNIQUE NOT NULL);"
         "INSERT INTO Preset_Id VALUES (7, 'It''s', 1, 2, 3, 4, '/p/a'), (9, 'b', 1, 2, 3, 4, "
         "'/p/b');"
         "CREATE TABLE Packs (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
         "INSERT INTO Packs VALUES (4, 'Factory');"
         "PRAGMA user_version = 5",
         8,
         [](Database& database) {
             // Columns the old table lacked must come back filled. After the path, "000.0" is
             // favorite 0, mode 0 and rating 0.0; then follow an empty comment and a
             // time_last_save of 0. In SQL, joining with NULL gives NULL, so a single column left
             // unset would turn the whole row into "<null>".
             EXPECT_EQ(QueryColumn(database,
                                   "SELECT key_id || ':' || name || ':' || file_path || "
                                   "':' || favorite || mode || rating || ':' || comment "
                                   "|| ':' || time_last_save FROM Preset_Id"),
                       (std::vector<std::string>{"7:It's:/p/a:000.0::0", "9:b:/p/b:000.0::0"}));
             // Packs lacked the factory column of its unique pair: rebuilt, rows copied.
             EXPECT_EQ(QueryValue(database, "SELECT key_id || name || factory FROM Packs"),
                       "4Factory0");
             // The replaced table stays in the file under its name plus the version the file had,
             // here 5.
             EXPECT_EQ(QueryValue(database, "SELECT key_id || name FROM Packs_v5"), "4Factory");
         }},
        {"current version with only the status table",
         "CREATE TABLE IF NOT EXISTS `Status` (`name` TEXT NOT NULL, `value` TEXT NOT NULL, "
         "`timestamp` TEXT NOT NULL, PRIMARY KEY(name));"
         "INSERT INTO Status VALUES ('UpdateCounter', '41', '12');"
         "PRAGMA user_version = 8",
         8,
         [](Database& database) {
             // The version number already matches, so this case shows that missing tables are
             // added even then, and that the existing row is left as it was.
             EXPECT_EQ(QueryValue(database, "SELECT value FROM Status"), "41");
         }},
        {"a table without its unique column is kept aside",
         "CREATE TABLE Preset_Id (key_id INTEGER PRIMARY KEY, name TEXT NOT NULL);"
         "INSERT INTO Preset_Id VALUES (1, 'kept'), (2, 'too');"
         "CREATE TABLE Preset_Characteristics (key_id INTEGER NOT NULL, preset_key INTEGER, "
         "characteristic_key INTEGER, PRIMARY KEY(key_id), FOREIGN KEY(preset_key) REFERENCES "
         "Preset_Id(key_id));"
         "PRAGMA user_version = 3",
         8,
         [](Database& database) {
             // Unlike the Packs rows above, these are not copied: file_path is UNIQUE NOT NULL,
             // and two rows without a path could not both take the same filler value. They stay
             // readable in the table kept aside, and the new table starts empty.
             EXPECT_EQ(QueryColumn(database, "SELECT name FROM Preset_Id_v3"),
                       (std::vector<std::string>{"kept", "too"}));
             EXPECT_EQ(QueryValue(database, "SELECT COUNT(*) FROM Preset_Id"), "0");
             // Preparing the statement fails if a column does not exist, so a result of 0 proves
             // that the new table has both, even with no rows in it.
             EXPECT_EQ(database.execute("SELECT file_path, mode FROM Preset_Id"), 0);
             // The other tables still refer to the library's table, not to the old one.
             EXPECT_NE(QueryValue(database,
                                  "SELECT sql FROM sqlite_master WHERE name = "
                                  "'Preset_Characteristics'")
                           .find("REFERENCES Preset_Id(key_id)"),
                       std::string::npos);
         }},
        {"a table with a mandatory column of its own is kept aside",
         "CREATE TABLE Types (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, colour TEXT "
         "NOT NULL);"
         "INSERT INTO Types VALUES (1, 'Pad', 'red');"
         "PRAGMA user_version = 6",
         8,
         [](Database& database) {
             // The old colour values survive only here, since the library's own Types table has no
             // place for them.
             EXPECT_EQ(QueryValue(database, "SELECT name || colour FROM Types_v6"), "Padred");
             EXPECT_EQ(QueryValue(database, "SELECT key_id || name FROM Types"), "1Pad");
             // An insert that names only `name` would fail on the old table, whose colour is NOT
             // NULL without a default. Success shows that the new table is the one in use.
             EXPECT_EQ(database.execute("INSERT INTO Types (name) VALUES ('Lead')"), 0);
         }},
        {"a newer version that our statements can use is not altered",
         "CREATE TABLE Types (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, colour "
         "TEXT); INSERT INTO Types VALUES (1, 'Pad', 'red'); CREATE TABLE Future (x); "
         "PRAGMA user_version = 9",
         9,
         [](Database& database) {
             // Here colour may be NULL, so inserts that don't mention it still work and the newer
             // file can be used in place. Both its tables and its version 9 remain.
             EXPECT_EQ(QueryValue(database,
                                  "SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                                  "('Future', 'Types')"),
                       "2");
             EXPECT_EQ(QueryValue(database, "SELECT name || colour FROM Types"), "Padred");
             // No backup path means that the file was not moved aside.
             EXPECT_TRUE(database.GetLastBackupPath().empty());
         }},
        {"a newer version whose table refuses our rows is moved aside and built again",
         "CREATE TABLE Types (key_id INTEGER PRIMARY KEY, name TEXT UNIQUE NOT NULL, colour TEXT "
         "NOT NULL); CREATE TABLE Future (x); PRAGMA user_version = 9",
         8,
         [](Database& database) {
             // Future existed only in the version 9 file, so its absence shows that this is a
             // newly built library and not the old one altered.
             EXPECT_EQ(QueryValue(database,
                                  "SELECT COUNT(*) FROM sqlite_master WHERE name = "
                                  "'Future'"),
                       "0");
             EXPECT_EQ(database.execute("INSERT INTO Types (name) VALUES ('Lead')"), 0);
             // Stops this check before an empty path is opened: SQLite takes an empty name as a
             // request for a temporary database, which would only confuse the result.
             ASSERT_FALSE(database.GetLastBackupPath().empty());
             Database backup(database.GetLastBackupPath(), 1000, SystemSqlite());
             // The file moved aside still has its own version, so a newer product could go on
             // using its schema.
             EXPECT_EQ(QueryValue(backup, "PRAGMA user_version"), "9");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        // Declared before the model so that it is destroyed after it: the database is closed
        // before its folder goes. mPath is left pointing at the old folder at the end of a round,
        // so it must be set again before the next use.
        TarnixTest::TempFolder folder;
        mPath = folder / "db.db3";
        PrepareFile(mPath, c.mSetup);
        auto model = MakeModel();
        Database& database = model->GetDatabase();
        EXPECT_EQ(database.GetUserVersion(), c.mVersion);
        const auto tables = Tables(database);
        // Checks only that each table is present, because upgraded files may also hold tables kept
        // aside, and a newer file may hold its own.
        for (const std::string& table : kAllTables)
            EXPECT_NE(std::find(tables.begin(), tables.end(), table), tables.end()) << table;
        c.mCheck(database);
        EXPECT_FALSE(database.IsCorrupted());
    }
}

TEST_F(PresetBrowserModelTest, StatusRowsRoundTripAnyTextAndReadMissingRowsAsEmpty)
{
    auto model = MakeModel();
    // Starting from non-empty values proves that a missing row clears both outputs. It also counts
    // as success, so a caller can't tell a missing row from an empty one by the result code.
    std::string value = "stale";
    std::uint64_t timestamp = 5;
    EXPECT_EQ(model->GetStatus("DBUpdate", value, timestamp), 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(timestamp, 0u);

    // Each text serves as name and value, so both must reach SQLite as bound parameters. If the
    // last were spliced into the statement, it could empty the table, and the count of 3 below
    // would fail.
    for (const std::string text : {"It's 100%_done", "Ünïcødé ☃", "'); DELETE FROM Status; --"})
    {
        // A new second for each write, so the timestamp read back can only belong to this row:
        // 1700000001, then 1700000002, then 1700000003.
        mNow += 1;
        ASSERT_EQ(model->SetStatus(text, text), 0);
        EXPECT_EQ(model->GetStatus(text, value, timestamp), 0);
        EXPECT_EQ(value, text);
        EXPECT_EQ(timestamp, static_cast<std::uint64_t>(mNow));
    }
    EXPECT_EQ(QueryValue(model->GetDatabase(), "SELECT COUNT(*) FROM Status"), "3");

    // A time that is no number reads as 0.
    model->GetDatabase().execute("UPDATE Status SET timestamp = 'soon'");
    EXPECT_EQ(model->GetStatus("Ünïcødé ☃", value, timestamp), 0);
    EXPECT_EQ(timestamp, 0u);

    // The exchange hands back what was there.
    value = "new";
    // The value is used both ways: "new" goes in to be stored, and the previous text comes back in
    // the same variable.
    EXPECT_EQ(model->ExchangeStatus("It's 100%_done", value, timestamp, true), 0);
    EXPECT_EQ(value, "It's 100%_done");
    EXPECT_EQ(model->GetStatus("It's 100%_done", value, timestamp), 0);
    EXPECT_EQ(value, "new");
}

TEST_F(PresetBrowserModelTest, TheUpdateCounterOnlyGrows)
{
    struct Case
    {
        const char* mBefore;  // null: no row
        const char* mAfter;
    };
    // Empty, non-numeric and negative texts count as 0, so the next value is 1. A damaged counter
    // therefore starts again and does not block the update.
    const Case cases[] = {
        {nullptr, "1"}, {"41", "42"}, {"", "1"}, {"many", "1"}, {"-5", "1"}, {"0", "1"},
    };
    auto model = MakeModel();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mBefore != nullptr ? c.mBefore : "no row");
        // All cases share one model, so the row left by the previous case has to go first.
        model->GetDatabase().execute("DELETE FROM Status");
        if (c.mBefore != nullptr)
            model->SetStatus("UpdateCounter", c.mBefore);
        model->IncrementUpdateCounter();
        std::string value;
        std::uint64_t timestamp = 0;
        model->GetStatus("UpdateCounter", value, timestamp);
        EXPECT_EQ(value, c.mAfter);
    }

    // The end of an update does not set it back.
    ASSERT_TRUE(model->TryClaimUpdate().mClaimed);
    model->IncrementUpdateCounter();
    model->MarkUpdateFinished();
    // The last case left the counter at 1 and the increment above made it 2. The claim lives in a
    // separate row, so finishing the update changes that row alone.
    EXPECT_EQ(QueryValue(model->GetDatabase(),
                         "SELECT value FROM Status WHERE name = 'UpdateCounter'"),
              "2");
    EXPECT_EQ(Claim(*model), "0@1700000000");
}

TEST_F(PresetBrowserModelTest, AClaimIsTakenOnlyWhenFreeOrOlderThan120Seconds)
{
    struct Case
    {
        const char* mName;
        const char* mValue;  // null: no row
        const char* mTimestamp;
        bool mClaimed;
    };
    // The limit is inclusive and applies in both directions from a clock of 1700000000. A time of
    // 1699999880 is 120 s old and still blocks, while 1699999879 is 121 s old and does not;
    // 1700000120 and 1700000121 mirror this for clocks that run ahead. Any value other than "0"
    // with a recent time blocks too, as "yes" shows.
    const Case cases[] = {
        {"new library", nullptr, nullptr, true},
        {"released", "0", "1700000000", true},
        {"just claimed", "1", "1700000000", false},
        {"claimed 120 s ago", "1", "1699999880", false},
        {"claimed 121 s ago", "1", "1699999879", true},
        {"claimed in the future, within 120 s", "1", "1700000120", false},
        {"claimed far in the future", "1", "1700000121", true},
        {"claim with a broken time", "1", "noon", true},
        {"another product's value", "yes", "1700000000", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TarnixTest::TempFolder folder;
        mPath = folder / "db.db3";
        auto model = MakeModel();
        if (c.mValue != nullptr)
            model->GetDatabase().execute("INSERT INTO Status VALUES ('DBUpdate', ?1, ?2)",
                                         {c.mValue, c.mTimestamp});
        // Read after the row is inserted, so that it can serve as the reference for a declined
        // claim here and for the deferred claim further down.
        const std::string before = Claim(*model);

        const UpdateClaimResult claim = model->TryClaimUpdate();
        EXPECT_EQ(claim.mResult, 0);
        EXPECT_EQ(claim.mClaimed, c.mClaimed);
        EXPECT_EQ(model->HoldsUpdateClaim(), c.mClaimed);
        EXPECT_EQ(claim.mPreviousValue, c.mValue != nullptr ? c.mValue : "");
        if (c.mClaimed)
            EXPECT_EQ(Claim(*model), "1@1700000000");
        else
            EXPECT_EQ(Claim(*model), before);  // a declining instance writes nothing

        // The same verdict when the claim is to be written at the first change, which writes
        // nothing until the change comes.
        model->MarkUpdateFinished();
        // The first half may have rewritten the row, so it is removed and inserted again to give
        // the deferred claim the same starting state.
        model->GetDatabase().execute("DELETE FROM Status WHERE name = 'DBUpdate'");
        if (c.mValue != nullptr)
            model->GetDatabase().execute("INSERT INTO Status VALUES ('DBUpdate', ?1, ?2)",
                                         {c.mValue, c.mTimestamp});
        const UpdateClaimResult deferred =
            model->TryClaimUpdate(PresetBrowserModel::ClaimWrite::kOnFirstChange);
        EXPECT_EQ(deferred.mClaimed, c.mClaimed);
        // A positive verdict is not yet a claim: until it is confirmed the model reports it as
        // deferred, and other instances see nothing in the file.
        EXPECT_FALSE(model->HoldsUpdateClaim());
        EXPECT_EQ(model->HasDeferredUpdateClaim(), c.mClaimed);
        EXPECT_EQ(Claim(*model), before);
        // True in the declined cases as well, where nothing is deferred and so nothing can be
        // lost. Callers must ask HoldsUpdateClaim() to learn whether the claim is really theirs.
        EXPECT_TRUE(model->ConfirmUpdateClaim());
        EXPECT_EQ(model->HoldsUpdateClaim(), c.mClaimed);
        EXPECT_EQ(Claim(*model), c.mClaimed ? "1@1700000000" : before);
    }
}

TEST_F(PresetBrowserModelTest, AClaimDeferredToTheFirstChangeLosesToAnInstanceThatClaimedMeanwhile)
{
    auto late = MakeModel();
    auto early = MakeModel();
    // Leaves no trace in the file, which is why the other model can still claim three seconds
    // later.
    ASSERT_TRUE(late->TryClaimUpdate(PresetBrowserModel::ClaimWrite::kOnFirstChange).mClaimed);
    mNow += 3;
    ASSERT_TRUE(early->TryClaimUpdate().mClaimed);

    mNow += 2;
    EXPECT_TRUE(late->RefreshUpdateClaim());  // nothing written yet, nothing to refresh
    // Confirming looks at the file again and finds the claim of 1700000003, only 2 s old, so the
    // earlier verdict no longer holds and the deferred claim is dropped.
    EXPECT_FALSE(late->ConfirmUpdateClaim());
    EXPECT_FALSE(late->HoldsUpdateClaim());
    EXPECT_FALSE(late->HasDeferredUpdateClaim());
    // Finishing without holding a claim must not write, or it would release the one that belongs
    // to the other model.
    late->MarkUpdateFinished();
    EXPECT_EQ(Claim(*early), "1@1700000003");

    // Inside the transaction of a change, the claim is written with the change or not at all.
    early->MarkUpdateFinished();
    ASSERT_TRUE(late->TryClaimUpdate(PresetBrowserModel::ClaimWrite::kOnFirstChange).mClaimed);
    {
        // Nothing commits this transaction, so leaving the block rolls it back. Confirming
        // succeeds inside it, yet neither the claim nor the Change row reaches the file.
        auto transaction = late->GetDatabase().BeginTransaction();
        late->SetStatus("Change", "x");
        EXPECT_TRUE(late->ConfirmUpdateClaim());
    }
    // This is the row as the early model released it, at 1700000000 + 3 + 2.
    EXPECT_EQ(Claim(*early), "0@1700000005");
    EXPECT_EQ(QueryValue(early->GetDatabase(), "SELECT COUNT(*) FROM Status WHERE name = 'Change'"),
              "0");
}

TEST_F(PresetBrowserModelTest, TheHolderKeepsItsClaimAliveAndReleasesOnlyItsOwn)
{
    auto updater = MakeModel();
    auto other = MakeModel();
    ASSERT_TRUE(updater->TryClaimUpdate().mClaimed);

    // The updater reports progress at +100 s: the claim counts from there.
    mNow += 100;
    // Counting progress also renews the time of a held claim, so an updater that keeps reporting
    // is not taken for dead however long it runs.
    updater->IncrementUpdateCounter();
    EXPECT_EQ(Claim(*updater), "1@1700000100");
    mNow += 120;
    // The clock is at 1700000220, exactly 120 s after the renewal, so the claim still blocks.
    // Measured from the original claim it would be 220 s old and free.
    EXPECT_FALSE(other->TryClaimUpdate().mClaimed);

    // It then hangs; 121 s after its last sign of life the other instance takes over.
    mNow += 1;
    const UpdateClaimResult takeover = other->TryClaimUpdate();
    EXPECT_TRUE(takeover.mClaimed);
    EXPECT_EQ(takeover.mPreviousValue, "1");
    EXPECT_EQ(takeover.mPreviousTimestamp, 1700000100u);

    // The old updater finds its claim gone and leaves the new one alone.
    mNow += 5;
    // The row now carries the takeover time 1700000221 and not the updater's own 1700000100. A
    // failed refresh also ends the holding state, which makes the finish below harmless to the new
    // holder.
    EXPECT_FALSE(updater->RefreshUpdateClaim());
    EXPECT_FALSE(updater->HoldsUpdateClaim());
    updater->MarkUpdateFinished();
    EXPECT_EQ(Claim(*other), "1@1700000221");

    other->MarkUpdateFinished();
    EXPECT_EQ(Claim(*other), "0@1700000226");
    EXPECT_FALSE(other->HoldsUpdateClaim());
}

TEST_F(PresetBrowserModelTest, TheClaimIsReleasedOnEveryWayOutOfAnUpdate)
{
    auto model = MakeModel();
    ASSERT_TRUE(model->TryClaimUpdate().mClaimed);
    try
    {
        // Built after the claim is taken; its destructor releases the claim while the exception
        // unwinds the block, so the row is already at "0" when it is read after the handler.
        UpdateClaimGuard guard(*model);
        model->IncrementUpdateCounter();
        throw std::runtime_error("a preset folder vanished");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ(Claim(*model), "0@1700000000");

    // A model destroyed while it holds the claim gives it back too.
    ASSERT_TRUE(model->TryClaimUpdate().mClaimed);
    model.reset();
    // A second model is needed to read the row, and opening it does not change the claim.
    model = MakeModel();
    EXPECT_EQ(Claim(*model), "0@1700000000");
}

TEST_F(PresetBrowserModelTest, WithoutTheLibraryTheModelDeclinesTheUpdateAndRuns)
{
    // Names no library to load, unlike SystemSqlite(), so the model is built without a working
    // database.
    SqliteLibrarySearch nowhere;
    auto model = MakeModel(nowhere);
    EXPECT_FALSE(model->GetDatabase().IsLoaded());
    const UpdateClaimResult claim = model->TryClaimUpdate();
    EXPECT_FALSE(claim.mClaimed);
    // The result code separates this from an ordinary refusal, where mClaimed is false but mResult
    // is 0.
    EXPECT_EQ(claim.mResult, Database::kNotLoaded);
    std::string value;
    std::uint64_t timestamp = 0;
    EXPECT_EQ(model->GetStatus("DBUpdate", value, timestamp), Database::kNotLoaded);
    // These calls return nothing to check; the test passes if they come back without a crash or an
    // exception.
    model->IncrementUpdateCounter();
    model->MarkUpdateFinished();
    model->CleanAllOrphans(true);
}

TEST_F(PresetBrowserModelTest, OrphanCleanUpRemovesUnusedLookupRowsButKeepsTheUserPack)
{
    auto model = MakeModel();
    Database& database = model->GetDatabase();
    // Presets use packs 1 and 4, so Empty and User are both unused, and both have factory 0: the
    // flag alone can't be what saves User. The link with a NULL characteristic_key matters because
    // in SQL `NOT IN` over a list that contains NULL is never true, so a plain delete written that
    // way would remove no characteristic.
    ASSERT_EQ(
        database.execute(
            "INSERT INTO Packs (key_id, name, factory) VALUES (1, 'Used', 1), (2, 'Empty', 0),"
            " (3, 'User', 0), (4, 'O''Brien', 1);"
            "INSERT INTO Types (key_id, name) VALUES (1, 'Pad'), (2, 'Unused');"
            "INSERT INTO Sound_Designers (key_id, name) VALUES (1, 'Ann'), (2, 'Nobody');"
            "INSERT INTO Characteristics (key_id, name) VALUES (1, 'Warm'), (2, 'Cold');"
            "INSERT INTO Preset_Id (key_id, name, type, instrument_key, sound_designer, "
            "pack, file_path, time_last_save) VALUES (1, 'p', 1, 1, 1, 1, '/p', '0'),"
            " (2, 'q', 1, 1, 1, 4, '/q', '0');"
            "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (1, 1);"
            "INSERT INTO Preset_Characteristics (preset_key, characteristic_key) VALUES (2, NULL)"),
        0);
    model->CleanAllOrphans(true);
    // O'Brien stays because preset 2 uses it.
    EXPECT_EQ(QueryColumn(database, "SELECT name FROM Packs ORDER BY key_id"),
              (std::vector<std::string>{"Used", "User", "O'Brien"}));
    EXPECT_EQ(QueryColumn(database, "SELECT name FROM Types"), std::vector<std::string>{"Pad"});
    EXPECT_EQ(QueryColumn(database, "SELECT name FROM Sound_Designers"),
              std::vector<std::string>{"Ann"});
    // Cold is removed in spite of the NULL link.
    EXPECT_EQ(QueryColumn(database, "SELECT name FROM Characteristics"),
              std::vector<std::string>{"Warm"});

    // Names from outside the library's schema are refused.
    TarnixTest::LogCapture log;
    // Table and column names can't be bound as parameters and have to be part of the statement's
    // text, so they are checked against the schema first. The bad name is the column in this call
    // and the table in the next, and each is logged once.
    model->CleanOrphans("Packs", "pack) OR 1=1 --", "Preset_Id");
    model->CleanOrphans("Preset_Id; DROP TABLE Packs", "pack", "Preset_Id");
    EXPECT_EQ(TarnixTest::CountOf(log.Text(), "CleanOrphans refused"), 2);
    // Also proves that Packs still exists with the three rows left by the clean-up.
    EXPECT_EQ(QueryValue(database, "SELECT COUNT(*) FROM Packs"), "3");
}
