/*
 * Turns a plug-in name and type into the path of a file that can be opened. PluginCandidates lists
 * the places in order of preference, the wrapper's own folders before the system ones, and
 * FindPlugin returns the first that passes Opens. FindWrapperFile runs the same kind of search for
 * the wrapper's own files. Nothing is cached: each call reads the environment and the disk again.
 */
#include "PluginSearch.h"

#include "WrapperLog.h"

#include "basictools/platform/Platform.h"
#include "vst3hosting/Vst3Module.h"

#include <sys/stat.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Ambrel {

namespace {

bool Opens(const std::string& inPath)
{
    if (inPath.empty())
        return false;
    struct stat info = {};
    if (::stat(inPath.c_str(), &info) != 0)
        return false;
    // A directory is taken as a bundle, and the library inside it must open, so an empty bundle
    // folder does not count as found.
    const std::string file =
        S_ISDIR(info.st_mode) ? Meridane::Vst3Hosting::Vst3Module::LibraryPathOf(inPath) : inPath;
    std::ifstream stream(file, std::ios::binary);
    return stream.good();
}

std::vector<std::string> SystemFolders(const std::string& inType)
{
    std::vector<std::string> folders;
    // When set, even to nothing, the variable replaces the standard folders. Empty entries are
    // skipped: "/a::/b" gives "/a" and "/b".
    if (const char* override = std::getenv("TARNIX_PLUGIN_FOLDERS"))
    {
        std::stringstream list(override);
        std::string folder;
        while (std::getline(list, folder, ':'))
            if (!folder.empty())
                folders.push_back(folder);
        return folders;
    }
    const std::string kind = inType == "vst" ? "vst" : "vst3";
    // The user's own folder comes first, so a copy there wins over a system-wide one.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folders.push_back(std::string(home) + "/." + kind);
    folders.push_back("/usr/local/lib/" + kind);
    folders.push_back("/usr/lib/" + kind);
    return folders;
}

}  // namespace

std::string ExtensionForType(const std::string& inType)
{
    if (inType == "vst3")
        return "vst3";
    if (inType == "vst")
        return "so";
    return {};
}

bool FindWrapperFile(const std::string& inFileName, std::string& outPath)
{
    const std::string module = Meridane::GetDyLibFullPath();
    const std::string folder = Meridane::GetParentFolder(module) + "/";
    // The empty last entry tries the name as given, as an absolute path or relative to the working
    // directory.
    std::vector<std::string> folders = {folder, folder + "resources/", folder + "../resources/",
                                        ""};
    std::string data;
    if (Meridane::GetKnownFolderPath(Meridane::KnownFolder::kProgramData, data))
    {
        const std::string product =
            data + "/Meridane/" + Meridane::RemoveExtension(Meridane::GetFileName(module)) + "/";
        folders.push_back(product);
        folders.push_back(product + "resources/");
    }
    std::string tried;
    for (const std::string& candidateFolder : folders)
    {
        const std::string path = candidateFolder + inFileName;
        if (Opens(path))
        {
            // Written only on success; otherwise the caller's string is unchanged.
            outPath = path;
            WrapperLog().Log(Meridane::kLogDescription, Meridane::CLog::kInfo,
                             "[CONF] File found on ", path);
            return true;
        }
        tried += path + "\n";
    }
    WrapperLog().Log(Meridane::kLogDescription, Meridane::CLog::kWarning,
                     "[CONF] File not found on ", tried);
    return false;
}

std::vector<std::string> PluginCandidates(const std::string& inName, const std::string& inType)
{
    const std::string file = inName + "." + ExtensionForType(inType);
    std::vector<std::string> candidates;
    std::string found;
    // This path has already been opened once, while the system paths below are added untested,
    // which is why FindPlugin checks each candidate.
    if (FindWrapperFile("x64/" + file, found))
        candidates.push_back(found);
    for (const std::string& folder : SystemFolders(inType))
        candidates.push_back(folder + "/" + file);
    return candidates;
}

std::string FindPlugin(const std::string& inName, const std::string& inType)
{
    for (const std::string& candidate : PluginCandidates(inName, inType))
    {
        if (Opens(candidate))
            return candidate;
        WrapperLog().Log(kLogFakeHost, Meridane::CLog::kWarning, "VST file not found on ",
                         candidate);
    }
    return {};
}

}  // namespace Ambrel
