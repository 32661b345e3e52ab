/*
 * Turns an owner and a resolution into a file name, and that name into a path to read or to write.
 * Reading tries first the very path that writing yields, so a saved file hides a shipped one of
 * the same name.
 */
#include "wrapperlib/Editor/BoundsFiles.h"

#include "wrapperlib/Shared/UserDataFolder.h"

#include "basictools/log/CLog.h"
#include "basictools/resources/Resources.h"

#include <filesystem>
#include <fstream>

namespace Meridane {
namespace WrapperLib {

std::string BoundsFileName(const std::string& owner, const std::string& resolution)
{
    return owner + "_" + resolution + "_bounds.xml";
}

std::string FindBoundsFile(const std::string& fileName, bool warn)
{
    const std::string userFolder = GetUserDataFolder();
    if (!userFolder.empty())
    {
        const std::string path = userFolder + "/" + fileName;
        // Opening is the test: a file that cannot be opened falls through to the resource search.
        if (std::ifstream(path, std::ios::binary).good())
            return path;
    }
    std::string folder;
    // The name is appended without a separator, so the folder has to come back ending in one.
    if (CSingleton<Resources>::GetInstance()->FindFile(fileName, folder, warn))
        return folder + fileName;
    return {};
}

std::string UserBoundsFilePath(const std::string& fileName)
{
    const std::string userFolder = GetUserDataFolder();
    if (userFolder.empty())
        return {};
    std::error_code error;
    // An existing folder is no error here, and this overload reports failure through the code
    // instead of throwing.
    std::filesystem::create_directories(userFolder, error);
    if (error)
    {
        CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kError, "Cannot create the folder ",
                                             userFolder, " of the bounds files: ", error.message());
        return {};
    }
    return userFolder + "/" + fileName;
}

}  // namespace WrapperLib
}  // namespace Meridane
