#pragma once
// The plug-in library's entry points: the class factory with the product's records, the module
// hooks, and the VST2 entry with its effect creation.
//
// The exported C functions themselves are defined once per library by
// MERIDANE_DEFINE_PLUGIN_EXPORTS (PluginExports.h) with the library's two create functions;
// they forward here. The Tarnix3 bundle passes BaseProcessor::createInstance and
// BaseController::createInstance; test bundles pass their own classes under the same records.
//
// GetPluginFactory:
//  1. when the module's factory exists, it gains a reference and is returned;
//  2. otherwise a factory is made from the factory record (its initial reference is the
//     caller's) and the processor class, then the controller class, are registered with their
//     create functions and a null context.
// Two calls therefore return the same factory holding two references. The factory lives until
// its last reference goes; the next call after that builds a new one. The first call must not
// race another (hosts call it from their loading thread).
//
// VSTPluginMain (the VST2 entry):
//  1. asks the host for its VST version; 0 gives null;
//  2. runs InitModule; false gives null;
//  3. createEffectInstance: the VST2 wrapper over the processor class of the factory, under the
//     unique id 'TRX3'; null when it cannot be built. The factory reference taken for it is
//     given back before returning.
//
// InitModule and DeinitModule keep no state and return true.

#include "sdkhelpers/PluginFactory.h"
#include "wrapperlib/Shared/CreateInstanceOrLog.h"
#include "wrapperlib/Vst2Layer/AudioEffectX.h"

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"

#include <exception>

namespace Meridane {
namespace WrapperLib {

// The create functions of the library's two classes.
struct PluginClassCreators
{
    Steinberg::CPluginFactory::CreateFunction mCreateProcessor;
    Steinberg::CPluginFactory::CreateFunction mCreateController;
};

Steinberg::IPluginFactory* GetPluginFactory(const PluginClassCreators& creators);

bool InitModule();
bool DeinitModule();

Vst2::AudioEffectX* createEffectInstance(Vst2::audioMasterCallback audioMaster,
                                         const PluginClassCreators& creators);
Vst2::AEffect* VSTPluginMain(Vst2::audioMasterCallback audioMaster,
                             const PluginClassCreators& creators);

}  // namespace WrapperLib
}  // namespace Meridane
