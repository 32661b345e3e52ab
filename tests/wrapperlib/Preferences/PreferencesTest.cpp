// The preferences file: its exact text, reading it back, bad files, failed saves and where the
// file lives.
#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/Preset/SafeFileWriter.h"
#include "wrapperlib/LogCapture.h"
#include "wrapperlib/Preferences/Preferences.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace TarnixTest;
using Meridane::WrapperLib::Preferences;

namespace {

// Read as binary so that line ends compare exactly. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadText(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The folders are made first because a stream does not create them, and the fixture's path names
// folders that need not exist yet.
void WriteText(const std::string& inPath, const std::string& inText)
{
    std::filesystem::create_directories(std::filesystem::path(inPath).parent_path());
    std::ofstream file(inPath, std::ios::binary | std::ios::trunc);
    file << inText;
}

// Each test gets its own folder. mFolder has to be declared before mPath, since members are
// initialized in that order and the path is built from the folder.
class PreferencesTest : public ::testing::Test
{
protected:
    TempFolder mFolder;
    std::string mPath = mFolder / "product/tmp/plugin.pref.xml";
};

TEST_F(PreferencesTest, SavesParametersInOrderThenSettingsByNameAndReadsThemBack)
{
    Preferences preferences(mPath);
    preferences.SetParamValue("Brightness", 0.25f);
    preferences.SetParamValue("Attack & Decay", 1.0f);
    preferences.SetParamValue("Brightness", 0.5f);  // keeps its place
    // Set before BrowserWidth but written after it: settings are sorted by name, while parameters
    // keep the order in which they were first set.
    preferences.SetValue("Zoom", 2.0f);
    preferences.SetValue("BrowserWidth", 300.0f);
    ASSERT_TRUE(preferences.Save()) << "the missing folders are created";
    // The whole text is compared, so a change to the six decimals, the tabs, the escaping of "&"
    // or the blank line at the end shows up here.
    EXPECT_EQ(ReadText(mPath),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<rootnode>\n"
              "\t<param name=\"Brightness\" value=\"0.500000\"/>\n"
              "\t<param name=\"Attack &amp; Decay\" value=\"1.000000\"/>\n"
              "\t<gui name=\"BrowserWidth\" value=\"300.000000\"/>\n"
              "\t<gui name=\"Zoom\" value=\"2.000000\"/>\n"
              "</rootnode>\n\n");

    // A second object has to get everything from the file, including "&amp;" turned back into "&".
    Preferences read(mPath);
    ASSERT_TRUE(read.Load());
    ASSERT_EQ(read.GetParamValues().size(), 2u);
    EXPECT_EQ(read.GetParamValues()[0].mName, "Brightness");
    EXPECT_EQ(read.GetParamValues()[0].mValue, 0.5f);
    EXPECT_EQ(read.GetParamValues()[1].mName, "Attack & Decay");
    float value = 0.0f;
    EXPECT_TRUE(read.GetValue("BrowserWidth", value));
    EXPECT_EQ(value, 300.0f);
    EXPECT_FALSE(read.GetValue("Brightness", value)) << "parameters are not settings";

    // Nothing stored: the declaration and an empty root.
    Preferences empty(mPath);
    // Saving replaces the file as a whole; the entries written above are not merged in.
    ASSERT_TRUE(empty.Save());
    EXPECT_EQ(ReadText(mPath), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode/>\n\n");
}

TEST_F(PreferencesTest, FilesAreReadAsWrittenByHandAndBadOnesAreReported)
{
    // One file text with the result of Load, the number of entries left afterwards and a piece of
    // the expected log.
    struct Case
    {
        const char* mText;  // null: no file
        bool mLoads;
        std::size_t mParams;
        std::size_t mGuis;
        const char* mLog;
    };
    // The counts also hold for a failed read. When "g" has no value, parameter A read before it
    // stays (1) and "h" after it is not reached (0). In the last case "abc" is stored as 0 while
    // "nan" and "inf" are dropped, which leaves one parameter, and the load still succeeds.
    const Case cases[] = {
        // No file yet (a first start): reported, but below error level.
        {nullptr, false, 0, 0, ""},
        {"", false, 0, 0, "[XML] Error on parse preferences file "},
        {"<rootnode><param name=\"A\" value=\"0.1\"/>", false, 0, 0,
         "[XML] Error on parse preferences file "},
        {"<other/>", false, 0, 0, " Error on opening preferences XML file : "},
        // Two entries of one name are both kept; unknown elements are skipped.
        {"<rootnode><param name=\"A\" value=\"0.1\"/><param name=\"A\" value=\"0.2\"/>"
         "<note name=\"x\" value=\"1\"/><gui name=\"g\" value=\"3\"/></rootnode>",
         true, 2, 1, ""},
        // A setting without value stops the read; what came before stays.
        {"<rootnode><param name=\"A\" value=\"0.1\"/><gui name=\"g\"/><gui name=\"h\" "
         "value=\"1\"/></rootnode>",
         false, 1, 0, "Attribute (value) required not defined"},
        {"<rootnode><gui value=\"1\"/></rootnode>", false, 0, 0,
         "Attribute (name) required not defined"},
        // Values that are no number: atof reads 0; not-a-number and infinities are left out.
        {"<rootnode><param name=\"A\" value=\"abc\"/><param name=\"B\" value=\"nan\"/>"
         "<gui name=\"C\" value=\"inf\"/></rootnode>",
         true, 1, 0, "is not a number"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mText != nullptr ? c.mText : "(no file)");
        // The file of the previous case has to go, or the case without a file would read it.
        // Removing a file that is not there is no error.
        std::filesystem::remove(mPath);
        if (c.mText != nullptr)
            WriteText(mPath, c.mText);
        LogCapture log;
        Preferences preferences(mPath);
        // Load must drop what the object held before, even when it fails or finds no file;
        // otherwise this entry would add one to the settings counted below.
        preferences.SetValue("stale", 1.0f);
        EXPECT_EQ(preferences.Load(), c.mLoads);
        EXPECT_EQ(preferences.GetParamValues().size(), c.mParams);
        EXPECT_EQ(preferences.GetGuiValues().size(), c.mGuis);
        EXPECT_TRUE(log.Contains(c.mLog)) << log.Text();
        // An error entry is expected exactly when a file exists and does not load. A missing file
        // and a skipped value must both stay below that level.
        EXPECT_EQ(log.Contains("| error  |"), c.mText != nullptr && !c.mLoads) << log.Text();
    }

    // The first of two entries of one name is the one an update changes.
    WriteText(
        mPath,
        "<rootnode><param name=\"A\" value=\"0.1\"/><param name=\"A\" value=\"0.2\"/></rootnode>");
    Preferences preferences(mPath);
    ASSERT_TRUE(preferences.Load());
    // Only the first A becomes 0.9; the second keeps its 0.2.
    preferences.SetParamValue("A", 0.9f);
    EXPECT_EQ(preferences.GetParamValues()[0].mValue, 0.9f);
    EXPECT_EQ(preferences.GetParamValues()[1].mValue, 0.2f);
}

TEST_F(PreferencesTest, NumbersIgnoreTheLocaleAndNonNumbersAreRefused)
{
    Preferences preferences(mPath);
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text the pointer refers to.
    const std::string restore = previous != nullptr ? previous : "C";
    // A locale whose decimal mark is a comma, when the system has one.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                       std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    preferences.SetParamValue("A", 0.5f);
    // These two are not stored, so the file read back has one parameter and no settings.
    preferences.SetValue("NaN", std::nanf(""));
    preferences.SetParamValue("Inf", INFINITY);
    ASSERT_TRUE(preferences.Save());
    Preferences read(mPath);
    ASSERT_TRUE(read.Load());
    // Saving and loading both ran under the comma locale. The setting is process-wide, so it is
    // put back before the checks below, one of which can leave the test early.
    std::setlocale(LC_NUMERIC, restore.c_str());
    EXPECT_NE(ReadText(mPath).find("value=\"0.500000\""), std::string::npos)
        << "comma locale: " << comma;
    ASSERT_EQ(read.GetParamValues().size(), 1u);
    EXPECT_EQ(read.GetParamValues()[0].mValue, 0.5f);
    EXPECT_TRUE(read.GetGuiValues().empty());
}

TEST_F(PreferencesTest, AFailedSaveLeavesTheOldFileWhole)
{
    Preferences preferences(mPath);
    preferences.SetValue("Zoom", 1.0f);
    ASSERT_TRUE(preferences.Save());
    const std::string before = ReadText(mPath);

    preferences.SetValue("Zoom", 2.0f);
    // The hook receives the path of the temporary file during the save. Deleting that file and
    // returning false stands for a save cut short, which must leave the preferences file
    // untouched.
    Meridane::JuceMeridaneLib::SetTemporaryFileHookForTesting([](const std::string& inTemporary) {
        std::filesystem::remove(inTemporary);  // the process stops after writing it
        return false;
    });
    LogCapture log;
    EXPECT_FALSE(preferences.Save());
    // The hook is not tied to this object, so it is cleared to keep it from reaching later saves.
    Meridane::JuceMeridaneLib::SetTemporaryFileHookForTesting(nullptr);
    EXPECT_TRUE(log.Contains(" Failed to save preferences on file ")) << log.Text();
    EXPECT_EQ(ReadText(mPath), before);

    // No file at all: nothing can be saved or loaded.
    Preferences nowhere;
    EXPECT_FALSE(nowhere.Save());
    EXPECT_FALSE(nowhere.Load());
}

// A save whose process ended after it wrote its temporary file (a host that gave up waiting)
// leaves that file; the next save removes it. A temporary file of a process still running (a
// save under way in another instance) stays.
TEST_F(PreferencesTest, TheTemporaryFileOfASaveThatDidNotCompleteGoesAtTheNextSave)
{
    Preferences preferences(mPath);
    preferences.SetValue("Zoom", 1.0f);
    ASSERT_TRUE(preferences.Save());
    const std::string folder = std::filesystem::path(mPath).parent_path().string();

    // A real second process is needed: the temporary file has to belong to a process that no
    // longer runs, while this one goes on.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        Preferences inChild(mPath);
        inChild.Load();
        inChild.SetValue("Zoom", 3.0f);
        // _exit ends the child inside the save, with the temporary file in place. It skips
        // destructors and exit handlers, so the child neither cleans up the fixture it shares with
        // the parent nor returns into the test runner. Exit code 1 below is reached only if the
        // save comes back.
        Meridane::JuceMeridaneLib::SetTemporaryFileHookForTesting(
            [](const std::string&) -> bool { ::_exit(0); });
        inChild.Save();
        ::_exit(1);
    }
    // Waiting makes sure the child is done before the folder is listed. It also releases the
    // child's process id, which an ended child keeps until its parent has waited for it.
    int status = 0;
    ::waitpid(child, &status, 0);
    // Lists the folder anew at each call. rfind with position 0 matches only at the start of the
    // name.
    const auto temporaries = [&folder] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().rfind(".preset-", 0) == 0)
                names.push_back(entry.path().filename().string());
        return names;
    };
    ASSERT_EQ(temporaries().size(), 1u) << "the ended save left its temporary file";
    // Carries the id of this test's own process, which is running, so the next save has to leave
    // it alone.
    const std::string running = folder + "/.preset-" + std::to_string(::getpid()) + "-999.tmp";
    WriteText(running, "a save under way");

    preferences.SetValue("Zoom", 2.0f);
    ASSERT_TRUE(preferences.Save());
    // The child's file is gone, the file of the running process is still there, and this save has
    // left none of its own.
    EXPECT_EQ(temporaries(), std::vector<std::string>{std::filesystem::path(running).filename()});
    // 2.0 comes from this save; the child's 3.0 never reached the preferences file.
    EXPECT_NE(ReadText(mPath).find("2.000000"), std::string::npos);
    std::filesystem::remove(running);
}

TEST_F(PreferencesTest, TheFileLivesInTheUsersDataFolderOfTheProduct)
{
    const std::string data = mFolder / "data";
    struct Case
    {
        std::string mDataFolder;
        std::string mProduct;
        std::string mExpected;  // empty: no file
    };
    // The product has to be a single folder name: one with a slash, one that climbs out with "..",
    // and an empty one give no path. A slash at the end of the data folder is not doubled.
    const Case cases[] = {
        {data, "Tarnix3", data + "/Meridane/Tarnix3/tmp/plugin.pref.xml"},
        {data + "/", "Tarnix3", data + "/Meridane/Tarnix3/tmp/plugin.pref.xml"},
        {data, "../Tarnix3", ""},
        {data, "a/b", ""},
        {data, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mDataFolder + " " + c.mProduct);
        ScopedEnv env(Meridane::kProgramDataDirEnv, c.mDataFolder);
        Meridane::CSingleton<Meridane::Resources>::DestroyInstance();  // reads the folder anew
        EXPECT_EQ(Preferences::PreferencesFilePath(c.mProduct), c.mExpected);
        // Dropped again so that this case's folder does not stay in the shared instance for later
        // cases and tests.
        Meridane::CSingleton<Meridane::Resources>::DestroyInstance();
    }
}

}  // namespace
