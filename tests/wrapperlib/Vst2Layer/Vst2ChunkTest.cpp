// The VST2 state block: both states round-trip, empty states included, and every malformed
// block is refused with nothing kept.
#include "wrapperlib/Vst2Layer/Vst2Chunk.h"

#include <gtest/gtest.h>

using Vst2::Vst2Chunk;

TEST(Vst2Chunk, BothStatesRoundTrip)
{
    // The pairs cover both states filled, only the controller's empty, and both empty.
    for (const auto& pair : {std::make_pair(std::string("component"), std::string("controller")),
                             std::make_pair(std::string("x"), std::string()),
                             std::make_pair(std::string(), std::string())})
    {
        Vst2Chunk chunk;
        chunk.mComponentState.assign(pair.first.begin(), pair.first.end());
        chunk.mControllerState.assign(pair.second.begin(), pair.second.end());
        const std::vector<char> block = chunk.Write();
        // Four tag bytes, four version bytes, then each state behind its own eight-byte size.
        // "component" and "controller" give 24 + 9 + 10 = 43 bytes, two empty states 24.
        ASSERT_EQ(block.size(), 4 + 4 + 8 + pair.first.size() + 8 + pair.second.size());
        Vst2Chunk read;
        ASSERT_TRUE(read.Read(block.data(), block.size()));
        EXPECT_EQ(read.mComponentState, chunk.mComponentState);
        EXPECT_EQ(read.mControllerState, chunk.mControllerState);
    }
}

TEST(Vst2Chunk, MalformedBlocksAreRefused)
{
    Vst2Chunk chunk;
    chunk.mComponentState = {'a', 'b'};
    chunk.mControllerState = {'c'};
    const std::vector<char> good = chunk.Write();

    std::vector<std::vector<char>> cases;
    // The good block is 24 + 2 + 1 = 27 bytes, so this adds the 27 prefixes of length 0 to 26.
    for (size_t cut = 0; cut < good.size(); ++cut)
        cases.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
    cases.push_back(good);
    cases.back().push_back('!');
    cases.push_back(good);
    cases.back()[4] = 2;  // layout version
    cases.push_back(good);
    // Byte 15 ends the size field that starts at byte 8, so its top bit makes the size far larger
    // than the block.
    cases.back()[15] = static_cast<char>(0x80);  // a component size near 2^64
    for (const std::vector<char>& block : cases)
    {
        Vst2Chunk read;
        // Old content shows that a refused read clears the component state and does not merely
        // leave it alone.
        read.mComponentState = {'o', 'l', 'd'};
        EXPECT_FALSE(read.Read(block.data(), block.size())) << block.size();
        EXPECT_TRUE(read.mComponentState.empty());
        EXPECT_TRUE(read.mControllerState.empty());
    }
    Vst2Chunk read;
    EXPECT_FALSE(read.Read(nullptr, 10));
}
