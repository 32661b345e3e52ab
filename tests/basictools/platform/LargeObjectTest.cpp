// A large object in its own mapping: made in zeroed memory on a 2 MB boundary, written where its
// constructor writes, destroyed with its holder.

#include "basictools/platform/LargeObject.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

using Meridane::LargeObject;

namespace {

int sLiving = 0;

struct Block
{
    static constexpr std::size_t kWritten = 3 * 1024 * 1024;
    Block()
    {
        ++sLiving;
        for (std::size_t i = 0; i < kWritten; i += 4096)
            mWritten[i] = 1;
    }
    ~Block() { --sLiving; }
    unsigned char mWritten[kWritten];
    unsigned char mLeft[2 * 1024 * 1024 + 100];
};

}  // namespace

TEST(LargeObject, HoldsOneObjectInZeroedMemoryOnAHugePageBoundary)
{
    for (const std::size_t written : {std::size_t{0}, Block::kWritten, sizeof(Block) * 2})
    {
        {
            LargeObject<Block> block(written);
            EXPECT_EQ(1, sLiving);
            EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(block.get()) %
                              LargeObject<Block>::kHugePageBytes);
            EXPECT_EQ(1, block->mWritten[0]);
            EXPECT_EQ(0, block->mWritten[1]);
            EXPECT_EQ(0, (*block).mLeft[sizeof(Block::mLeft) - 1]);
            block->mLeft[sizeof(Block::mLeft) - 1] = 7;
            EXPECT_EQ(7, block->mLeft[sizeof(Block::mLeft) - 1]);
        }
        EXPECT_EQ(0, sLiving) << written;
    }
}
