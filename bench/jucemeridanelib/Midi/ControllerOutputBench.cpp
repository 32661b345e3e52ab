// Cost of one parameter change reaching the MIDI output port on the message thread, through
// the controller output manager: finding the current controller's action, building the System
// Exclusive message(s) and handing them to the port (a counting port here, so the figure is
// ours without the device's transfer time). Also: a change that is dropped (host sender), a
// parameter whose action stands behind many others, and the description file's reading.

#include "jucemeridanelib/Midi/OutputMidiManager.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

using namespace Meridane::JuceMeridaneLib;

namespace {

constexpr int kFromWidget = 9;
constexpr uint32_t kFirstFillerId = 1000;
constexpr int kFillerActions = 256;

class CountingPort : public IMidiOutputPort
{
public:
    explicit CountingPort(std::shared_ptr<uint64_t> bytes) : mBytes(std::move(bytes)) {}
    void SendMessageNow(const uint8_t* data, std::size_t size) override
    {
        benchmark::DoNotOptimize(data);
        *mBytes += size;
    }

private:
    std::shared_ptr<uint64_t> mBytes;
};

class OneDevice : public IMidiOutputDevices
{
public:
    std::vector<std::string> GetOutputDeviceNames() override { return {"Bench Out"}; }
    std::unique_ptr<IMidiOutputPort> OpenOutputDevice(std::size_t) override
    {
        return std::make_unique<CountingPort>(mBytes);
    }
    std::shared_ptr<uint64_t> mBytes = std::make_shared<uint64_t>(0);
};

class NameTable : public IControllerOutputParams
{
public:
    bool GetParamIndexByName(const std::string& name, uint32_t& index) const override
    {
        if (name.rfind("Filler", 0) == 0)
        {
            index = kFirstFillerId + static_cast<uint32_t>(std::stoul(name.substr(6)));
            return true;
        }
        const auto found = mIds.find(name);
        if (found == mIds.end())
            return false;
        index = found->second;
        return true;
    }
    void AddParamListener(uint32_t, IControllerParamListener*) override {}
    void RemoveParamListener(uint32_t, IControllerParamListener*) override {}

    std::map<std::string, uint32_t> mIds{{"Cutoff", 1}, {"Wave", 2}, {"Display", 3}, {"Last", 4}};
};

std::string Description()
{
    std::string fillers;
    for (int i = 0; i < kFillerActions; ++i)
        fillers += "<param param=\"Filler" + std::to_string(i) + "\" itemid=\"1\"/>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n"
           "<defaultcontroller name=\"None\"/>\n"
           "<controller name=\"Bench\" midiname=\"Bench Out\">\n"
           "<actions type=\"set_value\" version=\"2\"><param param=\"Cutoff\" "
           "itemid=\"5\"/></actions>\n"
           "<actions type=\"set_led\" version=\"2\"><param param=\"Wave\">"
           "<item itemid=\"1\"/><item itemid=\"2\"/><item itemid=\"3\"/><item itemid=\"4\"/>"
           "<item itemid=\"5\"/><item itemid=\"6\"/><item itemid=\"7\"/><item "
           "itemid=\"8\"/></param></actions>\n"
           "<actions type=\"lcd\" version=\"2\" param=\"Display\"/>\n"
           "<actions type=\"set_value\" version=\"1\">" +
           fillers +
           "<param param=\"Last\" itemid=\"9\"/></actions>\n"
           "</controller>\n</rootnode>\n";
}

// The description, written once per process into a temporary file removed at exit.
class DescriptionFile
{
public:
    DescriptionFile()
        : mPath((std::filesystem::temp_directory_path() /
                 ("tarnix-controller-bench-" + std::to_string(::getpid()) + ".xml"))
                    .string())
    {
        std::ofstream(mPath, std::ios::trunc) << Description();
    }
    ~DescriptionFile()
    {
        std::error_code error;
        std::filesystem::remove(mPath, error);
    }
    const std::string mPath;
};

const std::string& DescriptionPath()
{
    static const DescriptionFile file;
    return file.mPath;
}

struct Setup
{
    Setup() : mDevices(std::make_shared<OneDevice>()), mManager(mDevices)
    {
        mManager.LoadMIDIControllers(DescriptionPath(), &mNames);
        mManager.SetCurrentController("Bench");
    }
    std::shared_ptr<OneDevice> mDevices;
    NameTable mNames;
    OutputMidiManager mManager;
};

void Report(benchmark::State& state, const Setup& setup)
{
    state.counters["ns_per_change"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_change"] =
        static_cast<double>(*setup.mDevices->mBytes) / static_cast<double>(state.iterations());
}

void ChangeParam(benchmark::State& state, uint32_t id, int sender)
{
    Setup setup;
    *setup.mDevices->mBytes = 0;
    float value = 0.0f;
    for (auto _ : state)
    {
        setup.mManager.OnParamChanged(id, ControllerParamValue::FromFloat(value), sender);
        value = value > 0.99f ? 0.0f : value + 0.01f;
    }
    Report(state, setup);
}

// One knob value: one 12-byte message.
void BM_SetValueSingleItem(benchmark::State& state)
{
    ChangeParam(state, 1, kFromWidget);
}
BENCHMARK(BM_SetValueSingleItem);

// A choice shown on 8 LEDs: 9 messages.
void BM_SetLedListOfEight(benchmark::State& state)
{
    ChangeParam(state, 2, kFromWidget);
}
BENCHMARK(BM_SetLedListOfEight);

// A protocol-1 value whose action stands behind 256 others of the same controller.
void BM_SetValueBehind256Actions(benchmark::State& state)
{
    ChangeParam(state, 4, kFromWidget);
}
BENCHMARK(BM_SetValueBehind256Actions);

// A host change: dropped before any lookup.
void BM_HostChangeDropped(benchmark::State& state)
{
    ChangeParam(state, 1, 0);
}
BENCHMARK(BM_HostChangeDropped);

// A two-line display text.
void BM_DisplayText(benchmark::State& state)
{
    Setup setup;
    *setup.mDevices->mBytes = 0;
    const std::string text = "Preset:\nWarm Analog Pad";
    for (auto _ : state)
        setup.mManager.OnParamChanged(3, ControllerParamValue::FromData(text.data(), text.size()),
                                      kFromWidget);
    Report(state, setup);
}
BENCHMARK(BM_DisplayText);

// Reading the description (260 actions) at start-up.
void BM_LoadDescription(benchmark::State& state)
{
    NameTable names;
    for (auto _ : state)
    {
        OutputMidiManager manager;
        benchmark::DoNotOptimize(manager.LoadMIDIControllers(DescriptionPath(), &names));
    }
}
BENCHMARK(BM_LoadDescription)->Unit(benchmark::kMicrosecond);

}  // namespace
