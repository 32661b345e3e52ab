// Time to load the product's processor contents description (resources/Tarnix3.xml) into an
// empty parameter model: parsing, block expansion, registration and the 2080 MIDI CC helpers.
// It runs once per process in the plug-in, when the first instance initialises.

#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/MeridaneProcessor/ProcessorDescriptors.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

using namespace Meridane;
using namespace Meridane::WrapperLib;

namespace {

void BM_LoadProductContents(benchmark::State& state)
{
    const std::filesystem::path source =
        std::filesystem::path(TARNIX_SOURCE_DIR) / "resources" / "Tarnix3.xml";
    if (!std::filesystem::exists(source))
    {
        state.SkipWithError("resources/Tarnix3.xml of the source folder not found");
        return;
    }
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("contents_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Counted over the whole process: a repetition that loaded the copies of an earlier one
    // again would measure nothing.
    static int run = 0;
    for (auto _ : state)
    {
        // A path is read once per process: every run loads a copy of its own.
        state.PauseTiming();
        CSingleton<InstrumentParamDescArray>::DestroyInstance();
        CSingleton<ProcessorDescriptors>::DestroyInstance();
        const std::filesystem::path copy = folder / ("Tarnix3_" + std::to_string(run++) + ".xml");
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        state.ResumeTiming();

        ContentLoader loader(0);
        benchmark::DoNotOptimize(loader.Load(copy.string()));
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadProductContents)->Unit(benchmark::kMillisecond);

}  // namespace
