#pragma once
// ProcessDataBuilder: everything a host passes to IAudioProcessor::process for one block, owned
// in one object: the audio buffers of one input bus (optional) and one output bus, the event
// list, the parameter changes and the process context, for the hosts we build and for tests
// that play the host.
//
//   ProcessDataBuilder host(512, 0, 2);                 // up to 512 frames, no input, stereo out
//   host.Events().AddNoteOn(0, 0, 60, 0.8f);
//   host.Changes().AddPoint(3, 16, 0.5);
//   processor->process(host.Build(256));               // a block of 256 frames
//   host.Clear();                                       // events and changes of the next block
//
// All storage is reserved at construction; Build, Clear and the additions never allocate.
// Build points the record at the builder's own buffers, event list, changes and (unless
// disabled) context, and returns the record, which stays valid while the builder lives.
//
// Threads: one thread at a time.

#include "sdkhelpers/EventList.h"
#include "sdkhelpers/ParameterChanges.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cstdint>
#include <vector>

namespace Meridane {
namespace SdkHelpers {

class ProcessDataBuilder
{
public:
    // inInputChannels 0: no input bus. Channels beyond what a bus holds are the caller's choice
    // (a test may ask for 3 or 4 to see how a plug-in copes).
    ProcessDataBuilder(int32_t inMaxFrames, int32_t inInputChannels, int32_t inOutputChannels,
                       int32_t inEventCapacity = EventList::kDefaultCapacity,
                       int32_t inQueueCapacity = ParameterChanges::kDefaultQueueCapacity,
                       int32_t inPointCapacity = ParameterValueQueue::kDefaultPointCapacity);
    ProcessDataBuilder(const ProcessDataBuilder&) = delete;
    ProcessDataBuilder& operator=(const ProcessDataBuilder&) = delete;

    EventList& Events() { return mEvents; }
    ParameterChanges& Changes() { return mChanges; }
    // 44100 Hz, 120 BPM, stopped, tempo valid, until changed.
    Steinberg::Vst::ProcessContext& Context() { return mContext; }

    // Whether Build hands out the context, the events and the changes (all on by default).
    void SetUseContext(bool inUse) { mUseContext = inUse; }
    void SetUseEvents(bool inUse) { mUseEvents = inUse; }
    void SetUseChanges(bool inUse) { mUseChanges = inUse; }
    void SetProcessMode(int32_t inMode) { mProcessMode = inMode; }

    // The record of a block of inFrames frames (at most the maximum given at construction).
    Steinberg::Vst::ProcessData& Build(int32_t inFrames);
    // Empties the events and the changes.
    void Clear();

    float* Input(int32_t inChannel) { return mInputChannels[static_cast<std::size_t>(inChannel)]; }
    float* Output(int32_t inChannel)
    {
        return mOutputChannels[static_cast<std::size_t>(inChannel)];
    }
    int32_t GetMaxFrames() const { return mMaxFrames; }

private:
    int32_t mMaxFrames;
    std::vector<std::vector<float>> mInputBuffers;
    std::vector<std::vector<float>> mOutputBuffers;
    std::vector<float*> mInputChannels;
    std::vector<float*> mOutputChannels;
    Steinberg::Vst::AudioBusBuffers mInputBus;
    Steinberg::Vst::AudioBusBuffers mOutputBus;
    EventList mEvents;
    ParameterChanges mChanges;
    Steinberg::Vst::ProcessContext mContext{};
    Steinberg::Vst::ProcessData mData;
    bool mUseContext = true;
    bool mUseEvents = true;
    bool mUseChanges = true;
    int32_t mProcessMode = Steinberg::Vst::kRealtime;
};

}  // namespace SdkHelpers
}  // namespace Meridane
