/*
 * Turns stored parameter values into engine quantities, display numbers and selector codes.
 * Continuous parameters go either through a table of evenly spaced points, read by
 * InterpolateTable, or through a formula; stepped ones first get a zone number from StepRules,
 * which then picks a table row or entry. The range and wave selectors put their results into the
 * caller's message and optional text buffers, and the wave selectors can also rewrite the caller's
 * stored width. No state is kept between calls, which is why the previous wave value has to be
 * passed in.
 */
#include "engine/processor/ValueCurves.h"

#include <cmath>
#include <cstdio>

namespace Meridane {
namespace Processor {

namespace StepRules {

int Zone(float v, int n)
{
    // Searching from the top makes the first bound reached the right zone. With n = 6, v = 0.5
    // fails 5/6 and 4/6 and meets 3/6, giving 3. NaN fails every comparison and falls through to
    // 0.
    for (int k = n - 1; k > 0; --k)
    {
        if (v >= static_cast<float>(k) / static_cast<float>(n))
            return k;
    }
    return 0;
}

// Differs from Zone only for values next to a bound. The float 0.7f is slightly below the double
// 0.7, so with n = 10 this gives 6 where Zone gives 7.
int ZoneDouble(double v, int n)
{
    for (int k = n - 1; k > 0; --k)
    {
        if (v >= static_cast<double>(k) / static_cast<double>(n))
            return k;
    }
    return 0;
}

int Choice(float v)
{
    // Converting NaN or an out-of-range float to int is undefined, so the test is written to
    // accept only good values; NaN fails it. The upper limit is 2^31 because the largest int has
    // no exact float form. Truncation means -0.5 becomes choice 0, not -1.
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return -1;
    return static_cast<int>(v);
}

}  // namespace StepRules

namespace ValueCurves {

namespace {

using TarnixEngine::EngineMessage;

// Taking the array by reference lets the compiler supply the point count, so adding or removing a
// table entry rescales the curve without another edit.
template <size_t N>
float Interpolate(float x, const float (&table)[N])
{
    return InterpolateTable(x, table, static_cast<int>(N));
}

// Both tables are read at the same x, which keeps the shown number in step with the engine value.
// Their lengths may differ, since each is spread over 0..1 on its own.
template <size_t N, size_t M>
PairedValue InterpolatePair(float x, const float (&value)[N], const float (&display)[M])
{
    return {Interpolate(x, value), Interpolate(x, display)};
}

// NaN inputs of the formula curves are taken as 0.
float OrZero(float x)
{
    return std::isnan(x) ? 0.0f : x;
}

const float kLfoRateHz[] = {0.0125f, 0.25f, 1.0f, 4.0f, 25.0f, 50.0f};
const float kLevelGainSoftClip[] = {0.0f, 0.45f, 0.85f, 1.0f, 1.5f, 2.0f};
const float kLevelGainPlain[] = {0.0f, 0.45f, 0.85f, 1.0f, 3.0f, 6.0f};
// Both tune tables start at the centre and run outwards. The shared first entry of 1 is what makes
// the two halves join at x = 0.5.
const float kTuneUpper[] = {1.0f, 1.0293f, 1.0514631f, 1.102462f, 1.122462f, 1.1892071f};
const float kTuneLower[] = {1.0f, 0.9715319f, 0.9438743f, 0.92f, 0.89089f, 0.848964f};
const float kFineUpper[] = {1.0f, 1.0001f, 1.001f, 1.01f, 1.02f, 1.0594631f};
const float kFineLower[] = {1.0f, 0.9999f, 0.999f, 0.99f, 0.98f, 0.9438743f};
const float kGlideMs[] = {0.0f,   1.3f,   8.0f,   16.0f,  24.0f,  40.0f,
                          120.0f, 240.0f, 450.0f, 750.0f, 2000.0f};
// The three leading zeros keep the level at zero up to x = 0.2, while the display already climbs
// to 2.
const float kSustainPercent[] = {0.0f,   0.0f,   0.0f,   10.78f, 24.43f, 39.21f,
                                 54.34f, 72.43f, 93.04f, 98.0f,  100.0f};
const float kZeroToTen[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};
const float kAmpAttackMs[] = {0.52f,   0.7f,    1.1f,    2.9f,    5.4f,    12.0f,    20.0f,
                              50.0f,   96.0f,   150.0f,  272.0f,  400.0f,  688.0f,   1076.0f,
                              1600.0f, 2263.0f, 3340.0f, 5000.0f, 8000.0f, 10000.0f, 18000.0f};
const float kFilterAttackMs[] = {0.52f,   2.0f,    5.0f,    8.0f,    10.0f,    40.0f,    65.0f,
                                 150.0f,  230.0f,  500.0f,  830.0f,  1100.0f,  1500.0f,  2500.0f,
                                 3500.0f, 5000.0f, 7300.0f, 9000.0f, 12000.0f, 18000.0f, 25000.0f};
const float kAmpDecayMs[] = {0.0f,    5.0f,    10.0f,    16.0f,    40.5f,    90.0f,    135.0f,
                             250.0f,  400.0f,  900.0f,   1200.0f,  1800.0f,  2500.0f,  4600.0f,
                             6668.0f, 9162.0f, 13100.0f, 15000.0f, 18000.0f, 21000.0f, 28000.0f};
const float kFilterDecayMs[] = {0.0f,     5.0f,     10.0f,   20.0f,    50.0f,    90.0f,
                                130.0f,   350.0f,   600.0f,  1200.0f,  2100.0f,  2600.0f,
                                3600.0f,  6500.0f,  8500.0f, 12500.0f, 16500.0f, 18000.0f,
                                21000.0f, 25000.0f, 28000.0f};
const float kEnvelopeDisplayMs[] = {0.0f,     5.0f,     10.0f,   100.0f,  200.0f,   300.0f,
                                    400.0f,   500.0f,   600.0f,  700.0f,  800.0f,   900.0f,
                                    1000.0f,  2500.0f,  5000.0f, 7500.0f, 10000.0f, 12500.0f,
                                    15000.0f, 20000.0f, 25000.0f};
// Point-symmetric: entry 63 - i is the negation of entry i; no zero entry.
const float kRouteAmount[] = {-1.0f,   -0.8f,   -0.7f,   -0.6f,    -0.5f,    -0.4f,  -0.3f,
                              -0.2f,   -0.19f,  -0.18f,  -0.17f,   -0.16f,   -0.15f, -0.14f,
                              -0.13f,  -0.12f,  -0.09f,  -0.08f,   -0.07f,   -0.06f, -0.05f,
                              -0.04f,  -0.03f,  -0.02f,  -0.015f,  -0.0125f, -0.01f, -0.008f,
                              -0.006f, -0.004f, -0.002f, -0.0005f, 0.0005f,  0.002f, 0.004f,
                              0.006f,  0.008f,  0.01f,   0.0125f,  0.015f,   0.02f,  0.03f,
                              0.04f,   0.05f,   0.06f,   0.07f,    0.08f,    0.09f,  0.12f,
                              0.13f,   0.14f,   0.15f,   0.16f,    0.17f,    0.18f,  0.19f,
                              0.2f,    0.3f,    0.4f,    0.5f,     0.6f,     0.7f,   0.8f,
                              1.0f};
// The even count matters: the centre x = 0.5 falls midway between entries 31 and 32, which are
// -0.0005 and 0.0005, so they cancel to 0.
static_assert(sizeof(kRouteAmount) / sizeof(kRouteAmount[0]) == 64, "64 route amount points");

constexpr int kTempoZones = 17;
const float kTempoDivision[kTempoZones] = {-8.0f, -7.0f, -6.0f, -5.0f, -4.0f, -3.0f,
                                           -2.5f, -2.0f, 1.0f,  1.5f,  2.0f,  3.0f,
                                           4.0f,  5.0f,  6.0f,  7.0f,  8.0f};
// The reverse of kTempoDivision: entry i here equals entry 16 - i there. Both hold 1 in the middle
// zone, which contains x = 0.5.
const float kArpDivision[kTempoZones] = {8.0f,  7.0f,  6.0f,  5.0f,  4.0f,  3.0f,
                                         2.0f,  1.5f,  1.0f,  -2.0f, -2.5f, -3.0f,
                                         -4.0f, -5.0f, -6.0f, -7.0f, -8.0f};

void WriteText(char* buffer, const char* text)
{
    // A null buffer means the caller wants no text. Any other buffer must hold kTextBufferSize
    // bytes; longer text is cut and still terminated.
    if (buffer != nullptr)
        std::snprintf(buffer, kTextBufferSize, "%s", text);
}

// Truncation of values far outside the curves' range stays defined.
float LimitForTruncation(float y)
{
    if (std::isnan(y))
        return 0.0f;
    if (y > 1.0e6f)
        return 1.0e6f;
    return y < -1.0e6f ? -1.0e6f : y;
}

// One row per zone of a wave selector. The rows are filled by position, so the field order must
// match the tables below.
struct WaveZone
{
    const char* mName;
    int32_t mSaw;
    int32_t mPulse;
    int32_t mTriangle;
    int32_t mSawTriangle;  // oscillators 1 and 2 only
    int32_t mFlag;         // oscillator 3 only: inverted saw
    float mDefaultWidth;
    bool mFixedWidthText;  // saw zones show "0.50" whatever the width
};

constexpr int kWaveZones = 6;
const WaveZone kOscWaveZones[kWaveZones] = {{"triangular", 0, 0, 1, 0, 0, 0.48f, false},
                                            {"saw-triangular", 0, 0, 1, 1, 0, 0.48f, false},
                                            {"sawtooth", 1, 0, 0, 0, 0, 0.5f, true},
                                            {"square", 0, 1, 0, 0, 0, 0.48f, false},
                                            {"wide rectangular", 0, 1, 0, 0, 0, 0.29f, false},
                                            {"narrow rectangular", 0, 1, 0, 0, 0, 0.17f, false}};
const WaveZone kOsc3WaveZones[kWaveZones] = {{"triangular", 0, 0, 1, 0, 0, 0.48f, false},
                                             {"inverted saw", 1, 0, 0, 0, 1, 0.0f, true},
                                             {"sawtooth", 1, 0, 0, 0, 0, 0.0f, true},
                                             {"square", 0, 1, 0, 0, 0, 0.48f, false},
                                             {"wide rectangular", 0, 1, 0, 0, 0, 0.29f, false},
                                             {"narrow rectangular", 0, 1, 0, 0, 0, 0.17f, false}};

// Steps shared by both wave selectors once the zone's flags are set.
void ApplyWaveWidth(const WaveZone& zone, int index, float* width, EngineMessage& message,
                    char* name, char* widthText, bool resetAllowed, float previousWave)
{
    // The width is replaced only when the wave has moved into this zone from another one, so a
    // width edited within the zone survives. For zone 3 (0.5 up to 0.667), a previous wave of 0.4
    // resets the width to 0.48, while 0.6 leaves it alone.
    if (resetAllowed && width != nullptr)
    {
        const float lower = static_cast<float>(index) / static_cast<float>(kWaveZones);
        const float upper = static_cast<float>(index + 1) / static_cast<float>(kWaveZones);
        // The last zone has no upper limit here because Zone also assigns values of 1 and above to
        // it.
        const bool outside =
            previousWave < lower || (index != kWaveZones - 1 && previousWave >= upper);
        if (outside)
            *width = zone.mDefaultWidth;
    }
    // Must follow the reset so that the message and the text below carry the new default. Without
    // a width pointer the message gets 0.
    message.mPulseWidth = width != nullptr ? *width : 0.0f;
    if (widthText != nullptr)
    {
        if (zone.mFixedWidthText)
            WriteText(widthText, "0.50");
        else
            std::snprintf(widthText, kTextBufferSize, "%.2f ",
                          static_cast<double>(message.mPulseWidth));
    }
    WriteText(name, zone.mName);
}

}  // namespace

float InterpolateTable(float x, const float* table, int pointCount)
{
    const int last = pointCount - 1;
    if (x >= 1.0f)
        return table[last];
    // Written as a negation so that NaN, which fails every comparison, leaves here instead of
    // reaching the integer conversion.
    if (!(x >= 0.0f))
        return table[0];
    // For the six LFO rates, x = 0.5 gives p = 2.5, so i = 2 and f = 0.5: halfway between 1 and 4,
    // or 2.5 Hz.
    const float p = x * static_cast<float>(last);
    const int i = static_cast<int>(p);
    // Keeps table[i + 1] inside the table. It also serves a table of one point, where last and p
    // are both 0; pointCount must be at least 1.
    if (i >= last)
        return table[last];
    const float f = p - static_cast<float>(i);
    return (1.0f - f) * table[i] + f * table[i + 1];
}

float LevelGain(float x, float softClip)
{
    // The two tables agree up to x = 0.6, where the gain is 1, and part above it: x = 0.8 gives
    // 1.5 with soft clipping and 3 without.
    return softClip >= 0.5f ? Interpolate(x, kLevelGainSoftClip) : Interpolate(x, kLevelGainPlain);
}

// Each half of the range is stretched to 0..1 and measured away from the centre. x = 0.75 becomes
// 0.5, midway between 1.0514631 and 1.102462, about 1.077. NaN takes the lower branch and gives
// the neutral ratio 1.
float TuneRatio(float x)
{
    if (x >= 0.5f)
        return Interpolate(2.0f * (x - 0.5f), kTuneUpper);
    return Interpolate(2.0f * (0.5f - x), kTuneLower);
}

// Same folding as TuneRatio, with tables that move very little near the centre: x = 0.6 gives
// about 1.0001, while x = 0.9 gives about 1.02.
float FineTuneRatio(float x)
{
    if (x >= 0.5f)
        return Interpolate(2.0f * (x - 0.5f), kFineUpper);
    return Interpolate(2.0f * (0.5f - x), kFineLower);
}

float LfoRate(float x)
{
    return Interpolate(x, kLfoRateHz);
}

float RouteAmount(float x)
{
    return Interpolate(x, kRouteAmount);
}

// Four straight segments that meet at about 0.1, 0.2 and 1 Hz, so changing one segment's constants
// needs matching changes in its neighbours to avoid a jump. x is not clamped; values above 1
// continue along the last segment.
float ChorusRate(float x)
{
    x = OrZero(x);
    if (x < 0.01f)
        return 9.99999f * x + 1e-7f;
    if (x < 0.1f)
        return 1.1111112f * x + 0.08888889f;
    if (x < 0.3f)
        return 3.9999998f * x - 0.19999999f;
    return 5.714286f * x - 0.7142858f;
}

// The segments meet at about 100, 500 and 2000 ms, and the last reaches 5000 at x = 1. As in
// ChorusRate, x is not clamped.
float DelayTime(float x)
{
    x = OrZero(x);
    if (x < 0.1f)
        return 998.0f * x + 0.2f;
    if (x < 0.5f)
        return 1000.0f * x - 1.8626451e-6f;
    if (x < 0.8f)
        return 5000.0f * x - 1999.9999f;
    return 15000.001f * x - 10000.001f;
}

float CutoffHz(float x)
{
    const float c = TarnixEngine::ClampUnit(x);
    // Exponential in c, with the offset subtracted to land on the end points: c = 0 gives 50.09 -
    // 10.09 = 40, c = 0.5 about 991 and c = 1 about 20000.
    return 50.093544f * std::pow(19.986359f, 2.0f * c) - 10.093544f;
}

PairedValue GlideTime(float x)
{
    return InterpolatePair(x, kGlideMs, kZeroToTen);
}

PairedValue SustainLevel(float x)
{
    PairedValue result = InterpolatePair(x, kSustainPercent, kZeroToTen);
    // The table is in percent and the engine value is a fraction. At x = 0.25 the table gives
    // 5.39, so mValue is 0.0539 and mDisplay stays 2.5.
    result.mValue *= 0.01f;
    return result;
}

PairedValue AmpAttackTime(float x)
{
    return InterpolatePair(x, kAmpAttackMs, kEnvelopeDisplayMs);
}

PairedValue FilterAttackTime(float x)
{
    return InterpolatePair(x, kFilterAttackMs, kEnvelopeDisplayMs);
}

PairedValue AmpDecayTime(float x)
{
    return InterpolatePair(x, kAmpDecayMs, kEnvelopeDisplayMs);
}

PairedValue FilterDecayTime(float x)
{
    return InterpolatePair(x, kFilterDecayMs, kEnvelopeDisplayMs);
}

float TempoDivision(float x)
{
    return kTempoDivision[StepRules::Zone(x, kTempoZones)];
}

float ArpDivision(float x)
{
    return kArpDivision[StepRules::Zone(x, kTempoZones)];
}

int SemitoneOffset(float x)
{
    // The half added or subtracted turns truncation toward zero into rounding. x = 0.6 gives 2.9
    // and so 2; x = 0.4 gives -2.9 and so -2.
    const float y = x >= 0.5f ? 24.0f * x - 11.5f : 24.0f * x - 12.5f;
    return static_cast<int>(LimitForTruncation(y));
}

int WideSemitoneOffset(float x)
{
    // Four times the span of SemitoneOffset, rounded alike: x = 0.6 gives 10.1 and so 10.
    const float y = x >= 0.5f ? 96.0f * x - 47.5f : 96.0f * x - 48.5f;
    return static_cast<int>(LimitForTruncation(y));
}

void OscRange(float range, float coarse, EngineMessage& message, char* name)
{
    static const char* const kNames[] = {"Low", "32'", "16'", "8'", "4'", "2'"};
    const int zone = StepRules::Sixths(range);
    message.mFlag = 0;
    message.mSemitones = SemitoneOffset(coarse);
    message.mRange = zone;
    WriteText(name, kNames[zone]);
}

void Osc3Range(float range, float coarse, EngineMessage& message, char* name)
{
    static const char* const kNames[] = {"LowMono", "Low", "32'", "16'", "8'", "4'", "2'"};
    const int zone = StepRules::Sevenths(range);
    // The two low zones share range 0 and the others move down by one, so a given footage has the
    // same mRange here as in OscRange. Only mFlag tells LowMono from Low.
    message.mRange = zone < 2 ? 0 : zone - 1;
    message.mFlag = zone == 0 ? 1 : 0;
    // The same coarse value reaches further in the low zones: 0.75 gives 24 semitones there and 6
    // in the footage zones.
    message.mSemitones = zone < 2 ? WideSemitoneOffset(coarse) : SemitoneOffset(coarse);
    WriteText(name, kNames[zone]);
}

void OscWave(float wave, float* width, EngineMessage& message, char* name, char* widthText,
             bool resetAllowed, float previousWave)
{
    message.mWaveSawTriangle = 0;
    const int index = StepRules::Sixths(wave);
    const WaveZone& zone = kOscWaveZones[index];
    message.mWaveSaw = zone.mSaw;
    message.mWavePulse = zone.mPulse;
    message.mWaveTriangle = zone.mTriangle;
    // Only this selector sets mWaveSawTriangle; Osc3Wave leaves that field as the caller had it.
    message.mWaveSawTriangle = zone.mSawTriangle;
    ApplyWaveWidth(zone, index, width, message, name, widthText, resetAllowed, previousWave);
}

void Osc3Wave(float wave, float* width, EngineMessage& message, char* name, char* widthText,
              bool resetAllowed, float previousWave)
{
    const int index = StepRules::Sixths(wave);
    const WaveZone& zone = kOsc3WaveZones[index];
    message.mWaveSaw = zone.mSaw;
    message.mWavePulse = zone.mPulse;
    message.mWaveTriangle = zone.mTriangle;
    // Osc3Range writes this same field with another meaning, so if both fill one message, the
    // later call decides its value.
    message.mFlag = zone.mFlag;
    ApplyWaveWidth(zone, index, width, message, name, widthText, resetAllowed, previousWave);
}

void LfoWave(float x, EngineMessage& message, char* name)
{
    // Codes and names are matched by zone and must be reordered together. x = 0.5 lies in zone 3,
    // giving code 65 and "square".
    static const int32_t kCodes[] = {64, 67, 66, 65, 69, 70, 68};
    static const char* const kNames[] = {"sine",  "saw down", "saw up",  "square",
                                         "noise", "randS&H",  "triangle"};
    const int zone = StepRules::Sevenths(x);
    message.mType = kCodes[zone];
    WriteText(name, kNames[zone]);
}

}  // namespace ValueCurves
}  // namespace Processor
}  // namespace Meridane
