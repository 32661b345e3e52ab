#include "wrapperlib/Shared/UserDataFolder.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"

namespace Meridane {
namespace WrapperLib {

std::string GetUserDataFolder()
{
    const Resources& resources = *CSingleton<Resources>::GetInstance();
    const std::string dataFolder = RemoveTrailingSeparators(resources.GetProgramDataFolder());
    const std::string product = resources.GetProductName();
    if (dataFolder.empty() || product.empty())
    {
        CSingleton<CLog>::GetInstance()->Log(
            "description", CLog::kError,
            "No user data folder: the application-data folder or the product name is unknown");
        return {};
    }
    return dataFolder + GetPathSeparator() + kMakerDataFolder + GetPathSeparator() + product;
}

std::string GetUserTmpFolder()
{
    const std::string folder = GetUserDataFolder();
    return folder.empty() ? folder : folder + GetPathSeparator() + kUserTmpFolder;
}

}  // namespace WrapperLib
}  // namespace Meridane
