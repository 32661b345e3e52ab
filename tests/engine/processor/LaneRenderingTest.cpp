// Voices rendered side by side in SIMD lanes sound exactly like voices rendered one by one: the
// same performance through the factory program, at every lane width this processor supports
// and through the scalar path, gives the same output bit for bit at 44.1, 48, 96 and 192 kHz.
//
// The performance holds chords that grow and shrink (so lane groups of every size form and
// break up), per-sample cutoff, resonance and wheel inputs next to block-constant ones, routes
// that only some voices carry, a self-oscillating filter, the soft clipper, glide and a 32-voice
// unison.

#include "engine/processor/TarnixProcessor.h"

#include "engine/lanes/LaneWidth.h"
#include "engine/processor/EngineParamIds.h"
#include "tests/support/AllocationWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace Meridane::Processor;
using namespace Meridane::Processor::ParamIds;
namespace Lanes = TarnixEngine::Lanes;

namespace {

constexpr int kFramesPerCall = 256;

// Matrix choices of the processor's route parameters.
constexpr float kSourceOscillator3 = 0.0f / 15.0f;
constexpr float kSourceFilterEnvelope = 1.0f / 15.0f;
constexpr float kSourceLfo = 8.0f / 15.0f;
constexpr float kDestinationCutoff = 11.0f / 35.0f;
constexpr float kDestinationResonance = 12.0f / 35.0f;

struct Rendering
{
    std::vector<float> mLeft;
    std::vector<float> mRight;
    int mMostVoices = 0;
};

class Performer
{
public:
    Performer(float sampleRate, int laneWidth) : mProcessor(std::make_unique<TarnixProcessor>())
    {
        EXPECT_TRUE(mProcessor->Init(nullptr));
        mProcessor->SetState(nullptr, 0);  // the factory program
        EXPECT_TRUE(mProcessor->SetUpProcessing(&sampleRate));
        Engine().SeedRandom(17u, 29u);
        Engine().SetLaneWidth(laneWidth);
        EXPECT_EQ(laneWidth, Engine().GetLaneWidth());
    }
    ~Performer() { mProcessor->Terminate(); }

    TarnixEngine::CTarnix& Engine() { return mProcessor->GetEngine(); }
    void Set(int id, float normalized) { mProcessor->SetParameter(id, normalized); }
    void Note(int note, int velocity) { mProcessor->NoteOnOff(note, velocity, 0); }

    void Play(int calls, Rendering& out)
    {
        std::vector<float> left(kFramesPerCall), right(kFramesPerCall);
        float* outputs[2] = {left.data(), right.data()};
        for (int c = 0; c < calls; ++c)
        {
            ProcessData data;
            data.mOutputs = outputs;
            data.mOutputsNb = 2;
            data.mFramesNb = kFramesPerCall;
            ASSERT_TRUE(mProcessor->Process(data));
            out.mLeft.insert(out.mLeft.end(), left.begin(), left.end());
            out.mRight.insert(out.mRight.end(), right.begin(), right.end());
            int playing = 0;
            for (int v = 0; v < TarnixProcessor::kVoices; ++v)
                playing += Engine().GetVoice(v).mState == TarnixEngine::kVoicePlaying ? 1 : 0;
            out.mMostVoices = std::max(out.mMostVoices, playing);
        }
    }

private:
    std::unique_ptr<TarnixProcessor> mProcessor;
};

Rendering Perform(float sampleRate, int laneWidth)
{
    Performer p(sampleRate, laneWidth);
    Rendering out;

    // Poly, 32 voices, a resonant filter whose cutoff follows oscillator 3 (per sample) and the
    // LFO (per block), whose resonance follows the filter envelope (per sample), and the wheel
    // into the filter through the modulation mix (per sample).
    p.Set(POLY_ON, 1.0f);
    p.Set(NBR_VOIES, 1.0f);
    p.Set(EMPHASIS, 0.55f);
    p.Set(CUT_OFF, 0.45f);
    p.Set(AMOUNT, 0.7f);
    p.Set(TRAPPE_MODUL, 1.0f);
    p.Set(MODULATION01_INPUT, kSourceOscillator3);
    p.Set(MODULATION01_OUTPUT, kDestinationCutoff);
    p.Set(MODULATION01_AMOUNT, 0.35f);
    p.Set(MODULATION02_INPUT, kSourceFilterEnvelope);
    p.Set(MODULATION02_OUTPUT, kDestinationResonance);
    p.Set(MODULATION02_AMOUNT, 0.6f);
    p.Set(MODULATION03_INPUT, kSourceLfo);
    p.Set(MODULATION03_OUTPUT, kDestinationCutoff);
    p.Set(MODULATION03_AMOUNT, 0.8f);
    p.Set(MODUL_FILTRE, 1.0f);
    p.Set(MIXE_MODULATION, 0.6f);
    p.Set(MODULATION_WHEEL_CONTROL, 0.8f);
    // Every third voice also carries the noise into its resonance: groups mix voices with and
    // without per-sample resonance routes.
    for (int v = 0; v < TarnixProcessor::kVoices; v += 3)
        p.Engine().RouteModulation(TarnixEngine::Source::kNoise,
                                   TarnixEngine::Destination::kFilterResonance, v);

    // Chords that grow and shrink.
    for (int note : {48, 52, 55, 59, 62})
        p.Note(note, 100);
    p.Play(3, out);
    for (int note : {36, 67, 71, 74, 77, 60, 64, 43, 50})
        p.Note(note, 90);
    p.Play(3, out);
    for (int note : {52, 59, 67, 36})
        p.Note(note, 0);
    p.Set(EMPHASIS, 1.0f);  // self-oscillation
    p.Set(CUT_OFF, 0.25f);
    p.Play(4, out);
    for (int note = 30; note < 62; ++note)
        p.Note(note, 40 + note);
    p.Play(4, out);
    p.Set(ALL_NOTES_OFF, 1.0f);
    p.Set(EMPHASIS, 0.2f);
    p.Play(6, out);

    // Glide between single notes and a chord, through the amplifier's soft clipper.
    p.Set(SOFT_DIST, 1.0f);
    p.Set(ON_GLIDE, 1.0f);
    p.Set(PORTAMENTO, 0.45f);
    p.Note(40, 100);
    p.Play(2, out);
    p.Note(40, 0);
    for (int note : {47, 52, 56})
        p.Note(note, 100);
    p.Play(3, out);
    p.Set(ALL_NOTES_OFF, 1.0f);
    p.Play(2, out);

    // Unison: every voice on the one note.
    p.Set(SOFT_DIST, 0.0f);
    p.Set(POLY_ON, 0.0f);
    p.Set(UNISSON_ON, 1.0f);
    p.Set(NBR_VOIES, 1.0f);
    p.Note(45, 110);
    p.Play(3, out);
    p.Note(57, 110);
    p.Play(3, out);
    p.Note(45, 0);
    p.Note(57, 0);
    p.Play(4, out);
    return out;
}

// Index of the first frame whose bits differ, or -1.
long FirstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return static_cast<long>(i);
    return -1;
}

TEST(LaneRendering, EveryWidthSoundsBitForBitLikeTheScalarPath)
{
    const Lanes::WidthSet& widths = Lanes::SupportedWidths();
    ASSERT_GE(widths.mCount, 2) << "an x86-64 processor runs at least 4 lanes";
    for (float sampleRate : {44100.0f, 48000.0f, 96000.0f, 192000.0f})
    {
        const Rendering scalar = Perform(sampleRate, Lanes::kScalar);
        ASSERT_GE(scalar.mMostVoices, 16) << sampleRate;
        double energy = 0.0;
        for (float x : scalar.mLeft)
        {
            ASSERT_TRUE(std::isfinite(x)) << sampleRate;
            energy += static_cast<double>(x) * x;
        }
        ASSERT_GT(energy, 1e-3) << sampleRate;

        for (int i = 1; i < widths.mCount; ++i)
        {
            const int width = widths.mWidth[i];
            const Rendering lanes = Perform(sampleRate, width);
            EXPECT_EQ(-1, FirstDifference(scalar.mLeft, lanes.mLeft))
                << "left, " << width << " lanes at " << sampleRate << " Hz";
            EXPECT_EQ(-1, FirstDifference(scalar.mRight, lanes.mRight))
                << "right, " << width << " lanes at " << sampleRate << " Hz";
        }
    }
}

TEST(LaneRendering, NoWidthAllocatesOnTheAudioThread)
{
    auto processor = std::make_unique<TarnixProcessor>();
    ASSERT_TRUE(processor->Init(nullptr));
    processor->SetState(nullptr, 0);
    processor->SetParameter(POLY_ON, 1.0f);
    processor->SetParameter(NBR_VOIES, 1.0f);
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    ProcessData data;
    data.mOutputs = outputs;
    data.mOutputsNb = 2;
    data.mFramesNb = 512;
    ASSERT_TRUE(processor->Process(data));

    const long before = TarnixTest::AllocationCount();
    const Lanes::WidthSet& widths = Lanes::SupportedWidths();
    for (int i = 0; i < widths.mCount; ++i)
    {
        processor->GetEngine().SetLaneWidth(widths.mWidth[i]);
        for (int note = 40; note < 40 + 6 * (i + 1) && note < 72; ++note)
            processor->NoteOnOff(note, 100, 0);
        for (int call = 0; call < 4; ++call)
            EXPECT_TRUE(processor->Process(data));
    }
    EXPECT_EQ(before, TarnixTest::AllocationCount());
    processor->Terminate();
}

}  // namespace
