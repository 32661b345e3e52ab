// A shared library carrying its own copy of the foundation: the tests load it from temporary
// folders to check what the resource search derives from the module's own location.

#include "basictools/resources/Resources.h"

#include <string>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string gText;

Meridane::Resources* Instance()
{
    return Meridane::CSingleton<Meridane::Resources>::GetInstance();
}

}  // namespace

PROBE_EXPORT const char* ProbeModulePath()
{
    gText = Meridane::GetDyLibFullPath();
    return gText.c_str();
}

PROBE_EXPORT const char* ProbeProductName()
{
    gText = Instance()->GetProductName();
    return gText.c_str();
}

PROBE_EXPORT void ProbeSetResourcesFolder(const char* folder)
{
    Instance()->SetResourcesFolder(folder);
}

// Null when the file is not found, else the folder that holds it.
PROBE_EXPORT const char* ProbeFindFile(const char* name, int warn)
{
    gText.clear();
    return Instance()->FindFile(name, gText, warn != 0) ? gText.c_str() : nullptr;
}

// The search folders, each followed by a line feed.
PROBE_EXPORT const char* ProbeSearchFolders()
{
    gText.clear();
    for (const std::string& folder : Instance()->GetSearchFolders())
        gText += folder + "\n";
    return gText.c_str();
}
