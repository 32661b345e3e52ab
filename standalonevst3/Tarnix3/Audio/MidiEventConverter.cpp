/*
 * Sorts each message by the high half of its status byte. Notes and poly pressure become events in
 * the caller's list, controllers go straight to the sink, and program changes become data events
 * pointing into this object's storage. The converter must therefore outlive the reading of the
 * list, and BeginBlock may run only once that list has been read. The modulation halves carry over
 * from block to block.
 */
#include "standalonevst3/Tarnix3/Audio/MidiEventConverter.h"

using namespace Steinberg::Vst;

namespace Meridane {
namespace Standalone {

namespace {

constexpr float kOver127 = 1.0f / 127.0f;
constexpr float kOver16383 = 1.0f / 16383.0f;

Event MakeEvent(int32_t inSamplePosition, uint16_t inType)
{
    Event event = {};
    event.busIndex = 0;
    event.sampleOffset = inSamplePosition;
    event.flags = 0;
    event.type = inType;
    return event;
}

}  // namespace

void MidiEventConverter::Convert(const uint8_t* inBytes, int inSize, int32_t inSamplePosition,
                                 SdkHelpers::EventList& ioEvents, IMidiControllerSink& ioSink)
{
    // Checked before any byte is read; a two-byte message gets 0 as its second data byte.
    if (inBytes == nullptr || (inSize != 2 && inSize != 3))
        return;
    const uint8_t kind = inBytes[0] & 0xF0;
    const uint8_t channel = inBytes[0] & 0x0F;
    const uint8_t d1 = inBytes[1] & 0x7F;
    const uint8_t d2 = inSize == 3 ? inBytes[2] & 0x7F : 0;
    switch (kind)
    {
    case 0x80:
    case 0x90:
    {
        const bool on = kind == 0x90 && d2 > 0;
        Event event = MakeEvent(inSamplePosition, on ? Event::kNoteOnEvent : Event::kNoteOffEvent);
        if (on)
            event.noteOn = {channel, d1, 0.0f, static_cast<float>(d2) * kOver127, 0, -1};
        else
            event.noteOff = {channel, d1, static_cast<float>(d2) * kOver127, -1, 0.0f};
        ioEvents.addEvent(event);
        break;
    }
    case 0xA0:
    {
        Event event = MakeEvent(inSamplePosition, Event::kPolyPressureEvent);
        event.polyPressure = {channel, d1, static_cast<float>(d2) * kOver127, -1};
        ioEvents.addEvent(event);
        break;
    }
    case 0xB0:
        if (d1 == 1 || d1 == 33)
        {
            (d1 == 1 ? mLastCc1 : mLastCc33)[channel] = d2;
            // The half not received now keeps its last value, 0 at first: CC 1 = 64 alone gives 64
            // × 128 / 16383, about 0.5.
            const int modulation = mLastCc1[channel] * 128 + mLastCc33[channel];
            ioSink.SendMidiCC(channel, 1, static_cast<float>(modulation) * kOver16383);
        }
        else
        {
            ioSink.SendMidiCC(channel, d1, static_cast<float>(d2) * kOver127);
        }
        break;
    case 0xC0:
    {
        if (mNextDataEvent >= kMaxDataEvents)
            break;
        std::array<uint8_t, 3>& bytes = mProgramBytes[static_cast<size_t>(mNextDataEvent)];
        bytes = {0xC0, d1, 0};
        Event event = MakeEvent(inSamplePosition, Event::kDataEvent);
        event.data = {3, DataEvent::kMidiSysEx, bytes.data()};
        // The slot is used up only when the list took the event; after a refusal the next program
        // change overwrites it.
        if (ioEvents.addEvent(event) == Steinberg::kResultOk)
            ++mNextDataEvent;
        break;
    }
    case 0xD0:
        ioSink.SendMidiCC(channel, kAfterTouchController, static_cast<float>(d1) * kOver127);
        break;
    case 0xE0:
        // The low seven bits come first: bytes 0 and 64 give 8192 / 16383, the centre.
        ioSink.SendMidiCC(channel, kPitchBendController,
                          static_cast<float>(d2 * 128 + d1) * kOver16383);
        break;
    default:
        break;
    }
}

}  // namespace Standalone
}  // namespace Meridane
