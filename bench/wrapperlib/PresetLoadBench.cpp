// Loading a preset end to end on the processor side: the preset file read from disk
// (PresetData::ReadPresetFile, with the file-system check) and applied by a PresetManager to
// the processor's parameters of the product's real description and engine (every "savedinpreset"
// value stored and queued for the engine). One block after each load takes the queued values to
// the engine, outside the timing.
//
// Time: milliseconds per load (file to processor values).
#include "bench/wrapperlib/ProcessorRig.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "sdkhelpers/ProcessDataBuilder.h"
#include "wrapperlib/Presets/PresetManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace Meridane;
using namespace Meridane::WrapperLib;
using Meridane::Bench::kFrames;
using Meridane::JuceMeridaneLib::PresetData;

namespace {

// The current sound of the rig's processor saved as a user preset beside it; its file, or an
// empty text when it could not be saved.
std::string SaveBenchPreset(const Bench::ProcessorRig& inRig)
{
    const std::string folder = inRig.Folder() + "/presets";
    PresetManager presets(inRig.mProcessor, nullptr);
    presets.SetPresetFolder(folder);
    PresetData named;
    named.id.name = "Bench";
    named.id.pack = "Bench Pack";
    named.id.instrument = static_cast<int32_t>(JuceMeridaneLib::GetCurrentInstrumentIndex());
    if (!presets.ApplyStateToSlot(named, 0))
        return {};
    const std::string file = named.id.GetFilePath(
        folder + "/" +
        JuceMeridaneLib::GetInstrumentFullName(static_cast<uint32_t>(named.id.instrument)));
    return std::filesystem::is_regular_file(file) ? file : std::string();
}

void BM_PresetLoadFileToProcessor(benchmark::State& state)
{
    Bench::ProcessorRig rig(Bench::Engine::kReal);
    const std::string presetFile = rig.IsReady() ? SaveBenchPreset(rig) : std::string();
    if (presetFile.empty())
    {
        state.SkipWithError("the processor or its preset could not be set up");
        return;
    }
    SdkHelpers::ProcessDataBuilder host(kFrames, 0, 2, 16, 1, 64);
    Steinberg::Vst::ProcessData& block = host.Build(kFrames);
    for (auto _ : state)
    {
        PresetData preset;
        if (!PresetData::ReadPresetFile(presetFile, preset, true))
        {
            state.SkipWithError("the preset file could not be read");
            return;
        }
        PresetManager presets(rig.mProcessor, nullptr);
        benchmark::DoNotOptimize(presets.Load(preset, 0));
        state.PauseTiming();
        rig.mProcessor->process(block);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PresetLoadFileToProcessor)->Unit(benchmark::kMillisecond);

}  // namespace
