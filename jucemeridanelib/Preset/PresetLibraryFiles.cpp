/*
 * Connects preset files on disk with the library database, and moves presets in from archives and
 * out to them. A save writes the file first and registers it afterwards, so the file is what
 * counts: a database error is logged but does not turn a finished save into a failure. Import
 * filters the archive's entries, settles one pack and a free name for each preset, and then goes
 * through the same save. Exceptions derived from std::exception that the library throws are caught
 * around each call and treated as "not found" or "not updated".
 */
#include "jucemeridanelib/Preset/PresetLibraryFiles.h"

#include "jucemeridanelib/Preset/PresetExchange.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetLog.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kSavePresetFile =
    "Meridane::JuceMeridaneLib::PresetLibraryFiles::SavePresetFileAndUpdatePresetList";
constexpr const char* kImport = "Meridane::JuceMeridaneLib::PresetLibraryFiles::Import";
constexpr const char* kMakeUnique = "Meridane::JuceMeridaneLib::PresetLibraryFiles::MakeUnique";

// A library that answers "taken" for every name would otherwise keep the loop going forever.
constexpr int kMaxUniqueNameAttempts = 100000;

bool FileExists(const std::string& inPath)
{
    // Uses the error_code overload, so a path that can't be examined doesn't throw
    // filesystem_error in the middle of an import.
    std::error_code error;
    return std::filesystem::exists(inPath, error);
}

void LogLibraryError(const char* inWhat, const std::exception& inError)
{
    PRESET_LOG(CLog::kError, "preset library ", inWhat, " failed : ", inError.what());
}

}  // namespace

PresetLibraryFiles::PresetLibraryFiles(std::string inPresetsRoot, IPresetLibrary* inLibrary)
    : mPresetsRoot(std::move(inPresetsRoot)), mLibrary(inLibrary)
{
}

bool PresetLibraryFiles::SavePresetFileAndUpdatePresetList(const PresetData& inPreset, int inSlot)
{
    // Works on a copy, since the steps below change the factory flag and possibly the whole
    // preset. Their order matters: the flag picks the bank folder and the converted preset
    // supplies the instrument folder, so both must be final before the path is built.
    PresetData copy(inPreset);
    if (!mSoundDesignMode)
        copy.id.factory = false;
    copy.ConvertCorvaleSlotToPluginSingle(inSlot);

    const std::string folder = GetInstrumentPresetsFolder(mPresetsRoot, copy.id.instrument);
    // An empty folder means no presets root or an instrument without a folder. It is tested before
    // SaveToFile runs, and either refusal ends in the same log line.
    if (folder.empty() || !copy.SaveToFile(folder))
    {
        PRESET_LOG_LOCATED(CLog::kError, kSavePresetFile, "could not save to file ",
                           copy.ToString());
        return false;
    }
    if (mLibrary != nullptr)
    {
        try
        {
            // Registers the path that SaveToFile has just written, built from the same identity
            // and folder. Nothing is registered when the save failed, because that case has
            // already returned.
            mLibrary->AddPresetFromId(copy.id, copy.id.GetFilePath(folder), 0, true);
        }
        catch (const std::exception& error)
        {
            LogLibraryError("update", error);
        }
    }
    return true;
}

bool PresetLibraryFiles::ReadPresetFromDatabase(const PresetDataId& inId, PresetData& outPreset)
{
    if (mLibrary == nullptr)
        return false;
    std::string path;
    try
    {
        path = mLibrary->GetPresetFilePath(inId);
    }
    catch (const std::exception& error)
    {
        LogLibraryError("look-up", error);
        return false;
    }
    // The read runs with the file system check on, so outPreset takes its name and pack from the
    // file's location, and a user file that disagrees with it may be rewritten.
    return !path.empty() && PresetData::ReadPresetFile(path, outPreset, true);
}

bool PresetLibraryFiles::PresetExistsInDatabase(const PresetDataId& inId)
{
    if (mLibrary == nullptr)
        return false;
    try
    {
        return !mLibrary->GetPresetFilePath(inId).empty();
    }
    catch (const std::exception& error)
    {
        LogLibraryError("look-up", error);
        return false;
    }
}

// Looks for the name alone, in no particular pack. A missing library or a failed look-up answers
// false, so the name then counts as free for MakeUnique.
bool PresetLibraryFiles::LibraryHasName(const std::string& inName)
{
    try
    {
        return mLibrary != nullptr && mLibrary->GetPresetFilePathByName(inName);
    }
    catch (const std::exception& error)
    {
        LogLibraryError("look-up", error);
        return false;
    }
}

bool PresetLibraryFiles::LibraryHasPack(const std::string& inPack)
{
    try
    {
        return mLibrary != nullptr && mLibrary->PackExists(inPack);
    }
    catch (const std::exception& error)
    {
        LogLibraryError("look-up", error);
        return false;
    }
}

std::string PresetLibraryFiles::MakeUnique(const std::string& inName, const NameTaken& inTaken)
{
    std::string candidate = StripNumericSuffix(inName);
    if (candidate.empty())
        candidate = inName;
    // Each new candidate is built from the name as given, not from the previous candidate, so
    // suffixes don't pile up. With "Bass", "Bass_2_1" and no more taken, "Bass_2" is tried as
    // "Bass", then "Bass_2_1", and ends as "Bass_2_2".
    for (int n = 1; inTaken(candidate); ++n)
    {
        if (n > kMaxUniqueNameAttempts)
        {
            PRESET_LOG_LOCATED(CLog::kError, kMakeUnique, "no free name found for ", inName);
            break;
        }
        candidate = inName + "_" + std::to_string(n);
    }
    return candidate;
}

std::string PresetLibraryFiles::MakeUniquePresetName(const std::string& inName)
{
    return MakeUnique(inName, [this](const std::string& inCandidate) {
        return LibraryHasName(inCandidate);
    });
}

std::string PresetLibraryFiles::MakeUniquePackName(const std::string& inName)
{
    return MakeUnique(inName, [this](const std::string& inCandidate) {
        return LibraryHasPack(inCandidate);
    });
}

std::string PresetLibraryFiles::RefusalReason(const std::string& inEntryName,
                                              const PresetData& inPreset)
{
    // The first rule that fails supplies the reason. The archive's entry name and the identity
    // inside the preset are separate data that can disagree, so both are checked.
    if (!IsSafeArchiveEntryName(inEntryName))
        return "the entry name is not a pack and a preset name";
    if (!IsSafePresetName(inPreset.id.name) || !IsSafePresetName(inPreset.id.pack))
        return "its name or pack is not a valid file name";
    if (!HasInstrumentFolder(inPreset.id.instrument))
        return "unknown instrument " + std::to_string(inPreset.id.instrument);
    return std::string();
}

PresetImportResult PresetLibraryFiles::Import(const std::string& inArchivePath)
{
    PresetImportResult result;
    std::vector<ArchivedPreset> archived;
    try
    {
        archived = ReadPresetArchive(inArchivePath);
    }
    catch (const std::exception& error)
    {
        PRESET_LOG_LOCATED(CLog::kError, kImport, "Import : could not read ", inArchivePath, " : ",
                           error.what());
        result.problems.push_back("could not read " + inArchivePath + " : " + error.what());
        return result;
    }
    // The reader can return nothing without throwing. The file type then tells a folder or a
    // missing file apart from an archive that has no presets.
    if (archived.empty())
    {
        std::error_code error;
        if (!std::filesystem::is_regular_file(inArchivePath, error))
            result.problems.push_back("can only import regular files : " + inArchivePath);
        else
            result.problems.push_back("no presets in " + inArchivePath);
        return result;
    }

    std::vector<PresetData> accepted;
    for (ArchivedPreset& entry : archived)
    {
        const std::string reason = RefusalReason(entry.entryName, entry.preset);
        if (reason.empty())
        {
            accepted.push_back(std::move(entry.preset));
            continue;
        }
        // The entry name comes straight from the archive and may be the very thing that was
        // refused, so a printable form of it goes into the log and the result.
        const std::string entryName = PrintableText(entry.entryName);
        PRESET_LOG_LOCATED(CLog::kError, kImport, "Import : refused entry ", entryName, " : ",
                           reason);
        result.problems.push_back("entry " + entryName + " : " + reason);
    }
    if (accepted.empty())
        return result;

    // One pack serves the whole import. The look-ups use the identities as archived, and a single
    // hit gives all accepted presets the new pack, so the import isn't mixed into a pack the
    // library already has.
    std::string pack = accepted.front().id.pack;
    for (const PresetData& preset : accepted)
    {
        if (PresetExistsInDatabase(preset.id))
        {
            pack = MakeUniquePackName(pack);
            break;
        }
    }

    for (PresetData& preset : accepted)
    {
        preset.id.pack = pack;
        // Cleared before the target path is built, because the flag chooses the bank. The path
        // tested for an existing file is then the user path that the save will write.
        preset.id.factory = false;
        // A name is taken when the library has it in the pack, or when a file the library does
        // not know lies where this one would be saved: an import never overwrites a preset.
        const std::string target =
            preset.id.GetFilePath(GetInstrumentPresetsFolder(mPresetsRoot, preset.id.instrument));
        // Cutting the name off the end leaves the pack folder with its separator: /r/Tarnix
        // V3/User/Pads/Lead less four characters gives /r/Tarnix V3/User/Pads/.
        const std::string packFolder = target.substr(0, target.size() - preset.id.name.size());
        // Presets already saved in this run count as well. If two presets of one instrument are
        // called "Lead" in different packs, both now go to the same pack; the second finds the
        // first one's file and becomes "Lead_1", provided that name is free.
        if (PresetExistsInDatabase(preset.id) || FileExists(target))
        {
            preset.id.name = MakeUnique(preset.id.name, [&](const std::string& inCandidate) {
                return LibraryHasName(inCandidate) || FileExists(packFolder + inCandidate);
            });
        }
        // A preset that can't be saved is reported and the loop goes on, so one failure doesn't
        // cost the remaining presets.
        if (SavePresetFileAndUpdatePresetList(preset, 0))
        {
            result.imported.push_back(preset);
            continue;
        }
        PRESET_LOG_LOCATED(CLog::kError, kImport, "Import : could not save to file ",
                           preset.ToString());
        result.problems.push_back("could not save " + preset.id.pack + "/" + preset.id.name);
    }

    if (mLibrary != nullptr)
    {
        // Runs once, after the last save. An error here is only logged, as the presets are already
        // on disk and listed in the result.
        try
        {
            mLibrary->ReloadPlaylists();
        }
        catch (const std::exception& error)
        {
            LogLibraryError("playlist reload", error);
        }
    }
    return result;
}

bool PresetLibraryFiles::Export(const std::string& inTarget,
                                const std::vector<PresetData>& inPresets, std::string* outReason)
{
    // Passes the request straight on. It uses neither the library nor the presets root, so an
    // export also works before a library is set.
    return ExportImpl(inTarget, inPresets, outReason);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
