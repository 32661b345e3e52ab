#include "standalonevst3/Tarnix3/Plugin/Vst3PluginLoader.h"

#include "standalonevst3/Tarnix3/Host/Located.h"

#include "basictools/log/CLog.h"

namespace Meridane {
namespace Standalone {

using CreateFailure = Vst3Hosting::Vst3PluginInstance::CreateFailure;

Vst3PluginLoader::Vst3PluginLoader(Steinberg::IPluginFactory* inFactory,
                                   const Steinberg::PClassInfo& inClass,
                                   Steinberg::FUnknown* inHostContext)
    : mFactory(inFactory), mClass(inClass), mHostContext(inHostContext)
{
}

Vst3PluginLoader::~Vst3PluginLoader()
{
    Terminate();
    CSingleton<CLog>::GetInstance()->Log(kLogExit, CLog::kDebug, TARNIX3_LOCATED);
}

bool Vst3PluginLoader::Create()
{
    std::string error;
    if (mInstance.Create(mFactory, mClass.cid, mHostContext, error))
        return true;
    CLog* log = CSingleton<CLog>::GetInstance();
    switch (mInstance.GetLastFailure())
    {
    case CreateFailure::kNoFactory:
    case CreateFailure::kComponent:
    case CreateFailure::kNoProcessor:
        log->Log(kLogInit, CLog::kError, "HOST Failed to create instance of PROCESSOR");
        break;
    case CreateFailure::kController:
        log->Log(kLogInit, CLog::kError, "HOST Failed to create instance of CONTROLLER");
        break;
    default:
        break;
    }
    log->Log(kLogExit, CLog::kError, "HOST error on widget creation: ", error);
    return false;
}

Steinberg::Vst::IEditController* Vst3PluginLoader::GetController() const
{
    Steinberg::Vst::IEditController* controller = mInstance.GetController();
    if (controller == nullptr)
        CSingleton<CLog>::GetInstance()->Log(kLogExit, CLog::kError, "HOST - no controller");
    return controller;
}

void Vst3PluginLoader::Terminate()
{
    mInstance.Terminate();
}

}  // namespace Standalone
}  // namespace Meridane
