#pragma once
// Vst2Wrapper: presents a VST3 plug-in (an audio processor component and its edit controller,
// both created from the module's class factory) to a VST2 host as one effect.
//
//   AudioEffectX* effect = Vst2Wrapper::create(factory, processorClassId, 'TRX3', audioMaster);
//
// What the host sees:
//  - the effect name and product string are the processor class's name, the vendor the class's
//    vendor or else the factory's; sub-categories naming "Instrument" make it a synth
//    (category and effFlagsIsSynth); the unique id is the one given;
//  - channels: the sum of the component's audio input buses and of its output buses; every bus
//    is activated;
//  - parameters: the controller's, by index, with their names (up to 31 bytes), units (7) and
//    value texts (31); a host change goes to the controller at once and to the processor with
//    the next block, so the component's state shows it only after that block; a change made in
//    the controller (beginEdit/performEdit/endEdit) goes to the host as automation and to the
//    processor alike; the processor's output changes are not passed back;
//  - MIDI: notes and poly pressure become note events; controllers, channel pressure and pitch
//    bend become changes of the parameters the controller assigns to them (IMidiMapping);
//  - audio: processReplacing, in slices of at most the block size given at resume;
//  - state: one chunk holding the component's and the controller's states (Vst2Chunk); a chunk
//    that does not parse is refused and changes nothing; host changes not yet taken by the
//    processor are dropped by a restore, which supersedes them;
//  - the editor: the controller's view, when it has one, embedded into the host's X11 window;
//  - NKS: the wrapper owns an NKSHostNotifier speaking for it, answers the host's capability
//    texts it does not know itself through the notifier, routes the vendor-specific calls it
//    does not answer to the notifier, and hands the notifier to a controller that implements
//    INKSHostNotifierReceiver while it initialises.
//
// Threads: the host's message thread runs creation, the dispatcher's set-up, state and editor
// opcodes and destruction (effClose); its audio thread runs effProcessEvents and the process
// entries. setParameter may come from any thread: the change reaches the processor through a
// list that the audio thread only try-locks, taking it with the next block when busy. Nothing
// on the audio thread allocates: every list is sized while the effect is built.

#include "engine/interface/NKSHostNotifier.h"
#include "sdkhelpers/EventList.h"
#include "sdkhelpers/ParameterChanges.h"
#include "wrapperlib/Vst2Layer/AudioEffectX.h"

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Vst2 {

class Vst2Wrapper : public AudioEffectX,
                    public Steinberg::Vst::IComponentHandler,
                    public Meridane::Vst2Effect
{
public:
    // Builds and initialises the wrapper; null when the factory is null, the processor class
    // cannot be created as an IAudioProcessor, no controller can be had, or initialisation
    // fails. The factory is only used during the call.
    static AudioEffectX* create(Steinberg::IPluginFactory* factory,
                                const Steinberg::TUID vst3ComponentID, int32_t vst2ID,
                                audioMasterCallback audioMaster);

    ~Vst2Wrapper() override;

    Meridane::NKSHostNotifier& GetNKSHostNotifier() { return mNKSHostNotifier; }
    Steinberg::Vst::IEditController* GetController() const { return mController; }
    Steinberg::Vst::IAudioProcessor* GetProcessor() const { return mProcessor; }

    // --- AudioEffectX ---------------------------------------------------------------------------
    void setSampleRate(float sampleRate) override;
    void setBlockSize(int32_t blockSize) override;
    void suspend() override;
    void resume() override;
    void startProcess() override;
    void stopProcess() override;
    void processReplacing(float** inputs, float** outputs, int32_t frames) override;
    intptr_t processEvents(VstEvents* events) override;

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void getParameterName(int32_t index, char* text) override;
    void getParameterLabel(int32_t index, char* text) override;
    void getParameterDisplay(int32_t index, char* text) override;
    bool canParameterBeAutomated(int32_t index) override;
    bool string2parameter(int32_t index, const char* text) override;

    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;

    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t size, bool isPreset) override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    int32_t getPlugCategory() override;
    intptr_t canDo(const char* text) override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    int32_t getTailSize() override;
    int32_t getNumMidiInputChannels() override;
    int32_t getNumMidiOutputChannels() override;
    bool setBypass(bool on) override;

    bool getEditorRect(ERect** rect) override;
    bool openEditor(void* parent) override;
    void closeEditor() override;

    // --- IComponentHandler (the controller's edits) ---------------------------------------------
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // --- Meridane::Vst2Effect (for the NKS notifier) --------------------------------------------
    intptr_t CanHostDo(const char* capability) override { return canHostDo(capability); }
    Meridane::Vst2EffectRecord* GetEffectRecord() override { return getAeffect(); }

    // Vendor-specific tags the wrapper answers itself (index 'stCA' or 'stCa').
    static constexpr int32_t kVendorTagUpper = FourCharCode('s', 't', 'C', 'A');
    static constexpr int32_t kVendorTagLower = FourCharCode('s', 't', 'C', 'a');
    static constexpr int32_t kVendorValueFUID = FourCharCode('F', 'U', 'I', 'D');
    static constexpr int32_t kVendorValueWheel = FourCharCode('W', 'h', 'e', 'e');

    // Capacities of the block lists.
    static constexpr int32_t kMaxMidiMessages = 1024;
    static constexpr int32_t kMaxPointsPerParameter = 64;

private:
    struct MidiMessage
    {
        int32_t mOffset;
        unsigned char mBytes[3];
    };
    struct PendingChange
    {
        int32_t mIndex;
        double mValue;
    };

    Vst2Wrapper(Steinberg::Vst::IAudioProcessor* processor,
                Steinberg::Vst::IEditController* controller, audioMasterCallback audioMaster,
                const Steinberg::TUID vst3ComponentID, int32_t vst2ID);

    bool Init();
    void ReadFactoryRecords(Steinberg::IPluginFactory* factory);
    void SetUpBuses();
    void SetUpParameters();
    void SetUpMidiMapping();
    void QueueForProcessor(int32_t index, double value);
    void TakePendingChanges();
    void DiscardPendingChanges();
    void AddMidiToSlice(int32_t sliceStart, int32_t sliceFrames);
    void FillProcessContext();
    void ProcessSlice(float** inputs, float** outputs, int32_t offset, int32_t frames);
    void Terminate();
    int32_t IndexOfParameter(Steinberg::Vst::ParamID id) const;
    bool IsParameterIndex(int32_t index) const;

    // First, so that it is destroyed after everything that might still call it.
    Meridane::NKSHostNotifier mNKSHostNotifier;

    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> mProcessor;
    Steinberg::IPtr<Steinberg::Vst::IComponent> mComponent;
    Steinberg::IPtr<Steinberg::Vst::IEditController> mController;
    Steinberg::IPtr<Steinberg::FUnknown> mHostContext;
    Steinberg::IPtr<Steinberg::IPlugView> mEditorView;
    Steinberg::TUID mComponentId;
    bool mControllerIsComponent = false;
    bool mComponentInitialized = false;
    bool mControllerInitialized = false;
    bool mConnected = false;
    bool mEditorOpen = false;

    std::string mEffectName;
    std::string mVendor;
    std::string mSubCategories;
    std::string mProgramName = "Default";
    int32_t mVendorVersion = 0;

    double mSampleRate = 44100.0;
    int32_t mBlockSize = 1024;
    bool mActive = false;
    bool mProcessing = false;

    // Audio buses: channel counts and where each bus's channels start in the host's arrays.
    std::vector<int32_t> mInputBusChannels;
    std::vector<int32_t> mOutputBusChannels;
    std::vector<Steinberg::Vst::AudioBusBuffers> mInputBuffers;
    std::vector<Steinberg::Vst::AudioBusBuffers> mOutputBuffers;
    std::vector<float*> mInputPointers;
    std::vector<float*> mOutputPointers;

    // Parameters by host index, and back.
    std::vector<Steinberg::Vst::ParamID> mParameterIds;
    std::unordered_map<Steinberg::Vst::ParamID, int32_t> mParameterIndex;
    int32_t mBypassIndex = -1;
    // MIDI controller (0..129) of each channel -> parameter id, or kNoParamId.
    std::vector<Steinberg::Vst::ParamID> mMidiMap;

    // Host changes on their way to the processor (see the threads note above).
    std::mutex mPendingMutex;
    std::vector<PendingChange> mPending;
    std::vector<int32_t> mPendingSlot;  // by index: position in mPending, or -1
    std::vector<PendingChange> mTaken;  // audio thread's copy

    // MIDI of the coming block (audio thread).
    std::vector<MidiMessage> mMidi;
    int32_t mMidiCount = 0;

    Meridane::SdkHelpers::EventList mInputEvents{kMaxMidiMessages};
    Meridane::SdkHelpers::EventList mOutputEvents{kMaxMidiMessages};
    // Sized for every parameter once the controller is known.
    std::unique_ptr<Meridane::SdkHelpers::ParameterChanges> mInputChanges;
    std::unique_ptr<Meridane::SdkHelpers::ParameterChanges> mOutputChanges;
    Steinberg::Vst::ProcessContext mContext;

    std::vector<char> mChunk;
    ERect mEditorRect{0, 0, 0, 0};
};

}  // namespace Vst2
