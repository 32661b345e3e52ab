#pragma once
// Temporary folders for a wrapper test: an empty application-data folder (TARNIX_DATA_DIR), an
// empty system plug-in folder list (TARNIX_PLUGIN_FOLDERS) and the manual timer, so the
// wrapper finds only the plug-in the test installs, where the test installs it.

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace TarnixTest {

class AmbrelTestFolders
{
public:
    AmbrelTestFolders()
        : mRoot(std::filesystem::temp_directory_path() /
                ("ambrel-" + std::to_string(::getpid()) + "-" + std::to_string(sCount++)))
    {
        std::filesystem::create_directories(mRoot / "data");
        std::filesystem::create_directories(mRoot / "system");
        ::setenv("TARNIX_DATA_DIR", (mRoot / "data").c_str(), 1);
        ::setenv("TARNIX_PLUGIN_FOLDERS", (mRoot / "system").c_str(), 1);
        ::setenv("TARNIX_AMBREL_TIMER", "manual", 1);
    }
    ~AmbrelTestFolders()
    {
        ::unsetenv("TARNIX_DATA_DIR");
        ::unsetenv("TARNIX_PLUGIN_FOLDERS");
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }
    AmbrelTestFolders(const AmbrelTestFolders&) = delete;
    AmbrelTestFolders& operator=(const AmbrelTestFolders&) = delete;

    // The wrapper's own data folder: "<data>/Meridane/Ambrel/x64/<name>" links to inTarget.
    void InstallForWrapper(const std::string& inTarget, const std::string& inName)
    {
        const auto folder = mRoot / "data/Meridane/Ambrel/x64";
        std::filesystem::create_directories(folder);
        std::filesystem::create_symlink(inTarget, folder / inName);
    }
    // A system plug-in folder: "<system>/<name>" links to inTarget.
    void InstallInSystemFolder(const std::string& inTarget, const std::string& inName)
    {
        std::filesystem::create_symlink(inTarget, mRoot / "system" / inName);
    }
    const std::filesystem::path& Root() const { return mRoot; }

private:
    static inline int sCount = 0;
    std::filesystem::path mRoot;
};

}  // namespace TarnixTest
