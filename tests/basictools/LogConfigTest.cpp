/*
 * Feeds small configuration texts to the log and checks the category thresholds, the messages and
 * the place where lines end up. A typical test writes log.conf into a temporary folder, loads it
 * into the CLog singleton and reads back the thresholds, the captured std::cout or the output
 * file. The singleton, the environment variables and the module's output choice outlive a test
 * body, so the fixture and small scoped objects put them back.
 */
#include "basictools/log/CLog.h"
#include "basictools/log/ModuleLogName.h"

#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>

using Meridane::CLog;
using Meridane::CSingleton;
using TarnixTest::CountOf;
using TarnixTest::CoutCapture;
using TarnixTest::ReadFile;
using TarnixTest::WriteFile;

namespace {

// Destroys the singletons on both sides of a test, so that settings and an open output file do not
// carry over. GoogleTest builds the members before SetUp and destroys them after TearDown, so the
// log goes while its folder and the Desktop variable are still in place.
class LogConfigTest : public ::testing::Test
{
protected:
    void SetUp() override { TarnixTest::ResetFoundationSingletons(); }
    void TearDown() override { TarnixTest::ResetFoundationSingletons(); }

    std::string ConfPath() const { return mFolder / "log.conf"; }

    TarnixTest::TempFolder mFolder;
    // Has to stay below mFolder: members are initialised in declaration order, and this value is
    // made from the folder's path.
    TarnixTest::ScopedEnv mDesktop{Meridane::kDesktopDirEnv, mFolder / "Desktop"};
};

}  // namespace

TEST_F(LogConfigTest, SettingsGiveThresholdsAndPrintWhatTheyRead)
{
    struct Case
    {
        std::string file;
        std::map<std::string, int> thresholds;
        std::vector<std::string> printed;
    };
    // Levels run debug 0, info 1, notice 2, warning 3, error 4, except 5; an unknown word such as
    // Debug gives 4. DebugAllFlag affects just the lines after it, so midi error becomes 0 below
    // the flag but stays 4 above it. The first line for a category wins: warning then debug leaves
    // 3, though the second line is still printed. A comment must start in the first column, since
    // an indented // is taken as a category name.
    const Case cases[] = {
        {"gui debug\n", {{"gui", 0}}, {"## Category : gui          level : debug\n"}},
        {"DebugAllFlag 1\nmidi error\n", {{"midi", 0}}, {"## DebugAllFlag : 1\n"}},
        {"midi error\nDebugAllFlag 1\n", {{"midi", 4}}, {}},
        {"midi warning\nmidi debug\n",
         {{"midi", 3}},
         {"## Category : midi         level : debug\n"}},
        {"gui Debug\n", {{"gui", 4}}, {"Log level Debug not existing.\n"}},
        {"   // x\n", {{"//", 4}}, {"Log level x not existing.\n"}},
        {"// comment\n\n \t \nbad line here\nsolo\ngui info\n",
         {{"gui", 1}},
         {"## WARNING : this line is ignored as not well-formed bad line here\n",
          "## WARNING : this line is ignored as not well-formed solo\n"}},
        {"\t gui \t notice \r\ndsp except", {{"gui", 2}, {"dsp", 5}}, {}},
        {"DebugAllFlag x\ndsp info\nDebugAllFlag 99999999999\nfx debug\n",
         {{"dsp", 1}, {"fx", 0}},
         {}},
        // Only the first 255 characters of a line count; the rest of it is dropped.
        {std::string(300, 'a') + " debug\ngui info\n",
         {{"gui", 1}},
         {"## WARNING : this line is ignored as not well-formed " + std::string(255, 'a') + "\n"}},
    };
    // The cases share one log instance, so each load must also replace the thresholds of the case
    // before: midi goes from 0 to 4 and then to 3.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        WriteFile(ConfPath(), c.file);
        CLog* log = CSingleton<CLog>::GetInstance();
        CoutCapture capture;
        log->LoadConfigFile(ConfPath());
        for (const auto& [category, expected] : c.thresholds)
        {
            int threshold = -1;
            EXPECT_TRUE(log->FindThreshold(category, threshold)) << category;
            EXPECT_EQ(threshold, expected) << category;
        }
        int threshold = 0;
        EXPECT_FALSE(log->FindThreshold("never_named", threshold));
        for (const std::string& text : c.printed)
            EXPECT_NE(capture.Text().find(text), std::string::npos) << capture.Text();
        EXPECT_NE(capture.Text().find("## Final Output File : \n#### Output file not open ()\n"),
                  std::string::npos);
    }
}

// Asking IsEnabled about a category is what enters it here. Loading then drops zeta, which the
// file does not name, while gui takes the level from the file.
TEST_F(LogConfigTest, ApplyingForgetsCategoriesEnteredBefore)
{
    WriteFile(ConfPath(), "gui debug\n");
    CLog* log = CSingleton<CLog>::GetInstance();
    CoutCapture capture;
    log->IsEnabled("zeta", 0);
    log->IsEnabled("gui", 0);
    log->LoadConfigFile(ConfPath());
    int threshold = -1;
    EXPECT_FALSE(log->FindThreshold("zeta", threshold));
    ASSERT_TRUE(log->FindThreshold("gui", threshold));
    EXPECT_EQ(threshold, 0);
}

// The log writes its output file itself: std::cout is left to the rest of the process.
TEST_F(LogConfigTest, OutputFileReceivesTheLogWhileStandardOutputStaysWhereItWas)
{
    const std::string output = mFolder / "logs/out.txt";
    WriteFile(output, "old content that must go\n");
    // ExtendedFilename 0 keeps the time suffix off, so the file can be read back under exactly
    // this path.
    WriteFile(ConfPath(), "OutputFile " + output + "\nExtendedFilename 0\ngui debug\n");
    CoutCapture capture;
    // Taken after the capture is installed, so the comparison below is with the capture's buffer
    // and not the real console's.
    std::streambuf* const consoleBuffer = std::cout.rdbuf();
    CLog* log = CSingleton<CLog>::GetInstance();
    log->LoadConfigFile(ConfPath());
    EXPECT_EQ(std::cout.rdbuf(), consoleBuffer);
    log->Log("gui", 0, "into the file");
    std::cout << "any other output" << std::endl;
    // Destruction writes the closing line that is checked below, so it has to come before the file
    // is read.
    CSingleton<CLog>::DestroyInstance();

    const std::string file = ReadFile(output);
    EXPECT_EQ(file.rfind("#### Stdout redirected to file " + output + "\n", 0), 0u) << file;
    EXPECT_NE(file.find("| gui             | debug  | into the file\n"), std::string::npos);
    EXPECT_NE(file.find("#### Log engine destruction.\n"), std::string::npos);
    EXPECT_EQ(file.find("old content"), std::string::npos);
    EXPECT_EQ(file.find("any other output"), std::string::npos);

    const std::string console = capture.Text();
    EXPECT_NE(console.find("## Final Output File : " + output + "\n"), std::string::npos);
    EXPECT_EQ(console.find("into the file"), std::string::npos);
    EXPECT_NE(console.find("any other output\n"), std::string::npos);
}

// Where lines go: a program's console by default; a plug-in's own file in the user's data
// folder; TARNIX_LOG_OUTPUT and "Console" in "log.conf" choose again.
TEST_F(LogConfigTest, TheModuleEnvironmentAndConfigurationChooseTheOutput)
{
    TarnixTest::ScopedEnv data(Meridane::kProgramDataDirEnv, mFolder / "data");
    TarnixTest::ScopedEnv unset(Meridane::kLogOutputEnv, std::nullopt);
    // SetModuleOutput acts on the class and the fixture only destroys instances, so this object
    // puts the console back, even when an ASSERT leaves the test early.
    struct ModuleOutputReset
    {
        ~ModuleOutputReset() { CLog::SetModuleOutput(CLog::ModuleOutput::kConsole); }
    } reset;
    const std::string own = CLog::GetModuleLogFilePath();
    ASSERT_EQ(own.rfind(mFolder / "data/Meridane/", 0), 0u) << own;
    ASSERT_EQ(own.substr(own.size() - 4), ".log");

    CoutCapture capture;
    CLog::SetModuleOutput(CLog::ModuleOutput::kOwnFile);
    CLog* log = CSingleton<CLog>::GetInstance();
    log->Log("gui", 3, "to the own file");
    EXPECT_EQ(capture.Text(), "");
    EXPECT_NE(ReadFile(own).find("to the own file"), std::string::npos);

    {
        // The variable outranks the kOwnFile choice, but the running log takes it up at the next
        // load, hence the reload inside this scope.
        TarnixTest::ScopedEnv console(Meridane::kLogOutputEnv, std::string("console"));
        log->LoadConfigFile("");  // back to the default output, as the environment says
        log->Log("gui", 3, "to the console");
        EXPECT_NE(capture.Text().find("to the console"), std::string::npos);
        EXPECT_EQ(ReadFile(own).find("to the console"), std::string::npos);
    }
    const std::string named = mFolder / "named.log";
    {
        TarnixTest::ScopedEnv file(Meridane::kLogOutputEnv, named);
        log->LoadConfigFile("");
        log->Log("gui", 3, "to the named file");
        EXPECT_NE(ReadFile(named).find("to the named file"), std::string::npos);
    }
    // The variable is unset again by now, so the own file is back in use, and Console 1 adds the
    // console to it instead of replacing it.
    WriteFile(ConfPath(), "Console 1\n");
    capture.Clear();
    log->LoadConfigFile(ConfPath());
    log->Log("gui", 3, "to both");
    EXPECT_NE(ReadFile(own).find("## Console : 1\n"), std::string::npos);
    EXPECT_NE(capture.Text().find("to both"), std::string::npos);
    EXPECT_NE(ReadFile(own).find("to both"), std::string::npos);
}

// A program that shares the product's folder with the plug-in writes a file of its own name
// there, never into the plug-in's.
TEST_F(LogConfigTest, AProgramsOwnFileHasTheNameItChose)
{
    TarnixTest::ScopedEnv data(Meridane::kProgramDataDirEnv, mFolder / "data");
    TarnixTest::ScopedEnv unset(Meridane::kLogOutputEnv, std::nullopt);
    struct Reset
    {
        ~Reset()
        {
            Meridane::SetModuleLogName("");
            CLog::SetModuleOutput(CLog::ModuleOutput::kConsole);
        }
    } reset;
    const std::string product = CLog::GetModuleLogFilePath();
    CLog::SetModuleOutput(CLog::ModuleOutput::kOwnFile);
    CLog* log = CSingleton<CLog>::GetInstance();
    // Set after the output choice and the instance on purpose: a path fixed when the log was
    // created would still carry the product's name.
    Meridane::SetModuleLogName("Program-standalone");
    const std::string own = CLog::GetModuleLogFilePath();
    EXPECT_EQ(own, product.substr(0, product.rfind('/') + 1) + "Program-standalone.log");
    log->Log("gui", 3, "to the program's file");
    EXPECT_NE(ReadFile(own).find("to the program's file"), std::string::npos);
    EXPECT_EQ(ReadFile(product).find("to the program's file"), std::string::npos);
}

TEST_F(LogConfigTest, BareOutputNameLandsOnTheDesktopWithTheTimeSuffix)
{
    std::filesystem::create_directories(mFolder / "Desktop");
    // The name has no folder, so it is placed in the Desktop folder, and without an
    // ExtendedFilename line the time suffix is added.
    WriteFile(ConfPath(), "OutputFile out.txt\n");
    CoutCapture capture;
    CSingleton<CLog>::GetInstance()->LoadConfigFile(ConfPath());
    CSingleton<CLog>::DestroyInstance();

    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(mFolder / "Desktop"))
        names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // The day may start with an underscore because ctime pads a single digit with a space, as in
    // out.txt_2016_Jun__3_14-05-09.
    EXPECT_TRUE(
        std::regex_match(names[0],
                         std::regex(R"(out\.txt_\d{4}_[A-Z][a-z]{2}_[_\d]\d_\d\d-\d\d-\d\d)")))
        << names[0];
    EXPECT_NE(ReadFile(mFolder / ("Desktop/" + names[0])).find("#### Log engine destruction."),
              std::string::npos);
}

TEST(LogConfig, TimeSuffixComesFromTheCTimeText)
{
    struct Case
    {
        const char* ctimeText;
        const char* suffix;
    };
    // The weekday and the newline are dropped, the year moves to the front, spaces become
    // underscores and colons become dashes.
    const Case cases[] = {
        {"Fri Jun  3 14:05:09 2016\n", "_2016_Jun__3_14-05-09"},
        {"Mon Dec 25 09:00:00 2023\n", "_2023_Dec_25_09-00-00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLog::TimeSuffixFromCTime(c.ctimeText), c.suffix);
}

TEST_F(LogConfigTest, MissingFilesAndFoldersKeepStandardOutput)
{
    struct Case
    {
        std::string path;
        std::string override;
        std::vector<std::string> printed;
    };
    // The log does not create this folder, so opening fails. The expected message is matched only
    // up to the underscore, because the time suffix that follows changes with the clock.
    const std::string missingFolder = mFolder / "no/such/folder/out.txt";
    const Case cases[] = {
        {"",
         "",
         {"#### Log conf file empty.\n",
          "## Final Output File : \n#### Output file not open ()\n"}},
        {mFolder / "absent.conf",
         "",
         {"## Config File : " + (mFolder / "absent.conf") + "\n",
          "Conf file " + (mFolder / "absent.conf") + " not found.\n"}},
        {"", missingFolder, {"#### Output file not open (" + missingFolder + "_"}},
    };
    for (const Case& c : cases)
    {
        CoutCapture capture;
        CSingleton<CLog>::GetInstance()->ApplyConfigFile(c.path, c.override);
        std::cout << "still here" << std::endl;
        for (const std::string& text : c.printed)
            EXPECT_NE(capture.Text().find(text), std::string::npos) << capture.Text();
        EXPECT_NE(capture.Text().find("still here"), std::string::npos);
    }
}
