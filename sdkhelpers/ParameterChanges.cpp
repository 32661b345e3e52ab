/*
 * Collects one block's parameter changes in queues allocated up front and reused from block to
 * block. A change goes by parameter id through addParameterData, which finds or claims a queue,
 * and then into that queue's point array. In both classes mCount marks how many leading slots are
 * live; Clear on the outer object only resets its own count, and old points are dropped when a
 * queue is next claimed. Queue pointers stay valid across blocks, but after a Clear the same queue
 * may serve another parameter.
 */
#include "sdkhelpers/ParameterChanges.h"

namespace Meridane {
namespace SdkHelpers {

IMPLEMENT_FUNKNOWN_METHODS(ParameterValueQueue, Steinberg::Vst::IParamValueQueue,
                           Steinberg::Vst::IParamValueQueue::iid)
IMPLEMENT_FUNKNOWN_METHODS(ParameterChanges, Steinberg::Vst::IParameterChanges,
                           Steinberg::Vst::IParameterChanges::iid)

ParameterValueQueue::ParameterValueQueue(int32_t inPointCapacity)
    : mPoints(inPointCapacity > 0 ? inPointCapacity : 0){FUNKNOWN_CTOR}

      ParameterValueQueue::~ParameterValueQueue() = default;

Steinberg::tresult PLUGIN_API ParameterValueQueue::getPoint(Steinberg::int32 inIndex,
                                                            Steinberg::int32& outSampleOffset,
                                                            Steinberg::Vst::ParamValue& outValue)
{
    if (inIndex < 0 || inIndex >= mCount)
        return Steinberg::kInvalidArgument;
    outSampleOffset = mPoints[static_cast<std::size_t>(inIndex)].first;
    outValue = mPoints[static_cast<std::size_t>(inIndex)].second;
    return Steinberg::kResultOk;
}

// Points are appended without sorting, so the caller must add them in rising offset order if the
// reader relies on it. When the queue is full, outIndex is left as it was.
Steinberg::tresult PLUGIN_API ParameterValueQueue::addPoint(Steinberg::int32 inSampleOffset,
                                                            Steinberg::Vst::ParamValue inValue,
                                                            Steinberg::int32& outIndex)
{
    if (mCount >= static_cast<int32_t>(mPoints.size()))
        return Steinberg::kOutOfMemory;
    outIndex = mCount;
    mPoints[static_cast<std::size_t>(mCount++)] = {inSampleOffset, inValue};
    return Steinberg::kResultOk;
}

void ParameterValueQueue::Reset(Steinberg::Vst::ParamID inParamId)
{
    mParamId = inParamId;
    mCount = 0;
}

bool ParameterValueQueue::SetPoint(Steinberg::int32 inSampleOffset,
                                   Steinberg::Vst::ParamValue inValue)
{
    // With points (0, 0.2) and (64, 0.5), SetPoint(64, 0.9) changes the second in place, while
    // SetPoint(32, 0.7) is appended as a third, after offset 64. If addPoint stored an offset
    // twice, only the first is changed.
    for (int32_t i = 0; i < mCount; ++i)
        if (mPoints[static_cast<std::size_t>(i)].first == inSampleOffset)
        {
            mPoints[static_cast<std::size_t>(i)].second = inValue;
            return true;
        }
    Steinberg::int32 index = 0;
    return addPoint(inSampleOffset, inValue, index) == Steinberg::kResultOk;
}

ParameterChanges::ParameterChanges(int32_t inQueueCapacity, int32_t inPointCapacity)
{
    FUNKNOWN_CTOR
    for (int32_t i = 0; i < inQueueCapacity; ++i)
        mQueues.push_back(std::make_unique<ParameterValueQueue>(inPointCapacity));
}

ParameterChanges::~ParameterChanges() = default;

Steinberg::Vst::IParamValueQueue* PLUGIN_API
ParameterChanges::getParameterData(Steinberg::int32 inIndex)
{
    if (inIndex < 0 || inIndex >= mCount)
        return nullptr;
    return mQueues[static_cast<std::size_t>(inIndex)].get();
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API
ParameterChanges::addParameterData(const Steinberg::Vst::ParamID& inId, Steinberg::int32& outIndex)
{
    // Only the live queues are searched; one beyond mCount may still carry the same id from an
    // earlier block.
    for (int32_t i = 0; i < mCount; ++i)
        if (mQueues[static_cast<std::size_t>(i)]->getParameterId() == inId)
        {
            outIndex = i;
            return mQueues[static_cast<std::size_t>(i)].get();
        }
    if (mCount >= static_cast<int32_t>(mQueues.size()))
        return nullptr;
    outIndex = mCount;
    ParameterValueQueue& queue = *mQueues[static_cast<std::size_t>(mCount++)];
    // Needed because Clear leaves the queue's old id and points behind.
    queue.Reset(inId);
    return &queue;
}

bool ParameterChanges::AddPoint(Steinberg::Vst::ParamID inId, int32_t inSampleOffset,
                                Steinberg::Vst::ParamValue inValue)
{
    Steinberg::int32 index = 0;
    Steinberg::Vst::IParamValueQueue* queue = addParameterData(inId, index);
    return queue != nullptr &&
           queue->addPoint(inSampleOffset, inValue, index) == Steinberg::kResultOk;
}

bool ParameterChanges::SetPoint(Steinberg::Vst::ParamID inId, int32_t inSampleOffset,
                                Steinberg::Vst::ParamValue inValue)
{
    Steinberg::int32 index = 0;
    // The cast holds because addParameterData returns entries of mQueues, whose element type is
    // ParameterValueQueue.
    auto* queue = static_cast<ParameterValueQueue*>(addParameterData(inId, index));
    return queue != nullptr && queue->SetPoint(inSampleOffset, inValue);
}

bool ParameterChanges::SetLastPoint(Steinberg::Vst::ParamID inId,
                                    Steinberg::Vst::ParamValue inValue)
{
    Steinberg::int32 index = 0;
    Steinberg::Vst::IParamValueQueue* queue = addParameterData(inId, index);
    if (queue == nullptr)
        return false;
    // Our own queues: the earlier point goes.
    static_cast<ParameterValueQueue*>(queue)->Reset(inId);
    // After Reset the queue is empty, so this fails only for a point capacity of 0.
    return queue->addPoint(0, inValue, index) == Steinberg::kResultOk;
}

}  // namespace SdkHelpers
}  // namespace Meridane
