// The editor's parameter bindings at the size of a skin: 300 widgets bound by name through the
// controller's UI builder over the product's description, spread over every automatable host
// parameter of slot 0 (its plain parameters, not the macros, whose moves also drive their
// targets). The controller, its mapping manager and the builder are the binding tests' own
// (EditorBindingTest); the benchmark's thread is both the controller's message thread and the
// editor's thread (JUCE's), as in a host whose run loop an open editor holds. Changes reach the
// widgets through the controller's hand-off, once per frame.
//
// BM_HostAutomationBurst: bursts of 10 000 host changes (setParamNormalized) going round the
// bound parameters, then the editor's frame; "per_change" is the time per change, its
// delivery to the widgets included.
// BM_NotifyAllParametersSlot0: one NotifyAllParameters of slot 0 with the widgets bound, and
// the frame that shows it.
// Both count the widget refreshes ("refreshes" per burst or per call); the notification also
// counts its calls to the host ("host_calls").
// BM_HostAutomation1kHz: a host thread sets every bound parameter once a millisecond for a
// second while the editor's thread serves JUCE's loop: "refreshes_per_s" (widget refreshes),
// "frames_per_s" (deliveries), "editor_cpu_pct" (CPU time of the editor's thread, which also
// applies the changes, over the second).
// BM_IdleEditor: the same second without any change: "editor_cpu_pct" should be near zero.
// BM_HostValuesInAWindow: the widgets in a window on the X display (each repaints when told),
// a host thread setting 12 bound parameters for 5 s (meters, moving knobs) at a rate (the
// argument): 60 Hz, or once per audio block of 512 samples at 44.1 kHz (86 Hz), as hosts send
// automation and the processor its levels. Reported: "cpu_percent" of the whole process (the
// host's thread included), the editor's thread's "wakeups_per_s" (its voluntary context
// switches) and the hand-off's deliveries ("deliveries_per_s"). Needs an X display (xvfb-run).

#include "bench/JuceBench.h"
#include "bench/LoadMeter.h"
#include "wrapperlib/Params/ParameterDescriptor.h"
#include "wrapperlib/VST3/EditorBindingTestSupport.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using Meridane::WrapperLib::BaseController;
using TarnixTest::BoundWidget;

namespace {

constexpr int kWidgets = 300;
constexpr int kBurstChanges = 10000;

// The binding tests' fixture, here outside a test: the product's controller with a UI of
// kWidgets test faders built over it.
class BoundSkin : public TarnixTest::EditorBindingTest
{
public:
    BoundSkin()
    {
        const auto& proxy = mController->GetParamDescProxy();
        for (uint32_t i = 0; i < proxy.GetNbVstParams(0); ++i)
        {
            const auto& descriptor = proxy.GetDescriptorInSlot(0, i);
            const bool automatable =
                (descriptor.mVstFlags & Steinberg::Vst::ParameterInfo::kCanAutomate) != 0 &&
                (descriptor.mVstFlags & Steinberg::Vst::ParameterInfo::kIsHidden) == 0;
            if (automatable && !descriptor.mMappable && descriptor.mData.IsFloat())
                mNames.push_back(descriptor.mName);
        }
        std::string components;
        for (int i = 0; i < kWidgets && !mNames.empty(); ++i)
            components += "<test-fader title=\"W" + std::to_string(i) + "\" param=\"" +
                          mNames[static_cast<std::size_t>(i) % mNames.size()] + "\" x=\"" +
                          std::to_string(i % 20 * 20) + "\" y=\"" + std::to_string(i / 20 * 20) +
                          "\" w=\"20\" h=\"20\"/>\n";
        mBuilt = !mNames.empty() && Build(components);
        for (int i = 0; mBuilt && i < kWidgets; ++i)
            if (BoundWidget* widget = Find("W" + std::to_string(i)))
                mWidgets.push_back(widget);
        for (const std::string& name : mNames)
            mIds.push_back(static_cast<Steinberg::Vst::ParamID>(IdOf(*mController, name)));
    }

    // Empty when the UI could not be built.
    std::string Problem() const
    {
        if (mNames.empty())
            return "no automatable parameter in slot 0";
        if (!mBuilt || mWidgets.size() != static_cast<std::size_t>(kWidgets))
            return "the UI of " + std::to_string(kWidgets) + " widgets did not build";
        return std::string();
    }

    // Widget refreshes and calls to the host since the last call; the widgets' journals and
    // the fakes' records are emptied.
    struct Counts
    {
        std::size_t mRefreshes = 0;
        std::size_t mHostCalls = 0;
    };
    Counts Take()
    {
        Counts counts;
        for (BoundWidget* widget : mWidgets)
        {
            counts.mRefreshes += widget->mRefreshes.size();
            widget->mRefreshes.clear();
        }
        counts.mHostCalls = mHandler.mCalls.size();
        mHandler.mCalls.clear();
        mPeer.mReceived.clear();
        return counts;
    }

    BaseController& Controller() { return *mController; }
    juce::Component& Root() { return *mRoot; }
    const std::vector<Steinberg::Vst::ParamID>& Ids() const { return mIds; }

private:
    void TestBody() override {}

    std::vector<std::string> mNames;
    std::vector<Steinberg::Vst::ParamID> mIds;
    std::vector<BoundWidget*> mWidgets;
    bool mBuilt = false;
};

void BM_HostAutomationBurst(benchmark::State& state)
{
    BoundSkin skin;
    if (const std::string problem = skin.Problem(); !problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    const std::vector<Steinberg::Vst::ParamID>& ids = skin.Ids();
    skin.Take();
    std::size_t refreshes = 0;
    std::size_t step = 0;
    for (auto _ : state)
    {
        for (int change = 0; change < kBurstChanges; ++change, ++step)
        {
            // A new value at every change of a parameter.
            const double value = std::fmod(static_cast<double>(step) * 0.6180339887, 1.0);
            benchmark::DoNotOptimize(
                skin.Controller().setParamNormalized(ids[step % ids.size()], value));
        }
        skin.Controller().FlushWidgetChanges();
        state.PauseTiming();
        refreshes += skin.Take().mRefreshes;
        state.ResumeTiming();
    }
    const double bursts = static_cast<double>(state.iterations());
    state.counters["per_change"] =
        benchmark::Counter(kBurstChanges, benchmark::Counter::kIsIterationInvariantRate |
                                              benchmark::Counter::kInvert);
    state.counters["refreshes"] = static_cast<double>(refreshes) / bursts;
    state.counters["params"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_HostAutomationBurst)->Unit(benchmark::kMillisecond);

void BM_NotifyAllParametersSlot0(benchmark::State& state)
{
    BoundSkin skin;
    if (const std::string problem = skin.Problem(); !problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    skin.Take();
    BoundSkin::Counts counts;
    for (auto _ : state)
    {
        skin.Controller().NotifyAllParameters(0);
        skin.Controller().FlushWidgetChanges();
        state.PauseTiming();
        const BoundSkin::Counts taken = skin.Take();
        counts.mRefreshes += taken.mRefreshes;
        counts.mHostCalls += taken.mHostCalls;
        state.ResumeTiming();
    }
    const double calls = static_cast<double>(state.iterations());
    state.counters["refreshes"] = static_cast<double>(counts.mRefreshes) / calls;
    state.counters["host_calls"] = static_cast<double>(counts.mHostCalls) / calls;
}
BENCHMARK(BM_NotifyAllParametersSlot0)->Unit(benchmark::kMillisecond);

// Serves JUCE's loop on this thread (the editor's) for `inSeconds` while `inHost` runs on a
// thread of its own; the CPU time this thread spent, in seconds.
template <class Host>
double ServeEditor(double inSeconds, Host&& inHost)
{
    std::atomic<bool> stop{false};
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(inSeconds));
    std::thread host([&] {
        inHost(stop, end);
        // Wakes the editor's loop for its last look at the clock.
        juce::MessageManager::callAsync([] {});
    });
    const double cpuStart = Meridane::Bench::LoadMeter::ThreadCpuSeconds();
    while (std::chrono::steady_clock::now() < end)
        juce::dispatchNextMessageOnSystemQueue(false);
    const double cpu = Meridane::Bench::LoadMeter::ThreadCpuSeconds() - cpuStart;
    stop.store(true);
    host.join();
    while (juce::dispatchNextMessageOnSystemQueue(true))
    {
    }
    return cpu;
}

void BM_HostAutomation1kHz(benchmark::State& state)
{
    BoundSkin skin;
    if (const std::string problem = skin.Problem(); !problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    const std::vector<Steinberg::Vst::ParamID>& ids = skin.Ids();
    skin.Take();
    auto& handoff = skin.Controller().GetEditorHandoff();
    double cpu = 0.0;
    std::size_t refreshes = 0;
    uint64_t frames = 0;
    for (auto _ : state)
    {
        const uint64_t framesBefore = handoff.GetFlushCount();
        cpu += ServeEditor(1.0, [&](std::atomic<bool>& stop, auto end) {
            auto next = std::chrono::steady_clock::now();
            for (std::size_t tick = 0; !stop.load() && next < end; ++tick)
            {
                for (std::size_t i = 0; i < ids.size(); ++i)
                    skin.Controller().setParamNormalized(
                        ids[i], std::fmod(static_cast<double>(tick + i) * 0.0137, 1.0));
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });
        frames += handoff.GetFlushCount() - framesBefore;
        refreshes += skin.Take().mRefreshes;
    }
    const double seconds = static_cast<double>(state.iterations());
    state.counters["refreshes_per_s"] = static_cast<double>(refreshes) / seconds;
    state.counters["frames_per_s"] = static_cast<double>(frames) / seconds;
    state.counters["editor_cpu_pct"] = 100.0 * cpu / seconds;
    state.counters["params"] = static_cast<double>(ids.size());
}
BENCHMARK(BM_HostAutomation1kHz)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_IdleEditor(benchmark::State& state)
{
    BoundSkin skin;
    if (const std::string problem = skin.Problem(); !problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    skin.Take();
    double cpu = 0.0;
    for (auto _ : state)
        cpu += ServeEditor(1.0, [](std::atomic<bool>& stop, auto end) {
            while (!stop.load() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
    state.counters["editor_cpu_pct"] = 100.0 * cpu / static_cast<double>(state.iterations());
    state.counters["refreshes"] = static_cast<double>(skin.Take().mRefreshes);
}
BENCHMARK(BM_IdleEditor)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_HostValuesInAWindow(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("needs an X display");
        return;
    }
    Meridane::Bench::IgnoreXErrors();
    BoundSkin skin;
    if (const std::string problem = skin.Problem(); !problem.empty())
    {
        state.SkipWithError(problem.c_str());
        return;
    }
    constexpr std::size_t kMoving = 12;
    constexpr double kSeconds = 5.0;
    const std::vector<Steinberg::Vst::ParamID>& ids = skin.Ids();
    juce::Component& root = skin.Root();
    root.setSize(400, 300);
    root.addToDesktop(juce::ComponentPeer::windowIsTemporary);
    root.setVisible(true);
    auto& handoff = skin.Controller().GetEditorHandoff();
    ServeEditor(0.5, [](std::atomic<bool>&, auto) {});
    skin.Take();
    for (auto _ : state)
    {
        const uint64_t flushes = handoff.GetFlushCount();
        const Meridane::Bench::LoadMeter load;
        ServeEditor(kSeconds, [&](std::atomic<bool>& stop, auto end) {
            auto next = std::chrono::steady_clock::now();
            for (std::size_t tick = 0; !stop.load() && next < end; ++tick)
            {
                for (std::size_t i = 0; i < kMoving && i < ids.size(); ++i)
                    skin.Controller().setParamNormalized(
                        ids[i], 0.5 + 0.4 * std::sin(static_cast<double>(tick + i) * 0.1));
                next += std::chrono::microseconds(1000000 / state.range(0));
                std::this_thread::sleep_until(next);
            }
        });
        state.counters["cpu_percent"] = load.CpuPercent();
        state.counters["wakeups_per_s"] = load.WakeupsPerSecond();
        state.counters["deliveries_per_s"] =
            static_cast<double>(handoff.GetFlushCount() - flushes) / load.WallSeconds();
    }
    root.removeFromDesktop();
}
BENCHMARK(BM_HostValuesInAWindow)->Arg(60)->Arg(86)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
