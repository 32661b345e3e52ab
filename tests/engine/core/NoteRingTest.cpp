/*
 * Exercises the queue of note events and the random pair generator. The ring is filled past its
 * limit and drained to show order, refusal and the special place of the all-notes-off event. The
 * generator is run twice from equal seeds to show that its sequences repeat.
 */
#include "engine/core/NoteRing.h"
#include "engine/core/RandomPair.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace TarnixEngine;

namespace {

TEST(NoteRingTest, HoldsSixtyThreeEventsInOrderAndRefusesTheNext)
{
    NoteRing ring;
    for (int i = 0; i < 63; ++i)
        EXPECT_TRUE(ring.Push(21 + i, i));
    EXPECT_FALSE(ring.Push(100, 1));
    EXPECT_EQ(ring.Pending(), 63);

    int note = 0, velocity = 0;
    for (int i = 0; i < 63; ++i)
    {
        ASSERT_TRUE(ring.Pop(note, velocity));
        EXPECT_EQ(note, 21 + i);
        EXPECT_EQ(velocity, i);
    }
    EXPECT_FALSE(ring.Pop(note, velocity));
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(NoteRingTest, AllNotesOffIsKeptWhenTheRingIsFull)
{
    NoteRing ring;
    for (int i = 0; i < 70; ++i)
        ring.Push(-(21 + i), 0);
    // Only 63 of the 70 note-offs fit, so the ring is full here. The count is still 63 below, so
    // this event takes the place of a waiting one.
    EXPECT_TRUE(ring.Push(NoteRing::kAllNotesOff, 0));
    int note = 0, velocity = 0, last = 0, count = 0;
    while (ring.Pop(note, velocity))
    {
        last = note;
        ++count;
    }
    EXPECT_EQ(count, 63);
    EXPECT_EQ(last, NoteRing::kAllNotesOff);

    ring.Push(60, 10);
    ring.Clear();
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(RandomPairTest, SeededPairsRepeatAndStayInRange)
{
    RandomPair a(1u, 5u), b(1u, 5u);
    float a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    a.Next(a1, a2);
    b.Next(b1, b2);
    // Seed 1 gives 1 x 196314165 + 907633515 = 1103947680 as the first state; read as signed and
    // divided by 2^31 that is about 0.514.
    EXPECT_FLOAT_EQ(a1, static_cast<float>(static_cast<int32_t>(196314165u + 907633515u)) /
                            2147483648.0f);
    for (int i = 0; i < 1000; ++i)
    {
        a.Next(a1, a2);
        b.Next(b1, b2);
        ASSERT_EQ(a1, b1);
        ASSERT_EQ(a2, b2);
        EXPECT_GE(a1, -1.0f);
        EXPECT_LE(a1, 1.0f);
        EXPECT_NE(a1, a2);
    }

    RandomPair clock;  // seeded from the process clock: the two values still differ
    clock.Next(a1, a2);
    EXPECT_NE(a1, a2);
}

}  // namespace
