/*
 * Exercises Database, a connection to one SQLite file, and its nestable DatabaseTransaction
 * against real files in temporary folders. Results are compared with SQLite's own numeric codes,
 * and captured log text shows which statements an opening ran. The corruption tests share one
 * path: WriteLibrary fills and closes a file, DamageRow or DamageLastPage changes its bytes
 * directly, and a new Database on the same path must then move the file aside, leave it in place
 * or report it. Scopes carry meaning throughout: a connection or transaction ends at its closing
 * brace, and later steps rely on the log having been folded into the file or a lock released by
 * then.
 */
#include "jucemeridanelib/PresetBrowser/Database/Database.h"

#include "jucemeridanelib/PresetBrowser/Database/PresetLibrarySchema.h"

#include "../PresetDatabaseTestSupport.h"
#include "basictools/LogTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

using Meridane::JuceMeridaneLib::Database;
using Meridane::JuceMeridaneLib::DatabaseError;
using Meridane::JuceMeridaneLib::DatabaseTransaction;
using Meridane::JuceMeridaneLib::EscapeLikePattern;
using Meridane::JuceMeridaneLib::EscapeSqlText;
using Meridane::JuceMeridaneLib::kLikeEscapeClause;
using Meridane::JuceMeridaneLib::SqliteLibrarySearch;
using TarnixTest::QueryColumn;
using TarnixTest::QueryValue;
using TarnixTest::SystemSqlite;

namespace {

// GoogleTest builds a new fixture object for each test, so no test sees a database file left by
// another.
class DatabaseTest : public ::testing::Test
{
protected:
    // Sorting by rowid returns the names in insertion order, which lets callers compare against a
    // plain list. It expects the test to have created a table t with a name column.
    std::vector<std::string> Names(Database& database)
    {
        return QueryColumn(database, "SELECT name FROM t ORDER BY rowid");
    }

    TarnixTest::TempFolder mFolder;
    // Built from mFolder, so it must stay declared after it: members are initialised in
    // declaration order. The Presets subfolder is not created here; opening the database has to do
    // that.
    std::string mPath = mFolder / "Presets/db.db3";
};

// Folds ASCII letters only, matching SQLite's default LIKE, which ignores case for ASCII alone.
// The bytes of UTF-8 characters pass through unchanged.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Returns bare file names, not paths. Directory iteration has no defined order, so the sort is
// what makes front() predictable for callers.
std::vector<std::string> BackupsIn(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().find(".backup-") != std::string::npos)
            found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

TEST_F(DatabaseTest, ANewFileIsCreatedInItsFolderInWriteAheadLogMode)
{
    Database database(mPath, 1000, SystemSqlite());
    ASSERT_TRUE(database.IsLoaded());
    EXPECT_TRUE(database.IsOpen());
    EXPECT_TRUE(std::filesystem::exists(mPath));
    EXPECT_EQ(QueryValue(database, "PRAGMA journal_mode"), "wal");
    EXPECT_FALSE(database.IsCorrupted());
    // The folder is expected without a trailing slash.
    EXPECT_EQ(database.GetFolder(), mFolder / "Presets");

    database.SetUserVersion(8);
    EXPECT_EQ(database.GetUserVersion(), 8);
}

TEST_F(DatabaseTest, AFileAlreadyInWalModeGetsNoSecondSwitch)
{
    {
        // The inner scope closes this connection before the second opening. WAL mode is stored in
        // the file itself, so the next connection finds it already set.
        Database first(mPath, 1000, SystemSqlite());
    }
    // The log level has to be raised before the second opening, because the lines checked below
    // are written while the constructor runs.
    TarnixTest::ScopedLogConfig config("database notice\n");
    TarnixTest::LogCapture log;
    Database again(mPath, 1000, SystemSqlite());
    EXPECT_TRUE(log.Contains("openDatabase"));
    // The newline is part of the match: it tells the plain query of the mode apart from the
    // statement that sets it, which continues with "=WAL".
    EXPECT_TRUE(log.Contains("[execute] PRAGMA journal_mode\n"));
    EXPECT_FALSE(log.Contains("journal_mode=WAL")) << log.Text();
}

TEST_F(DatabaseTest, WithoutTheLibraryEverythingIsANoOpAndNothingThrows)
{
    // Left without candidates, so there is no SQLite library to load. The database object must
    // still be usable, with each call below answering in a harmless way.
    SqliteLibrarySearch nowhere;
    TarnixTest::ScopedLogConfig config("database debug\n");
    Database database(mPath, 1000, nowhere);
    // Capturing starts after the constructor, so the empty text expected at the end covers the
    // calls on the unloaded database and not its construction.
    TarnixTest::LogCapture log;

    EXPECT_FALSE(database.IsLoaded());
    std::string value = "untouched";
    EXPECT_EQ(database.ExecuteForValue("SELECT 1", value), Database::kNotLoaded);
    EXPECT_EQ(value, "untouched");
    // Spelled as a number, so that changing the value of the not-loaded code is noticed here.
    EXPECT_EQ(database.execute("CREATE TABLE t (x)"), 57005);
    EXPECT_FALSE(database.IsCorrupted());
    EXPECT_FALSE(database.ReCreateDatabase());
    EXPECT_EQ(database.GetUserVersion(), 0);
    // A transaction that never became active must also survive its own destruction at the end of
    // the test, when there is nothing to roll back.
    DatabaseTransaction transaction = database.BeginTransaction();
    EXPECT_FALSE(transaction.IsActive());
    EXPECT_EQ(transaction.Commit(), Database::kNotLoaded);
    database.Checkpoint(true);

    EXPECT_EQ(log.Text(), "");
    EXPECT_FALSE(std::filesystem::exists(mPath));
}

TEST_F(DatabaseTest, AFileThatCannotBeOpenedThrowsWithSqlitesCode)
{
    // A regular file takes the place of the parent folder, so neither the folder nor the database
    // inside it can be created, whatever the user's permissions are.
    TarnixTest::WriteFile(mFolder / "plain", "a file where a folder should be");
    const std::string path = mFolder / "plain/db.db3";
    try
    {
        Database database(path, 1000, SystemSqlite());
        FAIL() << "no exception";
    }
    catch (const DatabaseError& error)
    {
        // rfind with position 0 can match only at the start, so a result of 0 means the message
        // has this prefix. The rest is left open because its wording comes from elsewhere.
        EXPECT_EQ(
            std::string(error.what()).rfind("Failed to open/create database : " + path + " : ", 0),
            0u)
            << error.what();
        EXPECT_EQ(error.GetCode(), 14);  // SQLITE_CANTOPEN
        // Exceptions may be copied while they travel, so a copy has to keep both the code and the
        // message.
        const DatabaseError copy = error;
        EXPECT_EQ(copy.GetCode(), 14);
        EXPECT_STREQ(copy.what(), error.what());
    }
}

TEST_F(DatabaseTest, QuotesWildcardsAndNonAsciiNamesRoundTripAsBoundValues)
{
    Database database(mPath, 1000, SystemSqlite());
    ASSERT_EQ(database.execute("CREATE TABLE t (name TEXT UNIQUE NOT NULL)"), 0);
    // The names are chosen to collide if wildcards were left unescaped: a search for "a%b" would
    // then also hit "ab" and "a_b", and one for "a_b" would also hit "a%b".
    const std::vector<std::string> names = {
        "It's", "100%", "a_b", "ab", "a%b", "Ünïcødé ☃ 音色", "'); DROP TABLE t; --", "back\\slash",
    };
    for (const std::string& name : names)
        ASSERT_EQ(database.execute("INSERT INTO t (name) VALUES (?1)", {name}), 0) << name;
    EXPECT_EQ(Names(database), names);

    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(QueryColumn(database, "SELECT name FROM t WHERE name = ?", {name}),
                  std::vector<std::string>{name});
        // A substring search matches the typed characters literally, wildcards included (and
        // ASCII letters in any case).
        const auto found =
            QueryColumn(database,
                        std::string("SELECT name FROM t WHERE name LIKE ?1") + kLikeEscapeClause,
                        {"%" + EscapeLikePattern(name) + "%"});
        // Other names may legitimately match, so each hit is checked for containing the text
        // rather than compared with a fixed list. Searching "ab", for example, also finds the DROP
        // TABLE name, because TABLE contains "AB"; that is why both sides are lowered first.
        for (const std::string& hit : found)
            EXPECT_NE(Lower(hit).find(Lower(name)), std::string::npos) << hit;
        EXPECT_NE(std::find(found.begin(), found.end(), name), found.end());
    }
    // Unescaped, the pattern would be "%%%" and match all eight names. Escaped, it finds the two
    // that contain a percent sign.
    EXPECT_EQ(QueryColumn(database,
                          std::string("SELECT name FROM t WHERE name LIKE ?1") + kLikeEscapeClause +
                              " ORDER BY rowid",
                          {"%" + EscapeLikePattern("%") + "%"}),
              (std::vector<std::string>{"100%", "a%b"}));
    // An unescaped underscore stands for any one character and would match all these names too.
    EXPECT_EQ(QueryColumn(database,
                          std::string("SELECT name FROM t WHERE name LIKE ?1") + kLikeEscapeClause,
                          {"%" + EscapeLikePattern("_") + "%"}),
              std::vector<std::string>{"a_b"});

    EXPECT_EQ(EscapeSqlText("It's 'quoted'"), "It''s ''quoted''");
    std::string literal;
    // Runs the escaped text through SQLite's own parser, which turns the doubled quote back into
    // one.
    database.ExecuteForValue("SELECT '" + EscapeSqlText("It's") + "'", literal);
    EXPECT_EQ(literal, "It's");
}

TEST_F(DatabaseTest, ATextOfSeveralStatementsSharesOneListOfValues)
{
    Database database(mPath, 1000, SystemSqlite());
    // Each statement draws on the same list and uses as much of it as it needs: the first takes
    // nothing, the second all three values, the third the first two. The third therefore stores
    // "x" || "2" = "x2" and 7 + 1 = 8 and leaves r NULL, which the query below shows as "-".
    ASSERT_EQ(database.execute("CREATE TABLE t (name TEXT, n INTEGER, r REAL);"
                               "INSERT INTO t VALUES (?1, ?2, ?3);"
                               "INSERT INTO t (name, n) VALUES (?1 || '2', ?2 + 1)",
                               {"x", 7, 0.5}),
              0);
    EXPECT_EQ(QueryColumn(database, "SELECT name || ':' || n || ':' || IFNULL(r, '-') FROM t"),
              (std::vector<std::string>{"x:7:0.5", "x2:8:-"}));
    // SQLite counts parameters by their highest number, so a lone ?3 needs three values although
    // the first two are not read.
    EXPECT_EQ(QueryValue(database, "SELECT ?3", {1, 2, "third"}), "third");
    EXPECT_EQ(QueryValue(database, "SELECT ?1 IS NULL", {nullptr}), "1");
    // A bool is bound as an integer, so this is 1 + 41.
    EXPECT_EQ(QueryValue(database, "SELECT ?1 + ?2", {true, std::uint64_t{41}}), "42");

    // A missing value is an error, not a silent NULL.
    TarnixTest::LogCapture log;
    EXPECT_EQ(database.execute("INSERT INTO t (name) VALUES (?1)"), 25);  // SQLITE_RANGE
    EXPECT_TRUE(
        log.Contains("[execute] query failed with error code 25 (the statement takes 1 "
                     "bound values, 0 given): INSERT INTO t (name) VALUES (?1)"))
        << log.Text();
    // Still the two rows from the start: the failed insert stored nothing.
    EXPECT_EQ(QueryValue(database, "SELECT COUNT(*) FROM t"), "2");
}

TEST_F(DatabaseTest, RowReadersCollectTextsListsNumbersAndNamedColumns)
{
    Database database(mPath, 1000, SystemSqlite());
    ASSERT_EQ(database.execute("CREATE TABLE t (a TEXT, b TEXT);"
                               "INSERT INTO t VALUES ('1', 'x'), (NULL, 'y'), ('3', NULL)"),
              0);

    std::string text = "before";
    EXPECT_EQ(database.ExecuteForValue("SELECT a FROM t ORDER BY rowid", text), 0);
    EXPECT_EQ(text, "3");  // the last row wins
    database.ExecuteForValue("SELECT a FROM t WHERE b = 'y'", text);
    EXPECT_EQ(text, "");  // NULL reads as empty
    text = "kept";
    database.ExecuteForValue("SELECT a, b FROM t", text);
    EXPECT_EQ(text, "kept");  // rows of two columns are not single values

    std::vector<std::string> list;
    // Values are appended row by row, left to right, and NULLs are skipped: (1, x), (NULL, y), (3,
    // NULL) becomes 1, x, y, 3. The list therefore cannot be split back into rows by position.
    EXPECT_EQ(database.ExecuteForList("SELECT a, b FROM t ORDER BY rowid", list), 0);
    EXPECT_EQ(list, (std::vector<std::string>{"1", "x", "y", "3"}));

    std::map<std::string, std::string> row;
    // The map's keys are the column names of the result, here the aliases and not a and b.
    EXPECT_EQ(database.ExecuteForRow("SELECT a AS first, b AS second FROM t WHERE a = '1'", row),
              0);
    EXPECT_EQ(row, (std::map<std::string, std::string>{{"first", "1"}, {"second", "x"}}));

    std::uint64_t number = 99;
    // The largest 32-bit unsigned value, which a conversion through a signed 32-bit integer would
    // not survive.
    EXPECT_EQ(database.execute("SELECT '4294967295'", &Database::ReadUnsigned, &number), 0);
    EXPECT_EQ(number, 4294967295u);
    // NULL leaves the target as it was, so callers can preset a default.
    database.execute("SELECT NULL", &Database::ReadUnsigned, &number);
    EXPECT_EQ(number, 4294967295u);

    // A reader that throws fails the statement without leaving execute.
    TarnixTest::ScopedLogConfig config("database notice\n");
    TarnixTest::LogCapture log;
    // The text is not a number, so the reader throws. execute turns that into code 1, SQLite's
    // general error, and the target keeps its earlier value.
    EXPECT_EQ(database.execute("SELECT 'twelve'", &Database::ReadUnsigned, &number), 1);
    EXPECT_EQ(number, 4294967295u);
    EXPECT_TRUE(log.Contains("[execute] PREVIOUS CMD THROW")) << log.Text();
    EXPECT_TRUE(log.Contains("[execute] query failed with error code 1")) << log.Text();

    // A reader that answers non-zero stops the statement.
    int rows = 0;
    // The table has three rows, so a count of 1 shows that the reader was not called again after
    // its first non-zero answer.
    EXPECT_EQ(database.execute(
                  "SELECT b FROM t",
                  [](void* context, int, char**, char**) {
                      ++*static_cast<int*>(context);
                      return 1;
                  },
                  &rows),
              4);  // SQLITE_ABORT
    EXPECT_EQ(rows, 1);
}

TEST_F(DatabaseTest, AStatementThatStaysBusyIsTriedFourTimesThenFailsWithOneErrorLine)
{
    Database holder(mPath, 1000, SystemSqlite());
    ASSERT_EQ(holder.execute("CREATE TABLE t (name TEXT)"), 0);
    // With a timeout of 0, SQLite itself does not wait for the lock. The delay measured below then
    // comes from the retries that Database makes on its own.
    Database other(mPath, 0, SystemSqlite());

    // Nothing is written inside this transaction, yet the other connection must be refused:
    // beginning it already has to take the write lock.
    DatabaseTransaction writing = holder.BeginTransaction();
    ASSERT_TRUE(writing.IsActive());
    TarnixTest::LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(other.execute("INSERT INTO t VALUES ('late')"), 5);
    // Only a lower bound is checked, since a loaded machine may take longer. An immediate failure
    // without pauses between the tries would fall below it.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
    // The failed tries in between must not be logged as errors of their own.
    EXPECT_EQ(TarnixTest::CountOf(log.Text(), "query failed with error code 5"), 1) << log.Text();

    // Once the writer is done, the same statement goes through.
    writing.Commit();
    EXPECT_EQ(other.execute("INSERT INTO t VALUES ('late')"), 0);
    EXPECT_EQ(QueryValue(holder, "SELECT COUNT(*) FROM t"), "1");
}

TEST_F(DatabaseTest, ABusyDatabaseIsRetriedAndKeptNotRecreated)
{
    Database holder(mPath, 1000, SystemSqlite());
    ASSERT_EQ(holder.execute("CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('kept')"), 0);
    // An exclusive holder keeps every other connection out, even from reading.
    ASSERT_EQ(holder.execute("PRAGMA locking_mode = EXCLUSIVE"), 0);
    DatabaseTransaction writing = holder.BeginTransaction();
    ASSERT_EQ(holder.execute("INSERT INTO t VALUES ('more')"), 0);

    {
        // This opening cannot read the file at all. It has to treat that as busy and not as
        // corrupt, so the object stays open and the file stays in place.
        Database blocked(mPath, 0, SystemSqlite());
        EXPECT_TRUE(blocked.IsOpen());
        EXPECT_FALSE(blocked.IsCorrupted());
    }
    // Had the file been moved aside, a backup would appear here, and the holder would go on
    // writing to a renamed file that new connections no longer find.
    EXPECT_TRUE(BackupsIn(mFolder / "Presets").empty());
    writing.Commit();
    EXPECT_EQ(Names(holder), (std::vector<std::string>{"kept", "more"}));
}

namespace {

// A library file with a Status row and enough filler rows to span many pages, closed (so the
// log is folded into the file and removed).
void WriteLibrary(const std::string& path, const std::string& claimValue, std::int64_t claimTime)
{
    Database database(path, 1000, SystemSqlite());
    // The insert into Status below relies on the first library table being that one. Without a
    // claim value the table exists but stays empty.
    database.execute(Meridane::JuceMeridaneLib::GetLibraryTables().front().mCreateStatement);
    if (!claimValue.empty())
        database.execute("INSERT INTO Status VALUES ('DBUpdate', ?1, ?2)",
                         {claimValue, std::to_string(claimTime)});
    // The index keeps its own copy of each name. That second copy is what lets DamageRow make
    // index and table disagree.
    database.execute("CREATE TABLE filler (name TEXT); CREATE INDEX filler_name ON filler (name)");
    DatabaseTransaction transaction = database.BeginTransaction();
    // 300 names of 200 bytes are about 60,000 bytes, so the table needs some 15 pages of 4096
    // bytes, and the index about as many again.
    for (int i = 0; i < 300; ++i)
        database.execute("INSERT INTO filler VALUES (?1)",
                         {std::string(200, static_cast<char>('a' + i % 26))});
    // The marker is text that appears in no filler row, so DamageRow can find it by searching the
    // raw bytes.
    database.execute("INSERT INTO filler VALUES ('MARKER-ROW')");
    transaction.Commit();
}

// Changes one letter of a stored value: the file stays readable, but its index no longer
// agrees with its table.
void DamageRow(const std::string& path)
{
    std::string bytes = TarnixTest::ReadFile(path);
    const auto at = bytes.find("MARKER-ROW");
    // A fatal assertion ends only this helper, not the test that called it; the test goes on with
    // an undamaged file and fails at its later checks.
    ASSERT_NE(at, std::string::npos);
    // Opening for both reading and writing keeps the content; a stream opened for output alone
    // would truncate the file.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    // One byte replaces one byte, giving "ZARKER-ROW". Lengths and offsets inside the page stay
    // valid, so the damage shows only when index and table are compared.
    file.put('Z');
}

// Breaks the type byte of the file's last page, a leaf of the filler table.
void DamageLastPage(const std::string& path)
{
    const auto size = std::filesystem::file_size(path);
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // 4096 is SQLite's default page size. Every page after the first starts directly with its
    // header, whose first byte is the b-tree page type, and zero is not a valid type.
    file.seekp(static_cast<std::streamoff>(size - 4096));
    file.put('\x00');
}

// A damage done to a library file that a clean check has recorded, with or without the file's
// size, times and inode kept as that check saw them.
struct DamageCase
{
    const char* mName;
    void (*mDamage)(const std::string& path);  // nullptr: none
    bool mKeepFileTime;
};

// Applies the damage first and the old times second, because writing to the file updates its
// modification time. Size and inode need no restoring: the damage functions overwrite a byte in
// place.
void Damage(const std::string& path, const DamageCase& damage, const struct stat& clean)
{
    if (damage.mDamage != nullptr)
        damage.mDamage(path);
    if (damage.mKeepFileTime)
    {
        // utimensat expects the access time first and the modification time second.
        const timespec times[2] = {clean.st_atim, clean.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
}

// Whole seconds since the epoch, the unit in which claim times and claim ages are given here.
std::int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

TEST_F(DatabaseTest, ACorruptedLibraryIsMovedAsideWithItsLogUnlessAnotherInstanceUpdatesIt)
{
    struct Case
    {
        const char* mName;
        enum
        {
            kNotADatabase,
            kDamagedPage,
            kDamagedRow,
        } mDamage;
        const char* mClaim;  // "DBUpdate" value, "" for no row
        // Seconds before now at which the claim was made; WriteLibrary receives Now() minus this.
        std::int64_t mClaimAge;
        bool mOpenElsewhere;       // another connection uses the file
        const char* mKeptBecause;  // null: recreated
    };
    // The cases with a "1" claim differ in age alone: after 10 seconds it still protects the file,
    // after 121 it no longer does. A "0" claim protects nothing however recent it is, but an open
    // connection does so without any claim.
    const Case cases[] = {
        {"not a database at all", Case::kNotADatabase, "", 0, false, nullptr},
        {"damaged page, no claim", Case::kDamagedPage, "", 0, false, nullptr},
        {"index out of step with its table", Case::kDamagedRow, "", 0, false, nullptr},
        {"damaged page, released claim", Case::kDamagedPage, "0", 5, false, nullptr},
        {"damaged page, stale claim", Case::kDamagedPage, "1", 121, false, nullptr},
        {"damaged page, live claim of another instance", Case::kDamagedPage, "1", 10, false,
         "is not recreated: another instance is updating it"},
        {"damaged page, open in another instance", Case::kDamagedPage, "0", 5, true,
         "is not recreated: another connection has it open"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TarnixTest::TempFolder folder;
        const std::string path = folder / "db.db3";
        if (c.mDamage == Case::kNotADatabase)
        {
            // Two pages' worth of bytes without SQLite's header. The leftover log and index files
            // beside it must not be picked up by the new database.
            TarnixTest::WriteFile(path, std::string(8192, 'x'));
            TarnixTest::WriteFile(path + "-wal", "log bytes");
            TarnixTest::WriteFile(path + "-shm", "index bytes");
        }
        else
        {
            WriteLibrary(path, c.mClaim, Now() - c.mClaimAge);
        }
        // Opened while the file is still clean, since its own opening would otherwise find the
        // damage first. Being declared before the tested connection, it is also destroyed after it
        // and so stays open during the whole check.
        std::optional<Database> elsewhere;
        if (c.mOpenElsewhere)
            elsewhere.emplace(path, 1000, SystemSqlite());
        if (c.mDamage == Case::kDamagedPage)
            DamageLastPage(path);
        if (c.mDamage == Case::kDamagedRow)
            DamageRow(path);
        // Taken before the opening under test, to prove afterwards that the backup, or the file
        // left in place, is byte for byte the damaged one.
        const std::string damaged = TarnixTest::ReadFile(path);

        TarnixTest::LogCapture log;
        Database database(path, 100, SystemSqlite());
        ASSERT_TRUE(database.IsOpen());
        const auto backups = BackupsIn(folder.Path());
        if (c.mKeptBecause == nullptr)
        {
            ASSERT_FALSE(backups.empty()) << log.Text();
            // The backup's log may lie beside it under the same name plus a suffix. A name sorts
            // before its own extensions, so front() is the database file.
            const std::string backup = folder / backups.front();
            EXPECT_EQ(database.GetLastBackupPath(), backup);
            EXPECT_EQ(TarnixTest::ReadFile(backup), damaged);
            // The old file's log is never replayed into the new one.
            EXPECT_EQ(TarnixTest::ReadFile(path + "-wal").find("log bytes"), std::string::npos);
            // An empty schema table means that a new file was created, without any of the old
            // tables.
            EXPECT_EQ(QueryValue(database, "SELECT COUNT(*) FROM sqlite_master"), "0");
            EXPECT_EQ(QueryValue(database, "PRAGMA journal_mode"), "wal");
            EXPECT_FALSE(database.IsCorrupted());
            EXPECT_TRUE(log.Contains("The corrupted database was moved to " + backup));
        }
        else
        {
            EXPECT_TRUE(backups.empty());
            EXPECT_EQ(database.GetLastBackupPath(), "");
            EXPECT_TRUE(log.Contains(c.mKeptBecause)) << log.Text();
            // The Status table is still readable because the damage hit a page of the filler
            // table.
            EXPECT_EQ(QueryValue(database, "SELECT value FROM Status"), c.mClaim);
            EXPECT_EQ(TarnixTest::ReadFile(path), damaged);
        }
    }
}

// Opening an unchanged library skips the full check (only the quick one runs); damage is
// still found: to a page whatever the file's times say, to an index whenever the file changed
// since its last clean check.
TEST_F(DatabaseTest, ALibraryCheckedCleanBeforeIsStillFoundDamaged)
{
    // Row damage is tried only with changed file times: quick_check does not compare indexes with
    // their tables, and the full check that does is run when the file has changed.
    const DamageCase cases[] = {
        {"damaged page, file time kept", DamageLastPage, true},
        {"damaged page", DamageLastPage, false},
        {"index out of step with its table", DamageRow, false},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TarnixTest::TempFolder folder;
        const std::string path = folder / "db.db3";
        WriteLibrary(path, "", 0);
        // Opens and closes the library once and tells whether the full check ran. The quick check
        // is expected each time.
        const auto opening = [&] {
            TarnixTest::ScopedLogConfig config("database notice\n");
            TarnixTest::LogCapture log;
            Database database(path, 1000, SystemSqlite());
            EXPECT_TRUE(log.Contains("[execute] PRAGMA quick_check"));
            return log.Contains("[execute] PRAGMA integrity_check");
        };
        EXPECT_TRUE(opening()) << "a file never checked";
        EXPECT_FALSE(opening()) << "the same file again";
        {
            // Writes through an ordinary connection, so the file differs from the recorded state
            // without being damaged. The next opening must check it fully and record it anew.
            Database database(path, 1000, SystemSqlite());
            ASSERT_EQ(database.execute("INSERT INTO filler VALUES ('one more')"), 0);
        }
        EXPECT_TRUE(opening()) << "a file written since";
        EXPECT_FALSE(opening());

        struct stat clean = {};
        // Read after the last clean opening has closed, so these are the times that opening's
        // record should match.
        ASSERT_EQ(::stat(path.c_str(), &clean), 0);
        Damage(path, c, clean);
        const std::string damaged = TarnixTest::ReadFile(path);
        Database database(path, 1000, SystemSqlite());
        ASSERT_FALSE(database.GetLastBackupPath().empty());
        EXPECT_EQ(TarnixTest::ReadFile(database.GetLastBackupPath()), damaged);
        EXPECT_EQ(QueryValue(database, "SELECT COUNT(*) FROM sqlite_master"), "0");
    }
}

// An opening that defers its checks reads only the header and the schema; RunDeferredCheck then
// finds what the opening's checks would have found, once, and leaves the file to the caller.
TEST_F(DatabaseTest, ADeferredOpeningLeavesTheChecksToRunDeferredCheck)
{
    const DamageCase cases[] = {
        {"clean", nullptr, false},
        {"damaged page, file time kept", DamageLastPage, true},
        {"index out of step with its table", DamageRow, false},
    };
    for (const DamageCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TarnixTest::TempFolder folder;
        const std::string path = folder / "db.db3";
        WriteLibrary(path, "", 0);
        // The unnamed object is destroyed at the end of this statement, so the connection is
        // closed before stat reads the file's times.
        Database(path, 1000, SystemSqlite());  // checked clean and recorded
        struct stat clean = {};
        ASSERT_EQ(::stat(path.c_str(), &clean), 0);
        Damage(path, c, clean);
        const std::string bytes = TarnixTest::ReadFile(path);

        TarnixTest::ScopedLogConfig config("database notice\n");
        TarnixTest::LogCapture log;
        Database database(path, 1000, SystemSqlite(), Database::OpeningCheck::kDeferred);
        // This fragment occurs in both quick_check and integrity_check, so one search rules out
        // either.
        EXPECT_FALSE(log.Contains("_check"));
        // The result is true when damage was found, so the clean case expects false.
        EXPECT_EQ(database.RunDeferredCheck(), c.mDamage != nullptr) << log.Text();
        EXPECT_FALSE(database.RunDeferredCheck()) << "once per opening";
        // Unlike a complete opening, the deferred check only reports: no backup is made and the
        // bytes stay as they were.
        EXPECT_TRUE(database.GetLastBackupPath().empty());
        EXPECT_EQ(TarnixTest::ReadFile(path), bytes);
        if (c.mDamage == nullptr)
        {
            EXPECT_FALSE(Database(path, 1000, SystemSqlite()).RunDeferredCheck())
                << "nothing is deferred by a complete opening";
        }
    }
}

TEST_F(DatabaseTest, TheLastChangesOfACorruptedLibraryStillInItsLogAreKeptInTheBackup)
{
    // A library whose instance died with changes still in the write-ahead log, and whose file
    // was damaged elsewhere: the copy taken while the writer was alive is what a crash leaves.
    TarnixTest::TempFolder original;
    const std::string source = original / "db.db3";
    const std::string path = mFolder / "db.db3";
    WriteLibrary(source, "", 0);
    {
        Database writer(source, 1000, SystemSqlite());
        // Turns off automatic checkpoints, so the new table stays in the log and does not reach
        // the main file.
        writer.execute("PRAGMA wal_autocheckpoint = 0");
        ASSERT_EQ(writer.execute("CREATE TABLE late (name TEXT);"
                                 "INSERT INTO late VALUES ('written just before the crash')"),
                  0);
        // The copy has to happen while the writer is open: closing the last connection would fold
        // the log into the file and delete it.
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::copy_file(source + suffix, path + suffix);
    }
    // Confirms the setup: without the late row in the copied log, the test would prove nothing.
    ASSERT_NE(TarnixTest::ReadFile(path + "-wal").find("written just before the crash"),
              std::string::npos);
    DamageRow(path);

    Database database(path, 1000, SystemSqlite());
    const std::string backup = database.GetLastBackupPath();
    ASSERT_FALSE(backup.empty());
    // Both places are searched together, because the row may have been folded into the backup or
    // kept in the log beside it.
    EXPECT_NE((TarnixTest::ReadFile(backup) + TarnixTest::ReadFile(backup + "-wal"))
                  .find("written just before the crash"),
              std::string::npos);
    EXPECT_EQ(QueryValue(database, "SELECT COUNT(*) FROM sqlite_master"), "0");
}

TEST_F(DatabaseTest, AnUncommittedTransactionRollsBackOnlyItsOwnPart)
{
    Database database(mPath, 1000, SystemSqlite());
    ASSERT_EQ(database.execute("CREATE TABLE t (name TEXT)"), 0);
    {
        DatabaseTransaction outer = database.BeginTransaction();
        ASSERT_TRUE(outer.IsActive());
        database.execute("INSERT INTO t VALUES ('outer')");
        {
            // Ends without Commit, so its destructor removes 'dropped' while the outer transaction
            // and its row stay intact.
            DatabaseTransaction inner = database.BeginTransaction();
            ASSERT_TRUE(inner.IsActive());
            database.execute("INSERT INTO t VALUES ('dropped')");
        }
        {
            DatabaseTransaction inner = database.BeginTransaction();
            database.execute("INSERT INTO t VALUES ('inner')");
            EXPECT_EQ(inner.Commit(), 0);
            // Once committed it is inactive, so its destructor has nothing left to roll back.
            EXPECT_FALSE(inner.IsActive());
        }
        EXPECT_EQ(outer.Commit(), 0);
    }
    {
        // Left by an exception: everything of the transaction is undone.
        try
        {
            DatabaseTransaction transaction = database.BeginTransaction();
            database.execute("INSERT INTO t VALUES ('thrown')");
            throw std::runtime_error("edit failed");
        }
        catch (const std::runtime_error&)
        {
        }
    }
    {
        // Held only sometimes, on the heap.
        std::optional<DatabaseTransaction> maybe;
        // The transaction is moved into the optional, and the temporary it came from is destroyed
        // at once. That must not end the transaction, or the row below would not belong to it.
        maybe.emplace(database.BeginTransaction());
        database.execute("INSERT INTO t VALUES ('optional')");
        EXPECT_EQ(maybe->Commit(), 0);
    }
    EXPECT_EQ(Names(database), (std::vector<std::string>{"outer", "inner", "optional"}));
}

TEST_F(DatabaseTest, AnotherThreadsStatementWaitsForTheTransactionInsteadOfJoiningIt)
{
    Database database(mPath, 1000, SystemSqlite());
    ASSERT_EQ(database.execute("CREATE TABLE t (name TEXT)"), 0);

    std::promise<void> started;
    // Declared outside the block on purpose. A future from std::async waits for its task when
    // destroyed, so one destroyed before the transaction would wait for a thread that is itself
    // waiting for that transaction.
    std::future<int> otherResult;
    {
        DatabaseTransaction transaction = database.BeginTransaction();
        database.execute("INSERT INTO t VALUES ('rolled back')");
        otherResult = std::async(std::launch::async, [&] {
            // Signals just before the statement, since signalling after it would leave this test
            // waiting for a result that the open transaction holds back.
            started.set_value();
            return database.execute("INSERT INTO t VALUES ('message thread')");
        });
        started.get_future().wait();
        // Give the other thread time to reach the connection; it must wait for the end of this
        // transaction, so the rollback below cannot take its row with it.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(otherResult.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    }
    // The transaction went out of scope without Commit, which undid its row and let the other
    // thread go on.
    EXPECT_EQ(otherResult.get(), 0);
    EXPECT_EQ(Names(database), std::vector<std::string>{"message thread"});
}

TEST_F(DatabaseTest, TwoThreadsWritingInTransactionsLoseNothing)
{
    Database database(mPath, 1000, SystemSqlite());
    ASSERT_EQ(database.execute("CREATE TABLE t (name TEXT)"), 0);
    // Each round stores three rows: one in the outer transaction, one in the nested one and one
    // after both are done. Forty rounds give the 120 rows per thread counted below. The
    // comparisons add 1 for each call that did not return 0.
    auto writer = [&](const std::string& who) {
        int failures = 0;
        for (int i = 0; i < 40; ++i)
        {
            DatabaseTransaction transaction = database.BeginTransaction();
            failures += database.execute("INSERT INTO t VALUES (?1)", {who}) != 0;
            {
                DatabaseTransaction inner = database.BeginTransaction();
                failures += database.execute("INSERT INTO t VALUES (?1)", {who}) != 0;
                failures += inner.Commit() != 0;
            }
            failures += transaction.Commit() != 0;
            // Runs outside any transaction of this thread, so it must not slip into one that the
            // other thread has open on the shared connection.
            failures += database.execute("INSERT INTO t VALUES (?1)", {who}) != 0;
        }
        return failures;
    };
    auto update = std::async(std::launch::async, writer, "update task");
    EXPECT_EQ(writer("message thread"), 0);
    EXPECT_EQ(update.get(), 0);
    EXPECT_EQ(QueryValue(database, "SELECT COUNT(*) FROM t WHERE name = 'update task'"), "120");
    EXPECT_EQ(QueryValue(database, "SELECT COUNT(*) FROM t WHERE name = 'message thread'"), "120");
}

TEST_F(DatabaseTest, ABusyStatementIsRetriedAloneNotTheStatementsBeforeIt)
{
    // The timeout of 0 makes this connection's own retries the only waiting, while the other
    // connection can afford to wait for the lock.
    Database database(mPath, 0, SystemSqlite());
    Database other(mPath, 1000, SystemSqlite());
    ASSERT_EQ(database.execute("CREATE TABLE t (name TEXT)"), 0);

    // The middle statement's row lets another connection take the write lock, so the third
    // statement stays busy; the first one must still have run exactly once.
    struct Context
    {
        Database* mOther;
        // Kept outside the callback so that the write lock outlives it and is still held when the
        // third statement runs.
        std::optional<DatabaseTransaction> mWriting;
    } context{&other, std::nullopt};
    EXPECT_EQ(database.execute(
                  "INSERT INTO t VALUES ('first'); SELECT 1; INSERT INTO t VALUES ('third')",
                  [](void* data, int, char**, char**) {
                      auto& c = *static_cast<Context*>(data);
                      c.mWriting.emplace(c.mOther->BeginTransaction());
                      // If the lock could not be taken, the non-zero answer would stop the call
                      // with SQLITE_ABORT (4), which the expected 5 tells apart from a busy third
                      // statement.
                      return c.mWriting->IsActive() ? 0 : 1;
                  },
                  &context),
              5);
    context.mWriting->Commit();
    // One 'first' shows that the retries did not start again from the beginning of the text, and
    // the missing 'third' that it was given up for good.
    EXPECT_EQ(Names(database), std::vector<std::string>{"first"});
}

TEST_F(DatabaseTest, EachConnectionKeepsItsLibraryLoadedForItsWholeLife)
{
    // A copy of SQLite beside the presets is a module of its own, unloaded with the last
    // connection that uses it; the connections on the system's library must not notice.
    TarnixTest::TempFolder places;
    // The copy is a different file from the system's library, so the loader treats it as a
    // separate module with its own lifetime.
    std::filesystem::copy_file(TARNIX_SQLITE3_RUNTIME, places / "libsqlite3.so.0");
    SqliteLibrarySearch beside;
    beside.mCandidates = {{"resPath", places / "libsqlite3.so.0"}};

    Database first(mPath, 1000, SystemSqlite());
    // Held by pointer so that it can be closed in the middle of the test, while the first
    // connection stays open.
    auto second = std::make_unique<Database>(mFolder / "other.db3", 1000, beside);
    ASSERT_TRUE(first.IsLoaded() && second->IsLoaded());
    EXPECT_EQ(second->execute("CREATE TABLE t (name TEXT)"), 0);
    second.reset();
    // Would fail or crash if closing the second connection had taken away the library functions
    // that this one uses.
    EXPECT_EQ(first.execute("CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('still here')"), 0);
    EXPECT_EQ(Names(first), std::vector<std::string>{"still here"});
}
