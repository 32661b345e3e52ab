/*
 * Drives a whole engine through the rig and checks which voice plays which key. The tests send
 * messages, render blocks, and then read the voices' notes, gates and glided pitches. A negative
 * note is a released voice that keeps its last note, and -72 is what a voice untouched since Init
 * shows. Allocation, key notices, voice count changes and glide are covered in turn. Each case
 * builds a fresh rig, since allocation depends on what was played before.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace TarnixTest;

namespace {

// One key event and the state expected one block later. Voices in newGate must be gated anew and
// the others must not be, so a voice handed back to a held key shows a new note with an empty
// newGate.
struct Step
{
    int note;                  // > 0 note-on, < 0 note-off of -note
    std::vector<int> notes;    // expected voice notes of voices 0..count-1 (< 0: released)
    std::vector<int> newGate;  // voices that got a new gate in this step
};

struct Scenario
{
    const char* name;
    int voiceCount;
    int playMode;
    int legatoMode;
    std::vector<Step> steps;
};

std::string Describe(const EngineRig& rig, int count)
{
    std::string text;
    for (int v = 0; v < count; ++v)
        text += std::to_string(rig.engine->GetVoice(v).mNote) + " ";
    return text;
}

// Mono last takes each new key, but a release goes back to the oldest key held: with 60, 64 and 67
// down, letting 67 go gives 60, not 64.
TEST(VoiceAllocationTest, PlayModesChooseStealAndHandBackVoices)
{
    // In the first scenario the search starts after voice 0, so 60 lands on voice 1 and 65 wraps
    // round to voice 0. With all four busy, 67 steals voice 1 from 60, the oldest key. When 67 is
    // let go, 60 is still held and gets voice 1 back without a new gate. Releasing 62 finds no
    // waiting key, so voice 2 becomes -62.
    const Scenario scenarios[] = {
        {"poly stealing",
         4,
         PlayMode::kPoly,
         LegatoMode::kOff,
         {{60, {-72, 60, -72, -72}, {1}},
          {62, {-72, 60, 62, -72}, {2}},
          {64, {-72, 60, 62, 64}, {3}},
          {65, {65, 60, 62, 64}, {0}},
          {67, {65, 67, 62, 64}, {1}},
          {-67, {65, 60, 62, 64}, {}},
          {-62, {65, 60, -62, 64}, {}}}},
        {"same note twice",
         4,
         PlayMode::kPoly,
         LegatoMode::kOff,
         {{60, {-72, 60, -72, -72}, {1}}, {60, {-72, 60, -72, -72}, {1}}}},
        {"one poly voice steals with a retrigger",
         1,
         PlayMode::kPoly,
         LegatoMode::kOff,
         {{60, {60}, {0}}, {62, {62}, {0}}, {-62, {60}, {}}}},
        {"first free steals the last voice",
         2,
         PlayMode::kFirstFree,
         LegatoMode::kOff,
         {{60, {60, -72}, {0}}, {62, {60, 62}, {1}}, {64, {60, 64}, {1}}}},
        {"same note reuses its released voice",
         4,
         PlayMode::kSameNote,
         LegatoMode::kOff,
         {{60, {60, -72, -72, -72}, {0}},
          {62, {60, 62, -72, -72}, {1}},
          {-60, {-60, 62, -72, -72}, {}},
          {-62, {-60, -62, -72, -72}, {}},
          {62, {-60, 62, -72, -72}, {1}}}},
        {"mono low priority",
         1,
         PlayMode::kMonoLow,
         LegatoMode::kOff,
         {{60, {60}, {0}}, {64, {60}, {}}, {55, {55}, {0}}, {-55, {60}, {}}}},
        {"mono high priority",
         1,
         PlayMode::kMonoHigh,
         LegatoMode::kOff,
         {{60, {60}, {0}}, {64, {64}, {0}}, {55, {64}, {}}, {-64, {60}, {}}}},
        {"mono last priority",
         1,
         PlayMode::kMonoLast,
         LegatoMode::kOff,
         {{60, {60}, {0}},
          {64, {64}, {0}},
          {67, {67}, {0}},
          {-67, {60}, {}},
          {-60, {64}, {}},
          {-64, {-64}, {}}}},
        {"unison",
         4,
         PlayMode::kMonoLast,
         LegatoMode::kOff,
         {{60, {60, 60, 60, 60}, {0, 1, 2, 3}},
          {64, {64, 64, 64, 64}, {0, 1, 2, 3}},
          {-64, {60, 60, 60, 60}, {}},
          {-60, {-60, -60, -60, -60}, {}}}},
        {"glide-legato keeps the gate",
         1,
         PlayMode::kMonoLast,
         LegatoMode::kGlideLegato,
         {{60, {60}, {0}}, {64, {64}, {}}, {-64, {60}, {}}, {-60, {-60}, {}}, {67, {67}, {0}}}},
        {"legato keeps the gate",
         2,
         PlayMode::kMonoHigh,
         LegatoMode::kLegato,
         {{60, {60, 60}, {0, 1}}, {64, {64, 64}, {}}}},
    };

    for (const Scenario& s : scenarios)
    {
        SCOPED_TRACE(s.name);
        EngineRig rig;
        rig.SetVoiceCount(s.voiceCount);
        rig.SetPlayMode(s.playMode, s.legatoMode);
        rig.Run();
        for (size_t i = 0; i < s.steps.size(); ++i)
        {
            const Step& step = s.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            // The marks are taken before the key event, since a gate shows only as a difference
            // between the values before and after the block.
            std::vector<float> marks;
            for (int v = 0; v < s.voiceCount; ++v)
                marks.push_back(rig.GateMark(v));
            if (step.note > 0)
                rig.NoteOn(step.note);
            else
                rig.NoteOff(-step.note);
            rig.Run();
            for (int v = 0; v < s.voiceCount; ++v)
            {
                EXPECT_EQ(rig.engine->GetVoice(v).mNote, step.notes[v])
                    << "voice " << v << " of " << Describe(rig, s.voiceCount);
                const bool expectGate =
                    std::find(step.newGate.begin(), step.newGate.end(), v) != step.newGate.end();
                EXPECT_EQ(rig.GateMark(v) != marks[v], expectGate) << "gate of voice " << v;
            }
        }
    }
}

TEST(VoiceAllocationTest, KeyNoticesAndReleasesFollowTheKeys)
{
    EngineRig rig;
    rig.SetVoiceCount(4);
    rig.SetPlayMode(PlayMode::kPoly);
    rig.NoteOn(10, 127);  // clamped to 21, velocity to 126
    rig.NoteOn(64);
    rig.Run();
    EXPECT_EQ(rig.engine->GetVoice(1).mNote, 21);
    EXPECT_FLOAT_EQ(rig.engine->GetVoice(1).mVelocity, 126.0f / 127.0f);
    EXPECT_EQ(rig.engine->GetVoice(1).mGate.mGate, 1);
    EXPECT_EQ(rig.engine->GetHeldCount(), 2);

    rig.NoteOff(1);  // a note-off for note 1 releases note 21, never everything
    rig.Run();
    EXPECT_EQ(rig.engine->GetVoice(1).mNote, -21);
    EXPECT_EQ(rig.engine->GetVoice(1).mGate.mGate, 0);
    EXPECT_EQ(rig.engine->GetVoice(2).mNote, 64);

    // Note -1 is the request for all notes off: key 64 ends and the held count drops to 0.
    rig.NoteOff(-1);
    rig.Run();
    EXPECT_EQ(rig.engine->GetVoice(2).mNote, -64);
    EXPECT_EQ(rig.engine->GetHeldCount(), 0);
    // Notices carry the clamped key, 21 rather than the 10 that was sent.
    const std::vector<std::pair<int, bool>> expected = {
        {21, true}, {64, true}, {21, false}};  // all notes off sends no notices without arpeggio
    EXPECT_EQ(rig.keys.mEvents, expected);
}

// A new voice count (a program change to a preset of other voices) lays the voices out anew: the
// keys held sound on, on the new voices, in the play mode that comes with the count, a voice
// that played a key playing it again where the layout keeps it; a key released in the same
// block as the change ends.
TEST(VoiceAllocationTest, AKeyHeldAcrossANewVoiceCountSoundsOnTheNewVoices)
{
    struct Case
    {
        const char* name;
        int fromCount;
        int fromMode;
        int toCount;
        int toMode;
        std::vector<int> keys;      // held before the change
        int releasedWithTheChange;  // a key whose note-off comes in the block of the change
        std::vector<int> notes;     // voice notes of voices 0..toCount-1 after it (< 0 released)
    };
    // In the unison to poly case voice 0 goes on with 60 while voices 1 to 3, which doubled it,
    // are released to -60; voices 4 to 7 have not played and stay at -72. From 4 to 8 poly voices,
    // 60 and 64 keep voices 1 and 2.
    const Case cases[] = {
        {"poly to mono", 8, PlayMode::kPoly, 1, PlayMode::kMonoLast, {60}, 0, {60}},
        {"mono to poly keeps the voice",
         1,
         PlayMode::kMonoLast,
         8,
         PlayMode::kPoly,
         {60},
         0,
         {60, -72, -72, -72, -72, -72, -72, -72}},
        {"poly to more poly voices keeps them",
         4,
         PlayMode::kPoly,
         8,
         PlayMode::kPoly,
         {60, 64},
         0,
         {-72, 60, 64, -72, -72, -72, -72, -72}},
        {"poly to unison", 8, PlayMode::kPoly, 4, PlayMode::kMonoLast, {60}, 0, {60, 60, 60, 60}},
        {"unison to poly",
         4,
         PlayMode::kMonoLast,
         8,
         PlayMode::kPoly,
         {60},
         0,
         {60, -60, -60, -60, -72, -72, -72, -72}},
        {"a key released with the change ends",
         8,
         PlayMode::kPoly,
         1,
         PlayMode::kMonoLast,
         {60, 64},
         64,
         {60}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        rig.SetVoiceCount(c.fromCount);
        rig.SetPlayMode(c.fromMode);
        rig.Run();
        for (const int key : c.keys)
            rig.NoteOn(key);
        rig.Run(4);
        // 0 means no key is released. The note-off, the new count and the new mode are sent with
        // no block between them, so one block has to settle all three.
        if (c.releasedWithTheChange != 0)
            rig.NoteOff(c.releasedWithTheChange);
        rig.SetVoiceCount(c.toCount);
        rig.SetPlayMode(c.toMode);
        rig.Run();
        for (int v = 0; v < c.toCount; ++v)
            EXPECT_EQ(rig.engine->GetVoice(v).mNote, c.notes[static_cast<size_t>(v)])
                << "voice " << v << " of " << Describe(rig, c.toCount);
        const int held = static_cast<int>(c.keys.size()) - (c.releasedWithTheChange != 0 ? 1 : 0);
        EXPECT_EQ(rig.engine->GetHeldCount(), held);
        for (int v = 0; v < c.toCount; ++v)
        {
            if (rig.engine->GetVoice(v).mNote > 0)
            {
                EXPECT_EQ(rig.engine->GetVoice(v).mGate.mGate, 1) << "voice " << v;
            }
        }

        // The keys' note-offs end them: nothing is left sounding.
        for (const int key : c.keys)
            if (key != c.releasedWithTheChange)
                rig.NoteOff(key);
        rig.Run();
        // Goes through all voices, not just toCount: after a change from 8 to 1, a voice outside
        // the new count could otherwise play on unnoticed.
        for (int v = 0; v < kMaxVoices; ++v)
            EXPECT_LE(rig.engine->GetVoice(v).mNote, 0) << "voice " << v << " still plays";
    }
}

// Glide: the glided note moves 127 notes in 20 x glide time blocks.
TEST(VoiceAllocationTest, GlideStartsFromThePhraseOrChordSource)
{
    constexpr float kGlideMs = 100.0f;
    // Notes moved per block: 127 / 2000 = 0.0635.
    const float step = 127.0f / (20.0f * kGlideMs);

    struct Case
    {
        const char* name;
        int legatoMode;
        // -1 marks the cases where the glide goes on from the pitch reached, so the value is
        // computed in the loop.
        float firstOfSecondPhrase;  // glided note one block after the second phrase starts
    };
    // Phrase one: 60 then 72 overlapping (glides up); released. Phrase two starts on 48.
    const Case cases[] = {
        {"legato off glides from the previous pitch", LegatoMode::kOff, -1.0f},
        {"glide-legato starts a phrase at its own pitch", LegatoMode::kGlideLegato, 48.0f},
        {"legato glides from the previous pitch", LegatoMode::kLegato, -1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        rig.SetVoiceCount(1);
        rig.SetPlayMode(PlayMode::kMonoLast, c.legatoMode);
        rig.SetGlide(kGlideMs);
        rig.NoteOn(60);
        rig.Run();
        EXPECT_FLOAT_EQ(rig.engine->GetVoice(0).mGlidedNote, 60.0f);
        rig.NoteOn(72);
        rig.Run(10);
        // Ten blocks from 60 towards 72 reach 60.635, so the glide is still under way when the
        // phrase ends.
        const float reached = 60.0f + 10.0f * step;
        EXPECT_NEAR(rig.engine->GetVoice(0).mGlidedNote, reached, 1e-3f);
        // Both keys go up before 48 goes down, so no key is held and 48 starts a new phrase,
        // although no block is rendered between them.
        rig.NoteOff(60);
        rig.NoteOff(72);
        rig.NoteOn(48);
        rig.Run();
        // 48 lies below, so the first block goes one step down: 60.635 - 0.0635 = 60.5715.
        const float expected =
            c.firstOfSecondPhrase > 0.0f ? c.firstOfSecondPhrase : reached - step;
        EXPECT_NEAR(rig.engine->GetVoice(0).mGlidedNote, expected, 1e-3f);
    }
}

TEST(VoiceAllocationTest, PolyChordGlidesFromTheChordsFirstNote)
{
    constexpr float kGlideMs = 100.0f;
    const float step = 127.0f / (20.0f * kGlideMs);
    EngineRig rig;
    rig.SetVoiceCount(8);
    rig.SetPlayMode(PlayMode::kPoly);
    rig.SetGlide(kGlideMs);
    rig.NoteOn(48);
    rig.Run(2);
    EXPECT_NEAR(rig.engine->GetVoice(1).mGlidedNote, 72.0f - 2 * step, 1e-3f);  // from 72 at Init
    rig.NoteOff(48);
    rig.Run(210);  // beyond the 200 ms chord window

    rig.NoteOn(60);
    // A block is rendered between C and the other two keys, so C is two steps on when E and G are
    // one: 48.127 against 60.0635.
    rig.Run();
    rig.NoteOn(64);
    rig.NoteOn(67);
    rig.Run();
    // C starts from key 48 itself and not from the pitch voice 1 had reached: 212 blocks cover at
    // most 13.5 of the 24 notes from 72 to 48. E and G both start from 60, so G does not start
    // from E.
    EXPECT_NEAR(rig.engine->GetVoice(2).mGlidedNote, 48.0f + 2 * step, 1e-3f);  // C from 48
    EXPECT_NEAR(rig.engine->GetVoice(3).mGlidedNote, 60.0f + step, 1e-3f);      // E from C
    EXPECT_NEAR(rig.engine->GetVoice(4).mGlidedNote, 60.0f + step, 1e-3f);      // G from C

    // Glide off (or 0 ms): the pitch jumps.
    rig.SetGlide(0.0f);
    // The switch stays on here; a time of 0 alone takes voice 4 from 60.0635 straight to 67.
    rig.Run();
    EXPECT_FLOAT_EQ(rig.engine->GetVoice(4).mGlidedNote, 67.0f);
}

}  // namespace
