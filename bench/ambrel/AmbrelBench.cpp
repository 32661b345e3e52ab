// The cost of one render call through Ambrel around the product's bundle against the same
// block sent straight to the plug-in's VST3 processor: 256- and 1024-frame blocks at 48 kHz,
// each with 128 MIDI packets (64 short notes) and 100 automated parameters. The automation is
// posted before the block and not timed; the counters give the render thread's allocations per
// block. BM_AmbrelBlock and BM_DirectBlock time each path alone; BM_AmbrelOverhead plays both
// side by side, block for block, and reports the wrapper's overhead per block in microseconds
// (overhead_us) and in percent of the direct block (overhead_percent). BM_AmbrelControllerBlock
// adds 32 control changes per block (mod wheel and cutoff, on the plug-in's channel), which go
// through the MIDI controller map the wrapper adopts at each render call and into the queue
// toward the editor:
//   build/bin/ambrel_bench --benchmark_repetitions=5
#include "ambrel/AaxTestHost.h"
#include "ambrel/AmbrelTestFolders.h"
#include "bench/SilentCout.h"
#include "support/AllocationWatch.h"

#include "LockWatch.h"

#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace TarnixTest;

namespace {

const std::string kBundle = TARNIX_PRODUCT_BUNDLE;
constexpr int kPackets = 128;
constexpr int kAutomated = 100;

std::vector<Aax::AAX_CMidiPacket> BlockPackets(int32_t inFrames, int inControllers = 0)
{
    std::vector<Aax::AAX_CMidiPacket> packets;
    for (int i = 0; i < inControllers; ++i)
        packets.push_back(MidiPacket(static_cast<uint32_t>(i * inFrames / inControllers), 0xB0,
                                     i % 2 == 0 ? 1 : 74, static_cast<unsigned char>(i * 4 % 128)));
    for (int i = 0; i < kPackets / 2; ++i)
    {
        const auto at = static_cast<uint32_t>(i * inFrames / (kPackets / 2));
        const auto pitch = static_cast<unsigned char>(48 + i % 24);
        packets.push_back(MidiPacket(at, 0x90, pitch, 90));
        packets.push_back(
            MidiPacket(std::min<uint32_t>(at + 2, static_cast<uint32_t>(inFrames - 1)), 0x80, pitch,
                       0));
    }
    return packets;
}

// The wrapper around the bundle, as an AAX host plays it.
class AmbrelPlayer
{
public:
    explicit AmbrelPlayer(int32_t inFrames, int inControllers = 0)
        : mFrames(inFrames), mPackets(BlockPackets(inFrames, inControllers))
    {
        mInstance.mMidiInput.mPackets.reserve(mPackets.size());
        mParameters = mInstance.Parameters().GetNumberOfParameters() - 1;
        mInstance.Render(mFrames);
    }
    // The block's automation and MIDI, posted as the host does before the render call.
    void Prepare(double inValue)
    {
        for (int p = 0; p < kAutomated && p < mParameters; ++p)
            mInstance.Parameters().UpdateParameterNormalizedValue(std::to_string(p).c_str(),
                                                                  inValue,
                                                                  Aax::AAX_eUpdateSource_Parameter);
        mInstance.mMidiInput.mPackets.assign(mPackets.begin(), mPackets.end());
    }
    void Render() { mInstance.Render(mFrames); }

private:
    int32_t mFrames;
    std::vector<Aax::AAX_CMidiPacket> mPackets;
    AaxTestInstance mInstance;
    int mParameters = 0;
};

// The bundle's processor played straight, with the same notes and changes.
class DirectPlayer
{
public:
    explicit DirectPlayer(int32_t inFrames)
        : mFrames(inFrames),
          mLeft(static_cast<size_t>(inFrames)),
          mRight(static_cast<size_t>(inFrames))
    {
        Steinberg::PClassInfo2 info;
        if (!mBundle.Load(kBundle, mError) ||
            !mBundle.FindClass(Vst3Bundle::kAudioModuleClass, info))
            return;
        mPlugin = std::make_unique<HostedPlugin>();
        if (!mPlugin->Create(mBundle.GetFactory(), info.cid, mError))
        {
            mPlugin.reset();
            return;
        }
        mPlugin->Setup(48000.0, 1024);
        mPlugin->SetActive(true);
        mPlugin->SetProcessing(true);
        for (const Aax::AAX_CMidiPacket& packet : BlockPackets(inFrames))
            mEvents.push_back(
                (packet.mData[0] & 0xF0) == 0x90
                    ? HostedPlugin::NoteOn(static_cast<Steinberg::int32>(packet.mTimestamp),
                                           packet.mData[1], 90.0f / 127.0f)
                    : HostedPlugin::NoteOff(static_cast<Steinberg::int32>(packet.mTimestamp),
                                            packet.mData[1]));
        mChanges.reserve(kAutomated);
    }
    ~DirectPlayer()
    {
        mPlugin.reset();
        mBundle.Unload(mError);
    }
    DirectPlayer(const DirectPlayer&) = delete;
    DirectPlayer& operator=(const DirectPlayer&) = delete;

    bool IsReady() const { return mPlugin != nullptr; }
    const std::string& GetError() const { return mError; }
    void Prepare(double inValue)
    {
        mChanges.clear();
        for (int p = 0; p < kAutomated; ++p)
            mChanges.push_back({static_cast<Steinberg::Vst::ParamID>(p), 0, inValue});
    }
    void Render()
    {
        float* outputs[2] = {mLeft.data(), mRight.data()};
        mPlugin->Process(mFrames, outputs, mEvents, mChanges);
    }

private:
    int32_t mFrames;
    std::string mError;
    Vst3Bundle mBundle;
    std::unique_ptr<HostedPlugin> mPlugin;
    std::vector<float> mLeft;
    std::vector<float> mRight;
    std::vector<Steinberg::Vst::Event> mEvents;
    std::vector<HostedPlugin::ParameterChange> mChanges;
};

double NextValue(double inValue)
{
    return inValue > 0.9 ? 0.1 : inValue + 0.01;
}

// Times the render calls of one player, the block's automation and MIDI posted untimed before
// each; counts the render thread's allocations and blocking locks per block.
template <typename Player>
void PlayTimedBlocks(benchmark::State& ioState, Player& ioPlayer)
{
    long allocations = 0;
    long locks = 0;
    long blocks = 0;
    double value = 0.0;
    for (auto _ : ioState)
    {
        ioState.PauseTiming();
        value = NextValue(value);
        ioPlayer.Prepare(value);
        ioState.ResumeTiming();
        const long allocationsBefore = ThreadAllocationCount();
        const long locksBefore = TarnixBench::ThreadLockCount();
        ioPlayer.Render();
        locks += TarnixBench::ThreadLockCount() - locksBefore;
        allocations += ThreadAllocationCount() - allocationsBefore;
        ++blocks;
    }
    const double count = static_cast<double>(std::max(blocks, 1L));
    ioState.counters["allocations_per_block"] = static_cast<double>(allocations) / count;
    ioState.counters["locks_per_block"] = static_cast<double>(locks) / count;
}

void BM_AmbrelBlock(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    Meridane::Bench::SilentCout silent;
    AmbrelTestFolders folders;
    folders.InstallForWrapper(kBundle, "Tarnix3.vst3");
    AmbrelPlayer ambrel(frames);
    PlayTimedBlocks(state, ambrel);
}
BENCHMARK(BM_AmbrelBlock)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_AmbrelControllerBlock(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    Meridane::Bench::SilentCout silent;
    AmbrelTestFolders folders;
    folders.InstallForWrapper(kBundle, "Tarnix3.vst3");
    AmbrelPlayer ambrel(frames, 32);
    PlayTimedBlocks(state, ambrel);
}
BENCHMARK(BM_AmbrelControllerBlock)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_DirectBlock(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    Meridane::Bench::SilentCout silent;
    AmbrelTestFolders folders;
    DirectPlayer direct(frames);
    if (!direct.IsReady())
    {
        state.SkipWithError(direct.GetError().c_str());
        return;
    }
    PlayTimedBlocks(state, direct);
}
BENCHMARK(BM_DirectBlock)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

// Both paths in one run, block for block, so that both see the same machine load: the time
// reported is the wrapper's block; the counters give the direct block, the overhead and the
// render thread's allocations and blocking locks per wrapper block.
void BM_AmbrelOverhead(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto frames = static_cast<int32_t>(state.range(0));
    Meridane::Bench::SilentCout silent;
    AmbrelTestFolders folders;
    folders.InstallForWrapper(kBundle, "Tarnix3.vst3");
    AmbrelPlayer ambrel(frames);
    DirectPlayer direct(frames);
    if (!direct.IsReady())
    {
        state.SkipWithError(direct.GetError().c_str());
        return;
    }
    double ambrelSeconds = 0.0;
    double directSeconds = 0.0;
    long allocations = 0;
    long locks = 0;
    long blocks = 0;
    double value = 0.0;
    for (auto _ : state)
    {
        value = NextValue(value);
        ambrel.Prepare(value);
        direct.Prepare(value);
        const long allocationsBefore = ThreadAllocationCount();
        const long locksBefore = TarnixBench::ThreadLockCount();
        const Clock::time_point start = Clock::now();
        ambrel.Render();
        const Clock::time_point middle = Clock::now();
        locks += TarnixBench::ThreadLockCount() - locksBefore;
        allocations += ThreadAllocationCount() - allocationsBefore;
        direct.Render();
        const Clock::time_point end = Clock::now();
        const double ambrelBlock = std::chrono::duration<double>(middle - start).count();
        ambrelSeconds += ambrelBlock;
        directSeconds += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(ambrelBlock);
        ++blocks;
    }
    if (blocks == 0)
        return;
    const double ambrelUs = ambrelSeconds * 1e6 / static_cast<double>(blocks);
    const double directUs = directSeconds * 1e6 / static_cast<double>(blocks);
    state.counters["direct_us"] = directUs;
    state.counters["overhead_us"] = ambrelUs - directUs;
    state.counters["overhead_percent"] =
        directUs > 0.0 ? 100.0 * (ambrelUs - directUs) / directUs : 0.0;
    state.counters["allocations_per_block"] =
        static_cast<double>(allocations) / static_cast<double>(blocks);
    state.counters["locks_per_block"] = static_cast<double>(locks) / static_cast<double>(blocks);
}
BENCHMARK(BM_AmbrelOverhead)->Arg(256)->Arg(1024)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
