#pragma once
// Where presets live and which names may become files there.
//
// Layout under the presets root (ROOT), INSTRUMENT being the full name of the preset's
// instrument row (GetInstrumentFullName, for example "Tarnix V3"):
//   ROOT/INSTRUMENT/Factory/PACK/NAME              a factory preset file (no extension)
//   ROOT/INSTRUMENT/User/PACK/NAME                 a user preset file
//   ROOT/FactoryEdit/INSTRUMENT/Factory/PACK/NAME.info   favourite sidecar of a factory preset
//   ROOT/db.db3                                    the preset browser's database
// Factory content is read where it was installed and never rewritten; the favourite mark of a
// factory preset lives in its sidecar.
//
// Names and packs come from outside (imported archives, preset files, host states, the save
// popup): IsSafePresetName decides which of them may become one element of a path, and every
// writer of the preset files refuses the others, so nothing is ever written outside the root.
//
// Threads: the functions touch only their arguments, except GetPresetsRootFolder, which
// reads Meridane::Resources and may create folders (message thread).

#include <cstdint>
#include <string>

namespace Meridane {
namespace JuceMeridaneLib {

// The presets root under the application-data folder: "<data>/Meridane/Presets".
constexpr const char* kPresetsRootSubfolder = "Meridane/Presets";
// The fallback root next to the resources folder: "<parent of resources>/preset".
constexpr const char* kFallbackPresetsFolder = "preset";
// Extension of the favourite sidecars.
constexpr const char* kInfoFileExtension = ".info";
// Longest name or pack accepted, in bytes: a file name of the file system (255) less the
// sidecar's ".info".
constexpr std::size_t kMaxPresetNameBytes = 250;

// The presets root, without a trailing separator, created when missing. It is
// "<application-data folder>/Meridane/Presets" (the folder that TARNIX_DATA_DIR overrides).
// Only when that folder cannot be determined or created does it fall back to the resources
// folder's parent + "/preset". Logs "description" 1 "[CONF] Presets located on " + root.
// Empty, after an error line, when no root can be made; writers then refuse to save.
std::string GetPresetsRootFolder();

// The rule above for the given folders (both may be empty; the resources folder may end with a
// separator).
std::string ResolvePresetsRootFolder(const std::string& inProgramDataFolder,
                                     const std::string& inResourcesFolder);

// inRoot + "/" + the instrument's full name: the folder that holds the Factory and User banks
// of the instrument. Empty for row 0 (no instrument), rows 20 and above, and negative rows.
std::string GetInstrumentPresetsFolder(const std::string& inRoot, int32_t inInstrument);

// True when the text may be used as one element of a preset path (a name or a pack): not empty,
// at most kMaxPresetNameBytes bytes, not made of dots and blanks only ("..", ".. ", " "), and no
// '/', '\\', NUL or other control character (bytes below 0x20 and 0x7F). Other bytes (UTF-8,
// blanks, ':') are kept as they are.
bool IsSafePresetName(const std::string& inText);

// True when the instrument row has a presets folder (rows 1 to 19).
bool HasInstrumentFolder(int32_t inInstrument);

// The name of the temporary file a preset save writes before it replaces the target, and the
// test that recognises one (".preset-<process>-<counter>.tmp"): folder scanners skip such
// files, which an interrupted save may leave behind.
std::string MakeTemporaryFileName();
bool IsTemporaryPresetFileName(const std::string& inFileName);
// A temporary file name whose writer (the process id in the name) has ended: a write that did
// not complete left it.
bool IsStrayTemporaryFileName(const std::string& inFileName);

// Whole seconds since 1970-01-01 00:00 UTC (the system time in 100-nanosecond units divided by
// 10,000,000).
int64_t GetCurrentTimeInSeconds();

}  // namespace JuceMeridaneLib
}  // namespace Meridane
