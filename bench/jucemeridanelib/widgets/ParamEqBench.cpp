// The equaliser display's refresh on a parameter change at 400, 1000 and 1600 pixels wide: the
// fourteen reads, four biquads, the response at every column, the five-point smoothing and the
// two paths. A host automating the equaliser sends about 100 changes a second, so the refresh
// has 10 ms; the budget is 1 ms at 1600 pixels.
//
//   build/bin/widgets_bench --benchmark_filter=ParamEq

#include "bench/JuceBench.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"

#include "jucemeridanelib/widgets/displays/ParamEQ.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace TarnixTest;
using namespace Meridane::JuceMeridaneLib;

void ParamEqUpdateViewFromModel(benchmark::State& state)
{
    Meridane::Bench::InitialiseJuceOnce();
    FakeParameterModel model;
    const float values[ParamEQ::kParams] = {0.2f, 0.7f, 1.0f, 0.35f, 0.3f, 0.4f, 1.0f,
                                            0.6f, 0.8f, 0.6f, 1.0f,  0.8f, 0.4f, 1.0f};
    std::vector<ParamId> ids;
    for (int i = 0; i < ParamEQ::kParams; ++i)
    {
        model.AddContinuous(static_cast<ParamId>(i + 1), "EQ", values[i]);
        ids.push_back(static_cast<ParamId>(i + 1));
    }
    auto eq = std::make_unique<ParamEQ>("EQ", ParamEQ::ParamEQAttributes{}, &model, ids);
    eq->setSize(static_cast<int>(state.range(0)), 300);
    eq->UpdateAfterChildrenLoading();
    int step = 0;
    for (auto _ : state)
    {
        // A host moving band 2's gain: each change refreshes the whole curve.
        model.SetFromHost(5, 0.2f + 0.6f * static_cast<float>(step++ % 100) / 100.0f);
        benchmark::DoNotOptimize(eq->GetCurve().data());
    }
    state.counters["points"] = static_cast<double>(eq->GetCurve().size());
}
BENCHMARK(ParamEqUpdateViewFromModel)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(1600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
