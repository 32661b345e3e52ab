#pragma once
// AudioEffect: the base of a VST3 audio processor component, on top of the SDK's `Component`
// (reference counting, IPluginBase, IConnectionPoint, IComponent and the four bus lists).
// It adds the IAudioProcessor side: declaring buses, the speaker-arrangement exchange with the
// host, the processing set-up, and the defaults of the simple audio queries. A plug-in derives
// from it and implements `process` (and usually getState/setState).
//
// Buses are declared by the derived class, normally in `initialize`; the SDK's
// `Component::terminate` releases them, so a second `initialize` declares them afresh.
//
// Host-facing defaults:
//  - setBusArrangements: the counts must equal the declared audio input and output bus counts
//    and every arrangement must name at least one speaker; then each audio bus takes its
//    arrangement and the answer is kResultTrue. Any refusal leaves every bus as it was.
//  - getBusArrangement: the arrangement of the audio bus; kInvalidArgument for a bus that
//    does not exist.
//  - canProcessSampleSize: 32-bit only.
//  - setupProcessing: refused (kResultFalse, nothing kept) for a sample size that
//    canProcessSampleSize refuses or a sample rate that is not positive; otherwise the set-up
//    is kept in `processSetup` for the derived class.
//  - setProcessing: kResultOk; getLatencySamples 0; getTailSamples kNoTail.
//
// Threads: the host calls everything except `process` on its message thread, outside
// `process`, as the VST3 interfaces require; `process` runs on the audio thread. Nothing here
// locks or allocates after the buses are declared.

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/vstcomponent.h"

namespace Steinberg {
namespace Vst {

class AudioEffect : public Component, public IAudioProcessor
{
public:
    AudioEffect();

    // --- Bus declaration (message thread, normally from initialize) --------------------------
    // Each returns the new bus, owned by the component's bus list.
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arrangement,
                            BusType busType = kMain, int32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arrangement,
                             BusType busType = kMain, int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                            int32 flags = BusInfo::kDefaultActive);
    EventBus* addEventOutput(const TChar* name, int32 channels = 16, BusType busType = kMain,
                             int32 flags = BusInfo::kDefaultActive);

    // The declared bus at that index, or null.
    AudioBus* getAudioInput(int32 index);
    AudioBus* getAudioOutput(int32 index);
    EventBus* getEventInput(int32 index);
    EventBus* getEventOutput(int32 index);

    // The set-up of the last accepted setupProcessing.
    const ProcessSetup& getProcessSetup() const { return processSetup; }

    // --- IAudioProcessor ----------------------------------------------------------------------
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) SMTG_OVERRIDE;
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                         SpeakerArrangement& arrangement) SMTG_OVERRIDE;
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) SMTG_OVERRIDE;
    uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE;
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) SMTG_OVERRIDE;
    tresult PLUGIN_API setProcessing(TBool state) SMTG_OVERRIDE;
    uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE;
    // The block road; audio thread.
    tresult PLUGIN_API process(ProcessData& data) SMTG_OVERRIDE = 0;

    OBJ_METHODS(AudioEffect, Component)
    DEFINE_INTERFACES
    DEF_INTERFACE(IAudioProcessor)
    END_DEFINE_INTERFACES(Component)
    REFCOUNT_METHODS(Component)

protected:
    ProcessSetup processSetup;
};

}  // namespace Vst
}  // namespace Steinberg
