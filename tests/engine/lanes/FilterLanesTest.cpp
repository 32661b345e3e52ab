// The voice filter's lane groups give the scalar path's output bit for bit, for voices whose
// inputs differ in every way a group mixes: per-sample and block-constant cutoff, resonance,
// wheel, envelope and audio inputs, resonance below zero and far into self-oscillation, cutoff
// offsets beyond +-120 semitones and below the 20 Hz floor, signals loud enough for every
// region of the saturation, -0 inputs; with the playing voices changing from block to block
// so that groups of every size form, at every oversampling factor.

#include "engine/modules/VoiceFilter.h"

#include "engine/lanes/LaneWidth.h"
#include "tests/engine/modules/ShapingTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

using namespace TarnixEngine;
using Testing::TestSignal;

namespace {

// The inputs of one voice, shared by the two filters under comparison.
struct VoiceInputs
{
    TestSignal audio{0};
    TestSignal envelope{0};
    TestSignal blockCutoff{1};
    TestSignal sampleCutoff{0};
    TestSignal sampleResonance{0};
    TestSignal wheel{0};
};

class FilterPair
{
public:
    FilterPair(float sampleRate, int laneWidth)
    {
        for (auto* filter : {&mScalar, &mLanes})
        {
            *filter = std::make_unique<VoiceFilter>();
            VoiceFilterCommand command;
            EXPECT_EQ(0, (*filter)->Init(command, VoiceFilter::kCommandVoiceCount, 44100));
            (*filter)->SetSampleRate(sampleRate);
        }
        mScalar->SetLaneWidth(Lanes::kScalar);
        mLanes->SetLaneWidth(laneWidth);
        for (int v = 0; v < kMaxVoices; ++v)
        {
            mOutput[0][v] = mScalar->GetSource(v);
            mOutput[1][v] = mLanes->GetSource(v);
            Wire(v);
        }
    }

    // Renders one block with the voices `playing` says and compares every voice's buffer.
    void Block(int block, bool (*playing)(int voice, int block))
    {
        for (int v = 0; v < kMaxVoices; ++v)
        {
            Feed(v, block);
            VoiceFilterCommand command;
            command.mVoice = v;
            command.mState = playing(v, block) ? kVoicePlaying : kVoiceIdle;
            mScalar->HandleCommand(command, VoiceFilter::kCommandVoiceState);
            mLanes->HandleCommand(command, VoiceFilter::kCommandVoiceState);
        }
        mScalar->Process();
        mLanes->Process();
        for (int v = 0; v < kMaxVoices; ++v)
        {
            const float* a = mOutput[0][v]->mData - kHistory;
            const float* b = mOutput[1][v]->mData - kHistory;
            ASSERT_EQ(0, std::memcmp(a, b, sizeof(float) * kSignalBufferSize))
                << "voice " << v << ", block " << block;
            for (int i = 0; i < kSignalBufferSize; ++i)
                ASSERT_TRUE(std::isfinite(a[i])) << "voice " << v << ", block " << block;
        }
    }

private:
    void Wire(int v)
    {
        VoiceInputs& in = mInputs[v];
        // A quarter of the voices read block-constant envelopes and audio; the wheel is
        // per sample for every other voice.
        if (v % 4 == 3)
        {
            in.envelope.Get()->mRateFlag = 1;
            in.audio.Get()->mRateFlag = 1;
        }
        in.wheel.Get()->mRateFlag = v % 2;
        for (auto* filter : {mScalar.get(), mLanes.get()})
        {
            filter->Connect(VoiceFilter::kInputAudio, in.audio.Get(), v, 9);
            if (v % 5 != 4)
                filter->Connect(VoiceFilter::kInputEnvelope, in.envelope.Get(), v, 7);
            if (v % 3 != 0)
                filter->Connect(VoiceFilter::kInputWheel, in.wheel.Get(), v, 10);
            filter->Connect(VoiceFilter::kInputCutoffRoute, in.blockCutoff.Get(), v, 18);
            if (v % 4 == 2)
                filter->Connect(VoiceFilter::kInputCutoffRoute, in.sampleCutoff.Get(), v, 0);
            if (v % 3 == 1)
                filter->Connect(VoiceFilter::kInputResonanceRoute, in.sampleResonance.Get(), v, 8);

            VoiceFilterCommand command;
            command.mVoice = v;
            command.mCutoff = 5.0f * std::pow(1.35f, static_cast<float>(v));  // 5 Hz .. 55 kHz
            const float emphasis[] = {0.0f, 0.7f, 4.5f, -1.0f, 12.0f};
            command.mEmphasis = emphasis[v % 5];
            filter->HandleCommand(command, VoiceFilter::kCommandCutoff);
            command.mEnvelopeAmount = v % 2 == 0 ? 1.4f : -0.6f;
            filter->HandleCommand(command, VoiceFilter::kCommandEnvelopeAmount);
            command.mWheelDepth = -0.8f;
            filter->HandleCommand(command, VoiceFilter::kCommandWheelDepth);
        }
    }

    void Feed(int v, int block)
    {
        VoiceInputs& in = mInputs[v];
        // Loud voices reach the second and third region of the saturation.
        const float level = v % 4 == 0 ? 40.0f : (v % 4 == 1 ? 0.01f : 1.5f);
        for (int i = 0; i < kBlockSize; ++i)
        {
            const float n = static_cast<float>(block * kBlockSize + i);
            float x = level * std::sin(0.05f * n * (1.0f + 0.1f * static_cast<float>(v)));
            if (v == 7 && i % 5 == 0)
                x = -0.0f;
            // Silent voices without resonance: every stage sees exact zeros of either sign.
            if (v == 10 || v == 15)
                x = v == 10 ? 0.0f : -0.0f;
            in.audio.Block()[i] = x;
            in.envelope.Block()[i] = std::fmod(0.013f * n, 1.2f) - 0.1f;
            in.sampleCutoff.Block()[i] =
                1.3f * std::sin(0.02f * n + static_cast<float>(v));  // +-140 semitones
            in.sampleResonance.Block()[i] = -0.3f + 0.5f * std::sin(0.03f * n);
            in.wheel.Block()[i] = 0.5f + 0.5f * std::sin(0.011f * n + static_cast<float>(v));
        }
        in.blockCutoff.Block()[0] = -0.4f + 0.01f * static_cast<float>(v + block % 7);
    }

    std::unique_ptr<VoiceFilter> mScalar;
    std::unique_ptr<VoiceFilter> mLanes;
    ModulationSignal* mOutput[2][kMaxVoices] = {};
    VoiceInputs mInputs[kMaxVoices];
};

// Which voices play in a block: all, none, one, two, three, then varied subsets.
bool Playing(int voice, int block)
{
    switch (block % 8)
    {
    case 0:
        return true;
    case 1:
        return false;
    case 2:
        return voice == 5;
    case 3:
        return voice == 5 || voice == 30;
    case 4:
        return voice < 3;
    case 5:
        return voice % 2 == 1;
    case 6:
        return voice < 17;
    default:
        return (voice * 7 + block) % 5 != 0;
    }
}

// The bits of a float, so that -0 and +0 compare unequal.
uint32_t Bits(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    return bits;
}

TEST(FilterLanes, CurvesMatchTheScalarOnesOnEveryBoundaryAndAcrossTheirRange)
{
    // Region and range boundaries with their neighbours, signed zeros, infinities, and a sweep.
    std::vector<float> x;
    for (float edge : {0.0f, 1.0f, 2.0f, 60.0f, 120.0f, 1.4142135f, 1.4908422f, 1.5091578f})
    {
        for (float sign : {1.0f, -1.0f})
        {
            const float e = sign * edge;
            x.push_back(e);
            x.push_back(std::nextafter(e, std::numeric_limits<float>::infinity()));
            x.push_back(std::nextafter(e, -std::numeric_limits<float>::infinity()));
        }
    }
    x.push_back(std::numeric_limits<float>::infinity());
    x.push_back(-std::numeric_limits<float>::infinity());
    x.push_back(std::numeric_limits<float>::denorm_min());
    for (int i = -20000; i <= 20000; ++i)
        x.push_back(0.0071f * static_cast<float>(i));  // -142 .. 142
    const int count = static_cast<int>(x.size());

    const Lanes::WidthSet& widths = Lanes::SupportedWidths();
    for (int w = 1; w < widths.mCount; ++w)
    {
        std::vector<float> saturated(x.size()), ratio(x.size()), correction(x.size());
        ASSERT_TRUE(Lanes::EvaluateFilterCurves(widths.mWidth[w], x.data(), count, saturated.data(),
                                                ratio.data(), correction.data()));
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ(Bits(VoiceFilter::Saturate(x[i])), Bits(saturated[i]))
                << "Saturate(" << x[i] << ") at " << widths.mWidth[w];
            ASSERT_EQ(Bits(VoiceFilter::SemitoneRatio(x[i])), Bits(ratio[i]))
                << "SemitoneRatio(" << x[i] << ") at " << widths.mWidth[w];
            ASSERT_EQ(Bits(VoiceFilter::CutoffCorrection(x[i])), Bits(correction[i]))
                << "CutoffCorrection(" << x[i] << ") at " << widths.mWidth[w];
        }
    }
    EXPECT_FALSE(
        Lanes::EvaluateFilterCurves(Lanes::kScalar, x.data(), count, nullptr, nullptr, nullptr));
}

TEST(FilterLanes, EveryWidthMatchesTheScalarPathBitForBit)
{
    const Lanes::WidthSet& widths = Lanes::SupportedWidths();
    for (float sampleRate : {44100.0f, 96000.0f, 192000.0f})
    {
        for (int i = 1; i < widths.mCount; ++i)
        {
            SCOPED_TRACE(testing::Message() << widths.mWidth[i] << " lanes at " << sampleRate);
            FilterPair pair(sampleRate, widths.mWidth[i]);
            for (int block = 0; block < 48; ++block)
            {
                pair.Block(block, Playing);
                if (HasFatalFailure())
                    return;
            }
        }
    }
}

}  // namespace
