// The product's bundle, Tarnix3.vst3, measured through the headless host: instantiation (module
// load up to an initialised component and controller) and the cost of a 512-frame host block
// at 48 kHz through the whole plug-in, idle and with 32 notes held, as a fraction of one core.
// The user data folder is a temporary one unless TARNIX_DATA_DIR names another.
#include "AudioRender.h"
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

using namespace TarnixTest;

namespace {

const std::string kBundle = TARNIX_PRODUCT_BUNDLE;
constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 512;

// The temporary user data folder, removed when the benchmark ends (the plug-in installs its
// factory presets there).
class TemporaryDataFolder
{
public:
    TemporaryDataFolder()
        : mFolder(std::filesystem::temp_directory_path() /
                  ("tarnix-product-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(mFolder);
        ::setenv("TARNIX_DATA_DIR", mFolder.c_str(), 1);
    }
    ~TemporaryDataFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;

private:
    std::filesystem::path mFolder;
};

void UseTemporaryDataFolder()
{
    if (::getenv("TARNIX_DATA_DIR") != nullptr)
        return;
    static TemporaryDataFolder folder;
}

void BM_InstantiateProduct(benchmark::State& state)
{
    UseTemporaryDataFolder();
    std::string error;
    for (auto _ : state)
    {
        Vst3Bundle bundle;
        Steinberg::PClassInfo2 info;
        if (!bundle.Load(kBundle, error) || !bundle.FindClass("Audio Module Class", info))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        HostedPlugin plugin;
        if (!plugin.Create(bundle.GetFactory(), info.cid, error))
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
BENCHMARK(BM_InstantiateProduct)->Unit(benchmark::kMillisecond)->Iterations(5);

// The id of the parameter the controller titles `title`; false when there is none.
bool FindParameter(HostedPlugin& plugin, const char* title, Steinberg::Vst::ParamID& id)
{
    Steinberg::Vst::IEditController* controller = plugin.GetController();
    if (controller == nullptr)
        return false;
    const std::u16string wanted(title, title + std::char_traits<char>::length(title));
    for (Steinberg::int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Steinberg::Vst::ParameterInfo info{};
        if (controller->getParameterInfo(i, info) == Steinberg::kResultOk &&
            std::u16string(reinterpret_cast<const char16_t*>(info.title)) == wanted)
        {
            id = info.id;
            return true;
        }
    }
    return false;
}

// Arg: the number of notes held (0: idle). The program plays polyphonically with every voice
// (32) and a full sustain, so that each held note sounds.
void BM_ProductProcessBlock(benchmark::State& state)
{
    UseTemporaryDataFolder();
    std::string error;
    Vst3Bundle bundle;
    Steinberg::PClassInfo2 info;
    HostedPlugin plugin;
    if (!bundle.Load(kBundle, error) || !bundle.FindClass("Audio Module Class", info) ||
        !plugin.Create(bundle.GetFactory(), info.cid, error))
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
    std::vector<HostedPlugin::ParameterChange> changes;
    for (const char* title : {"Poly On", "Voices", "VCA Sustain"})
    {
        Steinberg::Vst::ParamID id = 0;
        if (!FindParameter(plugin, title, id))
        {
            state.SkipWithError((std::string("no parameter ") + title).c_str());
            plugin.Destroy();
            return;
        }
        changes.push_back({id, 0, 1.0});  // on, the last choice (32 voices), the maximum
    }
    plugin.Process(0, outputs, {}, changes);
    std::vector<Steinberg::Vst::Event> notes;
    for (int voice = 0; voice < state.range(0); ++voice)
        notes.push_back(HostedPlugin::NoteOn(0, static_cast<Steinberg::int16>(36 + voice)));
    plugin.Process(kBlock, outputs, notes);
    // Past the attacks, so every voice sounds.
    for (int block = 0; block < 20; ++block)
        plugin.Process(kBlock, outputs);
    const auto start = std::chrono::steady_clock::now();
    double energy = 0.0;
    for (auto _ : state)
    {
        plugin.Process(kBlock, outputs);
        benchmark::DoNotOptimize(left.data());
        energy += static_cast<double>(left[0]) * left[0];
    }
    // The level (one sample a block) grows with the voices that sound.
    state.counters["level"] =
        std::sqrt(energy / std::max<double>(1.0, static_cast<double>(state.iterations())));
    // Seconds spent per second of audio: the share of one core the plug-in takes.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double audioSeconds = static_cast<double>(state.iterations()) * kBlock / kSampleRate;
    state.counters["core_fraction"] = audioSeconds > 0.0 ? spent.count() / audioSeconds : 0.0;
    plugin.Destroy();
    bundle.Unload(error);
}
BENCHMARK(BM_ProductProcessBlock)->Arg(0)->Arg(32);

}  // namespace
