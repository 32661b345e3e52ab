#pragma once
// HostProcessData: what a host hands to IAudioProcessor::process for one block, built from the
// component's own buses: one AudioBusBuffers per audio bus of each direction, with as many
// channels as the bus information says, the input events (an SdkHelpers event list), the
// process context and the caller's input parameter changes.
//
//   HostProcessData data(50);
//   data.Prepare(component, 4096);                 // allocates: before processing starts
//   data.SetOutputChannel(0, 0, deviceLeft);       // per block, the channels the host maps
//   data.SetOutputChannel(0, 1, deviceRight);
//   processor->process(data.Build(frames, changes));
//   data.ResetChannels();
//
// Every channel the host does not map points at a scratch buffer of the prepared maximum
// block: a silent one for inputs (cleared for each block, since a plug-in may write into its
// inputs) and a discarded one for outputs, so a plug-in never writes through a stale or null
// pointer and the host never reads what it did not ask for.
//
// Threads: Prepare and Release allocate and run while the processor does not process (message
// thread, or the audio thread between two blocks of a reconnection); SetOutputChannel,
// ResetChannels, Build and the events belong to the audio thread and never allocate.

#include "sdkhelpers/EventList.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cstdint>
#include <vector>

namespace Meridane {
namespace Vst3Hosting {

class HostProcessData
{
public:
    explicit HostProcessData(int32_t inEventCapacity = SdkHelpers::EventList::kDefaultCapacity);
    HostProcessData(const HostProcessData&) = delete;
    HostProcessData& operator=(const HostProcessData&) = delete;

    // Builds the bus arrays of the component's audio buses with every channel at its scratch
    // buffer of inMaxFrames frames. False (nothing prepared) for a null component or a maximum
    // below 1.
    bool Prepare(Steinberg::Vst::IComponent* inComponent, int32_t inMaxFrames);
    // Frees the bus arrays; Build then hands out no bus.
    void Release();
    bool IsPrepared() const { return mMaxFrames > 0; }
    int32_t GetMaxFrames() const { return mMaxFrames; }

    int32_t GetBusCount(Steinberg::Vst::BusDirection inDirection) const;
    int32_t GetChannelCount(Steinberg::Vst::BusDirection inDirection, int32_t inBus) const;

    // Points one output channel at the caller's buffer (at least the block's frames long).
    // False, nothing changed, outside the prepared buses or for a null buffer.
    bool SetOutputChannel(int32_t inBus, int32_t inChannel, float* inBuffer);
    // Points one input channel at the caller's buffer, the same way.
    bool SetInputChannel(int32_t inBus, int32_t inChannel, float* inBuffer);
    // Every channel back at its scratch buffer.
    void ResetChannels();

    SdkHelpers::EventList& Events() { return mEvents; }
    Steinberg::Vst::ProcessContext& Context() { return mContext; }

    // The record of one block of inFrames frames (at most the prepared maximum): every prepared
    // bus, the events, the context and inChanges (may be null); no output events or changes.
    // Real-time 32-bit processing; the silence flags cleared and the input scratch silent.
    Steinberg::Vst::ProcessData& Build(int32_t inFrames,
                                       Steinberg::Vst::IParameterChanges* inChanges);

private:
    struct Direction
    {
        std::vector<Steinberg::Vst::AudioBusBuffers> mBuses;
        std::vector<std::vector<float*>> mChannels;  // per bus
        std::vector<float> mScratch;
    };

    void Point(Direction& ioDirection);

    Direction mInputs;
    Direction mOutputs;
    int32_t mMaxFrames = 0;
    SdkHelpers::EventList mEvents;
    Steinberg::Vst::ProcessContext mContext{};
    Steinberg::Vst::ProcessData mData;
};

}  // namespace Vst3Hosting
}  // namespace Meridane
