#include "PresetLibraryTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"
#include "jucemeridanelib/PresetBrowser/Playlists/PlaylistFile.h"
#include "jucemeridanelib/PresetBrowser/PresetBrowserModel.h"
#include "wrapperlib/LogCapture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include <chrono>
#include <filesystem>
#include <thread>

using Meridane::JuceMeridaneLib::NormalizePresetPath;
using Meridane::JuceMeridaneLib::PresetBrowserController;
using Meridane::JuceMeridaneLib::PresetBrowserModel;
using namespace TarnixTest;
namespace fs = std::filesystem;

namespace {

class LibraryUpdateTest : public PresetLibraryFixture
{
protected:
    // Presets of this product (factory and user, one pack name of each origin), one of
    // another instrument, and files the update must pass over.
    void WriteTree()
    {
        mInit =
            WritePreset(mRoot, MakeId("Init", "Pack A", true, "Bass", "Ada", {"Dark", "Bright"}));
        mPad = WritePreset(mRoot, MakeId("Pad 1", "Pack A", true, "Pad", "Bo", {"Soft"}));
        WritePreset(mRoot, MakeId("Mine", "Pack A", false, "Lead", ""));
        PresetDataId wobble = MakeId("Wobble", "My Pack", false, "Bass", "Cy");
        wobble.favorite = true;
        mWobble = WritePreset(mRoot, wobble);
        mOther = WritePreset(mRoot, MakeId("Other", "Ost", true, "Keys", "Di", {}, kOstralRow));
        // Hidden, at the wrong depth, not a preset.
        WritePresetAt(mRoot + "/Tarnix V3/User/My Pack/.hidden",
                      MakeId("Hidden", "My Pack", false));
        WritePresetAt(mRoot + "/Tarnix V3/Factory/Stray", MakeId("Stray", "Factory", true));
        WriteFile(mRoot + "/Tarnix V3/User/My Pack/notes.txt", "not a preset");
    }

    std::string mInit, mPad, mWobble, mOther;
};

TEST_F(LibraryUpdateTest, AGeneratedTreeIsIndexedWithItsLookupRows)
{
    WriteTree();
    auto controller = OpenUpdated();
    auto& c = *controller;

    EXPECT_EQ(Column(c, "SELECT name FROM Preset_Id ORDER BY name"),
              (std::vector<std::string>{"Init", "Mine", "Other", "Pad 1", "Wobble"}));
    EXPECT_EQ(Column(c, "SELECT name || '/' || factory FROM Packs ORDER BY name, factory"),
              (std::vector<std::string>{"My Pack/0", "Ost/1", "Pack A/0", "Pack A/1"}));
    EXPECT_EQ(Column(c, "SELECT key_id FROM Instruments ORDER BY key_id"),
              (std::vector<std::string>{"2", "3"}));
    // A preset without an author gets its file name.
    EXPECT_EQ(Value(c,
                    "SELECT sd.name FROM Preset_Id pi JOIN Sound_Designers sd ON sd.key_id = "
                    "pi.sound_designer WHERE pi.name = 'Mine'"),
              "Mine");
    EXPECT_EQ(Column(c,
                     "SELECT c.name FROM Characteristics c JOIN Preset_Characteristics pc ON "
                     "pc.characteristic_key = c.key_id JOIN Preset_Id pi ON pi.key_id = "
                     "pc.preset_key WHERE pi.name = 'Init' ORDER BY c.name"),
              (std::vector<std::string>{"Bright", "Dark"}));
    EXPECT_EQ(Value(c, "SELECT favorite FROM Preset_Id WHERE name = 'Wobble'"), "1");
    EXPECT_EQ(Value(c, "SELECT file_path FROM Preset_Id WHERE name = 'Init'"),
              NormalizePresetPath(mInit));
    EXPECT_EQ(Value(c, "SELECT time_last_save FROM Preset_Id WHERE name = 'Init'"),
              std::to_string(*Meridane::JuceMeridaneLib::PresetRows::GetFileTime(mInit)));
    EXPECT_EQ(Value(c, "SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
    EXPECT_EQ(c.GetLastUpdateStats().added, 5);
    EXPECT_EQ(c.GetLastUpdateStats().unreadable, 1);  // notes.txt
}

TEST_F(LibraryUpdateTest, LinkedPackFoldersAndLinkedPresetFilesAreStoredByTheirResolvedPaths)
{
    const fs::path outside =
        fs::temp_directory_path() / ("tarnix-linked-presets-" + std::to_string(::getpid()));
    fs::create_directories(outside);
    // A pack folder that is a link, and a preset file that is a link.
    const std::string inLinkedPack = WritePreset(mRoot, MakeId("Far", "Linked Pack", false));
    const fs::path pack = fs::path(inLinkedPack).parent_path();
    fs::rename(pack, outside / "Linked Pack");
    fs::create_directory_symlink(outside / "Linked Pack", pack);
    const std::string linkedFile = WritePreset(mRoot, MakeId("Near", "Plain Pack", false));
    const fs::path target = outside / fs::path(linkedFile).filename();
    fs::rename(linkedFile, target);
    fs::create_symlink(target, linkedFile);
    const std::string plain = WritePreset(mRoot, MakeId("Plain", "Plain Pack", false));

    auto controller = OpenUpdated();
    auto& c = *controller;
    const auto stored = [&](const char* name) {
        return Value(c, std::string("SELECT file_path FROM Preset_Id WHERE name = '") + name + "'");
    };
    EXPECT_EQ(stored("Far"), NormalizePresetPath(inLinkedPack));
    EXPECT_EQ(stored("Far"), NormalizePresetPath((outside / "Linked Pack").string()) + "/" +
                                 fs::path(inLinkedPack).filename().string());
    EXPECT_EQ(stored("Near"), NormalizePresetPath(target.string()));
    EXPECT_EQ(stored("Plain"), NormalizePresetPath(plain));
    controller.reset();
    fs::remove_all(outside);
}

TEST_F(LibraryUpdateTest, TheNextUpdateReflectsDeletedRenamedAndChangedFiles)
{
    WriteTree();
    auto controller = OpenUpdated();
    auto& c = *controller;
    const std::string initKey = Value(c, "SELECT key_id FROM Preset_Id WHERE name = 'Init'");
    const std::string padKey = Value(c, "SELECT key_id FROM Preset_Id WHERE name = 'Pad 1'");
    const std::string highestKey = Value(c, "SELECT MAX(key_id) FROM Preset_Id");
    c.GetModel().GetDatabase().execute(
        "INSERT INTO Playlists (name, idx, instrument_id) VALUES ('Live', 0, 3); INSERT INTO "
        "Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, 1, 0)",
        {std::stoll(padKey)});

    std::filesystem::remove(mPad);
    std::filesystem::rename(mWobble, mRoot + "/Tarnix V3/User/My Pack/Wobble 2");
    WritePreset(mRoot, MakeId("Init", "Pack A", true, "Lead", "Ada", {"Dark"}));
    SetFileTime(mInit, *Meridane::JuceMeridaneLib::PresetRows::GetFileTime(mInit) + 100);
    std::filesystem::remove(mOther);
    mFiles->mIdReads = 0;

    ASSERT_TRUE(c.UpdateDatabase(true, false));

    EXPECT_EQ(mFiles->mIdReads.load(), 3)
        << "only the changed file, the new one and the unreadable one are read";
    EXPECT_EQ(Column(c, "SELECT name FROM Preset_Id ORDER BY name"),
              (std::vector<std::string>{"Init", "Mine", "Other", "Wobble 2"}))
        << "another product's vanished preset is left to that product";
    EXPECT_EQ(Value(c,
                    "SELECT t.name || '/' || pi.key_id FROM Preset_Id pi JOIN Types t ON "
                    "t.key_id = pi.type WHERE pi.name = 'Init'"),
              "Lead/" + initKey);
    EXPECT_EQ(Column(c,
                     "SELECT characteristic_key FROM Preset_Characteristics WHERE "
                     "preset_key = ?",
                     {std::stoll(initKey)})
                  .size(),
              1u);
    EXPECT_GT(std::stoll(Value(c, "SELECT key_id FROM Preset_Id WHERE name = 'Wobble 2'")),
              std::stoll(highestKey));
    // The vanished preset's links and playlist slot.
    EXPECT_EQ(Value(c, "SELECT COUNT(*) FROM Preset_Characteristics WHERE preset_key = ?",
                    {std::stoll(padKey)}),
              "0");
    EXPECT_EQ(Value(c, "SELECT preset_key FROM Preset_Playlists"), "-1");
    // Lookup rows nobody uses any more.
    EXPECT_EQ(Value(c, "SELECT COUNT(*) FROM Types WHERE name = 'Pad'"), "0");
    EXPECT_EQ(Value(c, "SELECT COUNT(*) FROM Sound_Designers WHERE name = 'Bo'"), "0");
    EXPECT_EQ(c.GetLastUpdateStats().removed, 2);  // the deleted and the renamed file
    EXPECT_EQ(c.GetLastUpdateStats().changed, 1);
    EXPECT_EQ(c.GetLastUpdateStats().added, 1);
}

TEST_F(LibraryUpdateTest, ASecondInstanceSeesTheUpdateThroughTheStatusTable)
{
    WritePreset(mRoot, MakeId("First", "Pack A", false));
    FakeBrowserView view;
    auto updater = OpenUpdated();
    auto watcher = OpenQuiet();
    watcher->InitResults();
    ASSERT_EQ(ResultNames(*watcher), std::vector<std::string>{"First"});

    watcher->timerCallback(PresetBrowserController::kUpdateTimer);
    EXPECT_EQ(ResultNames(*watcher), std::vector<std::string>{"First"});

    WritePreset(mRoot, MakeId("Second", "Pack A", false));
    ASSERT_TRUE(updater->UpdateDatabase(true, false));
    watcher->timerCallback(PresetBrowserController::kUpdateTimer);
    EXPECT_EQ(ResultNames(*watcher), (std::vector<std::string>{"First", "Second"}));

    // With its panel open the watcher has the panel search again, once per change.
    watcher->RegisterBrowser(&view);
    WritePreset(mRoot, MakeId("Third", "Pack A", false));
    ASSERT_TRUE(updater->UpdateDatabase(true, false));
    watcher->timerCallback(PresetBrowserController::kUpdateTimer);
    watcher->timerCallback(PresetBrowserController::kUpdateTimer);
    EXPECT_EQ(view.mRequeries, 1);
}

// What is on disk in the presets root: every file with its size and modification time, and
// the library's data version as another connection sees it (it moves with every commit). The
// shared-memory index of the log is left out: it is memory every connection maps, not data.
struct DiskState
{
    std::map<std::string, std::string> mFiles;
    std::string mDataVersion;

    bool operator==(const DiskState& other) const
    {
        return mFiles == other.mFiles && mDataVersion == other.mDataVersion;
    }
};

std::ostream& operator<<(std::ostream& out, const DiskState& state)
{
    for (const auto& [name, stamp] : state.mFiles)
        out << name << ": " << stamp << "\n";
    return out << "data version " << state.mDataVersion;
}

DiskState ReadDiskState(const std::string& root, Meridane::JuceMeridaneLib::Database& observer)
{
    DiskState state;
    for (const auto& entry : fs::recursive_directory_iterator(root))
    {
        const std::string path = entry.path().string();
        struct stat status = {};
        if ((path.size() > 4 && path.compare(path.size() - 4, 4, "-shm") == 0) ||
            ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        state.mFiles[path] = std::to_string(status.st_size) + " bytes, " +
                             std::to_string(status.st_mtim.tv_sec) + "." +
                             std::to_string(status.st_mtim.tv_nsec);
    }
    state.mDataVersion = QueryValue(observer, "PRAGMA data_version");
    return state;
}

// An instance that opens a library already in step with the preset folders and the playlist
// file writes nothing, in the foreground and in the background; one that finds a change does.
TEST_F(LibraryUpdateTest, AnInstanceOnAnUpToDateLibraryWritesNothing)
{
    WriteTree();
    const Meridane::JuceMeridaneLib::PlaylistFileLocation playlists{
        mRoot + "/Playlists/plugin.playlist.xml", "", mRoot};
    ASSERT_TRUE(Meridane::JuceMeridaneLib::WritePlaylistFile(
        playlists.userFile, {{"Mine", 0, false, {{0, mInit}, {3, mPad}}}, {"Two", 1, false, {}}}));
    const auto open = [&](bool asynchronous) {
        auto options = ControllerOptions(&mNow, true, asynchronous);
        options.files = mFiles;
        options.playlistFile = playlists;
        auto controller = Open(std::move(options));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (controller->IsUpdatePending() && std::chrono::steady_clock::now() < deadline)
        {
            controller->timerCallback(PresetBrowserController::kUpdateTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(controller->IsUpdatePending());
        return controller;
    };
    open(false);  // indexes the tree and loads the playlists
    Meridane::JuceMeridaneLib::Database observer(mDatabasePath, 1000, SystemSqlite());
    ASSERT_EQ(QueryValue(observer, "SELECT COUNT(*) FROM Preset_Playlists WHERE preset_key > 0"),
              "2");
    open(false);  // the first open after a change records the library's clean check

    const DiskState before = ReadDiskState(mRoot, observer);
    for (const bool asynchronous : {false, true})
    {
        SCOPED_TRACE(asynchronous ? "background update" : "update on the calling thread");
        auto controller = open(asynchronous);
        EXPECT_EQ(ReadDiskState(mRoot, observer), before);
        controller.reset();
        EXPECT_EQ(ReadDiskState(mRoot, observer), before);
    }

    // A new preset is written, with the claim taken and given back.
    WritePreset(mRoot, MakeId("Late", "Pack A", false));
    auto controller = open(false);
    EXPECT_NE(ReadDiskState(mRoot, observer).mDataVersion, before.mDataVersion);
    EXPECT_EQ(Value(*controller, "SELECT COUNT(*) FROM Preset_Id WHERE name = 'Late'"), "1");
    EXPECT_EQ(Value(*controller, "SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
    EXPECT_FALSE(controller->GetModel().HoldsUpdateClaim());
}

// The update decision at construction, by the "DBUpdate" row another instance left.
TEST_F(LibraryUpdateTest, TheUpdateIsLeftToAnInstanceWithAFreshClaim)
{
    struct Case
    {
        const char* value;
        std::int64_t age;
        bool updates;
    };
    const Case cases[] = {
        {nullptr, 0, true}, {"1", 60, false}, {"1", 120, false}, {"1", 121, true}, {"0", 10, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::string(test.value ? test.value : "no row") + " age " +
                     std::to_string(test.age));
        std::filesystem::remove_all(mRoot);
        WritePreset(mRoot, MakeId("Init", "Pack A", true));
        if (test.value != nullptr)
        {
            auto setup = OpenQuiet();
            setup->GetModel().GetDatabase().execute(
                "INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES ('DBUpdate', ?, ?)",
                {test.value, std::to_string(mNow - test.age)});
        }
        auto controller = OpenUpdated();
        EXPECT_EQ(Value(*controller, "SELECT COUNT(*) FROM Preset_Id"), test.updates ? "1" : "0");
        // Either way the instance then watches the others' changes.
        EXPECT_EQ(controller->GetTimers().GetTimerInterval(PresetBrowserController::kUpdateTimer),
                  PresetBrowserController::kCounterPollMs);
    }
}

TEST_F(LibraryUpdateTest, ABackgroundUpdateIsCollectedByTimerZero)
{
    WritePreset(mRoot, MakeId("Init", "Pack A", true));
    WritePreset(mRoot, MakeId("Other", "Ost", true, "Keys", "Di", {}, kOstralRow));
    auto options = ControllerOptions(&mNow, true, true);
    options.files = mFiles;
    auto controller = Open(std::move(options));
    auto& timers = controller->GetTimers();
    EXPECT_TRUE(controller->IsUpdatePending());
    EXPECT_EQ(timers.GetTimerInterval(PresetBrowserController::kUpdateTimer),
              PresetBrowserController::kUpdatePollMs);

    // Each tick serves the update's refresh requests until it has ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (controller->IsUpdatePending() && std::chrono::steady_clock::now() < deadline)
    {
        controller->timerCallback(PresetBrowserController::kUpdateTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(controller->IsUpdatePending());
    EXPECT_EQ(timers.GetTimerInterval(PresetBrowserController::kUpdateTimer),
              PresetBrowserController::kCounterPollMs);
    EXPECT_EQ(ResultNames(*controller), std::vector<std::string>{"Init"})
        << "the results were refilled, with this product's presets only";
    EXPECT_EQ(Value(*controller, "SELECT COUNT(*) FROM Preset_Id"), "2");
    EXPECT_EQ(Value(*controller, "SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
}

// With the editor closed the update's task runs the browser's stored search on the copy it
// reads, and the tick that serves a refresh only swaps the results in: the message thread's copy
// of the library is never read, the product's presets show as soon as their folder is written,
// and the last results are those of a search of the whole library. A search changed meanwhile
// is answered by the next tick itself, which names it to the task for the later ones.
TEST_F(LibraryUpdateTest, WithTheEditorClosedTheUpdatesTaskSearchesAndTheTickTakesTheResults)
{
    using Meridane::JuceMeridaneLib::kSortName;
    using Meridane::JuceMeridaneLib::kSortType;
    using Meridane::JuceMeridaneLib::PresetFilterState;
    using Meridane::JuceMeridaneLib::PresetResultEntry;
    WriteTree();
    for (int i = 0; i < 4; ++i)
        WritePreset(mRoot, MakeId("Extra " + std::to_string(i), "Pack B", i % 2 == 0,
                                  i % 2 == 0 ? "Pad" : "Bass", "Ada"));
    for (const bool changedSearch : {false, true})
    {
        SCOPED_TRACE(changedSearch ? "search changed after the update started" : "stored search");
        for (const char* suffix : {"", "-wal", "-shm", "-checked"})
            fs::remove(mDatabasePath + suffix);
        auto options = ControllerOptions(&mNow, true, true);
        options.files = mFiles;
        auto controller = Open(std::move(options));
        PresetFilterState state;
        if (changedSearch)
        {
            state = {"e", false, kSortType, true, kSortName, false, 0};
            controller->filterPresetList(state.searchText, state.favoritesOnly, state.sortColumn,
                                         state.sortDescending, state.secondSortColumn,
                                         state.secondSortDescending);
        }
        const auto keysOf = [](const std::vector<PresetResultEntry>& results) {
            std::vector<std::int64_t> keys;
            for (const PresetResultEntry& entry : results)
                keys.push_back(entry.presetKey);
            return keys;
        };

        const auto& view = controller->GetQueries().GetView();
        int ticksThatSearched = 0;
        std::vector<std::int64_t> firstShown;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (controller->IsUpdatePending() && std::chrono::steady_clock::now() < deadline)
        {
            const std::string viewVersion = view.GetVersion();
            controller->timerCallback(PresetBrowserController::kUpdateTimer);
            ticksThatSearched += view.GetVersion() != viewVersion ? 1 : 0;
            if (firstShown.empty())
                firstShown = keysOf(controller->GetResults());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(controller->IsUpdatePending());

        // A search of the whole library by plain statements (no copy).
        std::vector<PresetResultEntry> expected;
        ASSERT_EQ(Meridane::JuceMeridaneLib::RunPresetSearch(
                      controller->GetModel().GetDatabase(), {},
                      controller->GetModel().GetInstrumentKeys(), state, expected),
                  0);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(keysOf(controller->GetResults()), keysOf(expected));
        EXPECT_EQ(ResultNames(*controller).size(), expected.size());
        // The other instrument's folder adds nothing shown: the first results were complete.
        EXPECT_EQ(firstShown, keysOf(expected));
        EXPECT_EQ(ticksThatSearched, changedSearch ? 1 : 0);
    }
}

// Opening a library reads only its header and schema; the checks that read the whole file run
// at the start of the update, in the background or not, and a library they find damaged is
// moved aside as it is and built again from the preset folders, as one found damaged at
// opening is.
TEST_F(LibraryUpdateTest, ALibraryFoundDamagedByTheUpdatesCheckIsMovedAsideAndBuiltAgain)
{
    struct Case
    {
        const char* mName;
        bool mNotADatabase;  // else an index out of step with its table
        bool mBackground;
    };
    const Case cases[] = {
        {"index out of step, background update", false, true},
        {"index out of step, update on this thread", false, false},
        {"not a database (found at opening)", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        fs::remove_all(mRoot);
        WriteTree();
        OpenUpdated().reset();
        for (const char* suffix : {"-wal", "-shm"})
            ASSERT_FALSE(fs::exists(mDatabasePath + suffix)) << "the log is folded into the file";
        std::string bytes = ReadFile(mDatabasePath);
        if (c.mNotADatabase)
        {
            bytes.assign(bytes.size(), 'x');
        }
        else
        {
            const auto at = bytes.find("Wobble");
            ASSERT_NE(at, std::string::npos);
            bytes[at] = 'Z';
        }
        WriteFile(mDatabasePath, bytes);

        {
            TarnixTest::ScopedLogConfig config("database notice\n");
            LogCapture log;
            auto quiet = OpenQuiet();
            EXPECT_FALSE(log.Contains("quick_check"));
            EXPECT_FALSE(log.Contains("integrity_check"));
            EXPECT_EQ(quiet->GetModel().GetDatabase().GetLastBackupPath().empty(),
                      !c.mNotADatabase);
        }
        if (c.mNotADatabase)
            continue;  // moved aside at opening, as before

        LogCapture log;
        auto options = ControllerOptions(&mNow, true, c.mBackground);
        options.files = mFiles;
        auto controller = Open(std::move(options));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (controller->IsUpdatePending() && std::chrono::steady_clock::now() < deadline)
        {
            controller->timerCallback(PresetBrowserController::kUpdateTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(controller->IsUpdatePending());
        const std::string backup = controller->GetModel().GetDatabase().GetLastBackupPath();
        ASSERT_FALSE(backup.empty()) << log.Text();
        EXPECT_EQ(ReadFile(backup), bytes) << "the damaged library is kept as it was";
        EXPECT_TRUE(log.Contains("is corrupted"));
        EXPECT_TRUE(log.Contains("The corrupted database was moved to " + backup));
        EXPECT_EQ(Value(*controller, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(Value(*controller, "SELECT COUNT(*) FROM Preset_Id"), "5");
        EXPECT_EQ(Value(*controller, "SELECT COUNT(*) FROM Instruments WHERE name = 'Tarnix'"),
                  "1");
        EXPECT_EQ(controller->GetLastUpdateStats().added, 5);
        if (c.mBackground)
        {
            EXPECT_EQ(ResultNames(*controller),
                      (std::vector<std::string>{"Init", "Mine", "Pad 1", "Wobble"}));
        }
        // The rebuilt library is checked at the next opening's update again, and found clean.
        controller.reset();
        LogCapture again;
        OpenUpdated().reset();
        EXPECT_FALSE(again.Contains("is corrupted"));
    }
}

TEST_F(LibraryUpdateTest, DestroyingTheControllerStopsAWaitingUpdateAndReleasesTheClaim)
{
    WritePreset(mRoot, MakeId("Init", "Pack A", true));
    WritePreset(mRoot, MakeId("Other", "Ost", true, "Keys", "Di", {}, kOstralRow));
    auto options = ControllerOptions(&mNow, true, true);
    options.files = mFiles;
    auto controller = Open(std::move(options));
    // After the product's folder the update waits for a tick that never comes.
    {
        Meridane::JuceMeridaneLib::Database observer(mDatabasePath, 1000, SystemSqlite());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (QueryValue(observer, "SELECT COUNT(*) FROM Preset_Id") != "1" &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto start = std::chrono::steady_clock::now();
    controller.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    auto after = OpenQuiet();
    EXPECT_EQ(Column(*after, "SELECT name FROM Preset_Id"), std::vector<std::string>{"Init"});
    EXPECT_EQ(Value(*after, "SELECT value FROM Status WHERE name = 'DBUpdate'"), "0");
}

// A library left by a newer version. One whose tables refuse our rows is moved aside and built
// again, like a damaged one; one whose rows fail anyway reports the failure as one.
TEST_F(LibraryUpdateTest, ANewerLibraryThatRefusesRowsIsBuiltAgainOrReportsTheFailure)
{
    const std::string withMandatoryColumn =
        "DROP TABLE Preset_Id; CREATE TABLE Preset_Id (key_id INTEGER PRIMARY KEY, name TEXT NOT "
        "NULL, type INTEGER NOT NULL, instrument_key INTEGER NOT NULL, sound_designer INTEGER NOT "
        "NULL, rating REAL NOT NULL DEFAULT 0.0, pack INTEGER NOT NULL, comment TEXT NOT NULL "
        "DEFAULT '', file_path TEXT UNIQUE NOT NULL, time_last_save TEXT NOT NULL, favorite "
        "INTEGER DEFAULT 0, mode INTEGER DEFAULT 0, origin TEXT NOT NULL); "
        "PRAGMA user_version = 9";
    const std::string withRefusingTrigger =
        "CREATE TRIGGER refuse BEFORE INSERT ON Preset_Id BEGIN SELECT RAISE(ABORT, 'refused'); "
        "END; PRAGMA user_version = 9";
    for (const std::string& layout : {withMandatoryColumn, withRefusingTrigger})
    {
        SCOPED_TRACE(layout);
        fs::remove_all(mRoot);
        WriteTree();
        {
            auto older = OpenQuiet();
            ASSERT_EQ(older->GetModel().GetDatabase().execute(layout), 0);
        }
        const std::string initBytes = ReadFile(mInit);
        LogCapture log;
        auto controller = OpenUpdated();
        auto& c = *controller;
        const auto stats = c.GetLastUpdateStats();
        if (layout == withMandatoryColumn)
        {
            EXPECT_TRUE(log.Contains("in a layout this version cannot use; it is moved aside"));
            EXPECT_EQ(c.GetModel().GetDatabase().GetUserVersion(), 8);
            EXPECT_FALSE(c.GetModel().GetDatabase().GetLastBackupPath().empty());
            EXPECT_EQ(stats.added, 5);
            EXPECT_EQ(stats.failed, 0);
            EXPECT_EQ(Value(c, "SELECT COUNT(*) FROM Preset_Id"), "5");
        }
        else
        {
            EXPECT_EQ(c.GetModel().GetDatabase().GetUserVersion(), 9) << "a usable layout is kept";
            EXPECT_EQ(stats.added, 0);
            EXPECT_EQ(stats.failed, 5);
            EXPECT_TRUE(log.Contains(" presets of " + mRoot + "/Tarnix V3 could not be added"));
        }
        EXPECT_EQ(ReadFile(mInit), initBytes) << "the presets are never touched";
    }
}

TEST_F(LibraryUpdateTest, AnUpdateThatThrowsIsLoggedAndReleasesTheClaim)
{
    WritePreset(mRoot, MakeId("Init", "Pack A", true));
    mFiles->mThrowOnRead = true;
    LogCapture log;
    std::unique_ptr<PresetBrowserController> controller;
    ASSERT_NO_THROW(controller = OpenUpdated());
    EXPECT_TRUE(log.Contains("Library update failed: disk on fire"));
    // No claim is left behind: the update failed before its first change, so it never wrote one.
    EXPECT_EQ(Value(*controller, "SELECT value FROM Status WHERE name = 'DBUpdate'"), "");
    EXPECT_FALSE(controller->GetModel().HasDeferredUpdateClaim());

    // In the background, the tick that collects it does not throw either.
    auto options = ControllerOptions(&mNow, true, true);
    options.files = mFiles;
    controller = Open(std::move(options));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (controller->IsUpdatePending() && std::chrono::steady_clock::now() < deadline)
    {
        ASSERT_NO_THROW(controller->timerCallback(PresetBrowserController::kUpdateTimer));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(controller->IsUpdatePending());
    EXPECT_EQ(Value(*controller, "SELECT value FROM Status WHERE name = 'DBUpdate'"), "");
    EXPECT_FALSE(controller->GetModel().HasDeferredUpdateClaim());
}

}  // namespace
