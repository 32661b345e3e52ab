/*
 * Renders noise block by block and checks it as a sequence and as a spectrum. The rig sets the
 * mode, takes the output of each voice and joins one voice's blocks into a long signal. That
 * signal is compared sample by sample with other voices or a second rig, or turned into power per
 * frequency bin. The last test drives a bare generator, because the rig would already have called
 * Init.
 */
#include "engine/modules/NoiseGenerator.h"

#include "tests/engine/modules/SignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using namespace TarnixEngine;
using TarnixTest::PowerSpectrum;

namespace {

class NoiseRig
{
public:
    explicit NoiseRig(int mode = NoiseGenerator::kModeWhite)
    {
        NoiseGeneratorCommand init;
        EXPECT_EQ(mNoise.Init(init, NoiseGenerator::kCommandVoiceCount, 44100.0f), 0);
        NoiseGeneratorCommand command;
        command.mMode = mode;
        mNoise.HandleCommand(command, NoiseGenerator::kCommandMode);
        // Each voice gets a consumer here, so a test that wants the generator to rest has to
        // release all of them.
        for (int v = 0; v < kMaxVoices; ++v)
            mSignals[v] = mNoise.GetSource(v);
    }

    // Renders blocks and collects voice v's block after each.
    std::vector<float> Render(int blocks, int voice = 0)
    {
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            mNoise.Process();
            out.insert(out.end(), mSignals[voice]->mData, mSignals[voice]->mData + kBlockSize);
        }
        return out;
    }

    NoiseGenerator mNoise;
    ModulationSignal* mSignals[kMaxVoices] = {};
};

// Mean power per bin between two frequencies.
double BandPower(const std::vector<double>& power, double sampleRate, size_t size, double lo,
                 double hi)
{
    // A bin is sampleRate / size wide, about 0.67 Hz for 65536 points, so 200 to 400 Hz becomes
    // bins 297 up to but not including 594. The band must span at least one bin, or the mean
    // divides by zero.
    const size_t a = static_cast<size_t>(lo * static_cast<double>(size) / sampleRate);
    const size_t b = static_cast<size_t>(hi * static_cast<double>(size) / sampleRate);
    return std::accumulate(power.begin() + a, power.begin() + b, 0.0) / static_cast<double>(b - a);
}

}  // namespace

TEST(NoiseGenerator, VoiceVIsVoiceZeroDelayedByVSamples)
{
    NoiseRig rig;
    std::vector<std::vector<float>> voices(kMaxVoices);
    for (int b = 0; b < 10; ++b)
    {
        rig.mNoise.Process();
        for (int v = 0; v < kMaxVoices; ++v)
            voices[v].insert(voices[v].end(), rig.mSignals[v]->mData,
                             rig.mSignals[v]->mData + kBlockSize);
    }
    // Starting at sample 100 keeps n - v from going below zero, as the largest delay is 31. The
    // delay also has to hold across block borders: sample 132 of voice 31 is sample 101 of voice
    // 0, one block earlier.
    for (int v : {1, 5, 31})
        for (size_t n = 100; n < voices[0].size(); ++n)
            ASSERT_EQ(voices[v][n], voices[0][n - v]) << "voice " << v << " sample " << n;
    // Every voice also sees its own history in front of the block.
    EXPECT_EQ(rig.mSignals[5]->mData[-kHistory],
              voices[0][voices[0].size() - kBlockSize - 5 - kHistory]);
}

TEST(NoiseGenerator, RunsRepeatAndPausesDoNotAdvanceTheSequence)
{
    NoiseRig a, b;
    const std::vector<float> first = a.Render(50);
    EXPECT_EQ(first, b.Render(50));

    // With no consumer the generator neither renders nor advances; the buffer is cleared once.
    std::vector<float> paused;
    for (int v = 0; v < kMaxVoices; ++v)
        a.mNoise.ReleaseSource(v);
    a.mNoise.Process();
    a.mNoise.Process();
    EXPECT_TRUE(std::all_of(a.mSignals[0]->mData - kHistory, a.mSignals[0]->mData + kBlockSize,
                            [](float v) { return v == 0.0f; }));
    // The returned pointer is not needed: Render reads through the one kept since construction,
    // which must still be the voice's output. Both rigs then render their 51st block, so an equal
    // result shows that the two idle Process calls used up no noise.
    a.mNoise.GetSource(0);
    const std::vector<float> resumed = a.Render(1);
    const std::vector<float> continued = b.Render(1);
    EXPECT_EQ(resumed, continued);
}

TEST(NoiseGenerator, LevelAndSpectrumOfBothColours)
{
    const size_t size = 1 << 16;
    const double fs = 44100.0;
    struct Case
    {
        int mode;
        double rmsLo, rmsHi;
        double lowOverHigh;  // power per bin at 200-400 Hz over 3.2-6.4 kHz: white ~1, pink ~16
        double lowOverHighTolerance;
        double belowCorner;  // most power per bin at 5-15 Hz over 200-400 Hz (white 1, pink 30
                             // without the high-pass)
    };
    for (const Case& c : {Case{NoiseGenerator::kModeWhite, 0.16, 0.19, 1.0, 0.3, 0.1},
                          Case{NoiseGenerator::kModePink, 0.02, 0.2, 16.0, 6.0, 3.0}})
    {
        NoiseRig rig(c.mode);
        std::vector<float> out = rig.Render(static_cast<int>(size / kBlockSize) + 100);
        // Drops the first 4400 samples, about 0.1 s, so that the start of the run does not count
        // in the level or the spectrum.
        out.erase(out.begin(), out.begin() + 100 * kBlockSize);
        // The 0.0 start value makes the sum a double; an integer 0 would cut off the fraction at
        // each step.
        const double meanSquare = std::inner_product(out.begin(), out.end(), out.begin(), 0.0) /
                                  static_cast<double>(out.size());
        EXPECT_GT(std::sqrt(meanSquare), c.rmsLo);
        EXPECT_LT(std::sqrt(meanSquare), c.rmsHi);

        const std::vector<double> power = PowerSpectrum(out, size);
        // Both bands are one octave wide and lie a factor of 16 apart. Power that falls as 1/f
        // therefore gives a ratio of 16, and flat power gives 1.
        const double high = BandPower(power, fs, size, 3200.0, 6400.0);
        EXPECT_NEAR(BandPower(power, fs, size, 200.0, 400.0) / high, c.lowOverHigh,
                    c.lowOverHighTolerance);
        // The 70 Hz high-pass.
        EXPECT_LT(BandPower(power, fs, size, 5.0, 15.0),
                  c.belowCorner * BandPower(power, fs, size, 200.0, 400.0));
    }
}

TEST(NoiseGenerator, CommandsAndDefaults)
{
    NoiseGenerator noise;
    EXPECT_EQ(noise.GetSource(0), nullptr);  // before Init
    ASSERT_EQ(noise.Init(NoiseGeneratorCommand(), 0, 44100.0f), 0);
    // Any code but 36 uses the defaults: 1 voice, 44 frames, 12 samples of history.
    ModulationSignal* signal = noise.GetSource(3);
    // Voice 3 has an output although the voice count is 1, so GetSource is not bounded by that
    // count; index 32 below is refused.
    ASSERT_NE(signal, nullptr);
    EXPECT_EQ(signal->mHistoryLength, 12);
    EXPECT_EQ(signal->mBlockLength, kBlockSize);
    EXPECT_EQ(signal->mRateFlag, 0);
    EXPECT_EQ(noise.GetSource(32), nullptr);

    NoiseGeneratorCommand command;
    command.mVoice = 7;  // limited to the voice count (1)
    command.mVoiceState = kVoicePlaying;
    noise.HandleCommand(command, NoiseGenerator::kCommandVoiceState);
    // With one voice the highest index is 0, so the state meant for voice 7 lands on voice 0
    // instead of being dropped.
    EXPECT_EQ(noise.GetVoiceState(0), kVoicePlaying);
    EXPECT_EQ(noise.GetVoiceState(7), kVoiceIdle);
    EXPECT_EQ(noise.GetMode(), NoiseGenerator::kModeWhite);
}
