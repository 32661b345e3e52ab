/*
 * Implements the response curves, pairing each Map with an InverseMap that undoes it over the knob
 * range. Power and exponential curves use closed formulas, bipolar ones join two halves at a
 * centre, the PotA polynomial is inverted by search, and the two time curves interpolate in fixed
 * tables. The formula maps do not clamp x, so they rely on positions in 0..1. Their divisions rely
 * on the checks the curve factory makes first: a nonzero order or factor, and a centre strictly
 * between 0 and 1.
 */
#include "basictools/mapping/PotardMappings.h"

#include <cmath>

namespace Meridane {
namespace MappingTools {

namespace {

float Sign(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

// Fixed table curve over `intervals` cells.
float MapFixedTable(float x, const float* table, int intervals, float below)
{
    if (x >= 1.0f)
        return table[intervals];
    // The negated test sends a NaN here too, before the cast to int, which is undefined for NaN.
    if (!(x >= 0.0f))
        return below;
    // For x = 0.52 over 20 cells, scaled is 10.4, so the result lies 0.4 of the way from entry 10
    // to entry 11: in the envelope table 0.6 * 1524 + 0.4 * 1992 = 1711.2.
    const float scaled = x * static_cast<float>(intervals);
    int i = static_cast<int>(scaled);
    // An x just below 1 can round up to the full cell count when multiplied; without this, table[i
    // + 1] would lie past the end.
    if (i >= intervals)
        i = intervals - 1;
    const float f = scaled - static_cast<float>(i);
    return (1.0f - f) * table[i] + f * table[i + 1];
}

// Position whose table value is y; the tables are increasing.
float InverseFixedTable(float y, const float* table, int intervals)
{
    if (!(y > table[0]))
        return 0.0f;
    if (y >= table[intervals])
        return 1.0f;
    int i = 0;
    // Stops at the last cell at the latest, so table[i + 1] exists. The entries must be strictly
    // increasing, or the division below could be by zero. Value 1711.2 finds cell 10, f = 187.2 /
    // 468 = 0.4, and position 10.4 / 20 = 0.52.
    while (i + 1 < intervals && y >= table[i + 1])
        ++i;
    const float f = (y - table[i]) / (table[i + 1] - table[i]);
    return (static_cast<float>(i) + f) / static_cast<float>(intervals);
}

constexpr float kEnveloppeTimeTable[21] = {11,   22,   53,    98,    153,   231,   334,
                                           488,  713,  1038,  1524,  1992,  3129,  3700,
                                           6017, 7900, 11931, 15200, 21340, 27435, 40000};
constexpr float kMixerTimeTable[10] = {0, 57, 170, 348, 779, 1557, 3720, 11584, 22395, 40525};

}  // namespace

PolynomialPotardMapping::PolynomialPotardMapping(const std::string& tag, float order)
    : IPotardMapping(tag), mOrder(order)
{
}

float PolynomialPotardMapping::Map(float x) const
{
    return powf(x, mOrder);
}

float PolynomialPotardMapping::InverseMap(float y) const
{
    return powf(y, 1.0f / mOrder);
}

InvPolynomialPotardMapping::InvPolynomialPotardMapping(const std::string& tag, float order)
    : IPotardMapping(tag), mOrder(order)
{
}

float InvPolynomialPotardMapping::Map(float x) const
{
    return 1.0f - powf(1.0f - x, mOrder);
}

float InvPolynomialPotardMapping::InverseMap(float y) const
{
    return 1.0f - powf(1.0f - y, 1.0f / mOrder);
}

ExponentialPotardMapping::ExponentialPotardMapping(const std::string& tag, float factor)
    : IPotardMapping(tag), mFactor(factor), mScale(1.0f / (expf(factor) - 1.0f))
{
}

float ExponentialPotardMapping::Map(float x) const
{
    // mScale is 1 / (e^k - 1), which brings the end of the curve to 1. With factor 4, the middle
    // gives (e^2 - 1) / (e^4 - 1), about 0.119.
    return (expf(mFactor * x) - 1.0f) * mScale;
}

float ExponentialPotardMapping::InverseMap(float y) const
{
    return logf(y / mScale + 1.0f) / mFactor;
}

BipolarExpPotardMapping::BipolarExpPotardMapping(const std::string& tag, float factor)
    : ExponentialPotardMapping(tag, factor)
{
}

float BipolarExpPotardMapping::Map(float x) const
{
    // Each half is the exponential curve run outward from the centre, so the two mirror each other
    // around 0.5. With factor 2, x = 0.75 gives about 0.634 and x = 0.25 about 0.366.
    if (x > 0.5f)
        return ((expf((2.0f * x - 1.0f) * mFactor) - 1.0f) * mScale + 1.0f) * 0.5f;
    return (1.0f - (expf((1.0f - 2.0f * x) * mFactor) - 1.0f) * mScale) * 0.5f;
}

float BipolarExpPotardMapping::InverseMap(float y) const
{
    if (y > 0.5f)
        return (logf((2.0f * y - 1.0f) / mScale + 1.0f) / mFactor + 1.0f) * 0.5f;
    return (1.0f - logf((1.0f - 2.0f * y) / mScale + 1.0f) / mFactor) * 0.5f;
}

BipolarPolynomialPotardMapping::BipolarPolynomialPotardMapping(const std::string& tag, float order)
    : IPotardMapping(tag), mOrder(order)
{
}

float BipolarPolynomialPotardMapping::Map(float x) const
{
    const float t = 2.0f * x - 1.0f;
    // The power takes the magnitude and the sign is put back after, since powf of a negative base
    // with a fractional order is NaN. With order 3, x = 0.25 gives t = -0.5 and 0.5 - 0.5 * 0.125
    // = 0.4375.
    return 0.5f + 0.5f * Sign(t) * powf(fabsf(t), mOrder);
}

float BipolarPolynomialPotardMapping::InverseMap(float y) const
{
    const float u = 2.0f * y - 1.0f;
    return 0.5f + 0.5f * Sign(u) * powf(fabsf(u), 1.0f / mOrder);
}

InvPowPotardMapping::InvPowPotardMapping(const std::string& tag, float order)
    : IPotardMapping(tag), mOrder(order)
{
}

float InvPowPotardMapping::Map(float x) const
{
    return 1.0f - powf(1.0f - x, mOrder);
}

float InvPowPotardMapping::InverseMap(float y) const
{
    // At y = 1 the logarithm is minus infinity and expf turns it into 0, so the result is still
    // exactly 1. This needs a positive order.
    return 1.0f - expf(logf(1.0f - y) / mOrder);
}

BipolarVariableCenterInvPowPotardMapping::BipolarVariableCenterInvPowPotardMapping(
    const std::string& tag, float order, float center)
    : InvPowPotardMapping(tag, order), mCenter(center)
{
}

float BipolarVariableCenterInvPowPotardMapping::Map(float x) const
{
    const float c = mCenter;
    // Both halves meet at c, where the base curve is at 0. With order 2 and centre 0.3, x = 0.65
    // is halfway up the upper part: 0.3 + 0.7 * 0.75 = 0.825. At x = 0.15 the lower part gives 0.3
    // * (1 - 0.75) = 0.075.
    if (x > c)
        return c + (1.0f - c) * InvPowPotardMapping::Map((x - c) / (1.0f - c));
    return c * (1.0f - InvPowPotardMapping::Map(1.0f - x / c));
}

float BipolarVariableCenterInvPowPotardMapping::InverseMap(float y) const
{
    const float c = mCenter;
    // Map leaves c in place, so the same split picks the matching half for the inverse.
    if (y > c)
        return c + (1.0f - c) * InvPowPotardMapping::InverseMap((y - c) / (1.0f - c));
    return c * (1.0f - InvPowPotardMapping::InverseMap(1.0f - y / c));
}

PotAMapping::PotAMapping(const std::string& tag) : IPotardMapping(tag) {}

float PotAMapping::Map(float x) const
{
    return ((((1.92725f * x - 2.4292266f) * x + 1.5810138f) * x - 0.1339677f) * x + 0.054930616f) *
           x;
}

float PotAMapping::InverseMap(float y) const
{
    if (!(y > 0.0f))
        return 0.0f;
    // Compares with the computed end rather than 1, because the rounded coefficients need not sum
    // to exactly 1.
    if (y >= Map(1.0f))
        return 1.0f;
    // The polynomial increases on 0..1; bisection converges to single precision.
    float low = 0.0f;
    float high = 1.0f;
    for (int i = 0; i < 40; ++i)
    {
        const float mid = 0.5f * (low + high);
        // Keeps the answer between low and high: the half whose outputs are all too small is
        // dropped each time, which works only while Map increases.
        if (Map(mid) < y)
            low = mid;
        else
            high = mid;
    }
    return 0.5f * (low + high);
}

EnveloppeTimeMapping::EnveloppeTimeMapping(const std::string& tag) : IPotardMapping(tag) {}

float EnveloppeTimeMapping::Map(float x) const
{
    return MapFixedTable(x, kEnveloppeTimeTable, 20, kEnveloppeTimeTable[0]);
}

float EnveloppeTimeMapping::InverseMap(float y) const
{
    return InverseFixedTable(y, kEnveloppeTimeTable, 20);
}

MixerTimeMapping::MixerTimeMapping(const std::string& tag) : IPotardMapping(tag) {}

float MixerTimeMapping::Map(float x) const
{
    return MapFixedTable(x, kMixerTimeTable, 9, 0.0f);
}

float MixerTimeMapping::InverseMap(float y) const
{
    return InverseFixedTable(y, kMixerTimeTable, 9);
}

}  // namespace MappingTools
}  // namespace Meridane
