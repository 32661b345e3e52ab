/*
 * Checks the count of log users that decides how long the log lives: the first FirstCtor applies
 * log.conf, a further one only adds a user, and the LastDtor that brings the count to 0 destroys
 * the log. Two environment variables point the application-data and desktop folders into a
 * temporary folder, where a test places the configuration and finds the redirected output. SetUp
 * requires a count of 0, and each test releases the users it adds.
 */
#include "basictools/log/CLog.h"

#include "LogTestSupport.h"
#include "basictools/resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>

using Meridane::CLog;
using Meridane::CSingleton;
using Meridane::FirstCtorLastDtor;
using TarnixTest::CountOf;
using TarnixTest::CoutCapture;
using TarnixTest::ReadFile;
using TarnixTest::WriteFile;

namespace {

// The log users of a module, with "log.conf" in the product's folder under a temporary
// application-data folder.
class FirstCtorLastDtorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TarnixTest::ResetFoundationSingletons();
        ASSERT_EQ(FirstCtorLastDtor::GetId(), 0);
        // The configuration folder is named after the module this code runs in, so the name is
        // worked out at run time; under a fixed name the log would not find the file.
        const std::string product = Meridane::RemoveExtension(
            Meridane::RemoveLibPrefix(Meridane::GetFileName(Meridane::GetDyLibFullPath())));
        mConf = mFolder / ("data/Meridane/" + product + "/log.conf");
    }
    void TearDown() override { TarnixTest::ResetFoundationSingletons(); }

    std::string DesktopFile() const
    {
        // Takes the first entry, as the test expects a single output file. An empty folder gives
        // an empty path; a missing one makes the iterator throw.
        for (const auto& entry : std::filesystem::directory_iterator(mFolder / "Desktop"))
            return entry.path().string();
        return {};
    }

    // Declared first because the members below are built from it; they are also destroyed before
    // it.
    TarnixTest::TempFolder mFolder;
    TarnixTest::ScopedEnv mData{Meridane::kProgramDataDirEnv, mFolder / "data"};
    TarnixTest::ScopedEnv mDesktop{Meridane::kDesktopDirEnv, mFolder / "Desktop"};
    std::string mConf;
};

}  // namespace

TEST_F(FirstCtorLastDtorTest, FirstUserAppliesTheConfigurationAndLastUserDestroysTheLog)
{
    std::filesystem::create_directories(mFolder / "Desktop");
    WriteFile(mConf, "gui debug\nOutputFile log.txt\n");
    CoutCapture capture;

    FirstCtorLastDtor::FirstCtor();
    // Read once per first user: a changed file has no effect on the second.
    WriteFile(mConf, "gui error\n");
    FirstCtorLastDtor::FirstCtor();
    EXPECT_EQ(FirstCtorLastDtor::GetId(), 2);
    CLog* log = CSingleton<CLog>::GetInstance();
    log->Log("gui", 0, "while two users live");

    // One of two users going (even one that stopped the flush thread itself) leaves the log
    // configured and its flush thread running.
    log->StopThread();
    FirstCtorLastDtor::LastDtor("Last Destructor BaseProcessor");
    int threshold = -1;
    ASSERT_TRUE(CSingleton<CLog>::GetInstance()->FindThreshold("gui", threshold));
    // 0 comes from the first file; the rewritten one would have given 4.
    EXPECT_EQ(threshold, 0);
    log->Log("gui", 0, "one user left");

    FirstCtorLastDtor::LastDtor("Last Destructor BaseController");
    EXPECT_EQ(FirstCtorLastDtor::GetId(), 0);
    // The redirection must end with the log, so this line belongs in the capture and not in the
    // file.
    std::cout << "after the last user" << std::endl;

    const std::string file = ReadFile(DesktopFile());
    const char* const inOrder[] = {
        "#### Stdout redirected to file ",
        "FirstCtor 1\n",
        "FirstCtor 2\n",
        "| gui             | debug  | while two users live\n",
        "LOG - STOP THREAD asked ",
        "Last Destructor BaseProcessor 1\n",
        "LOG - START THREAD ",
        "| gui             | debug  | one user left\n",
        "Last Destructor BaseController 0\n KILL\n",
        "LOG - STOP THREAD asked ",
        "#### Log engine destruction.\n",
    };
    std::string::size_type at = 0;
    for (const char* text : inOrder)
    {
        const std::string::size_type found = file.find(text, at);
        ASSERT_NE(found, std::string::npos) << text << "\n---\n" << file;
        // The next search starts behind this hit, which enforces the order and makes the second
        // "STOP THREAD" entry match a second stop.
        at = found + 1;
    }
    EXPECT_EQ(CountOf(file, "## Config File : "), 0);  // printed before the redirection
    // Exactly one such line shows that the second user did not load the file again.
    EXPECT_EQ(CountOf(capture.Text(), "## Config File : " + mConf + "\n"), 1);
    EXPECT_NE(capture.Text().find("after the last user\n"), std::string::npos);
    EXPECT_EQ(file.find("after the last user"), std::string::npos);
}

TEST_F(FirstCtorLastDtorTest, WithoutConfigurationTheDefaultsStay)
{
    CoutCapture capture;
    FirstCtorLastDtor::FirstCtor();
    const std::string text = capture.Text();
    // Running without "log.conf" is the usual case: its absence is no warning.
    EXPECT_EQ(text.find("[CONF] File not found on "), std::string::npos) << text;
    EXPECT_EQ(text.find("## Config File"), std::string::npos);
    EXPECT_NE(text.find("FirstCtor 1\n"), std::string::npos);
    // Level 2 is below the default threshold 3.
    EXPECT_FALSE(CSingleton<CLog>::GetInstance()->IsEnabled("gui", 2));
    FirstCtorLastDtor::LastDtor("LastDtor Standalone");
    // Matched as one piece: the stop of the flush thread must directly follow the "KILL" of the
    // last release.
    EXPECT_NE(capture.Text().find("LastDtor Standalone 0\n KILL\nLOG - STOP THREAD asked "),
              std::string::npos)
        << capture.Text();
}

TEST_F(FirstCtorLastDtorTest, ReleaseWithoutUserIsReportedAndIgnored)
{
    CoutCapture capture;
    FirstCtorLastDtor::LastDtor("Last Destructor BaseController");
    EXPECT_EQ(FirstCtorLastDtor::GetId(), 0);
    EXPECT_NE(capture.Text().find(
                  "Last Destructor BaseController 0 : no live log user to release\n"),
              std::string::npos);
    // "KILL" goes with destroying the log, which a release without a user must not do.
    EXPECT_EQ(capture.Text().find("KILL"), std::string::npos);

    // The count still works normally afterwards.
    FirstCtorLastDtor::FirstCtor();
    // 1, not 0: the ignored release did not take the count below zero.
    EXPECT_EQ(FirstCtorLastDtor::GetId(), 1);
    FirstCtorLastDtor::LastDtor("LastDtor Standalone");
    EXPECT_EQ(FirstCtorLastDtor::GetId(), 0);
}
