// The product's bundle, Tarnix3.vst3, measured through the headless host: instantiation (module
// load up to an initialised component and controller), an instance's whole life (load, start,
// stop, unload) in wall and CPU time, a start with the preset library already
// installed and the preferences unchanged (with the bytes it writes to disk), and the cost of a
// 512-frame host block at 48 kHz through the whole plug-in, idle and with 32 notes held, as a
// fraction of one core, and the resident memory an instance without an editor takes. The user
// data folder is a temporary one unless TARNIX_DATA_DIR names another; the bundle is the build's
// unless TARNIX_BENCH_BUNDLE names another (an older build's, to measure both in one run);
// TARNIX_BENCH_BASELINE_BUNDLE adds the whole life of that bundle's instances beside the build's.
#include "AudioRender.h"
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace TarnixTest;

namespace {

const std::string kBundle = ::getenv("TARNIX_BENCH_BUNDLE") != nullptr
                                ? ::getenv("TARNIX_BENCH_BUNDLE")
                                : TARNIX_PRODUCT_BUNDLE;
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

// One instance started and stopped again, the module loaded and unloaded around it; the time of
// the start alone (load to initialised component and controller) in `startSeconds`.
bool StartAndStop(double& startSeconds, std::string& error, const std::string& path = kBundle)
{
    const auto begin = std::chrono::steady_clock::now();
    Vst3Bundle bundle;
    HostedPlugin plugin;
    if (!plugin.CreateFromBundle(bundle, path, error))
        return false;
    startSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    plugin.Destroy();
    return bundle.Unload(error);
}

// Instances as a host makes them once the product is installed, each in a fresh module load:
// the start's wall time. The first instance in a new data folder installs the factory presets,
// a one-time cost reported apart (first_instance_ms) and left out of the timed instances.
void BM_InstantiateProduct(benchmark::State& state)
{
    UseTemporaryDataFolder();
    std::string error;
    double seconds = 0.0;
    if (!StartAndStop(seconds, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["first_instance_ms"] = seconds * 1000.0;
    for (auto _ : state)
    {
        if (!StartAndStop(seconds, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_InstantiateProduct)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The CPU time of every thread of this process so far, in seconds.
double ProcessCpuSeconds()
{
    timespec now = {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The time the calling thread has spent runnable but waiting for a CPU so far, in seconds
// (/proc/thread-self/schedstat; 0 where the kernel keeps no such figure).
double QueuedSeconds()
{
    std::ifstream schedstat("/proc/thread-self/schedstat");
    double running = 0.0;
    double queued = 0.0;
    schedstat >> running >> queued;
    return queued * 1e-9;
}

// An instance's whole life as a host's scan or a session of many instances has it: the module
// loaded, the instance started and deleted, the module unloaded. Counters per life: wall_ms and
// cpu_ms (every thread of the process) and their ratio, wall_per_cpu: a life that waits for
// nothing but its own work keeps it near 1 or below (its threads work side by side). On a
// loaded machine the host's thread also waits for a CPU: queued_ms, and the ratio without it,
// unqueued_wall_per_cpu.
void InstanceLife(benchmark::State& state, const std::string& path)
{
    UseTemporaryDataFolder();
    std::string error;
    double seconds = 0.0;
    // The first instance in a new data folder installs the factory presets.
    if (!StartAndStop(seconds, error, path))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    double wall = 0.0;
    double cpu = 0.0;
    double queued = 0.0;
    for (auto _ : state)
    {
        const auto begin = std::chrono::steady_clock::now();
        const double cpuBegin = ProcessCpuSeconds();
        const double queuedBegin = QueuedSeconds();
        if (!StartAndStop(seconds, error, path))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        queued += QueuedSeconds() - queuedBegin;
        cpu += ProcessCpuSeconds() - cpuBegin;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    const auto lives = static_cast<double>(state.iterations());
    state.counters["wall_ms"] = 1000.0 * wall / lives;
    state.counters["cpu_ms"] = 1000.0 * cpu / lives;
    state.counters["queued_ms"] = 1000.0 * queued / lives;
    state.counters["wall_per_cpu"] = cpu > 0.0 ? wall / cpu : 0.0;
    state.counters["unqueued_wall_per_cpu"] = cpu > 0.0 ? (wall - queued) / cpu : 0.0;
}

void BM_InstanceLife(benchmark::State& state)
{
    InstanceLife(state, kBundle);
}
BENCHMARK(BM_InstanceLife)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// The same life of an older build's bundle, measured in the same run.
[[maybe_unused]] const bool kBaselineLifeRegistered = [] {
    const char* baseline = ::getenv("TARNIX_BENCH_BASELINE_BUNDLE");
    if (baseline == nullptr)
        return false;
    const std::string path = baseline;
    benchmark::RegisterBenchmark("BM_InstanceLife/baseline",
                                 [path](benchmark::State& state) { InstanceLife(state, path); })
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    return true;
}();

// This process's resident memory in MB (/proc/self/statm).
double ResidentMegabytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// The resident memory of instances without an editor, each created as a host does (component
// and controller initialised and connected) after the last one. Counters in MB: the module load
// with its first instance (code, shared tables and the instance), each further instance, and
// the whole process with one instance. One iteration: memory the allocator keeps after the
// instances go would hide the next iteration's figures.
void BM_InstanceMemory(benchmark::State& state)
{
    UseTemporaryDataFolder();
    std::string error;
    double first = 0.0;
    double further = 0.0;
    double process = 0.0;
    constexpr int kFurther = 3;
    for (auto _ : state)
    {
        const double base = ResidentMegabytes();
        Vst3Bundle bundle;
        Steinberg::PClassInfo2 info;
        std::vector<HostedPlugin> plugins(1 + kFurther);
        if (!bundle.Load(kBundle, error) || !bundle.FindClass("Audio Module Class", info) ||
            !plugins[0].Create(bundle.GetFactory(), info.cid, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        process = ResidentMegabytes();
        first = process - base;
        for (int i = 1; i <= kFurther; ++i)
            if (!plugins[static_cast<std::size_t>(i)].Create(bundle.GetFactory(), info.cid, error))
            {
                state.SkipWithError(error.c_str());
                return;
            }
        further = (ResidentMegabytes() - process) / kFurther;
        for (HostedPlugin& plugin : plugins)
            plugin.Destroy();
        bundle.Unload(error);
    }
    state.counters["first_instance_mb"] = first;
    state.counters["further_instance_mb"] = further;
    state.counters["process_mb"] = process;
}
BENCHMARK(BM_InstanceMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Bytes this process has handed to write calls so far (/proc/self/io "wchar"): files, pipes and
// terminals alike; the plug-in writes nothing on standard output, so its part is file writes.
double BytesWrittenSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    double value = 0.0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0.0;
}

// The size of each preference file whose inode or modification time changed since `before`.
double PreferenceBytesRewritten(std::vector<struct stat>& before)
{
    const char* data = ::getenv("TARNIX_DATA_DIR");
    const std::string folder = std::string(data != nullptr ? data : "") + "/Meridane/Tarnix3/tmp/";
    double bytes = 0.0;
    std::size_t index = 0;
    for (const char* name : {"plugin.pref.xml", "plugin.prefmidi.xml"})
    {
        struct stat now = {};
        if (::stat((folder + name).c_str(), &now) != 0)
            now = {};
        if (index < before.size())
        {
            const struct stat& old = before[index];
            if (now.st_ino != old.st_ino || now.st_mtim.tv_sec != old.st_mtim.tv_sec ||
                now.st_mtim.tv_nsec != old.st_mtim.tv_nsec)
                bytes += static_cast<double>(now.st_size);
            before[index] = now;
        }
        else
        {
            before.push_back(now);
        }
        ++index;
    }
    return bytes;
}

// A start as a user's second and later sessions see it: the factory presets and the library are
// installed, the preferences are what the last session left. Counters per start: the start's
// time in ms, every byte the start and stop wrote, and the bytes of preference files rewritten
// (0 when nothing changed).
void BM_StartWithInstalledLibrary(benchmark::State& state)
{
    UseTemporaryDataFolder();
    std::string error;
    double seconds = 0.0;
    std::vector<struct stat> preferences;
    // The first session installs the presets and the library and writes the preferences.
    if (!StartAndStop(seconds, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    PreferenceBytesRewritten(preferences);
    double startSeconds = 0.0;
    double written = 0.0;
    double preferenceBytes = 0.0;
    for (auto _ : state)
    {
        const double before = BytesWrittenSoFar();
        if (!StartAndStop(seconds, error))
        {
            state.SkipWithError(error.c_str());
            return;
        }
        written += BytesWrittenSoFar() - before;
        preferenceBytes += PreferenceBytesRewritten(preferences);
        startSeconds += seconds;
        state.SetIterationTime(seconds);
    }
    const auto starts = static_cast<double>(state.iterations());
    state.counters["start_ms"] = 1000.0 * startSeconds / starts;
    state.counters["bytes_written"] = written / starts;
    state.counters["preference_bytes_written"] = preferenceBytes / starts;
}
BENCHMARK(BM_StartWithInstalledLibrary)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(10);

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
// (32, above the factory Init program's 8) and a full sustain, so that each held note sounds:
// the level of 32 notes stands well above that of 8.
void BM_ProductProcessBlock(benchmark::State& state)
{
    UseTemporaryDataFolder();
    std::string error;
    Vst3Bundle bundle;
    HostedPlugin plugin;
    if (!plugin.CreateFromBundle(bundle, kBundle, error))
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
BENCHMARK(BM_ProductProcessBlock)->Arg(0)->Arg(8)->Arg(32);

}  // namespace
