// The MIDI side of the exchange: host events into engine packets, the channel filter, program
// changes, system exclusive data, the split settings of the extra slots, MIDI learn shaping of
// controller values, and the KeyboardNote display in both directions.

#include "wrapperlib/Processor/ProcessDataManager.h"

#include "wrapperlib/VST3/ExchangeRig.h"

#include <gtest/gtest.h>

#include <cstring>

using Meridane::Processor::MidiPacket;
using Meridane::Processor::ParameterPacket;
using Meridane::SdkHelpers::ProcessDataBuilder;
using Meridane::WrapperLib::kMidiChannelParamId;
using Meridane::WrapperLib::kTakeoverHook;
using Meridane::WrapperLib::kTakeoverLegacyRelative;
using Meridane::WrapperLib::kTakeoverNone;
using Meridane::WrapperLib::kTakeoverScale;
using Meridane::WrapperLib::MidiEventKind;
using Meridane::WrapperLib::ProcessDataManager;
using Meridane::WrapperLib::ProcessDataQueues;
using Steinberg::Vst::Event;
using TarnixTest::ExchangeTest;
using TarnixTest::LogCapture;
using TarnixTest::ScopedLogConfig;
using TarnixTest::TestAssignment;

namespace {

using Bytes = std::vector<int>;
using Kind = MidiEventKind;

constexpr uint16_t kOn = Event::kNoteOnEvent;
constexpr uint16_t kOff = Event::kNoteOffEvent;
constexpr uint16_t kPressure = Event::kPolyPressureEvent;

// Status, key and velocity. The packet's fourth byte is left out, as a note message has only
// three.
Bytes NoteBytes(const MidiPacket& inPacket)
{
    return {inPacket.mBytes[0], inPacket.mBytes[1], inPacket.mBytes[2]};
}

std::vector<Bytes> Notes(const std::vector<MidiPacket>& inPackets)
{
    std::vector<Bytes> notes;
    for (const MidiPacket& packet : inPackets)
        notes.push_back(NoteBytes(packet));
    return notes;
}

// Fills the union member that belongs to the type. Any type other than note-on and note-off is
// written as poly pressure, so only these three may be passed. The -1 is the SDK's value for a
// note without an id.
Event NoteEvent(uint16_t inType, int16_t inChannel, int16_t inPitch, float inVelocity,
                int32_t inOffset = 0)
{
    Event event{};
    event.type = inType;
    event.sampleOffset = inOffset;
    if (inType == Event::kNoteOnEvent)
        event.noteOn = {inChannel, inPitch, 0.0f, inVelocity, 0, -1};
    else if (inType == Event::kNoteOffEvent)
        event.noteOff = {inChannel, inPitch, inVelocity, -1, 0.0f};
    else
        event.polyPressure = {inChannel, inPitch, inVelocity, -1};
    return event;
}

class ProcessDataMidiTest : public ExchangeTest
{
protected:
    // addEvent takes a modifiable reference, hence the copy. A failed ASSERT leaves only this
    // helper, and the test goes on with the event missing.
    void Add(ProcessDataBuilder& ioHost, const Event& inEvent)
    {
        Event event = inEvent;
        ASSERT_EQ(ioHost.Events().addEvent(event), Steinberg::kResultOk);
    }
};

}  // namespace

TEST(ProcessDataEvents, HostEventsConvertToEnginePackets)
{
    const uint8_t controller[] = {0xB2, 7, 100};
    const uint8_t program[] = {0xC0, 5};
    const uint8_t pressure[] = {0xA1, 60, 9};
    const uint8_t channelPressure[] = {0xD0, 9};
    const uint8_t bend[] = {0xE0, 0, 64};
    const uint8_t sysex[] = {0xF0, 1, 2, 0xF7};
    const uint8_t other[] = {0x90, 1, 2};
    // The event stores the address of the bytes and not a copy, so the arrays must outlive the
    // table. The offset 12 matches the note cases, to be checked in the loop.
    auto data = [](const uint8_t* bytes, uint32_t size, uint32_t type) {
        Event event{};
        event.type = Event::kDataEvent;
        event.sampleOffset = 12;
        event.data = {size, type, bytes};
        return event;
    };
    Event expression{};
    expression.type = Event::kNoteExpressionValueEvent;
    constexpr uint32_t kSysEx = Steinberg::Vst::DataEvent::kMidiSysEx;
    struct Case
    {
        Event event;
        MidiEventKind kind;
        Bytes bytes;
        int32_t size;
    };
    // Velocities are scaled by 127 and cut, not rounded: 0.8 gives 101, 0.5 gives 63, 0.25 gives
    // 31. 1.5 is limited to 127. The channel goes into the low half of the status, so a note-off
    // on channel 15 is 0x8F. For data events the first byte decides before the type does: the 0xB2
    // message is a controller even when marked as SysEx, while 0x90 marked as SysEx goes out with
    // the status 0xF0.
    const Case cases[] = {
        {NoteEvent(kOn, 1, 60, 0.8f, 12), Kind::kNoteOn, {0x91, 60, 101}, 3},
        {NoteEvent(kOn, 0, 127, 1.5f, 12), Kind::kNoteOn, {0x90, 127, 127}, 3},
        {NoteEvent(kOff, 15, 0, 0.5f, 12), Kind::kNoteOff, {0x8F, 0, 63}, 3},
        {NoteEvent(kPressure, 2, 64, 0.25f, 12), Kind::kPolyPressure, {0xA2, 64, 31}, 3},
        {NoteEvent(kOn, 0, 128, 0.5f, 12), Kind::kOutOfRange, {0, 0, 0}, 0},
        {NoteEvent(kOff, 0, -1, 0.5f, 12), Kind::kOutOfRange, {0, 0, 0}, 0},
        {NoteEvent(kOn, 16, 60, 0.5f, 12), Kind::kOutOfRange, {0, 0, 0}, 0},
        {data(pressure, 3, 1), Kind::kIgnoredPolyAftertouch, {0, 0, 0}, 0},
        {data(controller, 3, kSysEx), Kind::kIgnoredController, {0, 0, 0}, 0},
        {data(program, 2, 1), Kind::kProgramChange, {0, 0, 0}, 0},
        {data(channelPressure, 2, 1), Kind::kIgnoredChannelAftertouch, {0, 0, 0}, 0},
        {data(bend, 3, 1), Kind::kIgnoredPitchBend, {0, 0, 0}, 0},
        {data(sysex, 4, 1), Kind::kSysEx, {0xF0, 0, 0}, 4},
        {data(other, 3, kSysEx), Kind::kSysEx, {0xF0, 0, 0}, 3},
        {data(other, 3, 1), Kind::kDataNotImplemented, {0, 0, 0}, 0},
        {expression, Kind::kUnhandledType, {0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        MidiPacket packet;
        EXPECT_EQ(ProcessDataManager::ConvertEvent(c.event, packet), c.kind) << c.bytes[0];
        EXPECT_EQ(NoteBytes(packet), c.bytes);
        EXPECT_EQ(packet.mSize, c.size);
        // The offset is copied even for events that are refused.
        EXPECT_EQ(packet.mSampleOffset, c.event.sampleOffset);
        // Only these four kinds leave something for the engine. The bool version must agree with
        // the kind in each case.
        const bool used = c.kind == Kind::kNoteOn || c.kind == Kind::kNoteOff ||
                          c.kind == Kind::kPolyPressure || c.kind == Kind::kSysEx;
        EXPECT_EQ(ProcessDataManager::SteinbergToMeridaneMIDIPacket(c.event, packet), used);
    }
}

TEST_F(ProcessDataMidiTest, HostNotesOutsideTheMidiRangeAreDroppedInEverySlot)
{
    Build(3);
    ProcessDataBuilder host(64, 0, 2);
    // Three notes outside 0 to 127 and one valid one. The last of the three has pitch -1, which is
    // the detail the log keeps.
    Add(host, NoteEvent(kOn, 0, 128, 0.5f));
    Add(host, NoteEvent(kOn, 0, 300, 0.5f));
    Add(host, NoteEvent(kOff, 0, -1, 0.5f));
    Add(host, NoteEvent(kOn, 0, 61, 0.5f));
    ASSERT_TRUE(Play(host, 64));
    for (uint32_t slot : {0u, 1u, 2u})
        EXPECT_EQ(Notes(Engine(slot).mMidiIn), (std::vector<Bytes>{{0x90, 61, 63}})) << slot;
    LogCapture log;
    mData->timerCallback();
    // Every slot counts its own drops, so 3 notes in 3 slots give 9.
    EXPECT_TRUE(log.Contains("host note outside the MIDI range dropped: pitch -1 (9 times)"))
        << log.Text();
}

// Item 0 lets every channel pass, item n only channel n - 1. Item 16 therefore selects channel 15,
// whose note-on status is 0x9F.
TEST_F(ProcessDataMidiTest, MidiChannelParameterFiltersHostNotes)
{
    Build(1);
    ProcessDataBuilder host(64, 0, 2);
    for (int16_t channel : {int16_t{0}, int16_t{1}, int16_t{15}})
        Add(host, NoteEvent(kOn, channel, 60, 1.0f));
    struct Case
    {
        int item;
        std::vector<Bytes> notes;
    };
    for (const Case& c : {Case{0, {{0x90, 60, 127}, {0x91, 60, 127}, {0x9F, 60, 127}}},
                          Case{1, {{0x90, 60, 127}}}, Case{16, {{0x9F, 60, 127}}}})
    {
        // The 17 items are spread over 0 to 1 in steps of 1 / 16, so item 1 is stored as 0.0625.
        mHost.mModifier.SetInternalFloat(kMidiChannelParamId, static_cast<float>(c.item) / 16.0f);
        Engine(0).mMidiIn.clear();
        ASSERT_TRUE(Play(host, 64));
        EXPECT_EQ(Notes(Engine(0).mMidiIn), c.notes) << c.item;
    }
}

TEST_F(ProcessDataMidiTest, ProgramChangeGoesToTheControllerNotToTheEngine)
{
    Build(1);
    const uint8_t program[] = {0xC3, 5};
    ProcessDataBuilder host(64, 0, 2);
    host.Events().AddData(0, program, 2, 1);
    ASSERT_TRUE(Play(host, 64));
    EXPECT_TRUE(Engine(0).mMidiIn.empty());
    // Index 0 of the slot's helper parameters is the one that carries program changes.
    const int32_t programId = Instrument(0).GetMIDICCHelperVstIndex(0);
    // The program itself is not stored. -1 lies below every value n / 127 a program can have.
    EXPECT_EQ(mHost.mModifier.mVstValues.at(programId), -1.0f);
    mData->timerCallback();
    const auto sent = mPeer.For(static_cast<uint32_t>(programId));
    ASSERT_EQ(sent.size(), 1u);
    // Program 5 travels as 5 / 127, about 0.039, and only with the tick.
    EXPECT_FLOAT_EQ(sent[0].Float(), 5.0f / 127.0f);
}

// The message takes three packets: a header with the real size, then the 64-bit address of the
// bytes in two halves, low half first. Nothing is copied, so the engine may follow the address
// only while the host's buffer is valid, and the three packets must stay together and in order.
TEST_F(ProcessDataMidiTest, SystemExclusiveDataTravelsByAddress)
{
    Build(1);
    const uint8_t sysex[] = {0xF0, 0x43, 0x10, 0xF7};
    ProcessDataBuilder host(64, 0, 2);
    host.Events().AddData(5, sysex, sizeof(sysex));
    ASSERT_TRUE(Play(host, 64));
    const auto& midi = Engine(0).mMidiIn;
    ASSERT_EQ(midi.size(), 3u);
    EXPECT_EQ(NoteBytes(midi[0]), (Bytes{0xF0, 0, 0}));
    // The size counts the message's own bytes, not those of the packet, which has room for just
    // four.
    EXPECT_EQ(midi[0].mSize, 4);
    EXPECT_EQ(midi[0].mSampleOffset, 5);
    uint32_t low = 0;
    uint32_t high = 0;
    std::memcpy(&low, midi[1].mBytes, 4);
    std::memcpy(&high, midi[2].mBytes, 4);
    EXPECT_EQ((static_cast<uint64_t>(high) << 32) | low, reinterpret_cast<uint64_t>(sysex));
}

TEST_F(ProcessDataMidiTest, TooManyEventsFillTheListAndAreReported)
{
    Build(1);
    // The host's event list is made large enough for 1100 events, so that the manager's list is
    // the one that runs full.
    ProcessDataBuilder host(64, 0, 2, 1100);
    // The pitch stays within 0 to 127, so no event can be dropped for its range and only the
    // capacity limits the count.
    for (int i = 0; i < 1100; ++i)
        host.Events().AddNoteOn(0, 0, static_cast<int16_t>(i % 128), 1.0f);
    ASSERT_TRUE(Play(host, 64));
    EXPECT_EQ(Engine(0).mMidiIn.size(),
              static_cast<std::size_t>(ProcessDataQueues::kMidiInputListSize));
    LogCapture log;
    mData->timerCallback();
    EXPECT_TRUE(
        log.Contains("too many midi messages in input, overflow, some message are ignored"));
}

TEST_F(ProcessDataMidiTest, ExtraSlotsApplyTheirSplitSettings)
{
    Build(3);
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, int>> items;  // slot-1 settings
        Event event;
        std::vector<Bytes> slot1;
    };
    // The neutral settings are Transpose 12 and TransposeOctave 3, and the shift is (Transpose -
    // 12) + 12 * (TransposeOctave - 3). Items 14 and 2 give 2 - 12 = -10, so key 60 becomes 50.
    // Items 24 and 6 give 12 + 36 = 48, so key 100 would be 148 and is dropped instead of limited.
    // Channel item 2 means channel 1, which the event on channel 0 misses. The first case also
    // shows that a note-on at offset 9 starts at 0.
    const Case cases[] = {
        {"open split passes at offset 0", {}, NoteEvent(kOn, 3, 60, 1.0f, 9), {{0x93, 60, 127}}},
        {"below the low note", {{"Slot1_LowNote", 61}}, NoteEvent(kOn, 0, 60, 1.0f), {}},
        {"above the high note", {{"Slot1_HighNote", 59}}, NoteEvent(kOn, 0, 60, 1.0f), {}},
        {"other channel", {{"Slot1_MidiChannel", 2}}, NoteEvent(kOn, 0, 60, 1.0f), {}},
        {"its channel", {{"Slot1_MidiChannel", 1}}, NoteEvent(kOn, 0, 60, 1.0f), {{0x90, 60, 127}}},
        {"transposed",
         {{"Slot1_Transpose", 14}, {"Slot1_TransposeOctave", 2}},
         NoteEvent(kOn, 0, 60, 1.0f),
         {{0x90, 50, 127}}},
        {"transposed out of range",
         {{"Slot1_Transpose", 24}, {"Slot1_TransposeOctave", 6}},
         NoteEvent(kOn, 0, 100, 1.0f),
         {}},
    };
    for (const Case& c : cases)
    {
        // All five settings go to 0 first, then the three whose neutral item is not 0 are
        // corrected. The case's own items must come last, or they would be overwritten.
        for (const char* name : {"Slot1_LowNote", "Slot1_HighNote", "Slot1_MidiChannel",
                                 "Slot1_Transpose", "Slot1_TransposeOctave"})
            SetItem(name, 0);
        SetItem("Slot1_HighNote", 127);
        SetItem("Slot1_Transpose", 12);
        SetItem("Slot1_TransposeOctave", 3);
        for (const auto& item : c.items)
            SetItem(item.first, item.second);
        Engine(1).mMidiIn.clear();
        ProcessDataBuilder host(64, 0, 2);
        Add(host, c.event);
        ASSERT_TRUE(Play(host, 64));
        EXPECT_EQ(Notes(Engine(1).mMidiIn), c.slot1) << c.what;
        for (const MidiPacket& packet : Engine(1).mMidiIn)
            EXPECT_EQ(packet.mSampleOffset, 0) << c.what;
        // Slot 2 keeps its own open settings.
        EXPECT_FALSE(Engine(2).mMidiIn.empty()) << c.what;
        Engine(2).mMidiIn.clear();
        // End the note before the next case.
        ProcessDataBuilder off(64, 0, 2);
        // Without this note-off the slots would still hold the key when the next case plays it.
        // Every case is a note-on, so reading noteOn from the event is valid.
        Add(off, NoteEvent(kOff, c.event.noteOn.channel, c.event.noteOn.pitch, 0.0f));
        ASSERT_TRUE(Play(off, 64));
    }
}

// A slot remembers which key each note-on produced and uses it for the pressure and the note-off.
// Key 60 starts as 62. Transposing the note-off anew would give 65 and leave 62 sounding.
TEST_F(ProcessDataMidiTest, NoteOffAndPressureFollowTheNoteTheirNoteOnStarted)
{
    Build(3);
    SetItem("Slot1_Transpose", 14);  // +2
    ProcessDataBuilder host(64, 0, 2);
    Add(host, NoteEvent(kOn, 0, 60, 1.0f));
    ASSERT_TRUE(Play(host, 64));
    // The transposition changes while the key is down.
    SetItem("Slot1_Transpose", 17);  // +5
    // Removes the first block's note-on, which would otherwise be played again. The engine's list
    // is not cleared, so it covers both blocks.
    host.Clear();
    Add(host, NoteEvent(kPressure, 0, 60, 0.5f, 7));
    Add(host, NoteEvent(kOff, 0, 60, 0.0f));
    Add(host, NoteEvent(kOff, 0, 60, 0.0f));  // a second note-off ends nothing
    ASSERT_TRUE(Play(host, 64));
    // Three packets for four events: the first note-off used up the remembered note, so the second
    // finds nothing to end.
    EXPECT_EQ(Notes(Engine(1).mMidiIn),
              (std::vector<Bytes>{{0x90, 62, 127}, {0xA0, 62, 63}, {0x80, 62, 0}}));
    // The pressure keeps its place in the block, unlike a note-on, which an extra slot moves to
    // offset 0.
    EXPECT_EQ(Engine(1).mMidiIn[1].mSampleOffset, 7);
    // Slot 2, untransposed, ends its own note: the slots keep their notes apart.
    EXPECT_EQ(Notes(Engine(2).mMidiIn),
              (std::vector<Bytes>{{0x90, 60, 127}, {0xA0, 60, 63}, {0x80, 60, 0}}));
}

TEST_F(ProcessDataMidiTest, ExtraSlotsPassSystemExclusiveUnchanged)
{
    Build(3);
    const uint8_t sysex[] = {0xF0, 0x7E, 0xF7};
    ProcessDataBuilder host(64, 0, 2);
    host.Events().AddData(3, sysex, sizeof(sysex));
    ASSERT_TRUE(Play(host, 64));
    // Again a header and two address halves. The halves are raw address bytes, so treating them as
    // notes to filter or transpose would damage the pointer.
    ASSERT_EQ(Engine(1).mMidiIn.size(), 3u);
    EXPECT_EQ(NoteBytes(Engine(1).mMidiIn[0]), (Bytes{0xF0, 0, 0}));
    EXPECT_EQ(Engine(1).mMidiIn[0].mSize, 3);
}

// Messages come from two sources, the host's notes and the engine's MIDI output. Where both speak
// about a key in the same block, the host's note decides. The controller message 0xB0 and key 200
// of the script must light nothing.
TEST_F(ProcessDataMidiTest, KeyboardDisplayReportsPlayedAndGivenNotes)
{
    // The engine reports key 64 on and key 65 off; the host plays 65 and 66.
    mControl.mScript.mOutputMidi = {{{0x90, 64, 127, 0}, 0, 3},
                                    {{0x80, 65, 0, 0}, 0, 3},
                                    {{0xB0, 1, 2, 0}, 0, 3},
                                    {{0x90, 200, 1, 0}, 0, 3}};
    Build(3, {1});
    ProcessDataBuilder host(64, 0, 2);
    host.Events().AddNoteOn(0, 0, 65, 1.0f);
    host.Events().AddNoteOff(0, 0, 66, 0.0f);
    ASSERT_TRUE(Play(host, 64));
    mData->timerCallback();

    // Slot 0's keys 64 and 65 are reported twice, once for slot 0 and once for slot 1. Key 66 has
    // one report, from slot 0 alone.
    struct Expected
    {
        uint32_t id;
        std::vector<float> values;  // in arrival order
    };
    // Slot 1's keys light slot 0's keyboard as well. Slot 1 never got key 66 on, so its
    // note-off does not reach it.
    for (const Expected& e :
         {Expected{KeyboardNote(64), {1.0f, 1.0f}},
          Expected{KeyboardNote(65), {1.0f, 1.0f}},  // the input wins
          Expected{KeyboardNote(66), {0.0f}}, Expected{KeyboardNote(64, 1), {1.0f}},
          Expected{KeyboardNote(65, 1), {1.0f}}, Expected{KeyboardNote(66, 1), {}}})
    {
        std::vector<float> values;
        for (const auto& received : mPeer.For(e.id))
            values.push_back(received.Float());
        EXPECT_EQ(values, e.values) << e.id;
    }
}

// A key of slot 0's keyboard plays all three engines, a key of slot 1's keyboard only slot 1. Key
// 60 therefore appears three times and key 61 once.
TEST_F(ProcessDataMidiTest, KeyboardNotesFromTheControllerPlayTheEngines)
{
    Build(3);
    float velocity = 0.5f;
    ASSERT_TRUE(
        mData->PushParamDataFromProcessorNotify(KeyboardNote(60), &velocity, 4, mPlugIns.get()));
    // The variable is overwritten before a block has run, and key 60 must still sound with 0.5,
    // that is 63. The push has to take the value and not the address.
    velocity = 1.0f;
    ASSERT_TRUE(
        mData->PushParamDataFromProcessorNotify(KeyboardNote(61, 1), &velocity, 4, mPlugIns.get()));
    ProcessDataBuilder host(64, 0, 2);
    ASSERT_TRUE(Play(host, 64));
    EXPECT_EQ(Notes(Engine(0).mMidiIn), (std::vector<Bytes>{{0x90, 60, 63}}));
    EXPECT_EQ(Notes(Engine(1).mMidiIn), (std::vector<Bytes>{{0x90, 60, 63}, {0x90, 61, 127}}));
    EXPECT_EQ(Notes(Engine(2).mMidiIn), (std::vector<Bytes>{{0x90, 60, 63}}));

    // Velocity 0 releases the key: the engine gets a real note-off with status 0x80, not a note-on
    // with velocity 0.
    velocity = 0.0f;
    ASSERT_TRUE(
        mData->PushParamDataFromProcessorNotify(KeyboardNote(60), &velocity, 4, mPlugIns.get()));
    ASSERT_TRUE(Play(host, 64));
    EXPECT_EQ(NoteBytes(Engine(0).mMidiIn.back()), (Bytes{0x80, 60, 0}));
}

TEST_F(ProcessDataMidiTest, MidiLearnShapesControllerValues)
{
    Build(1);
    const auto cutoff = static_cast<int32_t>(Id("Cutoff"));
    struct Case
    {
        const char* what;
        TestAssignment assignment;
        float received;
        float current;
        bool takeoverAnswer;
        float takeoverValue;  // NaN: the value passed in
        bool delivered;
        float value;
        int takeovers;
    };
    const float keep = std::nanf("");
    // An absolute value is mapped as min + value * (max - min): 0.2 + 0.5 * 0.4 = 0.4, and with
    // swapped limits 0.8 - 0.25 * 0.4 = 0.7. A relative one counts steps of 1 / 127 around 64, so
    // 66 adds 2 / 127 to the current 0.5. A received 127 would add 63 / 127 to 0.45 and stops at
    // the upper limit 0.5. The takeover is asked only in the hook, scale and legacy relative
    // cases.
    const Case cases[] = {
        {"range", {cutoff, 0.2f, 0.6f}, 0.5f, 0.0f, true, keep, true, 0.4f, 0},
        {"inverted range", {cutoff, 0.8f, 0.4f}, 0.25f, 0.0f, true, keep, true, 0.7f, 0},
        {"relative step up",
         {cutoff, 0.0f, 1.0f, true},
         66.0f / 127.0f,
         0.5f,
         true,
         keep,
         true,
         0.5f + 2.0f / 127.0f,
         0},
        {"relative clamped", {cutoff, 0.0f, 0.5f, true}, 1.0f, 0.45f, true, keep, true, 0.5f, 0},
        {"hook caught",
         {cutoff, 0.0f, 1.0f, false, kTakeoverHook},
         0.3f,
         0.3f,
         true,
         keep,
         true,
         0.3f,
         1},
        {"hook not caught",
         {cutoff, 0.0f, 1.0f, false, kTakeoverHook},
         0.9f,
         0.2f,
         false,
         keep,
         false,
         0.0f,
         1},
        {"scale moves",
         {cutoff, 0.0f, 1.0f, false, kTakeoverScale},
         0.9f,
         0.2f,
         true,
         0.35f,
         true,
         0.35f,
         1},
        {"legacy relative",
         {cutoff, 0.0f, 1.0f, false, kTakeoverLegacyRelative},
         0.1f,
         0.0f,
         true,
         0.6f,
         true,
         0.6f,
         1},
    };
    for (const Case& c : cases)
    {
        // Controller 20 on channel 3. Each case replaces the assignment of the one before and sets
        // the counter and the stored value anew.
        mHost.mLookup.mAssignments[{20, 3}] = c.assignment;
        mHost.mLookup.mTakeoverAnswer = c.takeoverAnswer;
        mHost.mLookup.mTakeoverValue = c.takeoverValue;
        mHost.mLookup.mTakeovers = 0;
        mHost.mModifier.mVstValues[cutoff] = c.current;
        Engine(0).mParamChangesIn.clear();
        ProcessDataBuilder host(64, 0, 2);
        host.Changes().AddPoint(Helper(20, 3), 5, c.received);
        ASSERT_TRUE(Play(host, 64));
        EXPECT_EQ(mHost.mLookup.mTakeovers, c.takeovers) << c.what;
        if (!c.delivered)
        {
            // A value that is not caught must leave the store alone too. Otherwise the parameter
            // would move there while the engine stayed behind.
            EXPECT_TRUE(Engine(0).mParamChangesIn.empty()) << c.what;
            EXPECT_EQ(mHost.mModifier.mVstValues[cutoff], c.current) << c.what;
            continue;
        }
        ASSERT_EQ(Engine(0).mParamChangesIn.size(), 1u) << c.what;
        // The mapping is float arithmetic, so the result is compared with a small tolerance. The
        // same value has to reach both the engine and the store.
        EXPECT_NEAR(Engine(0).mParamChangesIn[0].mValue, c.value, 1e-5f) << c.what;
        // Host changes keep their position in the block, here sample 5, while values pushed by the
        // controller start at 0.
        EXPECT_EQ(Engine(0).mParamChangesIn[0].mSampleOffset, 5);
        EXPECT_NEAR(mHost.mModifier.mVstValues[cutoff], c.value, 1e-5f) << c.what;
        if (c.takeovers > 0)
        {
            EXPECT_EQ(mHost.mLookup.mLastTakeover.mController, 20);
            EXPECT_EQ(mHost.mLookup.mLastTakeover.mChannel, 3);
            EXPECT_EQ(mHost.mLookup.mLastTakeover.mMode, c.assignment.mTakeover);
        }
    }
    // The hook and scale modes start from the parameter's current value.
    EXPECT_FLOAT_EQ(mHost.mLookup.mLastTakeover.mCurrent, 0.1f);  // legacy: the value to re-encode
}

// Two ways for a controller to lead nowhere: first a lookup without an assignment for it, then an
// assignment but no lookup to ask. Neither may change a parameter or write a line, as hosts send
// such values all the time.
TEST_F(ProcessDataMidiTest, UnassignedControllersAreIgnoredSilently)
{
    Build(1);
    ProcessDataBuilder host(64, 0, 2);
    host.Changes().AddPoint(Helper(7, 0), 0, 0.5);
    LogCapture log;
    ASSERT_TRUE(Play(host, 64));
    mHost.mHasLookup = false;
    mHost.mLookup.mAssignments[{7, 0}] = TestAssignment{static_cast<int32_t>(Id("Cutoff"))};
    ASSERT_TRUE(Play(host, 64));
    // Reports from the audio side appear on the tick, so the log can be called empty only after
    // one.
    mData->timerCallback();
    EXPECT_TRUE(Engine(0).mParamChangesIn.empty());
    EXPECT_TRUE(log.Text().empty()) << log.Text();
}

TEST_F(ProcessDataMidiTest, MidiTracesFollowTheLogConfiguration)
{
    Build(1);
    ProcessDataBuilder host(64, 0, 2);
    host.Events().AddNoteOn(0, 2, 60, 100.0f / 127.0f);
    const uint8_t controller[] = {0xB0, 1, 2};
    host.Events().AddData(0, controller, 3, 1);
    {
        // With the traces not configured, the block must stay silent although it holds a note and
        // a controller.
        LogCapture log;
        ASSERT_TRUE(Play(host, 64));
        EXPECT_TRUE(log.Text().empty());
    }
    ScopedLogConfig config("midi info\n");
    // The tick runs before the capture starts, so nothing it logs can be taken for output of the
    // next block.
    mData->timerCallback();
    LogCapture log;
    // The host still holds the same two events, so the only difference from the silent block is
    // the log configuration.
    ASSERT_TRUE(Play(host, 64));
    // The velocity 100 / 127 comes back as 100. Channels are logged counting from 0, and the
    // selected channel 0 in the last line means that all are let through.
    EXPECT_TRUE(log.Contains("send note ON 60 vel 100")) << log.Text();
    EXPECT_TRUE(log.Contains("Receive CC event : ignored"));
    EXPECT_TRUE(log.Contains("Note on channel 2 - selected channel = 0"));
}
