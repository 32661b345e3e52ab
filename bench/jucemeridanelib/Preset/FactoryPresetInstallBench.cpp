// The factory preset installation that every plug-in instance runs while it initialises: the
// first use, which checks and copies a shipped pack of 64 presets of product size (about 300
// values each) into an empty presets root, and every later start, which finds them in place
// and only compares file times. Files go to a fresh folder under the system's temporary
// folder; the first-use figure includes a flush to disk per file.

#include "bench/BenchFolder.h"
#include "jucemeridanelib/Preset/FactoryPresetInstall.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

using namespace Meridane::JuceMeridaneLib;

namespace {

constexpr int kPresets = 64;
constexpr int kValues = 300;

using Meridane::Bench::BenchFolder;

// The shipped tree: kPresets presets in four packs.
std::string ShipPack(const std::string& inFolder)
{
    const std::string shipped = inFolder + "/presets";
    for (int i = 0; i < kPresets; ++i)
    {
        PresetData preset;
        preset.id.name = "Preset " + std::to_string(i);
        preset.id.pack = "Pack " + std::to_string(i % 4);
        preset.id.instrument = static_cast<int32_t>(kTarnixInstrument);
        preset.id.factory = true;
        for (int v = 0; v < kValues; ++v)
            preset.values["Param" + std::to_string(v)] =
                static_cast<float>((v * 37 + i) % 101) / 100.0f;
        const std::string folder = shipped + "/Tarnix V3/Factory/" + preset.id.pack;
        std::filesystem::create_directories(folder);
        std::ofstream file(folder + "/" + preset.id.name, std::ios::binary);
        PresetData::SaveToStream(file, preset);
    }
    return shipped;
}

void BM_FactoryInstallFirstUse(benchmark::State& state)
{
    BenchFolder folder;
    const std::string shipped = ShipPack(folder.Path());
    const std::string root = folder.Path() + "/Presets";
    for (auto _ : state)
    {
        state.PauseTiming();
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        state.ResumeTiming();
        const FactoryInstallReport report = InstallFactoryPresets(shipped, root);
        if (report.mInstalled != kPresets)
            state.SkipWithError("not every preset was installed");
    }
    state.SetItemsProcessed(state.iterations() * kPresets);
}
BENCHMARK(BM_FactoryInstallFirstUse)->Unit(benchmark::kMillisecond);

void BM_FactoryInstallUpToDate(benchmark::State& state)
{
    BenchFolder folder;
    const std::string shipped = ShipPack(folder.Path());
    const std::string root = folder.Path() + "/Presets";
    std::filesystem::create_directories(root);
    InstallFactoryPresets(shipped, root);
    for (auto _ : state)
    {
        const FactoryInstallReport report = InstallFactoryPresets(shipped, root);
        if (report.mUpToDate != kPresets)
            state.SkipWithError("the installed presets were not found up to date");
    }
    state.SetItemsProcessed(state.iterations() * kPresets);
}
BENCHMARK(BM_FactoryInstallUpToDate)->Unit(benchmark::kMicrosecond);

}  // namespace
