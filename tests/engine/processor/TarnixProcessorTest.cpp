// The engine's processor: parameter routing into a real engine, state, data parameters, rates
// and the output reports.

#include "engine/processor/TarnixProcessor.h"

#include "basictools/log/CLog.h"
#include "engine/processor/EngineParamIds.h"
#include "engine/processor/TarnixProcessorFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Meridane::Processor;
using namespace Meridane::Processor::ParamIds;

namespace {

// Gives each test its own initialised processor and small helpers that read and write in stored
// units, the values the program record holds, instead of the normalized 0..1 that SetParameter
// takes. Nothing carries over from test to test, so a test sets up what it depends on.
class TarnixProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT_TRUE here makes the framework skip the test body, but TearDown still
        // runs, so the processor has to exist before Init is tried.
        mProcessor = std::make_unique<TarnixProcessor>();
        ASSERT_TRUE(mProcessor->Init(nullptr));
    }
    void TearDown() override { mProcessor->Terminate(); }

    TarnixProcessor& P() { return *mProcessor; }

    // Looks the value up through the parameter table in the program's bytes. The result of
    // ReadValue is dropped, so an id without a row gives the initial 0.0; a zero alone does not
    // prove that the parameter exists.
    float Stored(int id)
    {
        float value = 0.0f;
        P().GetParams().ReadValue(id, P().GetProgram().Bytes(), &value);
        return value;
    }

    // Sets a parameter to its stored value `v` (the row's range).
    void SetStored(int id, float v) { P().SetParameter(id, P().GetParams().Normalize(id, v)); }

    // Searches all input slots of the destination in one voice, because the slot a source lands in
    // is not part of what the tests promise.
    bool Routed(int source, int destination, int voice)
    {
        for (int slot = 0; slot < TarnixEngine::kInputSlots; ++slot)
            if (P().GetEngine().GetRoute(destination, voice, slot) == source)
                return true;
        return false;
    }

    // Whether `source` feeds `destination` in every voice (1), in none (0), or mixed (-1).
    int RoutedEverywhere(int source, int destination)
    {
        int count = 0;
        for (int voice = 0; voice < TarnixProcessor::kVoices; ++voice)
            count += Routed(source, destination, voice) ? 1 : 0;
        // The -1 fails both an expected 1 and an expected 0, so a routing change that reached only
        // some of the voices cannot pass either check.
        return count == TarnixProcessor::kVoices ? 1 : (count == 0 ? 0 : -1);
    }

    std::string Tooltip()
    {
        // GetParameterData is told no capacity, so the buffer must hold the full 256 bytes it
        // reports. That size is the length of the field, not of the text; the returned string ends
        // at the first zero byte.
        char text[256] = {};
        int32_t size = 0;
        EXPECT_TRUE(P().GetParameterData(TOOLTIP_TEXT, text, &size));
        EXPECT_EQ(256, size);
        return text;
    }

    // One host call of `frames` frames; returns the left channel.
    std::vector<float> Run(int frames, ProcessData* out = nullptr, int inputs = 0,
                           const float* left = nullptr, const float* right = nullptr)
    {
        // The vectors start zeroed, so a channel passed as null is silence. A given channel must
        // hold at least `frames` samples, since that many are copied.
        std::vector<float> l(frames), r(frames), inL(frames), inR(frames);
        if (left != nullptr)
            std::memcpy(inL.data(), left, sizeof(float) * frames);
        if (right != nullptr)
            std::memcpy(inR.data(), right, sizeof(float) * frames);
        float* outputs[2] = {l.data(), r.data()};
        float* in[2] = {inL.data(), inR.data()};
        ProcessData data;
        data.mOutputs = outputs;
        data.mOutputsNb = 2;
        data.mInputs = inputs > 0 ? in : nullptr;
        data.mInputsNb = inputs;
        data.mFramesNb = frames;
        // Only the tempo, the MIDI input and the incoming parameter changes are taken from the
        // caller's block. A block filled by an earlier call can therefore be passed again: its old
        // buffer pointers are not used.
        if (out != nullptr)
        {
            data.mTempo = out->mTempo;
            data.mMidiInputs = out->mMidiInputs;
            data.mParamChangesIn = out->mParamChangesIn;
        }
        EXPECT_TRUE(P().Process(data));
        // Lets the test read what Process wrote, such as mParamChangesOut. The buffer pointers in
        // the copy refer to this call's local vectors and must not be followed after the return.
        if (out != nullptr)
            *out = data;
        return l;
    }

    std::unique_ptr<TarnixProcessor> mProcessor;
};

}  // namespace

// Pins the binary layout of the factory object: three text fields 256 bytes apart, directly behind
// the table pointer. With 8-byte pointers they start at bytes 8, 264 and 520. A new member in
// front of them or a changed field size moves them and fails here.
TEST(TarnixProcessorFactory, HandsOutProcessorsAndShowsItsTexts)
{
    TarnixProcessorFactory first, second;
    for (TarnixProcessorFactory* factory : {&first, &second})
    {
        // The texts sit right after the table pointer, where the plug-in reads them.
        const char* texts = reinterpret_cast<const char*>(factory) + sizeof(void*);
        EXPECT_STREQ("?.?.?", texts);
        EXPECT_STREQ("Meridane", texts + 256);
        EXPECT_STREQ("Tarnix", texts + 512);
        EXPECT_EQ(2, factory->GetVersion());
    }
    // The factory hands over ownership of a raw pointer, which the unique_ptr takes at once so
    // that a failing assertion below does not leak it.
    std::unique_ptr<IProcessor> processor(first.CreateProcessor());
    ASSERT_NE(nullptr, processor);
    ASSERT_TRUE(processor->Init(nullptr));
    // The count covers the whole parameter table, so adding or removing a parameter means changing
    // this number on purpose.
    EXPECT_EQ(188, processor->GetInfo()->mParameterNumber);
    EXPECT_EQ(2, processor->GetInfo()->mInputsNb);
    EXPECT_EQ(2, processor->GetInfo()->mOutputsNb);
    EXPECT_TRUE(processor->Terminate());
}

TEST_F(TarnixProcessorTest, StoresValuesWithinTheirRowsRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int id;
        float value;
        bool found;
        float stored;
    };
    // Values beyond 0..1 end at the edge of the row's own range: 2.0 for NBR_VOIES stores 9.0, the
    // top of 0..9. NaN goes to the bottom of the row, which is not always zero: COURBE1_START runs
    // from -1 to 1, so 0.5 stores 0.0 and NaN stores -1.0. Ids 112 and 5000 have no row and are
    // refused.
    const Case cases[] = {
        {CUT_OFF, 0.25f, true, 0.25f},     {CUT_OFF, 1.5f, true, 1.0f},
        {CUT_OFF, -2.0f, true, 0.0f},      {CUT_OFF, nan, true, 0.0f},
        {NBR_VOIES, 2.0f, true, 9.0f},     {NBR_VOIES, nan, true, 0.0f},
        {COURBE1_START, 0.5f, true, 0.0f}, {COURBE1_START, nan, true, -1.0f},
        {112, 0.5f, false, 0.0f},          {5000, 0.5f, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(c.found, P().SetParameter(c.id, c.value));
        EXPECT_EQ(c.stored, Stored(c.id));
    }
}

TEST_F(TarnixProcessorTest, VoiceModeSetsTheEngineVoiceCount)
{
    // The stored count only takes effect in poly or unison mode, so poly has to be on before the
    // cases are tried.
    SetStored(POLY_ON, 1.0f);
    struct Case
    {
        float normalized;
        int voices;
    };
    // The parameter has ten choices, 0 to 9, so choice n is n / 9 normalized. Choice 3 gives 4
    // voices and choice 7 gives 8, then 8 and 9 jump to 16 and 32. The last case stores about 8.5,
    // between two choices, and must fall back to one voice.
    for (const Case& c : {Case{0.0f, 1}, Case{3.0f / 9.0f, 4}, Case{7.0f / 9.0f, 8},
                          Case{8.0f / 9.0f, 16}, Case{1.0f, 32}, Case{8.5f / 9.0f, 1}})
    {
        P().SetParameter(NBR_VOIES, c.normalized);
        EXPECT_EQ(c.voices, P().GetEngine().GetVoiceCount()) << c.normalized;
    }
    // Mono without unison plays one voice whatever the count.
    SetStored(NBR_VOIES, 9.0f);
    // From here the count stays at choice 9 and only the mode changes. Switching the mode must
    // therefore work out the engine's voice count again from the stored choice: 1 without unison,
    // 32 with it.
    SetStored(POLY_ON, 0.0f);
    SetStored(UNISSON_ON, 0.0f);
    EXPECT_EQ(1, P().GetEngine().GetVoiceCount());
    SetStored(UNISSON_ON, 1.0f);
    EXPECT_EQ(32, P().GetEngine().GetVoiceCount());
}

// A matrix route is two connections in the engine: the chosen source into the route's input, and
// the route's own source into the chosen destination. The gate, TRAPPE_MODUL, decides whether the
// stored choices are connected at all. Route 1 has index 0 in GetRouteOutput and GetRouteInput.
TEST_F(TarnixProcessorTest, ModulationRoutesFollowTheGate)
{
    constexpr int kRouteSource = TarnixEngine::Source::kMatrixRoute1;
    constexpr int kCutoff = TarnixEngine::Destination::kFilterCutoff;       // choice 11
    constexpr int kEmphasis = TarnixEngine::Destination::kFilterResonance;  // choice 12
    SetStored(TRAPPE_MODUL, 0.0f);
    SetStored(MODULATION01_OUTPUT, 11.0f);
    EXPECT_EQ(11.0f, Stored(MODULATION01_OUTPUT));
    EXPECT_EQ(0, RoutedEverywhere(kRouteSource, kCutoff)) << "the closed gate only stores";

    // Nothing sets the destination again: opening the gate alone has to connect the choice 11
    // stored while it was closed.
    SetStored(TRAPPE_MODUL, 1.0f);
    EXPECT_EQ(1, RoutedEverywhere(kRouteSource, kCutoff));
    EXPECT_EQ(kCutoff, P().GetRouteOutput(0));

    // A route has one destination, so the new choice must remove the old connection in each voice
    // as well as make the new one.
    SetStored(MODULATION01_OUTPUT, 12.0f);
    EXPECT_EQ(0, RoutedEverywhere(kRouteSource, kCutoff));
    EXPECT_EQ(1, RoutedEverywhere(kRouteSource, kEmphasis));

    SetStored(MODULATION01_OUTPUT, 32.0f);  // none
    EXPECT_EQ(0, RoutedEverywhere(kRouteSource, kEmphasis));
    EXPECT_EQ(-1, P().GetRouteOutput(0));

    // A route input feeds the route; closing the gate disconnects both ends.
    SetStored(MODULATION01_OUTPUT, 11.0f);
    SetStored(MODULATION01_INPUT, 8.0f);  // the LFO
    constexpr int kLfo = TarnixEngine::Source::kLfo;
    constexpr int kRouteInput = TarnixEngine::Destination::kMatrixInput1;
    EXPECT_EQ(1, RoutedEverywhere(kLfo, kRouteInput));
    SetStored(TRAPPE_MODUL, 0.0f);
    EXPECT_EQ(0, RoutedEverywhere(kRouteSource, kCutoff));
    EXPECT_EQ(0, RoutedEverywhere(kLfo, kRouteInput));
    EXPECT_EQ(-1, P().GetRouteInput(0));
}

// ON_EXT has three positions that exclude each other: 1.0 is the external input, 0.5 the
// amplifier's second output and 0.0 neither. Stepping down through them checks that each change
// also disconnects the source before it; otherwise both would feed the mixer at once.
TEST_F(TarnixProcessorTest, ExternalInputSwitchesItsSource)
{
    constexpr int kInput = TarnixEngine::Destination::kMixerExternal;
    constexpr int kExternal = TarnixEngine::Source::kExternalInput;
    constexpr int kAmplifier = TarnixEngine::Source::kAmplifierSecond;
    SetStored(ON_EXT, 1.0f);
    EXPECT_EQ(1, RoutedEverywhere(kExternal, kInput));
    SetStored(ON_EXT, 0.5f);
    EXPECT_EQ(0, RoutedEverywhere(kExternal, kInput));
    EXPECT_EQ(1, RoutedEverywhere(kAmplifier, kInput));
    SetStored(ON_EXT, 0.0f);
    EXPECT_EQ(0, RoutedEverywhere(kAmplifier, kInput));
    EXPECT_EQ(0, RoutedEverywhere(kExternal, kInput));
}

TEST_F(TarnixProcessorTest, WaveChangesResetTheWidthOnlyWhenAllowed)
{
    // The wave is set before the width on purpose. In the other order, a wave change into a new
    // zone could reset the width that the test has just given.
    SetStored(WAVE_OSC1, 0.55f);
    SetStored(WIDTH_OSC1, 0.3f);
    SetStored(WAVE_OSC1, 0.6f);  // the same zone
    EXPECT_EQ(0.3f, Stored(WIDTH_OSC1));
    SetStored(WAVE_OSC1, 0.1f);  // into the triangle zone
    EXPECT_EQ(0.48f, Stored(WIDTH_OSC1));

    SetStored(WAVE_OSC1, 0.55f);
    SetStored(WIDTH_OSC1, 0.3f);
    P().SetParameter(PRESET_LOADING, 1.0f);
    SetStored(WAVE_OSC1, 0.1f);
    EXPECT_EQ(0.3f, Stored(WIDTH_OSC1)) << "no reset while a preset loads";
    P().SetParameter(PRESET_LOADING, 0.0f);
}

// A host block carries a preset's values as one (a hardware preset step, a project's
// automation): the width it gives stays whichever side of the wave change it lies.
TEST_F(TarnixProcessorTest, AWidthGivenInTheBlockOfAWaveChangeIsKept)
{
    // Parameter packets carry normalized values, as SetParameter does, while the expected widths
    // are in stored units.
    auto normal = [&](int id, float stored) { return P().GetParams().Normalize(id, stored); };
    struct Case
    {
        bool widthFirst;
        bool widthGiven;
        float expected;
    };
    // With a width in the block, 0.3 must survive both before and after the wave. Without one, the
    // wave change resets the width to 0.48, as it does outside a block.
    for (const Case& c :
         {Case{true, true, 0.3f}, Case{false, true, 0.3f}, Case{false, false, 0.48f}})
    {
        SetStored(WAVE_OSC1, 0.55f);
        // 0.6 differs from both expected results, so neither 0.3 nor 0.48 can be left over from
        // the setup. The empty run that follows puts this value in an earlier block than the wave
        // change.
        SetStored(WIDTH_OSC1, 0.6f);
        Run(44);
        const ParameterPacket width{WIDTH_OSC1, 0, normal(WIDTH_OSC1, 0.3f)};
        const ParameterPacket wave{WAVE_OSC1, 0, normal(WAVE_OSC1, 0.1f)};
        std::vector<ParameterPacket> changes;
        if (c.widthGiven && c.widthFirst)
            changes.push_back(width);
        changes.push_back(wave);
        if (c.widthGiven && !c.widthFirst)
            changes.push_back(width);
        ProcessData block;
        // The block only points into `changes`, so the vector has to be complete before this line
        // and live until Run returns.
        block.mParamChangesIn = {static_cast<int32_t>(changes.size()), changes.data()};
        Run(44, &block);
        EXPECT_EQ(c.expected, Stored(WIDTH_OSC1))
            << "width given " << c.widthGiven << ", first " << c.widthFirst;
    }
}

TEST_F(TarnixProcessorTest, TooltipCarriesTheLatestValueText)
{
    P().SetParameter(CUT_OFF, 0.5f);
    const std::string cutoff = Tooltip();
    EXPECT_NE(std::string::npos, cutoff.find("Hz")) << cutoff;
    P().SetParameter(VOLUME, 0.3f);
    EXPECT_NE(cutoff, Tooltip());
    // The value here is the parameter id itself, not a normalized 0..1. The cutoff has not changed
    // since its text was taken, so the same text must come back.
    P().SetParameter(TOOLTIP_UPDATE, static_cast<float>(CUT_OFF));
    EXPECT_EQ(cutoff, Tooltip());
    // A parameter without a text leaves the tooltip alone.
    P().SetParameter(MODULATION01_OUTPUT, 0.0f);
    EXPECT_EQ(cutoff, Tooltip());
}

// Zero, negative and non-finite rates are replaced by 44100, while a finite rate that is too high
// is limited to 384000. Infinity counts as unusable rather than as very high, so it gives 44100.
// The call succeeds in all of these cases, so a host sees no error.
TEST_F(TarnixProcessorTest, SampleRatesOutsideTheSupportedRangeAreReplaced)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float requested;
        float used;
    };
    for (const Case& c : {Case{48000.0f, 48000.0f}, Case{0.0f, 44100.0f}, Case{-48000.0f, 44100.0f},
                          Case{nan, 44100.0f}, Case{inf, 44100.0f}, Case{1.0e7f, 384000.0f}})
    {
        float rate = c.requested;
        EXPECT_TRUE(P().SetUpProcessing(&rate));
        EXPECT_EQ(c.used, P().GetEngine().GetSampleRate()) << c.requested;
        // NaN is not equal to itself, so the unchanged NaN needs its own check.
        EXPECT_TRUE(rate == c.requested || (std::isnan(rate) && std::isnan(c.requested)))
            << "the caller's value is left alone";
    }
}

TEST_F(TarnixProcessorTest, StateRoundTripsTheProgramRecord)
{
    // A program once applied (which settles derived values such as the LFO wave) comes back
    // byte for byte.
    ASSERT_TRUE(P().SetState(nullptr, 0));
    P().SetParameter(CUT_OFF, 0.31f);
    P().SetParameter(LEVEL_OSC2, 0.77f);
    P().SetParameter(ON_CHORUS, 1.0f);
    uint64_t size = 0;
    // The state is fetched in two calls: a null buffer asks for the size, then a buffer of that
    // size is filled. The 7212 bytes are the layout of saved states, so a change of that number
    // affects states that hosts already hold.
    ASSERT_TRUE(P().GetState(nullptr, &size));
    ASSERT_EQ(7212u, size);
    std::vector<uint8_t> state(size);
    ASSERT_TRUE(P().GetState(state.data(), &size));

    // This processor gets no Init, so a state must load and read back without it.
    TarnixProcessor other;
    ASSERT_TRUE(other.SetState(state.data(), state.size()));
    std::vector<uint8_t> back(size);
    ASSERT_TRUE(other.GetState(back.data(), &size));
    EXPECT_EQ(0, std::memcmp(state.data(), back.data(), state.size()));
}

TEST_F(TarnixProcessorTest, BadStatesAreLimitedToTheParameterRanges)
{
    uint64_t size = ProgramRecord::kSize;
    std::vector<uint8_t> state(size);
    ASSERT_TRUE(P().GetState(state.data(), &size));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values and offsets pair up by index: NaN goes to the voice count, 50 to the cutoff, -3 to
    // the first route, 1e30 to the zone mode and 1e9 to the coarse tune of oscillator 2. Each must
    // end at the nearer edge of its row, NaN at the lower one.
    const float values[] = {nan, 50.0f, -3.0f, 1.0e30f, 1.0e9f};
    const size_t offsets[] = {offsetof(ProgramRecord, mNbrVoies), offsetof(ProgramRecord, mCutOff),
                              offsetof(ProgramRecord, mRoutes), offsetof(ProgramRecord, mModeZone),
                              offsetof(ProgramRecord, mAccordOsc2)};
    for (int i = 0; i < 5; ++i)
        std::memcpy(state.data() + offsets[i], &values[i], sizeof(float));
    SetStored(POLY_ON, 1.0f);
    ASSERT_TRUE(P().SetState(state.data(), state.size()));
    EXPECT_EQ(0.0f, Stored(NBR_VOIES));
    EXPECT_EQ(1.0f, Stored(CUT_OFF));
    EXPECT_EQ(0.0f, Stored(MODULATION01_OUTPUT));
    EXPECT_EQ(2.0f, Stored(MODE_ZONE));
    EXPECT_EQ(1.0f, Stored(ACCORD_OSC2));
    // Oscillator 2 an octave up (the top of its coarse tune), within the tuning table.
    const TarnixEngine::VoiceState& voice = P().GetEngine().GetVoice(0);
    // Index 0 is oscillator 1 and index 1 oscillator 2; an octave doubles the frequency, hence the
    // factor 2.
    EXPECT_NEAR(2.0f * voice.mRangeMultiplier[0], voice.mRangeMultiplier[1], 1e-4f);
    const int voices = P().GetEngine().GetVoiceCount();
    EXPECT_TRUE(voices >= 1 && voices <= 32);
}

TEST_F(TarnixProcessorTest, DataParametersCheckTheirSizes)
{
    std::vector<float> curve(384, 0.25f);
    // A curve is 384 floats of 4 bytes, 1536 bytes in all. One byte less must be refused and must
    // leave the curve without data, not partly written.
    uint32_t wrong = 1535;
    EXPECT_FALSE(P().SetParameterData(COURBE1_RECORDER, curve.data(), &wrong));
    EXPECT_FALSE(P().GetProgram().CurveHasData(0));
    uint32_t right = 1536;
    EXPECT_TRUE(P().SetParameterData(COURBE1_RECORDER, curve.data(), &right));
    EXPECT_TRUE(P().GetProgram().CurveHasData(0));

    std::vector<float> back(384);
    int32_t size = 0;
    EXPECT_TRUE(P().GetParameterData(COURBE1_RECORDER, back.data(), &size));
    EXPECT_EQ(1536, size);
    EXPECT_EQ(curve, back);
    // A null buffer asks only for the size. For VOLUME, which is not a data parameter, the call
    // fails and sets the size to 0, so the 1280 from this query does not linger.
    EXPECT_TRUE(P().GetParameterData(COURBE1_REMANENCE, nullptr, &size));
    EXPECT_EQ(1280, size);
    EXPECT_FALSE(P().GetParameterData(VOLUME, nullptr, &size));
    EXPECT_EQ(0, size);

    ParamInfo data, plain, missing;
    EXPECT_TRUE(P().GetParamInfo(COURBE4_RECORDER, &data));
    EXPECT_EQ(ParamInfo::kType_Data, data.mType);
    EXPECT_EQ(1536u, data.mDataSize);
    EXPECT_TRUE(P().GetParamInfo(VOLUME, &plain));
    EXPECT_EQ(ParamInfo::kType_Float, plain.mType);
    EXPECT_FALSE(P().GetParamInfo(112, &missing));
    EXPECT_STREQ("", missing.mName);
}

// Motion-curve points hold a value minus 0.5: whatever arrives through the data parameter or a
// state is limited to -0.5..0.5 (NaN to -0.5), so that a curve routed to the filter's resonance
// and played cannot overflow the filter.
TEST_F(TarnixProcessorTest, CurvePointsAreLimitedWhereTheyEnter)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float given[] = {1.0e9f, -1.0e9f, nan, inf, -inf, 0.25f, -0.5f, 0.5f};
    const float kept[] = {0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.25f, -0.5f, 0.5f};
    auto curveOf = [](float point) { return std::vector<float>(384, point); };
    // Reads the last of the 384 points, so limiting that stopped before the end of the curve would
    // show.
    auto pointOf = [this](int dataId) {
        std::vector<float> back(384);
        int32_t size = 0;
        EXPECT_TRUE(P().GetParameterData(dataId, back.data(), &size));
        return back[383];
    };
    uint32_t size = 1536;
    for (size_t i = 0; i < std::size(given); ++i)
    {
        std::vector<float> curve = curveOf(given[i]);
        ASSERT_TRUE(P().SetParameterData(COURBE3_RECORDER, curve.data(), &size));
        EXPECT_EQ(pointOf(COURBE3_RECORDER), kept[i]) << given[i];
    }

    // A state is a second way in for curve points and does not pass through SetParameterData, so
    // the same values are tried again by that path.
    uint64_t stateSize = 0;
    ASSERT_TRUE(P().GetState(nullptr, &stateSize));
    std::vector<uint8_t> state(stateSize);
    ASSERT_TRUE(P().GetState(state.data(), &stateSize));
    for (size_t i = 0; i < std::size(given); ++i)
    {
        const std::vector<float> curve = curveOf(given[i]);
        // Skipping one CurveBlock from the start of mCurves lands on the points of the second
        // curve, which is why the result is read back through COURBE2_RECORDER.
        std::memcpy(state.data() + offsetof(ProgramRecord, mCurves) + sizeof(CurveBlock),
                    curve.data(), 1536);
        ASSERT_TRUE(P().SetState(state.data(), state.size()));
        EXPECT_EQ(pointOf(COURBE2_RECORDER), kept[i]) << given[i];
    }

    // Curve 1 at 1e9, routed to the resonance and played: the output stays finite, and not
    // because the engine had to reset a voice.
    SetStored(EMPHASIS, 0.5f);
    SetStored(ON_MOTION_RECORDER, 1.0f);
    SetStored(COURBE1_DEST, 12.0f);
    ASSERT_EQ(P().GetCurveDestination(0), TarnixEngine::Destination::kFilterResonance);
    std::vector<float> curve = curveOf(1.0e9f);
    ASSERT_TRUE(P().SetParameterData(COURBE1_RECORDER, curve.data(), &size));
    P().NoteOnOff(60, 100, 0);
    // The peak shows that the note really sounded; silence would also be finite. Non-finite
    // samples are counted separately and kept out of the peak, so they cannot distort it.
    float peak = 0.0f;
    size_t nonFinite = 0;
    for (int call = 0; call < 10; ++call)
        for (float x : Run(4410))
        {
            nonFinite += std::isfinite(x) ? 0 : 1;
            peak = std::isfinite(x) ? std::max(peak, std::fabs(x)) : peak;
        }
    EXPECT_EQ(nonFinite, 0u);
    EXPECT_GT(peak, 1e-3f);
    EXPECT_EQ(P().GetEngine().GetVoiceFaults(), 0u);
}

// Voices the engine had to reset are reported from the control paths, once per batch. The
// processor never hands the engine such a curve; the test gives it one directly.
TEST(TarnixProcessorFaults, EngineVoiceResetsAreReportedOnTerminate)
{
    struct Handler : IProcessorHandler
    {
        void Log(const char* message, int32_t) override { mLines.emplace_back(message); }
        void DumpData(const void*, uint64_t) override {}
        std::vector<std::string> mLines;
    } handler;
    // Declared after the handler, so it is destroyed first and the handler outlives it.
    TarnixProcessor processor;
    ASSERT_TRUE(processor.Init(&handler));
    std::vector<float> curve(384, std::numeric_limits<float>::quiet_NaN());
    processor.SetParameter(ON_MOTION_RECORDER, 1.0f);
    processor.SetParameter(COURBE1_DEST, processor.GetParams().Normalize(COURBE1_DEST, 11.0f));
    // Goes past SetParameterData, which would turn each NaN into -0.5. Choice 11 sends the curve
    // to the filter cutoff, so the NaN reaches the voice, and the engine has to reset it while the
    // output stays finite.
    processor.GetEngine().SetCurveData(0, curve.data());
    processor.NoteOnOff(60, 100, 0);
    std::vector<float> left(441), right(441);
    float* outputs[2] = {left.data(), right.data()};
    ProcessData call;
    call.mOutputs = outputs;
    call.mOutputsNb = 2;
    call.mFramesNb = 441;
    ASSERT_TRUE(processor.Process(call));
    for (float x : left)
        ASSERT_TRUE(std::isfinite(x));
    ASSERT_GT(processor.GetEngine().GetVoiceFaults(), 0u);

    EXPECT_TRUE(processor.Terminate());
    ASSERT_EQ(handler.mLines.size(), 1u);
    // rfind with position 0 tests only the start of the line; the rest of the message is left
    // open.
    EXPECT_EQ(handler.mLines[0].rfind("Engine output was not finite: ", 0), 0u)
        << handler.mLines[0];
    float rate = 48000.0f;
    // SetUpProcessing is another control path. A second line would mean that faults already
    // reported are reported again.
    processor.SetUpProcessing(&rate);  // nothing new to report
    EXPECT_EQ(handler.mLines.size(), 1u);
}

TEST_F(TarnixProcessorTest, TempoChangesReachTheProcessorOncePerChange)
{
    ProcessData call;
    call.mTempo = 90.0f;
    Run(44, &call);
    EXPECT_EQ(90.0, P().GetHostTempo());
    // A tempo of zero is raised to 0.0001, so the stored tempo stays above zero. The expected
    // value is written as a float widened to double because the host's tempo is a float; the
    // double literal 0.0001 is a slightly different number.
    call.mTempo = 0.0f;
    Run(44, &call);
    EXPECT_EQ(static_cast<double>(0.0001f), P().GetHostTempo());
    call.mTempo = std::numeric_limits<float>::quiet_NaN();
    Run(44, &call);
    EXPECT_EQ(static_cast<double>(0.0001f), P().GetHostTempo());
}

TEST_F(TarnixProcessorTest, ListenerMovesAreReportedWhileTheVocalFilterIsOn)
{
    ProcessData call;
    Run(44, &call);
    EXPECT_EQ(0, call.mParamChangesOut.mCount) << "the vocal filter is off";
    P().SetParameter(ON_FORMANT_FILTER, 1.0f);
    P().SetParameter(FORMANT_LISTENER_X, 0.8f);
    // Starts from a fresh block so that the changes read below can only come from this run.
    call = ProcessData();
    Run(44, &call);
    // Moving only X still reports two changes. The first is X, with the normalized value that was
    // set.
    ASSERT_EQ(2, call.mParamChangesOut.mCount);
    EXPECT_EQ(FORMANT_LISTENER_X, call.mParamChangesOut.mData[0].mId);
    EXPECT_FLOAT_EQ(0.8f, call.mParamChangesOut.mData[0].mValue);
    call = ProcessData();
    Run(44, &call);
    EXPECT_EQ(0, call.mParamChangesOut.mCount) << "nothing moved since";
}

// Two processors get the same parameters, note and call lengths, and differ only in the second
// call: one input channel here, the same signal on both channels there. Both need the identical
// first call, because envelopes and oscillators carry on from it.
TEST_F(TarnixProcessorTest, MonoInputFeedsTheEngineLikeTheSameSignalOnBothChannels)
{
    // The external input through the mixer, a held note opening the voice.
    auto prepare = [](TarnixProcessor& processor) {
        processor.SetParameter(ON_EXT, 1.0f);
        processor.SetParameter(LEVEL_EXT, 0.6f);
        processor.NoteOnOff(60, 100, 0);
    };
    TarnixProcessor stereo;
    ASSERT_TRUE(stereo.Init(nullptr));
    prepare(P());
    prepare(stereo);

    std::vector<float> signal(440);
    for (size_t k = 0; k < signal.size(); ++k)
        signal[k] = std::sin(0.05f * static_cast<float>(k));
    // A stereo call first leaves something else in the right input buffer.
    std::vector<float> noise(44, 0.9f);
    // The 0.9 in the right channel is the trap: a mono call that left the right input buffer alone
    // would mix this into the voice and differ from the reference.
    Run(44, nullptr, 2, signal.data(), noise.data());
    const std::vector<float> mono = Run(440, nullptr, 1, signal.data());

    std::vector<float> l(440), r(440);
    float* outputs[2] = {l.data(), r.data()};
    std::vector<float> warmL(44), warmR(44);
    float* warm[2] = {warmL.data(), warmR.data()};
    float* warmIn[2] = {signal.data(), noise.data()};
    ProcessData first;
    first.mOutputs = warm;
    first.mOutputsNb = 2;
    first.mInputs = warmIn;
    first.mInputsNb = 2;
    first.mFramesNb = 44;
    ASSERT_TRUE(stereo.Process(first));
    float* both[2] = {signal.data(), signal.data()};
    ProcessData data = first;
    data.mOutputs = outputs;
    data.mInputs = both;
    data.mFramesNb = 440;
    ASSERT_TRUE(stereo.Process(data));
    stereo.Terminate();

    float energy = 0.0f;
    for (size_t k = 0; k < mono.size(); ++k)
    {
        // The comparison is exact, since both sides should run the same arithmetic on the same
        // samples. The energy check after the loop rules out two equal silences.
        ASSERT_EQ(l[k], mono[k]) << "frame " << k;
        energy += mono[k] * mono[k];
    }
    EXPECT_GT(energy, 0.0f);
}

TEST_F(TarnixProcessorTest, ExpressionPedalRecordingsModulateTheAmplifierLevel)
{
    EXPECT_EQ(TarnixProcessor::kExpressionPedalDestination,
              P().GetCurveDestinationChoice(FOOT_WHEEL_CONTROL));
    // A recorded parameter maps to the choice index of a curve destination, here 6. The pitch
    // wheel has none and gives -1.
    EXPECT_EQ(6, P().GetCurveDestinationChoice(FINE_OSC3));
    EXPECT_EQ(-1, P().GetCurveDestinationChoice(PITCH_WHEEL_CONTROL));
}

TEST(TarnixProcessorLog, LivesUntilTheLastProcessorGoes)
{
    struct Listener : Meridane::CLog::Output
    {
        void OnLogLine(const std::string& line) override { mLines.push_back(line); }
        std::vector<std::string> mLines;
    };
    auto first = std::make_unique<TarnixProcessor>();
    auto second = std::make_unique<TarnixProcessor>();
    Listener listener;
    {
        // The registration ends with this block, before the listener is read and before the second
        // processor goes, so only what happens inside the block is collected.
        Meridane::CLog::ScopedOutput registration(listener);
        first.reset();

        // The remaining processor still logs into the same log.
        float data[4] = {};
        // 16 bytes instead of the 1536 of a curve, so the call is refused and logs one line.
        uint32_t wrongSize = sizeof(data);
        EXPECT_FALSE(second->SetParameterData(COURBE1_RECORDER, data, &wrongSize));
    }
    // Exactly one line also means that destroying the first processor wrote nothing to the
    // listener. The 192 in the text is the id of COURBE1_RECORDER.
    ASSERT_EQ(1u, listener.mLines.size());
    EXPECT_NE(std::string::npos,
              listener.mLines[0].find("Set Parameter size failed for paramId 192"));
    second.reset();
}
