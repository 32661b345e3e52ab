#pragma once
// The plug-in's last states between runs of Tarnix3: two files of raw bytes in the user's data
// folder, "lastpresetp.pref" (the component's state) and "lastpresetc.pref" (the controller's),
// holding exactly what the plug-in wrote: no header, no length, no checksum.
//
// The pair is written whole or not at all: both states go into temporary files beside the old
// ones ("<name>.new"); only when both are complete does the old pair step aside ("<name>.old")
// and the new one take its place (renames in one folder), and a failure on the way puts the old
// pair back. A failed save leaves the previous pair as it was. States of any size are read and
// written.
//
// Message thread (start and quit).

#include <string>
#include <vector>

namespace Meridane {
namespace Standalone {

constexpr const char* kComponentStateFile = "lastpresetp.pref";
constexpr const char* kControllerStateFile = "lastpresetc.pref";

// A regular file (anything else at the path, a folder for instance, counts as missing).
bool IsStateFile(const std::string& inPath);

// The whole file; false when it is no regular file, does not open or cannot be read.
bool ReadStateFile(const std::string& inPath, std::vector<char>& outBytes);

// Writes the pair through temporary files; false, with the reason, when either cannot be
// written or put in place (the old pair then stays).
bool WriteStatePair(const std::string& inComponentPath, const std::vector<char>& inComponent,
                    const std::string& inControllerPath, const std::vector<char>& inController,
                    std::string& outError);

}  // namespace Standalone
}  // namespace Meridane
