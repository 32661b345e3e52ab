// Loading a preset end to end on the processor side: the preset file read from disk
// (PresetData::ReadPresetFile, with the file-system check) and applied by a PresetManager to
// the processor's parameters of the product's real description and engine (every "savedinpreset"
// value stored and queued for the engine). One block after each load takes the queued values to
// the engine, outside the timing.
//
// Time: milliseconds per load (file to processor values).
#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Presets/PresetManager.h"
#include "wrapperlib/SdkHelpers/ProcessDataBuilder.h"
#include "wrapperlib/VST3/BaseProcessor.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <stdlib.h>

using namespace Meridane;
using namespace Meridane::WrapperLib;
using Meridane::JuceMeridaneLib::PresetData;

namespace {

constexpr int32_t kFrames = 512;

// The product's processor on its real engine in a temporary resources folder, its user data
// and presets beside it.
class PresetLoadRig
{
public:
    PresetLoadRig()
    {
        char pattern[] = "/tmp/tarnix-preset-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        mFolder = pattern;
        ::setenv(kProgramDataDirEnv, (mFolder + "/data").c_str(), 1);
        ResetModel();
        CSingleton<Resources>::DestroyInstance();
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mFolder);
        const std::string quiet = mFolder + "/quiet.conf";
        std::ofstream(quiet)
            << "parameters assert\nprocess assert\nmessage assert\ninternal assert\n"
               "description assert\ntiming assert\ninit assert\nexit assert\n"
               "state assert\naudio_engine assert\npreset assert\n";
        CSingleton<CLog>::GetInstance()->LoadConfigFile(quiet);
        std::error_code error;
        std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml",
                                   mFolder + "/Tarnix3.xml", error);
        const std::filesystem::path library = std::filesystem::path(mFolder) / "x86_64-linux";
        std::filesystem::create_directories(library, error);
        if (error || !std::filesystem::copy_file(TARNIX_PROCESSOR_LIBRARY,
                                                 library / "libtarnixProcessor.so", error))
            return;
        mProcessor = Steinberg::owned(new BaseProcessor("Tarnix3"));
        mProcessor->SetMessageThreadSource([] { return nullptr; });
        if (mProcessor->initialize(nullptr) != Steinberg::kResultOk)
            return;
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           kFrames, 44100.0};
        mProcessor->setupProcessing(setup);
        mProcessor->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
        mProcessor->setProcessing(true);

        // The current sound saved as a user preset.
        PresetManager presets(mProcessor, nullptr);
        presets.SetPresetFolder(mFolder + "/presets");
        PresetData named;
        named.id.name = "Bench";
        named.id.pack = "Bench Pack";
        named.id.instrument = static_cast<int32_t>(JuceMeridaneLib::GetCurrentInstrumentIndex());
        if (!presets.ApplyStateToSlot(named, 0))
            return;
        mPresetFile = named.id.GetFilePath(
            mFolder + "/presets/" +
            JuceMeridaneLib::GetInstrumentFullName(static_cast<uint32_t>(named.id.instrument)));
        mReady = std::filesystem::is_regular_file(mPresetFile);
    }
    ~PresetLoadRig()
    {
        if (mProcessor)
            mProcessor->terminate();
        mProcessor = nullptr;
        ResetModel();
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder);
    }
    PresetLoadRig(const PresetLoadRig&) = delete;
    PresetLoadRig& operator=(const PresetLoadRig&) = delete;

    bool IsReady() const { return mReady; }

    Steinberg::IPtr<BaseProcessor> mProcessor;
    std::string mPresetFile;

private:
    static void ResetModel()
    {
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        CSingleton<InstrumentParamDescArray>::DestroyInstance();
    }

    std::string mFolder;
    bool mReady = false;
};

void BM_PresetLoadFileToProcessor(benchmark::State& state)
{
    PresetLoadRig rig;
    if (!rig.IsReady())
    {
        state.SkipWithError("the processor or its preset could not be set up");
        return;
    }
    SdkHelpers::ProcessDataBuilder host(kFrames, 0, 2, 16, 1, 64);
    Steinberg::Vst::ProcessData& block = host.Build(kFrames);
    for (auto _ : state)
    {
        PresetData preset;
        if (!PresetData::ReadPresetFile(rig.mPresetFile, preset, true))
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
