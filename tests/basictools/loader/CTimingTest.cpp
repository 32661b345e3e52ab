/*
 * Checks that a CTiming object logs its name, elapsed time and unit when its scope ends, whether
 * normally or through an exception. The fixture loads a log configuration from a temporary folder,
 * and the test searches the captured output.
 */
#include "basictools/loader/CTiming.h"

#include "basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

using Meridane::CLog;
using Meridane::CSingleton;
using Meridane::CTiming;
using TarnixTest::CoutCapture;

namespace {

class CTimingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TarnixTest::ResetFoundationSingletons();
        TarnixTest::WriteFile(mFolder / "log.conf", "timing notice\n");
        CSingleton<CLog>::GetInstance()->LoadConfigFile(mFolder / "log.conf");
    }
    void TearDown() override { TarnixTest::ResetFoundationSingletons(); }

    TarnixTest::TempFolder mFolder;
};

}  // namespace

TEST_F(CTimingTest, LogsNameElapsedAndUnitWhenItsScopeEnds)
{
    // Has to be in place before the timers end, since each line is written as its timer is
    // destroyed.
    CoutCapture out;
    {
        CTiming timer("Load", true);
        EXPECT_EQ(timer.GetUnitName(), "ms");
        EXPECT_GE(timer.GetElapsed(), 0);
    }
    {
        CTiming timer("Params Vst : Read", false);
        EXPECT_EQ(timer.GetUnitName(), "micros");
    }
    try
    {
        // With the flag left out the unit is ms. The throw ends the scope, so the line must be
        // written during unwinding.
        CTiming timer("Unwound");
        throw std::runtime_error("stop");
    }
    catch (const std::runtime_error&)
    {
    }
    const std::string text = out.Text();
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\| timing +\| notice \| Load : \d+ ms\n)")))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\| Params Vst : Read : \d+ micros\n)")))
        << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\| Unwound : \d+ ms\n)"))) << text;
}
