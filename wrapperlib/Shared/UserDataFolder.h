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
namespace JuceMeridaneLib {
class MidiConfigManager;
}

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

// The user's MIDI learn configurations, which the controller saves and both sides read at
// start-up: GetUserDataFolder() + "/tmp/plugin.prefmidi.xml"; empty when there is no user data
// folder.
std::string GetUserMidiConfigFile();

// The start-up reading of the MIDI learn configurations of processor and controller alike: the
// factory file of the resources folder, then the user's file, each when it can be opened; the
// current configuration is the one the last file read names. True when every file that exists
// read completely.
bool LoadStartupMidiConfigs(JuceMeridaneLib::MidiConfigManager& ioManager,
                            const std::string& inResourcesFolder);

}  // namespace WrapperLib
}  // namespace Meridane
