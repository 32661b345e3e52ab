#pragma once
// The small operating-system layer of the foundation (Linux): thread ids, the system clock,
// the user's known folders, the path of the module that holds the calling code, and the
// path-text helpers every subsystem uses to build file names.
//
// Paths are UTF-8 texts with "/" separators. Folder texts that are meant to have a file name
// appended end with exactly one "/"; the helpers below never add one themselves.

#include <cstdint>
#include <string>

namespace Meridane {

// Environment variables that override the known folders (used by tests and by users who keep
// the product's data outside their XDG folders).
constexpr const char* kProgramDataDirEnv = "TARNIX_DATA_DIR";
constexpr const char* kDesktopDirEnv = "TARNIX_DESKTOP_DIR";

// The known folders the product asks for.
enum class KnownFolder
{
    // The common application-data folder: $TARNIX_DATA_DIR, else $XDG_DATA_HOME (when it is
    // an absolute path), else $HOME/.local/share.
    kProgramData,
    // The user's desktop: $TARNIX_DESKTOP_DIR, else the XDG desktop folder named in
    // user-dirs.dirs (when it exists), else $HOME/Desktop (when it exists), else $HOME.
    kDesktop,
};

// The operating system's numeric id of the calling thread (the kernel thread id).
std::uint32_t GetCurrentThreadId();

// The system (wall-clock) time in 100-nanosecond units since 1970-01-01 00:00 UTC.
std::int64_t GetSystemTimeTicks();

// Full path of the module (shared library or executable) that contains the calling code.
// The foundation is linked into every module, so each module gets its own file here.
// Empty only when the system cannot tell.
std::string GetDyLibFullPath();

// The known folder, without a trailing separator ("/" for the root). False, with `path`
// unchanged, when the folder cannot be determined.
bool GetKnownFolderPath(KnownFolder folder, std::string& path);

// "/".
std::string GetPathSeparator();

// The path without its trailing run of '/' and '\' characters; a text made only of
// separators gives the empty text.
std::string RemoveTrailingSeparators(const std::string& path);

// The folder part of a path, without a trailing separator: trailing separators are removed,
// every '\' becomes '/', and the text before the last '/' is returned. The empty text when no
// separator remains (a bare name, a lone separator, or a file directly under the root).
std::string GetParentFolder(const std::string& path);

// The text after the last '/', or the whole text when there is none.
std::string GetFileName(const std::string& path);

// The path without its last extension: the text before the last '.', unless there is no '.'
// or a '/' follows it (a dotted folder name), in which case the whole text.
std::string RemoveExtension(const std::string& path);

// The file name without a leading "lib".
std::string RemoveLibPrefix(const std::string& fileName);

// --- Dynamic libraries ---------------------------------------------------------------------
// Thin wrappers over the system loader (dlopen with RTLD_NOW | RTLD_LOCAL, dlsym, dlclose).
// Every failure hands back the loader's own error text (dlerror); none of them logs. Callable
// from any thread; the loader serialises itself.

// An opaque handle of a loaded library; null when nothing is loaded.
using DynamicLibraryHandle = void*;

// Loads the library at `path` with every symbol resolved now and none made visible to later
// loads. Null on failure, with the reason in `error`.
DynamicLibraryHandle OpenDynamicLibrary(const std::string& path, std::string& error);

// The address of the exported symbol, or null (with the reason in `error`) when the handle is
// null or the library does not export it.
void* FindDynamicLibrarySymbol(DynamicLibraryHandle handle, const std::string& name,
                               std::string& error);

// Releases one load of the library. True for a null handle; false with the reason in `error`
// when the loader refuses.
bool CloseDynamicLibrary(DynamicLibraryHandle handle, std::string& error);

// True while the library at `path` is loaded in this process (asked without loading it).
bool IsDynamicLibraryResident(const std::string& path);

}  // namespace Meridane
