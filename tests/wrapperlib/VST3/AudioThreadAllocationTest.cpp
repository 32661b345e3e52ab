// Nothing on the block road allocates: host blocks with notes, parameter changes, MIDI CC
// helper changes, a program change and system exclusive data, controller values and keyboard
// notes waiting in the rings, and engine outputs of every kind (more than the output rings hold
// between two ticks too), through the mixer with three slots, counted by the test program's
// allocation counter.

#include "tests/support/AllocationWatch.h"
#include "wrapperlib/VST3/ExchangeRig.h"

#include <gtest/gtest.h>

using Meridane::SdkHelpers::ProcessDataBuilder;
using TarnixTest::ExchangeTest;
using TarnixTest::TestAssignment;

namespace {

class AudioThreadAllocationTest : public ExchangeTest
{
};

}  // namespace

TEST_F(AudioThreadAllocationTest, MixerAndExchangeAllocateNothingPerBlock)
{
    mControl.mScript.mRecordBlocks = false;
    mControl.mScript.mOutputParamChanges = {{TarnixTest::kEngineCutoff, 3, 0.75f},
                                            {TarnixTest::kEngineLevel, 0, 0.25f}};
    mControl.mScript.mOutputData = {{TarnixTest::kEngineCurve, std::vector<uint8_t>(8, 1)},
                                    {77, std::vector<uint8_t>(4, 2)}};
    mControl.mScript.mOutputMidi = {{{0x90, 64, 127, 0}, 0, 3}, {{0x80, 200, 0, 0}, 0, 3}};
    Build(3);
    mHost.mLookup.mAssignments[{74, 1}] = TestAssignment{static_cast<int32_t>(Id("Mode"))};
    mHost.mLookup.mAssignments[{1, 0}] =
        TestAssignment{static_cast<int32_t>(Id("Level", 1)), 0.0f, 1.0f, false,
                       Meridane::WrapperLib::kTakeoverHook};

    static const uint8_t program[] = {0xC0, 3};
    static const uint8_t sysex[] = {0xF0, 1, 0xF7};
    ProcessDataBuilder host(512, 2, 2, 1024, 2100, 4);
    for (int i = 0; i < 200; ++i)
        host.Events().AddNoteOn(i, static_cast<int16_t>(i % 2), static_cast<int16_t>(i % 128),
                                0.5f);
    host.Events().AddNoteOn(0, 0, 130, 0.5f);  // dropped: outside the MIDI range
    host.Events().AddData(0, program, sizeof(program), 1);
    host.Events().AddData(0, sysex, sizeof(sysex));
    for (uint32_t id : {Id("Cutoff"), Id("Mode"), Id("Unbound"), Id("Level", 1), Id("Cutoff", 2),
                        Helper(74, 1), Helper(1, 0), Helper(5, 5), 59999u})
        for (int32_t offset : {0, 100, 300})
            host.Changes().AddPoint(id, offset, 0.4);

    auto queueControllerValues = [&] {
        const float value = 0.3f;
        const uint8_t curve[TarnixTest::kCurveSize] = {};
        for (int i = 0; i < 20; ++i)
        {
            mData->PushParamDataFromProcessorNotify(Id("Cutoff"), &value, 4, mPlugIns.get());
            mData->PushParamDataFromProcessorNotify(Id("Curve"), curve, sizeof(curve),
                                                    mPlugIns.get());
            mData->PushParamDataFromProcessorNotify(KeyboardNote(i), &value, 4, mPlugIns.get());
            mData->PushParamDataFromProcessorNotify(Id("Level", 1), &value, 4, mPlugIns.get());
        }
    };
    // The first block lets the fake engine size its own output lists.
    queueControllerValues();
    ASSERT_TRUE(Play(host, 512));
    mData->timerCallback();

    long allocations = 0;
    for (int round = 0; round < 10; ++round)
    {
        queueControllerValues();  // message thread, outside the count
        const long before = TarnixTest::AllocationCount();
        // The last round waits long for the tick: the output rings overflow into the latest
        // values.
        const int blocks = round == 9 ? 60 : 5;
        for (int block = 0; block < blocks; ++block)
            ASSERT_TRUE(Play(host, 64 + 100 * (block % 5)));
        allocations += TarnixTest::AllocationCount() - before;
        mData->timerCallback();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_GT(mPeer.mReceived.size(), 0u);
}
