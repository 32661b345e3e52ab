#pragma once
// The oscillators' stored band-limited unit steps.
//
// Each table is a unit step sampled `mFactor` times per output sample. It starts at 0, rises
// through 0.5 close to its middle entry (the oscillator takes the step instant as entry
// mLength / 2), rings around 1 and ends slightly above 1. The oscillator adds the table's
// difference from an ideal step around every discontinuity it renders, at sub-sample
// resolution, instead of oversampling. The data are generated at build time by
// engine/tablegen/OscillatorStepTableGenerator.cpp.

namespace TarnixEngine {

struct OscillatorStepTable
{
    int mFactor;         // sub-steps per output sample
    int mLength;         // entries
    const float* mData;  // mLength entries
};

// The table for a sample rate: up to 44100 Hz, up to 48000 Hz, above.
const OscillatorStepTable& OscillatorStepTableForRate(float sampleRate);

// The same entries ordered by sub-step phase, for a table of OscillatorStepTableForRate: row p
// (0 <= p < mFactor) holds entries p, p + mFactor, p + 2 mFactor, ... below mLength, and row p
// starts at p * OscillatorStepRowStride(table). An inserted step reads one row, from contiguous
// memory. Built once per process on the first call (call it on a set-up path); any thread.
const float* OscillatorStepRows(const OscillatorStepTable& table);
int OscillatorStepRowStride(const OscillatorStepTable& table);

extern const float kOscillatorStepTable512[16384];
extern const float kOscillatorStepTable1024[34950];
extern const float kOscillatorStepTable2048[40400];

}  // namespace TarnixEngine
