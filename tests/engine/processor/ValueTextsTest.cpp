/*
 * Checks the text shown for a parameter, given the values stored in a ProgramRecord. A test stores
 * a value by id through ParamDescriptorMap, and ValueTexts then reads the record and writes the
 * text into a buffer of fixed size. Some texts also depend on a second stored value, such as a
 * sync switch or an oscillator range, which the tables call a companion. StoredFormantReadout is
 * tested separately, on the same kind of record, for the filter settings it derives.
 */
#include "engine/processor/ValueTexts.h"

#include "engine/processor/EngineParamIds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Meridane::Processor;
using namespace Meridane::Processor::ParamIds;

namespace {

class ValueTextsTest : public ::testing::Test
{
protected:
    ValueTextsTest()
        : mProgram(std::make_unique<ProgramRecord>()),
          mFormant(*mProgram),
          mTexts(*mProgram, mParams, mFormant)
    {
        // The readout and the text object were given the record before this fills it. They read it
        // when asked, so tests can change values between calls without rebuilding them.
        mProgram->LoadDefaults();
        mParams.Build();
    }

    // ASSERT_TRUE needs a function returning void and leaves only this one. After a failed write
    // the calling test goes on, with the old value still under test.
    void Store(int id, float value)
    {
        ASSERT_TRUE(mParams.WriteValue(id, value, mProgram->Bytes()));
    }

    std::string Text(int id)
    {
        char text[ValueTexts::kTextSize];
        // The filler makes leftovers visible: the last byte can be zero afterwards only if
        // UpdateParamValueText wrote it, even when the text is short or empty.
        std::memset(text, 'x', sizeof(text));
        mTexts.UpdateParamValueText(id, text);
        EXPECT_EQ('\0', text[ValueTexts::kTextSize - 1]) << "the buffer is cleared first";
        return text;
    }

    // Must stay declared before mFormant and mTexts. Members are built in declaration order, and
    // both of those dereference this pointer in their initialisers.
    std::unique_ptr<ProgramRecord> mProgram;
    ParamDescriptorMap mParams;
    StoredFormantReadout mFormant;
    ValueTexts mTexts;
};

struct TextCase
{
    int id;
    float value;
    int companion;  // another stored value the text depends on, -1 for none
    float companionValue;
    const char* expected;
};

}  // namespace

TEST_F(ValueTextsTest, ContinuousParameters)
{
    // Level texts are 20 * log10 of the gain: 0.6 gives gain 1 and 0.00 dB, 1.0 gives gain 6 and
    // 15.56 dB, and gain 0 reads -200 dB. With sync on, a speed becomes a division: 6/17 is step
    // 6, Tempo/2.5. Envelope texts use the display half, so the VCA attack reads 0.00 ms at 0
    // although its engine value is 0.52. FORMANT_Q runs downward, from 5.05 at 0 to 0.05 at 1.
    const TextCase cases[] = {
        {VOLUME, 0.0f, -1, 0, "-200 dB"},
        {VOLUME, 1.0f, -1, 0, "15.56 dB"},
        {VOLUME, 0.6f, -1, 0, "0.00 dB"},
        {LEVEL_EXT, 1.0f, SOFT_DIST, 1.0f, "15.56 dB"},  // always the table without clipping
        {LEVEL_OSC2, -0.2f, -1, 0, "-200 dB"},
        {PORTAMENTO, 0.5f, -1, 0, "5.00 "},
        {TUNE, 0.75f, -1, 0, "2.5000 "},
        {DETUNE_VOIES, 0.25f, -1, 0, "0.25 "},
        {SPEED_CHORUS, 1.0f, -1, 0, "5.00 Hz"},
        {DRY_WET_DELAI, 0.25f, -1, 0, "Wet:25.00 % Dry:75.00 % "},
        {SPEED_DELAI_LEFT, 0.5f, SYNC_DELAI, 0.0f, "500.00 ms"},
        {SPEED_DELAI_LEFT, 0.5f, SYNC_DELAI, 1.0f, "Tempo"},
        {SPEED_DELAI_RIGHT, 0.0f, SYNC_DELAI, 1.0f, "Tempo/8.0"},
        {SPEED_DELAI_RIGHT, 6.0f / 17.0f, SYNC_DELAI, 0.5f, "Tempo/2.5"},
        {SPEED_DELAI_RIGHT, 1.0f, SYNC_DELAI, 1.0f, "Tempo*8.0"},
        {PITCH_WHEEL_CONTROL, 0.75f, -1, 0, "0.50 "},
        {MODULATION_WHEEL_CONTROL, 0.0f, -1, 0, "0.00 no-modulation"},
        {MODULATION_WHEEL_CONTROL, 0.5f, -1, 0, "0.50 "},
        {CUT_OFF, 0.5f, -1, 0, "0.00 : 991.09 Hz"},
        {CUT_OFF, 3.0f, -1, 0, "5.00 : 20000.00 Hz"},
        {EMPHASIS, 0.5f, -1, 0, "5.00 "},
        {EMPHASIS, 2.0f, -1, 0, "10.00 "},
        {AMOUNT, 0.5f, -1, 0, "50.00 %"},
        {TEMPS_ATTAQUE_VCF, 1.0f, -1, 0, "25000.00 ms"},
        {TEMPS_DECAY_VCF, 0.15f, -1, 0, "100.00 ms"},
        {LEVEL_SUSTAIN_VCA, 0.5f, -1, 0, "5.00 "},
        {TEMPS_ATTAQUE_VCA, 0.0f, -1, 0, "0.00 ms"},
        {TEMPS_DECAY_VCA, 1.0f, -1, 0, "Note Hold"},
        {TEMPS_DECAY_VCA, 0.95f, -1, 0, "20000.00 ms"},
        {LFO_RATE, 0.5f, LFO_SYNC, 0.0f, "2.50 Hz"},
        {LFO_RATE, 10.0f / 17.0f, LFO_SYNC, 1.0f, "Tempo*2.0"},
        {MODULATION01_AMOUNT, 0.5f, -1, 0, "0.0000 "},
        {MODULATION08_AMOUNT, 0.0f, -1, 0, "-1.0000 "},
        {FORMANT_DRY_WET, 2.0f, -1, 0, "1.0000 "},
        {FORMANT_Q, 1.0f, -1, 0, "0.0500 "},
        {FORMANT_Q, 0.0f, -1, 0, "5.0500 "},
    };
    for (const TextCase& c : cases)
    {
        // Starting from defaults keeps a companion of an earlier row, such as SYNC_DELAI, from
        // changing the text of a later one.
        mProgram->LoadDefaults();
        if (c.companion >= 0)
            Store(c.companion, c.companionValue);
        Store(c.id, c.value);
        EXPECT_EQ(c.expected, Text(c.id)) << "id " << c.id << " at " << c.value;
    }
}

TEST_F(ValueTextsTest, SwitchesModesAndCurveSettings)
{
    // Switches differ in their threshold: ON_GLIDE reads "On" at 0.2, while FORMANT_LFO_ON still
    // reads "Off" at 0.5. ARP_MODE works in fifths, so 0.4 is step 2, and ARP_HOLD in thirds, so
    // 0.5 is step 1 and 2/3 is step 2. The COURBE quantize values are stored as the step index
    // itself, not as 0..1: 3.0 is "/8", and 8.0 is past the last step and gives an empty text.
    const TextCase cases[] = {
        {ON_GLIDE, 0.0f, -1, 0, "Off"},
        {ON_GLIDE, 0.2f, -1, 0, "On"},  // any non-zero value reads "On"
        {ON_MOTION_RECORDER, 1.0f, -1, 0, "On"},
        {COURBE3_LOOP, 1.0f, -1, 0, "On"},
        {ARP_MODE, 0.0f, -1, 0, "key match "},
        {ARP_MODE, 0.2f, -1, 0, "Random "},
        {ARP_MODE, 0.4f, -1, 0, "backward-forward "},
        {ARP_MODE, 0.6f, -1, 0, "decreasing "},
        {ARP_MODE, 0.8f, -1, 0, "increassing"},
        {ARP_SPEED, 1.0f, ARP_SYNC, 1.0f, "Tempo*8.0"},
        {ARP_SPEED, 1.0f, ARP_SYNC, 0.0f, "0.20 ms "},
        {ARP_HOLD, 0.0f, -1, 0, "Off"},
        {ARP_HOLD, 0.5f, -1, 0, "Legato"},
        {ARP_HOLD, 2.0f / 3.0f, -1, 0, "On"},
        {ARP_OCTAVE, 0.0f, -1, 0, "1 octave  "},
        {ARP_OCTAVE, 1.0f, -1, 0, "5 octaves "},
        {ARP_REPEAT, 0.4f, -1, 0, "3 Repeat "},
        {PITCH_BEND_COARSE, 1.0f, -1, 0, "12 semi tone"},
        {PITCH_BEND_COARSE, 0.0f, -1, 0, "00 semi tone"},
        {RANGE_OSC1, 0.0f, -1, 0, "Low"},
        {RANGE_OSC1, 1.0f, -1, 0, "2'"},
        {RANGE_OSC2, 0.5f, -1, 0, "8'"},
        {RANGE_OSC3, 0.0f, -1, 0, "LowMono"},
        {RANGE_OSC3, 0.2f, -1, 0, "Low"},
        {ON_EXT, 0.0f, -1, 0, "Off"},
        {ON_EXT, 0.5f, -1, 0, "Out"},
        {ON_EXT, 1.0f, -1, 0, "On"},
        {ON_ROSE, 0.0f, -1, 0, "White"},
        {ON_ROSE, 1.0f, -1, 0, "Pink"},
        {MODE_LEGATO, 0.5f, -1, 0, "On"},
        {MODE_LEGATO, 1.0f, -1, 0, "Glide"},
        {LFO_WAVE, 1.0f, -1, 0, "sine"},  // the text follows LFO_WAVE_EXT, still unset
        {LFO_WAVE, 0.0f, LFO_WAVE_EXT, 1.0f, "triangle"},
        {LFO_WAVE_EXT, 0.2f, -1, 0, "saw down"},
        {FORMANT_LFO_RATE, 0.25f, -1, 0, "0.25"},
        {FORMANT_LFO_ON, 0.5f, -1, 0, "Off"},
        {FORMANT_LFO_ON, 1.0f, -1, 0, "On"},
        {ON_FORMANT_FILTER, 0.99f, -1, 0, "Off"},  // the filter is on only at 1.0
        {ON_FORMANT_FILTER, 1.0f, -1, 0, "On"},
        {COURBE1_QUANT, 3.0f, -1, 0, "/8"},
        {COURBE1_QUANT, 0.0f, -1, 0, "Off"},
        {COURBE4_QUANT, 7.0f, -1, 0, "/2"},
        {COURBE2_QUANT, 8.0f, -1, 0, ""},
        {COURBE1_SPEED, 0.5f, -1, 0, "0.5"},
        {COURBE2_AMOUNT, 1.0f, -1, 0, "1.0"},
    };
    for (const TextCase& c : cases)
    {
        mProgram->LoadDefaults();
        if (c.companion >= 0)
            Store(c.companion, c.companionValue);
        Store(c.id, c.value);
        EXPECT_EQ(c.expected, Text(c.id)) << "id " << c.id << " at " << c.value;
    }
}

TEST_F(ValueTextsTest, OscillatorTuneAndWaveTexts)
{
    // Tune and wave texts join two stored values, so changing either one rebuilds the whole text.
    // The ends of the fine knob have their own form without decimals. ACCORD_OSC3 at 1.0 reads 48
    // while RANGE_OSC3 is in its lowest step, but 12 at 2/7.
    const TextCase cases[] = {
        {FINE_OSC2, 0.5f, -1, 0, "0 semi-tone, Fine : +0.0000 % "},
        {FINE_OSC2, 0.0f, -1, 0, "0 semi-tone, Fine : -100 %"},
        {FINE_OSC2, 1.0f, -1, 0, "0 semi-tone, Fine : +100 %"},
        {ACCORD_OSC2, 1.0f, -1, 0, "12 semi-tone, Fine : +0.0000 % "},
        {FINE_OSC3, 0.5f, RANGE_OSC3, 0.0f, "0 semi-tone, Fine : +0.0000 % "},
        {ACCORD_OSC3, 1.0f, RANGE_OSC3, 0.0f, "48 semi-tone, Fine : +0.0000 % "},
        {ACCORD_OSC3, 1.0f, RANGE_OSC3, 2.0f / 7.0f, "12 semi-tone, Fine : +0.0000 % "},
        {WAVE_OSC1, 0.4f, WIDTH_OSC1, 0.3f, "sawtooth, Width : 0.50"},
        {WAVE_OSC1, 0.6f, WIDTH_OSC1, 0.3f, "square, Width : 0.30 "},
        {WIDTH_OSC2, 0.25f, WAVE_OSC2, 0.0f, "triangular, Width : 0.25 "},
        {WAVE_OSC3, 0.2f, WIDTH_OSC3, 0.3f, "inverted saw, Width : 0.50"},
        {WIDTH_OSC3, 0.75f, WAVE_OSC3, 1.0f, "narrow rectangular, Width : 0.75 "},
    };
    for (const TextCase& c : cases)
    {
        // The record is reset before a row, not after it, so the values of the last row remain for
        // the check below the loop.
        mProgram->LoadDefaults();
        if (c.companion >= 0)
            Store(c.companion, c.companionValue);
        Store(c.id, c.value);
        EXPECT_EQ(c.expected, Text(c.id)) << "id " << c.id << " at " << c.value;
    }
    // A wave text never resets the stored width.
    EXPECT_EQ(0.75f, mProgram->mWidthOsc3);
}

TEST_F(ValueTextsTest, ParametersWithoutATextLeaveItEmpty)
{
    // The bare numbers, one of them negative, must be handled like the named ids. Text() also
    // checks here that the buffer is cleared when there is nothing to write.
    for (int id : {FOOT_WHEEL_CONTROL,
                   FORMANT_LISTENER_X,
                   FORMANT_LISTENER_Y,
                   TYPE_CHORUS,
                   MODE_ZONE,
                   NBR_VOIES,
                   FORMANT_A_X,
                   FORMANT_U_Y,
                   AFTERTOUCH_CONTROL,
                   PRESET_LOADING,
                   COURBE1_REMANENCE,
                   HOLD_CONTROL,
                   MODULATION01_OUTPUT,
                   MODULATION08_INPUT,
                   COURBE1_RECORDER,
                   COURBE1_DEST,
                   COURBE1_START,
                   COURBE2_RIGHT,
                   COURBE1_READ,
                   COURBE4_WRITE,
                   TOOLTIP_TEXT,
                   TOOLTIP_UPDATE,
                   112,
                   300,
                   -5})
    {
        EXPECT_EQ("", Text(id)) << id;
    }
}

TEST_F(ValueTextsTest, DivisionTextsAndQuantizeSteps)
{
    char text[ValueTexts::kTextSize];
    // The sign picks the operator and the size is printed with one decimal: -2.5 gives "/2.5". A
    // factor of 1 has no suffix.
    const std::pair<float, const char*> divisions[] = {{1.0f, "Tempo"},
                                                       {2.0f, "Tempo*2.0"},
                                                       {1.5f, "Tempo*1.5"},
                                                       {-2.5f, "Tempo/2.5"},
                                                       {-8.0f, "Tempo/8.0"}};
    for (const auto& d : divisions)
    {
        // The buffer starts uninitialised and is reused, so the function has to terminate its text
        // itself.
        ValueTexts::FormatDivisionText(d.first, text);
        EXPECT_STREQ(d.second, text);
    }
    const char* const steps[] = {"Off", "/16", "/12", "/8", "/6", "/4", "/3", "/2"};
    for (int s = 0; s < 8; ++s)
        EXPECT_STREQ(steps[s], ValueTexts::GetQuantizeText(s));
    // An index outside 0..7 gives an empty string, not a null pointer, which EXPECT_STREQ would
    // report as different.
    EXPECT_STREQ("", ValueTexts::GetQuantizeText(-1));
    EXPECT_STREQ("", ValueTexts::GetQuantizeText(8));
}

TEST(StoredFormantReadout, GivesTheSettingsTheFilterReceives)
{
    auto program = std::make_unique<ProgramRecord>();
    program->LoadDefaults();
    StoredFormantReadout readout(*program);
    EXPECT_EQ(0, readout.GetFormantOn());
    EXPECT_EQ(1, readout.GetFormantLfoOn());
    EXPECT_FLOAT_EQ(2.55f, readout.GetFormantResonance());

    // The fields are set directly, with no range check on the way, and the existing readout must
    // pick them up.
    program->mOnFormantFilter = 1.0f;
    program->mFormantDryWet = -0.5f;
    program->mFormantQ = 3.0f;
    program->mFormantLfoRate = 0.7f;
    program->mFormantLfoOn = 0.5f;
    EXPECT_EQ(1, readout.GetFormantOn());
    // Limits are applied on reading: a mix of -0.5 becomes 0, and a Q of 3 is held at 1, which
    // gives 0.05. The stored fields may therefore lie outside 0..1.
    EXPECT_EQ(0.0f, readout.GetFormantMix());
    EXPECT_FLOAT_EQ(0.05f, readout.GetFormantResonance());
    EXPECT_EQ(0.7f, readout.GetFormantLfoRate());
    EXPECT_EQ(0, readout.GetFormantLfoOn());
}
