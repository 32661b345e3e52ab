/*
 * Turns a folder of key pictures into data that a keyboard can check against its description. A
 * caller locates the folder through its info.txt, lists the entries, splits each name into fields,
 * reads the numeric ones and finally compares the finished table with the expected keys. The
 * functions share no state. Folder and table errors throw under the caller's class name, while a
 * bad number only returns false, so the caller can report the file it came from.
 */
#include "jucemeridanelib/widgets/keyboards/KeyPictureFolders.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "basictools/resources/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

std::string FindKeyFolder(const std::string& imageFolder, const std::string& what,
                          const std::string& className)
{
    const std::string info = imageFolder + "/info.txt";
    std::string found;
    if (!CSingleton<Resources>::GetInstance()->FindFile(info, found, true))
        WIDGET_THROW(className, "Can't find " + info + " for " + what);
    // The two parts are joined without a separator, so one of them has to supply it.
    return found + imageFolder;
}

std::vector<std::string> ListFolder(const std::string& folder, bool subFolders,
                                    const std::string& className)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        WIDGET_THROW(className, "Can't list the folder " + folder + ": " + error.message());
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : it)
    {
        // An entry whose type can't be read answers false to both tests and is left out of either
        // list.
        const bool isFolder = entry.is_directory(error);
        if (isFolder == subFolders && (subFolders || entry.is_regular_file(error)))
            names.push_back(entry.path().filename().string());
    }
    // The order is by character, so "key_10" comes before "key_9".
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> NameFields(const std::string& fileName)
{
    // "key_up_60_bounds_0_23.png" gives key, up, 60, bounds, 0, 23. Even an empty name yields one
    // empty field, so front() is valid on the result.
    const std::size_t dot = fileName.rfind('.');
    const std::string stem = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;)
    {
        const std::size_t end = stem.find('_', start);
        fields.push_back(
            stem.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return fields;
        start = end + 1;
    }
}

void CheckKeyTable(int found, int lowest, int nbKeys, int firstMidiNote,
                   const std::string& className)
{
    if (found != nbKeys)
        WIDGET_THROW(className, "Nb keys in xml (" + std::to_string(nbKeys) +
                                    ") is different of nb resources files (" +
                                    std::to_string(found) + ")");
    if (found > 0 && lowest != firstMidiNote)
        WIDGET_THROW(className, "Midi Note found in xml (" + std::to_string(firstMidiNote) +
                                    ") is not in the file (" + std::to_string(lowest) + ")");
}

bool ParseIntField(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || parsed < -1000000 || parsed > 1000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
