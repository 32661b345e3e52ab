/*
 * Lays sample vectors out as the pointer tables and bus records a VST3 process call reads. The
 * constructor sizes the buffers and takes their addresses once; Build then refills one shared
 * record from the current switches, so a second Build overwrites what the first returned. Neither
 * Build nor Clear touches the samples, which keep their values from block to block.
 */
#include "sdkhelpers/ProcessDataBuilder.h"

#include <algorithm>

namespace Meridane {
namespace SdkHelpers {

// The frame maximum is declared ahead of the buffers, so it is already clamped to 0 or more when
// they are sized from it.
ProcessDataBuilder::ProcessDataBuilder(int32_t inMaxFrames, int32_t inInputChannels,
                                       int32_t inOutputChannels, int32_t inEventCapacity,
                                       int32_t inQueueCapacity, int32_t inPointCapacity)
    : mMaxFrames(std::max(inMaxFrames, 0)),
      mInputBuffers(static_cast<std::size_t>(std::max(inInputChannels, 0)),
                    std::vector<float>(static_cast<std::size_t>(mMaxFrames))),
      mOutputBuffers(static_cast<std::size_t>(std::max(inOutputChannels, 0)),
                     std::vector<float>(static_cast<std::size_t>(mMaxFrames))),
      mEvents(inEventCapacity),
      mChanges(inQueueCapacity, inPointCapacity)
{
    // These addresses hold as long as no sample vector is resized afterwards.
    for (auto& buffer : mInputBuffers)
        mInputChannels.push_back(buffer.data());
    for (auto& buffer : mOutputBuffers)
        mOutputChannels.push_back(buffer.data());
    mInputBus.numChannels = static_cast<Steinberg::int32>(mInputChannels.size());
    // Taken after the last push_back, because a growing vector moves its storage.
    mInputBus.channelBuffers32 = mInputChannels.data();
    mOutputBus.numChannels = static_cast<Steinberg::int32>(mOutputChannels.size());
    mOutputBus.channelBuffers32 = mOutputChannels.data();

    mContext.sampleRate = 44100.0;
    mContext.tempo = 120.0;
    mContext.state = Steinberg::Vst::ProcessContext::kTempoValid;
}

Steinberg::Vst::ProcessData& ProcessDataBuilder::Build(int32_t inFrames)
{
    mData.processMode = mProcessMode;
    mData.symbolicSampleSize = Steinberg::Vst::kSample32;
    // With a maximum of 512, a request for 600 gives 512 and one for 256 stays 256.
    mData.numSamples = std::min(inFrames, mMaxFrames);
    mData.numInputs = mInputChannels.empty() ? 0 : 1;
    mData.inputs = mInputChannels.empty() ? nullptr : &mInputBus;
    mData.numOutputs = mOutputChannels.empty() ? 0 : 1;
    mData.outputs = mOutputChannels.empty() ? nullptr : &mOutputBus;
    mData.inputEvents = mUseEvents ? &mEvents : nullptr;
    mData.inputParameterChanges = mUseChanges ? &mChanges : nullptr;
    mData.outputEvents = nullptr;
    mData.outputParameterChanges = nullptr;
    mData.processContext = mUseContext ? &mContext : nullptr;
    return mData;
}

void ProcessDataBuilder::Clear()
{
    mEvents.Clear();
    mChanges.Clear();
}

}  // namespace SdkHelpers
}  // namespace Meridane
