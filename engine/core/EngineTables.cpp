/*
 * Supplies the engine's lookup values: constant points read with linear interpolation for note
 * frequency and wheel depth, and ratios computed once for velocity and coarse tuning. The readers
 * limit their argument before indexing, so out-of-range input gives an end value. The two computed
 * tables must be built before they are read.
 */
#include "engine/core/EngineTables.h"

#include <cmath>

namespace TarnixEngine {

const float kNoteFrequency[kNoteCount] = {
    1.0f,      1.0f,      1.0f,     1.0f,     1.0f,     1.0f,     1.0f,     1.0f,      1.0f,
    1.0f,      1.0f,      1.0f,     1.0f,     1.0f,     1.0f,     1.0f,     1.0f,      1.0f,
    1.0f,      1.0f,      1.0f,     27.50f,   29.13f,   30.86f,   32.70f,   34.64f,    36.70f,
    38.89f,    41.20f,    43.65f,   46.24f,   48.99f,   51.91f,   55.00f,   58.27f,    61.73f,
    65.40f,    69.29f,    73.41f,   77.78f,   82.40f,   87.30f,   92.49f,   97.99f,    103.82f,
    110.00f,   116.54f,   123.47f,  130.81f,  138.59f,  146.83f,  155.56f,  164.81f,   174.61f,
    184.99f,   195.99f,   207.65f,  220.00f,  233.08f,  246.94f,  261.62f,  277.18f,   293.66f,
    311.12f,   329.62f,   349.22f,  369.99f,  391.99f,  415.30f,  440.00f,  466.16f,   493.88f,
    523.25f,   554.36f,   587.32f,  622.25f,  659.25f,  698.45f,  739.98f,  783.99f,   830.60f,
    880.00f,   932.32f,   987.76f,  1046.50f, 1108.73f, 1174.65f, 1244.50f, 1318.51f,  1396.91f,
    1479.97f,  1567.98f,  1661.21f, 1760.00f, 1864.65f, 1975.53f, 2093.00f, 2217.46f,  2349.31f,
    2489.01f,  2637.02f,  2793.82f, 2959.95f, 3135.96f, 3322.43f, 3520.00f, 3729.31f,  3951.06f,
    4186.01f,  4434.92f,  4698.63f, 4978.03f, 5274.04f, 5587.65f, 5919.91f, 6271.92f,  6644.87f,
    7040.00f,  7458.62f,  7902.13f, 8372.01f, 8869.84f, 9397.27f, 9956.06f, 10548.08f, 11175.30f,
    11839.82f, 12543.85f,
};

// Interpolates in Hz between neighbouring notes: 69.5 gives halfway between 440.00 and 466.16,
// about 453.08. The negated comparison also sends NaN to entry 0.
float NoteFrequencyAt(float glidedNote)
{
    // Glided notes stay between played notes (21..127); the clamp only guards the lookups.
    if (!(glidedNote > 0.0f))
        return kNoteFrequency[0];
    // Returning here keeps the i + 1 below inside the table.
    if (glidedNote >= static_cast<float>(kHighestNote))
        return kNoteFrequency[kHighestNote];
    const int i = static_cast<int>(glidedNote);
    const float f = glidedNote - static_cast<float>(i);
    return (1.0f - f) * kNoteFrequency[i] + f * kNoteFrequency[i + 1];
}

float WheelCurve(float x)
{
    static const float kPoints[11] = {0.0f, 0.001f, 0.003f, 0.005f, 0.05f, 0.1f,
                                      0.2f, 0.3f,   0.5f,   0.7f,   1.0f};
    if (x >= 1.0f)
        return 1.0f;
    // Written as a negation so that NaN, which fails both comparisons, gives 0 and is never
    // converted to an index.
    if (!(x >= 0.0f))
        return 0.0f;
    const float position = x * 10.0f;
    int i = static_cast<int>(position);
    // Keeps i + 1 at 10, the last point, at most. For x = 0.45 the position is 4.5, so the result
    // lies halfway between 0.05 and 0.1, at 0.075.
    if (i > 9)
        i = 9;
    const float f = position - static_cast<float>(i);
    return (1.0f - f) * kPoints[i] + f * kPoints[i + 1];
}

void VelocityTable::Build()
{
    for (int i = 0; i < kNoteCount; ++i)
        mValue[i] = static_cast<float>(i) * (1.0f / 127.0f);
}

void CoarseTuningTable::Build()
{
    // Entry 48 is the ratio 1, and entry 60, an octave up, is 2.
    for (int k = 0; k < kSize; ++k)
        mRatio[k] = static_cast<float>(std::pow(2.0, (k - kOffset) / 12.0));
}

// An offset of -60 is read as -48 (ratio 1/16), and +80 as +71.
float CoarseTuningTable::At(int semitones) const
{
    int k = semitones + kOffset;
    if (k < 0)
        k = 0;
    else if (k >= kSize)
        k = kSize - 1;
    return mRatio[k];
}

}  // namespace TarnixEngine
