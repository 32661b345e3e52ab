// Costs of the playlists at their largest: 128 playlists of 128 filled slots over 1 000
// generated presets. Writing the playlist file from the database, loading the parsed file into
// a library without playlists (every playlist created with its slots, every item's file checked
// and its slot filled), cleaning a library that matches the file (every slot's file checked),
// and the start-up read of the first item.

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Playlists/PlaylistFile.h"

#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"

#include "bench/BenchFolder.h"
#include "bench/SilentCout.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;

using Meridane::Bench::BenchFolder;
using Meridane::Bench::SilentCout;

namespace {

// Far fewer presets than the 128 x 128 slots to fill, so the fill in FullPlaylists wraps round and
// uses each file in several playlists.
constexpr int kPresetCount = 1000;

// A presets root with its library and full playlists, made once per run.
class FullPlaylists
{
public:
    // The library is built on the first call, which each benchmark makes before its timing loop,
    // so the set-up isn't timed. All benchmarks of the run then share one database and one
    // playlist file, and each must leave both in a state the others can use.
    static FullPlaylists& Get()
    {
        static FullPlaylists playlists;
        return playlists;
    }
    PresetBrowserController& Controller() { return *mController; }
    // The downcast is unchecked: it relies on the controller holding a PlaylistFile, set up
    // through options.playlistFile in the constructor.
    PlaylistFile& File() { return *static_cast<PlaylistFile*>(mController->GetPlaylistFile()); }
    const PlaylistFileLocation& Location() const { return mLocation; }

private:
    FullPlaylists()
    {
        SilentCout silent;
        const std::string root = mFolder.Path() + "/Presets";
        const std::vector<std::string> paths = TarnixTest::GenerateLibrary(root, kPresetCount);
        // The playlist file lies in a User folder beside Presets, outside the root that holds the
        // presets and the database.
        mLocation = {mFolder.Path() + "/User/" + kPlaylistFileName, "", root};
        auto options = TarnixTest::ControllerOptions(nullptr, true, false);
        options.playlistFile = mLocation;
        mController = std::make_unique<PresetBrowserController>(root + "/db.db3",
                                                                std::vector<std::string>{"Tarnix"},
                                                                "Tarnix", std::move(options));
        PresetPlaylists& rows = mController->GetPlaylistRows();
        for (int idx = 0; idx < kMaxPlaylistCount; ++idx)
        {
            // Playlist idx starts at preset 7 * idx and takes the next 128. Playlist 1 begins at
            // path 7, and slot 127 of playlist 127 gets (889 + 127) % 1000 = path 16. No playlist
            // repeats a file, while neighbours share most of theirs.
            rows.AddPlaylist("Playlist " + std::to_string(idx), idx, false);
            for (int slot = 0; slot < kPlaylistSlotCount; ++slot)
                rows.AddPresetToPlaylist(
                    paths[static_cast<std::size_t>(idx * 7 + slot) % paths.size()], idx, slot);
        }
        // Puts the file on disk, so the benchmarks that read it also work when they are run alone,
        // without BM_SavePlaylistFile.
        File().Save();
    }
    // The controller has to go before the folder that holds its database. The member order, with
    // mFolder first and mController last, gives the same sequence.
    ~FullPlaylists() { mController.reset(); }

    BenchFolder mFolder;
    PlaylistFileLocation mLocation;
    std::unique_ptr<PresetBrowserController> mController;
};

void BM_SavePlaylistFile(benchmark::State& state)
{
    FullPlaylists& playlists = FullPlaylists::Get();
    for (auto _ : state)
        benchmark::DoNotOptimize(playlists.File().Save());
    state.SetItemsProcessed(state.iterations() * kMaxPlaylistCount * kPlaylistSlotCount);
}
BENCHMARK(BM_SavePlaylistFile)->Unit(benchmark::kMillisecond);

void BM_ParseAndLoadPlaylistFile(benchmark::State& state)
{
    FullPlaylists& playlists = FullPlaylists::Get();
    Database& database = playlists.Controller().GetModel().GetDatabase();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Emptied outside the timing, slot rows before their playlists, so that each round creates
        // every playlist anew. The load that follows fills the tables again, which leaves a full
        // library for the benchmarks after this one.
        database.execute("DELETE FROM Preset_Playlists; DELETE FROM Playlists");
        state.ResumeTiming();
        playlists.File().ParseFromFile();
        playlists.File().LoadFromFileIntoDatabase();
    }
    state.SetItemsProcessed(state.iterations() * kMaxPlaylistCount * kPlaylistSlotCount);
}
BENCHMARK(BM_ParseAndLoadPlaylistFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CleanMatchingLibrary(benchmark::State& state)
{
    FullPlaylists& playlists = FullPlaylists::Get();
    // Parsed once, outside the timing, because the clean-up compares the database with the parsed
    // content.
    playlists.File().ParseFromFile();
    for (auto _ : state)
        playlists.File().CleanPlaylistsInDatabase();
    state.SetItemsProcessed(state.iterations() * kMaxPlaylistCount * kPlaylistSlotCount);
}
BENCHMARK(BM_CleanMatchingLibrary)->Unit(benchmark::kMillisecond);

void BM_InitPlaylistFile(benchmark::State& state)
{
    // Fetching the location also builds the library, so the file exists before the first read.
    const PlaylistFileLocation& location = FullPlaylists::Get().Location();
    for (auto _ : state)
        benchmark::DoNotOptimize(InitPlaylistFile(location));
}
BENCHMARK(BM_InitPlaylistFile)->Unit(benchmark::kMicrosecond);

}  // namespace
