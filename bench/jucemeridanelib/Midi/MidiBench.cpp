// Costs of MIDI learn: what the audio side pays per controller value (lookup plus takeover),
// a block carrying a change of every one of the 2080 MIDI CC helpers, and what the message
// side pays per assignment change record it applies (every change publishes a snapshot).

#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Meridane::JuceMeridaneLib;

namespace {

constexpr int kSlots = MidiAssignmentConfig::kNbAssignableControllers;
constexpr int kPerChannel = MidiAssignmentConfig::kNbControllersPerChannel;

class BenchManager : public IMidiAssignmentManager
{
public:
    bool IsAftertouchController(int) override { return true; }
    bool IsPitchBendController(int) override { return true; }
    bool CheckMidiConfigDimensions(int, int) override { return true; }
    bool IsMidiLearnOn() override { return true; }
    int GetMidiLearnParamId() override { return 0; }
    int GetMidiAssignmentChangedParamId() override { return 0x80000004; }
    std::string GetParamName(int) override { return std::string(); }
};

// Every slot assigned, modes spread over none, hook, scale and legacy_relative, every fifth
// slot relative.
std::unique_ptr<BenchManager> FullyAssigned()
{
    auto manager = std::make_unique<BenchManager>();
    auto config = std::make_unique<MidiAssignmentConfig>();
    config->SetName("Bench");
    for (int slot = 0; slot < kSlots; ++slot)
    {
        config->SetAssignment(slot % kPerChannel, slot / kPerChannel, 1000 + slot);
        config->mAssignments[slot].mTakeover = slot % 4;
        config->mAssignments[slot].mRelative = slot % 5 == 0 ? 1 : 0;
        config->mAssignments[slot].mMin = 10;
    }
    manager->StoreConfig("Bench", *config);
    manager->SetCurrentConfig("Bench");
    return manager;
}

void BM_LookupAndTakeover(benchmark::State& state)
{
    auto manager = FullyAssigned();
    int slot = 0;
    float midi = 0.0f;
    float param = 0.5f;
    for (auto _ : state)
    {
        const int cc = slot % kPerChannel;
        const int channel = slot / kPerChannel;
        int paramId, takeover;
        float min, max;
        bool relative;
        manager->GetControllerAssignment(cc, channel, paramId, min, max, relative, takeover, true);
        float value = param;
        if (manager->ApplyTakeover(cc, channel, kTakeoverHook, midi, value))
            param = value;
        benchmark::DoNotOptimize(paramId);
        benchmark::DoNotOptimize(param);
        slot = slot == kSlots - 1 ? 0 : slot + 1;
        midi = midi > 0.99f ? 0.0f : midi + 0.01f;
    }
    state.counters["ns_per_change"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookupAndTakeover);

// A block in which every MIDI CC helper changed: lookup and shaping for each.
void BM_HelperBurst2080(benchmark::State& state)
{
    auto manager = FullyAssigned();
    float midi = 0.0f;
    for (auto _ : state)
    {
        midi = midi > 0.99f ? 0.0f : midi + 0.01f;
        for (int slot = 0; slot < kSlots; ++slot)
        {
            const int cc = slot % kPerChannel;
            const int channel = slot / kPerChannel;
            int paramId, takeover;
            float min, max;
            bool relative;
            manager->GetControllerAssignment(cc, channel, paramId, min, max, relative, takeover,
                                             true);
            float value = 0.0f;
            const bool apply = manager->ShapeControllerValue(cc, channel, midi, min, max, relative,
                                                             takeover, 0.5f, value);
            benchmark::DoNotOptimize(apply);
            benchmark::DoNotOptimize(value);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSlots);
    state.counters["ns_per_change"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSlots,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HelperBurst2080)->Unit(benchmark::kMicrosecond);

// The processor applying 2080 change records, one per slot (a learn of every controller).
void BM_AssignmentChangeBurst2080(benchmark::State& state)
{
    auto manager = FullyAssigned();
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        for (int slot = 0; slot < kSlots; ++slot)
        {
            uint8_t bytes[MidiAssignmentChange::kSize];
            MidiAssignmentChange(round * 4096 + slot, slot % kPerChannel, slot / kPerChannel,
                                 slot % 2 == 0)
                .ToBytes(bytes);
            benchmark::DoNotOptimize(manager->ApplyAssignmentData(bytes, sizeof(bytes)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSlots);
    state.counters["ns_per_change"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSlots,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AssignmentChangeBurst2080)->Unit(benchmark::kMillisecond);

// A configuration switch or range edit carried to the processor: build and apply the reload
// record of ten fully assigned configurations.
void BM_ReloadRecordTenConfigs(benchmark::State& state)
{
    auto controller = FullyAssigned();
    auto config = std::make_unique<MidiAssignmentConfig>(controller->GetCurrentConfig());
    for (int i = 1; i < 10; ++i)
    {
        config->SetName("Bench" + std::to_string(i));
        controller->StoreConfig(config->GetName(), *config);
    }
    BenchManager processor;
    for (auto _ : state)
    {
        const std::string record = controller->BuildReloadRecord();
        benchmark::DoNotOptimize(processor.ApplyReloadRecord(record.data(), record.size()));
    }
}
BENCHMARK(BM_ReloadRecordTenConfigs)->Unit(benchmark::kMicrosecond);

}  // namespace
