// The MIDI side of ProcessDataManager: host events into the slots' MIDI lists (with the split
// settings of the extra slots), MIDI learn shaping of controller values, and the KeyboardNote
// display in both directions.

#include "wrapperlib/Processor/ProcessDataManager.h"

#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/MeridaneProcessor/PlugInsManager.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Processor/IMidiControllerLookup.h"
#include "wrapperlib/Processor/IProcessDataHost.h"
#include "wrapperlib/Processor/ProcessDataLookups.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace Meridane {
namespace WrapperLib {

using Processor::MidiPacket;
using Processor::ParameterPacket;
using Steinberg::Vst::Event;
using namespace ProcessDataLookups;

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

constexpr const char* kConvertFunctionName =
    "Meridane::WrapperLib::ProcessDataManager::SteinbergToMeridaneMIDIPacket";

// Status bytes (high nibble) of the messages handled here.
constexpr uint8_t kStatusNoteOff = 0x80;
constexpr uint8_t kStatusNoteOn = 0x90;
constexpr uint8_t kStatusPolyPressure = 0xA0;
constexpr uint8_t kStatusController = 0xB0;
constexpr uint8_t kStatusProgramChange = 0xC0;
constexpr uint8_t kStatusChannelPressure = 0xD0;
constexpr uint8_t kStatusPitchBend = 0xE0;
constexpr uint8_t kStatusSysEx = 0xF0;
constexpr int32_t kChannelMessageSize = 3;
constexpr int32_t kNbMidiChannels = 16;
constexpr int32_t kNbSemitonesPerOctave = 12;

// Well-known keys of the split settings, for slot 1 and for the later slots.
struct SplitKeys
{
    // These are keys, not parameter ids: ReadSlotMidiSetting resolves each one through
    // GetKnownInternalParamId on every read.
    uint32_t mLowNote, mHighNote, mChannel, mTranspose, mOctave;
};
// The initialisers are positional, so their order must match the members of SplitKeys: low note,
// high note, channel, transpose, octave.
constexpr SplitKeys kSlot1SplitKeys{32, 33, 34, 35, 36};
constexpr SplitKeys kSlot2SplitKeys{37, 38, 39, 40, 41};

// A normalised value as a MIDI data byte: (int)(value * 127), kept in 0..127.
uint8_t ToDataByte(float inValue)
{
    const float scaled = inValue * 127.0f;
    // Written as a negated comparison so that NaN also lands on 0, since converting NaN to an
    // integer is undefined. The fraction is cut, not rounded: 0.5 gives 63.5 and so 63, and 0.005
    // gives 0.635 and so 0, which turns a very soft note-on into one with velocity 0.
    if (!(scaled > 0.0f))
        return 0;
    return scaled >= 127.0f ? 127 : static_cast<uint8_t>(static_cast<int32_t>(scaled));
}

// Must pass before the channel is OR-ed into a status byte. Channel 32 with 0x90 would give 0xB0,
// a controller message, and a pitch above 127 would not be a legal data byte.
bool IsNoteInRange(int32_t inPitch, int32_t inChannel)
{
    return inPitch >= 0 && inPitch <= 127 && inChannel >= 0 && inChannel < kNbMidiChannels;
}

// Does not touch mSampleOffset, so each caller sets it separately. inData1 is cast without a check
// and must already be in 0..127.
void SetChannelMessage(MidiPacket& outPacket, uint8_t inStatus, int32_t inData1, uint8_t inData2)
{
    outPacket.mBytes[0] = inStatus;
    outPacket.mBytes[1] = static_cast<uint8_t>(inData1);
    outPacket.mBytes[2] = inData2;
    outPacket.mBytes[3] = 0;
    outPacket.mSize = kChannelMessageSize;
}

}  // namespace

// --- Conversion -------------------------------------------------------------------------------

MidiEventKind ProcessDataManager::ConvertEvent(const Event& inEvent, MidiPacket& outPacket)
{
    // Set before the type is known, because SetChannelMessage and the system exclusive branch
    // leave the offset alone.
    outPacket.mSampleOffset = inEvent.sampleOffset;
    switch (inEvent.type)
    {
    case Event::kNoteOnEvent:
    {
        const auto& note = inEvent.noteOn;
        if (!IsNoteInRange(note.pitch, note.channel))
            return MidiEventKind::kOutOfRange;
        SetChannelMessage(outPacket, static_cast<uint8_t>(kStatusNoteOn | note.channel), note.pitch,
                          ToDataByte(note.velocity));
        return MidiEventKind::kNoteOn;
    }
    case Event::kNoteOffEvent:
    {
        const auto& note = inEvent.noteOff;
        if (!IsNoteInRange(note.pitch, note.channel))
            return MidiEventKind::kOutOfRange;
        SetChannelMessage(outPacket, static_cast<uint8_t>(kStatusNoteOff | note.channel),
                          note.pitch, ToDataByte(note.velocity));
        return MidiEventKind::kNoteOff;
    }
    case Event::kPolyPressureEvent:
    {
        const auto& pressure = inEvent.polyPressure;
        if (!IsNoteInRange(pressure.pitch, pressure.channel))
            return MidiEventKind::kOutOfRange;
        SetChannelMessage(outPacket, static_cast<uint8_t>(kStatusPolyPressure | pressure.channel),
                          pressure.pitch, ToDataByte(pressure.pressure));
        return MidiEventKind::kPolyPressure;
    }
    case Event::kDataEvent:
    {
        const auto& data = inEvent.data;
        // An empty or null data event reads as 0, which matches no status below. It can then still
        // count as system exclusive through its declared type.
        const uint8_t first = data.size > 0 && data.bytes != nullptr ? data.bytes[0] : 0;
        switch (first & 0xF0)
        {
        case kStatusPolyPressure:
            return MidiEventKind::kIgnoredPolyAftertouch;
        case kStatusController:
            return MidiEventKind::kIgnoredController;
        case kStatusProgramChange:
            return MidiEventKind::kProgramChange;
        case kStatusChannelPressure:
            return MidiEventKind::kIgnoredChannelAftertouch;
        case kStatusPitchBend:
            return MidiEventKind::kIgnoredPitchBend;
        default:
            break;
        }
        // Either sign is enough: a first byte in 0xF0..0xFF, or the host's own type tag. The
        // packet is only a header; mSize holds the length of the whole message, which can be far
        // more than the four bytes stored here, and TakeEvents sends the address of the bytes
        // separately.
        if ((first & 0xF0) == kStatusSysEx || data.type == Steinberg::Vst::DataEvent::kMidiSysEx)
        {
            outPacket.mBytes[0] = kStatusSysEx;
            outPacket.mBytes[1] = outPacket.mBytes[2] = outPacket.mBytes[3] = 0;
            outPacket.mSize = static_cast<int32_t>(data.size);
            return MidiEventKind::kSysEx;
        }
        return MidiEventKind::kDataNotImplemented;
    }
    default:
        return MidiEventKind::kUnhandledType;
    }
}

// True means that outPacket holds a complete message, or the header of a system exclusive one. On
// false only mSampleOffset has been written, so the other fields must not be used.
bool ProcessDataManager::SteinbergToMeridaneMIDIPacket(const Event& inEvent, MidiPacket& outPacket)
{
    switch (ConvertEvent(inEvent, outPacket))
    {
    case MidiEventKind::kNoteOn:
    case MidiEventKind::kNoteOff:
    case MidiEventKind::kPolyPressure:
    case MidiEventKind::kSysEx:
        return true;
    default:
        return false;
    }
}

// Expects the packet that ConvertEvent filled for the same event, as the note-on text takes pitch
// and velocity from its bytes. Poly pressure and out-of-range notes leave no trace; TakeEvents
// reports the latter through mAudioReports.
void ProcessDataManager::TraceEvent(MidiEventKind inKind, const Event& inEvent,
                                    const MidiPacket& inPacket) const
{
    CLog& log = Log();
    switch (inKind)
    {
    case MidiEventKind::kNoteOn:
        log.Log(kLogMidi, CLog::kNotice, kConvertFunctionName, __LINE__, "send note ON ",
                static_cast<int>(inPacket.mBytes[1]), " vel ",
                static_cast<int>(inPacket.mBytes[2]));
        break;
    case MidiEventKind::kNoteOff:
        log.Log(kLogMidi, CLog::kNotice, kConvertFunctionName, __LINE__, "send note OFF");
        break;
    case MidiEventKind::kIgnoredPolyAftertouch:
        log.Log(kLogMidi, CLog::kNotice, "Receive Polyphonic aftertouch event : ignored");
        break;
    case MidiEventKind::kIgnoredController:
        log.Log(kLogMidi, CLog::kNotice, "Receive CC event : ignored");
        break;
    case MidiEventKind::kProgramChange:
        log.Log(kLogMidi, CLog::kNotice,
                "Receive Program change event : already processed in processor");
        break;
    case MidiEventKind::kIgnoredChannelAftertouch:
        log.Log(kLogMidi, CLog::kNotice, "Receive Channel Aftertouch event : ignored");
        break;
    case MidiEventKind::kIgnoredPitchBend:
        log.Log(kLogMidi, CLog::kNotice, "Receive Pitchbend event : ignored");
        break;
    case MidiEventKind::kSysEx:
        log.Log(kLogMidi, CLog::kNotice, "Receive Sysex Data");
        break;
    case MidiEventKind::kDataNotImplemented:
        log.Log(kLogMidi, CLog::kNotice, kConvertFunctionName, __LINE__,
                "send data event not implemented");
        break;
    case MidiEventKind::kUnhandledType:
        MERIDANE_LOG_LOCATED(kLogMidi, CLog::kInfo,
                             "This case is not handled here, steinberg event type is ",
                             inEvent.type);
        break;
    case MidiEventKind::kPolyPressure:
    case MidiEventKind::kOutOfRange:
        break;
    }
}

// --- Host events of a block (audio thread) ----------------------------------------------------

int32_t ProcessDataManager::SelectedMidiChannel(IProcessDataHost& inHost)
{
    int32_t size = 0;
    const void* data = nullptr;
    inHost.GetParametersModifier().GetInternalValue(static_cast<int32_t>(kMidiChannelParamId), size,
                                                    data);
    // The size is checked before the bytes are read as a float; a missing value or one of another
    // size counts as 0, which lets every channel through.
    const float value = size == 4 && data != nullptr ? LoadFloatBytes(data) : 0.0f;
    // A value from outside may be anything: it is clamped before it becomes an item.
    const float normalised = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    // Gives 0..16, the fraction being cut: 0.5 gives 8, 0.0625 gives 1, and only a full 1.0 gives
    // 16. Item n stands for the channel whose status nibble is n - 1.
    return static_cast<int32_t>(normalised * kNbMidiChannels);
}

void ProcessDataManager::TakeEvents(Steinberg::Vst::IEventList& inEvents,
                                    Processor::ProcessData& ioRecord, uint32_t inSlot,
                                    IProcessDataHost* inHost)
{
    int32_t count = inEvents.getEventCount();
    // Events beyond the free room are never fetched, and the overflow is noted once here instead
    // of once per event. A system exclusive message takes up to three entries, so the room is
    // tested again wherever a packet is stored.
    const int32_t room = ProcessDataQueues::kMidiInputListSize - ioRecord.mMidiInputs.mCount;
    if (count > room)
    {
        mAudioReports.Note(AudioReport::kMidiListOverflow, inSlot);
        count = room;
    }
    // Read once so that the whole block is traced or not traced. Relaxed order is enough for a
    // flag that publishes no other data.
    const bool traces = mMidiTraces.load(std::memory_order_relaxed);

    // The channel filter of kMidiChannel: item 0 lets every channel through, item n only
    // channel n.
    const int32_t selectedChannel = inHost != nullptr ? SelectedMidiChannel(*inHost) : 0;

    for (int32_t i = 0; i < count; ++i)
    {
        Event event{};
        if (inEvents.getEvent(i, event) != Steinberg::kResultOk)
        {
            mAudioReports.Note(AudioReport::kEventReadError, i);
            continue;
        }
        MidiPacket packet;
        const MidiEventKind kind = ConvertEvent(event, packet);
        if (traces)
            TraceEvent(kind, event, packet);
        if (kind == MidiEventKind::kProgramChange)
        {
            if (inHost == nullptr)
                break;
            // The program number reaches the controller as the value of the program-change
            // parameter that precedes the MIDI CC helpers; no engine gets the event.
            IParametersModifier& modifier = inHost->GetParametersModifier();
            // The program-change parameter is looked up on the instrument of slot 0, whichever
            // slot the event came in for. Without an instrument the id stays -1 and nothing is
            // sent.
            const InstrumentParamDesc* mainInstrument =
                FindInstrument(modifier.GetParamDescProxy(), 0);
            const int32_t programId =
                mainInstrument != nullptr ? mainInstrument->GetMIDICCHelperVstIndex(0) : -1;
            if (programId >= 0)
            {
                // A message with only its status byte counts as program 0. The bytes pointer
                // cannot be null here, since ConvertEvent had to read the status from it to return
                // kProgramChange.
                const uint8_t program = event.data.size > 1 ? event.data.bytes[1] : 0;
                modifier.SetVstValue(programId, -1.0f, kParamOriginEngine);
                // With the time it arrived: a program change that reaches the controller by the
                // host's route after this one wins, even when this one gets there later.
                const int64_t arrival = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count();
                if (!mQueues->mProgramChangeQueue.Push(
                        ProgramChange{programId, program * kMidiValueToNormalised, arrival}))
                    mAudioReports.Note(AudioReport::kOutputQueueFull, 0);
            }
            continue;
        }
        if (kind == MidiEventKind::kOutOfRange)
        {
            // Notes, note-offs and poly pressure can all end here, and the pitch sits in a
            // different union member for each, so the type picks which one is read. A bad channel
            // is reported by its pitch too.
            mAudioReports.Note(AudioReport::kNoteOutOfRange,
                               event.type == Event::kNoteOffEvent  ? event.noteOff.pitch
                               : event.type == Event::kNoteOnEvent ? event.noteOn.pitch
                                                                   : event.polyPressure.pitch);
            continue;
        }
        if (kind != MidiEventKind::kNoteOn && kind != MidiEventKind::kNoteOff &&
            kind != MidiEventKind::kPolyPressure && kind != MidiEventKind::kSysEx)
            continue;

        if (inHost != nullptr)
        {
            const int32_t channel = packet.mBytes[0] & 0x0F;
            if (traces)
                Log().Log(kLogMidi, CLog::kInfo, "Note on channel ", channel,
                          " - selected channel = ", selectedChannel);
            // The status nibble counts from 0 and the selection from 1: nibble 3 passes when the
            // selection is 4, or 0 for no filter.
            if (selectedChannel != 0 && selectedChannel != channel + 1)
                continue;
        }
        ProcessMidiEventInSlots(inSlot, ioRecord, packet);

        if (kind == MidiEventKind::kSysEx)
        {
            // The engine reads the message's bytes in place: two more packets carry their
            // address, low 32 bits first.
            if constexpr (sizeof(void*) == 8)
            {
                // Only the address is passed on, not a copy, so the host's bytes must stay valid
                // until the engine has read them. The address 0x00007F1234567890 travels as
                // 0x34567890 and then 0x00007F12, each stored in the machine's byte order.
                const auto address = reinterpret_cast<uint64_t>(event.data.bytes);
                for (const uint32_t half :
                     {static_cast<uint32_t>(address), static_cast<uint32_t>(address >> 32)})
                {
                    if (ioRecord.mMidiInputs.mCount >= ProcessDataQueues::kMidiInputListSize)
                        break;
                    MidiPacket carrier;
                    std::memcpy(carrier.mBytes, &half, sizeof(half));
                    // Written straight into the list, directly after the header, instead of
                    // through ProcessMidiEventInSlots. That method looks at the first byte as a
                    // status, and an address byte such as 0x90 would be taken for a note and
                    // transposed or dropped.
                    mQueues->mMidiInputLists[inSlot][ioRecord.mMidiInputs.mCount++] = carrier;
                }
            }
            else
            {
                mAudioReports.Note(AudioReport::kUnsupportedAddressWidth, sizeof(void*));
            }
        }
    }
}

// Maps a received 0..1 value onto inMin..inMax, then lets the relative or takeover mode correct
// it. inMin may be above inMax, which reverses the controller. False means that the takeover held
// the value back: ioValue is then unchanged and must not be applied to the target.
bool ProcessDataManager::ShapeControllerValue(IMidiControllerLookup& inLookup,
                                              IParametersModifier& inModifier, int32_t inController,
                                              int32_t inChannel, int32_t inTarget, float inMin,
                                              float inMax, bool inRelative, int32_t inTakeover,
                                              float& ioValue)
{
    // A relative controller sends steps around 64: 64 / 127 means no change.
    static const float kRelativeCentre = 64.0f / 127.0f;
    const float received = ioValue;
    float value = inMin + (inMax - inMin) * received;
    if (inTakeover == kTakeoverLegacyRelative)
    {
        // Seeded with the mapped value, so that the result stays defined if the lookup writes
        // nothing; the return value is not used in this mode.
        float encoded = value;
        inLookup.ApplyTakeover(inController, inChannel, kTakeoverLegacyRelative, value, encoded);
        value = encoded;
    }
    if (inRelative)
    {
        const float current = inModifier.GetParamFloatValue(inTarget);
        // The step comes from the raw received value, not from the mapped one, so inMin does not
        // shift it. With a range of 0..1, a received 65 / 127 raises the target by 1 / 127 and 63
        // / 127 lowers it by as much.
        value = current + (received - kRelativeCentre) * (inMax - inMin);
        // The bounds are sorted because std::clamp is undefined when the low one is above the high
        // one, as with a reversed range.
        value = std::clamp(value, std::min(inMin, inMax), std::max(inMin, inMax));
    }
    else if (inTakeover == kTakeoverHook || inTakeover == kTakeoverScale)
    {
        // Carries data both ways: the target's present value goes in, and the value to apply comes
        // out. Modes other than these two keep the plain mapped value.
        float current = inModifier.GetParamFloatValue(inTarget);
        if (!inLookup.ApplyTakeover(inController, inChannel, inTakeover, value, current))
            return false;
        value = current;
    }
    ioValue = value;
    return true;
}

// --- A slot's MIDI input (audio thread) -------------------------------------------------------

void ProcessDataManager::AppendMidi(Processor::ProcessData& ioRecord, uint32_t inSlot,
                                    const MidiPacket& inPacket)
{
    MidiPacket* const list = mQueues->mMidiInputLists[inSlot];
    // A record that still points elsewhere is moved to the slot's own list and starts empty.
    // TakeEvents relies on this when it stores the address packets in that list by the record's
    // count.
    if (ioRecord.mMidiInputs.mData != list)
        ioRecord.mMidiInputs = {0, list};
    if (ioRecord.mMidiInputs.mCount >= ProcessDataQueues::kMidiInputListSize)
    {
        mAudioReports.Note(AudioReport::kMidiListOverflow, inSlot);
        return;
    }
    list[ioRecord.mMidiInputs.mCount++] = inPacket;
}

void ProcessDataManager::ProcessMidiEventInSlots(uint32_t inSlot, Processor::ProcessData& ioRecord,
                                                 const MidiPacket& inPacket)
{
    if (inSlot >= kNbQueueSlots)
        return;
    // Slot 0 gets every message unchanged. It needs no parameter descriptors and has no split, so
    // it keeps receiving MIDI when the checks below would stop an extra slot.
    if (inSlot == 0)
    {
        AppendMidi(ioRecord, inSlot, inPacket);
        return;
    }
    const InstrumentParamDescProxy* proxy = GetParamDescProxy();
    if (proxy == nullptr)
    {
        mAudioReports.Note(AudioReport::kNoParamDescriptorsForMidi);
        return;
    }
    if (!proxy->IsSlotUsed(inSlot))
    {
        mAudioReports.Note(AudioReport::kNoInstrumentForMidi, inSlot);
        return;
    }

    // Only note messages are split; anything else (system exclusive) passes unchanged.
    const uint8_t kind = inPacket.mBytes[0] & 0xF0;
    if (kind != kStatusNoteOff && kind != kStatusNoteOn && kind != kStatusPolyPressure)
    {
        AppendMidi(ioRecord, inSlot, inPacket);
        return;
    }
    const int32_t note = inPacket.mBytes[1];
    // Keeps the index into mPlayedNotes within the keyboard.
    if (note >= kNbKeyboardNotes)
        return;

    const SplitSettings& split = mSplitSettings[inSlot];
    const uint8_t velocity = inPacket.mBytes[2] & 0x7F;
    const int32_t channel = inPacket.mBytes[0] & 0x0F;
    // A note-on with velocity 0 is a note-off by MIDI convention. It takes the release path below
    // and is sent on with a real note-off status.
    const bool isNoteOn = kind == kStatusNoteOn && velocity > 0;
    int32_t target = note + split.mTranspose + kNbSemitonesPerOctave * split.mOctave;
    // Remembers, for each incoming key, the note that was really sent to the engine. With a
    // transposition of 2 and an octave of 1, key 60 plays 60 + 2 + 12 = 74. If the octave is then
    // set to 0, releasing key 60 still ends 74; computing the target afresh would release 62 and
    // leave 74 hanging.
    uint8_t& played = mPlayedNotes[inSlot][static_cast<std::size_t>(note)];
    if (isNoteOn)
    {
        // The range is tested on the incoming key, before transposition, and both ends belong to
        // it. Channel 0 accepts every channel. A refused key leaves the played note as it was.
        if (note < split.mLowNote || note > split.mHighNote ||
            (split.mChannel != 0 && split.mChannel != channel + 1))
            return;
        played = target >= 0 && target <= 127 ? static_cast<uint8_t>(target) : kNoPlayedNote;
    }
    else
    {
        // A note-off and the key's pressure follow the note its note-on started, whatever the
        // transposition is now; the note-off ends that note.
        target = played == kNoPlayedNote ? -1 : played;
        if (kind != kStatusPolyPressure)
            played = kNoPlayedNote;
    }
    if (target < 0 || target > 127)
        return;

    MidiPacket packet;
    if (kind == kStatusPolyPressure)
    {
        // Pressure keeps its original status, value and offset; only the key is replaced by the
        // note that is sounding.
        packet = inPacket;
        packet.mBytes[1] = static_cast<uint8_t>(target);
    }
    else
    {
        SetChannelMessage(packet,
                          static_cast<uint8_t>((isNoteOn ? kStatusNoteOn : kStatusNoteOff) |
                                               channel),
                          target, velocity);
        packet.mSampleOffset = 0;
    }
    AppendMidi(ioRecord, inSlot, packet);
}

// Starts from the defaults of SplitSettings, and a setting that cannot be resolved keeps its
// default. Notes already sounding are not disturbed by new settings, because their releases go by
// mPlayedNotes.
void ProcessDataManager::ReadSplitSettings(uint32_t inSlot)
{
    // Every slot after slot 1 follows the Slot2_ settings.
    const SplitKeys& keys = inSlot == 1 ? kSlot1SplitKeys : kSlot2SplitKeys;
    SplitSettings split;
    ReadSlotMidiSetting(keys.mLowNote, split.mLowNote, false);
    ReadSlotMidiSetting(keys.mHighNote, split.mHighNote, false);
    ReadSlotMidiSetting(keys.mChannel, split.mChannel, false);
    ReadSlotMidiSetting(keys.mTranspose, split.mTranspose, true);
    ReadSlotMidiSetting(keys.mOctave, split.mOctave, true);
    mSplitSettings[inSlot] = split;
}

void ProcessDataManager::ReadSlotMidiSetting(uint32_t inKey, int32_t& outValue, bool inCentred)
{
    IProcessDataHost* host = Host();
    if (host == nullptr)
        return;
    IParametersModifier& modifier = host->GetParametersModifier();
    int32_t id = -1;
    // The settings are looked up in slot 0 even when they serve an extra slot; the key tells the
    // slots apart.
    if (!modifier.GetKnownInternalParamId(inKey, id, 0))
        return;
    const ParameterDescriptor* descriptor =
        FindDescriptor(modifier.GetParamDescProxy(), static_cast<uint32_t>(id));
    const auto nbItems =
        descriptor != nullptr ? static_cast<int32_t>(descriptor->mDiscreteItems.size()) : 0;
    int32_t value = 0;
    if (nbItems > 0)
    {
        const float normalised = std::clamp(modifier.GetParamFloatValue(id), 0.0f, 1.0f);
        // Splits 0..1 into equal bands, one per item. The minimum handles 1.0, which would
        // otherwise give an index one past the end: with 25 items, 1.0 gives 25 and is brought
        // back to 24.
        value =
            std::min(static_cast<int32_t>(static_cast<float>(nbItems) * normalised), nbItems - 1);
    }
    // Moves the middle item to 0: with 25 items, index 12 becomes 0, 0 becomes -12 and 24 becomes
    // 12. Without items the subtracted term is -1 / 2, which integer division makes 0, so the
    // result stays 0.
    if (inCentred)
        value -= (nbItems - 1) / 2;
    outValue = value;
}

// --- KeyboardNote display -----------------------------------------------------------------

void ProcessDataManager::ForwardOutputNotes(const Processor::PacketList<MidiPacket>& inList,
                                            int32_t inBaseId)
{
    if (inList.mData == nullptr)
        return;
    for (int32_t i = 0; i < inList.mCount; ++i)
    {
        const MidiPacket& packet = inList.mData[i];
        const uint8_t kind = packet.mBytes[0] & 0xF0;
        if (kind != kStatusNoteOff && kind != kStatusNoteOn)
            continue;
        const int32_t note = packet.mBytes[1];
        if (note >= kNbKeyboardNotes)
        {
            mAudioReports.Note(AudioReport::kOutputNoteOutOfRange, note);
            continue;
        }
        const float value = kind == kStatusNoteOn && packet.mBytes[2] > 0
                                ? packet.mBytes[2] * kMidiValueToNormalised
                                : 0.0f;
        mKeyboardNotePackets[static_cast<std::size_t>(note)] =
            ParameterPacket{inBaseId + note, 0, value};
    }
}

void ProcessDataManager::ReportKeyboardNotes(const Processor::ProcessData& ioRecord,
                                             uint32_t inSlot, IParametersModifier& inModifier)
{
    int32_t base = -1;
    if (!inModifier.GetKnownInternalParamId(kKeyKeyboardNote1, base, inSlot))
        return;
    int32_t slot0Base = base;
    // Both bases are resolved before anything is queued, so an extra slot is shown on both
    // keyboards or on neither.
    if (inSlot > 0 && !inModifier.GetKnownInternalParamId(kKeyKeyboardNote1, slot0Base, 0))
        return;

    // The array is a member reused by each call. An entry left from an earlier call would be
    // reported again as a new change, so every id is reset first.
    for (ParameterPacket& packet : mKeyboardNotePackets)
        packet.mId = -1;
    // The notes the engine played, then the notes it was given (which win for a key in both).
    ForwardOutputNotes(ioRecord.mMidiOutputs, base);
    ForwardOutputNotes(ioRecord.mMidiInputs, base);
    for (int32_t note = 0; note < kNbKeyboardNotes; ++note)
    {
        const ParameterPacket& packet = mKeyboardNotePackets[static_cast<std::size_t>(note)];
        if (packet.mId == -1)
            continue;
        AddParameterPacketOnOutputQueue(packet, inSlot);
        // An extra slot's notes light slot 0's keyboard too.
        if (inSlot > 0)
            AddParameterPacketOnOutputQueue(ParameterPacket{slot0Base + note, 0, packet.mValue},
                                            inSlot);
    }
}

bool ProcessDataManager::PushKeyboardNote(uint32_t inNote, uint32_t inSlot, float inValue)
{
    // NaN is caught apart because std::clamp would let it through, and its conversion to an
    // integer below is undefined.
    const float velocity = std::isnan(inValue) ? 0.0f : std::clamp(inValue, 0.0f, 1.0f);
    const auto velocityByte = static_cast<uint8_t>(static_cast<int32_t>(velocity * 127.0f) & 0xFF);
    MidiPacket packet;
    // The velocity byte chooses the message, not the float: 0.001 gives 0.127, cut to 0, and so a
    // note-off. The status has no channel bits, which puts these notes on the first channel, and
    // the mask keeps the note in 0..127.
    SetChannelMessage(packet, velocityByte != 0 ? kStatusNoteOn : kStatusNoteOff,
                      static_cast<int32_t>(inNote & 0x7F), velocityByte & 0x7F);
    packet.mSampleOffset = 0;
    // Slot 0's keyboard plays every engine (the extra slots apply their split settings); an
    // extra slot's keyboard plays its own engine.
    for (uint32_t slot = 0; slot < kNbQueueSlots; ++slot)
        if (inSlot == 0 || slot == inSlot)
            mQueues->mMidiInputQueue[slot].Push(packet);
    return true;
}

}  // namespace WrapperLib
}  // namespace Meridane
