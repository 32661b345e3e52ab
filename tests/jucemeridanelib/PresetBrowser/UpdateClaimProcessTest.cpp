// The update claim between processes: each child is a separate instance of the library
// (PresetDatabaseClaimHelper) on the same database file as the test.

#include "jucemeridanelib/PresetBrowser/PresetBrowserModel.h"

#include "PresetDatabaseTestSupport.h"
#include "basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>

using Meridane::JuceMeridaneLib::PresetBrowserModel;
using Meridane::JuceMeridaneLib::PresetBrowserModelOptions;
using Meridane::JuceMeridaneLib::UpdateClaimResult;
using TarnixTest::ChildProcess;
using TarnixTest::QueryValue;

namespace {

// The cast drops fractions, so two calls a moment apart can differ by a whole second. The offsets
// in the crash test allow for that.
std::int64_t SystemNow()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// What a child printed about its claim.
struct ChildClaim
{
    // Tells a child that declined from one that printed no complete line, since mClaimed is false
    // in both cases.
    bool mValid = false;
    bool mClaimed = false;
    int mResult = -1;
    std::string mPreviousValue;
};

// Parses one line of four words: "claimed 1 0 -" gives mClaimed true, mResult 0 and mPreviousValue
// "-". The previous value must be a non-empty word, or the extraction fails and mValid stays
// false.
ChildClaim ReadClaim(ChildProcess& child)
{
    ChildClaim claim;
    std::istringstream line(child.ReadLineStartingWith("claimed "));
    std::string word;
    int claimed = 0;
    if (line >> word >> claimed >> claim.mResult >> claim.mPreviousValue)
        claim.mValid = true;
    claim.mClaimed = claimed == 1;
    return claim;
}

class UpdateClaimProcessTest : public ::testing::Test
{
protected:
    // An instance in this process whose clock runs `offset` seconds ahead of the system's.
    std::unique_ptr<PresetBrowserModel> MakeModel(std::int64_t offset = 0)
    {
        // The offset is captured by value and the system clock is read at each call, so the
        // shifted clock keeps running.
        PresetBrowserModelOptions options;
        options.mSqliteSearch = TarnixTest::SystemSqlite();
        options.mClock = [offset] { return SystemNow() + offset; };
        return std::make_unique<PresetBrowserModel>(mPath, options);
    }

    std::unique_ptr<ChildProcess> StartChild(const std::string& command)
    {
        auto child = std::make_unique<ChildProcess>(
            std::vector<std::string>{TARNIX_CLAIM_HELPER, mPath, command});
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(child->Started());
        return child;
    }

    // Joins value and timestamp as "1@" plus the seconds, so comparing two results detects a
    // change in either. The first two characters give the claim state alone.
    std::string ClaimRow(PresetBrowserModel& model)
    {
        return QueryValue(model.GetDatabase(),
                          "SELECT value || '@' || timestamp FROM Status WHERE name = 'DBUpdate'");
    }

    // Must stay declared before mPath, whose initializer uses it.
    TarnixTest::TempFolder mFolder;
    std::string mPath = mFolder / "Presets/db.db3";
};

}  // namespace

TEST_F(UpdateClaimProcessTest, AnInstanceDeclinesWhileAnotherProcessUpdatesAndTakesOverAfterward)
{
    auto updater = StartChild("hold");
    // Reading the child's line first ensures that it holds the claim before this process opens the
    // database.
    const ChildClaim first = ReadClaim(*updater);
    ASSERT_TRUE(first.mValid);
    EXPECT_TRUE(first.mClaimed);
    EXPECT_EQ(first.mPreviousValue, "-");  // a new library has no claim row

    auto model = MakeModel();
    const std::string held = ClaimRow(*model);
    EXPECT_EQ(held.substr(0, 2), "1@");
    const UpdateClaimResult declined = model->TryClaimUpdate();
    // Declining is not an error: the result is 0 as for a success, and only mClaimed tells them
    // apart.
    EXPECT_EQ(declined.mResult, 0);
    EXPECT_FALSE(declined.mClaimed);
    EXPECT_EQ(declined.mPreviousValue, "1");
    EXPECT_EQ(ClaimRow(*model), held);  // declining wrote nothing

    updater->WriteLine("release");
    // The child's answer and exit are awaited before the row is read, so the release is already
    // written.
    EXPECT_EQ(updater->ReadLineStartingWith("released"), "released");
    EXPECT_EQ(updater->Wait(), 0);
    EXPECT_EQ(ClaimRow(*model).substr(0, 2), "0@");

    // This claim is not released, which is why the "try" child below has to decline.
    const UpdateClaimResult taken = model->TryClaimUpdate();
    EXPECT_TRUE(taken.mClaimed);
    EXPECT_EQ(taken.mPreviousValue, "0");

    // Now the other process is the one that declines.
    auto late = StartChild("try");
    const ChildClaim other = ReadClaim(*late);
    EXPECT_TRUE(other.mValid);
    EXPECT_FALSE(other.mClaimed);
    EXPECT_EQ(other.mPreviousValue, "1");
    EXPECT_EQ(late->Wait(), 0);
    EXPECT_TRUE(model->HoldsUpdateClaim());
}

TEST_F(UpdateClaimProcessTest, InstancesStartingTogetherClaimOnce)
{
    // The returned instance is destroyed at the end of this statement, so this process takes no
    // part in the race.
    MakeModel();  // the tables exist before the race starts
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int i = 0; i < 4; ++i)
        children.push_back(StartChild("hold"));
    int claimed = 0;
    // All claims are read before any release is sent. A winner released earlier could let a slower
    // child claim as well, making the count 2.
    for (auto& child : children)
    {
        const ChildClaim claim = ReadClaim(*child);
        EXPECT_TRUE(claim.mValid);
        EXPECT_EQ(claim.mResult, 0);
        claimed += claim.mClaimed ? 1 : 0;
    }
    EXPECT_EQ(claimed, 1);
    for (auto& child : children)
        child->WriteLine("release");
    for (auto& child : children)
        EXPECT_EQ(child->Wait(), 0);

    auto model = MakeModel();
    EXPECT_EQ(ClaimRow(*model).substr(0, 2), "0@");
}

TEST_F(UpdateClaimProcessTest, ACrashedUpdatersClaimBlocksOthersFor120SecondsOnly)
{
    auto crashed = StartChild("crash");
    ASSERT_TRUE(ReadClaim(*crashed).mClaimed);
    EXPECT_EQ(crashed->Wait(), 0);

    // Offset clocks stand in for elapsed time, so the test need not wait two minutes. A declined
    // attempt must leave the timestamp alone: if the one at 119 renewed it, the claim would look 3
    // seconds old at 122 and still block.
    auto soon = MakeModel(60);
    EXPECT_FALSE(soon->TryClaimUpdate().mClaimed);
    auto atTheLimit = MakeModel(119);  // one second of slack for the clock ticking meanwhile
    EXPECT_FALSE(atTheLimit->TryClaimUpdate().mClaimed);

    // The claim is now at least 122 seconds old, past the limit. The previous value is still "1"
    // because the crashed child never released it.
    auto later = MakeModel(122);
    const UpdateClaimResult takeover = later->TryClaimUpdate();
    EXPECT_TRUE(takeover.mClaimed);
    EXPECT_EQ(takeover.mPreviousValue, "1");
}
