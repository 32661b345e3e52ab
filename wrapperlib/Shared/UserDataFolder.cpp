/*
 * Builds the per-user paths from one base folder and reads the MIDI configurations at start-up.
 * The tmp and MIDI paths both start from GetUserDataFolder and hand on its empty result, since
 * appending to an empty base would give a path at the file system root. LoadStartupMidiConfigs
 * skips an empty path just as it skips a file that can't be opened, without counting either as a
 * failure.
 */
#include "wrapperlib/Shared/UserDataFolder.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Midi/MidiConfigManager.h"

#include <fstream>

namespace Meridane {
namespace WrapperLib {

std::string GetUserDataFolder()
{
    const Resources& resources = *CSingleton<Resources>::GetInstance();
    // Trailing separators are cut first so that the join puts one between the parts:
    // "/home/u/data/" and product "P" give "/home/u/data/Meridane/P".
    const std::string dataFolder = RemoveTrailingSeparators(resources.GetProgramDataFolder());
    const std::string product = resources.GetProductName();
    if (dataFolder.empty() || product.empty())
    {
        CSingleton<CLog>::GetInstance()->Log(
            kLogDescription, CLog::kError,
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

std::string GetUserMidiConfigFile()
{
    const std::string folder = GetUserDataFolder();
    return folder.empty() ? folder : folder + JuceMeridaneLib::MidiConfigFiles::kUserFile;
}

bool LoadStartupMidiConfigs(JuceMeridaneLib::MidiConfigManager& ioManager,
                            const std::string& inResourcesFolder)
{
    bool allRead = true;
    for (const std::string& path :
         {JuceMeridaneLib::MidiConfigFiles::FactoryFilePath(inResourcesFolder),
          GetUserMidiConfigFile()})
    {
        if (path.empty() || !std::ifstream(path, std::ios::binary).good())
            continue;
        // The load stands left of && so that a failure in the factory file doesn't keep the user's
        // file from being read.
        allRead = ioManager.LoadMIDIConfigsFromFile(path) && allRead;
    }
    return allRead;
}

}  // namespace WrapperLib
}  // namespace Meridane
