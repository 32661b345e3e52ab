// Preset files on disk: a save (temporary file, flush to disk, read-back, rename), a checked
// read, the identity read the preset browser does for every file it indexes, and export and
// import of a pack of 100 presets. A preset here holds 1500 values and 30 data parameters,
// about the size of a three-slot product preset. Files go to a fresh folder under the system's
// temporary folder; the flush to disk makes the save figures depend on the file system.

#include "bench/BenchFolder.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/PresetExchange.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetLibraryFiles.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace Meridane::JuceMeridaneLib;

namespace {

constexpr int kValues = 1500;
constexpr int kDataParams = 30;
constexpr int kPackSize = 100;

PresetData MakePreset(const std::string& name)
{
    PresetData preset;
    preset.id.name = name;
    preset.id.pack = "Bench";
    preset.id.instrument = static_cast<int32_t>(kTarnixInstrument);
    preset.id.characteristics = {"Dark", "Long"};
    unsigned seed = 7;
    for (int i = 0; i < kValues; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        preset.values["Param" + std::to_string(i)] = static_cast<float>(seed >> 8) / 16777216.0f;
    }
    for (int i = 0; i < kDataParams; ++i)
        preset.dataParams["Data" + std::to_string(i)] =
            std::string(64, static_cast<char>('a' + i % 26));
    return preset;
}

using Meridane::Bench::BenchFolder;

void BM_SavePresetFile(benchmark::State& state)
{
    BenchFolder folder;
    const PresetData preset = MakePreset("Save");
    const std::string root = folder.Path() + "/Tarnix V3";
    for (auto _ : state)
        if (!preset.SaveToFile(root))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SavePresetFile)->Unit(benchmark::kMicrosecond);

void BM_ReadPresetFileChecked(benchmark::State& state)
{
    BenchFolder folder;
    const PresetData preset = MakePreset("Read");
    const std::string root = folder.Path() + "/Tarnix V3";
    preset.SaveToFile(root);
    PresetData read;
    for (auto _ : state)
        if (!PresetData::ReadPresetFile(preset.id.GetFilePath(root), read, true))
            state.SkipWithError("read failed");
}
BENCHMARK(BM_ReadPresetFileChecked)->Unit(benchmark::kMicrosecond);

void BM_ReadPresetIdFromFile(benchmark::State& state)
{
    BenchFolder folder;
    const PresetData preset = MakePreset("Head");
    const std::string root = folder.Path() + "/Tarnix V3";
    preset.SaveToFile(root);
    PresetDataId id;
    for (auto _ : state)
        if (!PresetData::ReadPresetDataIdFromFile(preset.id.GetFilePath(root), id))
            state.SkipWithError("read failed");
}
BENCHMARK(BM_ReadPresetIdFromFile)->Unit(benchmark::kMicrosecond);

std::vector<PresetData> Pack()
{
    std::vector<PresetData> presets;
    for (int i = 0; i < kPackSize; ++i)
        presets.push_back(MakePreset("Preset " + std::to_string(i)));
    return presets;
}

void BM_ExportPack(benchmark::State& state)
{
    BenchFolder folder;
    const std::vector<PresetData> presets = Pack();
    const std::string target = folder.Path() + "/pack.zip";
    for (auto _ : state)
        if (!ExportImpl(target, presets))
            state.SkipWithError("export failed");
    state.counters["archiveBytes"] = static_cast<double>(std::filesystem::file_size(target));
}
BENCHMARK(BM_ExportPack)->Unit(benchmark::kMillisecond);

// Each import lands in a fresh presets root, so every preset is saved under its own name.
void BM_ImportPack(benchmark::State& state)
{
    BenchFolder folder;
    const std::string archive = folder.Path() + "/pack.zip";
    ExportImpl(archive, Pack());
    int round = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string root = folder.Path() + "/root" + std::to_string(++round);
        state.ResumeTiming();
        PresetLibraryFiles files(root);
        if (files.Import(archive).imported.size() != static_cast<std::size_t>(kPackSize))
            state.SkipWithError("import failed");
    }
}
BENCHMARK(BM_ImportPack)->Unit(benchmark::kMillisecond);

}  // namespace
