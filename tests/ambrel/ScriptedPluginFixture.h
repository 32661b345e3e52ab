#pragma once
// ScriptedPluginFixture: the scripted VST3 plug-in (tests/fakes) installed as Tarnix3.vst3 in
// the test's system folder, reset, and its control reached through the module's
// FakeVst3GetControl, for the tests that run Ambrel over it. The test's thread.

#include "AmbrelTestFolders.h"
#include "fakes/FakeVst3Plugin.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <stdexcept>

namespace TarnixTest {

class ScriptedPluginFixture : public ::testing::Test
{
protected:
    ScriptedPluginFixture() : mModule(::dlopen(TARNIX_FAKE_VST3_MODULE, RTLD_NOW | RTLD_LOCAL))
    {
        auto control = reinterpret_cast<FakeVst3Control* (*)()>(
            mModule != nullptr ? ::dlsym(mModule, "FakeVst3GetControl") : nullptr);
        if (control == nullptr)
            throw std::runtime_error("the scripted plug-in does not load");
        mControl = control();
        mControl->Reset();
        mFolders.InstallInSystemFolder(TARNIX_FAKE_VST3_MODULE, "Tarnix3.vst3");
    }
    ~ScriptedPluginFixture() override
    {
        if (mModule != nullptr)
            ::dlclose(mModule);
    }

    AmbrelTestFolders mFolders;
    void* mModule;
    FakeVst3Control* mControl = nullptr;
};

}  // namespace TarnixTest
