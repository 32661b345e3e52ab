// A learned MIDI controller that the host passes to the processor alone (the MIDI CC helper
// parameter in a block, never set on the controller), through the product's bundle in the
// headless host, blocks of 256 frames at 48 kHz in real time on the host's UI thread:
// - BM_LearnedControllerReachesTheHost/<run loop>: the time from the block that carries the
//   controller's move until the host has been told the learned parameter's new value (its
//   performEdit), with the host context's run loop turned (1) or, without one (0), with the host
//   reading the value for its display between blocks. The goal: under 100 ms. "worst_ms" is the
//   longest of the moves measured.
// The user data folder is a temporary one (the plug-in installs its factory presets there).
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace TarnixTest;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int32 kBlock = 256;
constexpr ParamID kCutoff = 26;
// The default MIDI configuration's controller of CUT_OFF.
constexpr int16 kCutoffController = 74;
constexpr std::chrono::microseconds kBlockTime{5333};
constexpr std::chrono::seconds kPatience{10};

class LearnedScratchFolder
{
public:
    LearnedScratchFolder()
        : mFolder(std::filesystem::temp_directory_path() /
                  ("tarnix-learned-bench-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(mFolder);
        ::setenv("TARNIX_DATA_DIR", mFolder.c_str(), 1);
    }
    ~LearnedScratchFolder()
    {
        ::unsetenv("TARNIX_DATA_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    LearnedScratchFolder(const LearnedScratchFolder&) = delete;
    LearnedScratchFolder& operator=(const LearnedScratchFolder&) = delete;

private:
    std::filesystem::path mFolder;
};

void Block(HostedPlugin& inPlugin, const std::vector<HostedPlugin::ParameterChange>& inChanges)
{
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    inPlugin.Process(kBlock, outputs, {}, inChanges);
}

double LastPerformed(const RecordingComponentHandler& inHandler, ParamID inId)
{
    double last = -1.0;
    for (const auto& edit : inHandler.Edits())
        if (edit.mKind == 'p' && edit.mId == inId)
            last = edit.mValue;
    return last;
}

void BM_LearnedControllerReachesTheHost(benchmark::State& state)
{
    const bool runLoop = state.range(0) != 0;
    LearnedScratchFolder folder;
    Vst3Bundle bundle;
    std::string error;
    PClassInfo2 info;
    if (!bundle.Load(TARNIX_PRODUCT_BUNDLE, error) || !bundle.FindClass("Audio Module Class", info))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    double worst = 0.0;
    {
        HostedPlugin plugin;
        plugin.OfferRunLoop(runLoop);
        if (!plugin.Create(bundle.GetFactory(), info.cid, error) ||
            plugin.Setup(kSampleRate, kBlock) != kResultOk || plugin.SetActive(true) != kResultOk ||
            plugin.SetProcessing(true) != kResultOk)
        {
            state.SkipWithError(error.c_str());
            return;
        }
        FUnknownPtr<IMidiMapping> mapping(plugin.GetController());
        ParamID helper = 0;
        if (!mapping ||
            mapping->getMidiControllerAssignment(0, 0, kCutoffController, helper) != kResultOk)
        {
            state.SkipWithError("no helper parameter for the controller");
            return;
        }
        RecordingComponentHandler& host = plugin.GetComponentHandler();
        int move = 0;
        for (auto _ : state)
        {
            const double position = (move++ % 2 == 0) ? 0.25 : 0.75;
            Block(plugin, {{helper, 0, position}});
            const auto start = std::chrono::steady_clock::now();
            auto told = [&] { return std::abs(LastPerformed(host, kCutoff) - position) < 1e-6; };
            auto nextBlock = start + kBlockTime;
            while (!told() && std::chrono::steady_clock::now() - start < kPatience)
            {
                // The host's UI thread: its run loop turned, or a value read for its display.
                if (runLoop)
                {
                    plugin.GetRunLoop().RunFor(std::chrono::milliseconds(1));
                }
                else
                {
                    plugin.GetController()->getParamNormalized(kCutoff);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                if (std::chrono::steady_clock::now() >= nextBlock)
                {
                    Block(plugin, {});
                    nextBlock += kBlockTime;
                }
            }
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            if (!told())
            {
                state.SkipWithError("the host was never told");
                break;
            }
            state.SetIterationTime(elapsed.count());
            worst = std::max(worst, elapsed.count() * 1000.0);
        }
        plugin.Destroy();
    }
    bundle.Unload(error);
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_LearnedControllerReachesTheHost)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

}  // namespace
