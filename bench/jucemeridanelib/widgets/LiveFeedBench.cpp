// The product's skin in a real window while everything live in it is fed at 60 Hz for 10 s: the
// keyboard's keys lit by played notes (a moving four-note chord), the pitch ribbon, the value
// displays, plus a fixture strip of 8 level meters beside it. Reported: the process's CPU time
// as % of one core (budget: below 2 %), the message thread's milliseconds per frame (the feed,
// then the window's pending paints done at once), the CPU time of those (free of the machine's
// other load), and its wake-ups per second (its voluntary context switches: the feed's timer,
// JUCE's frame timer of the window, the loop's sweeps and whatever else wakes it).
//
// Arguments: seconds measured, seconds fed before (unmeasured). Cold (0 before): the feed of a
// freshly opened editor, in which each knob frame is read from its file the first time the
// knob shows it (a third of the frames' work in the first seconds). Warm (4 before: the knobs'
// swing and the chord's walk have shown every frame): what a feed costs for as long as it goes on.
// BM_HiddenLiveFeedAt60Hz: the same feed into a window that lives inside a host's window, which
// the host has hidden (as a minimised host window is): what an editor costs that no one sees.
//
// Needs an X display: xvfb-run -a build/bin/widgets_bench --benchmark_filter=LiveFeed

#include "bench/HostMessageLoop.h"
#include "bench/JuceBench.h"
#include "bench/LoadMeter.h"
#include "jucemeridanelib/widgets/support/ProductSkinSupport.h"

#include "jucemeridanelib/widgets/displays/VuMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace TarnixTest;
using Meridane::JuceMeridaneLib::kNoParamId;
using Meridane::JuceMeridaneLib::DeclarativeUI::SmartComponent;

constexpr int kMeters = 8;
constexpr ParamId kFirstMeter = 100000;

void InitialiseJuce()
{
    Meridane::Bench::IgnoreXErrors();
    Meridane::Bench::InitialiseJuceOnce();
}

// The window as the editor's own view is: opaque, black where nothing covers it (the window
// system then paints it without clearing it first).
struct OpaqueWindow : juce::Component
{
    OpaqueWindow() { setOpaque(true); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black); }
};

// A host's window, in which the feed's window lives when it is hidden.
struct HostWindow : OpaqueWindow
{
    HostWindow()
    {
        setSize(1600, 1000);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }
    ~HostWindow() override { removeFromDesktop(); }
};

// The skin and the meter strip in one window, of its own or inside `parent` (a native window).
struct LiveWindow
{
    explicit LiveWindow(void* parent = nullptr)
    {
        mParams = LoadProductParameters(mModel);
        mSkin = std::make_unique<SmartComponent>("Root");
        mBuilder = std::make_unique<ProductSkinBuilder>(mSkin.get(), mModel, mParams);
        if (!mBuilder->BuildUI(ProductSkinPath(), "", false))
            throw std::runtime_error("the product skin does not build");
        mMeters = std::make_unique<SmartComponent>("Meters");
        mMeters->setSize(kMeters * 16, mSkin->getHeight());
        for (int i = 0; i < kMeters; ++i)
        {
            const ParamId id = kFirstMeter + static_cast<ParamId>(i);
            mModel.mParams[id] = FakeParameter("Meter" + std::to_string(i), 0.0f, 0.0f);
            auto meter =
                std::make_unique<Meridane::JuceMeridaneLib::VuMeter>("Meter" + std::to_string(i),
                                                                     &mModel, id, true, true, 400,
                                                                     false, 400);
            meter->SetBackgroundColour(juce::Colour(0xFF7BD88Fu));
            meter->setBounds(i * 16 + 4, 8, 8, mSkin->getHeight() - 16);
            mMeters->addAndMakeVisible(meter.get());
            mMeterList.push_back(std::move(meter));
        }
        mWindow.setSize(mSkin->getWidth() + mMeters->getWidth(), mSkin->getHeight());
        mWindow.addAndMakeVisible(mSkin.get());
        mMeters->setTopLeftPosition(mSkin->getWidth(), 0);
        mWindow.addAndMakeVisible(mMeters.get());
        mFirstKey = Param("KeyboardNote1");
        mBend = Param("VST3_PitchBend");
        for (const char* shown : {"VOLUME", "TUNE", "PORTAMENTO"})
            mShown.push_back(Param(shown));
        mWindow.addToDesktop(juce::ComponentPeer::windowIsTemporary, parent);
        mWindow.setVisible(true);
    }
    ~LiveWindow()
    {
        mWindow.removeFromDesktop();
        mMeterList.clear();
        mBuilder.reset();
    }

    ParamId Param(const std::string& name) const
    {
        const auto found = mParams.find(name);
        return found == mParams.end() ? kNoParamId : found->second;
    }

    // One frame of the feed: the chord moves every 8 frames, the ribbon and the meters swing.
    // TARNIX_FEED_PARTS picks parts to feed ("k" keys, "r" ribbon, "v" value displays, "m"
    // meters; all by default), to see what a frame's cost is made of.
    void Feed(int frame)
    {
        static const std::string parts =
            std::getenv("TARNIX_FEED_PARTS") != nullptr ? std::getenv("TARNIX_FEED_PARTS") : "krvm";
        auto fed = [](char part) { return parts.find(part) != std::string::npos; };
        const float phase = static_cast<float>(frame % 120) / 120.0f;
        const int chord = (frame / 8) % 24;
        const ParamId firstKey = mFirstKey;
        if (firstKey != kNoParamId && fed('k'))
            for (int note = 48; note < 84; ++note)
            {
                const int step = (note - 48 - chord + 48) % 12;
                const bool on = note - 48 >= chord && note - 48 < chord + 12 &&
                                (step == 0 || step == 4 || step == 7 || step == 11);
                const ParamId id = firstKey + static_cast<ParamId>(note);
                if ((mModel.mParams[id].mValue > 0.0f) != on)
                    mModel.SetFromHost(id, on ? 0.8f : 0.0f);
            }
        if (mBend != kNoParamId && fed('r'))
            mModel.SetFromHost(mBend, 0.5f + 0.4f * std::sin(phase * 6.2831853f));
        for (const ParamId id : mShown)
            if (id != kNoParamId && fed('v'))
                mModel.SetFromHost(id, phase);
        for (int i = 0; i < kMeters && fed('m'); ++i)
            mModel.SetFromHost(kFirstMeter + static_cast<ParamId>(i),
                               std::abs(std::sin(phase * 6.2831853f + static_cast<float>(i))));
    }

    FakeParameterModel mModel;
    std::map<std::string, ParamId> mParams;
    // The fed parameters, looked up once.
    ParamId mFirstKey = kNoParamId;
    ParamId mBend = kNoParamId;
    std::vector<ParamId> mShown;
    std::unique_ptr<SmartComponent> mSkin;
    std::unique_ptr<ProductSkinBuilder> mBuilder;
    std::unique_ptr<SmartComponent> mMeters;
    std::vector<std::unique_ptr<Meridane::JuceMeridaneLib::VuMeter>> mMeterList;
    OpaqueWindow mWindow;
};

// Feeds one frame every 1/60 s from a JUCE timer and paints it at once; stops after `frames`
// frames.
class FrameFeeder : public juce::Timer
{
public:
    FrameFeeder(LiveWindow& live, int frames) : mLive(live), mFrames(frames) {}
    void timerCallback() override
    {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = Meridane::Bench::LoadMeter::ThreadCpuSeconds();
        mLive.Feed(mFrame);
        if (juce::ComponentPeer* peer = mLive.mWindow.getPeer())
            peer->performAnyPendingRepaintsNow();
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        mCpuMs += 1e3 * (Meridane::Bench::LoadMeter::ThreadCpuSeconds() - cpuStart);
        mTotalMs += ms;
        mWorstMs = std::max(mWorstMs, ms);
        if (++mFrame == mFrames)
            stopTimer();
    }
    LiveWindow& mLive;
    int mFrames;
    int mFrame = 0;
    double mTotalMs = 0.0;
    double mCpuMs = 0.0;
    double mWorstMs = 0.0;
};

// The message loop runs as the host's would: it sleeps until the next event.
void MeasureLiveFeed(benchmark::State& state, bool hidden)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("needs an X display");
        return;
    }
    InitialiseJuce();
    UseProductResources("1x");
    std::unique_ptr<HostWindow> host;
    if (hidden)
        host = std::make_unique<HostWindow>();
    LiveWindow live(host != nullptr ? host->getPeer()->getNativeHandle() : nullptr);
    Meridane::Bench::ServeMessages(0.5);
    if (host != nullptr)
    {
        host->setVisible(false);
        Meridane::Bench::ServeMessages(0.5);
    }
    const int frames = static_cast<int>(state.range(0)) * 60;
    const int framesBefore = static_cast<int>(state.range(1)) * 60;
    for (auto _ : state)
    {
        if (framesBefore > 0)
        {
            FrameFeeder before(live, framesBefore);
            before.startTimerHz(60);
            Meridane::Bench::ServeMessages(2.0 * framesBefore / 60.0 + 5.0,
                                           [&] { return before.mFrame >= framesBefore; });
        }
        FrameFeeder feeder(live, frames);
        const Meridane::Bench::LoadMeter load;
        feeder.startTimerHz(60);
        Meridane::Bench::ServeMessages(2.0 * frames / 60.0 + 5.0,
                                       [&] { return feeder.mFrame >= frames; });
        state.counters["cpu_percent"] = load.CpuPercent();
        state.counters["wakeups_per_s"] = load.WakeupsPerSecond();
        state.counters["ms_per_frame"] = feeder.mTotalMs / frames;
        state.counters["cpu_ms_per_frame"] = feeder.mCpuMs / frames;
        state.counters["worst_frame_ms"] = feeder.mWorstMs;
        state.counters["frames"] = feeder.mFrame;
    }
}

void BM_LiveFeedAt60Hz(benchmark::State& state)
{
    MeasureLiveFeed(state, false);
}
BENCHMARK(BM_LiveFeedAt60Hz)->Args({10, 0})->Args({10, 4})->Iterations(1)->Unit(benchmark::kSecond);

void BM_HiddenLiveFeedAt60Hz(benchmark::State& state)
{
    MeasureLiveFeed(state, true);
}
BENCHMARK(BM_HiddenLiveFeedAt60Hz)->Args({10, 4})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
