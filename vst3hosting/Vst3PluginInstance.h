#pragma once
// Vst3PluginInstance: one plug-in instance as a VST3 host holds it: the audio processor
// component created from a factory class, its edit controller (the component itself when one
// object plays both roles, or the controller class the component names), both initialised with
// the host's context, and the connection of their connection points.
//
//   Vst3PluginInstance plugin;
//   if (!plugin.Create(module.GetFactory(), info.cid, hostContext, error)) ...
//   plugin.ActivateMainBuses();
//   plugin.Connect();
//   ... Setup, SetActive(true), SetProcessing(true), process through GetProcessor() ...
//   plugin.Terminate();   // or the destructor
//
// Terminate takes everything down in the order plug-ins expect: processing off and deactivated
// (when they were on), disconnected, controller then component terminated, and every reference
// this object holds released; a single-object plug-in is initialised, terminated and released
// once. The host context is not owned; it must outlive the instance's Terminate.
//
// States travel as plain bytes through memory streams of any size.
//
// Threads: one thread at a time (the host's message thread); the processor obtained through
// GetProcessor may then be driven from the audio thread between SetProcessing(true) and
// SetProcessing(false).

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include <string>
#include <vector>

namespace Meridane {
namespace Vst3Hosting {

class Vst3PluginInstance
{
public:
    // Which step of Create failed.
    enum class CreateFailure
    {
        kNone,
        kNoFactory,
        kComponent,       // the factory does not create the class as IComponent
        kComponentInit,   // the component refuses initialize
        kNoProcessor,     // the component is no IAudioProcessor
        kController,      // no controller: the component names none, or it cannot be created
        kControllerInit,  // the controller refuses initialize
    };

    Vst3PluginInstance() = default;
    ~Vst3PluginInstance();
    Vst3PluginInstance(const Vst3PluginInstance&) = delete;
    Vst3PluginInstance& operator=(const Vst3PluginInstance&) = delete;

    // Creates and initialises component and controller (an instance held before is terminated
    // first). False with a reason and a CreateFailure; nothing is held then.
    bool Create(Steinberg::IPluginFactory* factory, const Steinberg::TUID classId,
                Steinberg::FUnknown* hostContext, std::string& error);
    // Everything back down (see above); nothing happens when nothing is held.
    void Terminate();

    // Connects the component's and the controller's connection points with each other. True
    // when connected, or when one object plays both roles (nothing to connect); false when
    // either side offers no connection point.
    bool Connect();
    void Disconnect();
    bool IsConnected() const { return mConnected; }

    // Activates the first audio input, the first event input and the first audio output bus,
    // each where the component has one (the buses a stand-alone instrument uses).
    void ActivateMainBuses();
    // Activates every bus the component declares active by default.
    void ActivateDefaultBuses();

    // The processing calls, remembered so that Terminate can undo them.
    Steinberg::tresult Setup(const Steinberg::Vst::ProcessSetup& setup);
    Steinberg::tresult SetActive(bool active);
    Steinberg::tresult SetProcessing(bool processing);
    bool IsActive() const { return mActive; }
    bool IsProcessing() const { return mProcessing; }

    // States as bytes; false when the plug-in refuses (or nothing is held).
    bool GetComponentState(std::vector<char>& bytes) const;
    bool GetControllerState(std::vector<char>& bytes) const;
    // The component state to the component, then to the controller (setComponentState).
    bool SetComponentState(const std::vector<char>& bytes);
    bool SetControllerState(const std::vector<char>& bytes);

    bool IsCreated() const { return mComponent != nullptr; }
    bool IsSingleObject() const { return mSingleObject; }
    CreateFailure GetLastFailure() const { return mLastFailure; }
    Steinberg::Vst::IComponent* GetComponent() const { return mComponent; }
    Steinberg::Vst::IAudioProcessor* GetProcessor() const { return mProcessor; }
    Steinberg::Vst::IEditController* GetController() const { return mController; }

private:
    bool Fail(CreateFailure failure, const std::string& reason, std::string& error);
    void ActivateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection direction,
                     Steinberg::int32 index);

    Steinberg::IPtr<Steinberg::Vst::IComponent> mComponent;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
    Steinberg::IPtr<Steinberg::Vst::IEditController> mController;
    bool mSingleObject = false;
    bool mComponentInitialized = false;
    bool mControllerInitialized = false;
    bool mConnected = false;
    bool mActive = false;
    bool mProcessing = false;
    CreateFailure mLastFailure = CreateFailure::kNone;
};

}  // namespace Vst3Hosting
}  // namespace Meridane
