/*
 * Keeps one block's events in a vector sized once by the constructor, where a negative capacity
 * counts as 0. mCount separates the filled front from stale slots, so clearing is just a reset and
 * later adds overwrite. The short forms build an Event and pass it through addEvent, which alone
 * checks for room.
 */
#include "sdkhelpers/EventList.h"

namespace Meridane {
namespace SdkHelpers {

IMPLEMENT_FUNKNOWN_METHODS(EventList, Steinberg::Vst::IEventList, Steinberg::Vst::IEventList::iid)

EventList::EventList(int32_t inCapacity)
    : mEvents(inCapacity > 0 ? inCapacity : 0){FUNKNOWN_CTOR}

      EventList::~EventList() = default;

Steinberg::int32 PLUGIN_API EventList::getEventCount()
{
    return mCount;
}

Steinberg::tresult PLUGIN_API EventList::getEvent(Steinberg::int32 inIndex,
                                                  Steinberg::Vst::Event& outEvent)
{
    if (inIndex < 0 || inIndex >= mCount)
        return Steinberg::kInvalidArgument;
    outEvent = mEvents[static_cast<std::size_t>(inIndex)];
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API EventList::addEvent(Steinberg::Vst::Event& inEvent)
{
    if (mCount >= GetCapacity())
        return Steinberg::kOutOfMemory;
    // The event is copied by value, so the caller may reuse its own afterwards; memory that a data
    // event points at is not copied.
    mEvents[static_cast<std::size_t>(mCount++)] = inEvent;
    return Steinberg::kResultOk;
}

bool EventList::AddNoteOn(int32_t inSampleOffset, int16_t inChannel, int16_t inPitch,
                          float inVelocity)
{
    // Value-initialised so that fields not set below, such as busIndex, ppqPosition and flags, are
    // zero and not stack contents.
    Steinberg::Vst::Event event{};
    event.sampleOffset = inSampleOffset;
    event.type = Steinberg::Vst::Event::kNoteOnEvent;
    event.noteOn.channel = inChannel;
    event.noteOn.pitch = inPitch;
    event.noteOn.velocity = inVelocity;
    // -1 is the VST3 value for no note id, which leaves channel and pitch to identify the note.
    event.noteOn.noteId = -1;
    return addEvent(event) == Steinberg::kResultOk;
}

bool EventList::AddNoteOff(int32_t inSampleOffset, int16_t inChannel, int16_t inPitch,
                           float inVelocity)
{
    Steinberg::Vst::Event event{};
    event.sampleOffset = inSampleOffset;
    event.type = Steinberg::Vst::Event::kNoteOffEvent;
    event.noteOff.channel = inChannel;
    event.noteOff.pitch = inPitch;
    event.noteOff.velocity = inVelocity;
    event.noteOff.noteId = -1;
    return addEvent(event) == Steinberg::kResultOk;
}

bool EventList::AddData(int32_t inSampleOffset, const uint8_t* inBytes, uint32_t inSize,
                        uint32_t inType)
{
    Steinberg::Vst::Event event{};
    event.sampleOffset = inSampleOffset;
    event.type = Steinberg::Vst::Event::kDataEvent;
    event.data.bytes = inBytes;
    event.data.size = inSize;
    event.data.type = inType;
    return addEvent(event) == Steinberg::kResultOk;
}

}  // namespace SdkHelpers
}  // namespace Meridane
