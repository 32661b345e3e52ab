/*
 * Checks Mapping, which joins two bounds with a curve from GetPotardMapping and converts between
 * knob positions from 0 to 1 and values. The tests cover both directions, input out of range,
 * equal bounds, a curve that ignores the bounds, and the text form of values. The text checks run
 * twice, the second time under a locale with a decimal comma.
 */
#include "basictools/CommaLocale.h"
#include "basictools/mapping/Mapping.h"
#include "basictools/mapping/MappingTools.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Meridane::MappingTools;

namespace {
const float kNan = std::numeric_limits<float>::quiet_NaN();
}

TEST(Mapping, DefaultIsLinearZeroToOneWithAutomaticPrecision)
{
    const Mapping mapping;
    EXPECT_EQ(mapping.mMin, 0.0f);
    EXPECT_EQ(mapping.mMax, 1.0f);
    // Here -1 means automatic: the number of decimals then follows the size of the value, as the
    // ValueText table shows.
    EXPECT_EQ(mapping.mPrecision, -1);
    EXPECT_EQ(mapping.mFinePrecision, -1);
    EXPECT_EQ(mapping.mPotardMapping, GetPotardMapping("linear"));
}

TEST(Mapping, ConversionsClampAndScale)
{
    const Mapping linear(-10.0f, 30.0f, GetPotardMapping("linear"));
    const Mapping squared(0.0f, 100.0f, GetPotardMapping("X(2)"));
    const Mapping reversed(1.0f, 0.0f, GetPotardMapping("linear"));
    struct Case
    {
        const Mapping* mapping;
        float position;
        float value;
    };
    // The curve is applied first and the bounds after it: squared at 0.5 gives 0.25 * 100 = 25,
    // and linear at 0.25 gives -10 + 0.25 * 40 = 0. Positions outside 0 to 1 are clamped, and NaN
    // gives the lower bound.
    const Case toValue[] = {
        {&linear, 0.25f, 0.0f},  {&linear, -1.0f, -10.0f}, {&linear, 2.0f, 30.0f},
        {&linear, kNan, -10.0f}, {&squared, 0.5f, 25.0f},  {&reversed, 0.25f, 0.75f},
    };
    for (const Case& c : toValue)
        EXPECT_FLOAT_EQ(c.mapping->NormalizedToValue(c.position), c.value) << c.position;

    // The fields keep their order, so position is now the expected result. Reversed bounds clamp
    // as well: 3.0 lies beyond the 1.0 found at position 0, so it gives 0.
    const Case toPosition[] = {
        {&linear, 0.25f, 0.0f},    {&linear, 0.0f, -50.0f}, {&linear, 1.0f, 99.0f},
        {&linear, 0.0f, kNan},     {&squared, 0.5f, 25.0f}, {&squared, 1.0f, 400.0f},
        {&reversed, 0.25f, 0.75f}, {&reversed, 0.0f, 3.0f},
    };
    for (const Case& c : toPosition)
        EXPECT_FLOAT_EQ(c.mapping->ValueToNormalized(c.value), c.position) << c.value;
}

TEST(Mapping, EqualBoundsGiveThePositionOfZero)
{
    // Scaling a value by max - min would divide by zero here, so every value gets the position
    // where the curve is 0.
    const Mapping flat(10.0f, 10.0f, GetPotardMapping("InvX(2)"));
    for (float value : {-5.0f, 10.0f, 99.0f})
        EXPECT_FLOAT_EQ(flat.ValueToNormalized(value),
                        GetPotardMapping("InvX(2)")->InverseMap(0.0f));
}

TEST(Mapping, AbsoluteCurveIsNotScaled)
{
    const Mapping table(0.0f, 1.0f, GetPotardMapping("StravenTable(Strv50Herz)"));
    EXPECT_EQ(table.NormalizedToValue(0.4f), 5.0f);
    // Clamping to the bounds 0 and 1 would turn 5.0 into 1.0; the value has to reach the table as
    // it is.
    EXPECT_EQ(table.ValueToNormalized(5.0f), 0.4f);
    EXPECT_FLOAT_EQ(table.NormalizedToValue(1.0f), 50.0f);
    EXPECT_FLOAT_EQ(table.ValueToNormalized(80.0f), 1.0f);
}

TEST(Mapping, PotACurveInverts)
{
    const Mapping potA(0.0f, 1.0f, GetPotardMapping("PotA"));
    EXPECT_NEAR(potA.ValueToNormalized(0.1f), 0.5f, 1e-5f);
}

TEST(Mapping, ValueText)
{
    Mapping automatic;
    Mapping fixed;
    fixed.mPrecision = 0;
    fixed.mFinePrecision = 2;
    struct Case
    {
        const Mapping* mapping;
        float value;
        bool fine;
        const char* text;
    };
    // Automatic precision gives fewer decimals as the magnitude grows: 0.500, 5.00, 50.0, 500.
    // Zero is a case of its own with two decimals.
    const Case cases[] = {
        {&automatic, 0.0f, false, "0.00"},
        {&automatic, 0.5f, false, "0.500"},
        {&automatic, -0.5f, false, "-0.500"},
        {&automatic, 5.0f, false, "5.00"},
        {&automatic, 50.0f, false, "50.0"},
        {&automatic, 500.0f, true, "500"},
        {&automatic, 0.0004f, false, "0.000"},
        {&fixed, 41.37f, false, "41"},
        {&fixed, 41.37f, true, "41.37"},
        {&fixed, -0.001f, true, "0.00"},  // no negative zero
        {&fixed, 2.5f, false, "3"},       // halves away from zero
    };
    auto check = [&] {
        for (const Case& c : cases)
            EXPECT_EQ(c.mapping->GetValueText(c.value, c.fine), c.text) << c.value;
        // The fine step is what the coarse text leaves out: 41.37 shows as 41, which leaves 0.37.
        EXPECT_NEAR(fixed.GetFineStep(41.37f), 0.37f, 1e-5f);
        EXPECT_EQ(fixed.GetFineStep(41.0f), 0.0f);
        EXPECT_EQ(Mapping::ReadValueText(" +41.37 Hz"), 41.37f);
        EXPECT_EQ(Mapping::ReadValueText("Hz"), 0.0f);
    };
    check();
    // A host running with a decimal comma gets the same texts.
    TarnixTest::ScopedCommaLocale comma;
    // By now the checks have passed or failed once under the default locale, so skipping loses
    // only the second run.
    if (!comma.Active())
        GTEST_SKIP() << "no comma locale can be made here";
    check();
}
