/*
 * Drives the arpeggiator through the engine rig: a message sets it up, notes are pressed and
 * released, blocks are run, and the recorded note events are compared with the expected order.
 * With ArpRig's default time each block plays one step, so block counts serve as step counts.
 * ExpectedCycle works out the order separately for the modes that have a fixed one. Tests switch
 * the arpeggiator on before pressing notes, because while it is off notes go directly to the
 * voices.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace TarnixTest;

namespace {

struct ArpRig : EngineRig
{
    // A step period shorter than one block: one step per block.
    void Arpeggiate(int on, int mode, int octaves, int repeats, int hold = ArpHold::kOff,
                    float time = 0.5f)
    {
        message.mArpOn = on;
        message.mArpHold = hold;
        // With tempo sync off the step period comes from mTime, so tempo settings play no part.
        message.mTempoSync = 0;
        message.mTime = time;
        message.mArpOctaves = octaves;
        message.mArpRepeats = repeats;
        message.mArpMode = mode;
        Send(MessageCode::Arpeggiator);
    }
    // The notes the arpeggiator started during `blocks` blocks.
    std::vector<int> Play(int blocks)
    {
        // Earlier events are dropped, so the result holds just the notes started during these
        // blocks.
        keys.mEvents.clear();
        Run(blocks);
        return keys.NotesStarted();
    }
};

// One cycle of the order for notes given in the order they were pressed.
std::vector<int> ExpectedCycle(int mode, const std::vector<int>& pressed, int octaves, int repeats)
{
    std::vector<int> sorted = pressed;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> pass;
    if (mode == ArpMode::kAsPlayed)
        pass = pressed;
    else if (mode == ArpMode::kDown)
        pass.assign(sorted.rbegin(), sorted.rend());
    else
        pass = sorted;
    // The turn back leaves out both ends, so they are not played twice in a row: 60, 64, 67
    // becomes 60, 64, 67, 64. With one or two notes nothing is added.
    if (mode == ArpMode::kUpDown)
        for (int i = static_cast<int>(sorted.size()) - 2; i > 0; --i)
            pass.push_back(sorted[i]);

    std::vector<int> cycle;
    for (int o = 0; o < octaves; ++o)
    {
        // Down starts in the highest octave and the other modes in the lowest. In each octave the
        // whole pass is played repeats times before moving on.
        const int octave = mode == ArpMode::kDown ? octaves - 1 - o : o;
        for (int r = 0; r < repeats; ++r)
            for (int note : pass)
                cycle.push_back(note + 12 * octave);
    }
    return cycle;
}

TEST(ArpeggiatorTest, OrdersEveryModeOctaveAndRepeatCount)
{
    // Pressed out of order, so that the as-played order differs from both up and down.
    const std::vector<int> pressed = {64, 60, 67};
    for (int mode : {ArpMode::kUp, ArpMode::kDown, ArpMode::kUpDown, ArpMode::kAsPlayed})
    {
        for (int octaves = 1; octaves <= 5; ++octaves)
        {
            for (int repeats = 1; repeats <= 5; ++repeats)
            {
                SCOPED_TRACE("mode " + std::to_string(mode) + " octaves " +
                             std::to_string(octaves) + " repeats " + std::to_string(repeats));
                ArpRig rig;
                rig.Arpeggiate(1, mode, octaves, repeats);
                for (int note : pressed)
                    rig.NoteOn(note);
                const std::vector<int> cycle = ExpectedCycle(mode, pressed, octaves, repeats);
                std::vector<int> expected = cycle;
                // Three notes more than one cycle show that the pattern starts again from its
                // beginning. A cycle is never shorter than that, since three notes are pressed.
                expected.insert(expected.end(), cycle.begin(), cycle.begin() + 3);
                EXPECT_EQ(rig.Play(static_cast<int>(expected.size())), expected);
            }
        }
    }
}

TEST(ArpeggiatorTest, RandomOrderRepeatsAndClimbsOctavesAfterEachRepeatCount)
{
    const std::vector<int> pressed = {60, 64, 67};
    for (int octaves : {1, 3})
    {
        for (int repeats : {1, 4})
        {
            SCOPED_TRACE("octaves " + std::to_string(octaves) + " repeats " +
                         std::to_string(repeats));
            // Two new rigs given the same input must play the same notes, so the random order has
            // to be repeatable.
            std::vector<int> runs[2];
            for (std::vector<int>& run : runs)
            {
                ArpRig rig;
                rig.Arpeggiate(1, ArpMode::kRandom, octaves, repeats);
                for (int note : pressed)
                    rig.NoteOn(note);
                run = rig.Play(40);
            }
            EXPECT_EQ(runs[0], runs[1]);
            ASSERT_EQ(runs[0].size(), 40u);
            std::vector<int> seen;
            for (size_t k = 0; k < runs[0].size(); ++k)
            {
                // The octave moves on as each step completes a repeat count, from the first.
                const int octave = static_cast<int>((k + 1) / repeats) % octaves;
                // Removing the octave must leave a pressed note. With 4 repeats and 3 octaves,
                // steps 0 to 2 are in octave 0, steps 3 to 6 in octave 1, steps 7 to 10 in octave
                // 2, and step 11 is back in octave 0, so the first stretch is one step short.
                const int base = runs[0][k] - 12 * octave;
                EXPECT_TRUE(std::find(pressed.begin(), pressed.end(), base) != pressed.end())
                    << "step " << k << " note " << runs[0][k];
                seen.push_back(base);
            }
            for (int note : pressed)
                EXPECT_TRUE(std::find(seen.begin(), seen.end(), note) != seen.end()) << note;
        }
    }
}

TEST(ArpeggiatorTest, ReleasedNotesLeaveAtTheNextStepUnlessHeld)
{
    struct Case
    {
        const char* name;
        int hold;
        std::vector<int> expected;
    };
    // 64 is sounding when it is released. Without hold the pattern becomes 60, 67 and goes on with
    // 67; with hold all three notes stay.
    const Case cases[] = {
        {"hold off drops the released note", ArpHold::kOff, {67, 60, 67, 60}},
        {"hold on keeps the pattern", ArpHold::kOn, {67, 60, 64, 67}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArpRig rig;
        rig.Arpeggiate(1, ArpMode::kUp, 1, 1, c.hold);
        rig.NoteOn(60);
        rig.NoteOn(64);
        rig.NoteOn(67);
        EXPECT_EQ(rig.Play(2), (std::vector<int>{60, 64}));
        rig.NoteOff(64);
        rig.keys.mEvents.clear();
        rig.Run(4);
        EXPECT_EQ(rig.keys.NotesStarted(), c.expected);
        // The events were cleared after NoteOff, so this release must have been reported while the
        // blocks ran. It is expected with hold as well.
        const bool offNoticed = std::find(rig.keys.mEvents.begin(), rig.keys.mEvents.end(),
                                          std::make_pair(64, false)) != rig.keys.mEvents.end();
        EXPECT_TRUE(offNoticed);
    }
}

// Notes released together leave at the next step, each removal at or below the current note's
// place (as it stood before the step) moving the place down by one: the pattern goes on from the
// note after the one that sounded.
TEST(ArpeggiatorTest, NotesReleasedTogetherMoveThePlaceOncePerRemovalAtOrBelowIt)
{
    struct Case
    {
        const char* name;
        int mode;
        std::vector<int> pressed;
        int stepsBefore;  // the last of them is the note sounding at the release
        std::vector<int> released;
        std::vector<int> expected;
    };
    // In the first case three steps leave the place at 2, on 67. Releasing 64 (place 1) and 67
    // (place 2) moves it down twice to 0, so the next step takes place 1 of the remaining 60, 72,
    // which is 72. Where 67 and 72 go, only 67 counts: the place becomes 1 and the next step wraps
    // round to 60.
    const Case cases[] = {
        {"up: the sounding note and one below",
         ArpMode::kUp,
         {60, 64, 67, 72},
         3,
         {64, 67},
         {72, 60, 72}},
        {"up: the sounding note and two below",
         ArpMode::kUp,
         {60, 62, 64, 65, 67},
         4,
         {62, 64, 65},
         {67, 60, 67}},
        {"up: below, the sounding note and above",
         ArpMode::kUp,
         {60, 62, 64, 65, 67},
         3,
         {62, 64, 67},
         {65, 60, 65}},
        {"up: two below", ArpMode::kUp, {60, 64, 67, 72}, 3, {60, 64}, {72, 67, 72}},
        {"up: the sounding note and one above",
         ArpMode::kUp,
         {60, 64, 67, 72},
         3,
         {67, 72},
         {60, 64, 60}},
        {"up: the sounding note alone", ArpMode::kUp, {60, 64, 67, 72}, 3, {67}, {72, 60, 64}},
        {"up: the first place stays the first",
         ArpMode::kUp,
         {60, 64, 67},
         1,
         {60, 64},
         {67, 67, 67}},
        {"down: the sounding note and one below",
         ArpMode::kDown,
         {60, 62, 64, 65, 67},
         3,
         {62, 64},
         {67, 65, 60}},
        {"as played: the sounding note and one before",
         ArpMode::kAsPlayed,
         {67, 60, 72, 64},
         3,
         {60, 72},
         {64, 67, 64}},
        {"as played: two before", ArpMode::kAsPlayed, {67, 60, 72, 64}, 3, {67, 60}, {64, 72, 64}},
        {"as played: the sounding note and one after",
         ArpMode::kAsPlayed,
         {67, 60, 72, 64},
         2,
         {60, 72},
         {64, 67, 64}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ArpRig rig;
        rig.Arpeggiate(1, c.mode, 1, 1);
        for (int note : c.pressed)
            rig.NoteOn(note);
        rig.Run(c.stepsBefore);
        // No block runs between these releases, so the next step meets them all together.
        for (int note : c.released)
            rig.NoteOff(note);
        EXPECT_EQ(rig.Play(3), c.expected);
    }
}

TEST(ArpeggiatorTest, LatchedNotePressedAgainKeepsItsFirstVelocity)
{
    ArpRig rig;
    rig.Arpeggiate(1, ArpMode::kUp, 1, 1, ArpHold::kOn);
    rig.NoteOn(60, 50);
    rig.Run();
    rig.NoteOff(60);
    rig.NoteOn(60, 100);
    rig.Run(3);
    // One start comes from the first block and three from the last blocks, so pressing the held
    // note again adds neither an extra start nor a second entry.
    EXPECT_EQ(rig.keys.NotesStarted(), (std::vector<int>{60, 60, 60, 60}));
    // Stays 0 if no voice plays note 60, which then fails the check below.
    float velocity = 0.0f;
    for (int v = 0; v < kMaxVoices; ++v)
        if (rig.engine->GetVoice(v).mNote == 60)
            velocity = rig.engine->GetVoice(v).mVelocity;
    EXPECT_FLOAT_EQ(velocity, 50.0f / 127.0f);
}

TEST(ArpeggiatorTest, LegatoHoldReplacesThePatternWithTheNextChord)
{
    ArpRig rig;
    rig.Arpeggiate(1, ArpMode::kUp, 1, 1, ArpHold::kLegato);
    rig.NoteOn(60);
    rig.NoteOn(64);
    rig.Run();
    rig.NoteOn(67);  // joins while keys are held
    EXPECT_EQ(rig.Play(3), (std::vector<int>{64, 67, 60}));
    rig.NoteOff(60);
    rig.NoteOff(64);
    rig.NoteOff(67);
    EXPECT_EQ(rig.Play(3), (std::vector<int>{64, 67, 60}));  // latched

    rig.Run(200);  // past the chord window
    // With no key down and the chord window over, this press begins a new pattern. The next note
    // joins it because this one is still held.
    rig.NoteOn(50);
    rig.NoteOn(55);
    EXPECT_EQ(rig.Play(4), (std::vector<int>{50, 55, 50, 55}));
}

TEST(ArpeggiatorTest, TempoSyncSetsTheStepPeriod)
{
    struct Case
    {
        float tempo;
        float factor;
        float period;
    };
    // A beat lasts 60000 / tempo ms. A positive factor divides it, 500 / 4 = 125, and a negative
    // one multiplies it, 500 * 2 = 1000. Tempo 0 gives the same 500 ms beat as tempo 120.
    const Case cases[] = {{120.0f, 4.0f, 125.0f}, {120.0f, -2.0f, 1000.0f}, {0.0f, 1.0f, 500.0f}};
    for (const Case& c : cases)
    {
        ArpRig rig;
        rig.message.mArpOn = 1;
        rig.message.mTempoSync = 1;
        rig.message.mTempo = c.tempo;
        rig.message.mTempoFactor = c.factor;
        rig.message.mArpOctaves = 1;
        rig.message.mArpRepeats = 1;
        rig.Send(MessageCode::Arpeggiator);
        EXPECT_FLOAT_EQ(rig.engine->GetArpeggiatorPeriod(), c.period);
    }

    // 125 ms steps: four in the first 441 blocks (about 440 ms), the first at once.
    ArpRig rig;
    rig.Arpeggiate(1, ArpMode::kUp, 1, 1, ArpHold::kOff, 125.0f);
    rig.NoteOn(60);
    rig.NoteOn(64);
    EXPECT_EQ(rig.Play(441), (std::vector<int>{60, 64, 60, 64}));
}

TEST(ArpeggiatorTest, SwitchingAndAllNotesOffReleaseEverything)
{
    ArpRig rig;
    rig.Arpeggiate(1, ArpMode::kUp, 2, 1);
    rig.NoteOn(60);
    rig.Run();
    rig.keys.mEvents.clear();
    // A note of -1 releases everything.
    rig.NoteOff(-1);
    rig.Run();
    // Just one step has played, yet the release is reported for the note in both octaves of the
    // range, lowest first.
    const std::vector<std::pair<int, bool>> notices = {{60, false}, {72, false}};
    EXPECT_EQ(rig.keys.mEvents, notices);

    rig.NoteOn(62);
    rig.Run();
    // Makes sure a note is sounding; otherwise the check that switching off silences the voices
    // would prove nothing.
    ASSERT_GT(rig.engine->GetVoice(0).mNote, 0);
    rig.NoteOn(70);  // pending when the arpeggiator goes off: dropped
    rig.Arpeggiate(0, ArpMode::kUp, 2, 1);
    // A negative note marks a voice with no note. The voices are checked before another block
    // runs, and again after one to show that the pending 70 does not start late.
    for (int v = 0; v < kMaxVoices; ++v)
        EXPECT_LT(rig.engine->GetVoice(v).mNote, 0) << v;
    rig.Run();
    for (int v = 0; v < kMaxVoices; ++v)
        EXPECT_LT(rig.engine->GetVoice(v).mNote, 0) << v;

    // Off again: notes reach the voices directly.
    rig.NoteOn(65);
    rig.Run();
    EXPECT_EQ(rig.engine->GetVoice(0).mNote, 65);
}

}  // namespace
