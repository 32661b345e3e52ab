#pragma once
// EventList: a host-side IEventList of fixed capacity, for the hosts we build (the stand-alone
// host, the wrapper) and for tests that play the host.
//
// Storage is reserved at construction: adding, reading and clearing events never allocate, so a
// host may fill the list on its audio thread. addEvent refuses an event once the list is full.
// getEvent refuses an index outside the list. The list is a plain object: hosts keep it on the
// stack or as a member and hand its address to the plug-in for one block; its reference count
// only matters to code that takes a reference.
//
// Threads: one thread at a time (the host's audio thread during a block).

#include "pluginterfaces/vst/ivstevents.h"

#include <cstdint>
#include <vector>

namespace Meridane {
namespace SdkHelpers {

class EventList : public Steinberg::Vst::IEventList
{
public:
    static constexpr int32_t kDefaultCapacity = 1024;

    explicit EventList(int32_t inCapacity = kDefaultCapacity);
    virtual ~EventList();
    EventList(const EventList&) = delete;
    EventList& operator=(const EventList&) = delete;

    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 inIndex,
                                           Steinberg::Vst::Event& outEvent) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& inEvent) override;

    // Empties the list (the capacity stays).
    void Clear() { mCount = 0; }
    int32_t GetCapacity() const { return static_cast<int32_t>(mEvents.size()); }

    // Short forms for the common events; false when the list is full.
    bool AddNoteOn(int32_t inSampleOffset, int16_t inChannel, int16_t inPitch, float inVelocity);
    bool AddNoteOff(int32_t inSampleOffset, int16_t inChannel, int16_t inPitch, float inVelocity);
    // inBytes must stay valid while the plug-in may read the event (the block).
    bool AddData(int32_t inSampleOffset, const uint8_t* inBytes, uint32_t inSize,
                 uint32_t inType = Steinberg::Vst::DataEvent::kMidiSysEx);

    DECLARE_FUNKNOWN_METHODS

private:
    std::vector<Steinberg::Vst::Event> mEvents;
    int32_t mCount = 0;
};

}  // namespace SdkHelpers
}  // namespace Meridane
