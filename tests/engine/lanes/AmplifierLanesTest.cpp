// The voice amplifier's lane groups give the scalar path's output bit for bit: voices with and
// without an envelope, per-sample and block-constant inputs, envelopes beyond 0..1, level
// routes (one holding the target at exactly 0, where the level decays and scales alone),
// voices without audio, signals near the flush threshold, the soft clipper on and off, the
// gain gliding, and the playing voices changing from block to block so that groups of every
// size form.

#include "engine/modules/VoiceAmplifier.h"

#include "engine/lanes/LaneWidth.h"
#include "tests/engine/modules/ShapingTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace TarnixEngine;
using Testing::TestSignal;

namespace {

// A level-route value whose target (sqrt(20) - 20^-3) x c + 20^-3 is exactly 0 in float, found
// by stepping from the nearest value; 0 when there is none nearby.
float RouteValueForSilence()
{
    const float span = 4.472136f - 0.000125f;
    const float base = 0.000125f;
    float c = -base / span;
    for (int step = 0; step < 64; ++step)
    {
        if (span * c + base == 0.0f)
            return c;
        c = std::nextafter(c, span * c + base > 0.0f ? -1.0f : 1.0f);
    }
    return 0.0f;
}

struct VoiceInputs
{
    TestSignal audio{0};
    TestSignal envelope{0};
    TestSignal level{1};
};

class AmplifierPair
{
public:
    explicit AmplifierPair(int laneWidth)
    {
        for (auto* amplifier : {&mScalar, &mLanes})
        {
            *amplifier = std::make_unique<VoiceAmplifier>();
            VoiceAmplifierCommand command;
            EXPECT_EQ(0, (*amplifier)->Init(command, VoiceAmplifier::kCommandVoiceCount, 44100));
        }
        mScalar->SetLaneWidth(Lanes::kScalar);
        mLanes->SetLaneWidth(laneWidth);
        const float silence = RouteValueForSilence();
        EXPECT_NE(0.0f, silence);
        for (int v = 0; v < kMaxVoices; ++v)
        {
            VoiceInputs& in = mInputs[v];
            if (v % 4 == 3)
                in.envelope.Get()->mRateFlag = 1;
            if (v % 6 == 5)
                in.audio.Get()->mRateFlag = 1;
            in.level.Block()[0] = v % 3 == 0 ? silence : 0.35f * static_cast<float>(v % 7) - 1.2f;
            for (auto* amplifier : {mScalar.get(), mLanes.get()})
            {
                if (v % 9 != 8)
                    amplifier->Connect(VoiceAmplifier::kInputAudio, in.audio.Get(), v, 5);
                if (v % 5 != 4)
                    amplifier->Connect(VoiceAmplifier::kInputEnvelope, in.envelope.Get(), v, 8);
                if (v % 2 == 0)
                    amplifier->Connect(VoiceAmplifier::kInputLevelRoute, in.level.Get(), v, 19);
            }
            mOutput[0][v] = mScalar->GetSource(v);
            mOutput[1][v] = mLanes->GetSource(v);
        }
    }

    void Send(VoiceAmplifierCommand& command, int code)
    {
        mScalar->HandleCommand(command, code);
        mLanes->HandleCommand(command, code);
    }

    void Block(int block)
    {
        for (int v = 0; v < kMaxVoices; ++v)
        {
            VoiceInputs& in = mInputs[v];
            for (int i = 0; i < kBlockSize; ++i)
            {
                const float n = static_cast<float>(block * kBlockSize + i);
                // With DC; voices 7, 15, ... near the flush threshold of 1e-37.
                const float scale = v % 8 == 7 ? 4e-37f : 0.8f;
                in.audio.Block()[i] = scale * (std::sin(0.07f * n + static_cast<float>(v)) + 0.4f);
                in.envelope.Block()[i] =
                    std::fmod(0.004f * n + 0.1f * static_cast<float>(v), 1.4f) - 0.2f;
            }
            VoiceAmplifierCommand command;
            command.mVoice = v;
            command.mState = (v * 5 + block) % 7 < (block % 4) * 2 + 1 ? kVoicePlaying : kVoiceIdle;
            Send(command, VoiceAmplifier::kCommandVoiceState);
        }
        mScalar->Process();
        mLanes->Process();
        for (int v = 0; v < kMaxVoices; ++v)
        {
            const float* a = mOutput[0][v]->mData - kHistory;
            const float* b = mOutput[1][v]->mData - kHistory;
            ASSERT_EQ(0, std::memcmp(a, b, sizeof(float) * kSignalBufferSize))
                << "voice " << v << ", block " << block;
        }
    }

private:
    std::unique_ptr<VoiceAmplifier> mScalar;
    std::unique_ptr<VoiceAmplifier> mLanes;
    ModulationSignal* mOutput[2][kMaxVoices] = {};
    VoiceInputs mInputs[kMaxVoices];
};

TEST(AmplifierLanes, EveryWidthMatchesTheScalarPathBitForBit)
{
    const Lanes::WidthSet& widths = Lanes::SupportedWidths();
    for (int i = 1; i < widths.mCount; ++i)
    {
        SCOPED_TRACE(testing::Message() << widths.mWidth[i] << " lanes");
        AmplifierPair pair(widths.mWidth[i]);
        for (int block = 0; block < 60; ++block)
        {
            VoiceAmplifierCommand command;
            if (block == 20 || block == 40)
            {
                command.mSoftClip = block == 20 ? 1 : 0;
                pair.Send(command, VoiceAmplifier::kCommandSoftClip);
            }
            if (block % 10 == 5)
            {
                command.mGain = block % 20 == 5 ? 0.3f : 1.7f;
                pair.Send(command, VoiceAmplifier::kCommandGain);
            }
            pair.Block(block);
            if (HasFatalFailure())
                return;
        }
    }
}

}  // namespace
