/*
 * Turns one stored parameter value into the short text shown for it. UpdateParamValueText clears
 * the buffer, reads the value through the descriptor map, and then tries the on/off list and three
 * families of ids in turn until one claims the id. The families take their numbers from
 * ValueCurves and StepRules, and some also read neighbouring fields of the program record, such as
 * a sync switch, so a text can depend on more than its own parameter. The vocal filter's texts
 * come from the IFormantReadout instead of the value read. The object holds references only and
 * keeps no state between calls.
 */
#include "engine/processor/ValueTexts.h"

#include "engine/processor/EngineParamIds.h"
#include "engine/processor/ValueCurves.h"
#include "engine/types/EngineTypes.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Meridane {
namespace Processor {

namespace {

using namespace ParamIds;

// Needs a buffer of at least kTextSize bytes, because that size is assumed and not passed in. A
// longer text is cut and still ends in a zero. The attribute lets the compiler check the arguments
// against the format string.
__attribute__((format(printf, 2, 3))) void Print(char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, ValueTexts::kTextSize, format, args);
    va_end(args);
}

// Makes the widening to double that a variadic call performs anyway explicit. Arithmetic written
// inside the parentheses is still done in float and widened afterwards.
double D(float v)
{
    return static_cast<double>(v);
}

const char* OnOff(float v)
{
    return v != 0.0f ? "On" : "Off";
}

const char* OnOff(int v)
{
    return v != 0 ? "On" : "Off";
}

// The step texts compare with double-precision bounds, except MODE_LEGATO.
const char* FifthsText(float v, const char* const (&texts)[5])
{
    // The zone is used as an index without a check, so it has to lie in 0..4; the array reference
    // in the signature makes a table of another length fail to compile.
    return texts[StepRules::ZoneDouble(D(v), 5)];
}

const char* ThirdsText(float v, const char* const (&texts)[3])
{
    return texts[StepRules::ZoneDouble(D(v), 3)];
}

// Semitones shown for the pitch-bend range; the value is kept far from the long range.
long PitchBendSemitones(float v)
{
    // Adding 0.5 before the cast rounds a non-negative value to the nearest semitone: v = 1 gives
    // 12.5 and then 12, v = 0.17 gives 2.54 and then 2.
    const float y = 12.0f * v + 0.5f;
    // Written as a negated range test so that NaN also ends up here. Converting NaN or a value
    // outside long's range is undefined, and 1.0e9 still fits a 32-bit long.
    if (!(y > -1.0e9f && y < 1.0e9f))
        return 0;
    return static_cast<long>(y);
}

void FormatLevelText(float v, char* text)
{
    // Zero, negative values and NaN take the fixed text and so never reach the logarithm.
    // Otherwise the gain is shown as 20 x log10: a gain of 0.5 reads -6.02 dB.
    if (v > 0.0f)
        Print(text, "%.2f dB", D(20.0f * std::log10(ValueCurves::LevelGain(v, 0.0f))));
    else
        Print(text, "%s", "-200 dB");
}

// These ids are tested before the families, so an id added here never reaches a case label further
// down. ON_FORMANT_FILTER and FORMANT_LFO_ON are left out because their state comes from mFormant,
// and ON_EXT and ON_ROSE because they have words of their own.
bool IsOnOffParameter(int id)
{
    switch (id)
    {
    case ON_GLIDE:
    case ON_RELEASE:
    case PEDAL_GLIDE:
    case PEDAL_RELEASE:
    case ON_A440:
    case ARP_SYNC:
    case ARP_PLAY:
    case ON_CHORUS:
    case ON_DELAI:
    case SYNC_DELAI:
    case PITCH_BEND_ACTIF:
    case TRAPPE_MODUL:
    case KEYB_OSC3:
    case MODUL_OSC:
    case SYNCHRO_OSC1:
    case ON_OSC1:
    case ON_OSC2:
    case ON_OSC3:
    case ON_NOISE:
    case MODUL_FILTRE:
    case KEYB_FOLLOW1_ON:
    case KEYB_FOLLOW2_ON:
    case POLY_ON:
    case UNISSON_ON:
    case SOFT_DIST:
    case LFO_SYNC:
    case KEYB_OSC2:
    case ON_MOTION_RECORDER:
    case COURBE1_LOOP:
    case COURBE2_LOOP:
    case COURBE3_LOOP:
    case COURBE4_LOOP:
        return true;
    default:
        return false;
    }
}

}  // namespace

int StoredFormantReadout::GetFormantOn() const
{
    return StepRules::Choice(mProgram.mOnFormantFilter);
}

float StoredFormantReadout::GetFormantMix() const
{
    return TarnixEngine::ClampUnit(mProgram.mFormantDryWet);
}

float StoredFormantReadout::GetFormantResonance() const
{
    // Runs against the stored value: 0 gives 5.05, 0.5 gives 2.55 and 1 gives 0.05. The clamp
    // keeps the result within those ends, so it never reaches zero.
    return (1.0f - TarnixEngine::ClampUnit(mProgram.mFormantQ)) * 5.0f + 0.05f;
}

float StoredFormantReadout::GetFormantLfoRate() const
{
    return mProgram.mFormantLfoRate;
}

int StoredFormantReadout::GetFormantLfoOn() const
{
    // Exactly 0.5 counts as off.
    return mProgram.mFormantLfoOn > 0.5f ? 1 : 0;
}

ValueTexts::ValueTexts(const ProgramRecord& program, const ParamDescriptorMap& params,
                       const IFormantReadout& formant)
    : mProgram(program), mParams(params), mFormant(formant)
{
}

const char* ValueTexts::GetQuantizeText(int steps)
{
    static const char* const kTexts[] = {"Off", "/16", "/12", "/8", "/6", "/4", "/3", "/2"};
    // The range check keeps a step count outside the table from being used as an index.
    return steps >= 0 && steps <= 7 ? kTexts[steps] : "";
}

void ValueTexts::FormatDivisionText(float division, char* text)
{
    // The sign carries the direction: 2 gives "Tempo*2.0" and -4 gives "Tempo/4.0", with the minus
    // removed for display. Only an exact 1 drops the factor.
    if (division == 1.0f)
        Print(text, "%s", "Tempo");
    else if (division >= 0.0f)
        Print(text, "Tempo*%.1f", D(division));
    else
        Print(text, "Tempo/%.1f", D(-division));
}

// Builds the coarse and fine parts separately and joins them. wideCoarse selects which of the two
// semitone curves reads the coarse value, so the same stored number can stand for different
// intervals.
void ValueTexts::FormatTuneText(float coarse, bool wideCoarse, float fine, char* text) const
{
    char coarseText[64];
    char fineText[64];
    const int semitones =
        wideCoarse ? ValueCurves::WideSemitoneOffset(coarse) : ValueCurves::SemitoneOffset(coarse);
    std::snprintf(coarseText, sizeof(coarseText), "%d semi-tone", semitones);

    // The two factors turn the ratio into percent of an equal-tempered semitone.
    const float ratio = ValueCurves::FineTuneRatio(fine);
    // Both ends get fixed texts, which keeps rounding out of them. Between them each side needs
    // its own factor, as a semitone down lies about 0.0561 below a ratio of 1 and a semitone up
    // about 0.0595 above it. The percentage is linear in the ratio, not in cents: a quarter tone
    // up, ratio 1.0293, reads about +49.28 %.
    if (fine == 0.0f)
        std::snprintf(fineText, sizeof(fineText), "%s", "-100 %");
    else if (fine < 0.5f)
        std::snprintf(fineText, sizeof(fineText), "-%.4f %%", D(1.0f - ratio) * 1781.71537451);
    else if (fine >= 1.0f)
        std::snprintf(fineText, sizeof(fineText), "%s", "+100 %");
    else
        std::snprintf(fineText, sizeof(fineText), "+%.4f %% ", D(ratio - 1.0f) * 1681.71537451);

    Print(text, "%s, Fine : %s", coarseText, fineText);
}

void ValueTexts::FormatOsc2TuneText(char* text) const
{
    FormatTuneText(mProgram.mAccordOsc2, false, mProgram.mFineOsc2, text);
}

void ValueTexts::FormatOsc3TuneText(char* text) const
{
    // Below 2/7 the coarse tune is read with the wide curve: a range of 0.25 does so, 0.3 does
    // not. The negated comparison sends NaN to the wide side too.
    const bool lowRange = !(mProgram.mRangeOsc3 >= 2.0f / 7.0f);
    FormatTuneText(mProgram.mAccordOsc3, lowRange, mProgram.mFineOsc3, text);
}

namespace {

// What the range and wave selectors of ValueCurves write besides the name: a message record the
// texts do not need. Made only where a text asks for one.
struct SelectorScratch
{
    TarnixEngine::EngineMessage mMessage;
    char mName[ValueCurves::kTextBufferSize];
};

// A template so that the selector for oscillators 1 and 2 and the one for oscillator 3 can share
// this code, provided both accept the same argument list.
template <typename Selector>
void FormatWaveText(Selector selector, float wave, float width, char* text)
{
    TarnixEngine::EngineMessage scratch;
    char name[ValueCurves::kTextBufferSize];
    char widthText[ValueCurves::kTextBufferSize];
    // The selector receives the address of this function's own copy of the width, so whatever it
    // writes there cannot reach the program record.
    selector(wave, &width, scratch, name, widthText, false, wave);
    Print(text, "%s, Width : %s", name, widthText);
}

}  // namespace

void ValueTexts::FormatOsc1WaveText(char* text) const
{
    FormatWaveText(ValueCurves::OscWave, mProgram.mWaveOsc1, mProgram.mWidthOsc1, text);
}

void ValueTexts::FormatOsc2WaveText(char* text) const
{
    FormatWaveText(ValueCurves::OscWave, mProgram.mWaveOsc2, mProgram.mWidthOsc2, text);
}

void ValueTexts::FormatOsc3WaveText(char* text) const
{
    FormatWaveText(ValueCurves::Osc3Wave, mProgram.mWaveOsc3, mProgram.mWidthOsc3, text);
}

void ValueTexts::UpdateParamValueText(int id, char* text) const
{
    if (text == nullptr)
        return;
    // Clearing comes before any lookup, so each later return without a text leaves an empty string
    // and nothing of a longer earlier text remains.
    std::memset(text, 0, kTextSize);

    float v = 0.0f;
    if (!mParams.ReadValue(id, mProgram.Bytes(), &v))
        return;
    // The && chain stops at the first family that returns true. A family returning false has not
    // touched the buffer, which is what lets the next one try.
    if (IsOnOffParameter(id))
        Print(text, "%s", OnOff(v));
    else if (!FormatControlText(id, v, text) && !FormatSourceText(id, v, text))
        FormatPerformanceText(id, v, text);  // writes nothing for a parameter without a text
}

bool ValueTexts::FormatControlText(int id, float v, char* text) const
{
    switch (id)
    {
    case VOLUME:
    case LEVEL_OSC1:
    case LEVEL_OSC2:
    case LEVEL_OSC3:
    case LEVEL_NOISE:
    case LEVEL_EXT:
        FormatLevelText(v, text);
        return true;
    case PORTAMENTO:
        Print(text, "%.2f ", D(ValueCurves::GlideTime(v).mDisplay));
        return true;
    case TUNE:
        // Centres the control: 0.5 reads 0, 0.75 reads 2.5, and the ends read -5 and 5.
        Print(text, "%.4f ", D((v - 0.5f) * 10.0f));
        return true;
    case DETUNE_VOIES:
    case DEPTH_CHORUS:
    case DEPTH_DELAI_LEFT:
    case DEPTH_DELAI_RIGHT:
    case MIXE_MODULATION:
        Print(text, "%.2f ", D(v));
        return true;
    case SPEED_CHORUS:
        Print(text, "%.2f Hz", D(ValueCurves::ChorusRate(v)));
        return true;
    case DRY_WET_CHORUS:
    case DRY_WET_DELAI:
        Print(text, "Wet:%.2f %% Dry:%.2f %% ", D(100.0f * v), D(100.0f * (1.0f - v)));
        return true;
    case SPEED_DELAI_LEFT:
    case SPEED_DELAI_RIGHT:
        // The sync switch decides what the same v means: a time in milliseconds when below 0.5, a
        // tempo division otherwise. LFO_RATE and ARP_SPEED follow the same pattern with their own
        // switches.
        if (mProgram.mSyncDelai < 0.5f)
            Print(text, "%.2f ms", D(ValueCurves::DelayTime(v)));
        else
            FormatDivisionText(ValueCurves::TempoDivision(v), text);
        return true;
    case PITCH_WHEEL_CONTROL:
        Print(text, "%.2f ", D(2.0f * v - 1.0f));
        return true;
    case MODULATION_WHEEL_CONTROL:
        if (v != 0.0f)
            Print(text, "%.2f ", D(v));
        else
            Print(text, "%.2f no-modulation", D(v));
        return true;
    case CUT_OFF:
    {
        // Clamped once for both numbers, so position and frequency describe the same setting. The
        // position runs from -5 to 5, with 0.5 reading 0.00.
        const float c = TarnixEngine::ClampUnit(v);
        Print(text, "%.2f : %.2f Hz", D(10.0f * c - 5.0f), D(ValueCurves::CutoffHz(c)));
        return true;
    }
    case EMPHASIS:
        Print(text, "%.2f ", D(TarnixEngine::ClampUnit(v) * 10.0f));
        return true;
    case AMOUNT:
        Print(text, "%.2f %%", D(100.0f * v));
        return true;
    case TEMPS_ATTAQUE_VCF:
        Print(text, "%.2f ms", D(ValueCurves::FilterAttackTime(v).mDisplay));
        return true;
    case TEMPS_DECAY_VCF:
        Print(text, "%.2f ms", D(ValueCurves::FilterDecayTime(v).mDisplay));
        return true;
    case LEVEL_SUSTAIN_VCF:
    case LEVEL_SUSTAIN_VCA:
        Print(text, "%.2f ", D(ValueCurves::SustainLevel(v).mDisplay));
        return true;
    case TEMPS_ATTAQUE_VCA:
        Print(text, "%.2f ms", D(ValueCurves::AmpAttackTime(v).mDisplay));
        return true;
    case TEMPS_DECAY_VCA:
        // Only the exact top of the range is a hold; anything just below it still shows a time.
        if (v == 1.0f)
            Print(text, "%s", "Note Hold");
        else
            Print(text, "%.2f ms", D(ValueCurves::AmpDecayTime(v).mDisplay));
        return true;
    case LFO_RATE:
        if (mProgram.mLfoSync < 0.5f)
            Print(text, "%.2f Hz", D(ValueCurves::LfoRate(v)));
        else
            FormatDivisionText(ValueCurves::TempoDivision(v), text);
        return true;
    case MODULATION01_AMOUNT:
    case MODULATION02_AMOUNT:
    case MODULATION03_AMOUNT:
    case MODULATION04_AMOUNT:
    case MODULATION05_AMOUNT:
    case MODULATION06_AMOUNT:
    case MODULATION07_AMOUNT:
    case MODULATION08_AMOUNT:
        Print(text, "%.4f ", D(ValueCurves::RouteAmount(v)));
        return true;
    case FORMANT_DRY_WET:
        // v is ignored here and for FORMANT_Q, so the text follows what the readout reports.
        Print(text, "%.4f ", D(mFormant.GetFormantMix()));
        return true;
    case FORMANT_Q:
        Print(text, "%.4f ", D(mFormant.GetFormantResonance()));
        return true;
    default:
        return false;
    }
}

bool ValueTexts::FormatSourceText(int id, float v, char* text) const
{
    static const char* const kExtInputs[] = {"Off", "Out", "On"};

    switch (id)
    {
    // Coarse and fine share one text, built from both stored fields, so a change to either shows
    // the whole tuning.
    case FINE_OSC2:
    case ACCORD_OSC2:
        FormatOsc2TuneText(text);
        return true;
    case FINE_OSC3:
    case ACCORD_OSC3:
        FormatOsc3TuneText(text);
        return true;
    case WIDTH_OSC1:
    case WAVE_OSC1:
        FormatOsc1WaveText(text);
        return true;
    case WIDTH_OSC2:
    case WAVE_OSC2:
        FormatOsc2WaveText(text);
        return true;
    case WIDTH_OSC3:
    case WAVE_OSC3:
        FormatOsc3WaveText(text);
        return true;
    case RANGE_OSC1:
    {
        SelectorScratch scratch;
        // Passes a constant 0.5 where oscillators 2 and 3 pass their stored coarse tune.
        ValueCurves::OscRange(v, 0.5f, scratch.mMessage, scratch.mName);
        Print(text, "%s", scratch.mName);
        return true;
    }
    case RANGE_OSC2:
    {
        SelectorScratch scratch;
        ValueCurves::OscRange(v, mProgram.mAccordOsc2, scratch.mMessage, scratch.mName);
        Print(text, "%s", scratch.mName);
        return true;
    }
    case RANGE_OSC3:
    {
        SelectorScratch scratch;
        ValueCurves::Osc3Range(v, mProgram.mAccordOsc3, scratch.mMessage, scratch.mName);
        Print(text, "%s", scratch.mName);
        return true;
    }
    case ON_EXT:
        Print(text, "%s", ThirdsText(v, kExtInputs));
        return true;
    case ON_ROSE:
        Print(text, "%s", v != 0.0f ? "Pink" : "White");
        return true;
    default:
        return false;
    }
}

bool ValueTexts::FormatPerformanceText(int id, float v, char* text) const
{
    static const char* const kArpModes[] = {"key match ", "Random ", "backward-forward ",
                                            "decreasing ", "increassing"};
    static const char* const kArpOctaves[] = {"1 octave  ", "2 octaves ", "3 octaves ",
                                              "4 octaves ", "5 octaves "};
    static const char* const kArpRepeats[] = {"1 Repeat ", "2 Repeat ", "3 Repeat ", "4 Repeat ",
                                              "5 Repeat "};
    // Indexed by the third of the range that v falls in, not by the engine's ArpHold codes, where
    // on is 1 and legato is 2. Reordering the table to match those codes would mislabel the
    // setting.
    static const char* const kArpHolds[] = {"Off", "Legato", "On"};
    static const char* const kLegatoModes[] = {"Off", "On", "Glide"};

    switch (id)
    {
    case ARP_MODE:
        Print(text, "%s", FifthsText(v, kArpModes));
        return true;
    case ARP_SPEED:
        // The control is reversed before either curve: v = 0.75 is looked up at 0.25.
        if (mProgram.mArpSync < 0.5f)
            Print(text, "%.2f ms ", D(ValueCurves::DelayTime(1.0f - v)));
        else
            FormatDivisionText(ValueCurves::ArpDivision(1.0f - v), text);
        return true;
    case ARP_HOLD:
        Print(text, "%s", ThirdsText(v, kArpHolds));
        return true;
    case ARP_OCTAVE:
        Print(text, "%s", FifthsText(v, kArpOctaves));
        return true;
    case ARP_REPEAT:
        Print(text, "%s", FifthsText(v, kArpRepeats));
        return true;
    case PITCH_BEND_COARSE:
        // The precision pads to two digits, so 2 semitones read "02".
        Print(text, "%.2ld semi tone", PitchBendSemitones(v));
        return true;
    case MODE_LEGATO:
        Print(text, "%s", kLegatoModes[StepRules::Thirds(v)]);
        return true;
    case LFO_WAVE:
    case LFO_WAVE_EXT:
    {
        SelectorScratch scratch;
        // Both ids name the wave held in mLfoWaveExt; v is not used.
        ValueCurves::LfoWave(mProgram.mLfoWaveExt, scratch.mMessage, scratch.mName);
        Print(text, "%s", scratch.mName);
        return true;
    }
    case FORMANT_LFO_RATE:
        Print(text, "%.2f", D(mFormant.GetFormantLfoRate()));
        return true;
    case FORMANT_LFO_ON:
        Print(text, "%s", OnOff(mFormant.GetFormantLfoOn()));
        return true;
    case ON_FORMANT_FILTER:
        Print(text, "%s", OnOff(mFormant.GetFormantOn()));
        return true;
    case COURBE1_QUANT:
    case COURBE2_QUANT:
    case COURBE3_QUANT:
    case COURBE4_QUANT:
        // A step outside 0..7 gives an empty string, so the parameter then shows no text although
        // the id is claimed.
        Print(text, "%s", GetQuantizeText(StepRules::Choice(v)));
        return true;
    case COURBE1_SPEED:
    case COURBE2_SPEED:
    case COURBE3_SPEED:
    case COURBE4_SPEED:
    case COURBE1_AMOUNT:
    case COURBE2_AMOUNT:
    case COURBE3_AMOUNT:
    case COURBE4_AMOUNT:
        Print(text, "%.1f", D(v));
        return true;
    default:
        return false;
    }
}

}  // namespace Processor
}  // namespace Meridane
