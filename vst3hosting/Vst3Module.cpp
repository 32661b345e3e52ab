#include "vst3hosting/Vst3Module.h"

#include "basictools/platform/Platform.h"

#include <cstring>
#include <filesystem>

using namespace Steinberg;

namespace Meridane {
namespace Vst3Hosting {

namespace {

using ModuleEntryProc = bool(void*);
using ModuleExitProc = bool();
using GetFactoryProc = IPluginFactory*();

constexpr const char* kBundleExtension = ".vst3";

}  // namespace

Vst3Module::~Vst3Module()
{
    std::string ignored;
    Unload(ignored);
}

std::string Vst3Module::LibraryPathOf(const std::string& bundlePath)
{
    std::string bundle = bundlePath;
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    std::string name = GetFileName(bundle);
    const size_t extension = std::strlen(kBundleExtension);
    if (name.size() > extension &&
        name.compare(name.size() - extension, extension, kBundleExtension) == 0)
        name.resize(name.size() - extension);
    return bundle + "/Contents/x86_64-linux/" + name + ".so";
}

std::string Vst3Module::ResolveLibraryPath(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error) ? LibraryPathOf(path) : path;
}

bool Vst3Module::IsLibraryResident(const std::string& libraryPath)
{
    return IsDynamicLibraryResident(libraryPath);
}

bool Vst3Module::Fail(LoadFailure failure, const std::string& reason, std::string& error)
{
    error = reason;
    std::string ignored;
    Unload(ignored);
    mLastFailure = failure;
    return false;
}

bool Vst3Module::Load(const std::string& path, std::string& error)
{
    std::string ignored;
    Unload(ignored);
    mLastFailure = LoadFailure::kNone;
    mLibraryPath = ResolveLibraryPath(path);
    if (!mLibrary.LoadLibrary(mLibraryPath))
        return Fail(LoadFailure::kLibraryNotLoaded,
                    "cannot open " + mLibraryPath + ": " + mLibrary.GetErrorText(), error);

    auto entry = mLibrary.GetFunction<ModuleEntryProc>("ModuleEntry");
    auto getFactory = mLibrary.GetFunction<GetFactoryProc>("GetPluginFactory");
    if (!entry || !getFactory || FindExport("ModuleExit") == nullptr)
        return Fail(LoadFailure::kMissingExport,
                    mLibraryPath + " lacks ModuleEntry, ModuleExit or GetPluginFactory", error);
    if (!entry(mLibrary.GetHandle()))
        return Fail(LoadFailure::kEntryRefused, "ModuleEntry refused", error);
    mEntered = true;
    mFactory = getFactory();
    if (mFactory == nullptr)
        return Fail(LoadFailure::kNoFactory, "GetPluginFactory gave no factory", error);
    return true;
}

bool Vst3Module::Unload(std::string& error)
{
    if (!mLibrary.IsLoaded())
        return true;
    bool ok = true;
    if (mFactory != nullptr)
    {
        mFactory->release();
        mFactory = nullptr;
    }
    if (mEntered)
    {
        mEntered = false;
        auto exitModule = mLibrary.GetFunction<ModuleExitProc>("ModuleExit");
        if (!exitModule || !exitModule())
        {
            error = "ModuleExit refused";
            ok = false;
        }
    }
    if (!mLibrary.FreeLibrary())
    {
        error = "cannot close " + mLibraryPath + ": " + mLibrary.GetErrorText();
        ok = false;
    }
    return ok;
}

void* Vst3Module::FindExport(const char* name) const
{
    return mLibrary.FindSymbol(name);
}

std::vector<PClassInfo2> Vst3Module::ListClasses() const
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
            continue;
        }
        PClassInfo basic;
        if (mFactory->getClassInfo(i, &basic) == kResultOk)
        {
            std::memcpy(info.cid, basic.cid, sizeof(TUID));
            info.cardinality = basic.cardinality;
            std::memcpy(info.category, basic.category, sizeof(info.category));
            std::memcpy(info.name, basic.name, sizeof(info.name));
            classes.push_back(info);
        }
    }
    return classes;
}

bool Vst3Module::FindClass(const char* category, PClassInfo2& info) const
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

}  // namespace Vst3Hosting
}  // namespace Meridane
