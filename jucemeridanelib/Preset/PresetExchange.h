#pragma once
// Preset export and import archives: a zip archive of stored entries (Meridane::zip::ZipFile),
// one entry per preset, named pack + "/" + name, holding the bytes of that preset's archive
// text (PresetData::SaveToStream: one line ending in a line feed). No other entries, no folder
// entries.
//
// These are the file-level halves; PresetLibraryFiles puts imported presets into the library
// (one pack, unique names, user presets) and the preset manager forwards to it. Paths are
// UTF-8 texts. Message thread, synchronous.

#include "jucemeridanelib/Preset/PresetData.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// One preset read from an archive, with the name of the entry that held it.
struct ArchivedPreset
{
    std::string entryName;
    PresetData preset;
};

// Writes the presets to an export archive at inTarget, in list order. A preset whose pack and
// name are already an entry is skipped (the first of a name wins); a preset whose name or pack
// is not a valid file name (IsSafePresetName) is skipped with a log line, so that no archive
// of ours makes another tool write outside its folder. The archive is built in memory and
// replaces inTarget only once it is complete and reads back (SafeFileWriter.h): a failed
// export leaves an existing target as it was. An existing target is logged "This file is
// already existing, delete it before exporting: " + path. An empty list writes an archive
// without entries. False, logged, when the archive cannot be built or written; then
// outReason (when given) holds why, in words a user can act on (the system's own text for a
// file that cannot be written: "No such file or directory", "Permission denied").
bool ExportImpl(const std::string& inTarget, const std::vector<PresetData>& inPresets,
                std::string* outReason = nullptr);

// True when an entry name has the form of ours: elements separated by single '/', each a
// valid preset name (IsSafePresetName), so neither an absolute path, a drive, "..", a
// backslash nor a control character.
bool IsSafeArchiveEntryName(const std::string& inEntryName);

// True for a folder entry written by another tool: a name ending in '/' and no bytes.
bool IsFolderEntry(const std::string& inEntryName, const std::string& inBytes);

// Reads every preset of the archive at inPath, in ascending byte order of the entry names;
// folder entries are skipped. Entry names are returned, not used. Empty, after the log line
// "can only import regular files : " + path, when the path is not a regular file. A damaged
// archive or entry (bad zip, duplicate entry names, a preset text that does not read, a
// version too high) throws std::exception: nothing of such an archive is ever used.
std::vector<ArchivedPreset> ReadPresetArchive(const std::string& inPath);

// The presets of ReadPresetArchive, in the same order, with the same errors.
std::vector<PresetData> ImportImpl(const std::string& inPath);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
