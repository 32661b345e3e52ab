/*
 * Checks a filter that blends five vowel formant sets by the distance of a listener point to five
 * vowel points. One test recomputes the blend, lets the filter settle, then feeds an impulse and
 * searches the response for its peaks. The others follow the listener as the LFO turns it round
 * the centre, and probe the limits of mix, resonance, points and connections. The filter keeps its
 * state from block to block, so settling has to come before measuring.
 */
#include "engine/modules/FormantFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

using namespace TarnixEngine;

namespace {

// Band centres in Hz, one row per vowel in the order A, E, I, O, U, which is also the index order
// of the vowel points.
const float kVowelFormants[5][5] = {
    {800, 1150, 2900, 3900, 4950}, {376, 1200, 2100, 2900, 4000}, {270, 2140, 2950, 3900, 4950},
    {450, 800, 2830, 3800, 4950},  {200, 1500, 2100, 3500, 4950},
};
const float kDefaultX[5] = {0.5f, 0.7f, 0.6f, 0.4f, 0.3f};
const float kDefaultY[5] = {0.1f, 0.3f, 0.7f, 0.7f, 0.3f};

void RunBlocks(FormantFilter& filter, int blocks, std::vector<float>* left = nullptr,
               bool impulse = false)
{
    // Processed in place: both arrays are input and output. Filter state carries over between
    // calls, so a silent run can settle the filter before a run with an impulse.
    float l[kBlockSize], r[kBlockSize];
    for (int b = 0; b < blocks; ++b)
    {
        for (int k = 0; k < kBlockSize; ++k)
            l[k] = r[k] = (impulse && b == 0 && k == 0) ? 1.0f : 0.0f;
        filter.Process(l, r, l, r, kBlockSize);
        if (left)
            left->insert(left->end(), l, l + kBlockSize);
    }
}

// |H(f)| of an impulse response.
double Magnitude(const std::vector<float>& h, double frequency, double sampleRate)
{
    // The turn of one sample at this frequency; multiplying it in step by step yields a single
    // Fourier bin without a sine and cosine per sample.
    const std::complex<double> turn = std::polar(1.0, -2.0 * M_PI * frequency / sampleRate);
    std::complex<double> phasor = 1.0, sum = 0.0;
    for (float x : h)
    {
        sum += static_cast<double>(x) * phasor;
        phasor *= turn;
    }
    return std::abs(sum);
}

// The frequency of the highest response within +-6 % of `around`, on a 0.1 % grid.
double LocalPeak(const std::vector<float>& h, double around, double sampleRate)
{
    // Starting below zero lets the first grid point win even against a silent response. Around 800
    // Hz the grid runs from 752 to 848 Hz in steps of 0.8 Hz.
    double best = around, bestMagnitude = -1.0;
    for (int j = -60; j <= 60; ++j)
    {
        const double f = around * (1.0 + 0.001 * j);
        const double m = Magnitude(h, f, sampleRate);
        if (m > bestMagnitude)
        {
            bestMagnitude = m;
            best = f;
        }
    }
    return best;
}

}  // namespace

TEST(FormantFilter, ResponsePeaksAtTheBlendedFormants)
{
    struct Case
    {
        const char* name;
        float listenerX, listenerY;
        float modulationX;  // per active voice, pushes the listener along X
        bool farCorner;     // A in the corner under the listener, the others opposite
    };
    const Case cases[] = {
        {"on A", 0.5f, 0.1f, 0.0f, false},      {"on E", 0.7f, 0.3f, 0.0f, false},
        {"on I", 0.6f, 0.7f, 0.0f, false},      {"on O", 0.4f, 0.7f, 0.0f, false},
        {"on U", 0.3f, 0.3f, 0.0f, false},      {"between A and E", 0.6f, 0.2f, 0.0f, false},
        {"centre", 0.5f, 0.5f, 0.0f, false},    {"pushed right", 0.3f, 0.3f, 0.5f, false},
        {"far corner", 1.0f, 1.0f, 0.0f, true},
    };
    const float fs = 44100.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto filter = std::make_unique<FormantFilter>();
        filter->SetSampleRate(fs);
        filter->SetOn(1);
        filter->SetMix(1.0f);
        float vx[5], vy[5];
        for (int i = 0; i < 5; ++i)
        {
            // In the far corner case A sits at (1, 1) with the listener and the others at (0, 0),
            // a squared distance of 2, so the blend cuts their weight to zero.
            vx[i] = c.farCorner ? (i == 0 ? 1.0f : 0.0f) : kDefaultX[i];
            vy[i] = c.farCorner ? (i == 0 ? 1.0f : 0.0f) : kDefaultY[i];
            filter->SetPoint(i, vx[i], vy[i]);
        }
        filter->SetPoint(FormantFilter::kListener, c.listenerX, c.listenerY);

        float modulationBuffer[kSignalBufferSize] = {};
        ModulationSignal modulation;
        modulation.mRateFlag = 1;
        // The data pointer skips the history area, so samples before the block can be read at
        // negative indexes.
        modulation.mData = modulationBuffer + kHistory;
        modulation.mData[0] = c.modulationX;
        ASSERT_EQ(filter->Connect(FormantFilter::kInputX, &modulation, 3, 40), 0);
        filter->SetVoiceCounts(8, 1);

        // Expected blend: weight max(0, 1 - h)^32, normalised.
        const float ex = std::min(1.0f, c.listenerX + c.modulationX);
        double weight[5], total = 0.0;
        for (int i = 0; i < 5; ++i)
        {
            // The squared distance, with no root taken. Between A and E both lie at h = 0.02 and
            // weigh 0.98^32, about 0.52, while U at h = 0.1 still weighs about 0.034.
            const double h = std::pow(ex - vx[i], 2) + std::pow(c.listenerY - vy[i], 2);
            // The tiny addend keeps the total above zero even if no vowel is in reach.
            weight[i] = std::pow(std::max(0.0, 1.0 - h), 32) + 1e-18;
            total += weight[i];
        }
        double formant[5] = {};
        for (int k = 0; k < 5; ++k)
            for (int i = 0; i < 5; ++i)
                formant[k] += weight[i] / total * kVowelFormants[i][k];
        if (c.farCorner)
        {
            // Checks the expectation itself before the filter is held to it.
            for (int k = 0; k < 5; ++k)
                EXPECT_NEAR(formant[k], kVowelFormants[0][k], 1e-6);  // far vowels weigh nothing
        }

        RunBlocks(*filter, 1500);  // coefficients, weights and the 1 %-per-block mix settle
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(filter->GetBandCentre(k), formant[k], 1e-3 * formant[k]) << "band " << k;

        // Each band is about 3.5 % wide; the skirts of its neighbours move the summed peak by
        // a fraction of that.
        std::vector<float> response;
        // With the filter settled on silence, what follows the impulse is its response alone.
        RunBlocks(*filter, 400, &response, true);
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(LocalPeak(response, formant[k], fs), formant[k], 0.01 * formant[k])
                << "band " << k;
    }
}

TEST(FormantFilter, LfoCirclesTheCentreAtAConstantRadius)
{
    struct Case
    {
        float x, y;
    };
    // The radii are 0.3, 0 and about 0.81. The last start lies outside the unit square, and its
    // circle must not be cut to the square.
    for (const Case& c : {Case{0.8f, 0.5f}, Case{0.5f, 0.5f}, Case{-0.2f, 0.9f}})
    {
        FormantFilter filter;
        filter.SetOn(1);
        filter.SetLfoRate(2.0f);
        filter.SetLfoOn(1.0f);
        filter.SetPoint(FormantFilter::kListener, c.x, c.y);
        float radius = -1.0f;
        ASSERT_TRUE(filter.GetRadius(radius));
        const float expected = std::hypot(c.x - 0.5f, c.y - 0.5f);
        EXPECT_NEAR(radius, expected, 1e-6);

        float sumX = 0.0f, sumY = 0.0f, x = 0.0f, y = 0.0f;
        const int blocks = 2000;
        for (int b = 0; b < blocks; ++b)
        {
            RunBlocks(filter, 1);
            // A turning listener counts as changed after each block, even at radius 0.
            ASSERT_TRUE(filter.GetPosition(FormantFilter::kListener, x, y));
            ASSERT_NEAR(std::hypot(x - 0.5f, y - 0.5f), expected, 1e-4) << "block " << b;
            sumX += x;
            sumY += y;
        }
        if (expected > 0.0f)
        {
            EXPECT_GT(std::hypot(x - c.x, y - c.y), 0.01f);  // it moved
            // Two seconds at 2 Hz: whole turns average out at the centre.
            EXPECT_NEAR(sumX / blocks, 0.5f, 0.05f);
            EXPECT_NEAR(sumY / blocks, 0.5f, 0.05f);
        }
        else
        {
            // At radius 0 there is nothing to turn, so the position must be exact, not just near.
            EXPECT_EQ(x, 0.5f);
            EXPECT_EQ(y, 0.5f);
        }
    }
}

TEST(FormantFilter, MixOffAndResonanceSettings)
{
    FormantFilter filter;
    float in[kBlockSize], l[kBlockSize], r[kBlockSize];
    for (int k = 0; k < kBlockSize; ++k)
        in[k] = std::sin(0.3f * static_cast<float>(k));

    // Off: untouched.
    filter.Process(in, in, l, r, kBlockSize);
    for (int k = 0; k < kBlockSize; ++k)
        ASSERT_EQ(l[k], in[k]);

    // Mix 0 after its glide: the dry signal, although the bands keep running.
    filter.SetOn(1);
    filter.SetMix(-3.0f);
    EXPECT_EQ(filter.GetMix(), 0.0f);
    // Closing 1 % of the gap per block leaves 0.99^3000, about 1e-13, of the starting mix.
    for (int b = 0; b < 3000; ++b)
        filter.Process(in, in, l, r, kBlockSize);
    for (int k = 0; k < kBlockSize; ++k)
        ASSERT_NEAR(l[k], in[k], 1e-5);

    struct Case
    {
        float resonance, bandwidth;
    };
    for (const Case& c : {Case{0.0f, 5.05f}, Case{1.0f, 0.05f}, Case{0.5f, 2.55f},
                          Case{4.0f, 0.05f}, Case{-1.0f, 5.05f}})
    {
        // The getter returns the bandwidth, not the value set: 5.05 - 5 * resonance, with the
        // input limited to 0..1. So 0.5 gives 2.55, and 4 counts as 1.
        filter.SetResonance(c.resonance);
        EXPECT_FLOAT_EQ(filter.GetResonance(), c.bandwidth) << c.resonance;
    }
}

TEST(FormantFilter, PointsLimitsAndChangeFlags)
{
    FormantFilter filter;
    float x = 0.0f, y = 0.0f;
    EXPECT_TRUE(filter.GetPosition(2, x, y));  // changed since construction
    EXPECT_EQ(x, 0.6f);
    EXPECT_EQ(y, 0.7f);
    EXPECT_FALSE(filter.GetPosition(2, x, y));  // read clears the flag

    filter.SetPointX(2, 0.6f);  // same value: no change
    EXPECT_FALSE(filter.GetPosition(2, x, y));
    filter.SetPointY(2, 1.7f);  // vowels stay on the square
    EXPECT_TRUE(filter.GetPosition(2, x, y));
    EXPECT_EQ(y, 1.0f);

    filter.SetPoint(FormantFilter::kListener, 1.4f, -0.2f);  // the listener is not limited
    EXPECT_TRUE(filter.GetPosition(FormantFilter::kListener, x, y));
    EXPECT_EQ(x, 1.4f);
    EXPECT_EQ(y, -0.2f);
    filter.SetPointX(FormantFilter::kListener, std::nanf(""));  // ignored
    // Index 7 reads the listener's x, and returns true although the listener was read just before
    // and the NaN changed nothing.
    EXPECT_TRUE(filter.GetPosition(7, x, y));
    EXPECT_EQ(x, 1.4f);
    EXPECT_FALSE(filter.GetPosition(-1, x, y));

    // Connections: 32 slots per voice and input; anything else is refused.
    ModulationSignal signal;
    for (int i = 0; i < FormantFilter::kSlotsPerVoice; ++i)
        ASSERT_EQ(filter.Connect(FormantFilter::kInputY, &signal, 0, i), 0);
    EXPECT_EQ(filter.Connect(FormantFilter::kInputY, &signal, 0, 99), 1);
    EXPECT_EQ(filter.Connect(3, &signal, 0, 1), 1);
    EXPECT_EQ(filter.Connect(FormantFilter::kInputX, &signal, 32, 1), 1);
    // Removing key 5 frees its slot for key 99, which was refused while the slots were full.
    filter.Disconnect(FormantFilter::kInputY, 0, 5);
    EXPECT_EQ(filter.Connect(FormantFilter::kInputY, &signal, 0, 99), 0);
}
