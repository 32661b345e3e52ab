/*
 * Opens a VST3 bundle's shared library with the dynamic loader, starts the module in it and reads
 * the classes its factory offers. Load fills the library handle first and the factory last, and
 * Unload gives them back in reverse order. The handle tells Unload and FindExport whether a
 * library is open; the factory tells ListClasses, and FindClass through it, whether there is
 * anything to ask. A failed Load leaves both null, so the object can be loaded again.
 */
#include "Vst3Bundle.h"

#include "pluginterfaces/base/funknown.h"

#include <dlfcn.h>
#include <cstring>

using namespace Steinberg;

namespace TarnixTest {

namespace {

using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();

// dlerror clears its text as it returns it, so this is called once, directly after the dl call
// that failed.
std::string LoaderError()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown loader error";
}

}  // namespace

Vst3Bundle::~Vst3Bundle()
{
    std::string ignored;
    Unload(ignored);
}

// "/tmp/Foo.vst3/" loses its last slash, gives the name "Foo" and so
// "/tmp/Foo.vst3/Contents/x86_64-linux/Foo.so".
std::string Vst3Bundle::LibraryPathOf(const std::string& bundlePath)
{
    std::string bundle = bundlePath;
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    const size_t slash = bundle.find_last_of('/');
    std::string name = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
    const std::string extension = ".vst3";
    if (name.size() > extension.size() &&
        name.compare(name.size() - extension.size(), extension.size(), extension) == 0)
        name.resize(name.size() - extension.size());
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

bool Vst3Bundle::IsLibraryResident(const std::string& libraryPath)
{
    // RTLD_NOLOAD maps nothing, but a hit still adds a reference, which the dlclose below gives
    // back.
    void* handle = dlopen(libraryPath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

bool Vst3Bundle::Load(const std::string& bundlePath, std::string& error)
{
    std::string ignored;
    Unload(ignored);
    mLibraryPath = LibraryPathOf(bundlePath);
    // RTLD_NOW makes a library with unresolved symbols fail here instead of at a later call.
    mHandle = dlopen(mLibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (mHandle == nullptr)
    {
        error = "cannot open " + mLibraryPath + ": " + LoaderError();
        return false;
    }
    auto entry = reinterpret_cast<ModuleEntryProc>(FindExport("ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactoryProc>(FindExport("GetPluginFactory"));
    // ModuleExit is needed only by Unload, but is looked up before the entry runs: up to here,
    // dlclose alone undoes everything.
    if (entry == nullptr || getFactory == nullptr || FindExport("ModuleExit") == nullptr)
    {
        error = mLibraryPath + " lacks ModuleEntry, ModuleExit or GetPluginFactory";
        dlclose(mHandle);
        mHandle = nullptr;
        return false;
    }
    // A module that refused its entry is closed directly, since Unload would call its ModuleExit.
    if (!entry(mHandle))
    {
        error = "ModuleEntry refused";
        dlclose(mHandle);
        mHandle = nullptr;
        return false;
    }
    mFactory = getFactory();
    if (mFactory == nullptr)
    {
        error = "GetPluginFactory gave no factory";
        // The entry has succeeded, so ModuleExit is due; its own error is dropped to keep the
        // message above.
        Unload(ignored);
        return false;
    }
    return true;
}

// Goes on after a failure so that the handle is always given up; if both steps fail, `error` holds
// the dlclose message. With nothing loaded it succeeds.
bool Vst3Bundle::Unload(std::string& error)
{
    if (mHandle == nullptr)
        return true;
    bool ok = true;
    // The factory's code lives in the library, so it is released before the module ends and is
    // unmapped.
    if (mFactory != nullptr)
    {
        mFactory->release();
        mFactory = nullptr;
    }
    auto exitModule = reinterpret_cast<ModuleExitProc>(FindExport("ModuleExit"));
    if (exitModule == nullptr || !exitModule())
    {
        error = "ModuleExit refused";
        ok = false;
    }
    if (dlclose(mHandle) != 0)
    {
        error = "cannot close " + mLibraryPath + ": " + LoaderError();
        ok = false;
    }
    mHandle = nullptr;
    return ok;
}

void* Vst3Bundle::FindExport(const char* name) const
{
    return mHandle != nullptr ? dlsym(mHandle, name) : nullptr;
}

std::vector<PClassInfo2> Vst3Bundle::ListClasses() const
{
    std::vector<PClassInfo2> classes;
    if (mFactory == nullptr)
        return classes;
    FUnknownPtr<IPluginFactory2> factory2(mFactory);
    for (int32 i = 0; i < mFactory->countClasses(); ++i)
    {
        PClassInfo2 info;
        if (factory2)
        {
            if (factory2->getClassInfo2(i, &info) == kResultOk)
                classes.push_back(info);
            // With IPluginFactory2 present, a class whose query fails is left out, not asked for
            // again through the basic call.
            continue;
        }
        PClassInfo basic;
        if (mFactory->getClassInfo(i, &basic) == kResultOk)
        {
            // PClassInfo has just these four fields; the others keep what PClassInfo2's
            // constructor set.
            std::memcpy(info.cid, basic.cid, sizeof(TUID));
            info.cardinality = basic.cardinality;
            std::memcpy(info.category, basic.category, sizeof(info.category));
            std::memcpy(info.name, basic.name, sizeof(info.name));
            classes.push_back(info);
        }
    }
    return classes;
}

// Takes the first match in the factory's order; without one, `info` stays untouched.
bool Vst3Bundle::FindClass(const char* category, PClassInfo2& info) const
{
    for (const PClassInfo2& candidate : ListClasses())
    {
        if (std::strncmp(candidate.category, category, sizeof(candidate.category)) == 0)
        {
            info = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace TarnixTest
