// The preset browser controller's timer tick on the message thread: its cost while the library
// is idle (timer 0 polls "UpdateCounter") and while a background update of 10 000 generated
// presets runs (timer 0 collects it and serves its refresh requests, reloading the lists and
// the results). Counters: the mean tick in microseconds, and the longest tick, which is how
// long the message thread is held at most. Ticks come every 10 ms here (the product's period
// during an update is 100 ms), so more of them fall inside the update.

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"

#include "bench/SilentCout.h"
#include "bench/jucemeridanelib/PresetBrowser/GeneratedPresets.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

using namespace Meridane::JuceMeridaneLib;

using Meridane::Bench::GeneratedPresets;
using Meridane::Bench::SilentCout;

namespace {

std::unique_ptr<PresetBrowserController> Open(bool update)
{
    return std::make_unique<PresetBrowserController>(GeneratedPresets::Get().Database(),
                                                     std::vector<std::string>{"Tarnix"}, "Tarnix",
                                                     TarnixTest::ControllerOptions(nullptr, update,
                                                                                   true));
}

double TickMicroseconds(PresetBrowserController& controller)
{
    const auto start = std::chrono::steady_clock::now();
    controller.timerCallback(PresetBrowserController::kUpdateTimer);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_BrowserTimerTickIdle(benchmark::State& state)
{
    SilentCout silent;
    GeneratedPresets& library = GeneratedPresets::Get();
    library.RemoveDatabase();
    {
        auto indexer = Open(true);
        while (indexer->IsUpdatePending())
        {
            indexer->timerCallback(PresetBrowserController::kUpdateTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    auto controller = Open(false);
    controller->RefreshSearch();
    double longest = 0.0;
    for (auto _ : state)
        longest = std::max(longest, TickMicroseconds(*controller));
    state.counters["longest_us"] = longest;
}
BENCHMARK(BM_BrowserTimerTickIdle)->Unit(benchmark::kMicrosecond);

void BM_BrowserTimerTickDuringUpdate(benchmark::State& state)
{
    SilentCout silent;
    GeneratedPresets& library = GeneratedPresets::Get();
    double longest = 0.0;
    double total = 0.0;
    long ticks = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        library.RemoveDatabase();
        state.ResumeTiming();
        auto controller = Open(true);
        while (controller->IsUpdatePending())
        {
            const double tick = TickMicroseconds(*controller);
            longest = std::max(longest, tick);
            total += tick;
            ++ticks;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        benchmark::DoNotOptimize(controller->GetResults().size());
    }
    state.counters["ticks"] = static_cast<double>(ticks);
    state.counters["mean_tick_us"] = ticks > 0 ? total / static_cast<double>(ticks) : 0.0;
    state.counters["longest_us"] = longest;
}
BENCHMARK(BM_BrowserTimerTickDuringUpdate)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
