// The preferences file: a save (temporary file, read back, rename) and a load, with a typical
// content of a few dozen parameters and interface settings.

#include "wrapperlib/Preferences/Preferences.h"

#include "bench/BenchFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Sets 40 parameters from 0 to 0.975 (39 / 40) and 20 settings from 0 to 19. The names carry the
// index, so no entry replaces another. Writing the file is left to the caller's Save.
Meridane::WrapperLib::Preferences Filled(const std::string& inPath)
{
    Meridane::WrapperLib::Preferences preferences(inPath);
    for (int i = 0; i < 40; ++i)
        preferences.SetParamValue("Parameter " + std::to_string(i), static_cast<float>(i) / 40.0f);
    for (int i = 0; i < 20; ++i)
        preferences.SetValue("Setting " + std::to_string(i), static_cast<float>(i));
    return preferences;
}

void BM_PreferencesSave(benchmark::State& state)
{
    // Declared first, so that the folder outlives the preferences that point into it.
    const Meridane::Bench::BenchFolder folder;
    Meridane::WrapperLib::Preferences preferences = Filled(folder.Path() + "/tmp/plugin.pref.xml");
    for (auto _ : state)
        benchmark::DoNotOptimize(preferences.Save());
}
BENCHMARK(BM_PreferencesSave)->Unit(benchmark::kMicrosecond);

void BM_PreferencesLoad(benchmark::State& state)
{
    const Meridane::Bench::BenchFolder folder;
    const std::string path = folder.Path() + "/tmp/plugin.pref.xml";
    // A temporary object writes the file once, before the timing. The object measured below starts
    // from the path alone, so its values have to come from the file.
    Filled(path).Save();
    Meridane::WrapperLib::Preferences preferences(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(preferences.Load());
}
BENCHMARK(BM_PreferencesLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
