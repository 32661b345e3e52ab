// Cost of the per-change table work that SetParameter does on the audio thread: the store
// through the parameter table and the value text that follows every change.

#include "engine/processor/ParamDescriptorMap.h"
#include "engine/processor/ProgramRecord.h"
#include "engine/processor/ValueTexts.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Meridane::Processor;

namespace {

struct Tables
{
    Tables()
        : program(std::make_unique<ProgramRecord>()),
          formant(*program),
          texts(*program, params, formant)
    {
        program->LoadDefaults();
        params.Build();
    }

    std::unique_ptr<ProgramRecord> program;
    ParamDescriptorMap params;
    StoredFormantReadout formant;
    ValueTexts texts;
};

// One store per row: lookup, denormalise, write.
void BM_StoreEveryParameter(benchmark::State& state)
{
    Tables t;
    int ids[ParamDescriptorMap::kParameterCount];
    char name[ParamDescriptorMap::kTextSize];
    for (unsigned i = 0; i < ParamDescriptorMap::kParameterCount; ++i)
        t.params.GetNameByIndex(i, &ids[i], name);
    for (auto _ : state)
    {
        for (int id : ids)
            t.params.WriteValue(id, t.params.Denormalize(id, 0.5f), t.program->Bytes());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * ParamDescriptorMap::kParameterCount);
}
BENCHMARK(BM_StoreEveryParameter);

// The value text of every row.
void BM_ValueTextOfEveryParameter(benchmark::State& state)
{
    Tables t;
    int ids[ParamDescriptorMap::kParameterCount];
    char text[ValueTexts::kTextSize];
    for (unsigned i = 0; i < ParamDescriptorMap::kParameterCount; ++i)
        t.params.GetNameByIndex(i, &ids[i], text);
    for (auto _ : state)
    {
        for (int id : ids)
        {
            t.texts.UpdateParamValueText(id, text);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * ParamDescriptorMap::kParameterCount);
}
BENCHMARK(BM_ValueTextOfEveryParameter);

}  // namespace
