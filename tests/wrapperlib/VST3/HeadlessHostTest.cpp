// The headless VST3 host against the test bundle, as the integration harness runs the product's
// bundle: load, list both classes, play note 69 at 440 Hz, follow a parameter change, round-trip
// the state through component and controller, unload; twice in one process. Then the host-side
// conformance checks the harness offers: arrangements, sample rates, awkward block sizes, silence
// flags, processing from another thread.
#include "AudioRender.h"
#include "HostedBundleTest.h"
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include <unistd.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace TarnixTest;

namespace {

// Drives the bundle as a host would and judges it by the rendered audio, the result codes and the
// bus counts. The first test owns its bundle and plug-in instances, because it has to unload the
// library and look for what remains. The others share the fixture's mPlugin and call Start with a
// rate and a block size before any processing. RenderPhrase plays notes given as pitch, first
// frame and end frame, and MeasureFrequency and PeakLevel then read a range of frames from the
// result.
const std::string kBundle = TARNIX_TEST_BUNDLE;
// The level sets the peak of a sounding note directly: 0.2 gives a peak of 0.2, and 1.0 gives 1.0.
constexpr ParamID kLevel = 0;

class HeadlessHostTest : public HostedBundleTest
{
protected:
    HeadlessHostTest() : HostedBundleTest(kBundle) {}
};

}  // namespace

TEST(HeadlessHost, PlaysTheBundleAndUnloadsItTwiceInOneProcess)
{
    // The process id keeps test runs in parallel from writing the same file. Both rounds write to
    // this one path.
    const std::string wav = (std::filesystem::temp_directory_path() /
                             ("tarnix-headless-" + std::to_string(::getpid()) + ".wav"))
                                .string();
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Vst3Bundle bundle;
        std::string error;
        ASSERT_TRUE(bundle.Load(kBundle, error)) << error;
        const auto classes = bundle.ListClasses();
        ASSERT_EQ(classes.size(), 2u);
        EXPECT_STREQ(classes[0].category, "Audio Module Class");
        EXPECT_STREQ(classes[1].category, "Component Controller Class");
        EXPECT_STREQ(classes[0].name, "Tarnix3");
        EXPECT_STREQ(classes[1].name, "Tarnix3");

        StereoBuffer audio;
        std::vector<char> componentState;
        std::vector<char> controllerState;
        {
            // The inner scope destroys both plug-in instances before Unload, since their code
            // lives in the library being unloaded.
            HostedPlugin plugin;
            ASSERT_TRUE(plugin.Create(bundle.GetFactory(), classes[0].cid, error)) << error;
            // Setup comes before activation because VST3 accepts a new processing setup only while
            // the component is inactive.
            ASSERT_EQ(plugin.Setup(48000.0, 512), kResultOk);
            ASSERT_EQ(plugin.SetActive(true), kResultOk);
            plugin.SetProcessing(true);
            // One second of note 69; the level drops to 0.2 after half a second.
            ASSERT_TRUE(RenderPhrase(plugin, 512, 48000, {{69, 100, 47000}}, audio,
                                     {{kLevel, 24000, 0.2}}));
            // The windows keep clear of the transitions. The first peak ends 100 frames before the
            // change at 24000, the second starts 600 frames (12.5 ms) after it, and exact silence
            // is asked for only 200 frames after the note ends at 47000.
            EXPECT_NEAR(MeasureFrequency(audio.mLeft, 200, 24000, 48000.0), 440.0, 0.5);
            EXPECT_NEAR(PeakLevel(audio.mLeft, 200, 23900), 0.5f, 0.01f);
            EXPECT_NEAR(PeakLevel(audio.mLeft, 24600, 47000), 0.2f, 0.01f) << "follows the change";
            EXPECT_EQ(PeakLevel(audio.mLeft, 47200, 48000), 0.0f);
            ASSERT_TRUE(WriteWavFile(wav, audio, 48000));

            // State: save, restore into a fresh instance, save again: the same bytes.
            ASSERT_TRUE(plugin.GetComponentState(componentState));
            ASSERT_TRUE(plugin.GetControllerState(controllerState));
            HostedPlugin second;
            ASSERT_TRUE(second.Create(bundle.GetFactory(), classes[0].cid, error)) << error;
            ASSERT_TRUE(second.SetComponentState(componentState));
            ASSERT_TRUE(second.SetControllerState(controllerState));
            // This instance has processed no block, so 0.2 can only come from the saved states.
            EXPECT_DOUBLE_EQ(second.GetController()->getParamNormalized(kLevel), 0.2);
            std::vector<char> again;
            ASSERT_TRUE(second.GetComponentState(again));
            EXPECT_EQ(again, componentState);
            ASSERT_TRUE(second.GetControllerState(again));
            EXPECT_EQ(again, controllerState);
        }
        // Copied before Unload, so the check below does not depend on what the bundle object keeps
        // afterwards.
        const std::string library = bundle.GetLibraryPath();
        ASSERT_TRUE(bundle.Unload(error)) << error;
        EXPECT_FALSE(Vst3Bundle::IsLibraryResident(library))
            << "ModuleExit and unload leave nothing";
    }
    // 48000 stereo frames at 16 bits are 192000 bytes of samples, and the WAV header takes the
    // file above that.
    EXPECT_GT(std::filesystem::file_size(wav), 48000u * 4u);
    std::filesystem::remove(wav);
}

TEST_F(HeadlessHostTest, ArrangementsTheInstrumentRefusesKeepTheOldOne)
{
    SpeakerArrangement stereo = SpeakerArr::kStereo;
    SpeakerArrangement mono = SpeakerArr::kMono;
    EXPECT_EQ(mPlugin.GetProcessor()->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
    // Starts at 0, which is not stereo, so a getter that wrote nothing would fail the comparison.
    SpeakerArrangement current = 0;
    ASSERT_EQ(mPlugin.GetProcessor()->getBusArrangement(kOutput, 0, current), kResultTrue);
    EXPECT_EQ(current, stereo);
    EXPECT_EQ(mPlugin.GetProcessor()->setBusArrangements(nullptr, 0, &stereo, 1), kResultTrue);
    // Notes are the only input. With no audio input bus, the arrangement calls above pass null and
    // a count of 0.
    EXPECT_EQ(mPlugin.GetComponent()->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(mPlugin.GetComponent()->getBusCount(kAudio, kInput), 0);
}

TEST_F(HeadlessHostTest, EverySampleRateAndAwkwardBlockSizes)
{
    for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0})
    {
        SCOPED_TRACE(rate);
        Start(rate, 4096);
        StereoBuffer audio;
        // A quarter of a second, rounded down: 22050 gives 5512 frames, which is no multiple of
        // the 4096 block.
        const auto frames = static_cast<int32>(rate / 4);
        ASSERT_TRUE(RenderPhrase(mPlugin, 4096, frames, {{69, 0, frames}}, audio));
        EXPECT_NEAR(MeasureFrequency(audio.mLeft, 0, audio.mLeft.size(), rate), 440.0, 0.5);
        // Stopped and deactivated in this order, so the next Start can set another rate on an
        // inactive component.
        mPlugin.SetProcessing(false);
        mPlugin.SetActive(false);
    }

    Start(48000.0, 512);
    std::vector<float> left(512);
    std::vector<float> right(512);
    float* outputs[2] = {left.data(), right.data()};
    // A zero-frame call carries a parameter change on its own.
    ASSERT_EQ(mPlugin.Process(0, outputs, {}, {{kLevel, 0, 1.0}}), kResultOk);
    // One frame at a time: the note starts on the frame it is given and keeps its pitch.
    StereoBuffer audio;
    // The note sounds for 4793 frames, about 44 periods at 440 Hz.
    ASSERT_TRUE(RenderPhrase(mPlugin, 1, 4800, {{69, 7, 4800}}, audio));
    EXPECT_EQ(PeakLevel(audio.mLeft, 0, 7), 0.0f);
    EXPECT_NEAR(PeakLevel(audio.mLeft, 7, 4800), 1.0f, 0.01f) << "the flushed change applied";
    EXPECT_NEAR(MeasureFrequency(audio.mLeft, 7, 4800, 48000.0), 440.0, 0.5);
}

TEST_F(HeadlessHostTest, SilenceFlagsAndProcessingFromAnotherThread)
{
    Start(48000.0, 256);
    // Filled with 1.0, so a processor that raised the silence flags without writing the buffers
    // would fail the peak check.
    std::vector<float> left(256, 1.0f);
    std::vector<float> right(256, 1.0f);
    float* outputs[2] = {left.data(), right.data()};
    ASSERT_EQ(mPlugin.Process(256, outputs), kResultOk);
    // One bit per channel: 1 for the left plus 2 for the right.
    EXPECT_EQ(mPlugin.GetLastSilenceFlags(), 3u) << "both channels silent without a note";
    EXPECT_EQ(PeakLevel(left, 0, 256), 0.0f) << "silent blocks are still written";

    tresult result = kResultFalse;
    std::thread audio(
        [&] { result = mPlugin.Process(256, outputs, {HostedPlugin::NoteOn(0, 69)}); });
    // The thread writes result and the buffers through references to locals, so they may be read
    // only after the join.
    audio.join();
    EXPECT_EQ(result, kResultOk);
    EXPECT_EQ(mPlugin.GetLastSilenceFlags(), 0u);
    // 256 frames hold a little over two periods of 440 Hz, enough for a clear peak.
    EXPECT_GT(PeakLevel(left, 0, 256), 0.1f);
}

TEST_F(HeadlessHostTest, LifecycleBackAndForth)
{
    for (int i = 0; i < 2; ++i)
    {
        Start(44100.0, 128);
        ASSERT_EQ(mPlugin.SetProcessing(false), kResultOk);
        // Each pass ends inactive, which terminate below relies on too.
        ASSERT_EQ(mPlugin.SetActive(false), kResultOk);
    }
    // terminate, then initialize again with the same host context: buses come back.
    FUnknownPtr<IPluginBase> base(mPlugin.GetComponent());
    ASSERT_EQ(base->terminate(), kResultOk);
    EXPECT_EQ(mPlugin.GetComponent()->getBusCount(kAudio, kOutput), 0);
    ASSERT_EQ(base->initialize(nullptr), kResultOk);
    EXPECT_EQ(mPlugin.GetComponent()->getBusCount(kAudio, kOutput), 1);
    Start(44100.0, 128);
    std::vector<float> left(128);
    std::vector<float> right(128);
    float* outputs[2] = {left.data(), right.data()};
    EXPECT_EQ(mPlugin.Process(128, outputs, {HostedPlugin::NoteOn(0, 60)}), kResultOk);
    // 128 frames cover only about three quarters of a period of note 60, so any sound at all is
    // enough.
    EXPECT_GT(PeakLevel(left, 0, 128), 0.0f);
}
