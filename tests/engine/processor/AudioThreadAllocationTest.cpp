// The audio thread allocates nothing: Process with notes, parameter changes of every id and
// parameter data, counted by the test program's allocation counter.

#include "engine/processor/TarnixProcessor.h"

#include "engine/processor/EngineParamIds.h"
#include "tests/support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Meridane::Processor;

TEST(AudioThread, ProcessAllocatesNothing)
{
    auto processor = std::make_unique<TarnixProcessor>();
    ASSERT_TRUE(processor->Init(nullptr));
    processor->SetParameter(ParamIds::TRAPPE_MODUL, 1.0f);

    std::vector<ParameterPacket> changes;
    // Ids run through the gaps between parameters too. Offsets stay within 0 to 63 and values
    // within 0 to 1: id 19 lands at frame 5 with 1.0.
    for (int id = 0; id <= ParamIds::TOOLTIP_UPDATE; ++id)
        if (id != ParamIds::PANIC)
            changes.push_back({id, (id * 7) % 64, static_cast<float>(id % 10) / 9.0f});
    std::vector<MidiPacket> notes;
    // Every third message is a note-off for a key that no note-on here starts. Frames run to 117,
    // past the end of the 64-frame calls.
    for (int n = 0; n < 40; ++n)
        notes.push_back(
            {{static_cast<uint8_t>(n % 3 == 2 ? 0x80 : 0x90), static_cast<uint8_t>(40 + n), 100, 0},
             n * 3,
             3});
    std::vector<float> curve(384, 0.5f);
    ParamData curveData{ParamIds::COURBE2_RECORDER, curve.size() * sizeof(float), curve.data()};
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};

    // One call before counting keeps the allocations of a first Process out of the result.
    ProcessData warmUp;
    warmUp.mOutputs = outputs;
    warmUp.mOutputsNb = 2;
    warmUp.mFramesNb = 64;
    ASSERT_TRUE(processor->Process(warmUp));

    const long before = TarnixTest::AllocationCount();
    for (int call = 0; call < 20; ++call)
    {
        ProcessData data;
        data.mOutputs = outputs;
        data.mOutputsNb = 2;
        // Every fourth call has 0 frames; the others run from 64 to 464, within the 512-sample
        // buffers.
        data.mFramesNb = call % 4 == 3 ? 0 : 64 + 100 * (call % 5);
        data.mTempo = 100.0f + static_cast<float>(call);
        data.mParamChangesIn = {static_cast<int32_t>(changes.size()), changes.data()};
        data.mMidiInputs = {static_cast<int32_t>(notes.size()), notes.data()};
        data.mMsgInputs = {1, &curveData};
        EXPECT_TRUE(processor->Process(data));
    }
    // The lists and buffers were built before the count was taken, so a difference comes from the
    // loop.
    EXPECT_EQ(before, TarnixTest::AllocationCount());
    processor->Terminate();
}
