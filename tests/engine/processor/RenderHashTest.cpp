// The engine's sound, pinned: the factory program played plain, through a varied performance and
// as a full 32-voice chord through every oscillator wave with sync and noise renders to the
// recorded hashes at 44.1, 48 and 96 kHz, through the scalar path and every lane width of this
// processor alike.
//
// A refactoring of the engine keeps these hashes. A deliberate change of the sound changes them:
// run the suite, check by ear or by test that the new sound is the intended one, and record the
// hashes the failure prints.
//
// The performance reaches every module and most routes: poly, mono and unison voice modes with
// legato and glide, every oscillator wave, range, sync and keyboard switch, pink noise and the
// external input (fed with a tone, then looped from the amplifier), cutoff, emphasis and both
// envelopes, keyboard follow, the modulation matrix into pitch, width, cutoff, resonance, levels,
// envelope times and pan, the LFO free and tempo-synced, the wheels, aftertouch, key pressure and
// the hold pedal, chorus, the synced delay, the vocal filter with its LFO, the arpeggiator, the
// soft clipper, voice detune and drift, master tune, a motion recording and its playback.

#include "engine/processor/TarnixProcessor.h"

#include "engine/lanes/LaneWidth.h"
#include "engine/modules/MotionRecorderCurve.h"
#include "engine/processor/EngineParamIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace Meridane::Processor;
using namespace Meridane::Processor::ParamIds;
using TarnixEngine::MotionRecorderCurve;
namespace Lanes = TarnixEngine::Lanes;

namespace {

constexpr int kFramesPerCall = 300;  // not a multiple of the engine block

// 64-bit FNV-1a over the bits of every sample, left and right interleaved.
class RenderHash
{
public:
    void Add(const float* left, const float* right, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            AddFloat(left[i]);
            AddFloat(right[i]);
        }
    }
    uint64_t Value() const { return mHash; }

private:
    void AddFloat(float x)
    {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof(bits));
        for (int b = 0; b < 4; ++b)
        {
            mHash ^= (bits >> (8 * b)) & 0xffu;
            mHash *= 0x100000001b3ull;
        }
    }
    uint64_t mHash = 0xcbf29ce484222325ull;
};

class Performer
{
public:
    Performer(float sampleRate, int laneWidth)
        : mProcessor(std::make_unique<TarnixProcessor>()),
          mSampleRate(sampleRate),
          mLeft(kFramesPerCall),
          mRight(kFramesPerCall),
          mInLeft(kFramesPerCall),
          mInRight(kFramesPerCall)
    {
        EXPECT_TRUE(mProcessor->Init(nullptr));
        mProcessor->SetState(nullptr, 0);  // the factory program
        EXPECT_TRUE(mProcessor->SetUpProcessing(&sampleRate));
        mProcessor->GetEngine().SeedRandom(1234u, 5678u);
        mProcessor->GetEngine().SetLaneWidth(laneWidth);
        EXPECT_EQ(laneWidth, mProcessor->GetEngine().GetLaneWidth());
    }
    ~Performer() { mProcessor->Terminate(); }

    void Set(int id, float normalized) { mProcessor->SetParameter(id, normalized); }
    // A choice parameter whose stored value is the choice index, out of `last`.
    void Choose(int id, int choice, int last)
    {
        Set(id, static_cast<float>(choice) / static_cast<float>(last));
    }
    void Note(int note, int velocity) { mProcessor->NoteOnOff(note, velocity, 0); }
    void Pressure(int note, int pressure) { mProcessor->PolyPressure(note, pressure); }
    // The points of a motion curve (0..3), as the plug-in hands them over.
    void SetCurve(int curve, const std::vector<float>& points)
    {
        uint32_t size = static_cast<uint32_t>(points.size() * sizeof(float));
        EXPECT_TRUE(
            mProcessor->SetParameterData(COURBE1_RECORDER + 12 * curve, points.data(), &size));
    }
    bool CurveHasData(int curve) const { return mProcessor->GetProgram().CurveHasData(curve); }
    void SetTempo(float tempo) { mTempo = tempo; }
    void SetInputTone(bool on) { mInputTone = on; }

    void Play(int calls)
    {
        float* outputs[2] = {mLeft.data(), mRight.data()};
        float* inputs[2] = {mInLeft.data(), mInRight.data()};
        for (int c = 0; c < calls; ++c)
        {
            for (int i = 0; i < kFramesPerCall; ++i)
            {
                const double phase = 2.0 * M_PI * 220.0 * static_cast<double>(mInputFrame++) /
                                     static_cast<double>(mSampleRate);
                mInLeft[i] = mInputTone ? static_cast<float>(0.3 * std::sin(phase)) : 0.0f;
                mInRight[i] = mInputTone ? static_cast<float>(0.2 * std::sin(1.5 * phase)) : 0.0f;
            }
            ProcessData data;
            data.mTempo = mTempo;
            data.mOutputs = outputs;
            data.mOutputsNb = 2;
            data.mInputs = inputs;
            data.mInputsNb = 2;
            data.mFramesNb = kFramesPerCall;
            ASSERT_TRUE(mProcessor->Process(data));
            mHash.Add(mLeft.data(), mRight.data(), kFramesPerCall);
            for (int i = 0; i < kFramesPerCall; ++i)
            {
                ASSERT_TRUE(std::isfinite(mLeft[i]) && std::isfinite(mRight[i]));
                mEnergy += static_cast<double>(mLeft[i]) * mLeft[i];
            }
        }
    }

    uint64_t Hash() const { return mHash.Value(); }
    int SoundingCount() { return mProcessor->GetEngine().GetSoundingCount(); }
    double Energy() const { return mEnergy; }

private:
    std::unique_ptr<TarnixProcessor> mProcessor;
    float mSampleRate;
    float mTempo = 120.0f;
    bool mInputTone = false;
    long mInputFrame = 0;
    std::vector<float> mLeft, mRight, mInLeft, mInRight;
    RenderHash mHash;
    double mEnergy = 0.0;
};

// Choices of the matrix parameters: sources out of 15, destinations out of 35.
constexpr int kSources = 15;
constexpr int kDestinations = 35;
constexpr int kSourceOscillator3 = 0;
constexpr int kSourceFilterEnvelope = 1;
constexpr int kSourceAmplifierEnvelope = 2;
constexpr int kSourcePitchWheel = 3;
constexpr int kSourceModulationWheel = 4;
constexpr int kSourceAftertouch = 5;
constexpr int kSourceVelocity = 7;
constexpr int kSourceLfo = 8;
constexpr int kSourceKeyboard = 9;
constexpr int kSourceSpread = 13;
constexpr int kSourceRandom1 = 14;
constexpr int kDestinationOsc1Pitch = 0;
constexpr int kDestinationOsc1Width = 1;
constexpr int kDestinationMixerLevel = 2;
constexpr int kDestinationCutoff = 11;
constexpr int kDestinationResonance = 12;
constexpr int kDestinationFilterAttack = 13;
constexpr int kDestinationAmpSustain = 19;
constexpr int kDestinationPan = 33;
constexpr int kDestinationFormantX = 34;

// The factory program as it comes: a few notes and a chord.
uint64_t PlainRender(float sampleRate, int laneWidth)
{
    Performer p(sampleRate, laneWidth);
    p.Note(60, 100);
    p.Play(4);
    for (int note : {48, 55, 64, 67})
        p.Note(note, 80);
    p.Play(6);
    for (int note : {48, 55, 60, 64, 67})
        p.Note(note, 0);
    p.Play(6);
    EXPECT_GT(p.Energy(), 1e-3);
    return p.Hash();
}

uint64_t PerformanceRender(float sampleRate, int laneWidth)
{
    Performer p(sampleRate, laneWidth);

    // Poly: resonant filter with keyboard follow, routes from envelopes, LFO, keyboard, spread
    // and random values, chorus on.
    p.Set(POLY_ON, 1.0f);
    p.Set(NBR_VOIES, 0.9f);
    p.Set(DETUNE_VOIES, 0.4f);
    p.Set(TUNE, 0.55f);
    p.Set(CUT_OFF, 0.5f);
    p.Set(EMPHASIS, 0.6f);
    p.Set(AMOUNT, 0.65f);
    p.Set(KEYB_FOLLOW1_ON, 1.0f);
    p.Set(KEYB_FOLLOW2_ON, 1.0f);
    p.Set(TEMPS_ATTAQUE_VCF, 0.2f);
    p.Set(TEMPS_DECAY_VCF, 0.5f);
    p.Set(LEVEL_SUSTAIN_VCF, 0.3f);
    p.Set(TEMPS_ATTAQUE_VCA, 0.1f);
    p.Set(TEMPS_DECAY_VCA, 0.45f);
    p.Set(LEVEL_SUSTAIN_VCA, 0.7f);
    p.Set(WAVE_OSC1, 0.1f);
    p.Set(WAVE_OSC2, 0.6f);
    p.Set(WAVE_OSC3, 0.9f);
    p.Set(WIDTH_OSC2, 0.3f);
    p.Set(RANGE_OSC2, 0.7f);
    p.Set(ACCORD_OSC2, 0.6f);
    p.Set(FINE_OSC2, 0.52f);
    p.Set(FINE_OSC3, 0.47f);
    p.Set(LEVEL_OSC2, 0.8f);
    p.Set(LEVEL_OSC3, 0.6f);
    p.Set(ON_NOISE, 1.0f);
    p.Set(ON_ROSE, 1.0f);
    p.Set(LEVEL_NOISE, 0.2f);
    p.Set(TRAPPE_MODUL, 1.0f);
    p.Choose(MODULATION01_INPUT, kSourceLfo, kSources);
    p.Choose(MODULATION01_OUTPUT, kDestinationCutoff, kDestinations);
    p.Set(MODULATION01_AMOUNT, 0.7f);
    p.Choose(MODULATION02_INPUT, kSourceFilterEnvelope, kSources);
    p.Choose(MODULATION02_OUTPUT, kDestinationResonance, kDestinations);
    p.Set(MODULATION02_AMOUNT, 0.65f);
    p.Choose(MODULATION03_INPUT, kSourceSpread, kSources);
    p.Choose(MODULATION03_OUTPUT, kDestinationPan, kDestinations);
    p.Set(MODULATION03_AMOUNT, 0.9f);
    p.Choose(MODULATION04_INPUT, kSourceKeyboard, kSources);
    p.Choose(MODULATION04_OUTPUT, kDestinationOsc1Width, kDestinations);
    p.Set(MODULATION04_AMOUNT, 0.3f);
    p.Choose(MODULATION05_INPUT, kSourceRandom1, kSources);
    p.Choose(MODULATION05_OUTPUT, kDestinationOsc1Pitch, kDestinations);
    p.Set(MODULATION05_AMOUNT, 0.55f);
    p.Choose(MODULATION06_INPUT, kSourceVelocity, kSources);
    p.Choose(MODULATION06_OUTPUT, kDestinationAmpSustain, kDestinations);
    p.Set(MODULATION06_AMOUNT, 0.8f);
    p.Choose(MODULATION07_INPUT, kSourceAmplifierEnvelope, kSources);
    p.Choose(MODULATION07_OUTPUT, kDestinationFilterAttack, kDestinations);
    p.Set(MODULATION07_AMOUNT, 0.4f);
    p.Set(LFO_RATE, 0.6f);
    p.Set(LFO_WAVE_EXT, 0.4f);
    p.Set(ON_CHORUS, 1.0f);
    p.Set(TYPE_CHORUS, 0.6f);
    p.Set(DEPTH_CHORUS, 0.7f);
    p.Set(DRY_WET_CHORUS, 0.4f);
    for (int note : {48, 52, 55, 59, 62, 65})
        p.Note(note, 70 + note % 40);
    p.Play(5);
    p.Set(MODULATION_WHEEL_CONTROL, 0.7f);
    p.Set(PITCH_WHEEL_CONTROL, 0.8f);
    p.Set(PITCH_BEND_ACTIF, 1.0f);
    p.Set(AFTERTOUCH_CONTROL, 0.5f);
    p.Pressure(55, 90);
    for (int note : {36, 71, 74, 79})
        p.Note(note, 110);
    p.Play(5);
    p.Set(HOLD_CONTROL, 1.0f);
    for (int note : {48, 52, 55, 71})
        p.Note(note, 0);
    p.Play(3);
    p.Set(HOLD_CONTROL, 0.0f);
    p.Set(EMPHASIS, 1.0f);  // self-oscillation
    p.Set(CUT_OFF, 0.3f);
    p.Play(4);
    p.Set(ALL_NOTES_OFF, 1.0f);
    p.Set(PITCH_WHEEL_CONTROL, 0.5f);
    p.Play(3);

    // Mono with legato and glide, oscillator sync and keyboard switches, the soft clipper, the
    // delay synced to the host, the LFO synced and into the mixer level, the expression pedal.
    p.Set(POLY_ON, 0.0f);
    p.Set(UNISSON_ON, 0.0f);
    p.Set(MODE_ZONE, 0.5f);
    p.Set(MODE_LEGATO, 0.5f);
    p.Set(EMPHASIS, 0.35f);
    p.Set(CUT_OFF, 0.6f);
    p.Set(ON_GLIDE, 1.0f);
    p.Set(PORTAMENTO, 0.4f);
    p.Set(SYNCHRO_OSC1, 1.0f);
    p.Set(KEYB_OSC2, 0.0f);
    p.Set(KEYB_OSC3, 0.0f);
    p.Set(RANGE_OSC3, 0.0f);
    p.Set(MODUL_OSC, 1.0f);
    p.Set(MODUL_FILTRE, 1.0f);
    p.Set(MIXE_MODULATION, 0.5f);
    p.Set(SOFT_DIST, 1.0f);
    p.Set(ON_DELAI, 1.0f);
    p.Set(SYNC_DELAI, 1.0f);
    p.Set(SPEED_DELAI_LEFT, 0.3f);
    p.Set(SPEED_DELAI_RIGHT, 0.45f);
    p.Set(DEPTH_DELAI_LEFT, 0.5f);
    p.Set(DRY_WET_DELAI, 0.4f);
    p.Set(LFO_SYNC, 1.0f);
    p.Choose(MODULATION08_INPUT, kSourceLfo, kSources);
    p.Choose(MODULATION08_OUTPUT, kDestinationMixerLevel, kDestinations);
    p.Set(MODULATION08_AMOUNT, 0.2f);
    p.Set(FOOT_WHEEL_CONTROL, 0.6f);
    p.SetTempo(132.0f);
    p.Note(45, 100);
    p.Play(3);
    p.Note(52, 100);
    p.Play(3);
    p.Note(45, 0);
    p.Play(3);
    p.Note(57, 90);
    p.Play(2);
    p.Note(52, 0);
    p.Note(57, 0);
    p.Play(4);

    // Unison with the vocal filter and its LFO, the external input from a tone, master tune.
    p.Set(UNISSON_ON, 1.0f);
    p.Set(NBR_VOIES, 0.6f);
    p.Set(SYNCHRO_OSC1, 0.0f);
    p.Set(ON_GLIDE, 0.0f);
    p.Set(ON_FORMANT_FILTER, 1.0f);
    p.Set(FORMANT_DRY_WET, 0.7f);
    p.Set(FORMANT_Q, 0.6f);
    p.Set(FORMANT_LFO_ON, 1.0f);
    p.Set(FORMANT_LFO_RATE, 0.4f);
    p.Set(FORMANT_LISTENER_X, 0.3f);
    p.Set(FORMANT_LISTENER_Y, 0.7f);
    p.Choose(MODULATION03_INPUT, kSourceModulationWheel, kSources);
    p.Choose(MODULATION03_OUTPUT, kDestinationFormantX, kDestinations);
    p.Set(ON_EXT, 1.0f);
    p.Set(LEVEL_EXT, 0.5f);
    p.SetInputTone(true);
    p.Set(TUNE, 0.42f);
    p.Note(50, 120);
    p.Play(6);
    p.Set(ON_EXT, 0.5f);  // the amplifier's second output into the external input
    p.Play(3);
    p.Note(50, 0);
    p.Play(3);

    // Poly again: a motion recording of the cutoff over one held note and its playback, a given
    // curve played back into the pan, the arpeggiator synced, then the pitch wheel and
    // aftertouch as matrix sources.
    p.Set(UNISSON_ON, 0.0f);
    p.Set(POLY_ON, 1.0f);
    p.Set(NBR_VOIES, 0.5f);
    p.Set(ON_EXT, 0.0f);
    p.SetInputTone(false);
    p.Set(ON_FORMANT_FILTER, 0.0f);
    std::vector<float> triangle(MotionRecorderCurve::kPoints);
    for (size_t i = 0; i < triangle.size(); ++i)
        triangle[i] = std::fabs(static_cast<float>(i % 96) / 48.0f - 1.0f) - 0.5f;
    p.SetCurve(0, std::vector<float>(MotionRecorderCurve::kPoints, 0.0f));
    p.SetCurve(1, triangle);
    p.Choose(COURBE2_DEST, kDestinationPan, kDestinations);
    p.Set(COURBE2_READ, 1.0f);
    p.Set(COURBE2_AMOUNT, 0.9f);
    p.Set(COURBE2_SPEED, 0.8f);
    p.Set(COURBE2_LOOP, 1.0f);
    p.Set(ON_MOTION_RECORDER, 1.0f);
    p.Set(MOTION_REC_START_STOP, 1.0f);
    p.Note(55, 100);
    for (int step = 0; step < 6; ++step)
    {
        p.Set(CUT_OFF, 0.3f + 0.08f * static_cast<float>(step));
        p.Play(1);
    }
    p.Note(55, 0);
    p.Play(2);
    EXPECT_TRUE(p.CurveHasData(0)) << "the recording ended with the note";
    p.Set(ARP_PLAY, 1.0f);
    p.Set(ARP_SYNC, 1.0f);
    p.Set(ARP_MODE, 0.5f);
    p.Set(ARP_OCTAVE, 0.4f);
    p.Set(ARP_SPEED, 0.7f);
    for (int note : {50, 53, 57})
        p.Note(note, 95);
    p.Play(5);
    p.Set(ARP_PLAY, 0.0f);
    for (int note : {50, 53, 57})
        p.Note(note, 0);
    p.Choose(MODULATION01_INPUT, kSourcePitchWheel, kSources);
    p.Choose(MODULATION02_INPUT, kSourceAftertouch, kSources);
    p.Choose(MODULATION04_INPUT, kSourceOscillator3, kSources);
    p.Set(PITCH_WHEEL_CONTROL, 0.2f);
    p.Set(AFTERTOUCH_CONTROL, 0.9f);
    for (int note : {43, 62, 69})
        p.Note(note, 64);
    p.Play(4);
    p.Set(PANIC, 1.0f);
    p.Play(2);
    EXPECT_GT(p.Energy(), 1e-3);
    return p.Hash();
}

// Every voice busy: a 32-note chord while the three oscillators step through each of their six
// waves (oscillator 2 synced to oscillator 1, oscillator 3 in both ranges), white then pink
// noise, and the chord thinned and filled again so that voices stop and start mid-render.
uint64_t FullChordRender(float sampleRate, int laneWidth)
{
    Performer p(sampleRate, laneWidth);
    p.Set(POLY_ON, 1.0f);
    p.Set(NBR_VOIES, 1.0f);  // 32 voices
    p.Set(LEVEL_SUSTAIN_VCA, 1.0f);
    p.Set(CUT_OFF, 0.7f);
    p.Set(EMPHASIS, 0.3f);
    for (int id : {ON_OSC1, ON_OSC2, ON_OSC3, ON_NOISE})
        p.Set(id, 1.0f);
    for (int id : {LEVEL_OSC1, LEVEL_OSC2, LEVEL_OSC3})
        p.Set(id, 0.6f);
    p.Set(LEVEL_NOISE, 0.3f);
    p.Set(SYNCHRO_OSC1, 1.0f);
    p.Set(RANGE_OSC2, 0.7f);
    p.Set(FINE_OSC2, 0.53f);
    p.Set(DETUNE_VOIES, 0.5f);
    for (int v = 0; v < 32; ++v)
        p.Note(30 + 2 * v, 60 + v);
    for (int step = 0; step < 6; ++step)
    {
        const auto sixth = [](int zone) { return (static_cast<float>(zone) + 0.5f) / 6.0f; };
        p.Set(WAVE_OSC1, sixth(step));
        p.Set(WAVE_OSC2, sixth((step + 2) % 6));
        p.Set(WAVE_OSC3, sixth((step + 4) % 6));
        p.Set(WIDTH_OSC1, 0.2f + 0.1f * static_cast<float>(step));
        p.Set(RANGE_OSC3, step % 2 == 0 ? 0.0f : 0.6f);
        p.Set(ON_ROSE, step >= 3 ? 1.0f : 0.0f);
        p.Play(2);
        if (step == 0)
        {
            EXPECT_EQ(32, p.SoundingCount());
        }
        for (int v = 0; v < 32 && (step == 2 || step == 3); v += 3)
            p.Note(step == 2 ? 30 + 2 * v : 31 + 2 * v, step == 2 ? 0 : 90);
    }
    for (int v = 0; v < 32; ++v)
    {
        p.Note(30 + 2 * v, 0);
        p.Note(31 + 2 * v, 0);
    }
    p.Play(3);
    EXPECT_GT(p.Energy(), 1e-3);
    return p.Hash();
}

struct RecordedHashes
{
    float mSampleRate;
    uint64_t mPlain;
    uint64_t mPerformance;
    uint64_t mFullChord;
};

constexpr RecordedHashes kRecorded[] = {
    {44100.0f, 0x1030b814a8f17e7full, 0x2fefcc0179c94a12ull, 0x5d4233c309e9e483ull},
    {48000.0f, 0x4e9592d634150df8ull, 0x00976b39823d3db4ull, 0xf0cfbf57626a5d0bull},
    {96000.0f, 0xec95dd8e5ed93bc4ull, 0x4168609e55428d34ull, 0x208956c7af936e87ull},
};

TEST(RenderHash, FactoryProgramAndPerformanceSoundAsRecorded)
{
    const Lanes::WidthSet& widths = Lanes::SupportedWidths();
    for (const RecordedHashes& recorded : kRecorded)
    {
        for (int w = 0; w < widths.mCount; ++w)
        {
            const int width = widths.mWidth[w];
            const uint64_t plain = PlainRender(recorded.mSampleRate, width);
            const uint64_t performance = PerformanceRender(recorded.mSampleRate, width);
            EXPECT_EQ(recorded.mPlain, plain)
                << "factory program, " << width << " lanes at " << recorded.mSampleRate << " Hz: 0x"
                << std::hex << plain;
            EXPECT_EQ(recorded.mPerformance, performance)
                << "performance, " << width << " lanes at " << recorded.mSampleRate << " Hz: 0x"
                << std::hex << performance;
            const uint64_t fullChord = FullChordRender(recorded.mSampleRate, width);
            EXPECT_EQ(recorded.mFullChord, fullChord)
                << "full chord, " << width << " lanes at " << recorded.mSampleRate << " Hz: 0x"
                << std::hex << fullChord;
        }
    }
}

}  // namespace
