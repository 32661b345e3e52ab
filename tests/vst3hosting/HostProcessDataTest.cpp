// The process data built from the component's buses: mapped channels reach the caller's
// buffers, unmapped ones reach scratch buffers (never a stale pointer), the input scratch is
// silent for every block, and the block length stays within what was prepared.
#include "fakes/FakeVst3Plugin.h"
#include "vst3hosting/HostProcessData.h"
#include "vst3hosting/Vst3PluginInstance.h"

#include <gtest/gtest.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Meridane::Vst3Hosting::HostProcessData;
using Meridane::Vst3Hosting::Vst3PluginInstance;
using TarnixTest::GetFakeVst3Control;

TEST(HostProcessData, MappedChannelsGetTheOutputAndTheRestGoesToScratch)
{
    GetFakeVst3Control().Reset();
    GetFakeVst3Control().mScript.mOutputBuses = 2;
    GetFakeVst3Control().mScript.mOutputBusChannels = 3;
    IPluginFactory* factory = TarnixTest::MakeFakeVst3Factory();
    {
        Vst3PluginInstance plugin;
        PClassInfo info;
        factory->getClassInfo(1, &info);
        std::string error;
        ASSERT_TRUE(plugin.Create(factory, info.cid, nullptr, error)) << error;

        HostProcessData data(8);
        EXPECT_FALSE(data.Prepare(nullptr, 64));
        ASSERT_TRUE(data.Prepare(plugin.GetComponent(), 64));
        EXPECT_EQ(data.GetBusCount(kOutput), 2);
        EXPECT_EQ(data.GetBusCount(kInput), 1);
        EXPECT_EQ(data.GetChannelCount(kOutput, 0), 3);
        EXPECT_EQ(data.GetChannelCount(kInput, 0), 2);

        std::vector<float> left(64, -1.0f);
        std::vector<float> right(64, -1.0f);
        EXPECT_TRUE(data.SetOutputChannel(0, 0, left.data()));
        EXPECT_TRUE(data.SetOutputChannel(0, 1, right.data()));
        EXPECT_FALSE(data.SetOutputChannel(0, 3, left.data()));
        EXPECT_FALSE(data.SetOutputChannel(2, 0, left.data()));
        EXPECT_FALSE(data.SetOutputChannel(0, 0, nullptr));

        ProcessData& block = data.Build(100, nullptr);
        EXPECT_EQ(block.numSamples, 64) << "never beyond the prepared maximum";
        EXPECT_EQ(block.numOutputs, 2);
        ASSERT_EQ(plugin.GetProcessor()->process(block), kResultOk);
        EXPECT_EQ(left[63], 0.25f);
        EXPECT_EQ(right[0], 0.25f);
        // The third channel and the second bus wrote into scratch; the inputs stay silent even
        // after a plug-in wrote into them.
        block.inputs[0].channelBuffers32[0][5] = 0.7f;
        ProcessData& next = data.Build(64, nullptr);
        EXPECT_EQ(next.inputs[0].channelBuffers32[1][5], 0.0f);
        EXPECT_EQ(next.outputs[0].channelBuffers32[0], left.data());

        data.ResetChannels();
        EXPECT_NE(data.Build(64, nullptr).outputs[0].channelBuffers32[0], left.data());
        data.Release();
        EXPECT_EQ(data.Build(64, nullptr).numOutputs, 0);
        EXPECT_EQ(data.Build(64, nullptr).numSamples, 0);
    }
    factory->release();
}
