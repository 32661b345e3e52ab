#include "engine/modules/Chorus.h"
#include "engine/types/EngineTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace TarnixEngine;

namespace {

struct ChorusRig
{
    SineTable table;
    Chorus chorus;
    ChorusCommand command;

    explicit ChorusRig(float sampleRate)
    {
        BuildSineTable(table);
        command.mSampleRate = sampleRate;
        command.mSineTableLength = SineTable::kSize;
        command.mSineTable = table.mValue;
        EXPECT_EQ(chorus.Init(command), 0);
    }

    // Runs `frames` frames of left = `left`, right = `right` (impulse when pulse is set) and
    // returns both outputs.
    void Run(int frames, float left, float right, bool pulse, std::vector<float>* outLeft = nullptr,
             std::vector<float>* outRight = nullptr)
    {
        float l[kBlockSize], r[kBlockSize];
        for (int done = 0; done < frames; done += kBlockSize)
        {
            const int n = std::min(kBlockSize, frames - done);
            for (int k = 0; k < n; ++k)
            {
                const bool on = !pulse || done + k == 0;
                l[k] = on ? left : 0.0f;
                r[k] = on ? right : 0.0f;
            }
            chorus.Process(l, r, l, r, n);
            if (outLeft)
                outLeft->insert(outLeft->end(), l, l + n);
            if (outRight)
                outRight->insert(outRight->end(), r, r + n);
        }
    }
};

std::unique_ptr<ChorusRig> MakeRig(float sampleRate)
{
    return std::make_unique<ChorusRig>(sampleRate);
}

// Sum and centroid of an impulse response in a window around sample n.
void Cluster(const std::vector<float>& y, double n, double& sum, double& centroid)
{
    const int from = static_cast<int>(n) - 8;
    const int to = static_cast<int>(n) + 10;
    sum = 0.0;
    double moment = 0.0;
    for (int k = std::max(from, 0); k <= to && k < static_cast<int>(y.size()); ++k)
    {
        sum += y[k];
        moment += k * static_cast<double>(y[k]);
    }
    centroid = sum != 0.0 ? moment / sum : -1.0;
}

}  // namespace

TEST(ChorusOscillator, ExpFactorIsFourToTheDepthTimesTheSine)
{
    ChorusOscillator oscillator;
    ChorusOscillatorCommand command;
    command.mSampleRate = 8192.0f;  // with 1 Hz: one table point per step
    ASSERT_EQ(oscillator.Init(command), 0);
    EXPECT_FLOAT_EQ(oscillator.GetRate(), 0.1f);
    command.mRate = 1.0f;
    oscillator.SetRate(command, 25);  // not its code: ignored
    EXPECT_FLOAT_EQ(oscillator.GetRate(), 0.1f);
    oscillator.SetRate(command, ChorusOscillator::kSetRate);

    struct Case
    {
        int steps;  // from the start
        float value;
        float depth;
        float factor;
    };
    const Case cases[] = {
        {2048, 1.0f, 0.0f, 1.0f},   {2048, 1.0f, 1.0f, 4.0f},  {2048, 1.0f, 0.5f, 2.0f},
        {6144, -1.0f, 1.0f, 0.25f}, {6144, -1.0f, 0.0f, 1.0f}, {8192, 0.0f, 1.0f, 1.0f},
    };
    int stepped = 0;
    for (const Case& c : cases)
    {
        for (; stepped < c.steps; ++stepped)
            oscillator.Step();
        EXPECT_NEAR(oscillator.GetLastValue(), c.value, 1e-5) << c.steps;
        EXPECT_NEAR(oscillator.ExpFactor(c.depth), c.factor, 1e-4 * c.factor) << c.steps;
    }
    EXPECT_EQ(oscillator.ExpFactor(0.0f), 1.0f);  // depth 0 is exactly the table's middle

    command.mRate = -3.0f;
    oscillator.SetRate(command, ChorusOscillator::kSetRate);
    EXPECT_FLOAT_EQ(oscillator.GetRate(), ChorusOscillator::kMinimumRate);
}

TEST(Chorus, ImpulseShowsInvertedTapsAtTheirComputedDelays)
{
    struct Case
    {
        float sampleRate;
        int extraTaps;
        float depth;
        float rate;
        float spreadDepth;
        float spreadRate;
    };
    const Case cases[] = {
        {44100.0f, 0, 0.0f, 0.25f, 0.0f, 0.25f},   // one tap at the 20 ms base delay
        {44100.0f, 2, 0.0f, 0.25f, 0.0f, 0.25f},   // depth 0: all three taps on the base delay
        {48000.0f, 2, 1.0f, 0.25f, 0.0f, 0.25f},   // first tap at +1: factor 4, 80 ms
        {44100.0f, 0, 0.0f, 0.25f, 0.4f, 0.25f},   // spread at +1: left +10 ms, right +0
        {44100.0f, 1, 0.5f, 0.25f, 0.4f, 0.125f},  // two swung taps, spread part-way
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << c.sampleRate << " Hz, " << c.extraTaps << " extra taps, depth " << c.depth
                     << ", spread " << c.spreadDepth);
        auto rig = MakeRig(c.sampleRate);
        ChorusCommand& command = rig->command;
        command.mExtraTaps = c.extraTaps;
        command.mDepth = c.depth;
        command.mRate = c.rate;
        command.mSpreadDepth = c.spreadDepth;
        command.mSpreadRate = c.spreadRate;
        command.mBaseDelay = 20.0f;
        command.mWetMix = 1.0f;
        rig->chorus.HandleCommand(command, Chorus::kSetParameters);

        // One second of silence lets the smoothing settle and brings the oscillators to known
        // phases; then they are all but frozen.
        const int settle = static_cast<int>(c.sampleRate);
        rig->Run(settle, 0.0f, 0.0f, false);
        command.mRate = 0.0f;
        command.mSpreadRate = 0.0f;
        rig->chorus.HandleCommand(command, Chorus::kSetParameters);

        const double pi = 3.14159265358979;
        const double tapRates[3] = {c.rate, c.rate * 0.707106, c.rate * 0.353553};
        std::vector<double> tapDelays;
        for (int k = 0; k <= c.extraTaps; ++k)
        {
            const double v = rig->chorus.GetTapOscillator(k).GetLastValue();
            EXPECT_NEAR(v, std::sin(2 * pi * settle * tapRates[k] / c.sampleRate), 2e-3);
            tapDelays.push_back(20.0 * std::pow(4.0, c.depth * v));
        }
        const double spread = rig->chorus.GetSpreadOscillator().GetLastValue();
        EXPECT_NEAR(spread, std::sin(2 * pi * settle * c.spreadRate / c.sampleRate), 2e-3);
        const double w = c.spreadDepth * 0.25 * 50.0;
        const double offsets[2] = {(spread + 1.0) * w, w - w * spread};

        std::vector<float> out[2];
        rig->Run(static_cast<int>(0.1f * c.sampleRate), 1.0f, 0.0f, true, &out[0], &out[1]);
        EXPECT_NEAR(out[0][0], 0.0f, 1e-30);  // fully wet: no direct sound

        const double samplesPerMs = c.sampleRate * 0.001f;
        for (int side = 0; side < 2; ++side)
        {
            // Taps on the same delay add up; the mono sum of a unit left impulse is 0.5 and each
            // tap returns it inverted.
            std::vector<double> delays = tapDelays;
            std::sort(delays.begin(), delays.end());
            double total = 0.0;
            for (size_t k = 0; k < delays.size();)
            {
                size_t same = k;
                while (same < delays.size() && delays[same] - delays[k] < 0.01)
                    ++same;
                const double n = (delays[k] + offsets[side]) * samplesPerMs;
                double sum, centroid;
                Cluster(out[side], n, sum, centroid);
                EXPECT_NEAR(sum, -0.5 * static_cast<double>(same - k), 1e-3)
                    << "side " << side << " tap " << delays[k];
                // The quadratic read centres a tap half a sample behind its position.
                EXPECT_NEAR(centroid, n + 0.5, 0.1) << "side " << side << " tap " << delays[k];
                total += sum;
                k = same;
            }
            double everything = 0.0;
            for (float y : out[side])
                everything += y;
            EXPECT_NEAR(everything, total, 1e-3) << "nothing outside the taps, side " << side;
        }
    }
}

TEST(Chorus, UnusedTapOscillatorsHoldTheirPhase)
{
    auto rig = MakeRig(44100.0f);
    ChorusCommand& command = rig->command;
    command.mRate = 1.0f;
    command.mExtraTaps = 0;
    rig->chorus.HandleCommand(command, Chorus::kSetParameters);
    rig->Run(4410, 0.1f, 0.1f, false);
    EXPECT_GT(rig->chorus.GetTapOscillator(0).GetPhase(), 0.0f);
    EXPECT_EQ(rig->chorus.GetTapOscillator(1).GetPhase(), 0.0f);
    EXPECT_EQ(rig->chorus.GetTapOscillator(2).GetPhase(), 0.0f);

    command.mExtraTaps = 1;
    rig->chorus.HandleCommand(command, Chorus::kSetParameters);
    rig->Run(441, 0.1f, 0.1f, false);
    EXPECT_GT(rig->chorus.GetTapOscillator(1).GetPhase(), 0.0f);
    EXPECT_EQ(rig->chorus.GetTapOscillator(2).GetPhase(), 0.0f);

    command.mExtraTaps = 7;  // out of range: two extra taps
    rig->chorus.HandleCommand(command, Chorus::kSetParameters);
    EXPECT_EQ(rig->chorus.GetExtraTaps(), 2);
}

TEST(Chorus, DryOnlyPassesTheInputAndClearedLinesAreSilent)
{
    auto rig = MakeRig(44100.0f);
    ChorusCommand& command = rig->command;
    command.mExtraTaps = 2;
    command.mDepth = 0.7f;
    command.mRate = 2.0f;
    command.mWetMix = 0.0f;
    rig->chorus.HandleCommand(command, Chorus::kSetParameters);
    rig->Run(44100, 0.3f, -0.1f, false);  // 4 ms smoothing settles long before

    std::vector<float> left, right;
    rig->Run(441, 0.3f, -0.1f, false, &left, &right);
    for (size_t k = 0; k < left.size(); ++k)
    {
        // The one-pole glide in single precision stops a few units in the last place short.
        ASSERT_NEAR(left[k], 0.3f, 1e-5);
        ASSERT_NEAR(right[k], -0.1f, 1e-5);
    }

    // Switched off and on again: nothing of the earlier run comes back.
    command.mWetMix = 1.0f;
    rig->chorus.HandleCommand(command, Chorus::kSetParameters);
    rig->chorus.Clear();
    left.clear();
    right.clear();
    rig->Run(44100, 0.0f, 0.0f, false, &left, &right);
    EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f);
    EXPECT_EQ(*std::min_element(left.begin(), left.end()), 0.0f);
    EXPECT_EQ(*std::min_element(right.begin(), right.end()), 0.0f);
}
