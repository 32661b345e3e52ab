#pragma once
// Stateless curves from stored parameter values to the engine's physical values (Hz, ms, linear
// gain, frequency ratios, step codes) and to the numbers the value texts show, plus the step
// rules by which stored values select discrete settings.
//
// The parameter routing sends what these compute and the value texts print it, so text and
// sound agree. All arithmetic is single precision unless a function says otherwise. Inputs are
// stored values (0..1 for nearly every parameter); out-of-range and NaN inputs are safe: a table
// curve gives its first point below 0 or for NaN and its last point from 1 up. Nothing here
// allocates or locks: every function may run on the audio thread.

#include "engine/types/EngineTypes.h"

#include <cstddef>

namespace Meridane {
namespace Processor {

// Step rules: a stored value v selects one of n equal zones of 0..1, zone k covering
// k/n <= v < (k + 1)/n. A value exactly on a boundary belongs to the upper zone; below the first
// boundary (negative or NaN included) is zone 0, from the last one up is zone n - 1.
namespace StepRules {

// Switches are on from 0.5.
inline bool IsOn(float v)
{
    return v >= 0.5f;
}

// Zone of v among n, bounds taken as the single-precision values of k/n.
int Zone(float v, int n);
// The same with double-precision bounds, for the texts that compare that way.
int ZoneDouble(double v, int n);

inline int Thirds(float v)
{
    return Zone(v, 3);
}
inline int Sixths(float v)
{
    return Zone(v, 6);
}
inline int Sevenths(float v)
{
    return Zone(v, 7);
}

// A choice index: v truncated toward zero. NaN and values beyond the int range give -1, which
// no choice table holds.
int Choice(float v);

}  // namespace StepRules

namespace ValueCurves {

// Size of the name and width-text buffers the selectors write into.
constexpr size_t kTextBufferSize = 64;

// A curve value for the engine and the number its value text shows.
struct PairedValue
{
    float mValue;
    float mDisplay;
};

// Linear interpolation over `pointCount` equally spaced points covering 0..1.
float InterpolateTable(float x, const float* table, int pointCount);

// Linear gain; the soft-clipping-on table (0..2) when softClip >= 0.5, else the off table (0..6).
float LevelGain(float x, float softClip);
// Frequency ratio of the master tune, 0.848964 .. 1 (at 0.5) .. 1.1892071.
float TuneRatio(float x);
// Frequency ratio of an oscillator's fine tune, one semitone either way.
float FineTuneRatio(float x);
float LfoRate(float x);      // Hz, 0.0125 .. 50
float RouteAmount(float x);  // -1 .. 1, 0 at 0.5
float ChorusRate(float x);   // Hz, 1e-7 .. 5
float DelayTime(float x);    // ms, 0.2 .. 5000
float CutoffHz(float x);     // Hz, 40 .. 20000; x clamped to 0..1

PairedValue GlideTime(float x);         // ms 0..2000, display 0..10
PairedValue SustainLevel(float x);      // level 0..1, display 0..10
PairedValue AmpAttackTime(float x);     // ms, display ms
PairedValue FilterAttackTime(float x);  // ms, display ms
PairedValue AmpDecayTime(float x);      // ms, display ms (also the amplifier release)
PairedValue FilterDecayTime(float x);   // ms, display ms (also the filter release)

// Signed beat multipliers over 17 zones: d >= 0 multiplies the receiver's quantity by d, d < 0
// divides it by -d. TempoDivision runs -8 .. 8, ArpDivision 8 .. -8.
float TempoDivision(float x);
float ArpDivision(float x);

// Nearest integer to 24x - 12 (halves away from zero): -12 .. 12.
int SemitoneOffset(float x);
// Nearest integer to 96x - 48 in the same way: -48 .. 48 (low ranges of oscillator 3).
int WideSemitoneOffset(float x);

// Range selectors: fill mRange, mSemitones and mFlag of `message`; when `name` is given
// (kTextBufferSize bytes) write the range's name into it.
void OscRange(float range, float coarse, TarnixEngine::EngineMessage& message, char* name);
void Osc3Range(float range, float coarse, TarnixEngine::EngineMessage& message, char* name);

// Wave selectors: set the wave flags of `message` for the sixth of `wave`. With resetAllowed,
// when previousWave lies outside the new wave's zone, the zone's default width is written to
// `*width` (the oscillator's width in the program record). mPulseWidth = *width afterwards.
// The optional buffers (kTextBufferSize bytes) receive the wave's name and its width text.
void OscWave(float wave, float* width, TarnixEngine::EngineMessage& message, char* name,
             char* widthText, bool resetAllowed, float previousWave);
void Osc3Wave(float wave, float* width, TarnixEngine::EngineMessage& message, char* name,
              char* widthText, bool resetAllowed, float previousWave);

// LFO wave selector: mType = the engine's wave code (64..70) for the seventh of x.
void LfoWave(float x, TarnixEngine::EngineMessage& message, char* name);

}  // namespace ValueCurves
}  // namespace Processor
}  // namespace Meridane
