// One timer tick of a patch panel with 16 connected cables: after a pause of a second (100
// steps per cable) and at the steady 25 ms rate (2 steps per cable), with the drawing refresh
// and the partial repaints it asks for. Budget: a steady tick under 1 ms.
//
//   build/bin/widgets_bench --benchmark_filter=CableTick

#include "bench/JuceBench.h"
#include "jucemeridanelib/declarativeui/support/FakeParameterModel.h"
#include "jucemeridanelib/declarativeui/support/ScriptedMouse.h"
#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include "jucemeridanelib/widgets/patching/CableManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace TarnixTest;
using namespace Meridane::JuceMeridaneLib;

constexpr int kCables = 16;

struct Panel
{
    FakeParameterModel mModel;
    std::unique_ptr<CableManager> mManager;
    juce::uint32 mNow = 1000;
};

std::unique_ptr<Panel> MakePanel()
{
    Meridane::Bench::InitialiseJuceOnce();
    auto panel = std::make_unique<Panel>();
    std::vector<ParamId> ids;
    for (int i = 0; i < kCables; ++i)
    {
        const auto id = static_cast<ParamId>(100 + i);
        // Item 0 is "not connected"; input i is plugged into output (i + 5) % 16 + 1.
        panel->mModel.AddDiscrete(id, "Patch", kCables + 1, (i + 5) % kCables + 1);
        ids.push_back(id);
    }
    panel->mManager = std::make_unique<CableManager>("P", &panel->mModel, ids, kCables, kCables, 0,
                                                     CablePhysicsSettings{});
    CableManager& manager = *panel->mManager;
    manager.setBounds(0, 0, 1200, 600);
    for (int i = 0; i < kCables; ++i)
    {
        auto* input = new CableInput("P In " + std::to_string(i + 1), &panel->mModel, ids[i]);
        manager.addAndMakeVisible(input);
        input->setBounds(40 + 70 * i, 520, 20, 20);
        manager.AddChildComponentEntry(input);
        auto* output =
            new CableOutput("P Out " + std::to_string(i + 1), "Patch" + std::to_string(i + 1));
        output->SetCableColour(
            juce::Colour::fromHSV(static_cast<float>(i) / kCables, 0.7f, 0.9f, 1.0f));
        manager.addAndMakeVisible(output);
        output->setBounds(40 + 70 * i, 40, 24, 24);
        manager.AddChildComponentEntry(output);
    }
    manager.SetClock([p = panel.get()] { return p->mNow; });
    manager.UpdateAfterChildrenLoading();
    return panel;
}

void RunTicks(benchmark::State& state, juce::uint32 stepMs)
{
    ScriptedMouse mouse;
    mouse.MoveAway();
    std::unique_ptr<Panel> panel = MakePanel();
    panel->mManager->Tick();  // the first, 100-step tick
    for (auto _ : state)
    {
        panel->mNow += stepMs;
        panel->mManager->Tick();
    }
    state.counters["cables"] = kCables;
}

void BM_CableTickAfterPause(benchmark::State& state)
{
    RunTicks(state, 1000);
}

void BM_CableTickSteady(benchmark::State& state)
{
    RunTicks(state, CableManager::kTimerMilliseconds);
}

}  // namespace

BENCHMARK(BM_CableTickAfterPause)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CableTickSteady)->Unit(benchmark::kMicrosecond);
