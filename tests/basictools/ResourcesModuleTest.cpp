// The resource search seen from inside a shared library: the probe library is copied into a
// temporary folder layout and loaded from there, so everything it derives from its own file
// (module path, product name, search folders) points into that layout.

#include "LogTestSupport.h"
#include "basictools/platform/Platform.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>

using TarnixTest::CoutCapture;
using TarnixTest::ScopedEnv;
using TarnixTest::WriteFile;

namespace {

// Owns one loaded copy of the probe library at a path the test chooses. It has to be a real copy,
// because the library derives its folders from the file it was loaded from. The text results are
// copied into std::string, so they stay valid after the library is closed.
class ProbeModule
{
public:
    explicit ProbeModule(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(TARNIX_RESOURCES_PROBE, path);
        mHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A failure recorded in a constructor does not stop the test. With a null handle the next
        // use of the probe throws from Call, which ends the test there.
        if (mHandle == nullptr)
            ADD_FAILURE() << ::dlerror();
    }
    ~ProbeModule()
    {
        if (mHandle != nullptr)
            ::dlclose(mHandle);
    }
    ProbeModule(const ProbeModule&) = delete;
    ProbeModule& operator=(const ProbeModule&) = delete;

    std::string ModulePath() { return Call<const char* (*)()>("ProbeModulePath")(); }
    std::string ProductName() { return Call<const char* (*)()>("ProbeProductName")(); }
    std::string SearchFolders() { return Call<const char* (*)()>("ProbeSearchFolders")(); }
    void SetResourcesFolder(const std::string& folder)
    {
        Call<void (*)(const char*)>("ProbeSetResourcesFolder")(folder.c_str());
    }
    // The folder that holds the file, or "<none>".
    std::string Find(const std::string& name)
    {
        // Null means not found, while an empty string is a real result: the file was reached by
        // its bare name in the current folder. The marker text keeps the two apart.
        const char* folder =
            Call<const char* (*)(const char*, int)>("ProbeFindFile")(name.c_str(), 1);
        return folder != nullptr ? std::string(folder) : std::string("<none>");
    }

private:
    // Looks the symbol up by name on each use. Nothing checks that Function matches the exported
    // signature, so both have to be changed together.
    template <typename Function>
    Function Call(const char* name)
    {
        void* symbol = mHandle != nullptr ? ::dlsym(mHandle, name) : nullptr;
        if (symbol == nullptr)
            throw std::runtime_error(std::string("probe lacks ") + name);
        return reinterpret_cast<Function>(symbol);
    }

    void* mHandle = nullptr;
};

// Runs the calling code in another current folder, for the bare-name trial.
class ScopedCurrentFolder
{
public:
    explicit ScopedCurrentFolder(const std::string& folder)
        : mPrevious(std::filesystem::current_path())
    {
        // Setting the current folder throws if it does not exist, so it is created first.
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
    }
    ~ScopedCurrentFolder() { std::filesystem::current_path(mPrevious); }

private:
    std::filesystem::path mPrevious;
};

class ResourcesModuleTest : public ::testing::Test
{
protected:
    TarnixTest::TempFolder mRoot;
    // Declared after mRoot, whose path it uses, and therefore restored before that folder is
    // removed.
    ScopedEnv mData{Meridane::kProgramDataDirEnv, mRoot / "data"};
    CoutCapture mCapture;  // the probe's own log writes to the same std::cout
};

}  // namespace

TEST_F(ResourcesModuleTest, FindFileWalksTheSearchFoldersInOrder)
{
    const std::string module = mRoot / "plugins/Probe/libTarnixProbe.so";
    ProbeModule probe(module);
    ASSERT_EQ(probe.ModulePath(), module);
    ASSERT_EQ(probe.ProductName(), "TarnixProbe");
    const ScopedCurrentFolder current(mRoot / "cwd");

    const std::string resources = mRoot / "res/";
    const std::string b = mRoot / "plugins/Probe/";
    const std::string p = mRoot / "plugins/";
    const std::string d = mRoot / "data/Meridane/TarnixProbe/";
    // Where the file is found, in the order of trial, while it is removed from each in turn.
    const std::string order[] = {resources, b, b + "resources/", p + "resources/", p,
                                 "",        d, d + "resources/"};
    probe.SetResourcesFolder(resources);
    // The file is first put in every folder, then removed from the one that answered, so each
    // search must fall through to the next entry: res/ answers first, then plugins/Probe/, then
    // its resources/ folder. The empty entry stands for the current folder, cwd.
    for (const std::string& folder : order)
        WriteFile((folder.empty() ? mRoot / "cwd/" : folder) + "probe.txt", "x");
    for (const std::string& folder : order)
    {
        ASSERT_EQ(probe.Find("probe.txt"), folder);
        std::filesystem::remove((folder.empty() ? mRoot / "cwd/" : folder) + "probe.txt");
    }

    mCapture.Clear();
    EXPECT_EQ(probe.Find("probe.txt"), "<none>");
    std::string tried;
    // Starts at 1 because the warning and the folder list below leave out the folder given to
    // SetResourcesFolder, although it is tried first.
    for (std::size_t i = 1; i < std::size(order); ++i)
        tried += order[i] + "probe.txt\n";
    EXPECT_NE(mCapture.Text().find("| warning | [CONF] File not found on " + tried + "\n"),
              std::string::npos)
        << mCapture.Text();
    EXPECT_EQ(probe.SearchFolders(), b + "\n" + b + "resources/\n" + p + "resources/\n" + p +
                                         "\n\n" + d + "\n" + d + "resources/\n");
}

// Both cwd and the module's own folder hold the file, and the empty result shows that cwd won.
// Once a resources folder is set, the bare name comes only after the module's folders, as the test
// above shows.
TEST_F(ResourcesModuleTest, BareNameIsTriedFirstWhileNoResourcesFolderIsSet)
{
    ProbeModule probe(mRoot / "plugins/libProbe.so");
    const ScopedCurrentFolder current(mRoot / "cwd");
    WriteFile(mRoot / "cwd/bare.txt", "x");
    WriteFile(mRoot / "plugins/bare.txt", "x");
    EXPECT_EQ(probe.Find("bare.txt"), "");
}

// The module lies one level below Contents, so Contents is its parent's parent folder. There the
// capitalised Resources is searched between resources/ and Contents itself. The second skin.xml,
// in the data folder, must lose because that folder comes later.
TEST_F(ResourcesModuleTest, BundleResourcesFolderIsSearched)
{
    const std::string contents = mRoot / "Probe.vst3/Contents";
    ProbeModule probe(contents + "/x86_64-linux/Probe.so");
    EXPECT_EQ(probe.ProductName(), "Probe");
    WriteFile(contents + "/Resources/skin.xml", "x");
    WriteFile(mRoot / "data/Meridane/Probe/skin.xml", "x");
    EXPECT_EQ(probe.Find("skin.xml"), contents + "/Resources/");

    const std::string folders = probe.SearchFolders();
    EXPECT_NE(folders.find(contents + "/resources/\n" + contents + "/Resources/\n" + contents +
                           "/\n"),
              std::string::npos)
        << folders;
}
