// The processor component's life: construction from the product's descriptions, the buses,
// initialize and terminate (again and again), the host's simple audio queries, the MIDI
// configuration files and the initial preset.

#include "wrapperlib/VST3/ProcessorRig.h"

#include "wrapperlib/Constants/PluginClassIds.h"
#include "wrapperlib/MeridaneProcessor/PlugInsMixer.h"
#include "wrapperlib/MessageThread/PluginMessageThread.h"
#include "wrapperlib/Processor/ProcessDataManager.h"

#include "pluginterfaces/vst/vstspeaker.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using Meridane::JuceMeridaneLib::PresetData;
using Meridane::WrapperLib::BaseProcessor;
using namespace Steinberg;
using namespace Steinberg::Vst;
using TarnixTest::LogCapture;
using TarnixTest::ProcessorTest;

namespace {

// Walks all four combinations of media type and direction, so an event output declared by mistake
// would show up as an extra name in the comparisons. A processor without buses gives an empty
// vector.
std::vector<std::string> BusNames(BaseProcessor& inProcessor)
{
    // In the order the processor declares them: audio output, event input, audio input.
    std::vector<std::string> names;
    const std::pair<MediaType, BusDirection> lists[] = {{kAudio, kOutput},
                                                        {kEvent, kInput},
                                                        {kAudio, kInput},
                                                        {kEvent, kOutput}};
    for (const auto& [type, direction] : lists)
        for (int32 i = 0; i < inProcessor.getBusCount(type, direction); ++i)
        {
            BusInfo info = {};
            inProcessor.getBusInfo(type, direction, i, info);
            std::string name;
            // Bus names are zero-terminated UTF-16; keeping the low byte of each unit is enough
            // for the ASCII names compared here.
            for (const char16* c = info.name; *c != 0; ++c)
                name += static_cast<char>(*c);
            names.push_back(name);
        }
    return names;
}

class BaseProcessorLifecycleTest : public ProcessorTest
{
};

}  // namespace

TEST_F(BaseProcessorLifecycleTest, InitializeBuildsTheEngineHostAndDeclaresTheBuses)
{
    BaseProcessor& processor = Start();
    EXPECT_EQ(processor.GetParamXmlPath(), mResources / "FakeSynth.xml");
    EXPECT_EQ(processor.GetGuiXmlPath(), mResources / "FakeSynth_gui.xml");
    EXPECT_TRUE(processor.IsInitialized());
    ASSERT_NE(processor.GetPlugInsManager(), nullptr);
    EXPECT_EQ(processor.GetPlugInsManager()->GetNbSlots(), 1u);
    EXPECT_EQ(processor.GetPlugInsManager()->GetProcessorIdForSlot(0), 0);
    EXPECT_TRUE(processor.GetProcessDataManager()->IsSetUp());
    // The engine reports two input channels: the input bus comes after the others.
    EXPECT_EQ(BusNames(processor),
              (std::vector<std::string>{"Stereo Out", "Midi In", "Stereo In"}));
    EXPECT_TRUE(Heard());

    EXPECT_EQ(processor.terminate(), kResultOk);
    EXPECT_FALSE(processor.IsInitialized());
    EXPECT_EQ(processor.GetPlugInsManager(), nullptr);
    EXPECT_EQ(processor.GetPlugInsMixer(), nullptr);
    EXPECT_EQ(processor.GetProcessDataManager(), nullptr);
    EXPECT_TRUE(BusNames(processor).empty());
    EXPECT_FALSE(Heard());

    // A second life loads the engine again.
    const std::size_t engines = mControl.mProcessors.size();
    EXPECT_EQ(processor.initialize(&mHostContext), kResultOk);
    EXPECT_EQ(mControl.mProcessors.size(), engines + 1);
    // Three again, not six: the buses of the first life were removed before these were declared.
    EXPECT_EQ(BusNames(processor).size(), 3u);
    EXPECT_TRUE(Heard());
}

TEST_F(BaseProcessorLifecycleTest, AnEngineWithoutInputsGetsNoInputBus)
{
    // The script has to be changed before Start, because the processor asks the engine for its
    // inputs while it initialises and declares Stereo In from the answer.
    mControl.mScript.mInputsNb = 0;
    BaseProcessor& processor = Start();
    EXPECT_EQ(BusNames(processor), (std::vector<std::string>{"Stereo Out", "Midi In"}));
}

TEST_F(BaseProcessorLifecycleTest, MissingDescriptionIsReportedAndInitializeFails)
{
    // The capture opens before Make because the constructor already looks for the description
    // files and logs their absence; initialize later reports the failure by its result.
    LogCapture log;
    BaseProcessor& processor = Make("Nothing");
    EXPECT_TRUE(log.Contains("assert fail  => fileStatus")) << log.Text();
    EXPECT_TRUE(
        log.Contains("[XML] File not found, unlock and exit.\n[LOG] ## filename = Nothing.xml"
                     "\n[LOG] ## mParamXML = "));
    EXPECT_TRUE(log.Contains("[LOG] ## filename_gui = Nothing_gui.xml\n[LOG] ## mGUIXML = "));
    EXPECT_EQ(processor.GetParamXmlPath(), "");
    EXPECT_EQ(processor.initialize(&mHostContext), kResultFalse);
    // The output and event buses do not depend on an engine, so they are declared even though
    // initialize fails; the audio input needs an engine's answer and is missing.
    EXPECT_EQ(BusNames(processor), (std::vector<std::string>{"Stereo Out", "Midi In"}));
    EXPECT_EQ(processor.GetPlugInsManager(), nullptr);
    EXPECT_FALSE(processor.IsInitialized());
    EXPECT_EQ(processor.terminate(), kResultOk);
}

TEST_F(BaseProcessorLifecycleTest, SimpleAudioQueries)
{
    Describe(false);
    // Made but not yet initialised, unlike what Start returns, because the first setupProcessing
    // must meet a processor without a mixer.
    BaseProcessor& processor = Make();
    // Before initialize there is no mixer: the set-up is kept, the rate reaches no engine.
    LogCapture log;
    ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
    EXPECT_EQ(processor.setupProcessing(setup), kResultOk);
    EXPECT_TRUE(log.Contains("No plugin mixer at this stage ")) << log.Text();
    ASSERT_EQ(processor.initialize(&mHostContext), kResultOk);
    EXPECT_EQ(processor.setupProcessing(setup), kResultOk);
    EXPECT_FLOAT_EQ(processor.GetPlugInsMixer()->GetSampleRate(), 48000.0f);
    EXPECT_TRUE(mControl.LastProcessor()->Saw("SetUpProcessing 48000"));

    struct Case
    {
        std::vector<SpeakerArrangement> inputs, outputs;
        tresult expected;
    };
    // Accepted are a stereo output with no input or a stereo input, and an empty request, which
    // contains nothing to refuse. One arrangement other than stereo on either side is enough to
    // refuse the whole request, as with a mono input beside a stereo output.
    const Case cases[] = {
        {{}, {SpeakerArr::kStereo}, kResultOk},
        {{SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultOk},
        {{SpeakerArr::kStereo}, {SpeakerArr::kMono}, kResultFalse},
        {{SpeakerArr::kMono}, {SpeakerArr::kStereo}, kResultFalse},
        {{}, {SpeakerArr::kEmpty}, kResultFalse},
        {{}, {SpeakerArr::k51}, kResultFalse},
        {{}, {}, kResultOk},
    };
    for (const Case& c : cases)
    {
        std::vector<SpeakerArrangement> inputs = c.inputs;
        std::vector<SpeakerArrangement> outputs = c.outputs;
        EXPECT_EQ(processor.setBusArrangements(inputs.data(), static_cast<int32>(inputs.size()),
                                               outputs.data(), static_cast<int32>(outputs.size())),
                  c.expected);
    }
    EXPECT_EQ(processor.getLatencySamples(), 0u);
    EXPECT_EQ(processor.getTailSamples(), 0u);
    EXPECT_EQ(processor.setProcessing(true), kResultOk);
    EXPECT_EQ(processor.setProcessing(false), kResultOk);
    EXPECT_EQ(processor.setActive(true), kResultOk);
}

TEST_F(BaseProcessorLifecycleTest, MidiConfigurationsOfTheResourcesAndOfTheUserAreRead)
{
    // Each file holds one configuration, named as its own default, that assigns controller 7 on
    // channel 0 to the given parameter; the two files differ in name and parameter id so the
    // winner can be told.
    auto configs = [](const std::string& inCurrent, int32_t inParamId) {
        return "<rootnode><defaultmidiconfig name=\"" + inCurrent + "\"/><midiconfig name=\"" +
               inCurrent + "\"><assignment controller=\"7\" channel=\"0\" paramid=\"" +
               std::to_string(inParamId) + "\"/></midiconfig></rootnode>";
    };
    TarnixTest::WriteFile(mResources / "plugin.prefmidi.xml", configs("Factory", 0));
    // The user's file lives under the user's data folder, not beside the resources.
    TarnixTest::WriteFile(mData / "Meridane/wrapperlib_tests/tmp/plugin.prefmidi.xml",
                          configs("Mine", 1));
    BaseProcessor& processor = Start();
    // The configurations of both files are kept, those of the resources first, but the default
    // named by the user's file is the current one. Controller 7 therefore leads to parameter 1 of
    // Mine, not to 0 of Factory.
    EXPECT_EQ(processor.GetConfigNames(), (std::vector<std::string>{"Factory", "Mine"}));
    EXPECT_EQ(processor.GetCurrentConfigName(), "Mine");
    int paramId = -1;
    float low = 0.0f, high = 0.0f;
    bool relative = false;
    int takeover = 0;
    processor.GetControllerAssignment(7, 0, paramId, low, high, relative, takeover, false);
    EXPECT_EQ(paramId, 1);
}

TEST_F(BaseProcessorLifecycleTest, UserTmpFolderIsMadeUnderTheUserDataFolder)
{
    Describe(false);
    auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(mResources.Path()))
            names.push_back(entry.path().string());
        // The iterator's order is unspecified, so the listings are sorted to make them comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    // Taken after Describe and before Make, so the comparison at the end covers construction,
    // initialize and terminate.
    const std::vector<std::string> before = listing();
    Make();
    ASSERT_EQ(mProcessor->initialize(&mHostContext), kResultOk);
    mProcessor->terminate();
    EXPECT_TRUE(std::filesystem::is_directory(mData / "Meridane/wrapperlib_tests/tmp"));
    // Nothing is written beside the resources, which are read-only once installed.
    EXPECT_EQ(listing(), before);
}

TEST_F(BaseProcessorLifecycleTest, InitialPresetIsAppliedAndADamagedOneIsSkipped)
{
    const std::string root = mData / "Meridane/Presets";
    PresetData preset;
    preset.id.instrument = 3;
    // 0.875 differs from the default 0.25 and is exact in binary, so the engine's value can be
    // compared with EXPECT_EQ.
    preset.values["Cutoff"] = 0.875f;
    {
        std::filesystem::create_directories(root + "/Tarnix V3/User/Mine");
        // The enclosing block closes the stream, which flushes the preset to disk before the
        // processor reads it.
        std::ofstream file(root + "/Tarnix V3/User/Mine/Bright", std::ios::binary);
        PresetData::SaveToStream(file, preset);
    }
    Describe(false);
    BaseProcessor& processor = Make();
    // Has to be set before initialize, which is where the preset is applied. The source gives a
    // path relative to the Presets folder.
    processor.SetInitialPresetSource(
        std::make_shared<TarnixTest::FakeInitialPreset>("Tarnix V3/User/Mine/Bright"));
    TarnixTest::ScopedLogConfig config("description notice\n");
    LogCapture log;
    ASSERT_EQ(processor.initialize(&mHostContext), kResultOk);
    EXPECT_TRUE(log.Contains("[Processor] Preset Initialization"));
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(static_cast<int32_t>(Id("Cutoff"))), 0.875f);
    EXPECT_TRUE(Heard());
    EXPECT_EQ(mControl.LastProcessor()->mValues[TarnixTest::kEngineCutoff], 0.875f);
    processor.terminate();

    // A damaged file must not stop the instance: it starts with its defaults.
    TarnixTest::WriteFile(root + "/Tarnix V3/User/Mine/Bright", "22 serialization::archive 17 0 3");
    // The same processor starts again on the overwritten file. Getting 0.25 below, not 0.875,
    // shows that neither the damaged preset nor the first life left a value behind.
    EXPECT_EQ(processor.initialize(&mHostContext), kResultOk);
    EXPECT_TRUE(
        log.Contains("[Processor] The initial preset Tarnix V3/User/Mine/Bright cannot be read"))
        << log.Text();
    EXPECT_FLOAT_EQ(processor.GetVstParameterValue(static_cast<int32_t>(Id("Cutoff"))), 0.25f);
    EXPECT_TRUE(Heard());
}

TEST_F(BaseProcessorLifecycleTest, FactoryCreatesTheProcessorWithItsControllerClass)
{
    FUnknown* created = BaseProcessor::createInstance(nullptr);
    ASSERT_NE(created, nullptr);
    // The factory hands over one reference, and false lets the IPtr take it without adding
    // another. The static_cast is valid only if the FUnknown pointer was made from the object's
    // IAudioProcessor base, so the IComponent side is asked for through queryInterface.
    IPtr<IAudioProcessor> processor(static_cast<IAudioProcessor*>(created), false);
    IComponent* queried = nullptr;
    ASSERT_EQ(processor->queryInterface(IComponent::iid, reinterpret_cast<void**>(&queried)),
              kResultOk);
    IPtr<IComponent> component(queried, false);  // adopts the reference queryInterface took
    TUID controllerClass = {};
    EXPECT_EQ(component->getControllerClassId(controllerClass), kResultOk);
    EXPECT_TRUE(Meridane::WrapperLib::kVst3ControllerUID == FUID::fromTUID(controllerClass));
}

TEST_F(BaseProcessorLifecycleTest, TheMessageThreadRunsTheTickUntilTerminate)
{
    Describe(false);
    BaseProcessor& processor = Make();
    // Must be set before initialize, so that the tick runs on a real message thread instead of
    // being called by the test.
    processor.SetMessageThreadSource([] {
        return std::shared_ptr<Meridane::WrapperLib::IMessageThread>(
            Meridane::WrapperLib::PluginMessageThread::Acquire());
    });
    std::mutex mutex;
    std::condition_variable told;
    int messages = 0;
    // Runs on the thread that sends the message, so messages is guarded by the mutex. It refers to
    // locals of this test, so no notification may arrive after the test returns.
    mPeer.mOnNotify = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        ++messages;
        told.notify_all();
    };
    ASSERT_EQ(processor.initialize(&mHostContext), kResultOk);
    processor.connect(&mPeer);
    // A state waits for the controller: the tick tells it the processor's state is loaded.
    ASSERT_EQ(LoadState(SaveState()), kResultOk);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate is checked before waiting, so messages that came before this line count;
        // five seconds is an upper limit, not a delay.
        EXPECT_TRUE(told.wait_for(lock, std::chrono::seconds(5), [&] { return messages >= 2; }));
    }
    // Called with the mutex released, so a tick that is inside mOnNotify can finish instead of
    // blocking terminate.
    processor.terminate();
    int atTerminate = 0;
    {
        // The count is read after terminate has returned; a tick that ran while it was stopping is
        // allowed.
        std::lock_guard<std::mutex> lock(mutex);
        atTerminate = messages;
    }
    // No tick after terminate: nothing more arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * 20));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(messages, atTerminate);
}
