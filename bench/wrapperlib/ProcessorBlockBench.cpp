// The audio processor component's block road, as a host calls it: BaseProcessor::process for
// blocks of 512 frames with 0 or 100 host parameter changes each, around a do-nothing engine
// (the test's fake engine library: the time is the framework's own) and around the product's
// real engine playing a four-note chord.
//
// Counters:
// - period_fraction: the mean time of one block as a fraction of its period at 44.1 kHz, that
//   is the share of one core the instance takes;
// - allocations: allocations counted in process over the whole run; the run fails when there
//   is any.
// The processor's 20 ms tick (a message-thread task) runs every two blocks, outside the timing
// and the count.

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "fakes/FakeEngineControl.h"
#include "tests/engine/core/AllocationCounter.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/SdkHelpers/ProcessDataBuilder.h"
#include "wrapperlib/VST3/BaseProcessor.h"
#include "wrapperlib/VST3/ExchangeContents.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>

using namespace Meridane;
using namespace Meridane::WrapperLib;
using Meridane::SdkHelpers::ProcessDataBuilder;

namespace {

constexpr double kSampleRate = 44100.0;
constexpr int32_t kFrames = 512;

enum class Engine
{
    kNull,
    kReal,
};

// One processor in a temporary resources folder of its own, its user data beside it.
class ProcessorRig
{
public:
    explicit ProcessorRig(Engine inEngine)
    {
        char pattern[] = "/tmp/tarnix-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr)
            return;
        mFolder = pattern;
        ::setenv(kProgramDataDirEnv, (mFolder + "/data").c_str(), 1);
        ResetModel();
        CSingleton<Resources>::DestroyInstance();
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mFolder);
        Quiet();

        std::string product;
        if (inEngine == Engine::kNull)
        {
            product = "NullSynth";
            mControl.mScript.mParams = TarnixTest::ExchangeEngineParams();
            mControl.mScript.mRecordBlocks = false;
            mControl.mScript.mEchoInputs = false;
            std::ofstream(mFolder + "/" + product + ".xml", std::ios::binary)
                << TarnixTest::ExchangeProductContents(false);
            if (!Install("x86_64-linux/libfakeEngine.so", TARNIX_FAKE_ENGINE))
                return;
        }
        else
        {
            product = "Tarnix3";
            std::error_code error;
            std::filesystem::copy_file(std::string(TARNIX_SOURCE_DIR) + "/resources/Tarnix3.xml",
                                       mFolder + "/Tarnix3.xml", error);
            if (error || !Install("x86_64-linux/libtarnixProcessor.so", TARNIX_PROCESSOR_LIBRARY))
                return;
        }
        mProcessor = Steinberg::owned(new BaseProcessor(product));
        mProcessor->SetMessageThreadSource([] { return nullptr; });
        if (mProcessor->initialize(nullptr) != Steinberg::kResultOk)
            return;
        Steinberg::Vst::ProcessSetup setup{Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32,
                                           kFrames, kSampleRate};
        mProcessor->setupProcessing(setup);
        mProcessor->activateBus(Steinberg::Vst::kAudio, Steinberg::Vst::kOutput, 0, true);
        mProcessor->setProcessing(true);
        mReady = true;
    }

    ~ProcessorRig()
    {
        if (mProcessor)
            mProcessor->terminate();
        mProcessor = nullptr;
        ResetModel();
        if (!mFolder.empty())
            std::filesystem::remove_all(mFolder);
    }

    bool IsReady() const { return mReady; }

    // Up to inCount engine-bound automatable host parameters of the product.
    std::vector<uint32_t> AutomatedParams(std::size_t inCount) const
    {
        std::vector<uint32_t> ids;
        const InstrumentParamDesc& instrument = mProcessor->GetInstrumentParamDesc(0);
        for (uint32_t i = 0; i < instrument.GetNbVstParams() && ids.size() < inCount; ++i)
        {
            const ParameterDescriptor& descriptor = instrument.GetDescriptor(i);
            if (descriptor.mEngineParamId >= 0 &&
                descriptor.mVstFlags == Steinberg::Vst::ParameterInfo::kCanAutomate)
                ids.push_back(i);
        }
        return ids;
    }

    Steinberg::IPtr<BaseProcessor> mProcessor;

private:
    static void ResetModel()
    {
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        CSingleton<InstrumentParamDescArray>::DestroyInstance();
    }

    // Only failures that stop the run are worth a line here.
    void Quiet()
    {
        const std::string path = mFolder + "/quiet.conf";
        std::ofstream(path) << "parameters assert\nprocess assert\nmidi assert\nmessage assert\n"
                               "internal assert\nexternal assert\ndescription assert\n"
                               "timing assert\ninit assert\nexit assert\nstate assert\n"
                               "audio_engine assert\n";
        CSingleton<CLog>::GetInstance()->LoadConfigFile(path);
    }

    bool Install(const std::string& inFileText, const char* inSource)
    {
        const std::filesystem::path target = std::filesystem::path(mFolder) / inFileText;
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        return std::filesystem::copy_file(inSource, target, error);
    }

    std::string mFolder;
    TarnixTest::FakeEngineControl mControl;
    bool mReady = false;
};

// Arguments: engine (0 null, 1 real), host parameter changes per block.
void BM_ProcessorBlock(benchmark::State& state)
{
    const auto engine = state.range(0) == 0 ? Engine::kNull : Engine::kReal;
    const auto nbChanges = static_cast<int32_t>(state.range(1));
    ProcessorRig rig(engine);
    if (!rig.IsReady())
    {
        state.SkipWithError("the processor could not be set up");
        return;
    }

    // The changes: one point each on 100 parameters (the real engine), or 50 points on each of
    // the null engine's two bound parameters.
    ProcessDataBuilder host(kFrames, 0, 2, 16, std::max(nbChanges, 1), 64);
    const std::vector<uint32_t> params = rig.AutomatedParams(engine == Engine::kReal ? 100 : 2);
    for (int32_t i = 0; i < nbChanges && !params.empty(); ++i)
        host.Changes().AddPoint(params[static_cast<std::size_t>(i) % params.size()],
                                (i * 5) % kFrames, (i % 100) / 100.0);
    if (engine == Engine::kReal)
        for (int16_t pitch : {int16_t{57}, int16_t{60}, int16_t{64}, int16_t{69}})
            host.Events().AddNoteOn(0, 0, pitch, 0.8f);

    // Warm up with the notes, then play the held chord with the changes.
    rig.mProcessor->process(host.Build(kFrames));
    rig.mProcessor->RunTimerTick();
    host.Events().Clear();
    Steinberg::Vst::ProcessData& block = host.Build(kFrames);
    int64_t blocks = 0;
    long allocations = 0;
    std::chrono::steady_clock::duration busy{};
    for (auto _ : state)
    {
        const long before = TarnixTest::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.mProcessor->process(block));
        busy += std::chrono::steady_clock::now() - start;
        allocations += TarnixTest::AllocationCount() - before;
        if (++blocks % 2 == 0)
        {
            state.PauseTiming();
            rig.mProcessor->RunTimerTick();
            state.ResumeTiming();
        }
    }
    const double period = kFrames / kSampleRate;
    state.counters["period_fraction"] =
        std::chrono::duration<double>(busy).count() / (static_cast<double>(blocks) * period);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("process allocated");
}

void ProcessorBlockArguments(benchmark::internal::Benchmark* inBenchmark)
{
    inBenchmark->ArgNames({"real_engine", "changes"});
    for (int64_t engine : {0, 1})
        for (int64_t changes : {0, 100})
            inBenchmark->Args({engine, changes});
}
BENCHMARK(BM_ProcessorBlock)->Apply(ProcessorBlockArguments)->UseRealTime()->MinTime(0.2);

}  // namespace
