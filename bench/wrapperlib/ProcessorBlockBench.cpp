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

#include "bench/wrapperlib/ProcessorRig.h"
#include "sdkhelpers/ProcessDataBuilder.h"
#include "tests/support/AllocationWatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

using Meridane::Bench::Engine;
using Meridane::Bench::kFrames;
using Meridane::Bench::kSampleRate;
using Meridane::Bench::ProcessorRig;
using Meridane::SdkHelpers::ProcessDataBuilder;

namespace {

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
