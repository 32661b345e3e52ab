// The wrapper around the scripted VST3 plug-in (tests/fakes), installed as Tarnix3.vst3 in a
// temporary system plug-in folder: the vendor check, the wrapper chunk's layout and its
// refusals, MIDI conversion and the timer's hand-over to the controller, host automation, the
// component's activation, silence for instances that do not render, SetChunk against a running
// render thread, and logging that outlives one of two instances.
#include "AaxTestHost.h"
#include "ScriptedPluginFixture.h"
#include "basictools/LogTestSupport.h"
#include "fakes/FakeVst3Plugin.h"
#include "support/CapturedOutputs.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

using namespace Aax;
using namespace TarnixTest;
using Steinberg::Vst::Event;

namespace {

constexpr AAX_CTypeID kChunkId = FourCharCode('T', 'R', 'X', '3');

class ScriptedPluginWrapperTest : public ScriptedPluginFixture
{
protected:
    static uint32_t ReadU32(const std::vector<unsigned char>& inBytes, size_t inAt)
    {
        uint32_t value = 0;
        std::memcpy(&value, inBytes.data() + inAt, sizeof(value));
        return value;
    }
    // Ends the log of the instances so far (an instance's end ends it) and writes a "log.conf"
    // with the given lines and an output file of the test's own, which the next instance
    // reads; the output file.
    std::filesystem::path LogWith(const std::string& inLines)
    {
        {
            AaxTestInstance earlier;
        }
        const auto log = mFolders.Root() / "ambrel.log";
        std::filesystem::create_directories(mFolders.Root() / "data/Meridane");
        std::ofstream(mFolders.Root() / "data/Meridane/log.conf")
            << inLines << "OutputFile " << log.string() << "\n";
        return log;
    }
    static float Peak(const std::vector<float>& inChannel)
    {
        float peak = 0.0f;
        for (float sample : inChannel)
            peak = std::max(peak, std::abs(sample));
        return peak;
    }
};

}  // namespace

TEST_F(ScriptedPluginWrapperTest, OnlyTheMakersInstrumentIsHosted)
{
    const struct
    {
        const char* mVendor;
        bool mNoAudioModuleClass;
        bool mHosted;
    } cases[] = {{"Meridane", false, true},   {"MERIDANE", false, true},
                 {"Meridane ", false, false}, {"Meridane Audio", false, false},
                 {"Other", false, false},     {"", false, false},
                 {"Meridane", true, false}};  // a factory without an "Audio Module Class"
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.mVendor) + (c.mNoAudioModuleClass ? " without class" : ""));
        mControl->Reset();
        mControl->mScript.mVendor = c.mVendor;
        mControl->mScript.mNoAudioModuleClass = c.mNoAudioModuleClass;
        AaxTestInstance instance;
        EXPECT_EQ(instance.Parameters().GetNumberOfParameters(), c.mHosted ? 5 : 1);
        EXPECT_EQ(mControl->Contains("component initialize"), c.mHosted);
        // A refused plug-in leaves silence, never what the host's buffers held.
        instance.Render(64);
        for (int channel = 0; channel < AaxTestInstance::kOutputChannels; ++channel)
            EXPECT_EQ(Peak(instance.mOutputs[channel]), c.mHosted && channel < 2 ? 0.25f : 0.0f)
                << channel;
    }
}

TEST_F(ScriptedPluginWrapperTest, ComponentIsActivatedAfterSetupAndDeactivatedBeforeTerminate)
{
    {
        AaxTestInstance instance;
        instance.Render(64);
    }
    const auto lines = mControl->Lines("component s");
    const auto at = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    ASSERT_LT(at("component setupProcessing 48000 1024"), static_cast<long>(lines.size()));
    EXPECT_LT(at("component setupProcessing 48000 1024"), at("component setActive 1"));
    EXPECT_LT(at("component setActive 1"), at("component setProcessing 1"));
    EXPECT_LT(at("component setProcessing 0"), at("component setActive 0"));
    EXPECT_LT(at("component setActive 0"), static_cast<long>(lines.size()));
}

TEST_F(ScriptedPluginWrapperTest, ChunkCarriesBothStatesAndRoundTrips)
{
    mControl->mScript.mComponentState.assign(100, 'c');
    mControl->mScript.mControllerState.assign(20, 'k');
    AaxTestInstance instance;
    int32_t chunks = 0;
    ASSERT_EQ(instance.Parameters().GetNumberOfChunks(&chunks), AAX_SUCCESS);
    ASSERT_EQ(chunks, 2);
    AAX_CTypeID id = 0;
    instance.Parameters().GetChunkIDFromIndex(1, &id);
    EXPECT_EQ(id, kChunkId);
    uint32_t size = 0;
    instance.Parameters().GetChunkSize(kChunkId, &size);
    EXPECT_EQ(size, 180u);

    const std::vector<unsigned char> data = instance.GetChunk(kChunkId);
    ASSERT_EQ(data.size(), 180u);
    EXPECT_EQ(ReadU32(data, 0), 100u);
    EXPECT_EQ(ReadU32(data, 104), 20u);
    EXPECT_EQ(data[4], 'c');
    EXPECT_EQ(data[108], 'k');
    EXPECT_TRUE(std::all_of(data.begin() + 128, data.end(), [](unsigned char b) { return b == 0; }))
        << "the 52 bytes after the states are zero";

    ASSERT_EQ(instance.SetChunk(kChunkId, data), AAX_SUCCESS);
    EXPECT_EQ(mControl->mReceivedComponentState, std::vector<char>(100, 'c'));
    EXPECT_EQ(mControl->mReceivedControllerState, std::vector<char>(20, 'k'));
}

// A state that grew between the host's size query and its read is never saved empty: the read
// writes nothing past the host's room and fails, and the host, asking again, gets it whole.
TEST_F(ScriptedPluginWrapperTest, AStateThatGrewSinceTheSizeQueryIsNeverSavedEmpty)
{
    mControl->mScript.mComponentState.assign(100, 'c');
    AaxTestInstance instance;
    uint32_t size = 0;
    instance.Parameters().GetChunkSize(kChunkId, &size);
    EXPECT_EQ(size, 164u);
    // The state grew since the size query.
    mControl->mScript.mComponentState.assign(400, 'c');
    std::vector<unsigned char> memory(kAAX_ChunkHeaderSize + size, 0xEE);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(memory.data());
    chunk->fSize = static_cast<int32_t>(size);
    EXPECT_EQ(instance.Parameters().GetChunk(kChunkId, chunk), AAX_ERROR_INCORRECT_CHUNK_SIZE);
    EXPECT_EQ(chunk->fSize, 0);
    EXPECT_TRUE(std::all_of(memory.begin() + kAAX_ChunkHeaderSize, memory.end(),
                            [](unsigned char b) { return b == 0xEE; }));

    // Asked again (size, then the chunk): the whole state, which a new instance takes.
    const std::vector<unsigned char> data = instance.GetChunk(kChunkId);
    ASSERT_EQ(data.size(), 464u);
    EXPECT_EQ(ReadU32(data, 0), 400u);
    AaxTestInstance second;
    ASSERT_EQ(second.SetChunk(kChunkId, data), AAX_SUCCESS);
    EXPECT_EQ(mControl->mReceivedComponentState, std::vector<char>(400, 'c'));
    EXPECT_EQ(mControl->mReceivedControllerState, mControl->mScript.mControllerState);
}

TEST_F(ScriptedPluginWrapperTest, TruncatedOversizedAndLyingChunksAreRefused)
{
    AaxTestInstance instance;
    const auto lengths = [](uint32_t inN, uint32_t inM, size_t inSize) {
        std::vector<unsigned char> data(inSize, 'x');
        if (inSize >= 4)
            std::memcpy(data.data(), &inN, 4);
        if (inSize >= 8 + static_cast<size_t>(inN) && inN < inSize)
            std::memcpy(data.data() + 4 + inN, &inM, 4);
        return data;
    };
    const struct
    {
        const char* mWhat;
        std::vector<unsigned char> mData;
    } cases[] = {
        {"empty", {}},
        {"shorter than the lengths", {1, 0, 0}},
        {"component length past the end", lengths(100, 0, 60)},
        {"component length wraps", lengths(0xFFFFFFFFu, 0, 64)},
        {"controller length past the end", lengths(4, 100, 70)},
        {"controller length wraps", lengths(4, 0xFFFFFFF8u, 70)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        mControl->Lines("");
        mControl->mJournal.clear();
        EXPECT_EQ(instance.SetChunk(kChunkId, c.mData), AAX_SUCCESS);
        EXPECT_FALSE(mControl->Contains("component setState"));
        EXPECT_FALSE(mControl->Contains("controller setState"));
    }
    // A chunk whose size field is negative is not read at all.
    std::vector<unsigned char> memory(kAAX_ChunkHeaderSize + 8, 0);
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(memory.data());
    chunk->fSize = -8;
    EXPECT_EQ(instance.Parameters().SetChunk(kChunkId, chunk), AAX_SUCCESS);
    EXPECT_FALSE(mControl->Contains("component setState"));
}

TEST_F(ScriptedPluginWrapperTest, MidiBecomesEventsAndMappedChangesThatTheTimerHandsOver)
{
    AaxTestInstance instance;
    instance.mMidiInput.mPackets = {MidiPacket(0, 0x90, 60, 100, true), MidiPacket(1, 0x90, 60, 0),
                                    MidiPacket(2, 0x80, 61, 64),        MidiPacket(3, 0xB0, 20, 10),
                                    MidiPacket(4, 0xB1, 3, 127),        MidiPacket(5, 0xB0, 20, 0),
                                    MidiPacket(6, 0xE0, 0, 64),         MidiPacket(7, 0xF8, 0, 0)};
    instance.Render(64);
    ASSERT_EQ(mControl->mProcessedEvents.size(), 1u);
    const std::vector<Event>& events = mControl->mProcessedEvents[0];
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, Event::kNoteOnEvent);
    EXPECT_EQ(events[0].flags & Event::kIsLive, Event::kIsLive);
    EXPECT_FLOAT_EQ(events[0].noteOn.velocity, 100.0f / 127.0f);
    EXPECT_EQ(events[1].type, Event::kNoteOffEvent) << "a note-on of velocity 0 ends the note";
    EXPECT_EQ(events[1].noteOff.pitch, 60);
    EXPECT_EQ(events[1].sampleOffset, 1);
    EXPECT_EQ(events[2].type, Event::kNoteOffEvent);

    // Controller 20 of channel 0 is id 1020, 3 of channel 1 is 1203, pitch bend 1129.
    const auto& changes = mControl->mProcessedChanges[0];
    const auto value = [&changes](uint32_t inId) {
        for (const auto& [id, v] : changes)
            if (id == inId)
                return v;
        return -1.0;
    };
    EXPECT_DOUBLE_EQ(value(1020), 0.0);
    EXPECT_NEAR(value(1203), 1.0, 1e-6);
    EXPECT_NEAR(value(1129), 8192.0 / 16383.0, 1e-9);

    mControl->mJournal.clear();
    FakeViewContainer none;  // the host's GUI without a native view
    instance.Gui().SetViewContainer(&none);
    instance.Gui().TimerWakeup();
    EXPECT_EQ(mControl->Lines("controller setParamNormalized"),
              (std::vector<std::string>{"controller setParamNormalized 1020 0.000000",
                                        "controller setParamNormalized 1129 0.500031",
                                        "controller setParamNormalized 1203 1.000000"}))
        << "the last value of each, in id order";
}

TEST_F(ScriptedPluginWrapperTest, HostAutomationReachesTheProcessorBackToTheDefaultToo)
{
    for (const int parameters : {4, 1})
    {
        SCOPED_TRACE(parameters);
        mControl->Reset();
        mControl->mScript.mParameterCount = parameters;
        AaxTestInstance instance;
        AAX_IEffectParameters& aax = instance.Parameters();
        const auto processedValue = [this]() {
            double found = -1.0;
            for (const auto& [id, value] : mControl->mProcessedChanges.back())
                if (id == 0)
                    found = value;
            return found;
        };
        aax.UpdateParameterNormalizedValue("0", 0.7, AAX_eUpdateSource_Parameter);
        instance.Render(64);
        EXPECT_DOUBLE_EQ(processedValue(), 0.7);
        EXPECT_DOUBLE_EQ(mControl->mParamValues[0], 0.7);
        // Back to the default (0): the plug-in has 0.7, so it must hear of it.
        aax.UpdateParameterNormalizedValue("0", 0.0, AAX_eUpdateSource_Parameter);
        instance.Render(64);
        EXPECT_DOUBLE_EQ(processedValue(), 0.0);
        EXPECT_DOUBLE_EQ(aax.GetParameterByID("0")->GetNormalizedValue(), 0.0);
        // The same value again is already there: nothing is sent.
        aax.UpdateParameterNormalizedValue("0", 0.0, AAX_eUpdateSource_Parameter);
        instance.Render(64);
        EXPECT_DOUBLE_EQ(processedValue(), -1.0);
        // A burst of edits between two blocks: the newest value arrives.
        for (int i = 1; i <= 10; ++i)
            aax.UpdateParameterNormalizedValue("0", i / 10.0, AAX_eUpdateSource_Parameter);
        instance.Render(64);
        EXPECT_DOUBLE_EQ(processedValue(), 1.0);
        // Master Bypass never reaches the plug-in.
        aax.UpdateParameterNormalizedValue("MasterBypassID", 1.0, AAX_eUpdateSource_Parameter);
        EXPECT_EQ(instance.BypassPacket(), 1);
    }
}

TEST_F(ScriptedPluginWrapperTest, AFailingInstanceIsSilencedAndTheOthersStillRender)
{
    AaxTestInstance failing;
    AaxTestInstance healthy;
    mControl->mScript.mThrowInProcess = true;
    // Both instances share the scripted plug-in: the first throws, the second must still run.
    AaxTestInstance::RenderTogether({&failing, &healthy}, 64);
    for (int channel = 0; channel < AaxTestInstance::kOutputChannels; ++channel)
        EXPECT_EQ(Peak(failing.mOutputs[channel]), 0.0f) << channel;
    EXPECT_NE(healthy.mOutputs[33][0], AaxTestInstance::kMarker) << "the second was rendered";
}

TEST_F(ScriptedPluginWrapperTest, SetChunkWhileAnotherThreadRendersGivesSilenceOrWholeBlocks)
{
    mControl->mScript.mRecordProcess = false;
    AaxTestInstance instance;
    const std::vector<unsigned char> data = instance.GetChunk(kChunkId);
    ASSERT_FALSE(data.empty());
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> silent{0};
    std::thread render([&] {
        while (!stop.load())
        {
            instance.Render(32);
            const std::vector<float>& left = instance.mOutputs[0];
            const bool allZero =
                std::all_of(left.begin(), left.end(), [](float v) { return v == 0.0f; });
            const bool allPlayed =
                std::all_of(left.begin(), left.end(), [](float v) { return v == 0.25f; });
            if (allZero)
                ++silent;
            else if (!allPlayed)
                ++torn;
        }
    });
    for (int i = 0; i < 200; ++i)
        instance.SetChunk(kChunkId, data);
    stop.store(true);
    render.join();
    EXPECT_EQ(torn.load(), 0);
}

// Registered, played and taken down without a "log.conf", the wrapper writes nothing on its
// host's standard output or error: its log goes to its own file in the user's data folder.
TEST_F(ScriptedPluginWrapperTest, WritesNothingOnTheHostsOutputsAndLogsIntoItsOwnFile)
{
    ScopedEnv noChoice(Meridane::kLogOutputEnv, std::nullopt);
    // The log of earlier registrations goes with the last instance; the next one starts here.
    {
        AaxTestInstance earlier;
    }
    {
        CapturedOutputs outputs;
        {
            AaxTestInstance instance;
            instance.mMidiInput.mPackets = {MidiPacket(0, 0x90, 60, 100)};
            instance.Render(64);
            instance.Gui().TimerWakeup();
        }
        EXPECT_EQ(outputs.Restore(), "");
    }
    const auto log = mFolders.Root() / "data/Meridane/Ambrel/Ambrel.log";
    ASSERT_TRUE(std::filesystem::is_regular_file(log));
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_NE(text.str().find("#### Log engine initialization."), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("#### Log engine destruction."), std::string::npos) << text.str();
}

// The lines the render thread meets (a controller's point with its queue, value and offset,
// a program change) are written later, off that thread; the chunk's debug lines name the
// buffers they were given.
TEST_F(ScriptedPluginWrapperTest, RenderThreadAndStateLinesReachTheLog)
{
    const auto log = LogWith("midi debug\nfakehost debug\n");
    {
        AaxTestInstance instance;
        instance.mMidiInput.mPackets = {MidiPacket(3, 0xB0, 7, 10), MidiPacket(5, 0xC0, 2, 0)};
        instance.Render(64);
        instance.Gui().TimerWakeup();
        const std::vector<unsigned char> chunk = instance.GetChunk(kChunkId);
        ASSERT_EQ(instance.SetChunk(kChunkId, chunk), AAX_SUCCESS);
    }
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    for (const char* line :
         {"CHandleMidi::PushInputMidiEvents kController AddPoint index 0 - value 0.0787402 "
          "timestamp 3\n",
          "CHandleMidi::PushInputMidiEvents kProgramChangeStatus\n",
          "GetState \n[LOG] ## outpData = 0\n", "GetState \n[LOG] ## outpData = 0x",
          "SetState \n[LOG] ## inSize = 68\n[LOG] ## inpData = 0x"})
        EXPECT_NE(text.str().find(line), std::string::npos) << line << "\n" << text.str();
}

// A plug-in whose instance cannot be created fails the check of the host context, which
// reports and never raises: the wrapper's instance stays, silent and without parameters.
TEST_F(ScriptedPluginWrapperTest, AnInstanceThatCannotBeCreatedFailsItsCheckWithoutRaising)
{
    const auto log = LogWith("bundle error\n");
    mControl->mScript.mRefuseComponentInit = true;
    {
        std::unique_ptr<AaxTestInstance> instance;
        ASSERT_NO_THROW(instance = std::make_unique<AaxTestInstance>());
        ASSERT_TRUE(instance->HasParameters());
        EXPECT_EQ(instance->Parameters().GetNumberOfParameters(), 1);
        instance->Render(64);
        EXPECT_EQ(Peak(instance->mOutputs[0]), 0.0f);
    }
    std::stringstream text;
    text << std::ifstream(log).rdbuf();
    EXPECT_NE(text.str().find("assert fail  => mVst3Loader!=0\nat file : "), std::string::npos)
        << text.str();
}

TEST_F(ScriptedPluginWrapperTest, LoggingGoesOnWhenOneOfTwoInstancesIsDestroyed)
{
    std::filesystem::create_directories(mFolders.Root() / "data/Meridane");
    std::ofstream(mFolders.Root() / "data/Meridane/log.conf") << "parameters debug\n";
    auto first = std::make_unique<AaxTestInstance>();
    AaxTestInstance second;
    std::atomic<bool> stop{false};
    std::thread updates([&] {
        for (int i = 0; !stop.load(); ++i)
            second.Parameters().UpdateParameterNormalizedValue("0", (i % 10) / 10.0,
                                                               AAX_eUpdateSource_Parameter);
    });
    first.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stop.store(true);
    updates.join();
    second.Render(32);
    EXPECT_EQ(Peak(second.mOutputs[0]), 0.25f);
}

TEST_F(ScriptedPluginWrapperTest, GuiWithoutAnEditorViewKeepsTheHostsSizeAndStillRunsTheTimer)
{
    AaxTestInstance instance;
    AAX_IEffectGUI& gui = instance.Gui();
    // The scripted controller creates no editor view (the product's editor is shown in its
    // container by the display test, tests/ambrel_display).
    FakeViewContainer none;
    FakeViewContainer x11;
    x11.mType = AAX_eViewContainer_Type_X11;
    x11.mNative = reinterpret_cast<void*>(static_cast<uintptr_t>(0x2a00001));
    for (FakeViewContainer* container : {&none, &x11})
    {
        SCOPED_TRACE(container->mType);
        ASSERT_EQ(gui.SetViewContainer(container), AAX_SUCCESS);
        AAX_Point size;
        size.vert = 300.0f;
        size.horz = 400.0f;
        EXPECT_EQ(gui.GetViewSize(&size), AAX_SUCCESS);
        EXPECT_EQ(size.vert, 300.0f);
        EXPECT_EQ(size.horz, 400.0f);
        EXPECT_TRUE(container->mSizeRequests.empty());
        ASSERT_EQ(gui.SetViewContainer(nullptr), AAX_SUCCESS);
    }
    // After the container is gone the timer still reaches the plug-in.
    instance.mMidiInput.mPackets = {MidiPacket(0, 0xB0, 7, 127)};
    instance.Render(32);
    mControl->mJournal.clear();
    EXPECT_EQ(gui.TimerWakeup(), AAX_SUCCESS);
    EXPECT_EQ(mControl->Lines("controller setParamNormalized"),
              std::vector<std::string>{"controller setParamNormalized 1007 1.000000"});
}
