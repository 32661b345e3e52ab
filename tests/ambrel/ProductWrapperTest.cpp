// The product's own bundle, Tarnix3.vst3, wrapped: found through the wrapper's search in
// temporary folders and played through AAX render calls: "Master Bypass" and the plug-in's
// parameters, note 69 at its pitch, bypass, pitch bend through the plug-in's MIDI mapping,
// host automation and the chunk carried into a second instance.
#include "AaxTestHost.h"
#include "AmbrelTestFolders.h"
#include "AudioRender.h"
#include "HostedPlugin.h"
#include "Vst3Bundle.h"

#include "pluginterfaces/base/ustring.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

using namespace Aax;
using namespace TarnixTest;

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
    // The peak of note 69 once the instance plays (a state being applied may hold it silent
    // for a while, as the plug-in's processor waits for its controller).
    const auto noteLevel = [](AaxTestInstance& ioInstance) {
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
    };

    AaxTestInstance first;
    const float defaultLevel = noteLevel(first);
    // "General Level" down through host automation.
    first.Parameters().UpdateParameterNormalizedValue("0", 0.3, AAX_eUpdateSource_Parameter);
    const float quietLevel = noteLevel(first);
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
    EXPECT_NEAR(noteLevel(second), quietLevel, quietLevel * 0.05f);
    EXPECT_EQ(second.GetChunk(kChunkId), first.GetChunk(kChunkId));
    // Applying it again changes nothing.
    ASSERT_EQ(second.SetChunk(kChunkId, chunk), AAX_SUCCESS);
    EXPECT_NEAR(noteLevel(second), quietLevel, quietLevel * 0.05f);
}
