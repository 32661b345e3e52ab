// Tarnix3's audio road without the plug-in's own work: the device callback (commands, MIDI
// conversion, the parameter-list exchange, the bus mapping, the output zeroing) around a
// scripted plug-in whose process only writes its outputs, at 128 frames and 48 kHz, with 0 and
// 50 MIDI messages per block, as a share of one core (the block lasts 2.67 ms).
//
// And the edit lock under a flood of editor edits: a thread makes controller edits without
// pause while the audio loop exchanges the lists (which only tries the lock) and adds a MIDI
// controller's edit (which takes no lock): the worst time of that audio-side work and how many
// blocks got an empty list because the lock was busy.
#include "basictools/LogTestSupport.h"
#include "fakes/FakeVst3Plugin.h"
#include "standalonevst3/Tarnix3/Audio/AudioReports.h"
#include "standalonevst3/Tarnix3/Audio/HostStreamer.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3Plugin.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3PluginHandler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Meridane::Standalone;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kBlock = 128;
constexpr double kRate = 48000.0;
constexpr double kBlockSeconds = kBlock / kRate;

// The scripted plug-in hosted as Tarnix3 hosts it, connected to a streamer.
class Rig
{
public:
    Rig()
    {
        TarnixTest::GetFakeVst3Control().Reset();
        TarnixTest::GetFakeVst3Control().mScript.mRecordProcess = false;
        Steinberg::PClassInfo info;
        mFactory->getClassInfo(1, &info);
        mPlugin = new Vst3Plugin(std::make_unique<Vst3PluginLoader>(mFactory, info, nullptr),
                                 mFolder.Path(), mReports);
        mPlugin->InitController();
        mStreamer.SetPlugin(mPlugin);
        mStreamer.GetSetup().sampleRate = kRate;
        mStreamer.PostCommand(HostStreamer::kConnect);
        Block();
    }
    ~Rig()
    {
        mPlugin->release();
        mFactory->release();
    }
    void Block()
    {
        mStreamer.audioDeviceIOCallbackWithContext(nullptr, 0, mOutputs, 2, kBlock, {});
    }
    HostStreamer& Streamer() { return mStreamer; }
    Vst3Plugin& Plugin() { return *mPlugin; }

private:
    TarnixTest::TempFolder mFolder;
    Steinberg::IPluginFactory* mFactory = TarnixTest::MakeFakeVst3Factory();
    AudioReports mReports;
    Vst3Plugin* mPlugin = nullptr;
    HostStreamer mStreamer{mReports};
    std::vector<float> mLeft = std::vector<float>(kBlock);
    std::vector<float> mRight = std::vector<float>(kBlock);
    float* mOutputs[2] = {mLeft.data(), mRight.data()};
};

void BM_AudioCallbackOverhead(benchmark::State& state)
{
    Rig rig;
    const int messages = static_cast<int>(state.range(0));
    double total = 0.0;
    for (auto _ : state)
    {
        // The MIDI input thread's work is not the callback's: done outside the measured time.
        for (int i = 0; i < messages; ++i)
        {
            const juce::uint8 kind = i % 5 == 0 ? 0xB0 : (i % 2 == 0 ? 0x90 : 0x80);
            juce::MidiMessage message(kind, 60 + i % 24, 64,
                                      juce::Time::getMillisecondCounterHiRes() * 0.001);
            rig.Streamer().handleIncomingMidiMessage(nullptr, message);
        }
        const auto start = Clock::now();
        rig.Block();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perBlock =
        state.iterations() > 0 ? total / static_cast<double>(state.iterations()) : 0.0;
    state.counters["core_share_percent"] = 100.0 * perBlock / kBlockSeconds;
}
BENCHMARK(BM_AudioCallbackOverhead)->Arg(0)->Arg(50)->UseManualTime();

void BM_EditLockUnderEditorFlood(benchmark::State& state)
{
    Rig rig;
    Vst3PluginHandler& handler = rig.Plugin().GetHandler();
    std::atomic<bool> running{true};
    std::thread editor([&] {
        double value = 0.0;
        while (running.load(std::memory_order_relaxed))
        {
            handler.beginEdit(3);
            handler.performEdit(3, value);
            handler.endEdit(3);
            value = value < 1.0 ? value + 0.001 : 0.0;
        }
    });
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    const uint64_t busyBefore = handler.GetBusyExchangeCount();
    auto next = Clock::now();
    for (auto _ : state)
    {
        // One block every 2.67 ms, as the device calls: the exchange (tries the lock), then a
        // mapped controller's edit (no lock).
        next += std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(kBlockSeconds));
        std::this_thread::sleep_until(next);
        const auto start = Clock::now();
        benchmark::DoNotOptimize(rig.Plugin().GetInputParameterChanges());
        rig.Plugin().SendMidiCC(0, 7, 0.5f);
        times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    running = false;
    editor.join();
    std::sort(times.begin(), times.end());
    if (!times.empty())
    {
        state.counters["median_us"] = times[times.size() / 2] * 1e6;
        state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
        state.counters["worst_us"] = times.back() * 1e6;
    }
    state.counters["empty_list_blocks"] =
        static_cast<double>(handler.GetBusyExchangeCount() - busyBefore);
    state.counters["blocks"] = static_cast<double>(times.size());
}
BENCHMARK(BM_EditLockUnderEditorFlood)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
