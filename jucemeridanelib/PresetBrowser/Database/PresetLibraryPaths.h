#pragma once
// Where the preset library database lives, and the one form in which a preset file's path is
// stored in it and looked up.
//
// The database file "db.db3" lies in the presets root folder (GetPresetsRootFolder of the
// preset model, PresetFolders.h: "Meridane/Presets" under the application-data folder, which
// TARNIX_DATA_DIR overrides, with its fallback and folder creation).
//
// Path keys: every path that the library stores in Preset_Id.file_path or compares with it goes
// through NormalizePresetPath, so that one file has exactly one key. Case is kept: file names
// on Linux are case-sensitive, and "Pad.tpr" and "PAD.tpr" are two presets.

#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

constexpr const char* kDatabaseFileName = "db.db3";

// `presetsRoot` + "/" + kDatabaseFileName (the root's trailing separators are not doubled).
std::string GetDatabasePath(const std::string& presetsRoot);

// The path made absolute against the current folder; the part that exists is resolved
// (links, "." and ".."), the rest normalised by its text, so a file gets the same key before
// and after it is deleted. Letter case is never changed. An empty path stays empty.
std::string NormalizePresetPath(const std::string& path);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
