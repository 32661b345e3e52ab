// Costs on the logging paths: a message below its threshold must stay a lookup, and a ring
// write must stay a copy.

#include "basictools/log/CLog.h"

#include "bench/SilentCout.h"

#include <benchmark/benchmark.h>

#include <string>

using Meridane::CLog;
using Meridane::CLogBuffers;
using Meridane::CSingleton;

using Meridane::Bench::SilentCout;

namespace {

class Rings : public CLogBuffers
{
public:
    void Put(const std::string& text) { CopyIntoRing(text.data(), static_cast<int>(text.size())); }
};

// Differs from BM_LogAccepted only in the second argument, 0 here and 4 there, so the gap between
// the two times is the cost of accepting a message.
void BM_LogBelowThreshold(benchmark::State& state)
{
    SilentCout silent;
    CLog* log = CSingleton<CLog>::GetInstance();
    const double value = 0.25;
    for (auto _ : state)
        log->Log("audio_engine", 0, "cutoff ", value, " for voice ", 7);
    // Runs while `silent` still lives, so anything printed during destruction is swallowed too.
    CSingleton<CLog>::DestroyInstance();
}
BENCHMARK(BM_LogBelowThreshold);

void BM_LogAccepted(benchmark::State& state)
{
    SilentCout silent;
    CLog* log = CSingleton<CLog>::GetInstance();
    const double value = 0.25;
    for (auto _ : state)
        log->Log("audio_engine", 4, "cutoff ", value, " for voice ", 7);
    CSingleton<CLog>::DestroyInstance();
}
BENCHMARK(BM_LogAccepted);

void BM_RingWrite(benchmark::State& state)
{
    SilentCout silent;
    Rings rings;
    const std::string line(96, 'x');
    int written = 0;
    for (auto _ : state)
    {
        rings.Put(line);
        // Flushing after every 100 writes keeps at most 100 * 96 = 9600 bytes of text waiting. The
        // flush is untimed, and doing it rarely spreads the cost of pausing the timer over many
        // writes.
        if (++written == 100)
        {
            state.PauseTiming();
            rings.FlushRings();
            written = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RingWrite);

}  // namespace
