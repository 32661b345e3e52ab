/*
 * Builds the class factory on first use and serves both plug-in formats from it. VST3 callers get
 * the factory itself, while the VST2 entry borrows it, has a wrapper made around the processor
 * class and returns that wrapper's AEffect. The shared state is gPluginFactory, which is tested
 * and set here without a lock.
 */
#include "wrapperlib/VST3/PluginEntry.h"

#include "wrapperlib/Constants/PluginClassIds.h"
#include "wrapperlib/VST3/PluginFactoryRecords.h"
#include "wrapperlib/Vst2Layer/Vst2Wrapper.h"

using Steinberg::CPluginFactory;
using Steinberg::gPluginFactory;

namespace Meridane {
namespace WrapperLib {

Steinberg::IPluginFactory* GetPluginFactory(const PluginClassCreators& creators)
{
    // Once a factory exists, creators is ignored: the create functions given by the call that
    // built it stay in use.
    if (gPluginFactory != nullptr)
    {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    gPluginFactory = new CPluginFactory(GetFactoryRecord());
    gPluginFactory->registerClass(GetProcessorClassRecord(), creators.mCreateProcessor, nullptr);
    gPluginFactory->registerClass(GetControllerClassRecord(), creators.mCreateController, nullptr);
    return gPluginFactory;
}

bool InitModule()
{
    return true;
}

bool DeinitModule()
{
    return true;
}

Vst2::AudioEffectX* createEffectInstance(Vst2::audioMasterCallback audioMaster,
                                         const PluginClassCreators& creators)
{
    Steinberg::IPluginFactory* factory = GetPluginFactory(creators);
    Steinberg::TUID processorId;
    kVst3ProcessorUID.toTUID(processorId);
    Vst2::AudioEffectX* effect =
        Vst2::Vst2Wrapper::create(factory, processorId, kVst2UniqueId, audioMaster);
    // Must follow create: when this call built the factory, its reference may be the only one, and
    // releasing it sooner would destroy the object that create works on.
    factory->release();
    return effect;
}

Vst2::AEffect* VSTPluginMain(Vst2::audioMasterCallback audioMaster,
                             const PluginClassCreators& creators)
{
    if (audioMaster == nullptr ||
        audioMaster(nullptr, Vst2::audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    if (!InitModule())
        return nullptr;
    Vst2::AudioEffectX* effect = createEffectInstance(audioMaster, creators);
    return effect != nullptr ? effect->getAeffect() : nullptr;
}

}  // namespace WrapperLib
}  // namespace Meridane
