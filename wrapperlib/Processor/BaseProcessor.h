#pragma once
// BaseProcessor: the plug-in's VST3 audio processor component (class "Audio Module Class").
//
// It owns the engine host (PlugInsManager: the engine libraries and one engine per slot;
// PlugInsMixer: the block road through the slots) and the process data exchange
// (ProcessDataManager), declares the buses, follows the host's automation and the
// controller's messages, and saves and restores its state as one preset archive.
//
// Bases, in this order: the SDK component with its audio side (AudioEffect); the parameter
// store shared with the controller's code (IParametersModifier, 3 slots); the MIDI learn
// table (IMidiAssignmentManager over MidiConfigManager), kept in step with the controller by
// "ParamIdMidiAssignmentChanged"; and IProcessDataHost, the narrow face the exchange sees.
// The processor does not use JUCE; the controller's editor initialises it where it needs it.
//
// Engine slots: slot 0 holds the product's engine; slots 1 and 2 (a contents description
// with more than one processor) hold further instruments placed by a state or by the
// controller's instrument choice. Parameter ids are slot-qualified (ParamIds.h).
//
// Origins of written values (IProcessDataHost.h and below): kParamOriginController from
// notify, kParamOriginEngine from the engine and the host's automation (stored, never sent to
// the engine again), kParamOriginState and kParamOriginPreset from states and presets. The
// well-known internal parameters that drive the processor's flags (PresetLoading,
// EngineLoading, the instrument choices, MIDI assignment changes, StateSynchronisation) act
// only for controller-origin writes. States and presets store the values of "ignoreonload"
// parameters (the engine's buttons: all notes off, panic) without pressing them.
//
// Threads and ownership:
// - The host's message thread calls initialize, terminate, setupProcessing, the state calls,
//   connect/disconnect and notify. They run under one recursive mutex of the processor; the
//   20 ms tick (RunTimerTick) runs on the plug-in's message thread (PluginMessageThread) and
//   only tries that mutex: a tick that finds it taken is skipped.
// - The host's audio thread calls process. It takes no lock, allocates nothing and never
//   throws; it reads the flags below as atomics.
// - Slots are never changed while a block runs: the message thread raises the slot guard,
//   waits (bounded) for the block in progress to end, and only then swaps engines and value
//   storage; blocks that start meanwhile are silent and leave the slots alone, their notes and
//   the last value of each of their changes kept for the next block that reaches the engines.
// - Every other block hands its events and changes to the engines: no note and no note-off is
//   ever lost. It is silenced when it may have heard part of a state or of a preset (one was
//   being applied while it ran), while engines are still to load, or when the instance is not
//   (or no longer) initialised. The block after a state has been applied plays it whole.
// - The state handshake with the controller never holds the sound: the processor applies its
//   state at once and only reports it (0.4) until the controller answers, for the whole wait
//   again from the moment the controller announces its own state (0.1). A MIDI program change
//   that arrives after the host began a restore (the processor's setState) is the host's newer
//   word: besides being sent at once, the last one is sent to the controller again once the
//   controller's state is in (its 0.2), so neither a controller state given later nor a
//   controller busy with its state undoes it.
// - Deactivation (setActive(false)) ends every voice of every engine and forgets the notes the
//   extra slots were playing, so nothing sounds on when the host activates the plug-in again.
// - No exception reaches the host: every entry point catches, logs and answers a result.

#include "jucemeridanelib/Midi/MidiConfigManager.h"
#include "sdkhelpers/AudioEffect.h"
#include "sdkhelpers/EventList.h"
#include "sdkhelpers/ParameterChanges.h"
#include "wrapperlib/Processor/HostEchoes.h"
#include "wrapperlib/Processor/IMidiControllerLookup.h"
#include "wrapperlib/Processor/IProcessDataHost.h"
#include "wrapperlib/Processor/VstValueCell.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include "public.sdk/source/vst/hosting/hostclasses.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Meridane {

namespace JuceMeridaneLib {
struct PresetData;
}

namespace WrapperLib {

struct LearnedMove;
class IInitialPresetSource;
class IMessageThread;
class PlugInHandler;
class InternalParamValues;
class PlugInsManager;
class PlugInsMixer;
class ProcessDataManager;

// Origins of values written by the state and preset code.
constexpr int32_t kParamOriginState = 1;   // a state applied by the preset wrapper
constexpr int32_t kParamOriginPreset = 4;  // a preset applied by the preset wrapper

class BaseProcessor : public Steinberg::Vst::AudioEffect,
                      public IParametersModifier,
                      public JuceMeridaneLib::IMidiAssignmentManager,
                      public IProcessDataHost
{
public:
    // Instrument table rows are below this.
    static constexpr int32_t kNbInstruments = 20;
    // The wait of the "EngineLoading" handling for a running block: 20 times 10 ms.
    static constexpr int kEngineLoadingWaitSteps = 20;
    static constexpr int kEngineLoadingWaitMs = 10;
    // The longest wait for a running block before a slot is changed.
    static constexpr int kSlotGuardWaitMs = 500;
    // How long the processor reports a loaded state (0.4) to a controller that does not answer.
    static constexpr int kDefaultStateSyncTimeoutMs = 3000;
    // How long after a restore began a program change still waits for the controller's state.
    static constexpr int kProgramAfterRestorePatienceMs = 60000;
    // Shortens that wait in tests (IParametersModifier::StateSyncWait).
    static constexpr const char* kStateSyncWaitVariable = "TARNIX_PROCESSOR_STATE_WAIT_MS";
    // What a block that cannot reach the engines keeps for the next one: notes, and the last
    // value of each changed parameter.
    static constexpr int32_t kHeldEventCapacity = 1024;
    static constexpr int32_t kHeldChangeCapacity = 512;
    // Deactivation renders this many frames into a scratch buffer after ending the voices: more
    // than the engines' own block latency.
    static constexpr int32_t kDeactivationFlushFrames = 128;
    // Samples below this magnitude count as silence (UpdateSilenceFlags).
    static constexpr double kSilenceThreshold = 0.000132184039;
    static constexpr int32_t kSilenceSampleStep = 10;

    // The product name is the file name of the module that holds this code, without a "lib"
    // prefix and extension; the second form takes it from the caller (the tests).
    BaseProcessor();
    explicit BaseProcessor(const std::string& inProductName);
    ~BaseProcessor() override;
    BaseProcessor(const BaseProcessor&) = delete;
    BaseProcessor& operator=(const BaseProcessor&) = delete;

    // The class factory's create function: a new processor as its IAudioProcessor, starting
    // with the first preset of the playlist file (PlaylistInitialPresetSource), or null (logged
    // "could not create instance of processor") when construction fails.
    static Steinberg::FUnknown* createInstance(void* inContext);

    // --- Set-up before initialize (message thread) --------------------------------------------
    // Where the initial preset's name comes from; without one the name is empty.
    void SetInitialPresetSource(std::shared_ptr<IInitialPresetSource> inSource);
    // The message thread that runs the 20 ms tick; by default the plug-in's shared one
    // (PluginMessageThread::Acquire). A source that gives null runs no timer: the caller then
    // drives RunTimerTick itself.
    void SetMessageThreadSource(std::function<std::shared_ptr<IMessageThread>()> inSource);
    void SetStateSyncTimeout(std::chrono::milliseconds inTimeout);

    // --- IPluginBase, IComponent, IConnectionPoint (message thread) ---------------------------
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* inContext) override;
    Steinberg::tresult PLUGIN_API terminate() override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* ioState) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* inState) override;
    Steinberg::tresult PLUGIN_API connect(Steinberg::Vst::IConnectionPoint* inOther) override;
    Steinberg::tresult PLUGIN_API disconnect(Steinberg::Vst::IConnectionPoint* inOther) override;
    Steinberg::tresult PLUGIN_API notify(Steinberg::Vst::IMessage* inMessage) override;

    // --- IAudioProcessor ----------------------------------------------------------------------
    // Each given arrangement (the first input and the first output) must name two speakers;
    // nothing is stored.
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inInputs,
                                                     Steinberg::int32 inNbInputs,
                                                     Steinberg::Vst::SpeakerArrangement* inOutputs,
                                                     Steinberg::int32 inNbOutputs) override;
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& ioSetup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool inState) override;
    // Deactivation ends every voice (each slot's "Panic", with the blocks kept out) and clears
    // the played-note tables. Message thread.
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool inState) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;
    // Audio thread. A block of no samples applies the host's parameter changes without
    // rendering; a negative count does nothing.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& ioData) override;

    // --- Own virtual operations ----------------------------------------------------------------
    // Audio thread: runs the slots through the mixer when the engines may run, and silences
    // the block's outputs when it is not to be heard. Outputs' silence flags are left alone.
    virtual void ProcessAudio(Steinberg::Vst::ProcessData& ioData);
    // Audio thread: each output bus's silence flags from its samples (one in
    // kSilenceSampleStep looked at); process calls it after every block that has samples.
    virtual void UpdateSilenceFlags(Steinberg::Vst::ProcessData& ioData);

    // --- IParametersModifier (message thread; origin kParamOriginEngine also audio thread) ----
    float GetVstParameterValue(int32_t inId) override;
    void SetVstValue(int32_t inId, float inValue, int32_t inOrigin) override;
    void GetInternalValue(int32_t inId, int32_t& outSize, const void*& outData) override;
    bool SetInternalValue(int32_t inId, int32_t inSize, const void* inData,
                          int32_t inOrigin) override;

    // --- Instrument slots (message thread) ------------------------------------------------------
    // Builds the slot's value storage from its description (internal values at their defaults;
    // the VST values too, except slot 0's once made) and its well-known ids. False for a slot
    // beyond the storage or without description.
    bool InitSlotInternalValues(uint32_t inSlot);
    // Makes the slot hold the instrument of that table row (0: none): its description, values
    // and engine. True without change when the slot already runs that engine.
    bool LoadInstrumentOnSlot(int32_t inInstrumentIndex, int32_t inSlot);

    // --- State (message thread) -------------------------------------------------------------
    // Applies a preset: the instruments of the extra slots, then the values of the parameters
    // saved in the state. A block running meanwhile is silent (its events still reach the
    // engines); with inClearLoadingFlag the next block plays the preset whole.
    Steinberg::tresult setStateFromPresetData(const JuceMeridaneLib::PresetData& inPreset,
                                              bool inClearLoadingFlag);

    // --- Toward the controller (message thread) ---------------------------------------------
    // The engine's value of a parameter of the slot (its index in the slot, bit 31 for an
    // internal one), stored and sent when the engine changed it (data values always). Only
    // values the engine holds after it took every value set on the processor count: nothing is
    // read while a block runs or while values set for the slot still wait for the engine, and
    // a VST value set meanwhile is never replaced. The engine's reading of a value set on the
    // processor (an item of a discrete parameter, a rounding) is not a change: the value set
    // stays, so a state reads back as it was given.
    void SendEngineValueToController(uint32_t inSlot, int32_t inParam) override;
    bool SendMessageToController(const void* inData, uint32_t inSize, int32_t inParamId) override;
    // A MIDI program change with the time it arrived (ParamMessage.h).
    bool SendProgramChangeToController(float inValue, int32_t inParamId,
                                       int64_t inArrivalNs) override;
    // A learned MIDI controller's value, marked as such (ParamMessage.h).
    bool SendLearnedValueToController(float inValue, int32_t inParamId, uint32_t inHelper,
                                      uint32_t inMoves) override;

    // The 20 ms tick: the exchange's drain toward the controller and the end of the state
    // handshake's reports when the controller never answers. Message thread; skipped while a
    // host call holds the processor.
    void RunTimerTick();

    // --- IMidiAssignmentManager -------------------------------------------------------------
    bool IsAftertouchController(int inController) override;
    bool IsPitchBendController(int inController) override;
    bool CheckMidiConfigDimensions(int inNbChannels, int inNbControllers) override;
    bool IsMidiLearnOn() override;
    int GetMidiLearnParamId() override;
    int GetMidiAssignmentChangedParamId() override;
    std::string GetParamName(int inParamId) override;

    // --- IProcessDataHost -------------------------------------------------------------------
    IParametersModifier& GetParametersModifier() override { return *this; }
    IMidiControllerLookup* GetMidiControllerLookup() override { return &mMidiLookup; }
    bool IsControllerConnected() override;
    int32_t GetStateSyncStep() override;
    bool IsLoadingState() override;
    uint32_t GetNbEngineSlots() override;
    // Audio thread: the host's echo of a value of slot 0 the controller sent is left out.
    bool IsNewHostValue(uint32_t inParamId, float inValue) override;

    // --- Observers (any thread) ---------------------------------------------------------------
    const std::string& GetProductName() const { return mProductName; }
    const std::string& GetParamXmlPath() const { return mParamXML; }
    const std::string& GetGuiXmlPath() const { return mGUIXML; }
    bool IsPresetLoading() const { return mIsPresetLoading.load(); }
    int32_t GetNbEnginesToLoad() const { return mNbEnginesToLoad.load(); }
    int32_t GetSetStateCount() const { return mSetStateCount; }
    PlugInsManager* GetPlugInsManager() const { return mPlugInsManager.get(); }
    PlugInsMixer* GetPlugInsMixer() const { return mPlugInsMixer.get(); }
    ProcessDataManager* GetProcessDataManager() const { return mProcessDataManager.get(); }

    OBJ_METHODS(BaseProcessor, AudioEffect)
    REFCOUNT_METHODS(AudioEffect)

protected:
    // What the engine last showed of one of its listened parameters (message thread).
    struct EngineReport
    {
        bool mKnown = false;
        uint32_t mSerial = 0;  // the count of writes of the value it answered
        float mEngineValue = 0.0f;
    };
    // The VST values of one slot: one cell per VST parameter, in descriptor order, and what the
    // engine last showed of each.
    struct VstValues
    {
        std::unique_ptr<VstValueCell[]> mValues;
        std::unique_ptr<EngineReport[]> mReports;
        uint32_t mCount = 0;
    };

private:
    void Construct(const std::string& inProductName);
    // The product's file of that suffix through the resource search; a miss is logged at
    // `inMissingLevel`.
    void FindProductDescription(const std::string& inSuffix, const char* inFileWatch,
                                const char* inMemberWatch, std::string& outPath,
                                int inMissingLevel);
    Steinberg::tresult Initialize(Steinberg::FUnknown* inContext);
    Steinberg::tresult Terminate();
    Steinberg::tresult SetupProcessing(Steinberg::Vst::ProcessSetup& ioSetup);
    void PrepareUserFolders();
    void LoadMidiConfigurations();
    void ApplyInitialPreset();
    void StartTimer();
    void StopTimer();
    void ResizeSlotStorage(uint32_t inNbSlots);

    // Raises the slot guard and waits for the block in progress; false (guard lowered) when it
    // did not end in time.
    bool LockSlots();
    void UnlockSlots();

    // Parameter access (BaseProcessorParams.cpp).
    bool SplitId(int32_t inId, uint32_t& outIndex, uint32_t& outSlot) const;
    bool HandleSpecialInternalValue(int32_t inId, int32_t inSize, const void* inData);
    // The engine's value of a listened VST parameter (SendEngineValueToController).
    void ReportEngineVstValue(uint32_t inSlot, uint32_t inIndex, int32_t inId,
                              const ParameterDescriptor& inDescriptor, PlugInHandler& inHandler);
    // True when the engine holds every value set for the slot and no block runs.
    bool EngineValuesSettled(uint32_t inSlot) const;
    // True when a block started or ended since mBlockSerial read inBlocks; the reads made
    // before the call are ordered before it.
    bool BlockRanSince(uint32_t inBlocks);
    void HandleEngineLoading(float inValue);
    // Sets mIsPresetLoading and counts the change. Message thread.
    void SetPresetLoadingFlag(bool inLoading);
    void HandleInstrumentChoice(int32_t inId, int32_t inFirstChoiceId, float inValue);
    void HandleStateSynchronisation(float inValue);
    // The controller's state is in: the program change that came during the restore goes
    // again. Under mHostCallMutex.
    void SendProgramAfterRestore();
    bool ForwardToEngine(int32_t inId, const void* inData, uint32_t inSize);
    // A value of a host parameter from the controller (notify): one it decided itself, which
    // the host will hand back too (stored, sent to the engine, its echo expected), or, with the
    // time the host set it on the controller, the host's own, stored for the state unless a
    // block took a later host value of the parameter (the engine hears it from the host).
    void SetHostParameterFromController(int32_t inId, float inValue, const int64_t* inHostSetNs);
    bool SendToController(const void* inData, uint32_t inSize, int32_t inParamId,
                          const int64_t* inArrivalNs, const LearnedMove* inLearned = nullptr);

    // State (BaseProcessorState.cpp).
    Steinberg::tresult GetStateUnlocked(Steinberg::IBStream* ioState);
    Steinberg::tresult SetStateUnlocked(Steinberg::IBStream* inState);
    bool UsesStateHandshake();
    // Sets mIsLoadingState and counts the change. Message thread.
    void SetStateLoadingFlag(bool inLoading);
    // Queues the engine's preset-loading value (1 before a state's values, 0 after them), in
    // order with them. Message thread.
    void SendEngineLoading(float inValue);
    void StartStateSyncWait();
    void CheckStateSyncTimeout();

    // Blocks (BaseProcessorProcess.cpp).
    void ProcessWithoutSamples(Steinberg::Vst::ProcessData& ioData);
    // A zero-sample pass of the mixer (the engines take events and changes, nothing renders).
    void ApplyWithoutRendering(Steinberg::Vst::ProcessData& ioFlush);
    // A guarded block's events and last values, kept; handed to the engines before the next
    // block that reaches them.
    void HoldBlockInput(Steinberg::Vst::ProcessData& ioData);
    void FlushHeldInput(const Steinberg::Vst::ProcessData& inData);
    // Message thread: every engine's voices ended (LockSlots held).
    void ReleaseAllVoices();
    static void SilenceOutputs(Steinberg::Vst::ProcessData& ioData);
    bool ExtraSlotsHoldAnEngine() const;

    // Per slot: the VST values and the internal values.
    std::vector<VstValues> mVstParamValues;
    std::vector<std::unique_ptr<InternalParamValues>> mInternalParamValues;
    // The host values of slot 0 that the controller sent and the host will hand back.
    HostEchoes mHostEchoes;
    std::atomic<bool> mIsProcessing{false};
    // Odd while a block runs: counts the starts and ends of blocks (the engine's values are
    // read only between two blocks).
    std::atomic<uint32_t> mBlockSerial{0};
    // Set while a state's values are being applied (setStateFromPresetData); the changes are
    // counted like the preset loading's, so a block that saw part of a state is not heard.
    std::atomic<bool> mIsLoadingState{false};
    std::atomic<uint32_t> mStateLoadingChanges{0};
    std::atomic<bool> mIsPresetLoading{false};
    // Counts the changes of mIsPresetLoading: a block is heard only when no preset loading
    // began or ended while it ran (SetPresetLoadingFlag, ProcessAudio).
    std::atomic<uint32_t> mPresetLoadingChanges{0};
    std::atomic<int32_t> mNbEnginesToLoad{0};
    int32_t mSetStateCount = 0;
    std::atomic<int32_t> mStateSyncStep{kStateSyncIdle};
    std::unique_ptr<PlugInsMixer> mPlugInsMixer;
    std::unique_ptr<PlugInsManager> mPlugInsManager;
    std::unique_ptr<ProcessDataManager> mProcessDataManager;
    std::string mParamXML;
    std::string mGUIXML;
    Steinberg::Vst::HostAttributeList mMessageAttributes;

    std::string mProductName;
    // Raised (non-zero) while the message thread changes slots; blocks then stay out.
    std::atomic<int32_t> mSlotGuard{0};
    std::recursive_mutex mHostCallMutex;
    MidiControllerLookup<JuceMeridaneLib::MidiConfigManager> mMidiLookup{*this};
    std::shared_ptr<IInitialPresetSource> mInitialPresetSource;
    std::function<std::shared_ptr<IMessageThread>()> mMessageThreadSource;
    std::shared_ptr<IMessageThread> mMessageThread;
    uint32_t mTimerId = 0;
    // The state handshake: how long to wait for the controller, and since when it waits.
    std::chrono::milliseconds mStateSyncTimeout =
        StateSyncWait(kStateSyncWaitVariable,
                      std::chrono::milliseconds(kDefaultStateSyncTimeoutMs));
    std::chrono::steady_clock::time_point mStateSyncWaitStart{};
    // A restore the host began (setState with the handshake) whose controller state is not in
    // yet, since when, and the last MIDI program change that arrived after it began (sent
    // again at the controller's 0.2). Under mHostCallMutex.
    bool mRestoreAwaitsController = false;
    int64_t mRestoreBeganNs = 0;
    struct ProgramAfterRestore
    {
        bool mHeld = false;
        float mValue = 0.0f;
        int32_t mParamId = -1;
        int64_t mArrivalNs = 0;
    };
    ProgramAfterRestore mProgramAfterRestore;
    // The outputs a block of no samples hands the engines when the host gives none.
    float mFlushScratch[2] = {};
    float* mFlushChannels[2] = {&mFlushScratch[0], &mFlushScratch[1]};
    // Audio thread: the input of blocks that could not reach the engines (HoldBlockInput).
    SdkHelpers::EventList mHeldEvents{kHeldEventCapacity};
    SdkHelpers::ParameterChanges mHeldChanges{kHeldChangeCapacity, 1};
    bool mHasHeldInput = false;
    // Message thread (deactivation): where the flush block renders.
    float mDeactivationScratch[2][kDeactivationFlushFrames] = {};
    float* mDeactivationChannels[2] = {mDeactivationScratch[0], mDeactivationScratch[1]};
};

}  // namespace WrapperLib
}  // namespace Meridane
