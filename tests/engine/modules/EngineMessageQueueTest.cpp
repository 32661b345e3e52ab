/*
 * Checks a bounded ring of four-word messages: filling it to its capacity, draining it in order,
 * refusing what does not fit, and passing messages between two threads. Push and Pop report
 * success as a bool instead of waiting, so the threaded test retries with a yield. One word value,
 * kEmpty, is reserved and may not appear in a message.
 */
#include "engine/modules/EngineMessageQueue.h"

#include <gtest/gtest.h>

#include <thread>

using namespace TarnixEngine;

TEST(EngineMessageQueue, HoldsItsCapacityInOrderAndRefusesTheNext)
{
    EngineMessageQueue queue(200);
    int32_t out[4] = {7, 7, 7, 7};
    EXPECT_FALSE(queue.Pop(out));
    EXPECT_EQ(out[0], 7);  // untouched when empty

    for (int i = 0; i < 200; ++i)
    {
        const int32_t message[4] = {1, i, -i, 0};
        ASSERT_TRUE(queue.Push(message)) << i;
    }
    // Zeros are valid words, as the later push of this same message shows, so this refusal comes
    // from the full ring alone.
    const int32_t extra[4] = {0, 0, 0, 0};
    EXPECT_FALSE(queue.Push(extra));

    for (int i = 0; i < 200; ++i)
    {
        ASSERT_TRUE(queue.Pop(out));
        EXPECT_EQ(out[1], i);
        EXPECT_EQ(out[2], -i);
    }
    EXPECT_FALSE(queue.Pop(out));

    // After a full lap the ring wraps and accepts again.
    EXPECT_TRUE(queue.Push(extra));
    EXPECT_TRUE(queue.Pop(out));
}

TEST(EngineMessageQueue, RefusesTheEmptyMarkerAnywhereInAMessage)
{
    EngineMessageQueue queue(4);
    for (int w = 0; w < 4; ++w)
    {
        int32_t message[4] = {1, 2, 3, 4};
        message[w] = EngineMessageQueue::kEmpty;
        EXPECT_FALSE(queue.Push(message)) << w;
    }
    int32_t out[4];
    EXPECT_FALSE(queue.Pop(out));

    // With no room at all, both directions fail.
    EngineMessageQueue none(0);
    const int32_t message[4] = {0, 1, 0, 0};
    EXPECT_FALSE(none.Push(message));
    EXPECT_FALSE(none.Pop(out));
}

TEST(EngineMessageQueue, OneProducerAndOneConsumerThreadLoseNothing)
{
    EngineMessageQueue queue(8);
    constexpr int kMessages = 100000;
    std::thread producer([&queue] {
        for (int i = 0; i < kMessages; ++i)
        {
            // Four consecutive numbers make words mixed from two messages visible to the consumer.
            const int32_t message[4] = {i, i + 1, i + 2, i + 3};
            while (!queue.Push(message))
                std::this_thread::yield();
        }
    });
    int popped = 0;
    // Counted instead of asserted: an early return would destroy a joinable thread, which ends the
    // program.
    int outOfOrder = 0;
    int32_t out[4];
    while (popped < kMessages)
    {
        if (!queue.Pop(out))
        {
            std::this_thread::yield();
            continue;
        }
        if (out[0] != popped || out[1] != popped + 1 || out[3] != popped + 3)
            ++outOfOrder;
        ++popped;
    }
    producer.join();
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_FALSE(queue.Pop(out));
}

TEST(EngineMessageQueue, RoomIsCappedAtTheRingItCarries)
{
    EngineMessageQueue queue(EngineMessageQueue::kMaxCount + 100);
    EXPECT_EQ(EngineMessageQueue::kMaxCount, queue.GetCount());
    const int32_t message[4] = {1, 2, 3, 4};
    for (int i = 0; i < EngineMessageQueue::kMaxCount; ++i)
        ASSERT_TRUE(queue.Push(message)) << i;
    EXPECT_FALSE(queue.Push(message));
}
