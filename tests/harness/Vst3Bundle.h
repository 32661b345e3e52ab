#pragma once
// One VST3 bundle loaded the way a Linux host loads it: the library inside the bundle is
// opened, ModuleEntry receives its handle, and GetPluginFactory gives the class factory.
// Unload gives the factory back, calls ModuleExit and closes the library.
//
//   Vst3Bundle bundle;
//   if (!bundle.Load("build/Tarnix3.vst3", error)) ...
//   for (const auto& info : bundle.ListClasses()) ...
//   bundle.Unload(error);
//
// Every object created from the factory must be released before Unload. One thread.

#include "pluginterfaces/base/ipluginbase.h"

#include <string>
#include <vector>

namespace TarnixTest {

class Vst3Bundle
{
public:
    Vst3Bundle() = default;
    ~Vst3Bundle();
    Vst3Bundle(const Vst3Bundle&) = delete;
    Vst3Bundle& operator=(const Vst3Bundle&) = delete;

    // "<bundle>/Contents/x86_64-linux/<bundle name without .vst3>.so"
    static std::string LibraryPathOf(const std::string& bundlePath);
    // True while the library at `libraryPath` is loaded in this process.
    static bool IsLibraryResident(const std::string& libraryPath);

    // False with a reason when the library does not open, lacks an export, ModuleEntry
    // refuses or no factory comes back (nothing stays loaded then).
    bool Load(const std::string& bundlePath, std::string& error);
    // False with a reason when ModuleExit or the loader refuses; the bundle is unloaded from
    // this object's side in any case. True when nothing is loaded.
    bool Unload(std::string& error);

    bool IsLoaded() const { return mHandle != nullptr; }
    const std::string& GetLibraryPath() const { return mLibraryPath; }
    Steinberg::IPluginFactory* GetFactory() const { return mFactory; }
    // An export of the library, or null.
    void* FindExport(const char* name) const;

    // The factory's class records, in the factory's order.
    std::vector<Steinberg::PClassInfo2> ListClasses() const;
    // The first class of that category ("Audio Module Class"); false when there is none.
    bool FindClass(const char* category, Steinberg::PClassInfo2& info) const;

private:
    void* mHandle = nullptr;
    Steinberg::IPluginFactory* mFactory = nullptr;
    std::string mLibraryPath;
};

}  // namespace TarnixTest
