#pragma once
// Meridane::Resources: where the module's data files live, reached through
// CSingleton<Resources>::GetInstance().
//
// It knows the common application-data folder, the product name (the module's file name
// without a "lib" prefix and without its extension: libTarnix3.so gives Tarnix3), an ordered
// list of search folders and one resources folder that the host side sets once it knows where
// the product description lies. FindFile tries the resources folder first, then every search
// folder in order; each candidate is the folder text followed directly by the file name.
//
// The default search list, with B the module's folder, P the folder above it and D the
// application-data folder:
//   B/   B/resources/   P/resources/   [P/Resources/]   P/   (bare name)
//   D/Meridane/<product>/   D/Meridane/<product>/resources/
// P/Resources/ is searched only when P is named "Contents": the data folder of a VST3 bundle
// (Product.vst3/Contents/x86_64-linux/Product.so keeps its data in Contents/Resources).
//
// Every line logged here goes to category "description". The operations may be called from
// any thread; the list and the resources folder are guarded by the instance's own mutex.

#include "basictools/CSingleton.h"
#include "basictools/platform/Platform.h"

#include <mutex>
#include <string>
#include <vector>

namespace Meridane {

class Resources : public CSingleton<Resources>
{
public:
    ~Resources() override = default;

    // True when folder + fileName opens for reading in the resources folder or in one of the
    // search folders (the list is built on first use). `folder` then receives that folder
    // (ending with "/", or empty for a bare name) and "[CONF] File found on <path>" is logged at
    // level 1. Otherwise `folder` is left unchanged and "[CONF] File not found on " with the tried
    // search paths, one per line, is logged at level 3 when warnIfMissing is set, else 1.
    bool FindFile(const std::string& fileName, std::string& folder, bool warnIfMissing);

    // A copy of the resources folder; logs "Resources Folder not yet defined" at level 4 while
    // it is empty.
    std::string GetResourcesFolder() const;
    // Whether the resources folder is set yet, for the first user that sets it (no log: an
    // unset folder is expected then).
    bool HasResourcesFolder() const;

    // Stores the folder, adding "/" to a non-empty folder that does not end with one.
    void SetResourcesFolder(const std::string& folder);

    // Appends the default entries to the search list (see above). Always true.
    bool BuildSearchPaths();

    // Puts `path` (given a trailing "/") first in the search list, removing an equal entry,
    // and makes it the resources folder. The default list is built first when it is empty; an
    // empty path only logs.
    void AddNewResourcesPath(const std::string& path);

    // The product folder that holds `path`: the folder of `path` (F), or the folder above F
    // when F is named exactly "data" (then true).
    bool AddDataFolderPath(const std::string& path, std::string& folder) const;

    // The application-data folder found at construction, without a trailing separator;
    // empty when there is none.
    std::string GetProgramDataFolder() const { return mProgramDataFolder; }

    std::string GetProductName() const { return mProductName; }

    // The folder three levels above the file of the module that holds the calling code (the
    // parent of the parent of the module's folder), without a trailing separator.
    void GetModuleThirdParentFolder(std::string& folder) const;

    // A copy of the search list, in the order of trial.
    std::vector<std::string> GetSearchFolders() const;

private:
    friend class CSingleton<Resources>;
    Resources();

    void BuildSearchPathsLocked();

    std::string mProgramDataFolder;
    std::string mProductName;
    std::vector<std::string> mSearchFolders;
    std::string mResourcesFolder;
    mutable std::mutex mMutex;
};

}  // namespace Meridane
