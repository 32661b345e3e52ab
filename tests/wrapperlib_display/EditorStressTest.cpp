// The product's bundle in the headless host under a host's worst day: its editor opened and closed
// again and again on the host's UI thread while another thread automates every parameter every
// 10 ms (the MIDI CC helpers and bank select included, and program changes that browse the
// presets), and the audio thread plays notes. The host must survive it with nothing logged off
// the message thread (the fixture fails on that) and no X error.
//
// TARNIX_EDITOR_STRESS_CYCLES sets the number of openings (CTest's run keeps it short; the
// full run uses 200). TARNIX_STRESS_BUNDLE runs another build of the bundle (an older one, to
// see the crashes this test was written for).
#include "ProductEditorFixture.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

int CyclesFromEnvironment(int inDefault)
{
    const char* text = std::getenv("TARNIX_EDITOR_STRESS_CYCLES");
    const int cycles = text != nullptr ? std::atoi(text) : 0;
    return cycles > 0 ? cycles : inDefault;
}

std::string StressBundle()
{
    const char* other = std::getenv("TARNIX_STRESS_BUNDLE");
    return other != nullptr && *other != 0 ? other : TARNIX_PRODUCT_BUNDLE;
}

// Fails the test with every thread's stack (when gdb is installed) if the host's UI thread makes
// no progress for four minutes: a hang shows where it is instead of running into the timeout.
class StallWatchdog
{
public:
    explicit StallWatchdog(std::chrono::seconds inPatience) : mPatience(inPatience)
    {
        mThread = std::thread([this] { Watch(); });
    }
    ~StallWatchdog()
    {
        mDone.store(true);
        mThread.join();
    }
    void Progress(int inWhere) { mProgress.store(inWhere); }

private:
    void Watch()
    {
        int last = mProgress.load();
        auto since = std::chrono::steady_clock::now();
        while (!mDone.load())
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (mProgress.load() != last)
            {
                last = mProgress.load();
                since = std::chrono::steady_clock::now();
            }
            else if (std::chrono::steady_clock::now() - since > mPatience)
            {
                std::fprintf(stderr, "The host's UI thread is stuck at step %d: the stacks\n",
                             last);
                prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY);
                const std::string command =
                    "gdb -p " + std::to_string(getpid()) + " -batch -ex 'thread apply all bt' 1>&2";
                if (std::system(command.c_str()) != 0)
                    std::fprintf(stderr, "(gdb could not print them)\n");
                std::abort();
            }
        }
    }

    std::chrono::seconds mPatience;
    std::atomic<int> mProgress{0};
    std::atomic<bool> mDone{false};
    std::thread mThread;
};

class EditorStressTest : public ProductEditorTest
{
protected:
    EditorStressTest() : ProductEditorTest(StressBundle()) {}

    struct Targets
    {
        std::vector<ParamID> mOrdinary;
        std::vector<ParamID> mHelpers;
        ParamID mProgramChange = 0;
        ParamID mBankSelect = 0;
        bool mHasHelpers = false;
    };

    // The controller's parameters as the host lists them: the MIDI CC helpers (16 channels x
    // 130 controllers, bank select first on each channel) follow the program change.
    Targets ListTargets()
    {
        Targets targets;
        IEditController* controller = mPlugin.GetController();
        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            ParameterInfo info{};
            controller->getParameterInfo(i, info);
            std::string title;
            for (const char16 c : info.title)
            {
                if (c == 0)
                    break;
                title += static_cast<char>(c);
            }
            if (title.rfind("MIDI CC", 0) == 0)
            {
                if (!targets.mHasHelpers)
                {
                    targets.mHasHelpers = true;
                    targets.mBankSelect = info.id;
                    targets.mProgramChange = info.id - 1;
                }
                targets.mHelpers.push_back(info.id);
            }
            else
            {
                targets.mOrdinary.push_back(info.id);
            }
        }
        return targets;
    }
};

TEST_F(EditorStressTest, OpeningAndClosingTheEditorUnderAutomationMidiPresetsAndPlaying)
{
    const int cycles = CyclesFromEnvironment(12);
    const int xErrors = EditorWindow::GetXErrorCount();
    Start(48000.0, 256);
    const Targets targets = ListTargets();
    ASSERT_TRUE(targets.mHasHelpers);
    ASSERT_GT(targets.mOrdinary.size(), 50u);

    std::atomic<bool> stop{false};
    IEditController* controller = mPlugin.GetController();
    // The host's automation thread: every 10 ms every ordinary parameter, a turn of the MIDI CC
    // helpers (all of them every 16 ticks), bank select every 5th tick, a program change every
    // 20th.
    std::thread automation([&] {
        std::mt19937 random(73);
        std::uniform_real_distribution<double> value(0.0, 1.0);
        std::size_t helper = 0;
        for (int tick = 0; !stop.load(); ++tick)
        {
            for (const ParamID id : targets.mOrdinary)
                if (id != targets.mProgramChange || tick % 20 == 0)
                    controller->setParamNormalized(id, value(random));
            for (std::size_t i = 0; i < targets.mHelpers.size() / 16; ++i)
            {
                controller->setParamNormalized(targets.mHelpers[helper], value(random));
                helper = (helper + 1) % targets.mHelpers.size();
            }
            if (tick % 5 == 0)
                controller->setParamNormalized(targets.mBankSelect, (tick / 5 % 4) / 127.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // The audio thread: blocks with notes coming and going, as the host's clock asks for them.
    std::thread audio([&] {
        std::vector<float> left(256);
        std::vector<float> right(256);
        float* outputs[2] = {left.data(), right.data()};
        for (int block = 0; !stop.load(); ++block)
        {
            std::vector<Event> events;
            const auto pitch = static_cast<int16>(48 + block % 24);
            if (block % 8 == 0)
                events.push_back(HostedPlugin::NoteOn(0, pitch));
            if (block % 8 == 4)
                events.push_back(HostedPlugin::NoteOff(0, static_cast<int16>(pitch - 4)));
            mPlugin.Process(256, outputs, events);
            std::this_thread::sleep_for(std::chrono::microseconds(5333));
        }
    });

    // The host's UI thread: open, show a moment, close, release; sometimes a view made and
    // released without ever being attached, sometimes two attaches in a row.
    std::mt19937 random(1973);
    std::uniform_int_distribution<int> shown(0, 60);
    int opened = 0;
    StallWatchdog watchdog(std::chrono::seconds(240));
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        watchdog.Progress(4 * cycle + 1);
        IPtr<IPlugView> view = owned(controller->createView(ViewType::kEditor));
        ASSERT_TRUE(view) << "cycle " << cycle;
        if (cycle % 7 == 3)
            continue;  // released unattached
        EditorWindow window;
        std::string error;
        watchdog.Progress(4 * cycle + 2);
        ASSERT_TRUE(window.Open(view, error)) << error << " (cycle " << cycle << ")";
        ++opened;
        window.RunLoop().RunFor(std::chrono::milliseconds(shown(random)));
        watchdog.Progress(4 * cycle + 3);
        EXPECT_EQ(kResultOk, window.Close()) << "cycle " << cycle;
        window.RunLoop().RunFor(std::chrono::milliseconds(shown(random) / 4));
    }
    watchdog.Progress(-1);

    stop.store(true);
    automation.join();
    audio.join();
    EXPECT_GT(opened, cycles / 2);
    EXPECT_EQ(xErrors, EditorWindow::GetXErrorCount());

    // Still a working instrument: an editor opens and shows the skin.
    EditorWindow window;
    IPtr<IPlugView> view = owned(controller->createView(ViewType::kEditor));
    std::string error;
    ASSERT_TRUE(view && window.Open(view, error)) << error;
    ASSERT_TRUE(window.WaitUntilShown(std::chrono::milliseconds(10000)));
    std::uint32_t middle = 0;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window.GetWindowSize(width, height));
    ASSERT_TRUE(window.GetPixel(width / 2, height / 2, middle));
    EXPECT_FALSE(IsFailedOverlay(middle));
    window.Close();
}

}  // namespace
