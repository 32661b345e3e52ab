#pragma once
// SharedLibrary: owner of one loaded dynamic library (an engine library, or the preset
// database's SQLite library). It knows nothing of what the library holds: callers look up the
// exports they need by name and signature.
//
//   SharedLibrary library;
//   if (library.LoadLibrary(path))
//       if (auto create = library.GetFunction<IProcessorFactory*()>("GetProcessorFactory"))
//           factory = create();
//
// The module stays loaded until FreeLibrary or destruction, so every object made from its code
// must be gone by then (the engine host deletes processors and factories before their library).
// Failures are reported by results and by GetErrorText (the system loader's text); nothing
// here logs or throws. Not copyable; one thread at a time (the message thread).

#include "basictools/platform/Platform.h"

#include <functional>
#include <string>

namespace Meridane {

class SharedLibrary
{
public:
    SharedLibrary() = default;
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // Loads the library at `inPath` (a narrow UTF-8 path). A module held before is released
    // first, so a handle is never leaked. True when a module is held afterwards; otherwise the
    // loader's reason is in GetErrorText.
    bool LoadLibrary(const std::string& inPath);

    // Releases the module, if any; the handle is null afterwards. False (reason in GetErrorText)
    // when the loader refused to release it.
    bool FreeLibrary();

    bool IsLoaded() const { return mHandle != nullptr; }

    // The system loader's handle of the module (null when none is held), for entry points
    // that want it, such as a VST3 plug-in's ModuleEntry.
    DynamicLibraryHandle GetHandle() const { return mHandle; }

    // The loader's text of the last failure of this object; empty while nothing failed.
    const std::string& GetErrorText() const { return mErrorText; }

    // The export of that name as a callable of the given signature, e.g.
    // GetFunction<int(const char*)>("Name"). Empty when no module is held or the module has no
    // such export. The caller vouches for the signature.
    template <typename Signature>
    std::function<Signature> GetFunction(const std::string& inName)
    {
        void* address = FindSymbol(inName);
        if (address == nullptr)
            return {};
        return std::function<Signature>(reinterpret_cast<Signature*>(address));
    }

    // The address of the export of that name, or null (no module held, or no such export).
    void* FindSymbol(const std::string& inName);

private:
    DynamicLibraryHandle mHandle = nullptr;
    std::string mErrorText;
};

}  // namespace Meridane
