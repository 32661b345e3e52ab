#pragma once
// Fixed tables of the engine core: note frequencies, the modulation-wheel curve, and the
// velocity and coarse-tuning tables that CTarnix builds once at initialisation.

namespace TarnixEngine {

constexpr int kNoteCount = 128;
constexpr int kLowestNote = 21;
constexpr int kHighestNote = 127;

// Frequency in Hz of notes 0..127: notes below 21 hold 1.0; notes 21..127 hold the
// equal-tempered frequencies (A4 = 440 Hz) to two decimals.
extern const float kNoteFrequency[kNoteCount];

// The note-frequency table read at a fractional note g (0 <= g < 127), interpolated linearly.
float NoteFrequencyAt(float glidedNote);

// Modulation-wheel depth curve at x: 11 points over 0..1, linear between them; x >= 1 gives 1,
// x < 0 gives 0.
float WheelCurve(float x);

// Velocity table: entry i = i / 127.
struct VelocityTable
{
    float mValue[kNoteCount];
    void Build();
};

// Coarse tuning: entry k = 2^((k - 48) / 12) for offsets -48..+71 semitones.
struct CoarseTuningTable
{
    static constexpr int kSize = 120;
    static constexpr int kOffset = 48;
    float mRatio[kSize];
    void Build();
    // The ratio of `semitones`, clamped to the table.
    float At(int semitones) const;
};

}  // namespace TarnixEngine
