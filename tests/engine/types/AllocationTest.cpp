// The engine's zeroed buffers: long ones take no resident memory until written, also when a
// buffer of the same size was freed just before (a sample-rate change frees the old lines and
// asks for new ones).

#include "engine/types/Allocation.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstddef>
#include <fstream>

using namespace TarnixEngine;

namespace {

// This process's resident memory in bytes.
std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

TEST(EngineAllocation, LongZeroedBuffersTakeNoMemoryUntilWrittenEvenWhenRecycled)
{
    constexpr std::size_t kCount = 1024 * 1024;  // 4 MB of floats
    for (int round = 0; round < 3; ++round)
    {
        const std::size_t before = ResidentBytes();
        ZeroedArray<float> buffer = AllocateZeroedArray<float>(kCount);
        ASSERT_TRUE(buffer);
        EXPECT_LT(ResidentBytes(), before + 1024 * 1024) << "round " << round;
        EXPECT_EQ(0.0f, buffer[0]);
        EXPECT_EQ(0.0f, buffer[kCount / 2]);
        EXPECT_EQ(0.0f, buffer[kCount - 1]);
        buffer[kCount - 1] = 1.0f;
        EXPECT_EQ(1.0f, buffer[kCount - 1]);
    }
    // Short buffers too are zeroed.
    ZeroedArray<double> small = AllocateZeroedArray<double>(100);
    ASSERT_TRUE(small);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(0.0, small[i]);
}
