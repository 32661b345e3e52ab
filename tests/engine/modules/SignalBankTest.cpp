#include "engine/modules/SignalBank.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace TarnixEngine;

namespace {

// Every record points at its own block, aligned, behind its history; the buffers do not overlap,
// and they come zeroed.
TEST(SignalBank, WiresEveryRecordToItsOwnAlignedZeroedBlock)
{
    struct Geometry
    {
        int mHistory;
        int mBlockFrames;
    };
    for (const Geometry g : {Geometry{9, 44}, Geometry{12, 44}, Geometry{0, 1}, Geometry{30, 7}})
    {
        SCOPED_TRACE(::testing::Message() << g.mHistory << " + " << g.mBlockFrames);
        SignalBank<5> bank;
        EXPECT_FALSE(bank.IsAllocated());
        ASSERT_TRUE(bank.Allocate(g.mHistory, g.mBlockFrames, 1));
        ASSERT_TRUE(bank.IsAllocated());
        EXPECT_EQ(g.mHistory + g.mBlockFrames, bank.Length());
        for (int i = 0; i < 5; ++i)
        {
            const ModulationSignal& signal = bank.Signal(i);
            EXPECT_EQ(bank.Block(i), signal.mData);
            EXPECT_EQ(bank.Buffer(i) + g.mHistory, signal.mData);
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(signal.mData) % 64) << i;
            EXPECT_EQ(1, signal.mRateFlag);
            EXPECT_EQ(g.mHistory, signal.mHistoryLength);
            EXPECT_EQ(g.mBlockFrames, signal.mBlockLength);
            EXPECT_EQ(SignalKind::Ordinary, signal.mKind);
            EXPECT_EQ(nullptr, signal.mGateState);
            for (int k = 0; k < bank.Length(); ++k)
                EXPECT_EQ(0.0f, bank.Buffer(i)[k]);
            if (i > 0)
            {
                EXPECT_GE(bank.Buffer(i), bank.Buffer(i - 1) + bank.Length());
            }
        }
    }
}

TEST(SignalBank, ShiftsHistoryAndClearsOneBufferOrAll)
{
    SignalBank<2> bank;
    ASSERT_TRUE(bank.Allocate(3, 5, 0));
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < bank.Length(); ++k)
            bank.Buffer(i)[k] = static_cast<float>(10 * i + k);

    // The last three samples of the block move in front of it.
    bank.ShiftHistory(1);
    EXPECT_EQ(15.0f, bank.Block(1)[-3]);
    EXPECT_EQ(16.0f, bank.Block(1)[-2]);
    EXPECT_EQ(17.0f, bank.Block(1)[-1]);
    EXPECT_EQ(0.0f, bank.Buffer(0)[0]) << "the other buffer is untouched";

    bank.Clear(1);
    for (int k = 0; k < bank.Length(); ++k)
        EXPECT_EQ(0.0f, bank.Buffer(1)[k]);
    EXPECT_EQ(7.0f, bank.Buffer(0)[7]);
    bank.ClearAll();
    EXPECT_EQ(0.0f, bank.Buffer(0)[7]);
}

// A consumer keeps the record's address across a release and a new allocation; after the release
// the record points nowhere, never at freed memory.
TEST(SignalBank, ReleaseLeavesTheRecordsInPlaceWithoutData)
{
    SignalBank<3> bank;
    ASSERT_TRUE(bank.Allocate(9, 44, 0));
    const ModulationSignal* held = &bank.Signal(2);
    bank.Release();
    EXPECT_FALSE(bank.IsAllocated());
    EXPECT_EQ(nullptr, held->mData);
    bank.Clear(2);  // nothing to clear, nothing happens
    bank.ClearAll();

    ASSERT_TRUE(bank.Allocate(9, 44, 0));
    EXPECT_EQ(held, &bank.Signal(2));
    EXPECT_EQ(bank.Block(2), held->mData);
}

}  // namespace
