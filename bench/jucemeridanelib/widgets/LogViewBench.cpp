// The log view's costs: what a logging thread pays per line (the copy into the bounded queue;
// median, 99th percentile and maximum over every line, with one or four writers while a reader
// drains), and what the message thread pays to move 1000 queued lines into a document already at
// its cap. The writers run flat out (argument 0: the queue fills and most lines take the drop
// path) or paced at one line per microsecond each (argument 1000: the reader keeps up, as with a
// real log). The maximum includes the times the system took the writer's core away.

#include "jucemeridanelib/widgets/windows/LogLineQueue.h"
#include "jucemeridanelib/widgets/windows/LoggerOutputView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Meridane::JuceMeridaneLib;

namespace {

// A log line of the usual length.
const std::string kLine =
    "[LOG] 123456 | 4242  | gui             | info   | Preset loaded: Factory/Keys/Warm Pad\n";

// The queue every writer thread shares, drained by a reader thread of its own while they run.
struct SharedQueue
{
    LogLineQueue mQueue{LoggerOutputView::kQueueSlots};
    std::atomic<bool> mStop{false};
    std::thread mReader;
    std::mutex mMutex;
    std::vector<double> mNanoseconds;
    std::atomic<int> mWriters{0};
};
SharedQueue* gShared = nullptr;

void LogLinePush(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        gShared = new SharedQueue;
        gShared->mReader = std::thread([] {
            std::size_t bytes = 0;
            while (!gShared->mStop.load(std::memory_order_relaxed))
                if (gShared->mQueue.Drain([&bytes](std::string_view line) { bytes += line.size(); },
                                          1000) == 0)
                    std::this_thread::yield();
            benchmark::DoNotOptimize(bytes);
        });
    }
    std::vector<double> nanoseconds;
    nanoseconds.reserve(1 << 20);
    const auto pause = std::chrono::nanoseconds(state.range(0));
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        gShared->mQueue.Push(kLine);
        const auto end = std::chrono::steady_clock::now();
        nanoseconds.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        while (std::chrono::steady_clock::now() - end < pause)
        {
        }
    }
    {
        const std::lock_guard<std::mutex> lock(gShared->mMutex);
        gShared->mNanoseconds.insert(gShared->mNanoseconds.end(), nanoseconds.begin(),
                                     nanoseconds.end());
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
    {
        // Every writer's times, once they are all in (the benchmark joins threads after this).
        while (gShared->mWriters.load() != state.threads() - 1)
            std::this_thread::yield();
        gShared->mStop = true;
        gShared->mReader.join();
        std::vector<double>& all = gShared->mNanoseconds;
        std::sort(all.begin(), all.end());
        if (!all.empty())
        {
            state.counters["median_ns"] = all[all.size() / 2];
            state.counters["p99_ns"] = all[all.size() * 99 / 100];
            state.counters["p99.9_ns"] = all[all.size() * 999 / 1000];
            state.counters["max_ns"] = all.back();
        }
        state.counters["dropped_share"] =
            static_cast<double>(gShared->mQueue.TakeDropped()) / static_cast<double>(all.size());
        delete gShared;
        gShared = nullptr;
    }
    else
    {
        ++gShared->mWriters;
    }
}
BENCHMARK(LogLinePush)
    ->Arg(0)
    ->Arg(1000)
    ->Threads(1)
    ->Threads(4)
    ->Iterations(200000)
    ->UseRealTime();

// The message thread's drain: 1000 lines queued, moved into a document of 5000 lines, the 1000
// oldest of which go.
void DrainThousandLines(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    LoggerOutputView view("Log", LoggerOutputView::kQueueSlots, 5000);
    view.setSize(800, 400);
    auto fill = [&view] {
        for (int i = 0; i < 1000; ++i)
            view.OnLogLine(kLine);
    };
    for (int i = 0; i < 6; ++i)
    {
        fill();
        view.DrainPendingLines();
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        fill();
        state.ResumeTiming();
        view.DrainPendingLines();
    }
    state.counters["lines_in_document"] = view.GetDocument().getNumLines();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(DrainThousandLines)->Unit(benchmark::kMicrosecond);

}  // namespace
