// The plug-in's outer face, measured through the test bundle with the headless host: loading
// a bundle up to an initialised component and controller, and the cost of a host block through
// the whole VST3 road (process data, events, parameter changes) as a fraction of one core.
// The test instrument does almost nothing, so these figures are the frame's own; the product's
// bundle runs the same benchmarks once its processor exists.
#include "AudioRender.h"
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

using namespace TarnixTest;

namespace {

const std::string kBundle = TARNIX_TEST_BUNDLE;
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;

void BM_InstantiateBundle(benchmark::State& state)
{
    std::string error;
    for (auto _ : state)
    {
        Vst3Bundle bundle;
        HostedPlugin plugin;
        if (!plugin.CreateFromBundle(bundle, kBundle, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(plugin.GetComponent());
        state.PauseTiming();
        plugin.Destroy();
        bundle.Unload(error);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InstantiateBundle)->Unit(benchmark::kMillisecond);

// Arg 0: idle blocks; 1: a held note and one parameter change per block.
void BM_ProcessBlock(benchmark::State& state)
{
    std::string error;
    Vst3Bundle bundle;
    HostedPlugin plugin;
    if (!plugin.CreateFromBundle(bundle, kBundle, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    plugin.Setup(kSampleRate, kBlock);
    plugin.SetActive(true);
    plugin.SetProcessing(true);
    std::vector<float> left(kBlock);
    std::vector<float> right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    const bool playing = state.range(0) != 0;
    if (playing)
        plugin.Process(kBlock, outputs, {HostedPlugin::NoteOn(0, 69)});
    const std::vector<HostedPlugin::ParameterChange> changes = {{0, 0, 0.5}};
    const std::vector<HostedPlugin::ParameterChange> none;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        plugin.Process(kBlock, outputs, {}, playing ? changes : none);
        benchmark::DoNotOptimize(left.data());
    }
    // Seconds spent per second of audio: the share of one core the plug-in takes.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / kSampleRate;
    state.counters["core_fraction"] = audioSeconds > 0.0 ? spent.count() / audioSeconds : 0.0;
    plugin.Destroy();
    bundle.Unload(error);
}
BENCHMARK(BM_ProcessBlock)->Arg(0)->Arg(1);

}  // namespace
