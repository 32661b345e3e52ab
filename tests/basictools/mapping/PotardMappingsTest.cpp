/*
 * Checks the curves that GetPotardMapping looks up by a text tag, in both directions. Tables of
 * tag, position and expected output go through ExpectMaps, while other tests sweep a curve and
 * compare Map with InverseMap or with its own mirror image. One test calls the table arithmetic
 * directly with a small table of its own.
 */
#include "basictools/mapping/MappingTools.h"
#include "basictools/mapping/StravenPotardMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Meridane::MappingTools::GetPotardMapping;
using Meridane::MappingTools::IPotardMapping;

namespace {

struct MapCase
{
    const char* tag;
    float x;
    float expected;
};

// The tolerance is absolute, so callers choose it by the size of the outputs. Each tag must be one
// the lookup knows, because the returned pointer is used unchecked.
void ExpectMaps(const MapCase* begin, const MapCase* end, float tolerance)
{
    for (const MapCase* c = begin; c != end; ++c)
        EXPECT_NEAR(GetPotardMapping(c->tag)->Map(c->x), c->expected, tolerance)
            << c->tag << " at " << c->x;
}

}  // namespace

TEST(PotardMappings, FormulaCurvesMapTheirPoints)
{
    const double e = std::exp(1.0);
    // Exp(k) is expected at (e^(kx) - 1) / (e^k - 1), so Exp(4) at 0.25 gives about 0.032, and a
    // bare Exp means k = 1. The bipolar forms apply their curve to the doubled distance from 0.5:
    // for BipolarX(3) at 0.75 that is 0.5, cubed 0.125, giving 0.5 + 0.125 / 2 = 0.5625.
    const MapCase cases[] = {
        {"linear", 0.3f, 0.3f},
        {"X(2)", 0.5f, 0.25f},
        {"X(0.5)", 0.25f, 0.5f},
        {"InvX(2)", 0.5f, 0.75f},
        {"Exp", 0.5f, static_cast<float>((std::exp(0.5) - 1) / (e - 1))},
        {"Exp(4)", 0.25f, static_cast<float>((e - 1) / (std::exp(4.0) - 1))},
        {"Exp(-3)", 1.0f, 1.0f},
        {"BipolarExp(2)", 0.5f, 0.5f},
        {"BipolarExp(2)", 1.0f, 1.0f},
        {"BipolarExp(2)", 0.75f, static_cast<float>(((e - 1) / (e * e - 1) + 1) * 0.5)},
        {"BipolarX(3)", 0.75f, 0.5625f},
        {"BipolarX(3)", 0.25f, 0.4375f},
        {"BipolarVariableCenterInvPow(2,0.3)", 0.3f, 0.3f},
        {"BipolarVariableCenterInvPow(2,0.3)", 0.15f, 0.075f},  // c (x/c)^p
        {"BipolarVariableCenterInvPow(2,0.3)", 0.65f, 0.825f},  // c + (1-c)(1-(1-u)^p)
        {"PotA", 0.0f, 0.0f},
        {"PotA", 0.5f, 0.1f},
        {"PotA", 1.0f, 1.0f},
    };
    ExpectMaps(std::begin(cases), std::end(cases), 1e-6f);
}

TEST(PotardMappings, FixedTablesInterpolateAndClamp)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions outside 0..1 take the end entries and NaN takes the first one. MixerTime at 0.5
    // falls in the middle of a cell, halfway from 779 to 1557.
    const MapCase cases[] = {
        {"EnveloppeTime", 0.0f, 11.0f},
        {"EnveloppeTime", 0.025f, 16.5f},
        {"EnveloppeTime", 0.5f, 1524.0f},
        {"EnveloppeTime", 1.0f, 40000.0f},
        {"EnveloppeTime", 3.0f, 40000.0f},
        {"EnveloppeTime", -0.2f, 11.0f},
        {"EnveloppeTime", nan, 11.0f},
        {"MixerTime", 1.0f, 40525.0f},
        {"MixerTime", 0.5f, 779.0f + 0.5f * (1557.0f - 779.0f)},
        {"MixerTime", -0.2f, 0.0f},
    };
    // Neighbouring floats near 40000 are about 0.004 apart, so the tolerance of the 0..1 curves
    // would be meaningless here.
    ExpectMaps(std::begin(cases), std::end(cases), 1e-2f);
}

// The named tables are straight lines between their breakpoints, scaled to the table's range.
TEST(PotardMappings, StravenTablesFollowTheirBreakpoints)
{
    // At 0.7, Strv50Herz gives 16.25, below the 27.5 of a single line from (0.4, 5) to (1, 50), so
    // this case proves a bend between them.
    const MapCase cases[] = {
        {"StravenTable(Strv50Herz)", 0.0f, 0.0f},
        {"StravenTable(Strv50Herz)", 0.2f, 2.5f},
        {"StravenTable(Strv50Herz)", 0.4f, 5.0f},
        {"StravenTable(Strv50Herz)", 0.7f, 16.25f},
        {"StravenTable(Strv50Herz)", 1.0f, 50.0f},
        {"StravenTable(StrvDecayAdjust)", 0.5f, 1.625f},
        {"StravenTable(StrvHarmonic)", 0.0f, 0.375f},
        {"StravenTable(StrvHarmonic)", 0.5f, 1.0f},
        {"StravenTable(Strv100_0)", 0.32f, 8.0f},
        {"StravenTable(Strv100_0)", 0.68f, 35.0f},
        {"StravenTable(Strv1000_5)", 0.32f, 80.0f},
        {"StravenTable(Strv25_000Semitones)", 0.72f, 5.0f},
        {"StravenTable(Strv25_000Semitones)", 0.96f, 20.0f},
        {"StravenTable(Strv30_000)", 0.6f, 1.0f},
        {"StravenTable(Strv30_000)", 0.88f, 10.0f},
        {"StravenTable(Strv30_000)", 1.0f, 30.0f},
    };
    ExpectMaps(std::begin(cases), std::end(cases), 2e-4f);
    EXPECT_TRUE(GetPotardMapping("StravenTable(Strv30_000)")->IsAbsolute());
    EXPECT_FALSE(GetPotardMapping("Exp(2)")->IsAbsolute());
}

TEST(PotardMappings, InverseUndoesMapOnEveryCurve)
{
    const char* tags[] = {
        "linear",
        "X(2.5)",
        "InvX(3)",
        "Exp(4)",
        "Exp(-2)",
        "BipolarExp(3)",
        "BipolarX(2)",
        "BipolarVariableCenterInvPow(2,0.3)",
        "BipolarVariableCenterInvPow(0.5,0.8)",
        "PotA",
        "EnveloppeTime",
        "MixerTime",
        "StravenTable(Strv50Herz)",
        "StravenTable(StrvHarmonic)",
        "StravenTable(Strv30_000)",
        "StravenTable(Strv1000_5)",
    };
    for (const char* tag : tags)
    {
        const IPotardMapping* curve = GetPotardMapping(tag);
        for (int i = 0; i <= 40; ++i)
        {
            // Steps of 1/40 hit both ends and also 0.3 and 0.8, the centres at which the two
            // variable-centre curves change formula.
            const float x = static_cast<float>(i) / 40.0f;
            // The tolerance applies to the position and not to the output, so one value suits
            // curves ending at 1 and at 40000.
            EXPECT_NEAR(curve->InverseMap(curve->Map(x)), x, 2e-4f) << tag << " at " << x;
        }
    }
}

TEST(PotardMappings, BipolarCurvesAreOddSymmetric)
{
    for (const char* tag : {"BipolarExp(3)", "BipolarX(2)", "BipolarX(0.4)"})
    {
        const IPotardMapping* curve = GetPotardMapping(tag);
        EXPECT_FLOAT_EQ(curve->Map(0.5f), 0.5f) << tag;
        // Mirroring is about the point (0.5, 0.5): BipolarX(2) gives 0.18 at 0.1 and 0.82 at 0.9.
        for (float x : {0.0f, 0.1f, 0.3f, 0.45f})
            EXPECT_NEAR(curve->Map(1.0f - x), 1.0f - curve->Map(x), 1e-6f) << tag << " " << x;
    }
}

TEST(StravenTableArithmetic, InverseSearchHandlesEdges)
{
    const float table[] = {0, 1, 2, 4, 8};
    struct Case
    {
        float y;
        float expected;
    };
    const Case cases[] = {
        {-1.0f, 0.0f},     {std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0.0f, 0.0f},      {0.25f, 0.5f},  // exactly entry 2
        {0.125f, 0.25f},                   // exactly entry 1
        {0.75f, 0.875f},                   // 6 lies halfway between entries 3 and 4
        {0.0625f, 0.125f},                 // halfway in the first cell
        {1.0f, 1.0f},      {2.0f, 1.0f},
    };
    // The length argument is the index of the last entry, 4, and not the count of 5. For 0.75 the
    // search looks for 0.75 * 8 = 6, finds it halfway between entries 3 and 4, and returns 3.5 / 4
    // = 0.875.
    for (const Case& c : cases)
        EXPECT_NEAR(Meridane::Straven::InverseInterpolateTable(c.y, table, 4.0f), c.expected, 1e-6f)
            << c.y;
    EXPECT_FLOAT_EQ(Meridane::Straven::InterpolateTable(0.875f, table, 4.0f), 0.75f);
}

// The steepest accepted exponential curves stay finite and within 0..1 at every position, as do
// their inverses at every output.
TEST(PotardMappings, SteepExponentialCurvesStayFinite)
{
    // e^88 is about 1.7e38, just under the largest float, while e^89 would overflow.
    for (const char* tag : {"Exp(88)", "Exp(-16)", "BipolarExp(88)", "BipolarExp(-16)"})
    {
        const IPotardMapping* curve = GetPotardMapping(tag);
        for (int i = 0; i <= 1000; ++i)
        {
            const float x = static_cast<float>(i) / 1000.0f;
            const float y = curve->Map(x);
            // The inverse gets the even grid and not y, since Exp(88) is almost 0 over most
            // positions and would leave most outputs untried.
            const float back = curve->InverseMap(x);
            ASSERT_TRUE(std::isfinite(y) && std::isfinite(back)) << tag << " at " << x;
            // A centre of 0.5 with a margin of 0.5 plus a little is a range check on 0..1.
            EXPECT_NEAR(y, 0.5f, 0.5f + 1e-5f) << tag << " at " << x;
            EXPECT_NEAR(back, 0.5f, 0.5f + 1e-2f) << tag << " at " << x;
        }
    }
}
