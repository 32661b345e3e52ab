// The block road of the plug-in around a do-nothing engine: the slot mixer, the process data
// exchange filling each slot's engine record from the host block (parameter changes through
// MIDI learn, events) and draining its outputs (the keyboard display), for 64, 512 and 4096
// frames, 0, 100 and 2080 MIDI CC helper changes, 0 and 1024 events, with 1 and 3 slots.
//
// Counters:
// - period_fraction: the mean time of one block as a fraction of the block's period at
//   44.1 kHz (1.0 would use the whole real-time budget);
// - allocations: allocations counted on the block road over the whole run; the run fails when
//   there is any.
// The controller drain (the 20 ms timer, a message-thread task) runs every 20 ms of audio,
// outside the timing and the count. The log is silenced: the keyboard display fills the
// controller rings at these event rates and would report it every tick.

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"
#include "engine/interface/EngineLibraryName.h"
#include "fakes/FakeEngineControl.h"
#include "sdkhelpers/ProcessDataBuilder.h"
#include "tests/support/AllocationWatch.h"
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/MeridaneProcessor/PlugInsMixer.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Processor/IProcessDataHost.h"
#include "wrapperlib/Processor/ProcessDataManager.h"
#include "wrapperlib/Shared/IParametersModifier.h"
#include "wrapperlib/VST3/ExchangeContents.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane;
using namespace Meridane::WrapperLib;
using Meridane::SdkHelpers::ProcessDataBuilder;

namespace {

constexpr double kSampleRate = 44100.0;

// The processor's value store as flat tables per slot, like the processor keeps it.
class FlatParamsModifier : public IParametersModifier
{
public:
    FlatParamsModifier() : IParametersModifier(kDefaultNbSlots) {}

    void SizeSlot(uint32_t inSlot)
    {
        const InstrumentParamDesc& instrument = GetInstrumentParamDesc(inSlot);
        mVst[inSlot].assign(instrument.GetNbVstParams(), 0.0f);
        mInternal[inSlot].clear();
        for (uint32_t i = 0; i < instrument.GetNbInternalParams(); ++i)
        {
            const ParamValue& value = instrument.GetDescriptor(i | kInternalParamIdFlag).mData;
            const void* data = nullptr;
            int32_t size = 0;
            value.GetData(data, size);
            const auto* bytes = static_cast<const uint8_t*>(data);
            mInternal[inSlot].emplace_back(bytes, bytes + size);
        }
    }

    float GetVstParameterValue(int32_t inId) override
    {
        const SlotParamId parts = SplitSlotParamId(static_cast<uint32_t>(inId));
        return parts.slot < 3 && parts.position < mVst[parts.slot].size()
                   ? mVst[parts.slot][parts.position]
                   : -1.0f;
    }
    void SetVstValue(int32_t inId, float inValue, int32_t) override
    {
        const SlotParamId parts = SplitSlotParamId(static_cast<uint32_t>(inId));
        if (parts.slot < 3 && parts.position < mVst[parts.slot].size())
            mVst[parts.slot][parts.position] = inValue;
    }
    void GetInternalValue(int32_t inId, int32_t& outSize, const void*& outData) override
    {
        const SlotParamId parts = SplitSlotParamId(static_cast<uint32_t>(inId));
        outSize = 0;
        outData = nullptr;
        if (parts.slot < 3 && parts.position < mInternal[parts.slot].size())
        {
            outSize = static_cast<int32_t>(mInternal[parts.slot][parts.position].size());
            outData = mInternal[parts.slot][parts.position].data();
        }
    }
    bool SetInternalValue(int32_t inId, int32_t inSize, const void* inData, int32_t) override
    {
        const SlotParamId parts = SplitSlotParamId(static_cast<uint32_t>(inId));
        if (parts.slot >= 3 || parts.position >= mInternal[parts.slot].size())
            return false;
        std::vector<uint8_t>& value = mInternal[parts.slot][parts.position];
        if (static_cast<std::size_t>(inSize) > value.size())
            return false;
        std::memcpy(value.data(), inData, static_cast<std::size_t>(inSize));
        return true;
    }

private:
    std::vector<float> mVst[3];
    std::vector<std::vector<uint8_t>> mInternal[3];
};

class BenchHost : public IProcessDataHost
{
public:
    IParametersModifier& GetParametersModifier() override { return mModifier; }
    IMidiControllerLookup* GetMidiControllerLookup() override { return &mLookup; }
    bool SendMessageToController(const void*, uint32_t, int32_t) override { return true; }
    void SendEngineValueToController(uint32_t, int32_t) override {}
    bool IsControllerConnected() override { return false; }
    int32_t GetStateSyncStep() override { return kStateSyncIdle; }
    bool IsLoadingState() override { return false; }
    uint32_t GetNbEngineSlots() override { return mNbSlots; }

    FlatParamsModifier mModifier;
    TarnixTest::FakeMidiLookup mLookup;
    uint32_t mNbSlots = 0;
};

// One plug-in instance's engine host and exchange on copies of the fake engine library, in a
// temporary resources folder of its own.
class BenchRig
{
public:
    explicit BenchRig(uint32_t inNbSlots)
    {
        if (Folder().empty())
            return;
        Quiet();
        ResetModel();
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(Folder());
        const bool threeSlots = inNbSlots == 3;
        mControl.mScript.mParams = TarnixTest::ExchangeEngineParams();
        mControl.mScript.mRecordBlocks = false;
        if (!Install("fakeEngine") || (threeSlots && !Install("fakeExtra")) ||
            !Load(0, TarnixTest::ExchangeProductContents(threeSlots)) ||
            (threeSlots && !Load(1, TarnixTest::ExchangeExtraInstrumentContents())))
            return;

        FlatParamsModifier& modifier = mHost.mModifier;
        modifier.BuildKnownInternalParamIds(0);
        modifier.SizeSlot(0);
        mPlugIns = std::make_unique<PlugInsManager>();
        if (!mPlugIns->CheckProcessorDescriptors(&modifier))
            return;
        mPlugIns->LoadPlugIns();
        for (uint32_t slot = 1; threeSlots && slot < 3; ++slot)
        {
            modifier.GetParamDescProxy().SetInstrumentIndexForSlot(slot, 1);
            modifier.BuildKnownInternalParamIds(slot);
            modifier.SizeSlot(slot);
            if (!mPlugIns->CreateProcessorInSlot(1, slot))
                return;
        }
        mHost.mNbSlots = mPlugIns->GetNbSlots();
        mData = std::make_unique<ProcessDataManager>();
        mData->SetUp(&mHost);
        mMixer = std::make_unique<PlugInsMixer>();
        mMixer->SetPlugInsManager(mPlugIns.get());
        mMixer->SetProcessDataManager(mData.get());
        mMixer->SetSampleRate(static_cast<float>(kSampleRate));
        mReady = mHost.mNbSlots == inNbSlots;
    }

    ~BenchRig()
    {
        mMixer.reset();
        mData.reset();
        mPlugIns.reset();
        ResetModel();
    }

    bool IsReady() const { return mReady; }

    uint32_t ParamId(const std::string& inName, uint32_t inSlot)
    {
        uint32_t id = 0;
        mHost.mModifier.GetParamDescProxy().GetParamIdByName(inSlot, inName, id);
        return id;
    }
    uint32_t FirstHelper() const
    {
        return static_cast<uint32_t>(
            CSingleton<InstrumentParamDescArray>::GetInstance()->At(0).GetMIDICCHelperVstIndex(1));
    }

    BenchHost mHost;
    std::unique_ptr<PlugInsManager> mPlugIns;
    std::unique_ptr<ProcessDataManager> mData;
    std::unique_ptr<PlugInsMixer> mMixer;

private:
    static void ResetModel()
    {
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        CSingleton<InstrumentParamDescArray>::DestroyInstance();
    }

    // Only failures that stop the run are worth a line here; the log keeps this for the
    // process once set.
    void Quiet()
    {
        static bool quiet = false;
        if (quiet)
            return;
        quiet = true;
        const std::string path = Folder() + "/log.conf";
        std::ofstream(path) << "parameters assert\nprocess assert\nmidi assert\nmessage assert\n"
                               "internal assert\nexternal assert\ndescription assert\n"
                               "timing assert\ninit assert\n";
        CSingleton<CLog>::GetInstance()->LoadConfigFile(path);
    }

    bool Install(const std::string& inLibName)
    {
        const std::filesystem::path target =
            std::filesystem::path(Folder()) /
            Processor::ComposeEngineLibraryFileText("x86_64-linux", inLibName);
        std::error_code error;
        std::filesystem::create_directories(target.parent_path(), error);
        return std::filesystem::copy_file(TARNIX_FAKE_ENGINE, target, error);
    }

    bool Load(uint32_t inInstrument, const std::string& inText)
    {
        const std::string path = Folder() + "/contents" + std::to_string(inInstrument) + ".xml";
        std::ofstream(path, std::ios::binary) << inText;
        ContentLoader loader(inInstrument);
        return loader.Load(path) != 3;
    }

    const std::string& Folder() const { return mFolder.Path(); }

    Meridane::Bench::BenchFolder mFolder;  // removed after the instance has ended
    TarnixTest::FakeEngineControl mControl;
    bool mReady = false;
};

// Arguments: frames, MIDI CC helper changes, events, slots.
void BM_BlockExchange(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    const auto nbChanges = static_cast<int32_t>(state.range(1));
    const auto nbEvents = static_cast<int32_t>(state.range(2));
    const auto nbSlots = static_cast<uint32_t>(state.range(3));
    BenchRig rig(nbSlots);
    if (!rig.IsReady())
    {
        state.SkipWithError("the engine host could not be set up");
        return;
    }

    // Every change is a MIDI CC helper assigned to a parameter of one of the slots.
    const uint32_t firstHelper = rig.FirstHelper();
    const int32_t targets[3] = {static_cast<int32_t>(rig.ParamId("Cutoff", 0)),
                                static_cast<int32_t>(rig.ParamId("Level", 1)),
                                static_cast<int32_t>(rig.ParamId("Cutoff", 2))};
    ProcessDataBuilder host(frames, 0, 2, std::max(nbEvents, 1), std::max(nbChanges, 1), 1);
    for (int32_t i = 0; i < nbChanges; ++i)
    {
        rig.mHost.mLookup.mAssignments[{i % 130, i / 130}] =
            TarnixTest::TestAssignment{targets[nbSlots == 3 ? i % 3 : 0]};
        host.Changes().AddPoint(firstHelper + static_cast<uint32_t>(i), i % frames,
                                (i % 100) / 100.0);
    }
    for (int32_t i = 0; i < nbEvents; ++i)
    {
        const int32_t offset = static_cast<int32_t>(static_cast<int64_t>(i) * frames / nbEvents);
        const auto pitch = static_cast<int16_t>(i % 128);
        if ((i / 128) % 2 == 0)
            host.Events().AddNoteOn(offset, 0, pitch, 0.8f);
        else
            host.Events().AddNoteOff(offset, 0, pitch, 0.0f);
    }

    // Warm up, then time the blocks; the controller drain runs every 20 ms of audio.
    Steinberg::Vst::ProcessData& block = host.Build(frames);
    rig.mMixer->Process(block);
    rig.mData->timerCallback();
    const int64_t blocksPerTick =
        std::max<int64_t>(1, static_cast<int64_t>(0.02 * kSampleRate) / frames);
    int64_t blocks = 0;
    long allocations = 0;
    std::chrono::steady_clock::duration busy{};
    for (auto _ : state)
    {
        const long before = TarnixTest::AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(rig.mMixer->Process(block));
        busy += std::chrono::steady_clock::now() - start;
        allocations += TarnixTest::AllocationCount() - before;
        if (++blocks % blocksPerTick == 0)
        {
            state.PauseTiming();
            rig.mData->timerCallback();
            state.ResumeTiming();
        }
    }
    const double period = frames / kSampleRate;
    state.counters["period_fraction"] =
        std::chrono::duration<double>(busy).count() / (static_cast<double>(blocks) * period);
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0)
        state.SkipWithError("the block road allocated");
}

void BlockExchangeArguments(benchmark::internal::Benchmark* inBenchmark)
{
    inBenchmark->ArgNames({"frames", "changes", "events", "slots"});
    for (int64_t slots : {1, 3})
        for (int64_t frames : {64, 512, 4096})
            for (int64_t changes : {0, 100, 2080})
                for (int64_t events : {0, 1024})
                    inBenchmark->Args({frames, changes, events, slots});
}
BENCHMARK(BM_BlockExchange)->Apply(BlockExchangeArguments)->UseRealTime()->MinTime(0.05);

}  // namespace
