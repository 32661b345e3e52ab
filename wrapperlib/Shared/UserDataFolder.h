#pragma once
// Where the plug-in writes: the product's folder under the user's application-data folder,
//   <application-data folder>/Meridane/<product name>
// (the folder that TARNIX_DATA_DIR overrides, Platform.h). The installed bundle and its
// resources folder are read-only on Linux, so nothing is ever written there: the "tmp" folder
// of per-user files (the user's MIDI configurations), the state debug dumps and similar files
// live here. Processor and controller build these paths with the same functions.
//
// An unknown application-data folder gives empty paths; callers then write nothing (never into
// the system-wide /tmp).
//
// Threads: any thread (reads Meridane::Resources, which locks itself). Nothing is created here.

#include <string>

namespace Meridane {
namespace WrapperLib {

// The maker's folder inside the application-data folder.
constexpr const char* kMakerDataFolder = "Meridane";
// The per-user folder inside the product's folder.
constexpr const char* kUserTmpFolder = "tmp";

// "<application-data folder>/Meridane/<product name>" without a trailing separator. Empty,
// logged in category "description" at error level, when the application-data folder or the
// product name is unknown.
std::string GetUserDataFolder();

// GetUserDataFolder() + "/tmp"; empty when that is.
std::string GetUserTmpFolder();

}  // namespace WrapperLib
}  // namespace Meridane
