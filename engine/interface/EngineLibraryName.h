#pragma once
// The file name of an engine library, composed in one place for the plug-in framework (which
// loads engine libraries named by the `processor` elements of a processor contents XML) and for
// the build of the engine libraries themselves (whose CMake targets keep the platform's default
// prefix and suffix, so that their files carry exactly the names composed here).
//
// A `processor` element gives the library's folder ("libpath64", relative to a resources
// folder) and its base name ("libname"). On Linux the file text is
//
//     <libpath64> "/" "lib" <libname> ".so"        e.g. "x86_64-linux/libtarnixProcessor.so"
//
// - "lib" and ".so" are what the linker gives a shared library by default, so the build needs
//   no renaming and `dlopen` finds the file by its usual name;
// - a backslash in libpath64 (the folder separator of older description files) becomes "/";
// - no separator is added when libpath64 is empty or already ends with one, so an empty folder
//   gives a name relative to the resources folder rather than an absolute path.
//
// The result is searched as a relative file name in the resources folders. Header only.

#include <string>

namespace Meridane {
namespace Processor {

constexpr const char* kEngineLibraryPrefix = "lib";
constexpr const char* kEngineLibraryExtension = ".so";
constexpr char kEngineLibraryFolderSeparator = '/';

// "libpath64" + separator + prefix + "libname" + extension, as described above.
inline std::string ComposeEngineLibraryFileText(const std::string& inLibPath64,
                                                const std::string& inLibName)
{
    std::string text = inLibPath64;
    for (char& c : text)
        if (c == '\\')
            c = kEngineLibraryFolderSeparator;
    if (!text.empty() && text.back() != kEngineLibraryFolderSeparator)
        text += kEngineLibraryFolderSeparator;
    return text + kEngineLibraryPrefix + inLibName + kEngineLibraryExtension;
}

}  // namespace Processor
}  // namespace Meridane
