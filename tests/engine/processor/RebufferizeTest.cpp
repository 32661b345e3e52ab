/*
 * Drives Rebufferize, which cuts host calls of any length into blocks of 44 frames and hands back
 * the rendered sound one block late. A Rig keeps what must outlive a call: the half-filled block,
 * its event lists, the position and the count of dropped events. A Call supplies the buffers of
 * one host call. Tests run one or more Calls through the same Rig, then look at the output, at the
 * events each block carried and at the state left behind.
 */
#include "engine/processor/Rebufferize.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

using namespace Meridane::Processor;

namespace {

constexpr int kBlock = 44;
// Room in each event list of a block. The lists carry only a count and a pointer, so the limit is
// passed to Rebufferize separately.
constexpr int32_t kCapacity = 16;

// The block record of a processor with its buffers and lists, and a host call around it.
struct Rig
{
    float inputBuffers[2][kBlock] = {};
    // Starts as zeros, which is the silence heard during the first 44 frames, before a block has
    // been rendered.
    float outputBuffers[2][kBlock] = {};
    float* blockInputs[2] = {inputBuffers[0], inputBuffers[1]};
    // Left null by the Rig. The callback writes through the outputs of the block it is given, so
    // Rebufferize has to provide real buffers there.
    float* blockOutputs[2] = {nullptr, nullptr};
    float* renderedOutputs[2] = {outputBuffers[0], outputBuffers[1]};
    ParameterPacket changes[kCapacity];
    MidiPacket midi[kCapacity];
    ProcessData blockData;
    ProcessData blockOutput;
    // Frames gathered so far for the current block, carried from one call to the next: 20 after a
    // first call of 64.
    int32_t position = 0;
    uint32_t dropped = 0;

    // What each rendered block carried, in order.
    std::vector<std::vector<ParameterPacket>> blockChanges;
    std::vector<std::vector<MidiPacket>> blockMidi;

    Rig()
    {
        // The records point into this same Rig, so it must stay where it was built; a copy would
        // still point at the first one's buffers.
        blockData.mInputs = blockInputs;
        blockData.mOutputs = blockOutputs;
        blockData.mParamChangesIn = {0, changes};
        blockData.mMidiInputs = {0, midi};
        blockOutput.mOutputs = renderedOutputs;
    }

    // Renders a block as input + 1000 on the left and the input negated on the right.
    bool Run(ProcessData& call)
    {
        return Rebufferize<2, 2, kBlock>(
            call, blockData, blockOutput, position,
            [this](ProcessData& block) {
                // Copies the events while the block is being rendered, because its lists are
                // emptied afterwards.
                blockChanges.emplace_back(block.mParamChangesIn.mData,
                                          block.mParamChangesIn.mData +
                                              block.mParamChangesIn.mCount);
                blockMidi.emplace_back(block.mMidiInputs.mData,
                                       block.mMidiInputs.mData + block.mMidiInputs.mCount);
                for (int k = 0; k < kBlock; ++k)
                {
                    // Each channel is changed in its own way, so swapped channels or an unrendered
                    // block can't pass for a right result.
                    block.mOutputs[0][k] = block.mInputs[0][k] + 1000.0f;
                    block.mOutputs[1][k] = -block.mInputs[1][k];
                }
                return true;
            },
            kCapacity, dropped);
    }
};

// A host call of `frames` frames over caller-owned channel buffers.
struct Call
{
    std::vector<float> in[2];
    std::vector<float> out[2];
    float* inputs[2];
    float* outputs[2];
    ProcessData data;

    explicit Call(int frames, int inputsNb = 2)
    {
        for (int c = 0; c < 2; ++c)
        {
            in[c].assign(frames, 0.0f);
            // Filled with -1, a value none of the expected silence has, so frames that Rebufferize
            // fails to write stand out from zeros.
            out[c].assign(frames, -1.0f);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
        data.mInputs = inputsNb > 0 ? inputs : nullptr;
        data.mInputsNb = inputsNb;
        data.mOutputs = outputs;
        data.mOutputsNb = 2;
        data.mFramesNb = frames;
    }
};

}  // namespace

// Host blocks of any length: the output is the rendered input exactly one block later.
TEST(Rebufferize, OutputIsTheRenderedInputOneBlockLater)
{
    // 43, 44 and 45 surround the block length; 1 needs many calls for a block, and 512 completes
    // several blocks in one call.
    for (int frames : {1, 10, 43, 44, 45, 64, 512})
    {
        SCOPED_TRACE(frames);
        Rig rig;
        std::vector<float> left, right;
        int counter = 0;
        // Gives more than 1100 frames, or 25 blocks, at every length: 1102 calls of 1 frame, or 4
        // calls of 512.
        for (int call = 0; call < 1100 / frames + 2; ++call)
        {
            Call host(frames);
            for (int k = 0; k < frames; ++k)
            {
                host.in[0][k] = static_cast<float>(counter);
                host.in[1][k] = static_cast<float>(counter) * 0.5f;
                ++counter;
            }
            ASSERT_TRUE(rig.Run(host.data));
            left.insert(left.end(), host.out[0].begin(), host.out[0].end());
            right.insert(right.end(), host.out[1].begin(), host.out[1].end());
        }
        for (int n = 0; n < counter; ++n)
        {
            // Frame 44 carries input 0, so 1000 is expected on the left; frame 45 gives 1001 and,
            // on the right, -0.5. The counts are small enough to be exact in a float.
            const float expectLeft = n < kBlock ? 0.0f : static_cast<float>(n - kBlock) + 1000.0f;
            const float expectRight = n < kBlock ? 0.0f : -static_cast<float>(n - kBlock) * 0.5f;
            ASSERT_EQ(expectLeft, left[n]) << "frame " << n;
            ASSERT_EQ(expectRight, right[n]) << "frame " << n;
        }
    }
}

TEST(Rebufferize, ChangesLandInTheBlockThatHoldsTheirFrame)
{
    Rig rig;
    // A 64-frame call with changes at 50 and 70 completes block 1 without them and collects
    // them for block 2 at its frames 6 and 19 (the call's last frame); a negative offset is lost.
    ParameterPacket changes[3] = {{1, 50, 0.1f}, {2, 70, 0.2f}, {3, -1, 0.3f}};
    Call first(64);
    first.data.mParamChangesIn = {3, changes};
    ASSERT_TRUE(rig.Run(first.data));
    ASSERT_EQ(1u, rig.blockChanges.size());
    EXPECT_TRUE(rig.blockChanges[0].empty());
    // 64 - 44 = 20 frames wait for block 2. The change at 50 becomes 50 - 44 = 6, while 70 is
    // first held to frame 63 and becomes 19.
    EXPECT_EQ(20, rig.position);

    // Block 2 is rendered by the call that brings its remaining 24 frames; a change with an
    // offset equal to that call's frame count lands on its last frame, which still is in block 2.
    MidiPacket note{{0x90, 60, 100, 0}, 24, 3};
    Call second(24);
    second.data.mMidiInputs = {1, &note};
    ASSERT_TRUE(rig.Run(second.data));
    ASSERT_EQ(2u, rig.blockChanges.size());
    ASSERT_EQ(2u, rig.blockChanges[1].size());
    EXPECT_EQ(1, rig.blockChanges[1][0].mId);
    EXPECT_EQ(6, rig.blockChanges[1][0].mSampleOffset);
    EXPECT_EQ(2, rig.blockChanges[1][1].mId);
    EXPECT_EQ(19, rig.blockChanges[1][1].mSampleOffset);
    ASSERT_EQ(1u, rig.blockMidi[1].size());
    // Offset 24 is held to 23, the last frame of the call, and 20 frames were already waiting: 20
    // + 23 = 43.
    EXPECT_EQ(43, rig.blockMidi[1][0].mSampleOffset);
    EXPECT_EQ(0, rig.position);
    EXPECT_EQ(0, rig.blockData.mParamChangesIn.mCount);
}

TEST(Rebufferize, FullBlockListsDropTheNewestEntriesAndCountThem)
{
    Rig rig;
    std::vector<ParameterPacket> changes;
    // 21 changes for a list of 16, all on frame 0, with ids that show which ones were kept.
    for (int i = 0; i < kCapacity + 5; ++i)
        changes.push_back({i, 0, 0.0f});
    Call host(kBlock);
    host.data.mParamChangesIn = {static_cast<int32_t>(changes.size()), changes.data()};
    ASSERT_TRUE(rig.Run(host.data));
    ASSERT_EQ(static_cast<size_t>(kCapacity), rig.blockChanges[0].size());
    // Ids 0 to 15 stay in order, and 16 to 20 are the five counted as dropped.
    EXPECT_EQ(kCapacity - 1, rig.blockChanges[0].back().mId);
    EXPECT_EQ(5u, rig.dropped);
}

TEST(Rebufferize, RefusesChannelCountsItWasNotBuiltFor)
{
    Rig rig;
    Call threeInputs(44);
    // Only the count is raised; the Call still has two input pointers, so the refusal must come
    // before a third is read.
    threeInputs.data.mInputsNb = 3;
    EXPECT_FALSE(rig.Run(threeInputs.data));
    Call oneOutput(44);
    oneOutput.data.mOutputsNb = 1;
    EXPECT_FALSE(rig.Run(oneOutput.data));
    // 44 frames would have completed a block, so an empty record shows that the callback didn't
    // run.
    EXPECT_TRUE(rig.blockChanges.empty());
}

TEST(Rebufferize, FailingOrThrowingBlocksEndTheCallAndDiscardTheirEvents)
{
    struct Case
    {
        int behaviour;  // 0 returns false, 1 throws a standard exception, 2 throws an int
        const char* text;
    };
    for (const Case& c : {Case{0, ""}, Case{1, "engine broke"},
                          Case{2,
                               "Uknown error occured in call to process function callback "
                               "from Rebufferize, in Utilities"}})
    {
        SCOPED_TRACE(c.behaviour);
        Rig rig;
        ParameterPacket change{7, 3, 0.5f};
        // Long enough for two blocks, so a count of 1 below proves that the first failure ends the
        // call.
        Call host(100);
        host.data.mParamChangesIn = {1, &change};
        int blocks = 0;
        auto callback = [&](ProcessData&) -> bool {
            ++blocks;
            // A logic_error is not a runtime_error, so the catch below is reached only if
            // Rebufferize converts the exception. The text of a standard exception is passed on,
            // while the thrown int yields a fixed text that is compared letter for letter.
            if (c.behaviour == 1)
                throw std::logic_error("engine broke");
            if (c.behaviour == 2)
                throw 42;
            return false;
        };
        if (c.behaviour == 0)
        {
            // The extra parentheses keep the macro from splitting its argument at the commas of
            // the template list.
            EXPECT_FALSE(
                (Rebufferize<2, 2, kBlock>(host.data, rig.blockData, rig.blockOutput, rig.position,
                                           callback, kCapacity, rig.dropped)));
        }
        else
        {
            try
            {
                Rebufferize<2, 2, kBlock>(host.data, rig.blockData, rig.blockOutput, rig.position,
                                          callback, kCapacity, rig.dropped);
                ADD_FAILURE() << "no exception";
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(c.text, e.what());
            }
        }
        EXPECT_EQ(1, blocks);
        // Position and list are back at zero after a failure, so the next call would begin a new
        // block without the change from this one.
        EXPECT_EQ(0, rig.position);
        EXPECT_EQ(0, rig.blockData.mParamChangesIn.mCount);
    }
}
