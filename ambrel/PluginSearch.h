#pragma once
// Where the wrapper looks for the plug-in it wraps.
//
// Candidates, tried in order; the first that opens wins:
// 1. "x64/<name>.<ext>" through the wrapper's resource search: the folder of the wrapper's
//    library, its "resources" folder, "../resources" beside it, the current folder, then
//    "<application data>/Meridane/<wrapper library name>/" and its "resources" folder;
// 2. "<folder>/<name>.<ext>" for the system plug-in folders: ~/.vst3, /usr/local/lib/vst3,
//    /usr/lib/vst3 (for VST2: ~/.vst, /usr/local/lib/vst, /usr/lib/vst); the environment
//    variable TARNIX_PLUGIN_FOLDERS (folders separated by ':') replaces that list.
// A bundle folder counts when its library exists. Missing candidates are logged.
// Threads: the host's non-real-time thread that creates the instance.

#include <string>
#include <vector>

namespace Ambrel {

// "vst3" for "vst3", "so" for "vst", empty for any other type.
std::string ExtensionForType(const std::string& inType);

// The full path of a file found through the wrapper's resource search; false when none opens.
bool FindWrapperFile(const std::string& inFileName, std::string& outPath);

// Every candidate path for the plug-in, in order (the first only when the search finds it).
std::vector<std::string> PluginCandidates(const std::string& inName, const std::string& inType);

// The first candidate that opens, or empty; logs each one that does not.
std::string FindPlugin(const std::string& inName, const std::string& inType);

}  // namespace Ambrel
