/*
 * Checks the defaults that a processor and its callers rely on: the values in freshly made
 * records, and the methods IProcessor implements itself. A minimal processor leaves those methods
 * alone, so that calls through the base class reach the interface's own versions.
 */
#include "engine/interface/ProcessorInterface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace Meridane::Processor;

namespace {

// The smallest processor: three parameters, everything else left to the interface defaults.
class ThreeParameterProcessor : public IProcessor
{
public:
    ProcessorInfo* GetInfo() override { return &mInfo; }
    bool Process(ProcessData&) override { return true; }
    bool SetUpProcessing(float*) override { return true; }
    bool Init(IProcessorHandler*) override { return true; }
    bool Terminate() override { return true; }
    bool GetParameter(int32_t, float*) override { return false; }
    bool SetParameter(int32_t, float) override { return false; }
    bool GetParamInfo(int32_t id, ParamInfo* info) override
    {
        // Ids 0 to 2 exist; a refused id leaves info untouched.
        if (id < 0 || id >= 3)
            return false;
        std::snprintf(info->mName, sizeof(info->mName), "p%d", id);
        return true;
    }

private:
    ProcessorInfo mInfo;
};

}  // namespace

TEST(ProcessorInterface, RecordsStartAsTheContractSays)
{
    const ProcessData data;
    EXPECT_EQ(0, data.mOffline);
    EXPECT_EQ(44100.0f, data.mSampleRate);
    EXPECT_EQ(120.0f, data.mTempo);
    EXPECT_EQ(0, data.mPlaying);
    EXPECT_EQ(nullptr, data.mOutputs);
    EXPECT_EQ(nullptr, data.mInputs);
    EXPECT_EQ(0, data.mFramesNb);
    for (const auto* list : {&data.mMidiInputs, &data.mMidiOutputs})
        EXPECT_TRUE(list->mCount == 0 && list->mData == nullptr);
    for (const auto* list : {&data.mParamChangesIn, &data.mParamChangesOut})
        EXPECT_TRUE(list->mCount == 0 && list->mData == nullptr);
    for (const auto* list : {&data.mMsgInputs, &data.mMsgOutputs})
        EXPECT_TRUE(list->mCount == 0 && list->mData == nullptr);

    // A default ParamInfo is the caller's preparation: a continuous float from 0 to 1.
    const ParamInfo info;
    // The whole name field has to be zero, not only its first character.
    const char zeros[ParamInfo::kNameSize] = {};
    EXPECT_EQ(0, std::memcmp(zeros, info.mName, sizeof(zeros)));
    EXPECT_EQ(0.0f, info.mMin);
    EXPECT_EQ(1.0f, info.mMax);
    EXPECT_EQ(0, info.mValuesNb);
    EXPECT_EQ(ParamInfo::kType_Float, info.mType);
    EXPECT_EQ(1, ParamInfo::kType_Float);
    EXPECT_EQ(0, ParamInfo::kType_Data);
    EXPECT_EQ(0u, info.mDataSize);

    // Free entries.
    const ParameterPacket parameter;
    EXPECT_EQ(-1, parameter.mId);
    const ParamData block;
    EXPECT_TRUE(block.mId == -1 && block.mSize == 0 && block.mData == nullptr);
    const MidiPacket midi;
    const MidiPacket zero{};
    // Compares the two records byte by byte, so a field that starts at anything but zero would
    // show up.
    EXPECT_EQ(0, std::memcmp(&midi, &zero, sizeof(MidiPacket)));
    EXPECT_EQ(0, midi.mSize);
}

TEST(ProcessorInterface, ProcessorDefaults)
{
    ThreeParameterProcessor processor;
    IProcessor& p = processor;

    int32_t id = -7;
    ParamInfo info;
    // The default takes the index as the id: index 2 asks GetParamInfo for id 2, which writes
    // "p2", and 2 is then reported as the id.
    EXPECT_TRUE(p.GetParamInfoByIndex(2, &id, &info));
    EXPECT_EQ(2, id);
    EXPECT_STREQ("p2", info.mName);
    // An id of -7 that survives the failed call shows that the output is left alone on failure.
    id = -7;
    EXPECT_FALSE(p.GetParamInfoByIndex(3, &id, &info));
    EXPECT_EQ(-7, id);

    uint64_t size = 99;
    // The state defaults report success without doing anything, so 99 is left in size; the
    // parameter data defaults report failure.
    EXPECT_TRUE(p.SetState(nullptr, 0));
    EXPECT_TRUE(p.GetState(nullptr, &size));
    EXPECT_EQ(99u, size) << "the interface's GetState does nothing";
    int32_t dataSize = 5;
    uint32_t inSize = 5;
    EXPECT_FALSE(p.GetParameterData(0, nullptr, &dataSize));
    EXPECT_FALSE(p.SetParameterData(0, nullptr, &inSize));
    EXPECT_EQ(IProcessorFactory::kInterfaceVersion, 2);
}
