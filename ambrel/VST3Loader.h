#pragma once
// CVST3Loader: the host side of one VST3 plug-in instance inside the wrapper. It creates the
// component and its edit controller through the hosting library (Vst3PluginInstance), with
// itself as their host context, connects them, hands the component's state to the controller,
// sets up the buses, prepares the process data and answers what the plug-in asks of its host:
// the application name "Meridane AAX Wrapper", message objects, parameter edits (to the AAX
// side and into the processor's next block), restart requests and unit notices. It keeps the
// MIDI controller map and the program-change parameters that the render path reads, and hands
// every point of the processor's output parameter changes to the controller on a 50 ms timer.
//
// Buses: every main audio bus is activated and gets its bit in the direction's active mask;
// an auxiliary bus the plug-in declares active by default is switched off, other auxiliary
// buses are left alone. SetBuffers hands the flat channel arrays to the active buses in bus
// order; an inactive input bus is flagged silent and takes no channel. Main event buses are
// activated too; the block's input event list is handed over only when the component has an
// event input bus, and an output event list (emptied before each block) only when it has an
// event output bus. restartComponent(kIoChanged) sets all of this up again, with the render
// call held off (Ambrel_Parameters::RenderHold).
//
// A restart request made from inside a render call (a plug-in that asks from process) is
// carried out by the next timer tick, off the render thread.
//
// The MIDI controller map is triple-buffered: restartComponent(kMidiCCAssignmentChanged)
// builds a fresh table on the calling thread and publishes it with one atomic exchange; the
// render thread adopts the newest table at the start of a render call (AdoptMidiMapping), so
// it never waits and never reads a table being written.
//
// Threads:
// - The host's instance thread: construction, SetupProcessing, destruction.
// - The host's parameter threads and the plug-in's editor: AddInputChange, beginEdit,
//   performEdit, endEdit (the pending changes take any number of such producers).
// - The host's real-time render thread: SetBuffers, Process, AddInputChangeFromRenderThread
//   (MIDI mapped to parameters lands in the block's input changes directly).
// - The timer: the loader's own timer thread every 50 ms, or the caller of OnTimer when the
//   environment variable TARNIX_AMBREL_TIMER is "manual" (tests fire it through TimerWakeup).
// No lock is taken on the render thread.

#include "ChangeQueues.h"
#include "RenderThreadReports.h"

#include "sdkhelpers/ParameterChanges.h"
#include "vst3hosting/HostProcessData.h"
#include "vst3hosting/Vst3PluginInstance.h"

#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Ambrel {

class Ambrel_Parameters;

class CVST3Loader : public Steinberg::Vst::IHostApplication,
                    public Steinberg::Vst::IComponentHandler,
                    public Steinberg::Vst::IUnitHandler
{
public:
    // The largest block the processor is told of; longer host blocks are cut into pieces.
    static constexpr int32_t kMaxBlockFrames = 1024;
    // Events per block in each event list.
    static constexpr int32_t kEventCapacity = 2048;
    // Room of the output change queue beyond one change per parameter.
    static constexpr uint32_t kOutputChangeSlack = 4096;
    static constexpr int kMidiChannels = 16;
    static constexpr int kMidiControllers = 130;  // 0-127, 128 pressure, 129 pitch bend

    struct ProgramChange
    {
        int32_t mParamId = -1;
        int32_t mStepCount = 0;
    };
    // The unit that serves a MIDI channel and its program list.
    struct ChannelProgramList
    {
        Steinberg::Vst::UnitID mUnitId = -1;
        Steinberg::Vst::ProgramListID mProgramListId = -1;
        bool mFound = false;  // the unit has a program list
    };

    CVST3Loader(Steinberg::IPluginFactory* inFactory, const Steinberg::TUID inClassId,
                Ambrel_Parameters* inParameters);
    virtual ~CVST3Loader();
    CVST3Loader(const CVST3Loader&) = delete;
    CVST3Loader& operator=(const CVST3Loader&) = delete;

    bool IsCreated() const { return mInstance.IsCreated(); }
    // Sample rate of the AAX controller (44100 without one), the real block maximum, then the
    // component switched active.
    bool SetupProcessing();
    // Points the active buses' channels at the flat channel arrays (inputs, outputs), in bus
    // order; returns how many output channels the plug-in writes.
    int32_t SetBuffers(float* const* inInputs, int32_t inInputCount, float* const* inOutputs,
                       int32_t inOutputCount);
    // One block of at most kMaxBlockFrames frames.
    void Process(int32_t inFrames);

    void AddInputChange(uint32_t inId, double inValue);
    // A change of this block at that offset, from the render thread; the index of the
    // parameter's queue in the block's input changes, or -1 when they have no room for it.
    int32_t AddInputChangeFromRenderThread(uint32_t inId, double inValue, int32_t inSampleOffset);
    // Carries out restart requests made from inside a render call, then hands the processor's
    // output changes to the controller.
    void OnTimer();

    Steinberg::Vst::IComponent* GetComponent() const { return mInstance.GetComponent(); }
    Steinberg::Vst::IEditController* GetController() const { return mInstance.GetController(); }
    Meridane::Vst3Hosting::Vst3PluginInstance& GetInstance() { return mInstance; }
    Steinberg::Vst::ProcessContext& GetProcessContext() { return mData.Context(); }
    Meridane::SdkHelpers::EventList& GetInputEvents() { return mData.Events(); }
    // Whether the component has an event input bus (the input events reach it only then).
    bool HasEventInput() const { return mHasEventInput; }
    bool HasEventOutput() const { return mOutputEvents != nullptr; }
    // Bit i set when audio bus i of that direction is a main bus and was activated.
    uint64_t GetActiveBuses(Steinberg::Vst::BusDirection inDirection) const
    {
        return inDirection == Steinberg::Vst::kInput ? mActiveInputs : mActiveOutputs;
    }
    Meridane::SdkHelpers::ParameterChanges& GetInputParameterChanges() { return *mInputChanges; }
    // Render thread, at the start of a render call: takes the newest MIDI controller map.
    void AdoptMidiMapping();
    // -1 where nothing is assigned, or when the controller has no MIDI mapping. Render thread
    // (or any thread while nothing renders): the map adopted last.
    int32_t GetMidiMapping(int inChannel, int inController) const;
    bool HasMidiMapping() const { return mMidiMapping != nullptr; }
    const ProgramChange& GetProgramChange(int inChannel) const
    {
        return mProgramChanges[inChannel];
    }
    // The unit serving MIDI channel inChannel (0-15) on the first event input bus and its
    // program list: both -1 when the plug-in names none (or has no unit information), found only
    // when that unit has a program list. Any non-real-time thread.
    ChannelProgramList GetProgramListForChannel(int inChannel) const;
    // The render thread's log lines, written by the timer (OnTimer) and at the end.
    RenderThreadReports& GetRenderReports() { return mRenderReports; }
    uint32_t GetParameterCapacity() const { return mParameterCount; }

    // IHostApplication
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid,
                                                 void** obj) override;
    // IComponentHandler
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    // IUnitHandler
    Steinberg::tresult PLUGIN_API notifyUnitSelection(Steinberg::Vst::UnitID unitId) override;
    Steinberg::tresult PLUGIN_API notifyProgramListChange(Steinberg::Vst::ProgramListID listId,
                                                          Steinberg::int32 programIndex) override;
    // FUnknown: no reference count; the owner deletes the object.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    struct OutputChange
    {
        uint32_t mId = 0;
        double mValue = 0.0;
    };
    using MidiMap = std::array<std::array<int32_t, kMidiControllers>, kMidiChannels>;
    static constexpr int kFreshMap = 4;  // in mSharedMap: published, not yet adopted

    void BuildProgramChanges();
    // Any non-real-time thread; builders take turns.
    void BuildMidiMapping();
    // Buses, masks, process data and event lists; while nothing renders.
    void SetupBuses();
    // Any non-real-time thread; builders take turns.
    void SetupBusesHoldingRender();
    uint64_t ActivateAudioBuses(Steinberg::Vst::BusDirection inDirection);
    void ActivateEventBuses(Steinberg::Vst::BusDirection inDirection);
    void StartTimer();
    void StopTimer();

    Ambrel_Parameters* mParameters;
    Meridane::Vst3Hosting::Vst3PluginInstance mInstance;
    Steinberg::Vst::IUnitInfo* mUnitInfo = nullptr;
    Steinberg::Vst::IMidiMapping* mMidiMapping = nullptr;
    uint32_t mParameterCount = 0;
    Meridane::Vst3Hosting::HostProcessData mData;
    std::unique_ptr<Meridane::SdkHelpers::ParameterChanges> mInputChanges;
    std::unique_ptr<Meridane::SdkHelpers::ParameterChanges> mOutputChanges;
    std::unique_ptr<PendingParameterChanges> mPendingInput;
    std::unique_ptr<OutputChangeQueue> mPendingOutput;
    std::unique_ptr<Meridane::SdkHelpers::EventList> mOutputEvents;
    bool mHasEventInput = false;
    std::mutex mBusBuilders;
    std::atomic<bool> mBusesStale{false};    // set up again by the next timer tick
    std::atomic<bool> mMidiMapStale{false};  // rebuilt by the next timer tick
    uint64_t mActiveInputs = 0;
    uint64_t mActiveOutputs = 0;
    // Three tables when the controller maps MIDI: one the builder writes (mBuildMap), one
    // published (mSharedMap, with kFreshMap while not adopted), one the render thread reads
    // (mRenderMap).
    std::unique_ptr<MidiMap[]> mMidiMaps;
    std::mutex mMidiBuilders;
    int mBuildMap = 0;
    std::atomic<int> mSharedMap{1};
    int mRenderMap = 2;
    std::array<ProgramChange, kMidiChannels> mProgramChanges{};
    RenderThreadReports mRenderReports;
    bool mProcessingStarted = false;

    std::thread mTimer;
    std::mutex mTimerMutex;
    std::condition_variable mTimerWake;
    bool mTimerStop = false;
};

}  // namespace Ambrel
