// Costs of the preset library connection: one statement with a bound value and its row, rows
// written in the update's transactions of 31, the update claim (two FULL checkpoints and a
// write transaction), and opening a library of 10 000 presets (header and schema, on the
// message thread) with, apart, the integrity checks its update runs first in the background,
// unchanged since its last opening and changed in between.

#include "jucemeridanelib/PresetBrowser/PresetBrowserModel.h"

#include "bench/BenchFolder.h"
#include "bench/SilentCout.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using Meridane::JuceMeridaneLib::Database;
using Meridane::JuceMeridaneLib::DatabaseTransaction;
using Meridane::JuceMeridaneLib::PresetBrowserModel;
using Meridane::JuceMeridaneLib::PresetBrowserModelOptions;

using Meridane::Bench::BenchFolder;
using Meridane::Bench::SilentCout;

namespace {

// A library database file in a temporary folder of its own.
class TempLibrary
{
public:
    std::string Path() const { return mFolder.Path() + "/db.db3"; }

private:
    BenchFolder mFolder;
};

PresetBrowserModelOptions SystemSqlite()
{
    PresetBrowserModelOptions options;
    options.mSqliteSearch.emplace();
    options.mSqliteSearch->mSystemLibrary = Meridane::JuceMeridaneLib::kSqliteLibraryFileName;
    return options;
}

void BM_BoundSelectRoundTrip(benchmark::State& state)
{
    SilentCout silent;
    TempLibrary library;
    PresetBrowserModel model(library.Path(), SystemSqlite());
    model.SetStatus("UpdateCounter", "41");
    Database& database = model.GetDatabase();
    std::string value;
    for (auto _ : state)
    {
        database.ExecuteForValue("SELECT value FROM Status WHERE name = ?1", {"UpdateCounter"},
                                 value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_BoundSelectRoundTrip);

void BM_PresetRowsInTransactionsOf31(benchmark::State& state)
{
    SilentCout silent;
    TempLibrary library;
    PresetBrowserModel model(library.Path(), SystemSqlite());
    Database& database = model.GetDatabase();
    long long row = 0;
    for (auto _ : state)
    {
        DatabaseTransaction transaction = database.BeginTransaction();
        for (int i = 0; i < 31; ++i, ++row)
            database.execute(
                "INSERT INTO Preset_Id (name, type, instrument_key, sound_designer, "
                "pack, file_path, time_last_save) VALUES (?1, 1, 1, 1, 1, ?2, ?3)",
                {"Preset " + std::to_string(row),
                 "/presets/Tarnix3/Pack/Preset " + std::to_string(row), row});
        transaction.Commit();
    }
    state.SetItemsProcessed(state.iterations() * 31);
}
BENCHMARK(BM_PresetRowsInTransactionsOf31)->Unit(benchmark::kMicrosecond);

void BM_UpdateClaimAndRelease(benchmark::State& state)
{
    SilentCout silent;
    TempLibrary library;
    PresetBrowserModel model(library.Path(), SystemSqlite());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(model.TryClaimUpdate().mClaimed);
        model.MarkUpdateFinished();
    }
}
BENCHMARK(BM_UpdateClaimAndRelease)->Unit(benchmark::kMicrosecond);

void WriteLibraryOf10000Presets(const TempLibrary& library)
{
    {
        PresetBrowserModel model(library.Path(), SystemSqlite());
        Database& database = model.GetDatabase();
        DatabaseTransaction transaction = database.BeginTransaction();
        for (int row = 0; row < 10000; ++row)
            database.execute(
                "INSERT INTO Preset_Id (name, type, instrument_key, sound_designer, "
                "pack, file_path, time_last_save) VALUES (?1, 1, 1, 1, 1, ?2, '0')",
                {"Preset " + std::to_string(row),
                 "/presets/Tarnix3/Pack/Preset " + std::to_string(row)});
        transaction.Commit();
    }
}

void BM_OpenLibraryOf10000Presets(benchmark::State& state)
{
    SilentCout silent;
    TempLibrary library;
    WriteLibraryOf10000Presets(library);
    const bool changed = state.range(0) != 0;
    std::int64_t shift = 0;
    for (auto _ : state)
    {
        if (changed)
        {
            state.PauseTiming();
            std::filesystem::last_write_time(library.Path(),
                                             std::filesystem::file_time_type::clock::now() +
                                                 std::chrono::seconds(++shift));
            state.ResumeTiming();
        }
        PresetBrowserModel model(library.Path(), SystemSqlite());
        benchmark::DoNotOptimize(model.GetDatabase().IsOpen());
    }
}
// Arg 0: the file as its last opening left it; 1: the file's time moved before each opening, as
// when another instance wrote it in between.
BENCHMARK(BM_OpenLibraryOf10000Presets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The checks the opening leaves to the update's task (the quick one; with Arg 1 the full one
// too), the opening itself not timed.
void BM_DeferredCheckOf10000Presets(benchmark::State& state)
{
    SilentCout silent;
    TempLibrary library;
    WriteLibraryOf10000Presets(library);
    {
        PresetBrowserModel model(library.Path(), SystemSqlite());
        model.GetDatabase().RunDeferredCheck();  // the clean file recorded
    }
    const bool changed = state.range(0) != 0;
    std::int64_t shift = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        if (changed)
            std::filesystem::last_write_time(library.Path(),
                                             std::filesystem::file_time_type::clock::now() +
                                                 std::chrono::seconds(++shift));
        auto model = std::make_unique<PresetBrowserModel>(library.Path(), SystemSqlite());
        state.ResumeTiming();
        benchmark::DoNotOptimize(model->GetDatabase().RunDeferredCheck());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeferredCheckOf10000Presets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
