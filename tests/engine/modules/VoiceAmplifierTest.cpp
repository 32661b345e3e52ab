/*
 * Checks a per-voice amplifier by feeding one voice synthetic blocks and comparing output levels
 * with closed-form values. The rig initialises the module, takes the voice's output, connects an
 * audio input and sets the voice playing; after that each rendered block is one write to the input
 * followed by one Process call. An alternating signal serves for level measurements because it
 * passes the module's DC filter almost unchanged, while a constant input exposes that filter.
 * Levels and gains move gradually, so the tests render enough blocks to settle before they
 * measure.
 */
#include "engine/modules/VoiceAmplifier.h"

#include "ShapingTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace TarnixEngine;
using Testing::SineWriter;
using Testing::TestSignal;

namespace {

constexpr int kVoice = 6;
// A decay by a factor of 10^40 per second at 44.1 kHz, about 0.9979 per sample.
const double kPole = std::pow(10.0, -40.0 / 44100.0);

// One playing voice of an amplifier set up at 44.1 kHz, fed by hand-built signals.
class AmplifierRig
{
public:
    // Init comes before the output is fetched and the input connected. The 5 is the connection
    // key, which a later Disconnect has to repeat together with the voice.
    AmplifierRig() : mAmplifier(std::make_unique<VoiceAmplifier>())
    {
        VoiceAmplifierCommand command;
        EXPECT_EQ(mAmplifier->Init(command, VoiceAmplifier::kCommandVoiceCount, 44100), 0);
        mAmplifier->SetSampleRate(44100.0f);
        mOutput = mAmplifier->GetSource(kVoice);
        EXPECT_EQ(mAmplifier->Connect(VoiceAmplifier::kInputAudio, mAudio.Get(), kVoice, 5), 0);
        SetState(kVoicePlaying);
    }

    VoiceAmplifier& Amplifier() { return *mAmplifier; }
    ModulationSignal* Output() { return mOutput; }

    // Both values travel in each command, but `code` decides which one is meant; the gain can stay
    // at 0 when soft clipping is switched.
    void Send(int code, float gain = 0.0f, int softClip = 0)
    {
        VoiceAmplifierCommand command;
        command.mGain = gain;
        command.mSoftClip = softClip;
        mAmplifier->HandleCommand(command, code);
    }

    void SetState(int state)
    {
        VoiceAmplifierCommand command;
        command.mVoice = kVoice;
        command.mState = state;
        mAmplifier->HandleCommand(command, VoiceAmplifier::kCommandVoiceState);
    }

    // `write` must fill the whole input block, as the module renders straight from it on the next
    // Process call.
    template <typename Writer>
    std::vector<float> Run(int blocks, Writer&& write)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            write(mAudio.Block());
            mAmplifier->Process();
            out.insert(out.end(), mOutput->mData, mOutput->mData + kBlockSize);
        }
        return out;
    }

    // Alternating +-1: passes the DC filter with a gain of 2 pole / (1 + pole).
    std::vector<float> RunNyquist(int blocks)
    {
        return Run(blocks, [](float* b) {
            for (int j = 0; j < kBlockSize; ++j)
                b[j] = (j % 2) ? -1.0f : 1.0f;
        });
    }

private:
    std::unique_ptr<VoiceAmplifier> mAmplifier;
    TestSignal mAudio;
    ModulationSignal* mOutput = nullptr;
};

// Captures the value by copy, so the returned writer does not depend on the argument's lifetime.
auto Constant(float value)
{
    return [value](float* b) { std::fill(b, b + kBlockSize, value); };
}

TEST(VoiceAmplifier, DcInputDecaysThroughAHighPassWhosePoleIsFixedAtInit)
{
    // The second pass changes the rate after Init; identical expectations for both show that the
    // pole does not follow.
    for (float laterRate : {44100.0f, 96000.0f})
    {
        AmplifierRig rig;
        rig.Amplifier().SetSampleRate(laterRate);
        rig.Run(100, Constant(0.0f));  // let the level settle at twice the unconnected envelope
        const std::vector<float> out = rig.Run(2000, Constant(1.0f));
        // A DC step decays by the 44.1 kHz pole per sample, whatever the later rate.
        for (size_t n : {0u, 100u, 1000u})
        {
            // Sample n has been through the pole n + 1 times: out[0] is 2 x 0.9979 = 1.996, and
            // out[100] is about 1.62.
            const double steps = static_cast<double>(n) + 1.0;
            EXPECT_NEAR(out[n], 2.0 * std::pow(kPole, steps), 2e-4 * std::pow(kPole, steps))
                << laterRate << " " << n;
        }
        // Down to the resolution of the single-precision filter state (about -90 dB).
        EXPECT_LT(std::fabs(out.back()), 1e-4f);
    }
}

TEST(VoiceAmplifier, OutputGainFadesInFiveMillisecondsToExactlyZero)
{
    AmplifierRig rig;
    // Skips the first 4000 samples, where the level is still settling, to get a steady reference.
    const float before = Testing::PeakOf(rig.RunNyquist(100), 4000);
    rig.Send(VoiceAmplifier::kCommandGain, 0.0f);
    const std::vector<float> out = rig.RunNyquist(200);
    // A 5 ms time constant is a rate of 200 per second, applied over one block.
    const double perBlock = std::exp(-200.0 * kBlockSize / 44100.0);
    for (int block : {0, 1, 4, 20})
    {
        const std::vector<float> one(out.begin() + block * kBlockSize,
                                     out.begin() + (block + 1) * kBlockSize);
        // The first block is already one full step down, hence block + 1. A fade running within
        // the block would put its peak closer to `before`.
        EXPECT_NEAR(Testing::PeakOf(one, 0) / before, std::pow(perBlock, block + 1), 1e-4) << block;
    }
    // An exponential fade alone would leave tiny remainders here; exact zeros require the gain to
    // land on 0.
    for (size_t n = 150 * kBlockSize; n < out.size(); ++n)
        ASSERT_EQ(out[n], 0.0f) << n;

    // Message values are halved: 2 restores unity.
    rig.Send(VoiceAmplifier::kCommandGain, 2.0f);
    EXPECT_NEAR(Testing::PeakOf(rig.RunNyquist(200), 199 * kBlockSize), before, before * 1e-4);
}

TEST(VoiceAmplifier, EnvelopeAndLevelRoutesSetTheAmplitude)
{
    struct Case
    {
        float envelope;
        bool routed;
        float route;
        double factor;  // of the envelope
    };
    // With a route r the factor is 1.000125 + 4.472011 r, where r stops at 1.1 and the result at
    // 0. So r = 1 gives 5.472136, r = 2 gives 5.919, and r = -1 would be negative and becomes 0.
    // For the envelope of 1.5 the factor 2 / 1.5 cancels the excess, which leaves an amplitude of
    // 2.
    const Case cases[] = {
        {0.5f, false, 0.0f, 2.0},                                    // no route: twice the envelope
        {1.5f, false, 0.0f, 2.0 / 1.5},                              // envelope limited to 1
        {-0.5f, false, 0.0f, 0.0},                                   // and to 0
        {0.5f, true, 0.0f, 1.000125},                                // a silent route: about once
        {0.5f, true, 1.0f, 5.472136},                                // sqrt(20) + 1
        {0.5f, true, 2.0f, 1.1 * (4.472136 - 0.000125) + 1.000125},  // limited to 1.1
        {0.5f, true, -1.0f, 0.0},                                    // never negative
    };
    for (const Case& c : cases)
    {
        AmplifierRig rig;
        TestSignal envelope(0, c.envelope), route(1, c.route);
        rig.Amplifier().Connect(VoiceAmplifier::kInputEnvelope, envelope.Get(), kVoice, 8);
        if (c.routed)
        {
            EXPECT_EQ(rig.Amplifier().Connect(VoiceAmplifier::kInputLevelRoute, route.Get(), kVoice,
                                              30),
                      0);
        }
        // Measures the last of 200 blocks, when the level has reached its target.
        const float peak = Testing::PeakOf(rig.RunNyquist(200), 199 * kBlockSize);
        // The last part is the DC filter's gain for the alternating signal, about 0.999.
        const double expected = c.envelope * c.factor * 2.0 * kPole / (1.0 + kPole);
        // The absolute part of the tolerance keeps the check usable where the expected peak is 0.
        EXPECT_NEAR(peak, expected, 1e-4 + expected * 1e-4) << c.envelope << " " << c.route;
    }
}

TEST(VoiceAmplifier, SoftClipKeepsQuietSignalsAndLimitsLoudOnes)
{
    struct Case
    {
        float amplitude;
        double low, high;  // soft-clipped peak relative to the amplitude times two
    };
    // The loud case has a clean peak of 40, so a ratio of 0.14 corresponds to the 5.6 named beside
    // it.
    const Case cases[] = {{0.01f, 0.78, 0.81},   // the clipper's small-signal gain, level kept
                          {20.0f, 0.12, 0.15}};  // limited to about 4 x 1.4
    for (const Case& c : cases)
    {
        AmplifierRig clean, clipped;
        clipped.Send(VoiceAmplifier::kCommandSoftClip, 0.0f, 1);
        // One sine source per rig, so both amplifiers receive the same samples from the start.
        SineWriter a(200.0, 44100.0, c.amplitude), b(200.0, 44100.0, c.amplitude);
        const float cleanPeak =
            Testing::PeakOf(clean.Run(300, [&](float* x) { a.Write(x, kBlockSize); }),
                            200 * kBlockSize);
        const float clippedPeak =
            Testing::PeakOf(clipped.Run(300, [&](float* x) { b.Write(x, kBlockSize); }),
                            200 * kBlockSize);
        // The high-pass corner lies near 15 Hz, so at 200 Hz it takes away less than the 0.5 %
        // allowed here.
        EXPECT_NEAR(cleanPeak, 2.0f * c.amplitude, 0.01f * c.amplitude);
        EXPECT_GT(clippedPeak / cleanPeak, c.low) << c.amplitude;
        EXPECT_LT(clippedPeak / cleanPeak, c.high) << c.amplitude;
    }
}

TEST(VoiceAmplifier, StoppedVoiceAndMissingInputGiveZeros)
{
    AmplifierRig rig;
    rig.RunNyquist(10);
    // Proves there was sound to clear; without it the zeros below would mean little.
    ASSERT_NE(rig.Output()->mData[0], 0.0f);
    rig.SetState(kVoiceIdle);
    // No Process call in between: the state command itself clears the block and the kHistory
    // samples in front of it.
    for (int j = -kHistory; j < kBlockSize; ++j)
        ASSERT_EQ(rig.Output()->mData[j], 0.0f);
    for (float x : rig.RunNyquist(2))
        ASSERT_EQ(x, 0.0f);

    // Without an audio connection the module stops rendering and clears its outputs once.
    rig.SetState(kVoicePlaying);
    rig.RunNyquist(2);
    ASSERT_NE(rig.Output()->mData[0], 0.0f);
    rig.Amplifier().Disconnect(VoiceAmplifier::kInputAudio, kVoice, 5);
    rig.Amplifier().Process();
    for (int j = -kHistory; j < kBlockSize; ++j)
        ASSERT_EQ(rig.Output()->mData[j], 0.0f);
    // A constant input fades out in the high-pass, so the check looks at the very first block
    // after reconnecting, where the step is still strong.
    TestSignal other(0, 0.5f);
    rig.Amplifier().Connect(VoiceAmplifier::kInputAudio, other.Get(), kVoice, 5);
    rig.Amplifier().Process();
    EXPECT_NE(rig.Output()->mData[0], 0.0f);
    // Connect answers 0 when it accepts a connection and 1 for this input number, which it
    // refuses.
    EXPECT_EQ(rig.Amplifier().Connect(2, other.Get(), kVoice, 5), 1);
}

}  // namespace
