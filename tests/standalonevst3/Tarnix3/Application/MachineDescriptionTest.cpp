// What the application object logs at start-up: the machine description, every piece in its
// order, the blank line after the processor speed and the blank line at the end; and the search
// for "log.conf", whose miss is a warning naming the folders tried.
#include "standalonevst3/Tarnix3/Application/StandaloneVST3Application.h"

#include "basictools/LogTestSupport.h"

#include "basictools/log/CLog.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using Meridane::Standalone::StandaloneVST3Application;

TEST(MachineDescription, NamesEveryPieceInItsOrder)
{
    const std::string text = StandaloneVST3Application::DescribeMachine().toStdString();
    const std::string yesNo = "(yes|no)";
    const std::string path = "/[^\n]*";
    const std::regex expected(
        "Time and date: [^\n]+\nOperating system: [^\n]+\nCPU vendor: [^\n]*\n"
        "CPU speed: [0-9]+MHz\n\nNumber of CPUs: [1-9][0-9]*\nCPU has MMX: " +
        yesNo + "\nCPU has SSE: " + yesNo + "\nCPU has SSE2: " + yesNo + "\nCPU has 3DNOW: " +
        yesNo + "\nMemory size: [1-9][0-9]*MB\nCurrent executable file: " + path +
        "\nCurrent application file: " + path + "\nUser home directory: " + path +
        "\nUser documents directory: " + path + "\nUser application data directory: " + path +
        "\nCommon application data directory: " + path + "\nTemp directory: " + path + "\n\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
    // 12-hour clock with seconds: "... 3:04:05pm" or "... 3:04:05 pm".
    EXPECT_TRUE(
        std::regex_search(text,
                          std::regex("Time and date: [^\n]*[0-9]+:[0-9]{2}:[0-9]{2} ?[ap]m\n")))
        << text;
}

TEST(LogConfiguration, AMissingLogConfIsAWarningThatNamesTheFoldersTried)
{
    using Meridane::CLog;
    struct Lines : CLog::Output
    {
        void OnLogLine(const std::string& inLine) override { mText += inLine; }
        std::string mText;
    };
    TarnixTest::TempFolder folder;
    TarnixTest::ScopedEnv data("TARNIX_DATA_DIR", folder.Path());
    Lines lines;
    std::string found = "unset";
    {
        CLog::ScopedOutput registration(lines);
        found = StandaloneVST3Application::ApplyLogConfiguration();
    }
    EXPECT_EQ(found, "");
    EXPECT_TRUE(std::regex_search(
        lines.mText,
        std::regex(
            "\\| description +\\| warning \\| \\[CONF\\] File not found on /[^\n]*/log\\.conf\n")))
        << lines.mText;
}
