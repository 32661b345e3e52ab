// The scripted VST3 plug-in of FakeVst3Plugin.h as a module, with the Linux entry points.
#include "fakes/FakeVst3Plugin.h"

#include "pluginterfaces/base/funknown.h"

using TarnixTest::GetFakeVst3Control;

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* handle)
{
    GetFakeVst3Control().Write(handle != nullptr ? "ModuleEntry" : "ModuleEntry null");
    return !GetFakeVst3Control().mScript.mRefuseEntry;
}

SMTG_EXPORT_SYMBOL bool ModuleExit()
{
    GetFakeVst3Control().Write("ModuleExit");
    return true;
}

SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* GetPluginFactory()
{
    GetFakeVst3Control().Write("GetPluginFactory");
    if (GetFakeVst3Control().mScript.mNoFactory)
        return nullptr;
    return TarnixTest::MakeFakeVst3Factory();
}

}  // extern "C"
