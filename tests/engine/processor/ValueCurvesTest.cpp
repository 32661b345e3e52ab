/*
 * Checks how a knob position between 0 and 1 turns into engine values, step numbers and names,
 * mostly through tables of inputs and expected results. StepRules fixes the edge rule the
 * selectors also show: a bound k/n belongs to step k, not to the step under it. The curve tests
 * look at end points, interior points and symmetry, and split a PairedValue into its engine half
 * and its display half. The selector tests hand over an EngineMessage, optional text buffers and,
 * for waves, the stored width, then check what was written to them. The tests share no changing
 * state.
 */
#include "engine/processor/ValueCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

using namespace Meridane::Processor;
using TarnixEngine::EngineMessage;

namespace {

// NaN fails every ordered comparison, so a clamp made of plain comparisons can let it through. The
// tests fix the result it gives.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The largest float below v.
float Below(float v)
{
    // Stepping toward -1 gives the next lower float for a v above -1; the callers pass bounds
    // between 0 and 1. Testing b and Below(b) together shows on which side the bound falls.
    return std::nextafter(v, -1.0f);
}

}  // namespace

TEST(StepRules, BoundariesBelongToTheUpperStep)
{
    EXPECT_TRUE(StepRules::IsOn(0.5f));
    EXPECT_FALSE(StepRules::IsOn(Below(0.5f)));
    EXPECT_FALSE(StepRules::IsOn(kNaN));

    struct Case
    {
        int zones;
        int k;  // boundary k/zones
    };
    // None of these fractions has an exact binary form, so the quotient is rounded. Zone must
    // still give k there: 1/3 in three steps gives 1, and the float just under it gives 0.
    const Case cases[] = {{3, 1}, {3, 2}, {5, 1}, {5, 4},  {6, 1},
                          {6, 5}, {7, 1}, {7, 6}, {17, 8}, {17, 16}};
    for (const Case& c : cases)
    {
        const float bound = static_cast<float>(c.k) / static_cast<float>(c.zones);
        EXPECT_EQ(c.k, StepRules::Zone(bound, c.zones)) << c.k << "/" << c.zones;
        EXPECT_EQ(c.k - 1, StepRules::Zone(Below(bound), c.zones)) << c.k << "/" << c.zones;
        const double exact = static_cast<double>(c.k) / c.zones;
        EXPECT_EQ(c.k, StepRules::ZoneDouble(exact, c.zones)) << c.k << "/" << c.zones;
        // The neighbour is taken in double, since one float step lower would lie much further from
        // the bound and miss the edge.
        EXPECT_EQ(c.k - 1, StepRules::ZoneDouble(std::nextafter(exact, 0.0), c.zones));
    }
    // The single-precision 5/6 lies below the exact one: the two rules part there.
    EXPECT_EQ(5, StepRules::Zone(5.0f / 6.0f, 6));
    EXPECT_EQ(4, StepRules::ZoneDouble(5.0f / 6.0f, 6));
    // Input outside 0..1 goes to the nearest end step. At 1.0 the product is 6, one past the last
    // index, so the result is held at 5.
    EXPECT_EQ(0, StepRules::Zone(-3.0f, 6));
    EXPECT_EQ(0, StepRules::Zone(kNaN, 6));
    EXPECT_EQ(5, StepRules::Zone(1.0f, 6));
    EXPECT_EQ(5, StepRules::Zone(40.0f, 6));

    // Choices are truncated toward zero; what cannot be truncated is no choice.
    EXPECT_EQ(2, StepRules::Choice(2.99f));
    EXPECT_EQ(32, StepRules::Choice(32.0f));
    // Flooring would give -1 here and -4 for -3.7. A result of 0 therefore covers small negative
    // input too.
    EXPECT_EQ(0, StepRules::Choice(-0.5f));
    EXPECT_EQ(-3, StepRules::Choice(-3.7f));
    EXPECT_EQ(-1, StepRules::Choice(kNaN));
    EXPECT_EQ(-1, StepRules::Choice(1e20f));
}

TEST(ValueCurves, TableCurvesHoldTheirEndsAndGuardBadInput)
{
    struct Case
    {
        const char* name;
        std::function<float(float)> curve;
        float first, last;
    };
    using ValueCurves::PairedValue;
    // Adapts a curve returning a PairedValue to a plain float function. The pointer is captured by
    // value, so the returned lambda stays valid after this call.
    auto value = [](PairedValue (*curve)(float)) {
        return [curve](float x) { return curve(x).mValue; };
    };
    auto display = [](PairedValue (*curve)(float)) {
        return [curve](float x) { return curve(x).mDisplay; };
    };
    // The second argument of LevelGain acts as a switch at 0.5, choosing between tables that end
    // at 2 and at 6. The halves of a pair can end differently: AmpDecayTime(1.0) gives the engine
    // 28000 but displays 25000.
    const Case cases[] = {
        {"LfoRate", ValueCurves::LfoRate, 0.0125f, 50.0f},
        {"LevelGain on", [](float x) { return ValueCurves::LevelGain(x, 0.5f); }, 0.0f, 2.0f},
        {"LevelGain off", [](float x) { return ValueCurves::LevelGain(x, 0.49f); }, 0.0f, 6.0f},
        {"RouteAmount", ValueCurves::RouteAmount, -1.0f, 1.0f},
        {"Glide ms", value(ValueCurves::GlideTime), 0.0f, 2000.0f},
        {"Glide display", display(ValueCurves::GlideTime), 0.0f, 10.0f},
        {"Sustain", value(ValueCurves::SustainLevel), 0.0f, 1.0f},
        {"Sustain display", display(ValueCurves::SustainLevel), 0.0f, 10.0f},
        {"AmpAttack", value(ValueCurves::AmpAttackTime), 0.52f, 18000.0f},
        {"FilterAttack", value(ValueCurves::FilterAttackTime), 0.52f, 25000.0f},
        {"AmpDecay", value(ValueCurves::AmpDecayTime), 0.0f, 28000.0f},
        {"FilterDecay", value(ValueCurves::FilterDecayTime), 0.0f, 28000.0f},
        {"Envelope display", display(ValueCurves::AmpDecayTime), 0.0f, 25000.0f},
        {"Filter envelope display", display(ValueCurves::FilterAttackTime), 0.0f, 25000.0f},
    };
    for (const Case& c : cases)
    {
        // The comparison is exact, so a curve must return its end entry itself, not an
        // interpolated value a rounding step away. NaN and negative input give the first entry.
        EXPECT_EQ(c.first, c.curve(0.0f)) << c.name;
        EXPECT_EQ(c.last, c.curve(1.0f)) << c.name;
        EXPECT_EQ(c.first, c.curve(-0.5f)) << c.name;
        EXPECT_EQ(c.first, c.curve(kNaN)) << c.name;
        EXPECT_EQ(c.last, c.curve(3.0f)) << c.name;
    }
}

TEST(ValueCurves, SpotValues)
{
    struct Case
    {
        const char* name;
        float got, expected;
    };
    const Case cases[] = {
        {"LfoRate(0.5)", ValueCurves::LfoRate(0.5f), 2.5f},
        {"LevelGain(0.5, on)", ValueCurves::LevelGain(0.5f, 1.0f), 0.925f},
        {"LevelGain(0.6, off)", ValueCurves::LevelGain(0.6f, 0.0f), 1.0f},
        {"RouteAmount(0.5)", ValueCurves::RouteAmount(0.5f), 0.0f},
        {"RouteAmount(1/63)", ValueCurves::RouteAmount(1.0f / 63.0f), -0.8f},
        {"RouteAmount(62/63)", ValueCurves::RouteAmount(62.0f / 63.0f), 0.8f},
        {"RouteAmount(0.75)", ValueCurves::RouteAmount(0.75f), 0.0975f},
        {"TuneRatio(0)", ValueCurves::TuneRatio(0.0f), 0.848964f},
        {"TuneRatio(0.5)", ValueCurves::TuneRatio(0.5f), 1.0f},
        {"TuneRatio(1)", ValueCurves::TuneRatio(1.0f), 1.1892071f},
        {"TuneRatio(0.6)", ValueCurves::TuneRatio(0.6f), 1.0293f},
        {"FineTuneRatio(0)", ValueCurves::FineTuneRatio(0.0f), 0.9438743f},
        {"FineTuneRatio(0.5)", ValueCurves::FineTuneRatio(0.5f), 1.0f},
        {"FineTuneRatio(1)", ValueCurves::FineTuneRatio(1.0f), 1.0594631f},
        {"ChorusRate(0)", ValueCurves::ChorusRate(0.0f), 1e-7f},
        {"ChorusRate(0.01)", ValueCurves::ChorusRate(0.01f), 0.1f},
        {"ChorusRate(0.1)", ValueCurves::ChorusRate(0.1f), 0.2f},
        {"ChorusRate(0.3)", ValueCurves::ChorusRate(0.3f), 1.0f},
        {"ChorusRate(1)", ValueCurves::ChorusRate(1.0f), 5.0f},
        {"DelayTime(0)", ValueCurves::DelayTime(0.0f), 0.2f},
        {"DelayTime(0.1)", ValueCurves::DelayTime(0.1f), 100.0f},
        {"DelayTime(0.5)", ValueCurves::DelayTime(0.5f), 500.0f},
        {"DelayTime(0.8)", ValueCurves::DelayTime(0.8f), 2000.0f},
        {"DelayTime(1)", ValueCurves::DelayTime(1.0f), 5000.0f},
        {"CutoffHz(0)", ValueCurves::CutoffHz(0.0f), 40.0f},
        {"CutoffHz(0.5)", ValueCurves::CutoffHz(0.5f), 991.094f},
        {"CutoffHz(1)", ValueCurves::CutoffHz(1.0f), 20000.0f},
        {"CutoffHz(-3)", ValueCurves::CutoffHz(-3.0f), 40.0f},
        {"CutoffHz(7)", ValueCurves::CutoffHz(7.0f), 20000.0f},
        {"Glide(0.5)", ValueCurves::GlideTime(0.5f).mValue, 40.0f},
        {"Sustain(0.3)", ValueCurves::SustainLevel(0.3f).mValue, 0.1078f},
        {"Sustain display(0.3)", ValueCurves::SustainLevel(0.3f).mDisplay, 3.0f},
        {"AmpDecay display(0.95)", ValueCurves::AmpDecayTime(0.95f).mDisplay, 20000.0f},
        {"FilterAttack(0.025)", ValueCurves::FilterAttackTime(0.025f).mValue, 1.26f},
    };
    // The tolerance scales with the expected value, about 0.04 at 20000. The added 1e-9 keeps it
    // above zero for RouteAmount(0.5), where the relative part vanishes.
    for (const Case& c : cases)
        EXPECT_NEAR(c.expected, c.got, std::fabs(c.expected) * 2e-6f + 1e-9f) << c.name;

    // The route amount table is point-symmetric about 0.5.
    for (float x : {0.0f, 0.1f, 0.25f, 0.4f, 0.49f})
        EXPECT_NEAR(-ValueCurves::RouteAmount(x), ValueCurves::RouteAmount(1.0f - x), 1e-6f) << x;
}

TEST(ValueCurves, TempoAndArpeggiatorDivisionsBySeventeenths)
{
    // Entry k belongs to the step from k/17 up to (k+1)/17. Negative entries divide the tempo and
    // positive ones multiply it; step 8 is the plain tempo.
    const float tempo[17] = {-8, -7, -6, -5, -4, -3, -2.5f, -2, 1, 1.5f, 2, 3, 4, 5, 6, 7, 8};
    // This is the tempo row read backwards: arp[k] equals tempo[16 - k], so arp[6] is tempo[10],
    // which is 2.
    const float arp[17] = {8, 7, 6, 5, 4, 3, 2, 1.5f, 1, -2, -2.5f, -3, -4, -5, -6, -7, -8};
    for (int k = 0; k < 17; ++k)
    {
        const float bound = static_cast<float>(k) / 17.0f;
        EXPECT_EQ(tempo[k], ValueCurves::TempoDivision(bound)) << k;
        EXPECT_EQ(arp[k], ValueCurves::ArpDivision(bound)) << k;
        if (k > 0)
        {
            EXPECT_EQ(tempo[k - 1], ValueCurves::TempoDivision(Below(bound))) << k;
        }
    }
    // 0.5 * 17 = 8.5, so the middle position falls inside step 8. At 1.0 the product is 17, past
    // the last index, and the last step is used.
    EXPECT_EQ(1.0f, ValueCurves::TempoDivision(0.5f));
    EXPECT_EQ(-8.0f, ValueCurves::TempoDivision(-1.0f));
    EXPECT_EQ(8.0f, ValueCurves::TempoDivision(1.0f));
    EXPECT_EQ(8.0f, ValueCurves::ArpDivision(0.0f));
    EXPECT_EQ(-8.0f, ValueCurves::ArpDivision(1.0f));
}

TEST(ValueCurves, SemitoneOffsetsRoundHalvesAwayFromZero)
{
    struct Case
    {
        float x;
        int normal, wide;
    };
    // The offsets follow (x - 0.5) * 24, or * 96 for the wide range. 0.5625 and 0.4375 are exact
    // in binary, so the normal offset is a true 1.5 or -1.5 and rounds to 2 or -2. At 0.48 the
    // offsets are -0.48 and -1.92, hence 0 and -2.
    const Case cases[] = {{0.0f, -12, -48}, {0.25f, -6, -24}, {0.48f, 0, -2},  {0.5f, 0, 0},
                          {0.52f, 0, 2},    {1.0f, 12, 48},   {0.5625f, 2, 6}, {0.4375f, -2, -6}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.normal, ValueCurves::SemitoneOffset(c.x)) << c.x;
        EXPECT_EQ(c.wide, ValueCurves::WideSemitoneOffset(c.x)) << c.x;
    }
    EXPECT_EQ(0, ValueCurves::SemitoneOffset(kNaN));
}

TEST(ValueCurves, RangeSelectors)
{
    struct Case
    {
        bool osc3;
        float range, coarse;
        int mRange, mFlag, mSemitones;
        const char* name;
    };
    // Oscillators 1 and 2 split the knob into sixths, oscillator 3 into sevenths. Its extra first
    // step, LowMono, shares range 0 with Low and differs by mFlag 1. From step 2 up its range is
    // the step minus one: 0.6 * 7 = 4.2 is step 4, range 3. In its two low steps the coarse knob
    // reaches 48 semitones instead of 12.
    const Case cases[] = {
        {false, 0.0f, 0.5f, 0, 0, 0, "Low"},        {false, 1.0f / 6.0f, 1.0f, 1, 0, 12, "32'"},
        {false, 0.4f, 0.0f, 2, 0, -12, "16'"},      {false, 0.5f, 0.5f, 3, 0, 0, "8'"},
        {false, 0.7f, 0.5f, 4, 0, 0, "4'"},         {false, 1.0f, 0.5f, 5, 0, 0, "2'"},
        {true, 0.0f, 1.0f, 0, 1, 48, "LowMono"},    {true, 0.2f, 0.0f, 0, 0, -48, "Low"},
        {true, 2.0f / 7.0f, 1.0f, 1, 0, 12, "32'"}, {true, 0.5f, 0.5f, 2, 0, 0, "16'"},
        {true, 0.6f, 0.5f, 3, 0, 0, "8'"},          {true, 0.8f, 0.5f, 4, 0, 0, "4'"},
        {true, 1.0f, 0.5f, 5, 0, 0, "2'"},
    };
    for (const Case& c : cases)
    {
        EngineMessage message;
        // Seeded with a value neither selector produces, so a missing write to mFlag would show.
        message.mFlag = 7;
        char name[ValueCurves::kTextBufferSize] = {};
        if (c.osc3)
            ValueCurves::Osc3Range(c.range, c.coarse, message, name);
        else
            ValueCurves::OscRange(c.range, c.coarse, message, name);
        EXPECT_EQ(c.mRange, message.mRange) << c.range;
        EXPECT_EQ(c.mFlag, message.mFlag) << c.range;
        EXPECT_EQ(c.mSemitones, message.mSemitones) << c.range;
        EXPECT_STREQ(c.name, name);
    }
    EngineMessage message;
    ValueCurves::OscRange(0.9f, 0.5f, message, nullptr);  // the name is optional
    EXPECT_EQ(5, message.mRange);
}

TEST(ValueCurves, WaveSelectorsSetFlagsNamesAndWidthTexts)
{
    struct Case
    {
        bool osc3;
        float wave;
        int saw, pulse, triangle, sawTriangle, flag;
        const char* name;
        const char* widthText;  // with a stored width of 0.3
    };
    // The knob is cut into sixths: 0.4 * 6 = 2.4 is step 2, sawtooth. Square, wide and narrow
    // rectangular set the same flags and differ here by name; for oscillator 3, mFlag separates
    // inverted saw from sawtooth. Saw waves show 0.50 whatever width is stored.
    const Case cases[] = {
        {false, 0.0f, 0, 0, 1, 0, 7, "triangular", "0.30 "},
        {false, 0.3f, 0, 0, 1, 1, 7, "saw-triangular", "0.30 "},
        {false, 0.4f, 1, 0, 0, 0, 7, "sawtooth", "0.50"},
        {false, 0.55f, 0, 1, 0, 0, 7, "square", "0.30 "},
        {false, 0.7f, 0, 1, 0, 0, 7, "wide rectangular", "0.30 "},
        {false, 1.0f, 0, 1, 0, 0, 7, "narrow rectangular", "0.30 "},
        {true, 0.1f, 0, 0, 1, 9, 0, "triangular", "0.30 "},
        {true, 0.2f, 1, 0, 0, 9, 1, "inverted saw", "0.50"},
        {true, 0.4f, 1, 0, 0, 9, 0, "sawtooth", "0.50"},
        {true, 0.6f, 0, 1, 0, 9, 0, "square", "0.30 "},
        {true, 0.75f, 0, 1, 0, 9, 0, "wide rectangular", "0.30 "},
        {true, 0.9f, 0, 1, 0, 9, 0, "narrow rectangular", "0.30 "},
    };
    for (const Case& c : cases)
    {
        EngineMessage message;
        message.mWaveSawTriangle = 9;  // oscillator 3 leaves it alone
        message.mFlag = 7;             // oscillators 1 and 2 leave it alone
        float width = 0.3f;
        char name[ValueCurves::kTextBufferSize] = {};
        char widthText[ValueCurves::kTextBufferSize] = {};
        if (c.osc3)
            ValueCurves::Osc3Wave(c.wave, &width, message, name, widthText, false, 0.0f);
        else
            ValueCurves::OscWave(c.wave, &width, message, name, widthText, false, 0.0f);
        EXPECT_EQ(c.saw, message.mWaveSaw) << c.name;
        EXPECT_EQ(c.pulse, message.mWavePulse) << c.name;
        EXPECT_EQ(c.triangle, message.mWaveTriangle) << c.name;
        EXPECT_EQ(c.sawTriangle, message.mWaveSawTriangle) << c.name;
        EXPECT_EQ(c.flag, message.mFlag) << c.name;
        EXPECT_STREQ(c.name, name);
        EXPECT_STREQ(c.widthText, widthText) << c.name;
        EXPECT_EQ(0.3f, width) << "no reset without permission";
        EXPECT_EQ(0.3f, message.mPulseWidth) << c.name;
    }
}

TEST(ValueCurves, WaveSelectorsResetTheWidthOnlyWhenLeavingTheZone)
{
    struct Case
    {
        bool osc3;
        float previous, wave;
        bool allowed;
        float width;  // after the call, from 0.3
    };
    // A reset needs permission and a previous position outside the zone being entered. 0.3 * 6 =
    // 1.8 is step 1 and 0.45 * 6 = 2.7 is step 2, so the first row resets; 0.55 and 0.6 share step
    // 3 and keep 0.3. The new width depends on the zone and the oscillator: entering sawtooth
    // gives 0.5 for oscillators 1 and 2 but 0.0 for oscillator 3.
    const Case cases[] = {
        {false, 0.3f, 0.45f, true, 0.5f},    // into the saw zone
        {false, 0.45f, 0.4f, true, 0.3f},    // same zone
        {false, 0.55f, 0.1f, true, 0.48f},   // square to triangular
        {false, 0.55f, 0.1f, false, 0.3f},   // no permission
        {false, 0.55f, 0.6f, true, 0.3f},    // within the square zone
        {false, 0.8f, 0.9f, true, 0.17f},    // into the last zone from below
        {false, 1.5f, 0.9f, true, 0.3f},     // the last zone has no upper bound
        {false, -0.1f, 0.05f, true, 0.48f},  // below the first zone
        {true, 0.05f, 0.2f, true, 0.0f},     // inverted saw
        {true, 0.2f, 0.4f, true, 0.0f},      // sawtooth of oscillator 3
        {true, 0.4f, 0.75f, true, 0.29f},
    };
    for (const Case& c : cases)
    {
        EngineMessage message;
        // No reset in the table produces 0.3, so an unchanged width can be told from a reset one.
        // The calls below also show that both text buffers may be null.
        float width = 0.3f;
        if (c.osc3)
            ValueCurves::Osc3Wave(c.wave, &width, message, nullptr, nullptr, c.allowed, c.previous);
        else
            ValueCurves::OscWave(c.wave, &width, message, nullptr, nullptr, c.allowed, c.previous);
        EXPECT_FLOAT_EQ(c.width, width) << c.previous << " -> " << c.wave;
        // The message must carry the width as it stands after a reset, or engine and caller would
        // hold different widths.
        EXPECT_EQ(width, message.mPulseWidth);
    }
}

TEST(ValueCurves, LfoWaveBySevenths)
{
    // The codes do not follow knob order, so a step cannot be turned into a code by adding an
    // offset: step 3 is 65, step 6 is 68.
    const int codes[7] = {64, 67, 66, 65, 69, 70, 68};
    const char* const names[7] = {"sine",  "saw down", "saw up",  "square",
                                  "noise", "randS&H",  "triangle"};
    for (int k = 0; k < 7; ++k)
    {
        EngineMessage message;
        char name[ValueCurves::kTextBufferSize] = {};
        ValueCurves::LfoWave(static_cast<float>(k) / 7.0f, message, name);
        EXPECT_EQ(codes[k], message.mType) << k;
        EXPECT_STREQ(names[k], name);
    }
    EngineMessage message;
    char name[ValueCurves::kTextBufferSize] = {};
    // 0.2 * 7 = 1.4 is step 1. The buffer is reused by the next call, whose shorter name must
    // bring its own terminator or the tail of "saw down" would remain.
    ValueCurves::LfoWave(0.2f, message, name);
    EXPECT_EQ(67, message.mType);
    ValueCurves::LfoWave(-1.0f, message, name);  // an unset LFO_WAVE_EXT reads as the first wave
    EXPECT_STREQ("sine", name);
}
