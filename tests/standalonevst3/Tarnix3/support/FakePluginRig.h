#pragma once
// The hosted plug-in of Tarnix3 (Vst3Plugin) over the scripted VST3 plug-in
// (fakes/FakeVst3Plugin.h), created in-process with its state folder in a temporary folder.
// Change the script before Create; the rig releases the plug-in when it goes.

#include "basictools/LogTestSupport.h"
#include "fakes/FakeVst3Plugin.h"
#include "standalonevst3/Tarnix3/Audio/AudioReports.h"
#include "standalonevst3/Tarnix3/Plugin/Vst3Plugin.h"

#include <memory>

namespace TarnixTest {

class FakePluginRig
{
public:
    FakePluginRig() { GetFakeVst3Control().Reset(); }
    ~FakePluginRig()
    {
        Destroy();
        mFactory->release();
    }
    FakePluginRig(const FakePluginRig&) = delete;
    FakePluginRig& operator=(const FakePluginRig&) = delete;

    FakeVst3Control& Control() { return GetFakeVst3Control(); }

    Meridane::Standalone::Vst3Plugin& Create(const std::string& inFolder = {})
    {
        Destroy();
        Steinberg::PClassInfo info;
        mFactory->getClassInfo(1, &info);
        auto loader =
            std::make_unique<Meridane::Standalone::Vst3PluginLoader>(mFactory, info, nullptr);
        mPlugin = new Meridane::Standalone::Vst3Plugin(std::move(loader),
                                                       inFolder.empty() ? mFolder.Path() : inFolder,
                                                       mReports);
        return *mPlugin;
    }
    // Releases the plug-in (its states are saved).
    void Destroy()
    {
        if (mPlugin != nullptr)
            mPlugin->release();
        mPlugin = nullptr;
    }
    Meridane::Standalone::Vst3Plugin& Plugin() { return *mPlugin; }
    Meridane::Standalone::AudioReports& Reports() { return mReports; }
    const TempFolder& Folder() const { return mFolder; }

private:
    TempFolder mFolder;
    Steinberg::IPluginFactory* mFactory = MakeFakeVst3Factory();
    Meridane::Standalone::AudioReports mReports;
    Meridane::Standalone::Vst3Plugin* mPlugin = nullptr;
};

}  // namespace TarnixTest
