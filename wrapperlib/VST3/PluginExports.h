#pragma once
// The four exports of a plug-in library, defined by one line in one source file of the library:
//
//   MERIDANE_DEFINE_PLUGIN_EXPORTS(&BaseProcessor::createInstance, &BaseController::createInstance)
//
// GetPluginFactory, ModuleEntry(void*), ModuleExit and VSTPluginMain, with C linkage and
// default visibility; the bundle's linker version script keeps these four and hides the rest
// (cmake/Vst3Bundle.cmake). The source file must be compiled into the library itself, not into
// a static library, or the linker drops the unreferenced functions.
//
// While the library loads, its log is sent to its own file in the user's data folder instead
// of standard output, which belongs to the host (CLog::SetModuleOutput).

#include "basictools/log/CLog.h"
#include "sdkhelpers/ModuleEntry.h"
#include "wrapperlib/VST3/PluginEntry.h"

#include "pluginterfaces/base/fplatform.h"

#define MERIDANE_DEFINE_PLUGIN_EXPORTS(createProcessor, createController)                          \
    namespace {                                                                                    \
    const ::Meridane::WrapperLib::PluginClassCreators kMeridanePluginCreators{(createProcessor),   \
                                                                              (createController)}; \
    struct MeridanePluginLogOutput                                                                 \
    {                                                                                              \
        MeridanePluginLogOutput()                                                                  \
        {                                                                                          \
            ::Meridane::CLog::SetModuleOutput(::Meridane::CLog::ModuleOutput::kOwnFile);           \
        }                                                                                          \
    };                                                                                             \
    const MeridanePluginLogOutput kMeridanePluginLogOutput;                                        \
    }                                                                                              \
    extern "C" {                                                                                   \
    SMTG_EXPORT_SYMBOL ::Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory()                  \
    {                                                                                              \
        return ::Meridane::WrapperLib::GetPluginFactory(kMeridanePluginCreators);                  \
    }                                                                                              \
    SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle)                                 \
    {                                                                                              \
        return ::Steinberg::EnterModule(sharedLibraryHandle, &::Meridane::WrapperLib::InitModule); \
    }                                                                                              \
    SMTG_EXPORT_SYMBOL bool ModuleExit()                                                           \
    {                                                                                              \
        return ::Steinberg::ExitModule(&::Meridane::WrapperLib::DeinitModule);                     \
    }                                                                                              \
    SMTG_EXPORT_SYMBOL ::Vst2::AEffect* VSTPluginMain(::Vst2::audioMasterCallback audioMaster)     \
    {                                                                                              \
        return ::Meridane::WrapperLib::VSTPluginMain(audioMaster, kMeridanePluginCreators);        \
    }                                                                                              \
    }
