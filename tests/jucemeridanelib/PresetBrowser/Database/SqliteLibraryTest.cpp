/*
 * Checks how a SQLite shared library is picked, loaded and reported, using real files in a
 * temporary folder. Each table row plants links or junk at three candidate paths, runs
 * SqliteLibrary::Load() on them, and compares the path of the library it got and the captured log
 * with the row. The other tests cover the message when no place has a library, the silent empty
 * search, and the default places derived from the database path and the resources folder.
 */
#include "jucemeridanelib/PresetBrowser/Database/SqliteLibrary.h"

#include "basictools/LogTestSupport.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>

using Meridane::CSingleton;
using Meridane::Resources;
using Meridane::JuceMeridaneLib::DefaultSqliteLibrarySearch;
using Meridane::JuceMeridaneLib::SqliteLibrary;
using Meridane::JuceMeridaneLib::SqliteLibrarySearch;

namespace {

// What lies at a candidate place.
enum class Entry
{
    kNothing,
    kSqlite,      // a link to the system's SQLite
    kGarbage,     // a file that is no library at all
    kIncomplete,  // a library without SQLite's exports
};

// One row of the table test. mLoadedLabel is compared with the candidates' labels, so a text that
// matches none of them, such as "system", stands for the system library.
struct SearchCase
{
    const char* mName;
    Entry mRes;
    Entry mDev;
    Entry mLoc;
    bool mWithSystem;
    const char* mLoadedLabel;  // null: nothing loads
    const char* mLogged;       // a fragment of the error log, or null for none
};

// The parent folder is made for kNothing as well, so such a candidate fails for want of the file
// itself and not of its folder.
void Place(Entry entry, const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    switch (entry)
    {
    case Entry::kSqlite:
        std::filesystem::create_symlink(TARNIX_SQLITE3_RUNTIME, path);
        break;
    case Entry::kGarbage:
        TarnixTest::WriteFile(path, "this is not a shared library\n");
        break;
    case Entry::kIncomplete:
        std::filesystem::create_symlink(TARNIX_LIBRARY_WITHOUT_SQLITE, path);
        break;
    case Entry::kNothing:
        break;
    }
}

}  // namespace

TEST(SqliteLibrary, CandidatesAreTriedInOrderAndOnlyTheFirstExistingOneIsLoaded)
{
    // The fourth and fifth rows fix the rule that an existing file ends the search: a broken or
    // incomplete library gives null although a later candidate, and the system library, would
    // load.
    const SearchCase cases[] = {
        {"only locPath", Entry::kNothing, Entry::kNothing, Entry::kSqlite, false, "locPath",
         nullptr},
        {"resPath first", Entry::kSqlite, Entry::kGarbage, Entry::kGarbage, false, "resPath",
         nullptr},
        {"devPath before locPath", Entry::kNothing, Entry::kSqlite, Entry::kGarbage, false,
         "devPath", nullptr},
        {"a broken resPath shadows the rest", Entry::kGarbage, Entry::kSqlite, Entry::kSqlite, true,
         nullptr,
         "assert fail  => loadLibrarySuccess = mSharedSQLite.LoadLibrary(resPath.c_str(), "
         "false)\nat file : PresetBrowser/Database +"},
        {"a library without the exports", Entry::kNothing, Entry::kIncomplete, Entry::kSqlite, true,
         nullptr, "Failed to load sqlite functions (sqlite3_close missing"},
        {"nothing anywhere", Entry::kNothing, Entry::kNothing, Entry::kNothing, false, nullptr,
         "Failed to find sqlite dynamic library"},
        {"the system library last", Entry::kNothing, Entry::kNothing, Entry::kNothing, true,
         "system", nullptr},
    };
    for (const SearchCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        TarnixTest::TempFolder folder;
        SqliteLibrarySearch search;
        // The order of this list is the order of the search; indices 0 to 2 below tie it to mRes,
        // mDev and mLoc.
        search.mCandidates = {{"resPath", folder / "res/libsqlite3.so.0"},
                              {"devPath", folder / "dev/libsqlite3.so.0"},
                              {"locPath", folder / "loc/libsqlite3.so.0"}};
        Place(c.mRes, search.mCandidates[0].mPath);
        Place(c.mDev, search.mCandidates[1].mPath);
        Place(c.mLoc, search.mCandidates[2].mPath);
        if (c.mWithSystem)
            search.mSystemLibrary = "libsqlite3.so.0";

        TarnixTest::LogCapture log;
        const auto library = SqliteLibrary::Load(search);
        if (c.mLoadedLabel == nullptr)
            EXPECT_EQ(library, nullptr);
        else
        {
            // ASSERT leaves the whole test, not just this row, which keeps a null library from
            // being used below.
            ASSERT_NE(library, nullptr) << log.Text();
            // Starts as the system name and is replaced if a candidate has the expected label:
            // "devPath" gives the path under dev/, "system" keeps "libsqlite3.so.0".
            std::string expected = search.mSystemLibrary;
            for (const auto& candidate : search.mCandidates)
                if (candidate.mLabel == c.mLoadedLabel)
                    expected = candidate.mPath;
            EXPECT_EQ(library->GetPath(), expected);
            EXPECT_TRUE(library->step && library->bind_text && library->wal_checkpoint_v2);
        }
        if (c.mLogged != nullptr)
            EXPECT_TRUE(log.Contains(c.mLogged)) << log.Text();
        else
            EXPECT_FALSE(log.Contains("Failed to")) << log.Text();
    }
}

TEST(SqliteLibrary, AMissingLibraryNamesThePlacesItLookedAt)
{
    SqliteLibrarySearch search;
    search.mCandidates = {{"resPath", "/nonexistent/a/libsqlite3.so.0"},
                          {"devPath", "/nonexistent/b/libsqlite3.so.0"}};
    search.mSystemLibrary = "libnosuchsqlite.so.9";
    TarnixTest::LogCapture log;
    EXPECT_EQ(SqliteLibrary::Load(search), nullptr);
    // The first path follows the message without a space; the other places come after "  ; ", the
    // system name last.
    EXPECT_TRUE(
        log.Contains("Failed to find sqlite dynamic library/nonexistent/a/libsqlite3.so.0"
                     "  ; /nonexistent/b/libsqlite3.so.0  ; libnosuchsqlite.so.9"))
        << log.Text();
}

// A search with no place at all stands for a library left unopened on purpose: nothing is
// loaded and nothing is logged (the caller has said why already).
TEST(SqliteLibrary, AnEmptySearchLoadsNothingQuietly)
{
    TarnixTest::LogCapture log;
    EXPECT_EQ(SqliteLibrary::Load(SqliteLibrarySearch{}), nullptr);
    EXPECT_FALSE(log.Contains("sqlite")) << log.Text();
}

TEST(SqliteLibrary, DefaultPlacesAreBesideThePresetsTheResourcesAndTheCurrentFolder)
{
    CSingleton<Resources>::GetInstance()->SetResourcesFolder("/opt/tarnix/resources/");
    const SqliteLibrarySearch search = DefaultSqliteLibrarySearch("/data/Presets/db.db3");
    // The singleton is shared by the whole process, so it is destroyed once the search is built,
    // before an assert can leave the test.
    CSingleton<Resources>::DestroyInstance();

    ASSERT_EQ(search.mCandidates.size(), 3u);
    EXPECT_EQ(search.mCandidates[0].mLabel, "resPath");
    // The database file's folder is followed by "../Shared/x64/"; the ".." stays in the text and
    // is not resolved.
    EXPECT_EQ(search.mCandidates[0].mPath, "/data/Presets/../Shared/x64/libsqlite3.so.0");
    EXPECT_EQ(search.mCandidates[1].mLabel, "devPath");
    EXPECT_EQ(search.mCandidates[1].mPath, "/opt/tarnix/resources/../Shared/x64/libsqlite3.so.0");
    EXPECT_EQ(search.mCandidates[2].mLabel, "locPath");
    EXPECT_EQ(search.mCandidates[2].mPath, "./libsqlite3.so.0");
    EXPECT_EQ(search.mSystemLibrary, "libsqlite3.so.0");
}
