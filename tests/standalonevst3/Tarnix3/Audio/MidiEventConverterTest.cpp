// MIDI messages turned into VST3 events and controller edits, as a musician's keyboard sends
// them, and the tempo of an incoming MIDI clock.
#include "standalonevst3/Tarnix3/Audio/MidiClockTempo.h"
#include "standalonevst3/Tarnix3/Audio/MidiEventConverter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Meridane::Standalone;
using Meridane::SdkHelpers::EventList;
using Steinberg::Vst::Event;

namespace {

struct Controller
{
    uint8_t mChannel;
    uint8_t mNumber;
    float mValue;
};

// Keeps the edits in the order sent, so a test can check both their number and their content.
class RecordingSink : public IMidiControllerSink
{
public:
    void SendMidiCC(uint8_t inChannel, uint8_t inController, float inValue) override
    {
        mSent.push_back({inChannel, inController, inValue});
    }
    std::vector<Controller> mSent;
};

class MidiEventConverterTest : public ::testing::Test
{
protected:
    // Events pile up in mEvents from call to call, so the indices given to EventAt() count over
    // the whole test and not per message.
    void Send(std::vector<uint8_t> inBytes, int32_t inPosition = 0)
    {
        mConverter.Convert(inBytes.data(), static_cast<int>(inBytes.size()), inPosition, mEvents,
                           mSink);
    }
    Event EventAt(int inIndex)
    {
        Event event = {};
        EXPECT_EQ(mEvents.getEvent(inIndex, event), Steinberg::kResultOk);
        return event;
    }

    MidiEventConverter mConverter;
    EventList mEvents{MidiEventConverter::kMaxDataEvents};
    RecordingSink mSink;
};

}  // namespace

TEST_F(MidiEventConverterTest, ControllersGoOutAsScaledParameterEdits)
{
    struct Case
    {
        std::vector<uint8_t> mBytes;
        Controller mExpected;
    };
    // The order matters because the converter is shared and remembers the high part per channel.
    // The first case stores 127 for channel 0, 127 × 128 = 16256, which the second completes with
    // 5 to 16261. Pitch bend sends its low byte first: 0 and 64 give 64 × 128 = 8192, and 127 and
    // 127 give the full 16383.
    const Case cases[] = {
        {{0xB0, 1, 127}, {0, 1, 16256.0f / 16383.0f}},
        // CC 33 completes the 14-bit modulation of its channel: 127 × 128 + 5.
        {{0xB0, 33, 5}, {0, 1, 16261.0f / 16383.0f}},
        // On a channel that never saw CC 1, CC 33 alone is the low part.
        {{0xB3, 33, 64}, {3, 1, 64.0f / 16383.0f}},
        {{0xB2, 74, 127}, {2, 74, 1.0f}},
        {{0xB0, 7, 0}, {0, 7, 0.0f}},
        {{0xD1, 64}, {1, MidiEventConverter::kAfterTouchController, 64.0f / 127.0f}},
        {{0xE0, 0, 64}, {0, MidiEventConverter::kPitchBendController, 8192.0f / 16383.0f}},
        {{0xEF, 127, 127}, {15, MidiEventConverter::kPitchBendController, 1.0f}},
    };
    for (const Case& test : cases)
    {
        mSink.mSent.clear();
        Send(test.mBytes);
        // Exactly one edit per message, also for the 14-bit controllers, where each half sends the
        // combined value at once.
        ASSERT_EQ(mSink.mSent.size(), 1u);
        EXPECT_EQ(mSink.mSent[0].mChannel, test.mExpected.mChannel);
        EXPECT_EQ(mSink.mSent[0].mNumber, test.mExpected.mNumber);
        EXPECT_NEAR(mSink.mSent[0].mValue, test.mExpected.mValue, 1e-6f);
    }
    EXPECT_EQ(mEvents.getEventCount(), 0);
}

TEST_F(MidiEventConverterTest, NotesAndPressureBecomeEventsAtTheirPositions)
{
    // The low four bits of the status byte are the channel, so 0x91 is a note-on on channel 1. The
    // last argument has to come back as the event's sample offset.
    Send({0x91, 69, 100}, 10);
    Send({0x91, 69, 0}, 20);  // velocity 0: a note-off
    Send({0x81, 60, 64}, 30);
    Send({0xA2, 60, 127}, 40);
    ASSERT_EQ(mEvents.getEventCount(), 4);

    Event on = EventAt(0);
    EXPECT_EQ(on.type, Event::kNoteOnEvent);
    EXPECT_EQ(on.sampleOffset, 10);
    EXPECT_EQ(on.noteOn.channel, 1);
    EXPECT_EQ(on.noteOn.pitch, 69);
    EXPECT_FLOAT_EQ(on.noteOn.velocity, 100.0f / 127.0f);
    Event zero = EventAt(1);
    EXPECT_EQ(zero.type, Event::kNoteOffEvent);
    EXPECT_EQ(zero.noteOff.pitch, 69);
    EXPECT_EQ(zero.noteOff.velocity, 0.0f);
    Event off = EventAt(2);
    EXPECT_EQ(off.type, Event::kNoteOffEvent);
    EXPECT_FLOAT_EQ(off.noteOff.velocity, 64.0f / 127.0f) << "keeps its release velocity";
    Event pressure = EventAt(3);
    EXPECT_EQ(pressure.type, Event::kPolyPressureEvent);
    EXPECT_EQ(pressure.polyPressure.channel, 2);
    EXPECT_FLOAT_EQ(pressure.polyPressure.pressure, 1.0f);
}

TEST_F(MidiEventConverterTest, EachProgramChangeKeepsItsOwnNumber)
{
    mConverter.BeginBlock();
    Send({0xC3, 5}, 0);
    Send({0xC0, 9}, 64);
    ASSERT_EQ(mEvents.getEventCount(), 2);
    // Checked only after both messages are converted: a data event holds a pointer to its bytes,
    // not a copy. If the two shared one buffer, both would show 9.
    for (int i = 0; i < 2; ++i)
    {
        const Event event = EventAt(i);
        EXPECT_EQ(event.type, Event::kDataEvent);
        ASSERT_EQ(event.data.size, 3u);
        EXPECT_EQ(event.data.bytes[0], 0xC0) << "the channel is dropped";
        EXPECT_EQ(event.data.bytes[1], i == 0 ? 5 : 9);
    }
}

TEST_F(MidiEventConverterTest, SystemMessagesAndOddLengthsMakeNothing)
{
    Send({0xF8});
    Send({0xFA});
    // This message has the three bytes a note would have, so it has to be turned away by its
    // status. The next two are note-ons turned away by their length, one byte too many and two too
    // few.
    Send({0xF2, 1, 2});
    Send({0x90, 60, 100, 5});
    Send({0x90});
    EXPECT_EQ(mEvents.getEventCount(), 0);
    EXPECT_TRUE(mSink.mSent.empty());
}

TEST_F(MidiEventConverterTest, TheEventListTakesFiftyAndRefusesTheRest)
{
    // The ten messages beyond the capacity are dropped without disturbing the fifty already
    // stored.
    for (int i = 0; i < 60; ++i)
        Send({0x90, static_cast<uint8_t>(i), 100}, i);
    EXPECT_EQ(mEvents.getEventCount(), 50);
}

TEST(MidiClockTempo, TheMeanOfTheLastFourBeatsAfterTheFirstOne)
{
    // 40 clocks per second: 100 BPM. The history starts at 120, so the mean walks down.
    MidiClockTempo tempo;
    // At 40 clocks per second a beat of 24 clocks takes 0.6 s, which is 100 BPM. Each beat
    // replaces one 120 in the history of four: (3 × 120 + 100) / 4 = 115, then 110, 105 and 100,
    // where the mean stays.
    const float expected[] = {115.0f, 110.0f, 105.0f, 100.0f, 100.0f};
    int clock = 0;
    for (float mean : expected)
    {
        // The clock count runs on across the beats, so time keeps rising and no beat is measured
        // from 0 again.
        for (int i = 0; i < MidiClockTempo::kClocksPerBeat; ++i)
            tempo.OnClock(++clock / 40.0);
        EXPECT_NEAR(tempo.GetTempo(), mean, 1e-3f);
    }

    // A clock that starts later than time 0: its first beat is measured from 0 and too slow;
    // four beats later 120 BPM stands.
    MidiClockTempo late;
    for (int i = 1; i <= 24 * 5; ++i)
    {
        late.OnClock(5.0 + i / 48.0);
        // The first beat ends at 5.5 s and counts as about 10.9 BPM. After four beats it is still
        // in the history, giving (10.9 + 3 × 120) / 4, about 92.7. The fifth beat pushes it out,
        // and 120 remains.
        if (i == 24 * 4)
        {
            EXPECT_LT(late.GetTempo(), 100.0f);
        }
    }
    EXPECT_NEAR(late.GetTempo(), 120.0f, 1e-3f);
}
