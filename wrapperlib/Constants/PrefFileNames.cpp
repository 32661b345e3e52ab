/*
 * Joins the preferences base folder and the fixed file name.
 */
#include "wrapperlib/Constants/PrefFileNames.h"

#include "basictools/CException.h"

namespace Meridane {
namespace WrapperLib {

std::string MakePluginPrefFilePath(const std::string& inBaseFolder)
{
    // Both "" and "//" give npos; "/home" finds 'h' at 1 and passes.
    if (inBaseFolder.find_first_not_of("/\\") == std::string::npos)
        THROW_CEXCEPTION("Preferences base folder is not defined: \"" + inBaseFolder + "\"");
    return inBaseFolder + kPluginPrefFile;
}

}  // namespace WrapperLib
}  // namespace Meridane
