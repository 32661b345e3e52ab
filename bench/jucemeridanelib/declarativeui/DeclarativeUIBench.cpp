// Costs of the declarative UI's ground floor: signal emission to connected slots, connecting by
// name, and reading an image's size from its header compared with decoding it.

#include "jucemeridanelib/declarativeui/images/MeridaneImageManager.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using namespace Meridane::JuceMeridaneLib::DeclarativeUI;

namespace {

// The signal is registered by address under a string name, which is how a connector can look it
// up. Its type tag has to agree with the one Target gives its slot.
class Source : public Signals
{
public:
    Source() { RegisterSignal("ValueChanged", e_void_int_float, &mValueChanged); }
    SignalVoidIntFloat mValueChanged;
};

class Target : public Slots
{
public:
    Target()
    {
        // The slot ignores the int and adds up the float. It captures this, so a Target has to
        // stay at one address while it is registered.
        RegisterSlot<void(int, float)>("SetValue", e_void_int_float,
                                       [this](int, float v) { mValue += v; });
    }
    float mValue = 0.0f;
};

void EmitToSlots(benchmark::State& state)
{
    Source source;
    // Held by pointer because growing the vector would otherwise move the targets away from the
    // addresses their slots and connections use.
    std::vector<std::unique_ptr<Target>> targets;
    for (int i = 0; i < state.range(0); ++i)
    {
        targets.push_back(std::make_unique<Target>());
        // The connector is a temporary, so the timed loop relies on the connection outlasting it.
        SignalConnector(&source, targets.back().get()).Connect("ValueChanged", "SetValue");
    }
    for (auto _ : state)
        source.mValueChanged(1, 0.5f);
    // An item is one slot call, not one emission: 1000 iterations with 64 targets count as 64000.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EmitToSlots)->Arg(1)->Arg(8)->Arg(64);

void ConnectAndDisconnectByName(benchmark::State& state)
{
    Source source;
    Target target;
    SignalConnector connector(&source, &target);
    for (auto _ : state)
    {
        // Each iteration undoes its own connection, so the list of connections does not grow with
        // the iteration count.
        connector.Connect("ValueChanged", "SetValue");
        connector.Disconnect("ValueChanged", "SetValue");
    }
}
BENCHMARK(ConnectAndDisconnectByName);

// A 512 x 512 PNG in the temporary folder, written once.
const std::string& PngFile()
{
    static const std::string path = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / "tarnix-bench-image.png").string();
        juce::Image image(juce::Image::ARGB, 512, 512, true);
        juce::Graphics(image).fillCheckerBoard(image.getBounds().toFloat(), 16.0f, 16.0f,
                                               juce::Colours::red, juce::Colours::blue);
        juce::File target(file);
        // A JUCE FileOutputStream appends to an existing file, so a picture left by an earlier run
        // would stay in front of the new one.
        target.deleteFile();
        juce::FileOutputStream out(target);
        juce::PNGImageFormat().writeImageToStream(image, out);
        // The stream is flushed and closed as the lambda returns, before a caller can open the
        // path.
        return file;
    }();
    return path;
}

void ImageSizeFromHeader(benchmark::State& state)
{
    int width = 0;
    int height = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(MeridaneImageManager::ReadImageFileSize(PngFile(), width, height));
}
BENCHMARK(ImageSizeFromHeader);

void ImageSizeByDecoding(benchmark::State& state)
{
    // Calling PngFile() here keeps writing the picture out of the timed loop.
    const juce::File file(PngFile());
    for (auto _ : state)
        benchmark::DoNotOptimize(juce::ImageFileFormat::loadFrom(file).getWidth());
}
BENCHMARK(ImageSizeByDecoding)->Unit(benchmark::kMicrosecond);

}  // namespace
