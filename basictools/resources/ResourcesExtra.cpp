/*
 * Takes the parent three times: /a/b/c/m.so gives /a.
 */
#include "basictools/resources/Resources.h"

namespace Meridane {

void Resources::GetModuleThirdParentFolder(std::string& folder) const
{
    folder = GetParentFolder(GetParentFolder(GetParentFolder(GetDyLibFullPath())));
}

}  // namespace Meridane
