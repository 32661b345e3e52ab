/*
 * Finds or creates the presets root, derives the instrument folders below it, and decides which
 * names may become path elements there. The root is the application-data location when that can be
 * made, otherwise a folder beside the resources, and an empty string when both fail. Callers have
 * to treat an empty folder as "cannot save". The temporary file names are made and recognised here
 * too, from one shared prefix and suffix, so a change to the pattern must keep the maker and both
 * tests in step.
 */
#include "jucemeridanelib/Preset/PresetFolders.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetLog.h"

#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include <signal.h>
#include <unistd.h>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kTemporaryPrefix = ".preset-";
constexpr const char* kTemporarySuffix = ".tmp";
// GetSystemTimeTicks counts in units of 100 nanoseconds, ten million to the second.
constexpr int64_t kTicksPerSecond = 10000000;

// An existing folder, or one created now. False, after an error line, when neither.
bool MakeFolder(const std::string& inFolder)
{
    std::error_code error;
    if (std::filesystem::is_directory(inFolder, error))
        return true;
    // The folder is tested again after creation because create_directories also returns false for
    // a folder that already exists, for instance one another process made in the meantime.
    std::filesystem::create_directories(inFolder, error);
    if (!error && std::filesystem::is_directory(inFolder, error))
        return true;
    PresetLog().Log(kLogDescription, CLog::kError, "[CONF] Could not create the presets folder ",
                    inFolder, " : ", error.message());
    return false;
}

bool EndsWith(const std::string& inText, const std::string& inEnd)
{
    // The size test must come first: for a text shorter than the ending, the unsigned subtraction
    // would wrap to a huge position and compare would throw.
    return inText.size() >= inEnd.size() &&
           inText.compare(inText.size() - inEnd.size(), inEnd.size(), inEnd) == 0;
}

}  // namespace

std::string ResolvePresetsRootFolder(const std::string& inProgramDataFolder,
                                     const std::string& inResourcesFolder)
{
    std::string root;
    // Trailing separators go first, so "/data/" and "/data" both give "/data/Meridane/Presets".
    const std::string dataFolder = RemoveTrailingSeparators(inProgramDataFolder);
    if (!dataFolder.empty() && MakeFolder(dataFolder + "/" + kPresetsRootSubfolder))
        root = dataFolder + "/" + kPresetsRootSubfolder;

    if (root.empty())
    {
        const std::string resourcesParent = GetParentFolder(inResourcesFolder);
        if (!resourcesParent.empty() && MakeFolder(resourcesParent + "/" + kFallbackPresetsFolder))
            root = resourcesParent + "/" + kFallbackPresetsFolder;
    }

    if (root.empty())
    {
        PresetLog().Log(kLogDescription, CLog::kError,
                        "[CONF] No presets folder: the application-data folder (", dataFolder,
                        ") and the resources folder (", inResourcesFolder, ") give none");
        return root;
    }
    PresetLog().Log(kLogDescription, CLog::kInfo, "[CONF] Presets located on ", root);
    return root;
}

std::string GetPresetsRootFolder()
{
    Resources* resources = CSingleton<Resources>::GetInstance();
    const std::string dataFolder = RemoveTrailingSeparators(resources->GetProgramDataFolder());
    // The resources folder is only asked for (it logs while unset) when the data folder fails.
    if (!dataFolder.empty() && MakeFolder(dataFolder + "/" + kPresetsRootSubfolder))
        return ResolvePresetsRootFolder(dataFolder, std::string());
    // Reached when the data folder is empty or its presets folder could not be made; the resolver
    // tries it once more before it turns to the resources folder.
    return ResolvePresetsRootFolder(dataFolder, resources->GetResourcesFolder());
}

std::string GetInstrumentPresetsFolder(const std::string& inRoot, int32_t inInstrument)
{
    // The range test also guards the cast below: a negative row would turn into a huge unsigned
    // one.
    if (!HasInstrumentFolder(inInstrument) || inRoot.empty())
        return std::string();
    return RemoveTrailingSeparators(inRoot) + "/" +
           GetInstrumentFullName(static_cast<uint32_t>(inInstrument));
}

bool HasInstrumentFolder(int32_t inInstrument)
{
    // Both limits are cast to signed, so a negative row compares as less than kNoInstrument
    // instead of wrapping to a large value.
    return inInstrument > static_cast<int32_t>(kNoInstrument) &&
           inInstrument < static_cast<int32_t>(kInstrumentCount);
}

bool IsSafePresetName(const std::string& inText)
{
    // Only dots and blanks ("..", ".. ", " "): a folder reference, or a name that file systems
    // and file pickers trim to one.
    if (inText.empty() || inText.size() > kMaxPresetNameBytes ||
        inText.find_first_not_of(". ") == std::string::npos)
        return false;
    for (const char c : inText)
    {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and count as a control
        // character; as an unsigned value it is 195 and passes.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

std::string MakeTemporaryFileName()
{
    // The process id separates running processes and the atomic counter separates calls and
    // threads within one. fetch_add returns the old value, so the first name ends in "-1.tmp".
    static std::atomic<unsigned long> counter{0};
    return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1) + 1) + kTemporarySuffix;
}

bool IsTemporaryPresetFileName(const std::string& inFileName)
{
    return inFileName.rfind(kTemporaryPrefix, 0) == 0 && EndsWith(inFileName, kTemporarySuffix);
}

bool IsStrayTemporaryFileName(const std::string& inFileName)
{
    if (!IsTemporaryPresetFileName(inFileName))
        return false;
    const std::size_t start = std::string(kTemporaryPrefix).size();
    const std::size_t dash = inFileName.find('-', start);
    // At most nine digits are accepted, so the id stays below 1,000,000,000 and fits a 32-bit
    // pid_t. In ".preset-4711-3.tmp" the start is 8 and the dash is at 12, which leaves the four
    // digits 4711.
    if (dash == std::string::npos || dash == start || dash - start > 9)
        return false;
    long pid = 0;
    for (std::size_t i = start; i < dash; ++i)
    {
        if (inFileName[i] < '0' || inFileName[i] > '9')
            return false;
        pid = pid * 10 + (inFileName[i] - '0');
    }
    // The writer is gone when no process has its id any more.
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int64_t GetCurrentTimeInSeconds()
{
    return GetSystemTimeTicks() / kTicksPerSecond;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
