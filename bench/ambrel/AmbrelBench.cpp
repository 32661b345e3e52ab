// The cost of one render call through Ambrel around the product's bundle against the same
// block sent straight to the plug-in's VST3 processor: 256- and 1024-frame blocks at 48 kHz,
// each with 128 MIDI packets (64 short notes) and 100 automated parameters. The automation is
// posted before the block and not timed; the counters give the render thread's allocations per
// block. Compare BM_AmbrelBlock with BM_DirectBlock of the same size:
//   build/bin/ambrel_bench --benchmark_repetitions=5
#include "ambrel/AaxTestHost.h"
#include "ambrel/AmbrelTestFolders.h"
#include "bench/SilentCout.h"
#include "support/AllocationWatch.h"

#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace TarnixTest;

namespace {

const std::string kBundle = TARNIX_PRODUCT_BUNDLE;
constexpr int kPackets = 128;
constexpr int kAutomated = 100;

std::vector<Aax::AAX_CMidiPacket> BlockPackets(int32_t inFrames)
{
    std::vector<Aax::AAX_CMidiPacket> packets;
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

void BM_AmbrelBlock(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    Meridane::Bench::SilentCout silent;
    AmbrelTestFolders folders;
    folders.InstallForWrapper(kBundle, "Tarnix3.vst3");
    AaxTestInstance instance;
    const std::vector<Aax::AAX_CMidiPacket> packets = BlockPackets(frames);
    const int parameters = instance.Parameters().GetNumberOfParameters() - 1;
    instance.mMidiInput.mPackets.reserve(packets.size());
    instance.Render(frames);
    long allocations = 0;
    long blocks = 0;
    double value = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        value = value > 0.9 ? 0.1 : value + 0.01;
        for (int p = 0; p < kAutomated && p < parameters; ++p)
            instance.Parameters().UpdateParameterNormalizedValue(std::to_string(p).c_str(), value,
                                                                 Aax::AAX_eUpdateSource_Parameter);
        instance.mMidiInput.mPackets.assign(packets.begin(), packets.end());
        state.ResumeTiming();
        const long before = ThreadAllocationCount();
        instance.Render(frames);
        allocations += ThreadAllocationCount() - before;
        ++blocks;
    }
    state.counters["allocations_per_block"] =
        blocks > 0 ? static_cast<double>(allocations) / static_cast<double>(blocks) : 0.0;
}
BENCHMARK(BM_AmbrelBlock)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

void BM_DirectBlock(benchmark::State& state)
{
    const auto frames = static_cast<int32_t>(state.range(0));
    Meridane::Bench::SilentCout silent;
    AmbrelTestFolders folders;
    Vst3Bundle bundle;
    std::string error;
    Steinberg::PClassInfo2 info;
    if (!bundle.Load(kBundle, error) || !bundle.FindClass(Vst3Bundle::kAudioModuleClass, info))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        HostedPlugin plugin;
        if (!plugin.Create(bundle.GetFactory(), info.cid, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        plugin.Setup(48000.0, 1024);
        plugin.SetActive(true);
        plugin.SetProcessing(true);
        std::vector<float> left(static_cast<size_t>(frames));
        std::vector<float> right(static_cast<size_t>(frames));
        float* outputs[2] = {left.data(), right.data()};
        std::vector<Steinberg::Vst::Event> events;
        for (const Aax::AAX_CMidiPacket& packet : BlockPackets(frames))
            events.push_back(
                (packet.mData[0] & 0xF0) == 0x90
                    ? HostedPlugin::NoteOn(static_cast<Steinberg::int32>(packet.mTimestamp),
                                           packet.mData[1], 90.0f / 127.0f)
                    : HostedPlugin::NoteOff(static_cast<Steinberg::int32>(packet.mTimestamp),
                                            packet.mData[1]));
        std::vector<HostedPlugin::ParameterChange> changes;
        double value = 0.0;
        for (auto _ : state)
        {
            state.PauseTiming();
            value = value > 0.9 ? 0.1 : value + 0.01;
            changes.clear();
            for (int p = 0; p < kAutomated; ++p)
                changes.push_back({static_cast<Steinberg::Vst::ParamID>(p), 0, value});
            state.ResumeTiming();
            plugin.Process(frames, outputs, events, changes);
        }
    }
    bundle.Unload(error);
}
BENCHMARK(BM_DirectBlock)->Arg(256)->Arg(1024)->Unit(benchmark::kMicrosecond);

}  // namespace
