// What the processor, the controller and the host hold of the product's bundle under a host's
// long runs, through the headless host with an audio thread that plays in real time:
// - BM_StateRestores: 3 000 states restored (a third of them damaged, refused, each followed by
//   the controller's state; the others with every value drawn at random, items of discrete
//   parameters and values too small for the engine included). After each, once the controller
//   has applied its half and the host's audio thread has passed every edit the controller made
//   to the processor in a block, the processor's state is read twice, 40 ms apart (two of the
//   plug-in's ticks, blocks playing, no other host call): "changes_after_a_state" counts the
//   states whose second reading differs in a value set (the vocal filter's position, which the
//   engine outputs, is counted on its own, "changed FORMANT_LISTENER_X" and "_Y").
//   "states_edited_back" counts the states after which the controller sent the host edits (the
//   host passes them on to the processor, which is a host call: read before they arrive, the
//   processor seemed to change by itself), "edits_after_reading" the states after which it sent
//   some only after the first reading.
// - BM_ProgramChangeBursts: 80 bursts of three program changes 30 ms apart, each a MIDI program
//   change in a block or the program-change parameter from the host (each sent once the plug-in
//   has received the one before, so that the last sent is the last received), while three
//   threads load the machine: "lost_last_changes" counts the bursts after which the processor
//   does not hold the preset of the last one (each is written to standard error with the
//   burst's changes and the program the processor holds), "refused_host_changes" the host's
//   program changes that the controller refused.
// - BM_ProgramChangeToProcessor/0 and /1: the time from a MIDI program change in a block until
//   the processor holds every value of the preset, in a host that offers no run loop on its
//   host context (/0: no call into the controller meanwhile) and in one that does and turns it
//   (/1); 16 changes among four presets, the host passing the controller's edits on in its
//   blocks. "mean_ms", "max_ms", and "unheard" for the changes not held after 10 s.
// The user data folder is a temporary one (the plug-in installs its factory presets there).
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include "jucemeridanelib/Preset/PresetData.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace TarnixTest;
using namespace Steinberg;
using namespace Steinberg::Vst;
using Meridane::JuceMeridaneLib::PresetData;
using namespace std::chrono_literals;

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int32 kBlock = 256;

class ScratchDataFolder
{
public:
    ScratchDataFolder()
        : mFolder(std::filesystem::temp_directory_path() /
                  ("tarnix-exchange-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(mFolder);
        ::setenv("TARNIX_DATA_DIR", mFolder.c_str(), 1);
    }
    ~ScratchDataFolder()
    {
        ::unsetenv("TARNIX_DATA_DIR");
        std::error_code error;
        std::filesystem::remove_all(mFolder, error);
    }
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

private:
    std::filesystem::path mFolder;
};

std::map<std::string, float> Values(const std::vector<char>& inState)
{
    std::istringstream stream(std::string(inState.begin(), inState.end()));
    PresetData preset;
    PresetData::LoadFromStream(preset, stream);
    return preset.values;
}

std::map<std::string, float> ProcessorValues(HostedPlugin& ioPlugin)
{
    std::vector<char> state;
    ioPlugin.GetComponentState(state);
    return Values(state);
}

// The host's audio thread: a block every block period, with the MIDI events and parameter
// changes queued for it and the controller's edits since the last block, as a host passes them.
class AudioThread
{
public:
    explicit AudioThread(HostedPlugin& ioPlugin) : mPlugin(ioPlugin)
    {
        mThread = std::thread([this] { Run(); });
    }
    ~AudioThread()
    {
        mRunning = false;
        mThread.join();
    }
    AudioThread(const AudioThread&) = delete;
    AudioThread& operator=(const AudioThread&) = delete;

    void Queue(const Event& inEvent, const std::vector<HostedPlugin::ParameterChange>& inChanges)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (inEvent.type == Event::kDataEvent)
            mEvents.push_back(inEvent);
        mChanges.insert(mChanges.end(), inChanges.begin(), inChanges.end());
        ++mQueued;
    }
    // Waits until a block has passed what was queued before the call to the processor.
    void WaitForQueuedPassed()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const uint64_t queued = mQueued;
        mPassed.wait(lock, [&] { return mQueuedPassed >= queued; });
    }
    // Waits until a block has passed every edit the controller made before the call.
    void WaitForEditsPassed()
    {
        const std::size_t made = mPlugin.GetComponentHandler().Edits().size();
        std::unique_lock<std::mutex> lock(mMutex);
        mPassed.wait(lock, [&] { return mForwarded >= made; });
    }

private:
    void Run()
    {
        std::vector<float> left(kBlock), right(kBlock);
        float* outputs[2] = {left.data(), right.data()};
        const auto period = std::chrono::microseconds(1000000LL * kBlock / 48000);
        auto due = std::chrono::steady_clock::now();
        std::size_t forwarded = 0;
        while (mRunning)
        {
            due += period;
            std::this_thread::sleep_until(due);
            std::vector<Event> events;
            std::vector<HostedPlugin::ParameterChange> changes;
            uint64_t queued = 0;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                events.swap(mEvents);
                changes.swap(mChanges);
                queued = mQueued;
            }
            const auto edits = mPlugin.GetComponentHandler().Edits();
            for (; forwarded < edits.size(); ++forwarded)
                if (edits[forwarded].mKind == 'p')
                    changes.push_back({edits[forwarded].mId, 0, edits[forwarded].mValue});
            mPlugin.Process(kBlock, outputs, events, changes);
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mForwarded = forwarded;
                mQueuedPassed = queued;
            }
            mPassed.notify_all();
        }
    }

    HostedPlugin& mPlugin;
    std::mutex mMutex;
    std::vector<Event> mEvents;
    std::vector<HostedPlugin::ParameterChange> mChanges;
    std::size_t mForwarded = 0;  // the edits passed to the processor by a block that has ended
    uint64_t mQueued = 0;        // the calls of Queue
    uint64_t mQueuedPassed = 0;  // those whose events and changes a block that has ended passed
    std::condition_variable mPassed;
    std::atomic<bool> mRunning{true};
    std::thread mThread;
};

bool Start(Vst3Bundle& ioBundle, HostedPlugin& ioPlugin, benchmark::State& ioState)
{
    std::string error;
    if (!ioPlugin.CreateFromBundle(ioBundle, TARNIX_PRODUCT_BUNDLE, error))
    {
        ioState.SkipWithError(error.c_str());
        return false;
    }
    ioPlugin.Setup(kSampleRate, kBlock);
    ioPlugin.SetActive(true);
    ioPlugin.SetProcessing(true);
    return true;
}

void BM_StateRestores(benchmark::State& state)
{
    ScratchDataFolder folder;
    Vst3Bundle bundle;
    HostedPlugin plugin;
    if (!Start(bundle, plugin, state))
        return;
    std::vector<char> component;
    std::vector<char> controller;
    plugin.GetComponentState(component);
    plugin.GetControllerState(controller);
    std::istringstream stream(std::string(component.begin(), component.end()));
    PresetData saved;
    PresetData::LoadFromStream(saved, stream);

    int refused = 0;
    int changed = 0;
    int editedBack = 0;
    int editedAfterReading = 0;
    std::map<std::string, int> changedValues;
    {
        AudioThread audio(plugin);
        std::mt19937 random(97);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (auto _ : state)
        {
            for (int restore = 0; restore < 3000; ++restore)
            {
                std::vector<char> bytes;
                const bool damaged = random() % 3 == 0;
                if (damaged)
                {
                    bytes = component;
                    bytes.resize(random() % bytes.size());
                    for (int flip = 0; flip < 8 && !bytes.empty(); ++flip)
                        bytes[random() % bytes.size()] = static_cast<char>(random());
                }
                else
                {
                    PresetData preset = saved;
                    for (auto& [name, value] : preset.values)
                        value = random() % 50 == 0 ? 1.4e-45f : unit(random);
                    std::ostringstream out;
                    PresetData::SaveToStream(out, preset);
                    const std::string text = out.str();
                    bytes.assign(text.begin(), text.end());
                }
                const std::size_t editsBefore = plugin.GetComponentHandler().Edits().size();
                if (!plugin.SetComponentState(bytes))
                    ++refused;
                if (damaged)
                    plugin.SetControllerState(controller);
                // A call that waits for the controller's message thread: the controller has
                // applied the state it was given and told the processor. Then the host passes
                // the edits it made meanwhile to the processor.
                std::vector<char> settled;
                plugin.GetControllerState(settled);
                audio.WaitForEditsPassed();
                const std::size_t editsAtReading = plugin.GetComponentHandler().Edits().size();
                const std::map<std::string, float> first = ProcessorValues(plugin);
                std::this_thread::sleep_for(40ms);
                const std::map<std::string, float> second = ProcessorValues(plugin);
                const std::size_t editsAfter = plugin.GetComponentHandler().Edits().size();
                if (editsAfter != editsBefore)
                    ++editedBack;
                if (editsAfter != editsAtReading)
                    ++editedAfterReading;
                bool changedHere = false;
                for (const auto& [name, value] : first)
                {
                    if (second.count(name) == 0 || second.at(name) == value)
                        continue;
                    ++changedValues[name];
                    // The vocal filter's position is the engine's output, not a value set.
                    if (name != "FORMANT_LISTENER_X" && name != "FORMANT_LISTENER_Y")
                        changedHere = true;
                }
                if (changedHere)
                    ++changed;
            }
        }
    }
    state.counters["states"] = 3000;
    state.counters["refused"] = refused;
    state.counters["changes_after_a_state"] = changed;
    state.counters["states_edited_back"] = editedBack;
    state.counters["edits_after_reading"] = editedAfterReading;
    for (const auto& [name, count] : changedValues)
        state.counters["changed " + name] = count;
    plugin.Destroy();
    std::string error;
    bundle.Unload(error);
}
BENCHMARK(BM_StateRestores)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ProgramChangeBursts(benchmark::State& state)
{
    ScratchDataFolder folder;
    Vst3Bundle bundle;
    HostedPlugin plugin;
    if (!Start(bundle, plugin, state))
        return;
    ParamID programChange = 0;
    for (int32 i = 0; i < plugin.GetController()->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (plugin.GetController()->getParameterInfo(i, info) == kResultOk &&
            (info.flags & ParameterInfo::kIsProgramChange) != 0)
            programChange = info.id;
    }
    // The host turns its run loop while it waits (the browser's timers live there).
    const auto serve = [&](std::chrono::milliseconds inFor) { plugin.GetRunLoop().RunFor(inFor); };
    serve(5000ms);  // the preset library is indexed

    int lost = 0;
    int bursts = 0;
    int refusedHost = 0;
    {
        AudioThread audio(plugin);
        std::vector<uint8_t> bytes(2 * 256);
        std::size_t nextBytes = 0;
        const auto programChangeBy = [&](bool inMidi, int inProgram) {
            if (inMidi)
            {
                uint8_t* data = &bytes[(nextBytes++ % 256) * 2];
                data[0] = 0xC0;
                data[1] = static_cast<uint8_t>(inProgram);
                Event event{};
                event.type = Event::kDataEvent;
                event.data.type = DataEvent::kMidiSysEx;
                event.data.size = 2;
                event.data.bytes = data;
                audio.Queue(event, {});
                // The next change comes 30 ms after the processor received this one: a host
                // thread that the loaded machine holds up must not deliver it after the next.
                audio.WaitForQueuedPassed();
                return;
            }
            if (plugin.GetController()->setParamNormalized(programChange, inProgram / 127.0) !=
                kResultOk)
                ++refusedHost;
            audio.Queue(Event{}, {{programChange, 0, inProgram / 127.0}});
        };
        // What the processor holds after each program, by the host's route alone.
        std::map<int, std::map<std::string, float>> presets;
        for (int program = 1; program <= 6; ++program)
        {
            programChangeBy(false, program);
            serve(1500ms);
            presets[program] = ProcessorValues(plugin);
        }
        std::atomic<bool> loading{true};
        std::vector<std::thread> load;
        for (int i = 0; i < 3; ++i)
            load.emplace_back([&loading] {
                volatile double x = 1.0;
                while (loading)
                    x = x * 1.0000001 + 1e-9;
            });
        std::mt19937 random(80);
        for (auto _ : state)
        {
            for (bursts = 0; bursts < 80; ++bursts)
            {
                int program = 0;
                std::string burst;
                for (int change = 0; change < 3; ++change)
                {
                    int next = 1 + static_cast<int>(random() % 6);
                    while (next == program)
                        next = 1 + static_cast<int>(random() % 6);
                    program = next;
                    const bool midi = random() % 2 == 0;
                    programChangeBy(midi, program);
                    burst += (midi ? " MIDI " : " host ") + std::to_string(program);
                    serve(30ms);
                }
                serve(1500ms);
                audio.WaitForEditsPassed();
                const std::map<std::string, float> held = ProcessorValues(plugin);
                const auto holds = [&held](const std::map<std::string, float>& inPreset) {
                    for (const auto& [name, value] : inPreset)
                        if (held.count(name) == 0 || std::fabs(held.at(name) - value) > 1e-5f)
                            return false;
                    return true;
                };
                if (!holds(presets[program]))
                {
                    ++lost;
                    int heldProgram = 0;
                    for (const auto& [other, values] : presets)
                        if (holds(values))
                            heldProgram = other;
                    std::fprintf(stderr, "lost burst %d:%s; the processor holds program %d\n",
                                 bursts, burst.c_str(), heldProgram);
                }
            }
        }
        loading = false;
        for (std::thread& thread : load)
            thread.join();
    }
    state.counters["bursts"] = bursts;
    state.counters["lost_last_changes"] = lost;
    state.counters["refused_host_changes"] = refusedHost;
    plugin.Destroy();
    std::string error;
    bundle.Unload(error);
}
BENCHMARK(BM_ProgramChangeBursts)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ProgramChangeToProcessor(benchmark::State& state)
{
    const bool runLoop = state.range(0) != 0;
    ScratchDataFolder folder;
    Vst3Bundle bundle;
    HostedPlugin plugin;
    plugin.OfferRunLoop(runLoop);
    if (!Start(bundle, plugin, state))
        return;
    ParamID programChange = 0;
    for (int32 i = 0; i < plugin.GetController()->getParameterCount(); ++i)
    {
        ParameterInfo info{};
        if (plugin.GetController()->getParameterInfo(i, info) == kResultOk &&
            (info.flags & ParameterInfo::kIsProgramChange) != 0)
            programChange = info.id;
    }
    const auto controllerPreset = [&plugin] {
        std::vector<char> bytes;
        plugin.GetControllerState(bytes);
        std::istringstream stream(std::string(bytes.begin(), bytes.end()));
        PresetData preset;
        PresetData::LoadFromStream(preset, stream);
        return preset;
    };
    // Waits for the host: turning its run loop when it offers one.
    const auto pause = [&](std::chrono::milliseconds inFor) {
        if (runLoop)
            plugin.GetRunLoop().RunFor(inFor);
        else
            std::this_thread::sleep_for(inFor);
    };

    double totalMs = 0.0;
    double maxMs = 0.0;
    int unheard = 0;
    int measured = 0;
    {
        AudioThread audio(plugin);
        // The presets of four programs, by the host's route (the list is built in the
        // background: each waits until the controller holds another preset).
        const std::vector<int> programs = {3, 8, 13, 21};
        std::map<int, std::map<std::string, float>> presets;
        std::string name = controllerPreset().id.name;
        for (const int program : programs)
        {
            plugin.GetController()->setParamNormalized(programChange, program / 127.0);
            audio.Queue(Event{}, {{programChange, 0, program / 127.0}});
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            PresetData held = controllerPreset();
            while (held.id.name == name && std::chrono::steady_clock::now() < deadline)
            {
                pause(50ms);
                held = controllerPreset();
            }
            name = held.id.name;
            presets[program] = held.values;
            audio.WaitForEditsPassed();
        }
        std::vector<uint8_t> bytes(2 * 16);
        for (auto _ : state)
        {
            for (int change = 0; change < 16; ++change)
            {
                const int program = programs[static_cast<std::size_t>(change) % programs.size()];
                uint8_t* data = &bytes[static_cast<std::size_t>(change) * 2];
                data[0] = 0xC0;
                data[1] = static_cast<uint8_t>(program);
                Event event{};
                event.type = Event::kDataEvent;
                event.data.type = DataEvent::kMidiSysEx;
                event.data.size = 2;
                event.data.bytes = data;
                const auto start = std::chrono::steady_clock::now();
                audio.Queue(event, {});
                bool held = false;
                while (!held && std::chrono::steady_clock::now() - start < 10s)
                {
                    pause(2ms);
                    const std::map<std::string, float> values = ProcessorValues(plugin);
                    held = true;
                    for (const auto& [parameter, value] : presets[program])
                        held = held && values.count(parameter) != 0 &&
                               std::fabs(values.at(parameter) - value) <= 1e-5f;
                }
                const double ms = std::chrono::duration<double, std::milli>(
                                      std::chrono::steady_clock::now() - start)
                                      .count();
                unheard += held ? 0 : 1;
                totalMs += ms;
                maxMs = std::max(maxMs, ms);
                ++measured;
                // The host catches up before the next change.
                controllerPreset();
                pause(300ms);
                audio.WaitForEditsPassed();
            }
        }
    }
    state.counters["changes"] = measured;
    state.counters["mean_ms"] = measured > 0 ? totalMs / measured : 0.0;
    state.counters["max_ms"] = maxMs;
    state.counters["unheard"] = unheard;
    plugin.Destroy();
    std::string error;
    bundle.Unload(error);
}
BENCHMARK(BM_ProgramChangeToProcessor)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
