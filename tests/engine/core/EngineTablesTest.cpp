/*
 * Checks the engine's lookup tables at their ends, between entries and out of range: note
 * frequencies, the wheel curve, coarse tuning and velocity.
 */
#include "engine/core/EngineTables.h"

#include <gtest/gtest.h>

using namespace TarnixEngine;

namespace {

TEST(EngineTablesTest, NoteFrequenciesAndWheelCurve)
{
    struct NoteCase
    {
        int note;
        float hz;
    };
    const NoteCase notes[] = {{0, 1.0f},    {20, 1.0f},      {21, 27.5f},     {60, 261.62f},
                              {69, 440.0f}, {108, 4186.01f}, {127, 12543.85f}};
    for (const NoteCase& c : notes)
        EXPECT_FLOAT_EQ(kNoteFrequency[c.note], c.hz) << c.note;
    // The mean of notes 69 and 70 is expected, 453.08 Hz: interpolation is linear in hertz, not in
    // pitch.
    EXPECT_FLOAT_EQ(NoteFrequencyAt(69.5f), 0.5f * (440.0f + 466.16f));
    EXPECT_FLOAT_EQ(NoteFrequencyAt(127.0f), 12543.85f);

    struct WheelCase
    {
        float x;
        float depth;
    };
    // Inputs below 0 give 0 and inputs above 1 give 1.
    const WheelCase wheel[] = {{-0.5f, 0.0f},  {0.0f, 0.0f}, {0.35f, 0.0275f}, {0.4f, 0.05f},
                               {0.95f, 0.85f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const WheelCase& c : wheel)
        EXPECT_NEAR(WheelCurve(c.x), c.depth, 1e-6f) << c.x;

    CoarseTuningTable coarse;
    coarse.Build();
    // Semitones become ratios, 2^(-48/12) = 0.0625, and 100 is read as the entry for 71.
    EXPECT_FLOAT_EQ(coarse.At(-48), 0.0625f);
    EXPECT_FLOAT_EQ(coarse.At(12), 2.0f);
    EXPECT_FLOAT_EQ(coarse.At(100), coarse.At(71));
    VelocityTable velocity;
    velocity.Build();
    EXPECT_FLOAT_EQ(velocity.mValue[127], 1.0f);
    EXPECT_FLOAT_EQ(velocity.mValue[126], 126.0f / 127.0f);
}

}  // namespace
