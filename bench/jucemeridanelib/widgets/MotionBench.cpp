// The moving actions' costs. AnimatedLayoutTick: one timer tick of an animated layout sliding
// 20 items (every item but the first moves when the first one grows), on a test clock that
// advances 1 ms per tick; reported per tick. IdleSkin: the product's skin in a real window with
// nothing moving for 5 s, beside an empty window of the same size: the message thread's
// wake-ups per second (its voluntary context switches) and the process's CPU time as % of one
// core; the skin's own share is the difference (only the meters' timers should remain).
//
// IdleSkin needs an X display: xvfb-run -a build/bin/widgets_bench --benchmark_filter=IdleSkin

#include "bench/HostMessageLoop.h"
#include "bench/JuceBench.h"
#include "bench/LoadMeter.h"
#include "jucemeridanelib/widgets/support/ProductSkinSupport.h"

#include "jucemeridanelib/widgets/layout/AnimatedLayout.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TarnixTest;
namespace Lib = Meridane::JuceMeridaneLib;
using Lib::DeclarativeUI::SmartComponent;

constexpr int kItems = 20;

void AnimatedLayoutTick(benchmark::State& state)
{
    Meridane::Bench::InitialiseJuceOnce();
    SmartComponent container("Panel");
    container.setSize(100, kItems * 20);
    std::vector<std::unique_ptr<SmartComponent>> items;
    Lib::LayoutAttributes attributes;
    attributes.mContainer = &container;
    for (int i = 0; i < kItems; ++i)
    {
        items.push_back(std::make_unique<SmartComponent>("Item" + std::to_string(i)));
        container.addAndMakeVisible(*items.back());
        items.back()->setBounds(0, i * 20, 100, 20);
        Lib::LayoutItem item;
        item.mComponent = items.back().get();
        item.mLength = 20.0f;
        attributes.mItems.push_back(item);
    }
    Lib::AnimatedLayout layout("Bench", attributes);
    layout.InitAfterAllGUILoaded();
    std::int64_t now = 1000000000;
    Lib::MotionEnvironment motion;
    motion.mNow = [&now] { return now; };
    motion.mIsShown = [](const juce::Component&) { return true; };
    layout.SetMotionEnvironment(motion);
    int height = 20;
    for (auto _ : state)
    {
        if (!layout.IsMoving())
        {
            state.PauseTiming();
            height = height == 20 ? 40 : 20;
            items.front()->setSize(100, height);
            state.ResumeTiming();
        }
        now += 1000000;
        layout.timerCallback();
    }
    layout.stopTimer();
}
BENCHMARK(AnimatedLayoutTick)->Unit(benchmark::kMicrosecond);

void IdleSkin(benchmark::State& state)
{
    Meridane::Bench::IgnoreXErrors();
    Meridane::Bench::InitialiseJuceOnce();
    UseProductResources("1x");
    FakeParameterModel model;
    const std::map<std::string, ParamId> names = LoadProductParameters(model);
    SmartComponent root("Root");
    auto builder = std::make_unique<ProductSkinBuilder>(&root, model, names);
    // Range 0: an empty window of the same size, the baseline of the message loop itself (served
    // as a host's run loop serves it); range 1: the skin.
    if (state.range(0) == 0)
        root.setSize(1280, 936);
    else if (!builder->BuildUI(ProductSkinPath(), "", false))
    {
        state.SkipWithError("the product skin did not build");
        return;
    }
    root.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    root.setVisible(true);
    Meridane::Bench::ServeMessages(0.5);
    constexpr double kSeconds = 5.0;
    double wakeUps = 0.0;
    double cpu = 0.0;
    for (auto _ : state)
    {
        const Meridane::Bench::LoadMeter load;
        Meridane::Bench::ServeMessages(kSeconds);
        wakeUps = load.WakeupsPerSecond();
        cpu = load.CpuPercent();
    }
    state.counters["wakeups_per_s"] = wakeUps;
    state.counters["cpu_percent"] = cpu;
    builder.reset();
    root.removeFromDesktop();
}
BENCHMARK(IdleSkin)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
