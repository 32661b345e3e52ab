// The module loader against the test bundle (bundle folder or library path) and against a
// scripted module that journals the entry points: ModuleEntry before the factory, ModuleExit
// after the last object is gone, and every way a library can fail to load.
#include "fakes/FakeVst3Plugin.h"
#include "vst3hosting/Vst3Module.h"
#include "vst3hosting/Vst3PluginInstance.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>

using Meridane::Vst3Hosting::Vst3Module;
using Meridane::Vst3Hosting::Vst3PluginInstance;
using TarnixTest::FakeVst3Control;
using TarnixTest::FakeVst3Script;

namespace {

const std::string kTestBundle = TARNIX_TEST_BUNDLE;
const std::string kFakeModule = TARNIX_FAKE_VST3_MODULE;

// The scripted module held open by the test, so that its script is written before the module
// loader opens it and its journal can be read after the loader closed it.
class ScriptedModule
{
public:
    // dlopen counts its users per library: when the module loader opens the same path it gets this
    // same copy, with the same control object. The count held here keeps the library mapped when
    // the loader closes its own handle.
    ScriptedModule() : mHandle(dlopen(kFakeModule.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        auto get = reinterpret_cast<FakeVst3Control* (*)()>(dlsym(mHandle, "FakeVst3GetControl"));
        mControl = get != nullptr ? get() : nullptr;
        // Clears script and journal, so that a switch set for one test or case does not carry over
        // to the next.
        if (mControl != nullptr)
            mControl->Reset();
    }
    ~ScriptedModule()
    {
        if (mHandle != nullptr)
            dlclose(mHandle);
    }
    // Neither operator checks for null, so IsOpen() has to be asserted before the script is used.
    FakeVst3Control& operator*() { return *mControl; }
    FakeVst3Control* operator->() { return mControl; }
    bool IsOpen() const { return mControl != nullptr; }

private:
    void* mHandle;
    FakeVst3Control* mControl;
};

}  // namespace

TEST(Vst3Module, ABundleFolderOrItsLibraryLoadsTheSameModule)
{
    const std::string library = Vst3Module::LibraryPathOf(kTestBundle);
    EXPECT_EQ(library, kTestBundle + "/Contents/x86_64-linux/Tarnix3.so");
    // The trailing slash must make no difference, and a path that is already the library is kept
    // as given.
    for (const std::string& path : {kTestBundle, kTestBundle + "/", library})
    {
        SCOPED_TRACE(path);
        Vst3Module module;
        std::string error;
        ASSERT_TRUE(module.Load(path, error)) << error;
        EXPECT_EQ(module.GetLibraryPath(),
                  path == library ? library : Vst3Module::LibraryPathOf(path));
        EXPECT_EQ(module.ListClasses().size(), 2u);
        ASSERT_TRUE(module.Unload(error)) << error;
        EXPECT_FALSE(module.IsLoaded());
        // A library still mapped would make the next round's Load find it already there, so each
        // round has to end with it gone.
        EXPECT_FALSE(Vst3Module::IsLibraryResident(library));
    }
}

TEST(Vst3Module, EntryBeforeTheFactoryAndExitAfterTheLastRelease)
{
    ScriptedModule script;
    // The inner scope ends before the journal is read, so the plug-in and module objects are
    // destroyed by then and their last calls are recorded.
    ASSERT_TRUE(script.IsOpen());
    {
        Vst3Module module;
        std::string error;
        ASSERT_TRUE(module.Load(kFakeModule, error)) << error;
        Steinberg::PClassInfo2 info;
        ASSERT_TRUE(module.FindClass(Vst3Module::kAudioModuleClass, info));
        EXPECT_STREQ(info.name, "Fake Instrument") << "the first audio module class";
        Vst3PluginInstance plugin;
        ASSERT_TRUE(plugin.Create(module.GetFactory(), info.cid, nullptr, error)) << error;
        // The plug-in gives up its objects before the module is unloaded, because their code lies
        // in the library and ModuleExit has to come after the last release.
        plugin.Terminate();
        ASSERT_TRUE(module.Unload(error)) << error;
    }
    const auto& journal = script->mJournal;
    // Guards the accesses from both ends below; size() - 2 would wrap around on a shorter journal.
    ASSERT_GE(journal.size(), 4u);
    EXPECT_EQ(journal[0], "ModuleEntry");
    EXPECT_EQ(journal[1], "GetPluginFactory");
    EXPECT_EQ(journal[journal.size() - 2], "factory destroyed");
    EXPECT_EQ(journal.back(), "ModuleExit");
    EXPECT_EQ(script->mLiveObjects, 0);
}

TEST(Vst3Module, ALibraryThatCannotServeLeavesNothingLoaded)
{
    struct Case
    {
        const char* mName;
        std::string mPath;
        // Points to the switch in the script that provokes the failure. It is null where the path
        // alone does so.
        bool FakeVst3Script::*mFlag;
        Vst3Module::LoadFailure mFailure;
        bool mExitCalled;
    };
    const Case cases[] = {
        {"missing file", "/nonexistent/Tarnix3.vst3", nullptr,
         Vst3Module::LoadFailure::kLibraryNotLoaded, false},
        {"no entry points", TARNIX_LIBRARY_WITHOUT_FACTORY, nullptr,
         Vst3Module::LoadFailure::kMissingExport, false},
        {"entry refused", kFakeModule, &FakeVst3Script::mRefuseEntry,
         Vst3Module::LoadFailure::kEntryRefused, false},
        {"no factory", kFakeModule, &FakeVst3Script::mNoFactory,
         Vst3Module::LoadFailure::kNoFactory, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.mName);
        // Opened anew for each case, even where the loader is given another path; the journal then
        // stays empty and shows no ModuleExit.
        ScriptedModule script;
        ASSERT_TRUE(script.IsOpen());
        // Member access binds tighter than .*, so test.mFlag is read first and then applied to
        // mScript.
        if (test.mFlag != nullptr)
            script->mScript.*test.mFlag = true;
        Vst3Module module;
        std::string error;
        EXPECT_FALSE(module.Load(test.mPath, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(module.GetLastFailure(), test.mFailure);
        EXPECT_FALSE(module.IsLoaded());
        EXPECT_EQ(module.GetFactory(), nullptr);
        // With no factory the entry had already succeeded, so ModuleExit has to follow although
        // Load fails.
        EXPECT_EQ(script->Contains("ModuleExit"), test.mExitCalled)
            << "an entry that succeeded is balanced, a refused one is not";
    }
}
