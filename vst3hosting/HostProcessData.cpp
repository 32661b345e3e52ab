#include "vst3hosting/HostProcessData.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace Meridane {
namespace Vst3Hosting {

HostProcessData::HostProcessData(int32_t inEventCapacity) : mEvents(inEventCapacity) {}

bool HostProcessData::Prepare(IComponent* inComponent, int32_t inMaxFrames)
{
    Release();
    if (inComponent == nullptr || inMaxFrames < 1)
        return false;
    for (BusDirection direction : {BusDirections::kInput, BusDirections::kOutput})
    {
        Direction& side = direction == kInput ? mInputs : mOutputs;
        const int32 count = std::max(inComponent->getBusCount(kAudio, direction), 0);
        side.mBuses.assign(static_cast<size_t>(count), AudioBusBuffers());
        side.mChannels.assign(static_cast<size_t>(count), {});
        for (int32 bus = 0; bus < count; ++bus)
        {
            BusInfo info = {};
            if (inComponent->getBusInfo(kAudio, direction, bus, info) == kResultOk &&
                info.channelCount > 0)
                side.mChannels[static_cast<size_t>(bus)].resize(
                    static_cast<size_t>(info.channelCount));
        }
        side.mScratch.assign(static_cast<size_t>(inMaxFrames), 0.0f);
    }
    mMaxFrames = inMaxFrames;
    ResetChannels();
    return true;
}

void HostProcessData::Release()
{
    for (Direction* side : {&mInputs, &mOutputs})
    {
        side->mBuses.clear();
        side->mChannels.clear();
        side->mScratch.clear();
    }
    mMaxFrames = 0;
}

int32_t HostProcessData::GetBusCount(BusDirection inDirection) const
{
    return static_cast<int32_t>((inDirection == kInput ? mInputs : mOutputs).mBuses.size());
}

int32_t HostProcessData::GetChannelCount(BusDirection inDirection, int32_t inBus) const
{
    const Direction& side = inDirection == kInput ? mInputs : mOutputs;
    if (inBus < 0 || inBus >= static_cast<int32_t>(side.mChannels.size()))
        return 0;
    return static_cast<int32_t>(side.mChannels[static_cast<size_t>(inBus)].size());
}

bool HostProcessData::SetOutputChannel(int32_t inBus, int32_t inChannel, float* inBuffer)
{
    if (inBuffer == nullptr || inChannel < 0 || inChannel >= GetChannelCount(kOutput, inBus))
        return false;
    mOutputs.mChannels[static_cast<size_t>(inBus)][static_cast<size_t>(inChannel)] = inBuffer;
    return true;
}

bool HostProcessData::SetInputChannel(int32_t inBus, int32_t inChannel, float* inBuffer)
{
    if (inBuffer == nullptr || inChannel < 0 || inChannel >= GetChannelCount(kInput, inBus))
        return false;
    mInputs.mChannels[static_cast<size_t>(inBus)][static_cast<size_t>(inChannel)] = inBuffer;
    return true;
}

void HostProcessData::Point(Direction& ioDirection)
{
    for (size_t bus = 0; bus < ioDirection.mBuses.size(); ++bus)
    {
        std::vector<float*>& channels = ioDirection.mChannels[bus];
        std::fill(channels.begin(), channels.end(), ioDirection.mScratch.data());
        AudioBusBuffers& buffers = ioDirection.mBuses[bus];
        buffers.numChannels = static_cast<int32>(channels.size());
        buffers.silenceFlags = 0;
        buffers.channelBuffers32 = channels.empty() ? nullptr : channels.data();
    }
}

void HostProcessData::ResetChannels()
{
    Point(mInputs);
    Point(mOutputs);
}

ProcessData& HostProcessData::Build(int32_t inFrames, IParameterChanges* inChanges)
{
    const int32_t frames = std::clamp(inFrames, 0, mMaxFrames);
    std::fill_n(mInputs.mScratch.begin(),
                std::min<size_t>(mInputs.mScratch.size(), static_cast<size_t>(frames)), 0.0f);
    for (Direction* side : {&mInputs, &mOutputs})
        for (AudioBusBuffers& buffers : side->mBuses)
            buffers.silenceFlags = 0;
    mData.processMode = kRealtime;
    mData.symbolicSampleSize = kSample32;
    mData.numSamples = frames;
    mData.numInputs = static_cast<int32>(mInputs.mBuses.size());
    mData.inputs = mInputs.mBuses.empty() ? nullptr : mInputs.mBuses.data();
    mData.numOutputs = static_cast<int32>(mOutputs.mBuses.size());
    mData.outputs = mOutputs.mBuses.empty() ? nullptr : mOutputs.mBuses.data();
    mData.inputEvents = &mEvents;
    mData.outputEvents = nullptr;
    mData.inputParameterChanges = inChanges;
    mData.outputParameterChanges = nullptr;
    mData.processContext = &mContext;
    return mData;
}

}  // namespace Vst3Hosting
}  // namespace Meridane
