/*
 * Builds the database path and reduces preset paths to keys, falling back to less resolved forms
 * when the file system reports an error.
 */
#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"

#include "basictools/platform/Platform.h"

#include <filesystem>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

std::string GetDatabasePath(const std::string& presetsRoot)
{
    return RemoveTrailingSeparators(presetsRoot) + "/" + kDatabaseFileName;
}

std::string NormalizePresetPath(const std::string& path)
{
    if (path.empty())
        return path;
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path absolute = fs::absolute(fs::u8path(path), error);
    // Without a usable current folder the path goes on as given, possibly still relative.
    if (error)
        absolute = fs::u8path(path);
    fs::path resolved = fs::weakly_canonical(absolute, error);
    // The fallback works on text alone, so links stay unresolved.
    if (error)
        resolved = absolute.lexically_normal();
    // Trimming stops at one character, so the root "/" survives.
    std::string text = resolved.u8string();
    // A folder path keeps no trailing separator, so "a/b/" and "a/b" are one key.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
