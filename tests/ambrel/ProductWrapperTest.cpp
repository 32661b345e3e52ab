// The product's own bundle, Tarnix3.vst3, wrapped: found through the wrapper's search in
// temporary folders and played through AAX render calls: "Master Bypass" and the plug-in's
// parameters, note 69 at its pitch, bypass, pitch bend and controllers through the plug-in's
// MIDI mapping (heard in the processor, handed to the controller by the GUI timer), program
// changes, host automation and the chunk carried into a second instance.
#include "AaxTestHost.h"
#include "AmbrelTestFolders.h"
#include "AudioRender.h"
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include "ambrel/VST3Loader.h"
#include "vst3hosting/Vst3Module.h"

#include "pluginterfaces/base/ustring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

using namespace Aax;
using namespace TarnixTest;

// The wrapper's core is linked here for its loader alone; the library's registration, which
// names the hosted plug-in's type, is Ambrel.so's.
namespace Ambrel {
const char* WrapperPluginType()
{
    return "vst3";
}
}  // namespace Ambrel

namespace {

const std::string kBundle = TARNIX_PRODUCT_BUNDLE;
constexpr AAX_CTypeID kChunkId = FourCharCode('T', 'R', 'X', '3');
constexpr double kRate = 48000.0;

class ProductWrapperTest : public ::testing::Test
{
protected:
    ProductWrapperTest() { mFolders.InstallForWrapper(kBundle, "Tarnix3.vst3"); }

    AmbrelTestFolders mFolders;
};

// The two states a chunk carries, as the plug-in writes them (text archives of named values).
struct ChunkStates
{
    std::string mProcessor;
    std::string mController;
};

ChunkStates ReadChunkStates(const std::vector<unsigned char>& inChunk)
{
    ChunkStates states;
    uint32_t n = 0;
    uint32_t m = 0;
    if (inChunk.size() < 8)
        return states;
    std::memcpy(&n, inChunk.data(), 4);
    if (inChunk.size() < 8ull + n)
        return states;
    std::memcpy(&m, inChunk.data() + 4 + n, 4);
    if (inChunk.size() < 8ull + n + m)
        return states;
    const char* bytes = reinterpret_cast<const char*>(inChunk.data());
    states.mProcessor.assign(bytes + 4, n);
    states.mController.assign(bytes + 8 + n, m);
    return states;
}

// The value saved under that parameter name in one state; -1 when it is not there.
double StateValue(const std::string& inState, const std::string& inName)
{
    std::smatch match;
    const std::regex pattern(" " + inName + " ([-+.0-9eE]+)");
    return std::regex_search(inState, match, pattern) ? std::stod(match[1].str()) : -1.0;
}

// Plays short blocks and fires the GUI timer (the plug-in's controller takes its changes on a
// thread of its own) until inDone holds, for at most inAttempts times 20 ms.
bool PlayUntil(AaxTestInstance& ioInstance, const std::function<bool()>& inDone,
               int inAttempts = 100)
{
    for (int attempt = 0; attempt < inAttempts; ++attempt)
    {
        ioInstance.Gui().TimerWakeup();
        ioInstance.Render(256);
        if (inDone())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The peak of note 69 once the instance plays (the plug-in holds its blocks silent while it
// applies its start-up preset or a state, as its processor waits for its controller).
float NoteLevel(AaxTestInstance& ioInstance)
{
    float level = 0.0f;
    for (int attempt = 0; attempt < 100 && level == 0.0f; ++attempt)
    {
        ioInstance.mMidiInput.mPackets = {MidiPacket(0, 0x90, 69, 100)};
        const std::vector<float> left = ioInstance.RenderLeft(9600, 256);
        ioInstance.mMidiInput.mPackets = {MidiPacket(0, 0x80, 69, 0)};
        ioInstance.RenderLeft(4800, 256);
        level = PeakLevel(left, 4800, 9600);
        if (level == 0.0f)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return level;
}

// How bright a note is: the level of its sample-to-sample differences against its level.
double Brightness(const std::vector<float>& inSignal, size_t inBegin, size_t inEnd)
{
    double level = 0.0;
    double slope = 0.0;
    for (size_t i = inBegin; i < inEnd; ++i)
    {
        level += static_cast<double>(inSignal[i]) * inSignal[i];
        const double step = static_cast<double>(inSignal[i]) - inSignal[i - 1];
        slope += step * step;
    }
    return level > 0.0 ? std::sqrt(slope / level) : 0.0;
}

}  // namespace

TEST_F(ProductWrapperTest, MirrorsMasterBypassThenEveryParameterOfThePlugin)
{
    AaxTestInstance instance;
    AAX_IEffectParameters& parameters = instance.Parameters();

    Vst3Bundle bundle;
    std::string error;
    ASSERT_TRUE(bundle.Load(kBundle, error)) << error;
    Steinberg::PClassInfo2 info;
    ASSERT_TRUE(bundle.FindClass(Vst3Bundle::kAudioModuleClass, info));
    auto plugin = std::make_unique<HostedPlugin>();
    ASSERT_TRUE(plugin->Create(bundle.GetFactory(), info.cid, error)) << error;
    const int32_t count = plugin->GetController()->getParameterCount();
    ASSERT_GT(count, 10);

    ASSERT_EQ(parameters.GetNumberOfParameters(), count + 1);
    const AAX_IParameter* bypass = parameters.GetParameter(0);
    EXPECT_EQ(bypass->Identifier(), "MasterBypassID");
    EXPECT_EQ(bypass->Name(), "Master Bypass");
    EXPECT_EQ(bypass->GetNumberOfSteps(), 2u);
    EXPECT_EQ(bypass->GetType(), AAX_eParameterType_Discrete);
    EXPECT_EQ(bypass->GetValueString(), "bypass");
    for (int32_t i = 0; i < count; ++i)
    {
        Steinberg::Vst::ParameterInfo expected = {};
        ASSERT_EQ(plugin->GetController()->getParameterInfo(i, expected), Steinberg::kResultOk);
        char title[129] = {};
        Steinberg::UString(expected.title, 128).toAscii(title, sizeof(title));
        const AAX_IParameter* parameter = parameters.GetParameter(i + 1);
        ASSERT_NE(parameter, nullptr);
        EXPECT_EQ(parameter->Identifier(), std::to_string(i));
        EXPECT_EQ(parameter->Name(), title) << i;
        EXPECT_EQ(parameter->GetNumberOfSteps(), 50u);
        EXPECT_FLOAT_EQ(static_cast<float>(parameter->GetNormalizedDefaultValue()),
                        static_cast<float>(expected.defaultNormalizedValue))
            << i;
    }
    plugin.reset();
    bundle.Unload(error);
}

TEST_F(ProductWrapperTest, PlaysNote69At440HzInHostBlocksOfAnyLength)
{
    for (const int32_t block : {256, 4096})
    {
        SCOPED_TRACE(block);
        AaxTestInstance instance;
        instance.mMidiInput.mPackets = {MidiPacket(0, 0x90, 69, 100)};
        const std::vector<float> left = instance.RenderLeft(24576, block);
        const double pitch = MeasurePitch(left, 9600, 24000, kRate);
        EXPECT_NEAR(pitch, 440.0, 0.5);
        RecordProperty("MeasuredPitchHz" + std::to_string(block), std::to_string(pitch));
        // The channels the plug-in does not write are silent, not left as the host gave them.
        for (int channel = 2; channel < AaxTestInstance::kOutputChannels; ++channel)
            EXPECT_EQ(PeakLevel(instance.mOutputs[channel], 0, instance.mOutputs[channel].size()),
                      0.0f)
                << channel;
    }
}

TEST_F(ProductWrapperTest, ANoteLateInALongBlockStartsWhereItsTimestampSays)
{
    AaxTestInstance instance;
    instance.mMidiInput.mPackets = {MidiPacket(3000, 0x90, 69, 100)};
    instance.Render(4096);
    const std::vector<float>& left = instance.mOutputs[0];
    EXPECT_EQ(PeakLevel(left, 0, 2990), 0.0f);
    EXPECT_GT(PeakLevel(left, 3000, 4096), 0.001f);
}

TEST_F(ProductWrapperTest, BypassCopiesTheInputAndSilencesTheStems)
{
    AaxTestInstance instance;
    ASSERT_EQ(instance.Parameters().UpdateParameterNormalizedValue("MasterBypassID", 1.0,
                                                                   AAX_eUpdateSource_Parameter),
              AAX_SUCCESS);
    EXPECT_EQ(instance.BypassPacket(), 1);
    instance.mMidiInput.mPackets = {MidiPacket(0, 0x90, 69, 100)};
    instance.mInputs[0].resize(512);
    instance.mInputs[1].resize(512);
    for (size_t i = 0; i < 512; ++i)
    {
        instance.mInputs[0][i] = std::sin(0.01f * static_cast<float>(i));
        instance.mInputs[1][i] = -0.5f * instance.mInputs[0][i];
    }
    instance.Render(512);
    EXPECT_EQ(instance.mOutputs[0], instance.mInputs[0]);
    EXPECT_EQ(instance.mOutputs[1], instance.mInputs[1]);
    for (int channel = 2; channel < AaxTestInstance::kOutputChannels; ++channel)
        EXPECT_EQ(PeakLevel(instance.mOutputs[channel], 0, 512), 0.0f) << channel;

    // Bypass off: the plug-in plays again.
    instance.Parameters().UpdateParameterNormalizedValue("MasterBypassID", 0.0,
                                                         AAX_eUpdateSource_Parameter);
    EXPECT_EQ(instance.BypassPacket(), 0);
    instance.mMidiInput.mPackets = {MidiPacket(0, 0x90, 69, 100)};
    const std::vector<float> left = instance.RenderLeft(9600, 256);
    EXPECT_GT(PeakLevel(left, 4800, 9600), 0.01f);
}

TEST_F(ProductWrapperTest, PitchBendReachesThePluginThroughItsMidiMapping)
{
    // The plug-in assigns pitch bend (and controllers 1, 11, 64, 123, channel pressure) to
    // parameters of its own; the wrapper turns the MIDI into changes of those parameters.
    double pitch[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        AaxTestInstance instance;
        instance.mMidiInput.mPackets = {MidiPacket(0, 0xE0, i == 0 ? 0x00 : 0x7F,
                                                   i == 0 ? 0x40 : 0x7F),
                                        MidiPacket(0, 0x90, 69, 100)};
        const std::vector<float> left = instance.RenderLeft(24576, 256);
        pitch[i] = MeasurePitch(left, 9600, 24000, kRate);
        instance.Gui().TimerWakeup();
    }
    EXPECT_NEAR(pitch[0], 440.0, 1.0);
    EXPECT_GT(pitch[1], 460.0) << "bent up: " << pitch[1];
}

TEST_F(ProductWrapperTest, ChunkCarriesTheSoundAndTheStateIntoASecondInstance)
{
    AaxTestInstance first;
    const float defaultLevel = NoteLevel(first);
    // "General Level" down through host automation.
    first.Parameters().UpdateParameterNormalizedValue("0", 0.3, AAX_eUpdateSource_Parameter);
    const float quietLevel = NoteLevel(first);
    ASSERT_LT(quietLevel, defaultLevel * 0.8f);
    const std::vector<unsigned char> chunk = first.GetChunk(kChunkId);
    uint32_t size = 0;
    first.Parameters().GetChunkSize(kChunkId, &size);
    ASSERT_EQ(chunk.size(), size);
    uint32_t n = 0;
    uint32_t m = 0;
    std::memcpy(&n, chunk.data(), 4);
    std::memcpy(&m, chunk.data() + 4 + n, 4);
    EXPECT_EQ(size, n + m + 60);
    EXPECT_GT(n, 0u);
    EXPECT_GT(m, 0u);

    // The plug-in applies the state by its own rule for the host "Meridane AAX Wrapper" (its
    // processor skips the first state, which its controller's values then bring along).
    AaxTestInstance second;
    ASSERT_EQ(second.SetChunk(kChunkId, chunk), AAX_SUCCESS);
    EXPECT_NEAR(NoteLevel(second), quietLevel, quietLevel * 0.05f);
    EXPECT_EQ(second.GetChunk(kChunkId), first.GetChunk(kChunkId));
    // Applying it again changes nothing.
    ASSERT_EQ(second.SetChunk(kChunkId, chunk), AAX_SUCCESS);
    EXPECT_NEAR(NoteLevel(second), quietLevel, quietLevel * 0.05f);
}

TEST_F(ProductWrapperTest,
       ControllersMoveTheirParametersInTheProcessorAndTheTimerTellsTheController)
{
    // The plug-in's default MIDI configuration: CC 71 Emphasis, 72 VCA Decay, 73 VCA Attack,
    // 74 CutOff. All four in one block, the highest controller first.
    struct Mapped
    {
        unsigned char mController;
        const char* mName;
    };
    const Mapped mapped[] = {{74, "CUT_OFF"},
                             {73, "TEMPS_ATTAQUE_VCA"},
                             {72, "TEMPS_DECAY_VCA"},
                             {71, "EMPHASIS"}};
    double brightness[2] = {};
    for (const unsigned char value :
         {static_cast<unsigned char>(0), static_cast<unsigned char>(127)})
    {
        SCOPED_TRACE(static_cast<int>(value));
        AaxTestInstance instance;
        FakeViewContainer none;  // the GUI is open: its timer runs
        instance.Gui().SetViewContainer(&none);
        ASSERT_GT(NoteLevel(instance), 0.0f);  // started, with its start-up preset
        // CC 74 alone first: the note plays with the filter where the controller put it.
        instance.mMidiInput.mPackets = {MidiPacket(0, 0xB0, 74, value),
                                        MidiPacket(0, 0x90, 69, 100)};
        const std::vector<float> left = instance.RenderLeft(9600, 256);
        ASSERT_GT(PeakLevel(left, 4800, 9600), 0.01f);
        brightness[value == 0 ? 0 : 1] = Brightness(left, 4800, 9600);

        const double expected = value / 127.0;
        instance.mMidiInput.mPackets.clear();
        for (const Mapped& entry : mapped)
            instance.mMidiInput.mPackets.push_back(MidiPacket(0, 0xB0, entry.mController, value));
        instance.Render(256);
        ChunkStates states;
        const bool arrived = PlayUntil(instance, [&]() {
            states = ReadChunkStates(instance.GetChunk(kChunkId));
            for (const Mapped& entry : mapped)
                if (std::abs(StateValue(states.mController, entry.mName) - expected) > 1e-6)
                    return false;
            return true;
        });
        EXPECT_TRUE(arrived) << "the controller did not take every controller change";
        for (const Mapped& entry : mapped)
        {
            EXPECT_NEAR(StateValue(states.mProcessor, entry.mName), expected, 1e-6) << entry.mName;
            EXPECT_NEAR(StateValue(states.mController, entry.mName), expected, 1e-6) << entry.mName;
        }
    }
    EXPECT_LT(brightness[0], brightness[1] * 0.5)
        << "closed " << brightness[0] << ", open " << brightness[1];
}

// The name of the preset of that program number: the bundle's playlist gives the order the
// program numbers count in.
std::string PlaylistPresetName(int inIndex)
{
    std::ifstream file(kBundle + "/Contents/Resources/plugin.playlist.xml");
    std::stringstream text;
    text << file.rdbuf();
    const std::string playlist = text.str();
    std::smatch match;
    const std::regex item("idx=\"" + std::to_string(inIndex) + "\" path=\"[^\"]*/([^\"/]+)\"");
    return std::regex_search(playlist, match, item) ? match[1].str() : std::string();
}

// The controller's state opens with the current preset's name (length, then the name).
bool IsCurrentPreset(const std::string& inState, const std::string& inName)
{
    return inState.find(" " + std::to_string(inName.size()) + " " + inName + " ") !=
           std::string::npos;
}

TEST_F(ProductWrapperTest, AProgramChangeSelectsThatPresetOfThePlaylist)
{
    for (const int program : {1, 3})
    {
        SCOPED_TRACE(program);
        const std::string name = PlaylistPresetName(program);
        ASSERT_FALSE(name.empty());
        AaxTestInstance instance;
        FakeViewContainer none;
        instance.Gui().SetViewContainer(&none);
        ASSERT_GT(NoteLevel(instance), 0.0f);
        // The plug-in builds its preset list on a thread of its own and ignores program
        // changes until it has it: the program change comes with every block until it is taken.
        instance.mMidiInput.mPackets = {
            MidiPacket(0, 0xC0, static_cast<unsigned char>(program), 0)};
        ChunkStates states;
        EXPECT_TRUE(PlayUntil(
            instance,
            [&]() {
                states = ReadChunkStates(instance.GetChunk(kChunkId));
                return IsCurrentPreset(states.mController, name) &&
                       StateValue(states.mProcessor, "CUT_OFF") ==
                           StateValue(states.mController, "CUT_OFF");
            },
            250))
            << "preset \"" << name << "\" not selected: " << states.mController.substr(0, 90);
        instance.mMidiInput.mPackets.clear();
        EXPECT_NE(StateValue(states.mProcessor, "CUT_OFF"), 1.0) << "still the start-up preset";

        // A program past the playlist leaves the preset as it is.
        instance.mMidiInput.mPackets = {MidiPacket(0, 0xC0, 127, 0)};
        instance.Render(256);
        instance.mMidiInput.mPackets.clear();
        PlayUntil(
            instance, [] { return false; }, 10);
        EXPECT_TRUE(
            IsCurrentPreset(ReadChunkStates(instance.GetChunk(kChunkId)).mController, name));
    }
}

TEST_F(ProductWrapperTest, AProgramChangeInTheVeryFirstBlockWaitsForThePresetList)
{
    // Sent once, before the plug-in has built its preset list (on a thread of its own).
    const std::string name = PlaylistPresetName(2);
    ASSERT_FALSE(name.empty());
    AaxTestInstance instance;
    FakeViewContainer none;
    instance.Gui().SetViewContainer(&none);
    instance.mMidiInput.mPackets = {MidiPacket(0, 0xC0, 2, 0)};
    instance.Render(256);
    instance.mMidiInput.mPackets.clear();
    ChunkStates states;
    EXPECT_TRUE(PlayUntil(
        instance,
        [&]() {
            states = ReadChunkStates(instance.GetChunk(kChunkId));
            return IsCurrentPreset(states.mController, name);
        },
        250))
        << "preset \"" << name << "\" not selected: " << states.mController.substr(0, 90);
}

// Every MIDI channel is served by the plug-in's root unit, whose program list is the one its
// program changes select in; a channel outside 0-15 names none.
TEST_F(ProductWrapperTest, EveryMidiChannelFindsTheRootUnitsProgramList)
{
    Meridane::Vst3Hosting::Vst3Module module;
    std::string error;
    ASSERT_TRUE(module.Load(kBundle, error)) << error;
    Steinberg::PClassInfo2 info = {};
    ASSERT_TRUE(module.FindClass(Meridane::Vst3Hosting::Vst3Module::kAudioModuleClass, info));
    Ambrel::CVST3Loader loader(module.GetFactory(), info.cid, nullptr);
    ASSERT_TRUE(loader.IsCreated());
    for (int channel = 0; channel < 16; ++channel)
    {
        const Ambrel::CVST3Loader::ChannelProgramList list =
            loader.GetProgramListForChannel(channel);
        EXPECT_TRUE(list.mFound) << channel;
        EXPECT_EQ(Steinberg::Vst::kRootUnitId, list.mUnitId) << channel;
        EXPECT_EQ(0, list.mProgramListId) << channel;
        EXPECT_GE(loader.GetProgramChange(channel).mParamId, 0) << "its program-change parameter";
    }
    for (const int channel : {-1, 16})
    {
        const Ambrel::CVST3Loader::ChannelProgramList list =
            loader.GetProgramListForChannel(channel);
        EXPECT_FALSE(list.mFound) << channel;
        EXPECT_EQ(-1, list.mUnitId) << channel;
        EXPECT_EQ(-1, list.mProgramListId) << channel;
    }
}
