// Costs of the preset library on 10 000 generated presets (nine in ten of this product, eight
// packs of both origins, six types, five authors, up to three characteristics each): the
// library update from scratch and incrementally (nothing changed, 1 % of the files changed), an
// instance's start on the indexed library with what it writes,
// every browser search and facet set the filter lists ask for, and the stand-alone look-ups.
// The presets are written once per run, under the system's temporary folder (GeneratedPresets).

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Database/SqliteLibrary.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetRows.h"

#include "jucemeridanelib/PresetBrowser/PresetTreeSupport.h"

#include "bench/SilentCout.h"
#include "bench/jucemeridanelib/PresetBrowser/GeneratedPresets.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;

using Meridane::Bench::GeneratedPresets;
using Meridane::Bench::SilentCout;

namespace {

constexpr int kPresetCount = GeneratedPresets::kPresetCount;

std::unique_ptr<PresetBrowserController> OpenLibrary(bool update)
{
    return std::make_unique<PresetBrowserController>(GeneratedPresets::Get().Database(),
                                                     std::vector<std::string>{"Tarnix"}, "Tarnix",
                                                     TarnixTest::ControllerOptions(nullptr, update,
                                                                                   false));
}

void BM_IndexFromScratch(benchmark::State& state)
{
    SilentCout silent;
    const GeneratedPresets& presets = GeneratedPresets::Get();
    for (auto _ : state)
    {
        state.PauseTiming();
        presets.RemoveDatabase();
        state.ResumeTiming();
        auto controller = OpenLibrary(true);
        benchmark::DoNotOptimize(controller->GetLastUpdateStats().added);
    }
    state.SetItemsProcessed(state.iterations() * kPresetCount);
}
BENCHMARK(BM_IndexFromScratch)->Unit(benchmark::kMillisecond)->Iterations(3);

// Arg: per mille of the files given a new modification time before each update.
void BM_IndexIncrementally(benchmark::State& state)
{
    SilentCout silent;
    const GeneratedPresets& presets = GeneratedPresets::Get();
    presets.RemoveDatabase();
    auto controller = OpenLibrary(true);
    const auto perMille = static_cast<std::size_t>(state.range(0));
    std::int64_t shift = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        ++shift;
        for (std::size_t i = 0; i < presets.Paths().size(); i += 1000)
            for (std::size_t j = i; j < i + perMille && j < presets.Paths().size(); ++j)
                TarnixTest::SetFileTime(presets.Paths()[j], 1600000000 + shift);
        state.ResumeTiming();
        controller->UpdateDatabase(true, false);
    }
    state.counters["changed"] = controller->GetLastUpdateStats().changed;
}
BENCHMARK(BM_IndexIncrementally)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond);

// An instance's start on a library already in step with the preset folders: the library opened,
// the instruments and fixed characteristics written where missing, the update run, the
// instance gone again. Counters per start, from /proc/self/io: the bytes handed to write calls
// and the number of those calls (the library's log and file, the check record; the log of this
// benchmark is silenced), and whether another connection saw the library change (0 or 1).
void BM_StartOnIndexedLibrary(benchmark::State& state)
{
    SilentCout silent;
    const GeneratedPresets& presets = GeneratedPresets::Get();
    presets.RemoveDatabase();
    OpenLibrary(true);
    OpenLibrary(true);  // a start after a change finds the file changed since its last check
    SqliteLibrarySearch systemSqlite;
    systemSqlite.mSystemLibrary = kSqliteLibraryFileName;
    Database observer(presets.Database(), 1000, systemSqlite);
    const auto dataVersion = [&observer] {
        std::string version;
        observer.ExecuteForValue("PRAGMA data_version", version);
        return version;
    };
    const auto writes = [] {
        std::ifstream io("/proc/self/io");
        std::string key;
        double value = 0.0;
        double bytes = 0.0;
        double calls = 0.0;
        while (io >> key >> value)
        {
            if (key == "wchar:")
                bytes = value;
            else if (key == "syscw:")
                calls = value;
        }
        return std::make_pair(bytes, calls);
    };
    double changedStarts = 0.0;
    const auto before = writes();
    for (auto _ : state)
    {
        const std::string version = dataVersion();
        auto controller = OpenLibrary(true);
        controller.reset();
        if (dataVersion() != version)
            changedStarts += 1.0;
    }
    const auto after = writes();
    const auto starts = static_cast<double>(state.iterations());
    state.counters["bytes_written"] = (after.first - before.first) / starts;
    state.counters["write_calls"] = (after.second - before.second) / starts;
    state.counters["library_changed"] = changedStarts / starts;
}
BENCHMARK(BM_StartOnIndexedLibrary)->Unit(benchmark::kMillisecond);

// A library indexed once, with the browser's five query lists registered and visible.
class IndexedLibrary
{
public:
    static IndexedLibrary& Get()
    {
        static IndexedLibrary library;
        return library;
    }

    PresetBrowserController& Controller() { return *mController; }

    void Select(const std::vector<std::string>& factoryPacks,
                const std::vector<std::string>& userPacks, const std::vector<std::string>& types,
                const std::vector<std::string>& characteristics)
    {
        mFactoryPacks.SetSelection(factoryPacks);
        mUserPacks.SetSelection(userPacks);
        mTypes.SetSelection(types);
        mCharacteristics.SetSelection(characteristics);
        mInstruments.ClearSelection();
    }

private:
    IndexedLibrary()
    {
        SilentCout silent;
        GeneratedPresets::Get().RemoveDatabase();
        mController = OpenLibrary(true);
        mController->SetPackLists(&mFactoryPacks, &mUserPacks);
        mController->SetTypesList(&mTypes);
        mController->SetCharacteristicsList(&mCharacteristics);
        mController->SetInstrumentsList(&mInstruments);
        mInstruments.SetVisible(true);
        mController->ReloadFilterLists(false);
        mController->InitResults();
    }

    std::unique_ptr<PresetBrowserController> mController;
    PresetFilterListModel mFactoryPacks{{"Factory", "Packs", "pack", "factory", "1"}};
    PresetFilterListModel mUserPacks{{"User", "Packs", "pack", "factory", "0"}};
    PresetFilterListModel mTypes{{"Types", "Types", "type", "", ""}};
    PresetFilterListModel mCharacteristics{{"Characteristics", "", "", "", "", true}};
    PresetFilterListModel mInstruments{{"Instruments", "Instruments", "instrument_key", "", ""}};
};

struct SearchCase
{
    std::vector<std::string> factoryPacks, userPacks, types, characteristics;
    std::string text;
    bool favorites;
    int sort;
};

const SearchCase kSearches[] = {
    {{}, {}, {}, {}, "", false, kSortName},                  // 0 everything
    {{"Pack 1"}, {}, {}, {}, "", false, kSortName},          // 1 factory pack
    {{"Shared"}, {"Shared"}, {}, {}, "", false, kSortName},  // 2 both origins
    {{}, {}, {"Pad", "Lead"}, {}, "", false, kSortName},     // 3 two types
    {{}, {}, {}, {"Soft", "Long"}, "", false, kSortName},    // 4 all of two
    {{}, {}, {}, {}, "", true, kSortName},                   // 5 favourites
    {{}, {}, {}, {}, "12", false, kSortName},                // 6 search
    {{}, {}, {}, {}, "it's 50%_", false, kSortName},         // 7 quote and wildcards
    {{}, {}, {}, {}, "", false, kSortType},                  // 8 by type
    {{"Pack 1"}, {"Pack 3"}, {"Bass", "Lead"}, {"Bright"}, "1", false, kSortBank},  // 9 all
};

void BM_BrowserSearch(benchmark::State& state)
{
    IndexedLibrary& library = IndexedLibrary::Get();
    const SearchCase& search = kSearches[state.range(0)];
    library.Select(search.factoryPacks, search.userPacks, search.types, search.characteristics);
    for (auto _ : state)
        library.Controller().filterPresetList(search.text, search.favorites, search.sort, false,
                                              kSortNone, false);
    state.counters["results"] = static_cast<double>(library.Controller().GetResults().size());
}
BENCHMARK(BM_BrowserSearch)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

void BM_ReloadFilterLists(benchmark::State& state)
{
    IndexedLibrary& library = IndexedLibrary::Get();
    library.Select({}, {}, {}, {});
    for (auto _ : state)
        library.Controller().ReloadFilterLists(false);
}
BENCHMARK(BM_ReloadFilterLists)->Unit(benchmark::kMillisecond);

void BM_StandAloneLookUps(benchmark::State& state)
{
    PresetBrowserController& controller = IndexedLibrary::Get().Controller();
    PresetQueries& queries = controller.GetQueries();
    const PresetDataId id = TarnixTest::MakeId("Preset 4242", "Pack 2", true);
    for (auto _ : state)
        switch (state.range(0))
        {
        case 0:
            benchmark::DoNotOptimize(queries.GetFilteredPresets(kAnyMode, 3).size());
            break;
        case 1:
            benchmark::DoNotOptimize(
                queries.GetPresetsByType(kAnyMode, "Pack 2", kOriginFactory, "", 3).size());
            break;
        case 2:
            benchmark::DoNotOptimize(queries.GetTypesOfPacks(kAnyMode, "", kOriginAll, 3));
            break;
        case 3:
            benchmark::DoNotOptimize(queries.GetPacks(kOriginUser, kAnyMode, 3));
            break;
        case 4:
            benchmark::DoNotOptimize(controller.GetPresetFilePath(id));
            break;
        case 5:
            benchmark::DoNotOptimize(controller.GetPresetRow(4242));
            break;
        default:
            benchmark::DoNotOptimize(controller.GetPresetCounts());
            break;
        }
}
// 0 filtered presets, 1 presets by type, 2 types of packs, 3 packs, 4 file path, 5 preset row,
// 6 preset count.
BENCHMARK(BM_StandAloneLookUps)->DenseRange(0, 6)->Unit(benchmark::kMicrosecond);

void BM_NextPreset(benchmark::State& state)
{
    PresetBrowserController& controller = IndexedLibrary::Get().Controller();
    IndexedLibrary::Get().Select({}, {}, {}, {});
    controller.InitResults();
    for (auto _ : state)
        if (controller.getNext() < 0)
            controller.ResetCurrentPreset();
}
BENCHMARK(BM_NextPreset)->Unit(benchmark::kMicrosecond);

}  // namespace
