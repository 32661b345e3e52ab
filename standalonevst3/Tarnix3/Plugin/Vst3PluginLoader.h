#pragma once
// Vst3PluginLoader: creates one instance of a factory class (component and controller,
// initialised with the host's context, through the VST3 hosting library) and takes it down.
// Failures are logged with the host's texts ("HOST Failed to create instance of PROCESSOR",
// "... of CONTROLLER", "HOST error on widget creation"; a controller asked for and missing,
// "HOST - no controller").
//
// Message thread. The factory and the host context are not owned and outlive the loader.

#include "vst3hosting/Vst3PluginInstance.h"

#include "pluginterfaces/base/ipluginbase.h"

#include <string>

namespace Meridane {
namespace Standalone {

class Vst3PluginLoader
{
public:
    Vst3PluginLoader(Steinberg::IPluginFactory* inFactory, const Steinberg::PClassInfo& inClass,
                     Steinberg::FUnknown* inHostContext);
    virtual ~Vst3PluginLoader();
    Vst3PluginLoader(const Vst3PluginLoader&) = delete;
    Vst3PluginLoader& operator=(const Vst3PluginLoader&) = delete;

    // Creates component and controller; false (logged) when either is missing or refuses to
    // initialise (the instance is then taken down). One that the factory did not make also
    // fails its check ("assert fail  => mComponent != NULL", "... mController != NULL",
    // category "init"), which reports and never raises: the program runs on without the
    // plug-in and its window says why.
    bool Create();
    // Deactivates, disconnects, terminates and releases the instance.
    void Terminate();

    // Why the last Create failed (the hosting library's text); empty after a success.
    const std::string& GetCreateError() const { return mCreateError; }
    Vst3Hosting::Vst3PluginInstance& GetInstance() { return mInstance; }
    // The instance's controller; null (logged "HOST - no controller") when it has none.
    Steinberg::Vst::IEditController* GetController() const;
    const Steinberg::PClassInfo& GetClassInfo() const { return mClass; }

private:
    Steinberg::IPluginFactory* mFactory;
    Steinberg::PClassInfo mClass;
    Steinberg::FUnknown* mHostContext;
    Vst3Hosting::Vst3PluginInstance mInstance;
    std::string mCreateError;
};

}  // namespace Standalone
}  // namespace Meridane
