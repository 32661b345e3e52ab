#pragma once
// MidiEventConverter: turns the MIDI messages of one audio block into what a VST3 instrument
// takes: note-on, note-off and polyphonic-pressure events, program changes as 3-byte data
// events, and every controller (channel pressure as 128, pitch bend as 129) as a parameter edit
// through the plug-in's MIDI mapping (IMidiControllerSink).
//
//   converter.BeginBlock();
//   for (message of the block) converter.Convert(bytes, size, position, events, sink);
//
// Controllers 1 and 33 of a channel form one 14-bit modulation value that always goes out as
// controller 1: (CC 1 value × 128 + CC 33 value) / 16383. Other controllers go out as value/127,
// pitch bend as (d2 × 128 + d1) / 16383, all in single precision. A note-on of velocity 0 is a
// note-off of velocity 0. System messages and messages of other lengths than 2 and 3 bytes make
// nothing. Each program change keeps its own three bytes (status 0xC0 without the channel, the
// program number, 0) for the rest of the block; beyond kMaxDataEvents program changes in one
// block the extra ones are dropped, as events beyond the list's capacity are.
//
// Threads: the audio device thread only. Nothing allocates.

#include "sdkhelpers/EventList.h"

#include <array>
#include <cstdint>

namespace Meridane {
namespace Standalone {

// Where controllers go: the hosted plug-in's MIDI mapping (Vst3Plugin::SendMidiCC).
class IMidiControllerSink
{
public:
    virtual void SendMidiCC(uint8_t inChannel, uint8_t inController, float inValue) = 0;

protected:
    ~IMidiControllerSink() = default;
};

class MidiEventConverter
{
public:
    // The stand-alone host's event list holds 50 events per block.
    static constexpr int kMaxDataEvents = 50;
    static constexpr uint8_t kAfterTouchController = 128;
    static constexpr uint8_t kPitchBendController = 129;

    MidiEventConverter() = default;
    MidiEventConverter(const MidiEventConverter&) = delete;
    MidiEventConverter& operator=(const MidiEventConverter&) = delete;

    // The data events of the previous block are no longer read: their bytes may be reused.
    void BeginBlock() { mNextDataEvent = 0; }

    // One message of inSize bytes at inSamplePosition of the block.
    void Convert(const uint8_t* inBytes, int inSize, int32_t inSamplePosition,
                 SdkHelpers::EventList& ioEvents, IMidiControllerSink& ioSink);

private:
    std::array<uint8_t, 16> mLastCc1{};   // per channel, the high 7 bits of the modulation
    std::array<uint8_t, 16> mLastCc33{};  // per channel, the low 7 bits
    std::array<std::array<uint8_t, 3>, kMaxDataEvents> mProgramBytes{};
    int mNextDataEvent = 0;
};

}  // namespace Standalone
}  // namespace Meridane
