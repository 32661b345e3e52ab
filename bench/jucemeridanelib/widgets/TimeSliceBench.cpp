// The time-slice line's rebuild after a simulated preset load: 51 active flags, 51 delays and
// 51 times change, alternately giving 40 and 51 active slices, on a line 800 x 80. "per_change"
// rebuilds the points after every flag change (the line without coalescing), "coalesced" once
// after the whole load, as the line does in one message-loop turn. Only the line's work is
// timed, not the parameter notifications of the test double. Budget: under 5 ms.
//
//   build/bin/widgets_bench --benchmark_filter=TimeSlice

#include "bench/JuceBench.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include "jucemeridanelib/widgets/straven/AdditiveTestSupport.h"
#include "jucemeridanelib/widgets/straven/TimeSliceLine.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace TarnixTest;
using namespace TarnixTest::Additive;
using Meridane::JuceMeridaneLib::TimeSliceLine;

void InitialiseUi()
{
    Meridane::Bench::InitialiseJuceOnce();
}

void BM_TimeSliceLineRebuildAfterPresetLoad(benchmark::State& state)
{
    InitialiseUi();
    const bool coalesced = state.range(0) == 1;
    FakeParameterModel model;
    AddSliceParameters(model, std::vector<std::pair<float, float>>(51, {10.0f, 60.0f}));
    auto line =
        std::make_unique<TimeSliceLine>("Line", &model,
                                        TimeSliceLine::ExpandParamIds(
                                            {kFrame, kSelected, kFlags, kDelays, kTimes, kBlocks,
                                             kPlaySlices, kPlayPositions, kFrameSelections}),
                                        51);
    line->setSize(800, 80);
    line->UpdateAfterChildrenLoading();
    int load = 0;
    for (auto _ : state)
    {
        // The parameter side's notifications (the test double's) are not the line's cost.
        state.PauseTiming();
        const int active = load++ % 2 == 0 ? 40 : 51;
        for (ParamId s = 0; s < 51; ++s)
        {
            model.SetFromHost(kFlags + s, static_cast<int>(s) < active ? 1.0f : 0.0f);
            if (!coalesced)
            {
                state.ResumeTiming();
                line->FlushRebuild();
                state.PauseTiming();
            }
        }
        for (ParamId s = 0; s < 51; ++s)
        {
            model.SetFromHost(kDelays + s, 0.01f * static_cast<float>(load % 3));
            model.SetFromHost(kTimes + s, 0.05f + 0.01f * static_cast<float>(load % 5));
        }
        state.ResumeTiming();
        line->FlushRebuild();
        benchmark::DoNotOptimize(line->GetNbPoints());
    }
    state.SetLabel(coalesced ? "coalesced" : "per_change");
}
BENCHMARK(BM_TimeSliceLineRebuildAfterPresetLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
