// The single-producer single-consumer ring and the byte pool beside it: capacity, order across
// the wrap, marks for dropping what was queued before a point, and a producer and a consumer
// thread exchanging many elements.

#include "basictools/lockfree/SpscBytePool.h"
#include "basictools/lockfree/SpscRing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

using Meridane::LockFree::SpscBytePool;
using Meridane::LockFree::SpscRing;

TEST(SpscRing, TakesItsCapacityAndOneMoreAfterAPop)
{
    SpscRing<int, 4> ring;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(ring.Push(i));
    EXPECT_TRUE(ring.IsFull());
    EXPECT_FALSE(ring.Push(99));
    int value = -1;
    ASSERT_TRUE(ring.Pop(value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(ring.Push(4));
    EXPECT_FALSE(ring.Push(5));
    for (int expected = 1; expected <= 4; ++expected)
    {
        ASSERT_TRUE(ring.Pop(value));
        EXPECT_EQ(value, expected);
    }
    EXPECT_FALSE(ring.Pop(value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(ring.IsEmpty());
}

TEST(SpscRing, KeepsOrderAcrossManyWraps)
{
    SpscRing<int, 3> ring;
    int next = 0;
    int expected = 0;
    for (int round = 0; round < 50; ++round)
    {
        const int pushes = 1 + round % 3;
        for (int i = 0; i < pushes; ++i)
            ASSERT_TRUE(ring.Push(next++));
        EXPECT_EQ(ring.GetSize(), static_cast<std::size_t>(pushes));
        int value = 0;
        while (ring.Pop(value))
            EXPECT_EQ(value, expected++);
    }
    EXPECT_EQ(expected, next);
}

TEST(SpscRing, MarksCountWhatWasQueuedBeforeThem)
{
    SpscRing<int, 4> ring;
    int value = 0;
    // Wrap the indices first.
    for (int i = 0; i < 3; ++i)
    {
        ring.Push(i);
        ring.Pop(value);
    }
    ring.Push(10);
    ring.Push(11);
    const uint64_t mark = ring.GetWriteMark();
    ring.Push(12);
    EXPECT_EQ(ring.CountUpTo(mark), 2u);
    ring.Pop(value);
    EXPECT_EQ(ring.CountUpTo(mark), 1u);
    ring.Pop(value);
    EXPECT_EQ(ring.CountUpTo(mark), 0u);
    // Once the consumer is past the mark, nothing is counted any more.
    ring.Pop(value);
    EXPECT_EQ(value, 12);
    ring.Push(13);
    ring.Push(14);
    EXPECT_EQ(ring.CountUpTo(mark), 0u);
    EXPECT_EQ(ring.CountUpTo(99), 0u);
}

TEST(SpscRing, ProducerAndConsumerThreadsExchangeEveryElementInOrder)
{
    constexpr int kCount = 200000;
    auto ring = std::make_unique<SpscRing<int, 64>>();
    std::thread producer([&] {
        for (int i = 0; i < kCount;)
            if (ring->Push(i))
                ++i;
            else
                std::this_thread::yield();
    });
    int expected = 0;
    while (expected < kCount)
    {
        int value = 0;
        if (ring->Pop(value))
        {
            ASSERT_EQ(value, expected);
            ++expected;
        }
        else
        {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(ring->IsEmpty());
}

TEST(SpscBytePool, GivesBlocksInOrderAndTakesThemBack)
{
    SpscBytePool<16> pool;
    uint8_t* a = pool.Allocate(6);
    uint8_t* b = pool.Allocate(6);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(b, a + 6);
    EXPECT_EQ(pool.Allocate(5), nullptr);  // 4 bytes left at the end, the front is in use
    EXPECT_EQ(pool.Allocate(0), nullptr);
    EXPECT_EQ(pool.Allocate(16), nullptr);

    // Giving back a skips the tail: the next block starts at the front.
    pool.ReleaseThrough(a, 6);
    uint8_t* c = pool.Allocate(5);
    EXPECT_EQ(c, a);
    EXPECT_EQ(pool.Allocate(1), nullptr);  // one byte always stays free before the reader
    // Giving back c also gives back b, taken before it.
    pool.ReleaseThrough(c, 5);
    EXPECT_NE(pool.Allocate(10), nullptr);
    EXPECT_TRUE(pool.Owns(c));
    EXPECT_FALSE(pool.Owns(&pool));
}

TEST(SpscBytePool, ProducerAndConsumerThreadsKeepEveryBlockIntact)
{
    struct Record
    {
        uint8_t* mData;
        std::size_t mSize;
    };
    constexpr int kCount = 50000;
    auto pool = std::make_unique<SpscBytePool<1024>>();
    auto ring = std::make_unique<SpscRing<Record, 32>>();
    std::thread producer([&] {
        for (int i = 0; i < kCount;)
        {
            const std::size_t size = 1 + static_cast<std::size_t>(i % 97);
            uint8_t* block = ring->IsFull() ? nullptr : pool->Allocate(size);
            if (block == nullptr)
            {
                std::this_thread::yield();
                continue;
            }
            std::memset(block, i & 0xFF, size);
            ring->Push(Record{block, size});
            ++i;
        }
    });
    for (int i = 0; i < kCount;)
    {
        Record record{};
        if (!ring->Pop(record))
        {
            std::this_thread::yield();
            continue;
        }
        ASSERT_EQ(record.mSize, 1 + static_cast<std::size_t>(i % 97));
        for (std::size_t b = 0; b < record.mSize; ++b)
            ASSERT_EQ(record.mData[b], i & 0xFF) << i;
        pool->ReleaseThrough(record.mData, record.mSize);
        ++i;
    }
    producer.join();
}
