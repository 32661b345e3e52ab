/*
 * Checks the path-text helpers, the known-folder lookup and the Resources search from a plain
 * executable, where the module is the test program itself. The free functions run through tables
 * of inputs and results, the folder lookup under a temporary HOME with scoped environment
 * variables. The ResourcesTest cases start from a new Resources singleton, set or add folders,
 * then compare the search list, the found folder or the log text. Some expected folders are built
 * with the same path helpers, so a change in a helper can show in both groups.
 */
#include "basictools/resources/Resources.h"

#include "LogTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using Meridane::CSingleton;
using Meridane::KnownFolder;
using Meridane::Resources;
using TarnixTest::CountOf;
using TarnixTest::CoutCapture;
using TarnixTest::ScopedEnv;
using TarnixTest::WriteFile;

TEST(PathText, FunctionsFollowTheSeparatorRules)
{
    using Function = std::function<std::string(const std::string&)>;
    struct Case
    {
        const char* name;
        Function function;
        const char* in;
        const char* out;
    };
    // GetParentFolder drops trailing separators before it cuts, so /a/b// gives /a, and it turns
    // backslashes into slashes. A path directly below the root gives an empty text, not a slash.
    // RemoveExtension cuts at the last dot of the file name only: file.tar.gz becomes file.tar,
    // while the dot in /dir.old/file is left alone. RemoveLibPrefix must also cope with li, which
    // is shorter than the prefix.
    const Case cases[] = {
        {"GetParentFolder", Meridane::GetParentFolder, "/a/b//", "/a"},
        {"GetParentFolder", Meridane::GetParentFolder, "/a/b/file.txt", "/a/b"},
        {"GetParentFolder", Meridane::GetParentFolder, "a\\b\\c", "a/b"},
        {"GetParentFolder", Meridane::GetParentFolder, "name", ""},
        {"GetParentFolder", Meridane::GetParentFolder, "/", ""},
        {"GetParentFolder", Meridane::GetParentFolder, "/a", ""},
        {"GetFileName", Meridane::GetFileName, "/dir/lib/Synth.x64.so", "Synth.x64.so"},
        {"GetFileName", Meridane::GetFileName, "name", "name"},
        {"GetFileName", Meridane::GetFileName, "/dir/", ""},
        {"RemoveExtension", Meridane::RemoveExtension, "/dir.old/file", "/dir.old/file"},
        {"RemoveExtension", Meridane::RemoveExtension, "file.tar.gz", "file.tar"},
        {"RemoveExtension", Meridane::RemoveExtension, "/dir/Synth.x64.so", "/dir/Synth.x64"},
        {"RemoveExtension", Meridane::RemoveExtension, "noext", "noext"},
        {"RemoveTrailingSeparators", Meridane::RemoveTrailingSeparators, "/a/b/\\/", "/a/b"},
        {"RemoveTrailingSeparators", Meridane::RemoveTrailingSeparators, "///", ""},
        {"RemoveTrailingSeparators", Meridane::RemoveTrailingSeparators, "", ""},
        {"RemoveLibPrefix", Meridane::RemoveLibPrefix, "libSynth", "Synth"},
        {"RemoveLibPrefix", Meridane::RemoveLibPrefix, "Synth", "Synth"},
        {"RemoveLibPrefix", Meridane::RemoveLibPrefix, "li", "li"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.function(c.in), c.out) << c.name << "(" << c.in << ")";
    EXPECT_EQ(Meridane::GetPathSeparator(), "/");
}

TEST(KnownFolders, OverridesThenXdgThenHome)
{
    TarnixTest::TempFolder home;
    std::filesystem::create_directories(home / "Bureau");
    ScopedEnv homeEnv("HOME", home.Path());
    // Removed so that user-dirs.dirs is looked for in .config under the temporary HOME and not in
    // the developer's own configuration.
    ScopedEnv configEnv("XDG_CONFIG_HOME", std::nullopt);

    struct Case
    {
        KnownFolder folder;
        std::optional<std::string> override;
        std::optional<std::string> xdgData;
        const char* userDirs;  // user-dirs.dirs text, or null for no file
        bool desktopFolder;    // whether $HOME/Desktop exists
        std::string expected;
    };
    // An override wins over XDG_DATA_HOME and loses its trailing separators, so /x/y// gives /x/y.
    // A relative XDG_DATA_HOME is ignored in favour of .local/share. For the desktop, the entry in
    // user-dirs.dirs counts only if its folder exists: Bureau does, but Gone does not, so that
    // case falls back to Desktop. With neither an entry nor a Desktop folder the result is HOME
    // itself.
    const Case cases[] = {
        {KnownFolder::kProgramData, std::string("/x/y//"), std::string("/xdg"), nullptr, false,
         "/x/y"},
        {KnownFolder::kProgramData, std::nullopt, std::string("/xdg/"), nullptr, false, "/xdg"},
        {KnownFolder::kProgramData, std::nullopt, std::string("relative"), nullptr, false,
         home / ".local/share"},
        {KnownFolder::kProgramData, std::nullopt, std::nullopt, nullptr, false,
         home / ".local/share"},
        {KnownFolder::kDesktop, std::string("/desk"), std::nullopt, nullptr, true, "/desk"},
        {KnownFolder::kDesktop, std::nullopt, std::nullopt,
         "# c\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", true, home / "Bureau"},
        {KnownFolder::kDesktop, std::nullopt, std::nullopt, "XDG_DESKTOP_DIR=\"$HOME/Gone\"\n",
         true, home / "Desktop"},
        {KnownFolder::kDesktop, std::nullopt, std::nullopt, nullptr, false, home.Path()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const char* overrideName = c.folder == KnownFolder::kProgramData
                                       ? Meridane::kProgramDataDirEnv
                                       : Meridane::kDesktopDirEnv;
        ScopedEnv overrideEnv(overrideName, c.override);
        ScopedEnv xdgEnv("XDG_DATA_HOME", c.xdgData);
        // The temporary home serves all cases, so what the previous case left is removed first.
        // Removing a path that does not exist is no error, and Desktop can go this way because it
        // is empty.
        std::filesystem::remove(home / ".config/user-dirs.dirs");
        if (c.userDirs != nullptr)
            WriteFile(home / ".config/user-dirs.dirs", c.userDirs);
        std::filesystem::remove(home / "Desktop");
        if (c.desktopFolder)
            std::filesystem::create_directories(home / "Desktop");

        std::string path = "unchanged";
        EXPECT_TRUE(Meridane::GetKnownFolderPath(c.folder, path));
        EXPECT_EQ(path, c.expected);
    }
}

// canonical follows the /proc link to the real file, so the function has to return a resolved
// absolute path as well.
TEST(ModulePath, ExecutableResolvesToItself)
{
    EXPECT_EQ(Meridane::GetDyLibFullPath(), std::filesystem::canonical("/proc/self/exe").string());
}

namespace {

class ResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override { TarnixTest::ResetFoundationSingletons(); }
    void TearDown() override { TarnixTest::ResetFoundationSingletons(); }

    TarnixTest::TempFolder mFolder;
    // The trailing slash is deliberate: GetProgramDataFolder is expected to return the path
    // without it.
    ScopedEnv mData{Meridane::kProgramDataDirEnv, mFolder / "data/"};
};

}  // namespace

TEST_F(ResourcesTest, DefaultSearchListIsBuiltOnceAroundTheModule)
{
    Resources* resources = CSingleton<Resources>::GetInstance();
    EXPECT_EQ(resources->GetProgramDataFolder(), mFolder / "data");
    const std::string module = Meridane::GetDyLibFullPath();
    const std::string product = Meridane::RemoveExtension(Meridane::GetFileName(module));
    EXPECT_EQ(resources->GetProductName(), product);

    const std::string b = Meridane::GetParentFolder(module) + "/";
    // GetParentFolder ignores the slash at the end of b and so goes up a full level: for
    // /r/bin/prog, b is /r/bin/ and p is /r, without a slash. That is why the expected entries add
    // one after p.
    const std::string p = Meridane::GetParentFolder(b);
    const std::string d = mFolder / ("data/Meridane/" + product + "/");
    const std::vector<std::string> expected = {b, b + "resources/", p + "/resources/", p + "/", "",
                                               d, d + "resources/"};
    std::string folder = "unchanged";
    CoutCapture capture;
    EXPECT_FALSE(resources->FindFile("tarnix-no-such-file.txt", folder, false));
    EXPECT_FALSE(resources->FindFile("tarnix-no-such-file.txt", folder, true));
    EXPECT_EQ(folder, "unchanged");
    // Checked after two searches, so a list that was built again and appended would show up as
    // repeated entries.
    EXPECT_EQ(resources->GetSearchFolders(), expected);

    // Not warned: level 1, below the default threshold; warned: one tried path per line.
    std::string tried;
    for (const std::string& entry : expected)
        tried += entry + "tarnix-no-such-file.txt\n";
    EXPECT_EQ(CountOf(capture.Text(), "[CONF] File not found on "), 1);
    EXPECT_NE(capture.Text().find("| warning | [CONF] File not found on " + tried + "\n"),
              std::string::npos)
        << capture.Text();
}

TEST_F(ResourcesTest, ResourcesFolderIsTriedFirstAndAFolderIsNoFile)
{
    Resources* resources = CSingleton<Resources>::GetInstance();
    WriteFile(mFolder / "res/found.txt", "x");
    // A folder with the wanted name must not count as a hit. The search then fails and leaves the
    // caller's text as it was.
    std::filesystem::create_directories(mFolder / "res/folder.txt");
    resources->SetResourcesFolder(mFolder / "res");

    std::string folder;
    EXPECT_TRUE(resources->FindFile("found.txt", folder, true));
    EXPECT_EQ(folder, mFolder / "res/");
    folder = "unchanged";
    CoutCapture capture;
    EXPECT_FALSE(resources->FindFile("folder.txt", folder, true));
    EXPECT_EQ(folder, "unchanged");
}

TEST_F(ResourcesTest, ResourcesFolderEndsWithOneSeparator)
{
    Resources* resources = CSingleton<Resources>::GetInstance();
    CoutCapture capture;
    // Reading the folder before it is set gives an empty text and logs an error; it does not fail
    // in another way.
    EXPECT_EQ(resources->GetResourcesFolder(), "");
    EXPECT_NE(capture.Text().find(
                  "| description     | error  | Resources Folder not yet defined\n"),
              std::string::npos);

    struct Case
    {
        const char* in;
        const char* stored;
    };
    const Case cases[] = {{"/res", "/res/"}, {"/res/", "/res/"}, {"", ""}};
    for (const Case& c : cases)
    {
        resources->SetResourcesFolder(c.in);
        EXPECT_EQ(resources->GetResourcesFolder(), c.stored) << c.in;
    }
}

TEST_F(ResourcesTest, NewResourcesPathGoesFirstOnceAndBecomesTheResourcesFolder)
{
    Resources* resources = CSingleton<Resources>::GetInstance();
    CoutCapture capture;
    resources->AddNewResourcesPath("");
    const std::vector<std::string> defaults = resources->GetSearchFolders();
    ASSERT_EQ(defaults.size(), 7u);
    EXPECT_EQ(resources->GetResourcesFolder(), "");

    // The latest path goes to the front: after two calls the list starts with /y/res/, /x/res/.
    // The third call names /x/res again, now with a slash, and moves the existing entry forward
    // instead of adding a second one, so the start becomes /x/res/, /y/res/ and the defaults
    // follow unchanged.
    resources->AddNewResourcesPath("/x/res");
    resources->AddNewResourcesPath("/y/res/");
    resources->AddNewResourcesPath("/x/res/");
    std::vector<std::string> expected = {"/x/res/", "/y/res/"};
    expected.insert(expected.end(), defaults.begin(), defaults.end());
    EXPECT_EQ(resources->GetSearchFolders(), expected);
    EXPECT_EQ(resources->GetResourcesFolder(), "/x/res/");
}

TEST_F(ResourcesTest, DataFolderPathFindsTheProductFolder)
{
    struct Case
    {
        const char* path;
        const char* folder;
        bool data;
    };
    // The folder above resources is examined. If it is named data, the result is true and the
    // folder one level higher is returned, so /p/Prod/data/resources/ gives /p/Prod. The
    // comparison respects case: Data is kept as the product folder and the result is false. The
    // folder is filled in either way.
    const Case cases[] = {
        {"/p/Prod/data/resources/", "/p/Prod", true},
        {"/p/Prod/Data/resources/", "/p/Prod/Data", false},
        {"/p/Prod/resources", "/p/Prod", false},
    };
    Resources* resources = CSingleton<Resources>::GetInstance();
    for (const Case& c : cases)
    {
        std::string folder;
        EXPECT_EQ(resources->AddDataFolderPath(c.path, folder), c.data) << c.path;
        EXPECT_EQ(folder, c.folder) << c.path;
    }
}

TEST(ResourcesModuleFolders, ThirdParentIsThreeLevelsAboveTheModuleFile)
{
    // The test program is the module here: <root>/<build>/bin/basictools_tests.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    std::string folder = "unchanged";
    // The parents are counted from the file: the first is bin, the second the build folder and the
    // third the root, returned without a trailing separator.
    CSingleton<Resources>::GetInstance()->GetModuleThirdParentFolder(folder);
    EXPECT_EQ(folder, program.parent_path().parent_path().parent_path().string());
}
