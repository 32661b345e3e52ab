#pragma once
// CreateInstanceOrLog: the body of the processor's and the controller's create functions, used
// by the plug-in's class factory (VST3/PluginEntry.h). Any thread the host creates classes on.

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"

#include "pluginterfaces/base/funknown.h"

namespace Meridane {
namespace WrapperLib {

// The body of a create function: a new T returned as its `Interface`, or, when the
// construction throws, an error line `message` in `category` and null. For instance
//   FUnknown* BaseProcessor::createInstance(void*)
//   { return CreateInstanceOrLog<BaseProcessor, IAudioProcessor>(
//         "parameters", "could not create instance of processor\n"); }
template <typename T, typename Interface>
Steinberg::FUnknown* CreateInstanceOrLog(const char* category, const char* message)
{
    try
    {
        return static_cast<Interface*>(new T());
    }
    catch (...)
    {
        CSingleton<CLog>::GetInstance()->Log(category, CLog::kError, message);
        return nullptr;
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
