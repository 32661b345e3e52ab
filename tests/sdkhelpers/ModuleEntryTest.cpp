// The Linux module entry's count: the first entry keeps the handle and runs the init hook,
// the balancing exit runs the deinit hook, a failed init leaves nothing counted, and an exit
// without an entry is refused.
#include "sdkhelpers/ModuleEntry.h"

#include <gtest/gtest.h>

using namespace Steinberg;

namespace {

int gInits = 0;
int gDeinits = 0;
bool gInitResult = true;

bool CountInit()
{
    ++gInits;
    return gInitResult;
}

bool CountDeinit()
{
    ++gDeinits;
    return true;
}

class ModuleEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gInits = 0;
        gDeinits = 0;
        gInitResult = true;
        ASSERT_EQ(GetModuleEntryCount(), 0);
    }
};

}  // namespace

TEST_F(ModuleEntryTest, EntriesAreCountedAndTheHooksRunAtTheEnds)
{
    int handle = 0;
    EXPECT_TRUE(EnterModule(&handle, &CountInit));
    EXPECT_TRUE(EnterModule(&handle, &CountInit));
    EXPECT_EQ(gInits, 1);
    EXPECT_EQ(GetModuleHandle(), &handle);
    EXPECT_EQ(GetModuleEntryCount(), 2);

    EXPECT_TRUE(ExitModule(&CountDeinit));
    EXPECT_EQ(gDeinits, 0);
    EXPECT_EQ(GetModuleHandle(), &handle) << "the handle stays while an entry is outstanding";
    EXPECT_TRUE(ExitModule(&CountDeinit));
    EXPECT_EQ(gDeinits, 1);
    EXPECT_EQ(GetModuleHandle(), nullptr);

    EXPECT_FALSE(ExitModule(&CountDeinit)) << "an exit without an entry";
    EXPECT_EQ(gDeinits, 1);

    // A module can be entered again after it was left.
    EXPECT_TRUE(EnterModule(&handle, nullptr));
    EXPECT_TRUE(ExitModule(nullptr));
}

TEST_F(ModuleEntryTest, AFailedInitCountsNothing)
{
    int handle = 0;
    gInitResult = false;
    EXPECT_FALSE(EnterModule(&handle, &CountInit));
    EXPECT_EQ(GetModuleEntryCount(), 0);
    EXPECT_EQ(GetModuleHandle(), nullptr);
    EXPECT_FALSE(ExitModule(&CountDeinit));
    EXPECT_EQ(gDeinits, 0);
}
