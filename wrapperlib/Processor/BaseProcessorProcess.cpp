// BaseProcessor: the block road (audio thread). Nothing here allocates, locks or logs on the
// normal path; an exception from the engines is reported through the log's assertion.
#include "wrapperlib/Processor/BaseProcessor.h"

#include "basictools/log/CLog.h"

#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/MeridaneProcessor/PlugInsMixer.h"

#include <cmath>
#include <cstring>

namespace Meridane {
namespace WrapperLib {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Marks a block as running for the message thread's slot guard (see LockSlots), and counts
// its start and end (odd while it runs) for the reads of the engine's values.
class ProcessingMark
{
public:
    ProcessingMark(std::atomic<bool>& ioFlag, std::atomic<uint32_t>& ioSerial)
        : mFlag(ioFlag), mSerial(ioSerial)
    {
        mSerial.fetch_add(1, std::memory_order_acq_rel);
        mFlag.store(true);
    }
    ~ProcessingMark()
    {
        mFlag.store(false);
        mSerial.fetch_add(1, std::memory_order_release);
    }
    ProcessingMark(const ProcessingMark&) = delete;
    ProcessingMark& operator=(const ProcessingMark&) = delete;

private:
    std::atomic<bool>& mFlag;
    std::atomic<uint32_t>& mSerial;
};

void ReportBlockException()
{
    CLog& logger = *CSingleton<CLog>::GetInstance();
    logger.Assert(false, "false", __LINE__, __FILE__, kLogInternal,
                  "Unknown error in BaseProcessr process");
}

}  // namespace

tresult PLUGIN_API BaseProcessor::process(ProcessData& ioData)
{
    if (ioData.numSamples < 0)
        return kResultOk;
    try
    {
        if (ioData.numSamples == 0)
        {
            ProcessWithoutSamples(ioData);
            return kResultOk;
        }
        ProcessAudio(ioData);
        // Hosts skip the mixing of a flagged channel: the flags must follow every block.
        UpdateSilenceFlags(ioData);
        return kResultOk;
    }
    catch (...)
    {
    }
    // Only a broken engine gets here; the report may itself throw (the assertion's rule).
    try
    {
        ReportBlockException();
    }
    catch (...)
    {
        try
        {
            ReportBlockException();
        }
        catch (...)
        {
        }
    }
    return kResultFalse;
}

void BaseProcessor::ProcessAudio(ProcessData& ioData)
{
    ProcessingMark mark(mIsProcessing, mBlockSerial);
    if (mSlotGuard.load() != 0)
    {
        // The message thread is changing the slots: this block stays away from them. Its notes
        // and changes are kept for the next block that reaches the engines.
        HoldBlockInput(ioData);
        SilenceOutputs(ioData);
        return;
    }
    mHostEchoes.TakeExpected();
    FlushHeldInput(ioData);
    // The engines always take the block's events and values, so no note and no note-off is
    // lost; whether the block is heard is decided afterwards. A state or a preset load is heard
    // whole: its values are all queued before its end is announced, so a block that starts
    // after the end takes every one of them. A block during which a load began or ended may
    // have taken only part of one: it stays silent.
    const uint32_t stateChanges = mStateLoadingChanges.load();
    const bool stateAtStart = mIsLoadingState.load();
    const uint32_t loadingChanges = mPresetLoadingChanges.load();
    const bool loadingAtStart = mIsPresetLoading.load();
    const bool rendered = mPlugInsMixer != nullptr ? mPlugInsMixer->Process(ioData) : true;
    const bool heard = rendered && !stateAtStart && !mIsLoadingState.load() &&
                       stateChanges == mStateLoadingChanges.load() && !loadingAtStart &&
                       !mIsPresetLoading.load() && loadingChanges == mPresetLoadingChanges.load() &&
                       mNbEnginesToLoad.load() == 0 && IsInitialized() && ExtraSlotsHoldAnEngine();
    if (!heard)
        SilenceOutputs(ioData);
}

void BaseProcessor::ProcessWithoutSamples(ProcessData& ioData)
{
    // A flush: the host's parameter changes and events reach the engines, nothing is rendered
    // and the host's buffers are not touched.
    ProcessingMark mark(mIsProcessing, mBlockSerial);
    if (mSlotGuard.load() != 0)
    {
        HoldBlockInput(ioData);
        return;
    }
    if (!IsInitialized() || mPlugInsMixer == nullptr)
        return;
    mHostEchoes.TakeExpected();
    FlushHeldInput(ioData);
    if (ioData.inputParameterChanges == nullptr && ioData.inputEvents == nullptr)
        return;
    ProcessData flush = ioData;
    flush.numSamples = 0;
    ApplyWithoutRendering(flush);
}

void BaseProcessor::ApplyWithoutRendering(ProcessData& ioFlush)
{
    AudioBusBuffers scratchBus;
    if (ioFlush.numOutputs < 1 || ioFlush.outputs == nullptr)
    {
        scratchBus.numChannels = 2;
        scratchBus.channelBuffers32 = mFlushChannels;
        ioFlush.numOutputs = 1;
        ioFlush.outputs = &scratchBus;
    }
    ioFlush.numInputs = 0;
    ioFlush.inputs = nullptr;
    mPlugInsMixer->Process(ioFlush);
}

void BaseProcessor::HoldBlockInput(ProcessData& ioData)
{
    if (ioData.inputEvents != nullptr)
    {
        Event event = {};
        for (int32 i = 0; i < ioData.inputEvents->getEventCount(); ++i)
        {
            // Data events point into the host's block: they cannot wait for another block.
            if (ioData.inputEvents->getEvent(i, event) != kResultOk ||
                event.type == Event::kDataEvent)
                continue;
            event.sampleOffset = 0;
            mHeldEvents.addEvent(event);
        }
    }
    if (ioData.inputParameterChanges != nullptr)
    {
        // The last value of each parameter is the one that counts.
        IParameterChanges& changes = *ioData.inputParameterChanges;
        for (int32 q = 0; q < changes.getParameterCount(); ++q)
        {
            IParamValueQueue* queue = changes.getParameterData(q);
            int32 offset = 0;
            Steinberg::Vst::ParamValue value = 0.0;
            if (queue == nullptr || queue->getPointCount() <= 0 ||
                queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
                continue;
            mHeldChanges.SetLastPoint(queue->getParameterId(), value);
        }
    }
    mHasHeldInput = mHeldEvents.getEventCount() > 0 || mHeldChanges.getParameterCount() > 0;
}

void BaseProcessor::FlushHeldInput(const ProcessData& inData)
{
    if (!mHasHeldInput || mPlugInsMixer == nullptr)
        return;
    ProcessData flush = inData;
    flush.numSamples = 0;
    flush.inputEvents = &mHeldEvents;
    flush.inputParameterChanges = &mHeldChanges;
    flush.outputParameterChanges = nullptr;
    flush.outputEvents = nullptr;
    ApplyWithoutRendering(flush);
    mHeldEvents.Clear();
    mHeldChanges.Clear();
    mHasHeldInput = false;
}

bool BaseProcessor::ExtraSlotsHoldAnEngine() const
{
    const PlugInsManager* manager = mPlugInsManager.get();
    if (manager == nullptr || manager->GetNbSlots() <= 1)
        return true;
    for (uint32_t slot = 1; slot < manager->GetNbSlots(); ++slot)
        if (manager->GetProcessorIdForSlot(slot) != -1)
            return true;
    return false;
}

void BaseProcessor::SilenceOutputs(ProcessData& ioData)
{
    if (ioData.outputs == nullptr || ioData.numSamples <= 0)
        return;
    const auto bytes = static_cast<std::size_t>(ioData.numSamples) * sizeof(float);
    for (int32 bus = 0; bus < ioData.numOutputs; ++bus)
    {
        const AudioBusBuffers& buffers = ioData.outputs[bus];
        if (buffers.channelBuffers32 == nullptr)
            continue;
        for (int32 channel = 0; channel < buffers.numChannels; ++channel)
            if (float* samples = buffers.channelBuffers32[channel])
                std::memset(samples, 0, bytes);
    }
}

void BaseProcessor::UpdateSilenceFlags(ProcessData& ioData)
{
    if (ioData.outputs == nullptr)
        return;
    for (int32 bus = 0; bus < ioData.numOutputs; ++bus)
    {
        AudioBusBuffers& buffers = ioData.outputs[bus];
        buffers.silenceFlags = 0;
        AudioBus* declared = getAudioOutput(bus);
        if (declared == nullptr || !declared->isActive())
            continue;
        for (int32 channel = 0; channel < buffers.numChannels && channel < 64; ++channel)
        {
            const float* samples =
                buffers.channelBuffers32 != nullptr ? buffers.channelBuffers32[channel] : nullptr;
            bool silent = true;
            for (int32 i = 0; samples != nullptr && silent && i < ioData.numSamples;
                 i += kSilenceSampleStep)
                silent = std::fabs(static_cast<double>(samples[i])) <= kSilenceThreshold;
            if (silent)
                buffers.silenceFlags |= uint64(1) << channel;
        }
    }
}

}  // namespace WrapperLib
}  // namespace Meridane
