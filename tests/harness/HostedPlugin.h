#pragma once
// One plug-in instance driven as a VST3 host drives it: created, initialised and connected by the
// VST3 hosting library (Vst3PluginInstance) with a host application of the SDK, the buses the
// component declares active activated, the controller started from the component's state. Then
// set-up, activation, processing with events and parameter changes, and the state operations;
// Destroy (or the destructor) takes everything down in the reverse order.
//
// Process runs on the calling thread (tests may call it from another thread than the one that
// created the instance, as hosts do). Nothing here is thread-safe otherwise.

#include "HeadlessRunLoop.h"
#include "Vst3Bundle.h"
#include "sdkhelpers/EventList.h"
#include "sdkhelpers/ParameterChanges.h"
#include "vst3hosting/Vst3PluginInstance.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace TarnixTest {

// The SDK's host application that also offers the host's run loop (HeadlessRunLoop.h), as a
// Linux host that lends its run loop through the host context does.
class RunLoopHostApplication : public Steinberg::Vst::HostApplication
{
public:
    explicit RunLoopHostApplication(HeadlessRunLoop& inRunLoop) : mRunLoop(inRunLoop) {}
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queriedIid,
                                                 void** obj) override;

private:
    HeadlessRunLoop& mRunLoop;
};

// What the controller told its host (its component handler, and its unit handler: the program
// lists that changed, with the thread that told). The controller calls from its message thread,
// which may not be the test's: the records are kept under a lock and read as copies.
class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler,
                                  public Steinberg::Vst::IUnitHandler
{
public:
    struct Edit
    {
        char mKind;  // 'b' begin, 'p' perform, 'e' end
        Steinberg::Vst::ParamID mId;
        Steinberg::Vst::ParamValue mValue;
    };
    struct ProgramListChange
    {
        Steinberg::Vst::ProgramListID mList;
        std::thread::id mThread;
    };
    std::vector<Edit> Edits() const;
    std::vector<Steinberg::int32> Restarts() const;
    std::vector<ProgramListChange> ProgramListChanges() const;
    void Clear();
    // Runs once at the controller's next performEdit, after it is recorded, on the thread that
    // made it (the controller's message thread), outside the lock: a test acts in the middle of
    // the controller's work (a preset being loaded, say). Any thread.
    void RunAtNextPerform(std::function<void()> action);

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID) override
    {
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID list,
                                                          Steinberg::int32 program) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    mutable std::mutex mMutex;
    std::function<void()> mAtNextPerform;
    std::vector<Edit> mEdits;
    std::vector<Steinberg::int32> mRestarts;
    std::vector<ProgramListChange> mProgramListChanges;
};

class HostedPlugin
{
public:
    struct ParameterChange
    {
        Steinberg::Vst::ParamID mId;
        Steinberg::int32 mOffset;
        Steinberg::Vst::ParamValue mValue;
    };

    HostedPlugin();
    ~HostedPlugin();
    HostedPlugin(const HostedPlugin&) = delete;
    HostedPlugin& operator=(const HostedPlugin&) = delete;

    // Whether the host context offers the host's run loop (the default) to the plug-ins made
    // after this call; without it, as many Linux hosts, the plug-in hears of the host's UI
    // thread only through the host's calls.
    void OfferRunLoop(bool offered) { mOfferRunLoop = offered; }

    // Creates, initialises and connects component and controller (buses declared active by
    // default are activated). False with a reason.
    bool Create(Steinberg::IPluginFactory* factory, const Steinberg::TUID processorClass,
                std::string& error);
    // Loads the bundle at `path` into `bundle` and creates an instance of its audio module
    // class as above. False with a reason.
    bool CreateFromBundle(Vst3Bundle& bundle, const std::string& path, std::string& error);
    // Everything back down: processing and activation off, disconnect, terminate, release.
    void Destroy();

    // setupProcessing for 32-bit processing (real time unless told: Steinberg::Vst::kOffline
    // renders as fast as it can); the blocks follow that mode. The result code.
    Steinberg::tresult Setup(double sampleRate, Steinberg::int32 maxBlock,
                             Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    Steinberg::tresult SetActive(bool active);
    Steinberg::tresult SetProcessing(bool processing);

    // One block of `frames` (0 allowed: a parameter flush) into the main output bus, whose
    // channels are written to `outputs` (as many as the bus has). Events and changes are in
    // block order. The process result code.
    Steinberg::tresult Process(Steinberg::int32 frames, float** outputs,
                               const std::vector<Steinberg::Vst::Event>& events = {},
                               const std::vector<ParameterChange>& changes = {});
    // The output silence flags of the main output after the last Process.
    Steinberg::uint64 GetLastSilenceFlags() const { return mLastSilenceFlags; }

    // States as bytes; false when the plug-in refuses.
    bool GetComponentState(std::vector<char>& bytes);
    bool GetControllerState(std::vector<char>& bytes);
    // Component state to the component, then to the controller (setComponentState).
    bool SetComponentState(const std::vector<char>& bytes);
    bool SetControllerState(const std::vector<char>& bytes);

    Steinberg::Vst::IComponent* GetComponent() const { return mInstance.GetComponent(); }
    Steinberg::Vst::IAudioProcessor* GetProcessor() const { return mInstance.GetProcessor(); }
    Steinberg::Vst::IEditController* GetController() const { return mInstance.GetController(); }
    RecordingComponentHandler& GetComponentHandler() { return mHandler; }
    // The run loop the host lends the plug-in (its UI thread's): turned by the test.
    HeadlessRunLoop& GetRunLoop() { return mRunLoop; }

    // Event helpers for the main event bus, channel 0.
    static Steinberg::Vst::Event NoteOn(Steinberg::int32 offset, Steinberg::int16 pitch,
                                        float velocity = 0.8f);
    static Steinberg::Vst::Event NoteOff(Steinberg::int32 offset, Steinberg::int16 pitch);

private:
    // The SDK's host application counts no references (it lives as long as its owner), so it
    // is owned here and handed out as a plain context.
    // Declared first: the plug-in's handlers leave it before it goes.
    HeadlessRunLoop mRunLoop;
    std::unique_ptr<Steinberg::Vst::HostApplication> mHostApplication;
    Steinberg::IPtr<Steinberg::FUnknown> mHostContext;
    Meridane::Vst3Hosting::Vst3PluginInstance mInstance;
    RecordingComponentHandler mHandler;
    bool mOfferRunLoop = true;
    double mSampleRate = 44100.0;
    Steinberg::int32 mProcessMode = Steinberg::Vst::kRealtime;
    Steinberg::uint64 mLastSilenceFlags = 0;
    Meridane::SdkHelpers::EventList mEvents{4096};
    Meridane::SdkHelpers::ParameterChanges mChanges{512, 64};
    Meridane::SdkHelpers::ParameterChanges mOutputChanges{512, 64};
    Meridane::SdkHelpers::EventList mOutputEvents{1024};
};

}  // namespace TarnixTest
