/*
 * Finds data files by trying one resources folder and then an ordered list of search folders. The
 * constructor settles the application-data folder and the product name, and the default list is
 * built from them on first need or on request. Folder texts are joined directly with file names,
 * so every non-empty folder is stored with its trailing slash. A lookup works on copies taken
 * under the mutex and opens files after releasing it.
 */
#include "basictools/resources/Resources.h"

#include "basictools/log/CLog.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Meridane {

namespace {

constexpr const char* kMakerFolder = "Meridane";

template <typename... Args>
void LogDescription(int level, const Args&... args)
{
    CSingleton<CLog>::GetInstance()->Log(kLogDescription, level, args...);
}

// A file counts as found when it opens for reading; a folder does not.
bool CanOpen(const std::string& path)
{
    // A plain C stream: the probe reads nothing, so it needs no stream buffer nor locale.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    std::error_code error;
    // On Linux a folder can be opened for reading too, so a successful open alone is not enough.
    return !std::filesystem::is_directory(path, error);
}

}  // namespace

Resources::Resources()
{
    const bool found = GetKnownFolderPath(KnownFolder::kProgramData, mProgramDataFolder);
    LogDescription(CLog::kInfo, "[CONF] ProgramData Path : ", mProgramDataFolder);
    if (!found)
        LogDescription(CLog::kError, "[CONF] ProgramData not found - Path : ", mProgramDataFolder);
    // Stripped because the product folder text adds its own slash after it.
    mProgramDataFolder = RemoveTrailingSeparators(mProgramDataFolder);

    const std::string modulePath = GetDyLibFullPath();
    LogDescription(CLog::kNotice, "[CONF] GetDyLibFullPath filename:", modulePath);
    if (!modulePath.empty())
    {
        mProductName = RemoveExtension(RemoveLibPrefix(GetFileName(modulePath)));
        LogDescription(CLog::kNotice, "[CONF] productname:", mProductName);
    }
    else
    {
        LogDescription(CLog::kNotice, "[CONF] DyLibFullPath not found - Path : ", modulePath);
    }
}

bool Resources::BuildSearchPaths()
{
    std::lock_guard<std::mutex> lock(mMutex);
    // The list is not cleared first, so entries already present keep their earlier place in the
    // order of trial.
    BuildSearchPathsLocked();
    return true;
}

// The caller must hold mMutex: it is not recursive, so locking it again here would be an error.
void Resources::BuildSearchPathsLocked()
{
    const std::string moduleFolder = GetParentFolder(GetDyLibFullPath()) + "/";
    const std::string parentFolder = GetParentFolder(moduleFolder);
    LogDescription(CLog::kNotice, "[CONF] Get Current Binary Folder absolute path:", moduleFolder);
    mSearchFolders.push_back(moduleFolder);
    mSearchFolders.push_back(moduleFolder + "resources/");
    mSearchFolders.push_back(parentFolder + "/resources/");
    // On a case-sensitive file system this is a different folder from the lower-case one added
    // above.
    if (GetFileName(parentFolder) == "Contents")
        mSearchFolders.push_back(parentFolder + "/Resources/");
    mSearchFolders.push_back(parentFolder + "/");
    // With the empty entry the name is tried as given: a relative name resolves against the
    // working directory, an absolute one stands by itself.
    mSearchFolders.push_back(std::string());
    const std::string productFolder =
        mProgramDataFolder + "/" + kMakerFolder + "/" + mProductName + "/";
    LogDescription(CLog::kNotice, "[CONF] Get Program Data Product Absolute path:", productFolder);
    mSearchFolders.push_back(productFolder);
    mSearchFolders.push_back(productFolder + "resources/");
}

bool Resources::FindFile(const std::string& fileName, std::string& folder, bool warnIfMissing)
{
    // Copies let the loop open files without blocking other threads, and a concurrent change of
    // the list cannot invalidate the iteration.
    std::vector<std::string> searchFolders;
    std::string resourcesFolder;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        if (mSearchFolders.empty())
            BuildSearchPathsLocked();
        searchFolders = mSearchFolders;
        resourcesFolder = mResourcesFolder;
    }

    // While the resources folder is unset this is the bare file name, and a hit then returns an
    // empty folder.
    const std::string first = resourcesFolder + fileName;
    if (CanOpen(first))
    {
        folder = resourcesFolder;
        LogDescription(CLog::kInfo, "[CONF] File found on ", first);
        return true;
    }
    std::string notFound;
    for (const std::string& candidate : searchFolders)
    {
        const std::string path = candidate + fileName;
        if (CanOpen(path))
        {
            folder = candidate;
            LogDescription(CLog::kInfo, "[CONF] File found on ", path);
            return true;
        }
        notFound += path + "\n";
    }
    LogDescription(warnIfMissing ? CLog::kWarning : CLog::kInfo, "[CONF] File not found on ",
                   notFound);
    return false;
}

std::string Resources::GetResourcesFolder() const
{
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        folder = mResourcesFolder;
    }
    if (folder.empty())
        LogDescription(CLog::kError, "Resources Folder not yet defined");
    return folder;
}

bool Resources::HasResourcesFolder() const
{
    std::lock_guard<std::mutex> lock(mMutex);
    return !mResourcesFolder.empty();
}

void Resources::SetResourcesFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(mMutex);
    mResourcesFolder = folder;
    // An empty folder stays empty, because a lone slash would turn it into the root folder.
    if (!mResourcesFolder.empty() && mResourcesFolder.back() != '/')
        mResourcesFolder += '/';
}

void Resources::AddNewResourcesPath(const std::string& path)
{
    LogDescription(CLog::kInfo, "AddNewResourcesPath : ", path);
    std::lock_guard<std::mutex> lock(mMutex);
    if (mSearchFolders.empty())
        BuildSearchPathsLocked();
    // Tested after the build, so an empty path still fills an empty list but leaves the resources
    // folder as it was.
    if (path.empty())
        return;
    std::string folder = path;
    if (folder.back() != '/')
        folder += '/';
    // Compared as text once the slash is added, so "Y" matches the entry "Y/". With the list X/,
    // Y/ the result is Y/, X/: the entry moves to the front and is not tried twice.
    const auto equal = std::find(mSearchFolders.begin(), mSearchFolders.end(), folder);
    if (equal != mSearchFolders.end())
        mSearchFolders.erase(equal);
    mSearchFolders.insert(mSearchFolders.begin(), folder);
    mResourcesFolder = folder;
}

bool Resources::AddDataFolderPath(const std::string& path, std::string& folder) const
{
    // The output is written in both cases; the result tells only whether a "data" folder was
    // stepped over. /p/data/x.xml gives /p and true, /p/x.xml gives /p and false.
    const std::string parent = GetParentFolder(path);
    if (GetFileName(RemoveTrailingSeparators(parent)) == "data")
    {
        folder = GetParentFolder(parent);
        return true;
    }
    folder = parent;
    return false;
}

std::vector<std::string> Resources::GetSearchFolders() const
{
    // No build is started here, so the list is empty until another call has filled it.
    std::lock_guard<std::mutex> lock(mMutex);
    return mSearchFolders;
}

}  // namespace Meridane
