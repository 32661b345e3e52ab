/*
 * Holds the events and automation points of one process call in arrays that are filled in place
 * and never grow. Each container builds its elements at construction and counts the ones in use,
 * so clearing only sets a count back and the next block overwrites the old entries. Points reach a
 * queue through the change list, which finds or assigns the queue of a parameter and hands out a
 * pointer to it. Nothing here locks, so one thread at a time may use a list.
 */
#include "wrapperlib/SdkHelpers/InterimProcessLists.h"

namespace Steinberg {
namespace Vst {
namespace Interim {

// A capacity of zero or less becomes 1. The vector is sized, not just reserved, because
// getMaxEvents reads the capacity from its size.
EventList::EventList(int32 maxEvents) : mEvents(static_cast<size_t>(maxEvents > 0 ? maxEvents : 1))
{
}

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= mCount)
        return kInvalidArgument;
    e = mEvents[static_cast<size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent(Event& e)
{
    if (mCount >= getMaxEvents())
        return kResultFalse;
    // Only the struct is copied: memory that an event points to, such as the bytes of a data
    // event, must stay valid until the list has been read.
    mEvents[static_cast<size_t>(mCount++)] = e;
    return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface(const TUID iid, void** obj)
{
    // On a match the macro calls addRef, stores the cast pointer and returns kResultOk, so the
    // lines below run only for an unknown interface.
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IEventList)
    QUERY_INTERFACE(iid, obj, IEventList::iid, IEventList)
    *obj = nullptr;
    return kNoInterface;
}

ParameterValueQueue::ParameterValueQueue(int32 maxPoints)
    : mPoints(static_cast<size_t>(maxPoints > 0 ? maxPoints : 1))
{
}

tresult PLUGIN_API ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || index >= mCount)
        return kInvalidArgument;
    sampleOffset = mPoints[static_cast<size_t>(index)].mOffset;
    value = mPoints[static_cast<size_t>(index)].mValue;
    return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    // Searches from the end, so points added in time order need no shifting. With offsets 0, 64,
    // 128, adding 100 stops at index 2 and adding 64 stops at index 1, on the equal point.
    int32 at = mCount;
    while (at > 0 && mPoints[static_cast<size_t>(at - 1)].mOffset >= sampleOffset)
        --at;
    // Tested before the capacity, so a full queue still takes a new value for an offset it already
    // holds.
    if (at < mCount && mPoints[static_cast<size_t>(at)].mOffset == sampleOffset)
    {
        mPoints[static_cast<size_t>(at)].mValue = value;
        index = at;
        return kResultOk;
    }
    if (mCount >= static_cast<int32>(mPoints.size()))
        return kResultFalse;
    // Runs from the top down so that each point is copied before its place is overwritten.
    for (int32 i = mCount; i > at; --i)
        mPoints[static_cast<size_t>(i)] = mPoints[static_cast<size_t>(i - 1)];
    mPoints[static_cast<size_t>(at)] = {sampleOffset, value};
    ++mCount;
    index = at;
    return kResultOk;
}

tresult PLUGIN_API ParameterValueQueue::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParamValueQueue)
    QUERY_INTERFACE(iid, obj, IParamValueQueue::iid, IParamValueQueue)
    *obj = nullptr;
    return kNoInterface;
}

ParameterChanges::ParameterChanges(int32 maxParameters, int32 maxPointsPerParameter)
{
    // The queues are all built here and the vector never grows, so the pointers handed out stay
    // valid as long as this object lives. With maxParameters of 0 or less there are no queues and
    // addParameterData returns null.
    mQueues.reserve(static_cast<size_t>(maxParameters > 0 ? maxParameters : 1));
    for (int32 i = 0; i < maxParameters; ++i)
        mQueues.emplace_back(maxPointsPerParameter);
}

void ParameterChanges::clearQueue()
{
    // Queues past mCount are skipped: addParameterData empties a queue again before giving it a
    // new id.
    for (int32 i = 0; i < mCount; ++i)
        mQueues[static_cast<size_t>(i)].clear();
    mCount = 0;
}

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= mCount)
        return nullptr;
    return &mQueues[static_cast<size_t>(index)];
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    // Finds an id among the queues in use only; an old id left past mCount is not seen.
    for (int32 i = 0; i < mCount; ++i)
    {
        if (mQueues[static_cast<size_t>(i)].getParameterId() == id)
        {
            index = i;
            return &mQueues[static_cast<size_t>(i)];
        }
    }
    if (mCount >= static_cast<int32>(mQueues.size()))
        return nullptr;
    ParameterValueQueue& queue = mQueues[static_cast<size_t>(mCount)];
    queue.clear();
    queue.setParamID(id);
    index = mCount++;
    return &queue;
}

tresult PLUGIN_API ParameterChanges::queryInterface(const TUID iid, void** obj)
{
    QUERY_INTERFACE(iid, obj, FUnknown::iid, IParameterChanges)
    QUERY_INTERFACE(iid, obj, IParameterChanges::iid, IParameterChanges)
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace Interim
}  // namespace Vst
}  // namespace Steinberg
