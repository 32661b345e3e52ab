#include "engine/modules/DelayLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace TarnixEngine;

namespace {

// 1000 Hz makes one sample per ms; 64 ms gives a 64-sample line. Pushing 1..200 wraps the
// double buffer several times and leaves x[t] = t with 200 the newest sample.
void FillRampLine(DelayLine& line, int mode)
{
    EXPECT_EQ(line.Init(1000.0f, 64.0f), 0);
    EXPECT_EQ(line.GetLength(), 64);
    line.SetReadMode(mode);
    for (int t = 1; t <= 200; ++t)
        line.Push(static_cast<float>(t));
}

}  // namespace

TEST(DelayLine, EachReadModeWeighsItsTaps)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int mode;
        float ms;
        float expected;
    };
    const Case cases[] = {
        {DelayLine::kReadLinear, 0.0f, 200.0f},
        {DelayLine::kReadLinear, 3.25f, 0.75f * 197 + 0.25f * 196},
        {DelayLine::kReadLinearAlt, 3.25f, 0.75f * 197 + 0.25f * 196},
        {9, 3.25f, 0.75f * 197 + 0.25f * 196},  // unknown modes read linearly
        // The quadratic read is smoothed and inverted: its weights sum to -1.
        {DelayLine::kReadQuadratic, 3.0f, -(197.0f + 196.0f) / 2},
        {DelayLine::kReadQuadratic, 3.5f, -0.125f * 197 - 0.75f * 196 - 0.125f * 195},
        {DelayLine::kReadWholeSamples, 3.7f, 197.0f},
        // Over-long, negative and invalid times stay inside what the line holds.
        {DelayLine::kReadWholeSamples, 1000.0f, 200.0f - 63},
        {DelayLine::kReadWholeSamples, 63.0f, 200.0f - 63},
        {DelayLine::kReadLinear, 1000.0f, 200.0f - 62},
        {DelayLine::kReadQuadratic, 1000.0f, -(138.0f + 137.0f) / 2},
        {DelayLine::kReadLinear, -5.0f, 200.0f},
        {DelayLine::kReadWholeSamples, nan, 200.0f},
    };
    for (const Case& c : cases)
    {
        DelayLine line;
        FillRampLine(line, c.mode);
        EXPECT_NEAR(line.Read(c.ms), c.expected, 1e-3) << "mode " << c.mode << " at " << c.ms;
    }
}

TEST(DelayLine, AllPassReadCarriesItsState)
{
    DelayLine line;
    FillRampLine(line, DelayLine::kReadAllPass);
    const float first = line.Read(3.5f);
    EXPECT_FLOAT_EQ(first, 197.0f * 0.5f + 196.0f);
    EXPECT_FLOAT_EQ(line.Read(3.5f), (197.0f - first) * 0.5f + 196.0f);
}

TEST(DelayLine, RejectsUnusableRatesAndKeepsItsLine)
{
    DelayLine line;
    FillRampLine(line, DelayLine::kReadWholeSamples);
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity(), 10.0f})
    {
        EXPECT_EQ(line.SetSampleRate(rate), 1) << rate;
        EXPECT_EQ(line.GetLength(), 64);
        EXPECT_EQ(line.Read(5.0f), 195.0f);
    }
    EXPECT_EQ(line.SetSampleRate(2000.0f), 0);
    EXPECT_EQ(line.GetLength(), 128);
    EXPECT_EQ(line.Read(5.0f), 0.0f);  // re-rated lines start silent

    line.Push(1.0f);
    line.Clear();
    EXPECT_EQ(line.Read(0.0f), 0.0f);
    // A cleared line is silent over its whole length, after a second clear too (which has
    // nothing left to zero) and after it was filled again.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < 300; ++i)
            line.Push(static_cast<float>(i + 1));
        line.Clear();
        line.Clear();
        for (float ms = 0.0f; ms < 64.0f; ms += 0.5f)
            EXPECT_EQ(line.Read(ms), 0.0f) << ms;
    }
    line.Free();
    line.Push(3.0f);
    EXPECT_EQ(line.Read(0.0f), 0.0f);
}
