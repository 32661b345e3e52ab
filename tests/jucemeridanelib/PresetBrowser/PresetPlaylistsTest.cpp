#include "PresetLibraryTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Library/PlaylistFileSync.h"
#include "wrapperlib/LogCapture.h"

#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>

using Meridane::JuceMeridaneLib::IPlaylistFileSync;
using Meridane::JuceMeridaneLib::ManualBrowserTimers;
using Meridane::JuceMeridaneLib::PlaylistInfo;
using Meridane::JuceMeridaneLib::PlaylistItem;
using Meridane::JuceMeridaneLib::PlaylistReference;
using Meridane::JuceMeridaneLib::PresetDataId;
using Names = std::vector<std::string>;
using namespace TarnixTest;

namespace {

// The playlist file as the controller sees it: counts the writes; the update's parse can be
// held until the test lets it go.
class FakePlaylistFile : public IPlaylistFileSync
{
public:
    bool ParseFromFile() override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mParsing = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return !mHold; });
        return false;
    }
    void CleanPlaylistsInDatabase() override {}
    void LoadFromFileIntoDatabase() override {}
    void SaveToFile() override { ++mSaves; }

    void Hold()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHold = true;
    }
    void WaitUntilParsing()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mParsing; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mHold = false;
        mChanged.notify_all();
    }

    std::atomic<int> mSaves{0};

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mHold = false;
    bool mParsing = false;
};

class PresetPlaylistsTest : public PresetLibraryFixture
{
protected:
    void SetUp() override
    {
        auto options = ControllerOptions(&mNow, false);
        options.playlists = &mFile;
        mController = Open(std::move(options));
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            Add(name);
    }

    std::string Add(const std::string& name)
    {
        const std::string path = PresetPath(mRoot, MakeId(name, "Pack", false));
        mKeys[name] = mController->AddPresetFromId(MakeId(name, "Pack", false), path, mNow, true);
        mPaths[name] = path;
        return path;
    }
    // Slot number -> preset name of the filled slots; the number of slot rows in `slots`.
    std::map<int, std::string> Filled(int idx, std::size_t* slots = nullptr)
    {
        const std::vector<PlaylistItem> items = mController->GetPlaylistContent(idx);
        if (slots != nullptr)
            *slots = items.size();
        std::map<int, std::string> filled;
        for (const PlaylistItem& item : items)
            if (!item.path.empty())
                filled[item.idx] = std::filesystem::path(item.path).filename().string();
        return filled;
    }
    std::string Count(const std::string& table)
    {
        return Value(*mController, "SELECT COUNT(*) FROM " + table);
    }

    FakePlaylistFile mFile;
    std::unique_ptr<PresetBrowserController> mController;
    std::map<std::string, std::int64_t> mKeys;
    std::map<std::string, std::string> mPaths;
};

TEST_F(PresetPlaylistsTest, ANewPlaylistHas128EmptySlotsAndBadArgumentsChangeNothing)
{
    LogCapture log;
    const std::pair<std::string, int> refused[] = {{"", 0}, {"Live", -1}, {"Live", 128}};
    for (const auto& [name, idx] : refused)
        mController->AddPlaylist(name, idx, false);
    EXPECT_EQ(Count("Playlists"), "0");
    EXPECT_EQ(Count("Preset_Playlists"), "0");
    EXPECT_TRUE(log.Contains("is not between 0 and 127"));

    mController->AddPlaylist("Live", 3, true);
    const std::vector<PlaylistItem> items = mController->GetPlaylistContent(3);
    ASSERT_EQ(items.size(), 128u);
    for (int slot = 0; slot < 128; ++slot)
    {
        EXPECT_EQ(items[static_cast<std::size_t>(slot)].idx, slot);
        EXPECT_EQ(items[static_cast<std::size_t>(slot)].path, "");
    }
    const std::vector<PlaylistInfo> playlists = mController->GetPlaylists();
    ASSERT_EQ(playlists.size(), 1u);
    EXPECT_EQ(playlists[0].name, "Live");
    EXPECT_EQ(playlists[0].idx, 3);
    EXPECT_TRUE(playlists[0].factory);
    // Every call rewrites the file, refused ones included.
    EXPECT_EQ(mFile.mSaves, 4);
}

TEST_F(PresetPlaylistsTest, AddingAtAnIdxInUseRenamesAndKeepsSlotsAndFactoryFlag)
{
    mController->AddPlaylist("Live", 3, true);
    mController->AddPresetToPlaylist(mPaths["Beta"], 3, 2);
    const std::string name = "Bob's \"best\" 'set'";
    mController->AddPlaylist(name, 3, false);

    std::size_t slots = 0;
    EXPECT_EQ(Filled(3, &slots), (std::map<int, std::string>{{2, "Beta"}}));
    EXPECT_EQ(slots, 128u);
    ASSERT_EQ(mController->GetPlaylists().size(), 1u);
    EXPECT_EQ(mController->GetPlaylists()[0].name, name);
    EXPECT_TRUE(mController->GetPlaylists()[0].factory);
}

TEST_F(PresetPlaylistsTest, SlotsAreFilledAndEmptiedOneByOne)
{
    mController->AddPlaylist("Live", 0, false);
    mController->AddPlaylist("Other", 1, false);
    // The same preset in two slots: two rows, read apart.
    mController->AddPresetToPlaylist(mPaths["Alpha"], 0, 0);
    mController->AddPresetToPlaylist(mPaths["Alpha"], 0, 5);
    mController->AddPresetToPlaylist(mPaths["Beta"], 0, 7);
    // A path spelled another way names the same file.
    mController->AddPresetToPlaylist(mRoot + "/Tarnix V3/User/Pack/../Pack/Gamma", 1, 1);
    EXPECT_EQ(Filled(0), (std::map<int, std::string>{{0, "Alpha"}, {5, "Alpha"}, {7, "Beta"}}));
    EXPECT_EQ(Filled(1), (std::map<int, std::string>{{1, "Gamma"}}));

    // The browser shows both slots, in slot order, empty slots included.
    mController->ShowPlaylistContent(0);
    ASSERT_EQ(mController->GetResults().size(), 128u);
    EXPECT_EQ(mController->GetResults()[0].id.name, "Alpha");
    EXPECT_EQ(mController->GetResults()[5].id.name, "Alpha");
    EXPECT_EQ(mController->GetResults()[1].id.name, "");
    // A program change selects those entries: the program names are their presets'.
    std::vector<std::string> programs = mController->GetProgramPresetNames();
    ASSERT_EQ(programs.size(), 128u);
    EXPECT_EQ(programs[0], "Alpha");
    EXPECT_EQ(programs[5], "Alpha");
    EXPECT_EQ(programs[7], "Beta");
    EXPECT_EQ(programs[1], "");
    mController->ShowPlaylistContent(1);
    programs = mController->GetProgramPresetNames();
    ASSERT_EQ(programs.size(), 128u);
    EXPECT_EQ(programs[1], "Gamma");
    mController->ShowPlaylistContent(42);
    EXPECT_TRUE(mController->GetProgramPresetNames().empty());

    // One reference per playlist, however many slots hold the preset.
    const std::vector<PlaylistReference> holding =
        mController->GetPlaylistsOfPreset(mPaths["Alpha"]);
    ASSERT_EQ(holding.size(), 1u);
    EXPECT_EQ(holding[0].name, "Live");
    EXPECT_TRUE(mController->GetPlaylistsOfPreset("").empty());

    // An empty path, or a preset the library does not know, empties the slot.
    mController->AddPresetToPlaylist("", 0, 5);
    mController->AddPresetToPlaylist(mRoot + "/nowhere", 0, 7);
    EXPECT_EQ(Filled(0), (std::map<int, std::string>{{0, "Alpha"}}));

    // A slot number without a row: a known preset gets one, an unknown one nothing.
    mController->GetModel().GetDatabase().execute(
        "DELETE FROM Preset_Playlists WHERE idx IN (9, 10) AND playlist_key = (SELECT key_id "
        "FROM Playlists WHERE name = 'Live')");
    mController->AddPresetToPlaylist(mRoot + "/nowhere", 0, 9);
    mController->AddPresetToPlaylist(mPaths["Gamma"], 0, 10);
    std::size_t slots = 0;
    EXPECT_EQ(Filled(0, &slots), (std::map<int, std::string>{{0, "Alpha"}, {10, "Gamma"}}));
    EXPECT_EQ(slots, 127u);

    // No such playlist, or a slot out of range: nothing.
    LogCapture log;
    mController->AddPresetToPlaylist(mPaths["Beta"], 42, 0);
    mController->AddPresetToPlaylist(mPaths["Beta"], 0, 128);
    mController->AddPresetToPlaylist(mPaths["Beta"], 0, -1);
    EXPECT_EQ(Count("Preset_Playlists"), "255");
    EXPECT_EQ(Filled(0), (std::map<int, std::string>{{0, "Alpha"}, {10, "Gamma"}}));
    EXPECT_TRUE(log.Contains("Playlist slot 128 refused"));
}

TEST_F(PresetPlaylistsTest, RemovingAPresetEmptiesEverySlotOfThatPlaylistOnly)
{
    mController->AddPlaylist("Live", 0, false);
    mController->AddPlaylist("Other", 1, false);
    for (int slot : {0, 3, 9})
        mController->AddPresetToPlaylist(mPaths["Alpha"], 0, slot);
    mController->AddPresetToPlaylist(mPaths["Beta"], 0, 4);
    mController->AddPresetToPlaylist(mPaths["Alpha"], 1, 0);

    mController->RemovePresetFromPlaylist(mPaths["Alpha"], 0);
    EXPECT_EQ(Filled(0), (std::map<int, std::string>{{4, "Beta"}}));
    EXPECT_EQ(Filled(1), (std::map<int, std::string>{{0, "Alpha"}}));
    EXPECT_EQ(Count("Preset_Playlists"), "256");
}

TEST_F(PresetPlaylistsTest, DeletingAPlaylistKeepsTheOthersAndTheirIdx)
{
    for (int idx : {1, 2, 3})
        mController->AddPlaylist("P" + std::to_string(idx), idx, false);
    mController->AddPresetToPlaylist(mPaths["Alpha"], 3, 0);
    mController->DeletePlaylist(2);
    mController->DeletePlaylist(7);  // none there

    std::vector<int> left;
    for (const PlaylistInfo& playlist : mController->GetPlaylists())
        left.push_back(playlist.idx);
    EXPECT_EQ(left, (std::vector<int>{1, 3}));
    EXPECT_EQ(Count("Preset_Playlists"), "256");
    EXPECT_EQ(Filled(3), (std::map<int, std::string>{{0, "Alpha"}}));
}

TEST_F(PresetPlaylistsTest, PlaylistsSharingANameAreKeptApart)
{
    FakePlaylistList panel;
    mController->SetPlaylistsList(&panel);
    mController->AddPlaylist("Live", 1, false);
    mController->AddPlaylist("Solo", 2, false);
    mController->AddPlaylist("Live", 4, false);
    mController->AddPresetToPlaylist(mPaths["Beta"], 4, 0);

    // One panel row per playlist, in idx order.
    mController->ReloadPlaylists();
    EXPECT_EQ(panel.mNames, (Names{"Live", "Solo", "Live"}));

    // Only the playlist at the given idx moves.
    mController->ReorderPlaylists("Live", 4, 6);
    std::vector<std::pair<int, std::string>> order;
    for (const PlaylistInfo& playlist : mController->GetPlaylists())
        order.emplace_back(playlist.idx, playlist.name);
    EXPECT_EQ(order,
              (std::vector<std::pair<int, std::string>>{{1, "Live"}, {2, "Solo"}, {6, "Live"}}));
    EXPECT_EQ(Filled(6), (std::map<int, std::string>{{0, "Beta"}}));

    // Never onto an idx in use, nor out of range, nor from an idx without a playlist.
    LogCapture log;
    mController->ReorderPlaylists("Live", 6, 2);
    mController->ReorderPlaylists("Live", 6, 128);
    mController->ReorderPlaylists("Gone", 9, 10);
    std::vector<int> idx;
    for (const PlaylistInfo& playlist : mController->GetPlaylists())
        idx.push_back(playlist.idx);
    EXPECT_EQ(idx, (std::vector<int>{1, 2, 6}));
    EXPECT_TRUE(log.Contains("another playlist is at index 2"));
}

TEST_F(PresetPlaylistsTest, EachProductHasItsOwnPlaylistsInTheSharedLibrary)
{
    auto options = ControllerOptions(&mNow, false);
    options.productInstrument = kOstralRow;
    auto other = Open(std::move(options));
    mController->AddPlaylist("Live", 0, false);
    other->AddPlaylist("Live", 0, true);
    mController->AddPresetToPlaylist(mPaths["Alpha"], 0, 1);
    other->AddPresetToPlaylist(mPaths["Alpha"], 0, 2);
    other->DeletePlaylist(5);

    EXPECT_EQ(Filled(0), (std::map<int, std::string>{{1, "Alpha"}}));
    ASSERT_EQ(other->GetPlaylists().size(), 1u);
    EXPECT_TRUE(other->GetPlaylists()[0].factory);
    EXPECT_FALSE(mController->GetPlaylists()[0].factory);

    // The same name and idx in both products: two references.
    const std::vector<PlaylistReference> holding =
        mController->GetPlaylistsOfPreset(mPaths["Alpha"]);
    ASSERT_EQ(holding.size(), 2u);
    EXPECT_EQ(holding[0].instrument, kOstralRow);
    EXPECT_EQ(holding[1].instrument, kTarnixRow);

    other->DeletePlaylist(0);
    EXPECT_EQ(Filled(0), (std::map<int, std::string>{{1, "Alpha"}}));
}

TEST_F(PresetPlaylistsTest, ADeletedPresetLeavesItsSlotsEmpty)
{
    mController->AddPlaylist("Live", 0, false);
    mController->AddPresetToPlaylist(mPaths["Alpha"], 0, 0);
    mController->AddPresetToPlaylist(mPaths["Alpha"], 0, 1);
    mController->AddPresetToPlaylist(mPaths["Beta"], 0, 2);
    // Deleted through the browser (its file was never written: the row alone goes).
    ASSERT_TRUE(mController->DeletePresetByKey(mKeys["Alpha"]));
    std::size_t slots = 0;
    EXPECT_EQ(Filled(0, &slots), (std::map<int, std::string>{{2, "Beta"}}));
    EXPECT_EQ(slots, 128u);
    // Vanished from the disk: the update's clean-up empties its slot too.
    mController->UpdateDatabase(true, true);
    EXPECT_EQ(Filled(0, &slots), (std::map<int, std::string>{}));
    EXPECT_EQ(slots, 128u);
}

// While the background update is pending the file is not written; the write is made when the
// update is collected, and is owed at destruction only when the update had loaded the file.
TEST_F(PresetPlaylistsTest, ChangesDuringThePendingUpdateAreWrittenOnceItIsCollected)
{
    mController.reset();
    mFile.Hold();
    auto timers = std::make_unique<ManualBrowserTimers>();
    ManualBrowserTimers& manual = *timers;
    auto options = ControllerOptions(&mNow, true, true);
    options.playlists = &mFile;
    options.timers = std::move(timers);
    mController = Open(std::move(options));
    mFile.WaitUntilParsing();
    ASSERT_TRUE(mController->IsUpdatePending());

    mController->AddPlaylist("Live", 0, false);
    EXPECT_EQ(Count("Playlists"), "1");
    EXPECT_EQ(mFile.mSaves, 0);

    mFile.Release();
    while (mController->IsUpdatePending())
    {
        manual.Fire(PresetBrowserController::kUpdateTimer);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(mFile.mSaves, 1);
    // Nothing owed any more: the destructor leaves the file alone.
    mController.reset();
    EXPECT_EQ(mFile.mSaves, 1);
}

TEST_F(PresetPlaylistsTest, AnOwedWriteIsMadeAtDestructionOnceTheUpdateHasLoadedTheFile)
{
    mController.reset();
    mFile.Hold();
    auto options = ControllerOptions(&mNow, true, true);
    options.playlists = &mFile;
    mController = Open(std::move(options));
    mFile.WaitUntilParsing();
    mController->AddPlaylist("Live", 0, false);
    EXPECT_EQ(mFile.mSaves, 0);

    // The playlist step has begun: it ends even when the stop request comes meanwhile.
    std::thread release([this] { mFile.Release(); });
    mController.reset();
    release.join();
    EXPECT_EQ(mFile.mSaves, 1);
}

// Reads of preset identities wait until the test lets them go.
class HeldFileAccess : public StreamPresetFileAccess
{
public:
    bool ReadPresetId(const std::string& path, PresetDataId& id) override
    {
        {
            std::unique_lock<std::mutex> lock(mMutex);
            mReading = true;
            mChanged.notify_all();
            mChanged.wait(lock, [this] { return mReleased; });
        }
        return StreamPresetFileAccess::ReadPresetId(path, id);
    }
    void WaitUntilReading()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mReading; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mReading = false;
    bool mReleased = false;
};

// Timers that tell when the controller stops its browse timer (its destructor does, after the
// stop request).
class SignallingTimers : public ManualBrowserTimers
{
public:
    explicit SignallingTimers(std::promise<void>& stopped) : mStopped(stopped) {}
    void StopTimer(int timerId) override
    {
        ManualBrowserTimers::StopTimer(timerId);
        if (timerId == PresetBrowserController::kBrowseTimer && !mSignalled)
        {
            mSignalled = true;
            mStopped.set_value();
        }
    }

private:
    std::promise<void>& mStopped;
    bool mSignalled = false;
};

TEST_F(PresetPlaylistsTest, AnOwedWriteIsDroppedWhenTheUpdateStoppedBeforeLoadingTheFile)
{
    // No vanished rows: the update's first folder then does not wait for a tick.
    mController->GetModel().GetDatabase().execute("DELETE FROM Preset_Id");
    mController.reset();
    WritePreset(mRoot, MakeId("OnDisk", "Pack", false));
    auto files = std::make_shared<HeldFileAccess>();
    std::promise<void> stopped;
    auto options = ControllerOptions(&mNow, true, true);
    options.playlists = &mFile;
    options.files = files;
    options.timers = std::make_unique<SignallingTimers>(stopped);
    mController = Open(std::move(options));
    files->WaitUntilReading();
    mController->AddPlaylist("Live", 0, false);

    // The scan goes on only once the stop is requested: the playlist step never starts, the
    // database may not hold the file's playlists, and the file is not rewritten from it.
    std::thread release([&] {
        stopped.get_future().wait();
        files->Release();
    });
    LogCapture log;
    mController.reset();
    release.join();
    EXPECT_EQ(mFile.mSaves, 0);
    EXPECT_TRUE(log.Contains("stopped before it had loaded the file"));
}

}  // namespace
