// HostEchoes: which values of the host's blocks the processor applies, for values the controller
// sent through the exchange and the host hands back later.
#include "wrapperlib/Processor/HostEchoes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Meridane::WrapperLib::HostEchoes;

namespace {

// One parameter: the values the controller sent, then the host's values in order, and which of
// them a block applies.
struct Case
{
    std::string mName;
    std::vector<float> mSent;
    std::vector<float> mHost;
    std::vector<bool> mApplied;
};

TEST(HostEchoesTest, EchoesAreLeftOutAndTheHostsOwnValuesApplied)
{
    const std::vector<Case> cases = {
        {"an echo", {0.3f}, {0.3f, 0.3f}, {false, true}},
        {"late echoes of older values",
         {0.1f, 0.2f, 0.3f},
         {0.1f, 0.2f, 0.3f},
         {false, false, false}},
        {"an echo the host coalesced to the last", {0.1f, 0.2f, 0.3f}, {0.3f, 0.1f}, {false, true}},
        {"the same value sent twice, handed back twice",
         {0.5f, 0.4f, 0.5f},
         {0.5f, 0.4f, 0.5f},
         {false, false, false}},
        {"the host's own value ends the wait",
         {0.1f, 0.2f},
         {0.7f, 0.1f, 0.2f},
         {true, true, true}},
        {"nothing sent", {}, {0.2f}, {true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        HostEchoes echoes;
        echoes.Resize(4);
        for (const float value : c.mSent)
            ASSERT_TRUE(echoes.Expect(2, value));
        echoes.TakeExpected();
        for (std::size_t i = 0; i < c.mHost.size(); ++i)
            EXPECT_EQ(echoes.IsNewHostValue(2, c.mHost[i], 100 + static_cast<int64_t>(i)),
                      c.mApplied[i])
                << "host value " << i;
        // Another parameter is not concerned.
        EXPECT_TRUE(echoes.IsNewHostValue(1, c.mSent.empty() ? 0.0f : c.mSent.front(), 1));
    }
}

TEST(HostEchoesTest, TheTimeOfTheLastAppliedHostValueAndTheOldestGivingWay)
{
    HostEchoes echoes;
    echoes.Resize(2);
    EXPECT_EQ(echoes.LastHostValueNs(0), 0);
    // An echo is no host value of its own: its time is not kept.
    echoes.Expect(0, 0.5f);
    echoes.TakeExpected();
    EXPECT_FALSE(echoes.IsNewHostValue(0, 0.5f, 10));
    EXPECT_EQ(echoes.LastHostValueNs(0), 0);
    EXPECT_TRUE(echoes.IsNewHostValue(0, 0.6f, 20));
    EXPECT_EQ(echoes.LastHostValueNs(0), 20);

    // More values than wait per parameter: the oldest give way, and their echoes are applied.
    for (uint32_t i = 0; i < HostEchoes::kPendingPerParam + 2; ++i)
        echoes.Expect(1, static_cast<float>(i));
    echoes.TakeExpected();
    EXPECT_TRUE(echoes.IsNewHostValue(1, 0.0f, 30));
    for (uint32_t i = 0; i < HostEchoes::kPendingPerParam + 2; ++i)
        echoes.Expect(1, static_cast<float>(i));
    echoes.TakeExpected();
    EXPECT_FALSE(echoes.IsNewHostValue(1, 2.0f, 40));
    EXPECT_FALSE(echoes.Expect(2, 0.1f)) << "out of range";
}

}  // namespace
