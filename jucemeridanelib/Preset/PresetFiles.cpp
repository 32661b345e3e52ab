// PresetData's file operations and PresetDataId::GetFilePath: preset files, their repair
// against the file system and the favourite sidecars of factory presets.

#include "jucemeridanelib/Preset/PresetData.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetLog.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/Preset/SafeFileWriter.h"

#include "basictools/platform/Platform.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Location labels for the located log lines. The repair's rewrite reports under the
// WritePresetFile label too, because it runs the same writing code as a normal save.
constexpr const char* kWritePresetFile = "Meridane::JuceMeridaneLib::PresetData::WritePresetFile";
constexpr const char* kReadPresetFile = "Meridane::JuceMeridaneLib::PresetData::ReadPresetFile";
constexpr const char* kSaveToFile = "Meridane::JuceMeridaneLib::PresetData::SaveToFile";
constexpr const char* kCheckPresetData =
    "Meridane::JuceMeridaneLib::PresetData::CheckPresetDataAgainstFileSystem";

// Number of folders between the presets root and a preset file: instrument, bank, pack.
constexpr int kFoldersAbovePreset = 4;

// Joins two path parts with exactly one added separator at most: "/a" and "b" give "/a/b", and
// "/a/" and "b" give the same. An empty folder yields the bare name, a relative path, and testing
// for it first also keeps back() off an empty string.
std::string JoinPath(const std::string& inFolder, const std::string& inName)
{
    if (inFolder.empty())
        return inName;
    const char last = inFolder.back();
    return last == '/' || last == '\\' ? inFolder + inName : inFolder + "/" + inName;
}

// What the archive holds for the preset: non-finite values are stored as 0 (no default lookup
// in the files), so the read-back is compared with that.
PresetData AsArchived(const PresetData& inData)
{
    PresetData archived(inData);
    // The verification in WritePresetFileImpl needs this: a NaN never compares equal, not even to
    // itself, and an infinity would differ from the 0 read back, so a correct file would be
    // reported as damaged.
    for (auto& entry : archived.values)
        if (!std::isfinite(entry.second))
            entry.second = 0.0f;
    return archived;
}

bool Exists(const std::string& inPath)
{
    // The error_code overload reports file system errors through the code instead of throwing
    // filesystem_error.
    std::error_code error;
    return std::filesystem::exists(inPath, error);
}

// A file we may not write, or one marked read-only for everybody (which the superuser could
// still write): installed content that is not to be replaced.
bool IsReadOnly(const std::string& inPath)
{
    // access() also fails for a path that does not exist, so a missing file would count as
    // read-only. The caller therefore tests Exists first.
    if (::access(inPath.c_str(), W_OK) != 0)
        return true;
    std::error_code error;
    const std::filesystem::perms permissions = std::filesystem::status(inPath, error).permissions();
    constexpr std::filesystem::perms kAnyWrite = std::filesystem::perms::owner_write |
                                                 std::filesystem::perms::group_write |
                                                 std::filesystem::perms::others_write;
    // The mask picks the three write bits. A file with mode 0444 has none of them and is read-only
    // even when access() let the superuser through; mode 0644 keeps the owner's bit and is not. If
    // the status can't be read, the answer rests on access() alone.
    return !error && (permissions & kAnyWrite) == std::filesystem::perms::none;
}

// Writes a preset file, the repair's rewrite included; inAnnounceErase logs the replacement.
bool WritePresetFileImpl(const std::string& inPath, const PresetData& inData, bool inAnnounceErase)
{
    if (Exists(inPath))
    {
        if (inAnnounceErase)
            PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile, "The file exist but will be erased ",
                               inPath);
        // The refusal comes before any folder is created or data written, so a read-only preset
        // stays exactly as it was.
        if (IsReadOnly(inPath))
        {
            PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile,
                               "could not reopen preset for save for error checking permissions: ",
                               inPath);
            return false;
        }
    }

    const std::string folder = GetParentFolder(inPath);
    if (!folder.empty())
    {
        std::error_code error;
        // create_directories returns false when the folder is already there, which is no failure,
        // so only the error code is tested.
        std::filesystem::create_directories(folder, error);
        if (error)
        {
            PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile, "Failed to write data to ", inPath,
                               " with error : ", error.message());
            return false;
        }
    }

    // The reference for the read-back is the archived form, while the writer below still gets
    // inData itself. Comparing with inData would fail for any preset that holds a non-finite
    // value.
    const PresetData expected = AsArchived(inData);
    // The first callback produces the file's content; the second loads what was written and
    // decides whether it matches. Both capture local variables by reference, which works because
    // the result is used only after the call has returned.
    const SafeWriteResult result = ReplaceFileSafely(
        inPath,
        [&](std::ostream& outStream) {
            PRESET_LOG(CLog::kNotice, "save preset to file : ", inPath);
            PresetData::SaveToStream(outStream, inData);
        },
        [&](std::istream& inStream) {
            PresetData readBack;
            PresetData::LoadFromStream(readBack, inStream);
            return readBack == expected;
        });

    // Only kDone counts as success; the other stages differ just in the line they log. There is no
    // default case, so a compiler can warn when a new stage is not handled here, and a value
    // outside the list falls through to the final return of false.
    switch (result.mStage)
    {
    case SafeWriteStage::kDone:
        return true;
    case SafeWriteStage::kCannotOpen:
        PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile,
                           "could not reopen preset for save for error checking permissions: ",
                           inPath);
        return false;
    case SafeWriteStage::kWriteFailed:
    case SafeWriteStage::kCommitFailed:
        // Without an error text the line ends after the path, so the log shows no dangling " with
        // error : ".
        if (result.mError.empty())
            PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile, "Failed to write data to ", inPath);
        else
            PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile, "Failed to write data to ", inPath,
                               " with error : ", result.mError);
        return false;
    case SafeWriteStage::kCannotReopen:
        PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile,
                           "could not reopen preset after save for error checking: ", inPath);
        return false;
    case SafeWriteStage::kVerifyDiffers:
        PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile, "error while writing preset ",
                           inData.ToString());
        return false;
    case SafeWriteStage::kVerifyFailed:
        if (result.mError.empty())
            PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile,
                               "Failed to check for errors in file ", inPath);
        else
            PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile,
                               "Failed to check for errors in file ", inPath,
                               " with error : ", result.mError);
        return false;
    case SafeWriteStage::kInterrupted:
        PRESET_LOG_LOCATED(CLog::kError, kWritePresetFile, "Save interrupted, ", inPath,
                           " keeps its previous content");
        return false;
    }
    return false;
}

}  // namespace

// Builds inRoot/bank/pack/name, where the factory flag alone picks the bank. Changing that flag
// therefore moves the preset to another path, so it has to be settled before the path is asked
// for. inRoot is the folder of the instrument, not the presets root, since no instrument element
// is added here.
std::string PresetDataId::GetFilePath(const std::string& inRoot) const
{
    const std::string& bank = factory ? kPresetTypeFactory : kPresetTypeUser;
    return JoinPath(JoinPath(JoinPath(inRoot, bank), pack), name);
}

// Checks that the identity can form a path, then writes this preset to it. The three refusals come
// before any file access, and each one logs the preset's description.
bool PresetData::SaveToFile(const std::string& inRoot) const
{
    if (id.name.empty() || id.pack.empty())
    {
        PRESET_LOG_LOCATED(CLog::kError, kSaveToFile,
                           "can not save a preset that has no pack nor preset name : ", ToString());
        return false;
    }
    // Name and pack become path elements unchanged. A pack of ".." or a name with a slash would
    // otherwise lead out of the bank folder.
    if (!IsSafePresetName(id.name) || !IsSafePresetName(id.pack))
    {
        PRESET_LOG_LOCATED(CLog::kError, kSaveToFile,
                           "can not save a preset whose name or pack is not a valid file name : ",
                           ToString());
        return false;
    }
    // With an empty root, GetFilePath would give a relative path, and the preset would land under
    // the process's current folder.
    if (inRoot.empty())
    {
        PRESET_LOG_LOCATED(CLog::kError, kSaveToFile,
                           "can not save a preset without a presets folder : ", ToString());
        return false;
    }
    return WritePresetFile(id.GetFilePath(inRoot), *this);
}

bool PresetData::WritePresetFile(const std::string& inPath, const PresetData& inData)
{
    return WritePresetFileImpl(inPath, inData, true);
}

// Loads into a local preset and moves it to outData only at the end, so a failed read leaves the
// caller's preset as it was. With inCheck the identity is made to follow the file's location,
// which can rewrite a user preset on disk; without it the archived identity is kept.
bool PresetData::ReadPresetFile(const std::string& inPath, PresetData& outData, bool inCheck)
{
    std::ifstream file(inPath, std::ios::binary);
    if (!file.is_open())
    {
        PRESET_LOG_LOCATED(CLog::kError, kReadPresetFile,
                           "Could not read preset. File not found: ", inPath);
        return false;
    }
    try
    {
        PresetData read;
        LoadFromStream(read, file);
        // Closed before the check, because a repair opens the same file again and may replace it.
        file.close();
        if (inCheck)
            CheckPresetDataAgainstFileSystem(inPath, read.id);
        // Only factory presets have a sidecar. The result is ignored on purpose: when there is no
        // readable sidecar, the favourite mark loaded from the preset stays in force.
        if (read.id.factory)
            ReadInfoFile(inPath, read.id);
        PRESET_LOG(CLog::kInfo, "+ preset ", read.id.name, " in bank ", read.id.pack, " from file ",
                   inPath);
        outData = std::move(read);
        return true;
    }
    catch (const std::exception& error)
    {
        PRESET_LOG_LOCATED(CLog::kError, kReadPresetFile, "Invalid preset : could not read data ",
                           GetFileName(GetParentFolder(inPath)), " ", GetFileName(inPath), " (",
                           error.what(), ")");
    }
    catch (...)
    {
        // Exceptions not derived from std::exception end here, so a damaged file gives false
        // instead of an exception that reaches the caller.
        PRESET_LOG_LOCATED(CLog::kError, kReadPresetFile, "Invalid preset : could not read data ",
                           GetFileName(GetParentFolder(inPath)), " ", GetFileName(inPath));
    }
    return false;
}

// Reads just the identity, then applies the same file system check and sidecar as ReadPresetFile.
// Although it looks like a plain read, the check can rewrite a user preset whose stored name or
// pack differs from its location. A file that can't be opened or parsed gives false without a log
// line here, and outId is then unchanged.
bool PresetData::ReadPresetDataIdFromFile(const std::string& inPath, PresetDataId& outId)
{
    try
    {
        std::ifstream file(inPath, std::ios::binary);
        if (!file.is_open())
            return false;
        PresetDataId read;
        LoadIdFromStream(read, file);
        file.close();
        CheckPresetDataAgainstFileSystem(inPath, read);
        if (read.factory)
            ReadInfoFile(inPath, read);
        outId = std::move(read);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// The location on disk wins over the stored identity. A file found as Pads/Warm that says "Soft"
// in "Keys" gets the name "Warm" and the pack "Pads", first in ioId and then, for a user preset,
// in the file.
void PresetData::CheckPresetDataAgainstFileSystem(const std::string& inPath, PresetDataId& ioId)
{
    const std::string fileName = GetFileName(inPath);
    const std::string folderName = GetFileName(GetParentFolder(inPath));
    if (fileName == ioId.name && folderName == ioId.pack)
        return;

    PRESET_LOG(CLog::kNotice, "preset ", ioId.name, " in bank ", ioId.pack, " found as ",
               folderName, "/", fileName, ", its identity follows the file");
    // The identity in memory is corrected before the rewrite is tried, so the caller gets the
    // right one even when the file can't be repaired.
    ioId.name = fileName;
    ioId.pack = folderName;
    if (ioId.factory)
        return;  // factory content is never rewritten

    try
    {
        // The caller may have read no more than the identity, so the whole preset is loaded again
        // here; the rewrite needs its values as well. The inner block closes the stream before the
        // file is replaced.
        PresetData corrected;
        {
            std::ifstream file(inPath, std::ios::binary);
            if (!file.is_open())
            {
                PRESET_LOG_LOCATED(
                    CLog::kError, kCheckPresetData,
                    "could not reopen preset for save for error checking permissions: ", inPath);
                return;
            }
            LoadFromStream(corrected, file);
        }
        corrected.id.name = fileName;
        corrected.id.pack = folderName;
        // Writes back to the path it was read from, without the notice that a file will be erased.
        // The result is not passed on: after a failed rewrite the mismatch remains, and the next
        // checked read tries again.
        WritePresetFileImpl(inPath, corrected, false);
    }
    catch (const std::exception& error)
    {
        PRESET_LOG_LOCATED(CLog::kError, kCheckPresetData, "could not repair preset file ", inPath,
                           " : ", error.what());
    }
}

// Maps a factory preset's path to its sidecar by climbing four folders and rebuilding the path
// below the edit folder. For /r/Tarnix V3/Factory/Pads/Warm the folders are /r/Tarnix
// V3/Factory/Pads, /r/Tarnix V3/Factory, /r/Tarnix V3 and /r, and the last element becomes
// Warm.info.
std::string PresetData::GetInfoFilePath(const std::string& inPresetPath)
{
    std::string folders[kFoldersAbovePreset];
    std::string current = inPresetPath;
    for (std::string& folder : folders)
    {
        current = GetParentFolder(current);
        folder = current;
        // A path with too few folders above it has no sidecar. The empty result tells ReadInfoFile
        // and WriteInfoFile to stop.
        if (current.empty())
            return std::string();
    }
    // folders[0] is the pack folder, [1] the bank, [2] the instrument, [3] the root.
    return JoinPath(JoinPath(JoinPath(JoinPath(JoinPath(folders[3], kPresetTypeFactoryEdit),
                                               GetFileName(folders[2])),
                                      GetFileName(folders[1])),
                             GetFileName(folders[0])),
                    GetFileName(inPresetPath) + kInfoFileExtension);
}

// Takes the favourite mark from the sidecar. False covers a missing sidecar as well as an
// unreadable one, and ioId.favorite changes only after the mark has loaded completely.
bool PresetData::ReadInfoFile(const std::string& inPresetPath, PresetDataId& ioId)
{
    try
    {
        const std::string infoPath = GetInfoFilePath(inPresetPath);
        if (infoPath.empty())
            return false;
        std::ifstream file(infoPath, std::ios::binary);
        if (!file.is_open())
            return false;
        PresetDataFactoryModified mark;
        mark.LoadFromStream(file);
        ioId.favorite = mark.favorite;
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

// Stores only the favourite mark, and in the sidecar, so the factory preset itself is not touched.
// Failures are reported by the return value alone, without a log line here.
bool PresetData::WriteInfoFile(const std::string& inPresetPath, const PresetDataId& inId)
{
    try
    {
        const std::string infoPath = GetInfoFilePath(inPresetPath);
        if (infoPath.empty())
            return false;
        std::error_code error;
        std::filesystem::create_directories(GetParentFolder(infoPath), error);
        if (error)
            return false;
        PresetDataFactoryModified mark;
        mark.favorite = inId.favorite;
        // As with presets, the written sidecar is loaded again and has to give the same mark
        // before the write counts as done.
        const SafeWriteResult result = ReplaceFileSafely(
            infoPath, [&](std::ostream& outStream) { mark.SaveToStream(outStream); },
            [&](std::istream& inStream) {
                PresetDataFactoryModified readBack;
                readBack.LoadFromStream(inStream);
                return readBack.favorite == mark.favorite;
            });
        return result.Succeeded();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
