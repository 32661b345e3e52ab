// The program-buffer state, legacy MIDI decoding and output-note queue of ILegacyProcessor,
// instantiated for the engine's processor.

#include "engine/interface/ProcessorInterface.h"

#include <cstdio>

namespace Meridane {
namespace Processor {

// Works in two steps: a size of 0 asks for the program size, and a second call with exactly that
// size copies the program. For a program of 100 bytes, passing 64 returns false and sets the size
// to 100.
template <int I, int O, int B>
bool ILegacyProcessor<I, O, B>::GetState(void* buffer, uint64_t* size)
{
    if (size == nullptr)
        return false;
    void* program = nullptr;
    uint64_t programSize = 0;
    GetProgramBuffer(&program, &programSize);
    if (*size == 0)
    {
        *size = programSize;
        return true;
    }
    if (*size != programSize || buffer == nullptr)
    {
        *size = programSize;
        return false;
    }
    std::memcpy(buffer, program, programSize);
    return true;
}

// The defaults are loaded before the copy, so data shorter than the program replaces only its
// beginning and the rest keeps default values. Longer data is cut, and null data leaves the
// default program. ApplyProgram comes last because it has to see the finished buffer.
template <int I, int O, int B>
bool ILegacyProcessor<I, O, B>::SetState(const void* data, uint64_t size)
{
    ResetEngine();
    LoadDefaultProgram();
    void* program = nullptr;
    uint64_t programSize = 0;
    GetProgramBuffer(&program, &programSize);
    if (data != nullptr && program != nullptr)
        std::memcpy(program, data, size < programSize ? size : programSize);
    ApplyProgram();
    return true;
}

template <int I, int O, int B>
bool ILegacyProcessor<I, O, B>::ProcessEvents(LegacyEvents* events)
{
    if (events == nullptr || events->mEvents == nullptr)
        return true;
    for (int32_t i = 0; i < events->mNumEvents; ++i)
    {
        const LegacyMidiEvent& event = events->mEvents[i];
        if (event.mType != LegacyMidiEvent::kTypeMidi)
            continue;
        const uint8_t status = event.mMidiData[0];
        const int32_t kind = status & 0xF0;
        const int32_t channel = status & 0x0F;
        const int32_t note = event.mMidiData[1] & 0x7F;
        // A note-off is passed on as velocity 0, just like a note-on whose velocity is 0, so
        // NoteOnOff tells the two cases by velocity alone. Kinds other than notes and polyphonic
        // pressure are ignored.
        if (kind == 0x80 || kind == 0x90)
            NoteOnOff(note, kind == 0x80 ? 0 : (event.mMidiData[2] & 0x7F), channel);
        else if (kind == 0xA0)
            PolyPressure(note, static_cast<int8_t>(event.mMidiData[2]));
    }
    return true;
}

template <int I, int O, int B>
bool ILegacyProcessor<I, O, B>::GetOutputMidiPackets(MidiPacket** list, int32_t* count)
{
    if (mOutputMidiCount == 0)
        return false;
    if (list != nullptr)
        *list = mOutputMidi;
    if (count != nullptr)
        *count = mOutputMidiCount;
    // Resetting the count hands the queue over once. The caller's pointer still refers to
    // mOutputMidi, so it must be read before NotifyHost19 starts filling from the first slot
    // again.
    mOutputMidiCount = 0;
    return true;
}

template <int I, int O, int B>
bool ILegacyProcessor<I, O, B>::NotifyHost19(int key, bool on)
{
    // When the queue is full the newest notice is dropped and counted, and the entries already
    // queued stay intact. The result is true either way.
    if (mOutputMidiCount >= kOutputMidiCapacity)
    {
        mDroppedOutputNotes.fetch_add(1, std::memory_order_relaxed);
        return true;
    }
    MidiPacket& packet = mOutputMidi[mOutputMidiCount++];
    packet.mBytes[0] = on ? 0x90 : 0x80;
    packet.mBytes[1] = static_cast<uint8_t>(key & 0x7F);
    packet.mBytes[2] = on ? 64 : 0;
    packet.mBytes[3] = 0;
    packet.mSampleOffset = 0;
    packet.mSize = 3;
    return true;
}

template <int I, int O, int B>
void ILegacyProcessor<I, O, B>::ReportDroppedOutputNotes()
{
    const uint32_t dropped = mDroppedOutputNotes.load(std::memory_order_relaxed);
    if (dropped == 0 || mNoteDropReported)
        return;
    mNoteDropReported = true;
    char text[160];
    std::snprintf(text, sizeof(text),
                  "Output note queue full: %u key notices dropped (%d per call)", dropped,
                  kOutputMidiCapacity);
    this->Report(text);
}

template class ILegacyProcessor<2, 2, 44>;

}  // namespace Processor
}  // namespace Meridane
