#pragma once
// Vst3Module: one VST3 plug-in library loaded the way Linux hosts load it. The path is a bundle
// folder (Product.vst3, whose library is Contents/x86_64-linux/Product.so) or the library file
// itself. The library is opened through the foundation's SharedLibrary, ModuleEntry receives its
// handle before GetPluginFactory is called, and Unload gives the factory back, calls ModuleExit
// and closes the library.
//
//   Vst3Module module;
//   if (!module.Load("build/Tarnix3.vst3", error)) ...
//   Steinberg::PClassInfo2 info;
//   if (module.FindClass(Vst3Module::kAudioModuleClass, info)) ...   // then Vst3PluginInstance
//   module.Unload(error);
//
// Every object created from the factory must be released before Unload: ModuleExit comes after
// the last release, as the module expects. Nothing here logs; failures come back as a reason
// text and a LoadFailure. One thread at a time (the host's message thread).

#include "pluginterfaces/base/ipluginbase.h"

#include "basictools/platform/SharedLibrary.h"

#include <string>
#include <vector>

namespace Meridane {
namespace Vst3Hosting {

class Vst3Module
{
public:
    // The category of the audio processor classes, the ones hosts create.
    static constexpr const char* kAudioModuleClass = "Audio Module Class";

    // Why the last Load failed.
    enum class LoadFailure
    {
        kNone,
        kLibraryNotLoaded,  // the library does not open
        kMissingExport,     // GetPluginFactory, ModuleEntry or ModuleExit is missing
        kEntryRefused,      // ModuleEntry answered false
        kNoFactory,         // GetPluginFactory gave nothing
    };

    Vst3Module() = default;
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    // "<bundle>/Contents/x86_64-linux/<bundle name without .vst3>.so" (trailing separators of
    // the bundle path ignored).
    static std::string LibraryPathOf(const std::string& bundlePath);
    // The library a path names: a folder is a bundle (LibraryPathOf); anything else is taken
    // as the library itself.
    static std::string ResolveLibraryPath(const std::string& path);
    // True while the library at `libraryPath` is loaded in this process.
    static bool IsLibraryResident(const std::string& libraryPath);

    // Loads a bundle or a library (a module held before is unloaded first). False with a reason
    // when the library does not open, lacks an export, ModuleEntry refuses or no factory comes
    // back; nothing stays loaded then.
    bool Load(const std::string& path, std::string& error);
    // False with a reason when ModuleExit or the loader refuses; the module is gone from this
    // object's side in any case. True when nothing is loaded.
    bool Unload(std::string& error);

    bool IsLoaded() const { return mLibrary.IsLoaded(); }
    LoadFailure GetLastFailure() const { return mLastFailure; }
    const std::string& GetLibraryPath() const { return mLibraryPath; }
    Steinberg::IPluginFactory* GetFactory() const { return mFactory; }
    // An export of the library, or null.
    void* FindExport(const char* name) const;

    // The factory's class records, in the factory's order (basic records are widened).
    std::vector<Steinberg::PClassInfo2> ListClasses() const;
    // The first class of that category; false when there is none.
    bool FindClass(const char* category, Steinberg::PClassInfo2& info) const;

private:
    bool Fail(LoadFailure failure, const std::string& reason, std::string& error);

    mutable SharedLibrary mLibrary;
    Steinberg::IPluginFactory* mFactory = nullptr;
    bool mEntered = false;
    std::string mLibraryPath;
    LoadFailure mLastFailure = LoadFailure::kNone;
};

}  // namespace Vst3Hosting
}  // namespace Meridane
