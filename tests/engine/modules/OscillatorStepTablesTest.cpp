/*
 * Checks the band-limited step tables that the oscillator reads. One parameterised test runs per
 * sample rate and compares a table's size, 0.5 crossing, ripple extremes and end value with fixed
 * numbers, then compares the table with its copy arranged by sub-step phase. Two plain tests cover
 * which table a rate selects and what the 44.1 kHz table gives at whole output samples.
 */
#include "engine/modules/OscillatorStepTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>

using namespace TarnixEngine;

namespace {

struct StepTableCase
{
    float sampleRate;
    int factor;
    int length;
    int crossing;  // first entry at or above 0.5
    float lowest;
    float highest;
    float final;
    float rippleTolerance;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it the struct would appear as raw bytes.
void PrintTo(const StepTableCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz";
}

}  // namespace

class OscillatorStepTables : public ::testing::TestWithParam<StepTableCase>
{
};

TEST_P(OscillatorStepTables, HaveTheShapeOfABandLimitedUnitStep)
{
    const StepTableCase& c = GetParam();
    const OscillatorStepTable& t = OscillatorStepTableForRate(c.sampleRate);
    ASSERT_EQ(t.mFactor, c.factor);
    ASSERT_EQ(t.mLength, c.length);
    const float* begin = t.mData;
    const float* end = t.mData + t.mLength;

    EXPECT_LT(std::fabs(t.mData[0]), 1e-6f);
    const int crossing =
        static_cast<int>(std::find_if(begin, end, [](float v) { return v >= 0.5f; }) - begin);
    EXPECT_NEAR(crossing, c.crossing, 0.05 * c.factor);  // within 1/20 of a sample
    EXPECT_NEAR(*std::min_element(begin, end), c.lowest, c.rippleTolerance);
    EXPECT_NEAR(*std::max_element(begin, end), c.highest, c.rippleTolerance);
    EXPECT_NEAR(t.mData[t.mLength - 1], c.final, 0.0002f);
    // Monotonic rise through the step: no ripple crosses 0.5 again.
    EXPECT_TRUE(std::all_of(begin + crossing, end, [](float v) { return v > 0.5f; }));

    // The rows by sub-step phase hold every entry, bit for bit, where the oscillator reads it.
    const float* rows = OscillatorStepRows(t);
    const int stride = OscillatorStepRowStride(t);
    // This bound keeps the rows from overlapping: with 34950 entries and factor 1024 the last
    // column is 34949 / 1024 = 34, so the stride has to be at least 35.
    ASSERT_GE(stride * t.mFactor, t.mLength);
    int misplaced = 0;
    // With factor 512, entry 1000 has phase 1000 % 512 = 488 and column 1000 / 512 = 1, so it must
    // sit at rows[488 * stride + 1].
    for (int i = 0; i < t.mLength; ++i)
        misplaced += rows[(i % t.mFactor) * stride + i / t.mFactor] == t.mData[i] ? 0 : 1;
    EXPECT_EQ(0, misplaced);
}

INSTANTIATE_TEST_SUITE_P(
    AllRates, OscillatorStepTables,
    // The 48 kHz step keeps the 44.1 kHz design's pass band, so it rings a little more.
    ::testing::Values(StepTableCase{44100.0f, 512, 16384, 8279, -0.079f, 1.076f, 1.0014f, 0.012f},
                      StepTableCase{48000.0f, 1024, 34950, 16565, -0.075f, 1.084f, 1.0153f, 0.02f},
                      StepTableCase{96000.0f, 2048, 40400, 17083, -0.062f, 1.040f, 1.0117f,
                                    0.005f}),
    [](const ::testing::TestParamInfo<StepTableCase>& testCase) {
        return std::to_string(static_cast<int>(testCase.param.sampleRate));
    });

TEST(OscillatorStepTables, SelectionFollowsTheRateBands)
{
    EXPECT_EQ(OscillatorStepTableForRate(22050.0f).mFactor, 512);
    EXPECT_EQ(OscillatorStepTableForRate(44100.0f).mFactor, 512);
    // A band includes its upper edge: 44100 still selects factor 512, and 1 Hz more selects 1024.
    EXPECT_EQ(OscillatorStepTableForRate(44101.0f).mFactor, 1024);
    EXPECT_EQ(OscillatorStepTableForRate(48000.0f).mFactor, 1024);
    EXPECT_EQ(OscillatorStepTableForRate(48001.0f).mFactor, 2048);
}

TEST(OscillatorStepTables, SampledAtWholeOutputSamplesMatchTheReferenceStep)
{
    // The 44.1 kHz step at every 512th entry, as the oscillator's output samples see it.
    const float reference[32] = {0,       -0.0006f, 0.0002f, 0.0001f,  -0.0004f, 0.0013f, -0.0025f,
                                 0.0035f, -0.0044f, 0.0043f, -0.0024f, -0.0015f, 0.0087f, -0.0204f,
                                 0.0391f, -0.0787f, 0.3575f, 1.0329f,  0.9921f,  0.9979f, 1.0106f,
                                 0.9904f, 1.0113f,  0.9932f, 1.0067f,  0.9983f,  1.0026f, 1.0012f,
                                 1.0007f, 1.0018f,  1.0007f, 1.0018f};
    // The step crosses 0.5 near entry 8279, which is 8279 / 512 = 16.17 samples, hence 0.3575 at k
    // = 16 and 1.0329 at k = 17. The last index read is 31 * 512 = 15872, inside the 16384
    // entries.
    const OscillatorStepTable& t = OscillatorStepTableForRate(44100.0f);
    for (int k = 0; k < 32; ++k)
        EXPECT_NEAR(t.mData[k * 512], reference[k], 0.02f) << "sample " << k;
}
