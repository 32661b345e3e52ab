#pragma once
// PresetLibraryFiles: the preset files as the preset library sees them: saving a preset under
// its instrument's folder and registering it in the library database, reading a preset the
// database knows, the unique names of imports, and importing and exporting archives. The
// preset manager holds one and forwards its save, import and export operations here; the
// database is reached through IPresetLibrary (the browser controller), which may be missing
// (before the browser starts, or in tests): look-ups then answer "none" and saves skip the
// registration.
//
// Import puts every preset of an archive into one pack (the first preset's, or a unique
// variant of it when any preset of the archive is already in the database), renames each one
// whose name is taken in that pack, and saves them as user presets under the user folder of
// their instrument. Everything that comes from the archive is checked first: a damaged archive
// is refused whole (all entries are read before the first save), and an entry with a hostile
// name or an unknown instrument is refused alone, so nothing is written outside the presets
// root. Every refusal is logged and reported in the result.
//
// Message thread, synchronous; no locks. The library pointer is not owned.

#include "jucemeridanelib/Preset/IPresetLibrary.h"
#include "jucemeridanelib/Preset/PresetData.h"

#include <functional>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

struct PresetImportResult
{
    // The presets saved, with their final pack and name and as user presets, in archive order.
    std::vector<PresetData> imported;
    // One line per archive or preset that was not imported, saying which and why.
    std::vector<std::string> problems;
};

class PresetLibraryFiles
{
public:
    // inPresetsRoot: the presets root (GetPresetsRootFolder). inLibrary may be null.
    explicit PresetLibraryFiles(std::string inPresetsRoot, IPresetLibrary* inLibrary = nullptr);

    void SetLibrary(IPresetLibrary* inLibrary) { mLibrary = inLibrary; }
    IPresetLibrary* GetLibrary() const { return mLibrary; }
    const std::string& GetPresetsRoot() const { return mPresetsRoot; }

    // In sound-design mode saved presets keep their factory flag; otherwise every saved preset
    // is a user preset.
    void SetSoundDesignMode(bool inSoundDesignMode) { mSoundDesignMode = inSoundDesignMode; }

    // Saves a copy of the preset (slot inSlot of a preset-player multi is first turned into
    // its single preset) under the presets folder of its instrument, then registers it in the
    // library. False, logged "could not save to file " + description, when it is not saved
    // (an instrument without a folder among the reasons).
    bool SavePresetFileAndUpdatePresetList(const PresetData& inPreset, int inSlot);

    // Reads the preset the library knows by name and pack (with the file-system check). False
    // without a library or when it has no such preset.
    bool ReadPresetFromDatabase(const PresetDataId& inId, PresetData& outPreset);
    // True when the library has a preset of that name and pack.
    bool PresetExistsInDatabase(const PresetDataId& inId);

    // The name without its "_<number>" suffix, or, while the library has a preset (a pack) of
    // that name, the name as given + "_1", "_2" ... ("Pad_3" gives "Pad" when "Pad" is free,
    // then "Pad_3_1"). A name whose stripped form would be empty is kept whole.
    std::string MakeUniquePresetName(const std::string& inName);
    std::string MakeUniquePackName(const std::string& inName);

    // Imports the archive at inArchivePath (see above) and has the library reload its
    // playlists. Never throws.
    PresetImportResult Import(const std::string& inArchivePath);

    // Writes the presets to an export archive (ExportImpl, with its reason for a failure).
    bool Export(const std::string& inTarget, const std::vector<PresetData>& inPresets,
                std::string* outReason = nullptr);

private:
    using NameTaken = std::function<bool(const std::string& inCandidate)>;
    static std::string MakeUnique(const std::string& inName, const NameTaken& inTaken);

    bool LibraryHasName(const std::string& inName);
    bool LibraryHasPack(const std::string& inPack);
    // Why an archived preset may not be imported; empty when it may.
    static std::string RefusalReason(const std::string& inEntryName, const PresetData& inPreset);

    std::string mPresetsRoot;
    IPresetLibrary* mLibrary = nullptr;
    bool mSoundDesignMode = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
