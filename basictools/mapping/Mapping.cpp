/*
 * Converts between displayed values and knob positions in two stages, a linear scaling to the
 * range and the response curve, and turns values into text and back. An absolute curve skips the
 * scaling in both directions, and a null curve acts as the identity. The conversions read the
 * public members without a lock, so changing a member while another thread converts needs outside
 * ordering.
 */
#include "basictools/mapping/Mapping.h"

#include "basictools/mapping/MappingTags.h"
#include "basictools/mapping/MappingTools.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace Meridane {
namespace MappingTools {

namespace {

// Beyond this many decimals a float has nothing more to show.
constexpr int kMaxPrecision = 15;

// Judges the value before rounding, so 9.999 gets 2 decimals and shows as 10.00, while 10 gets 1
// and shows as 10.0.
int AutomaticPrecision(double value)
{
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0)
        return 2;
    if (magnitude < 1.0)
        return 3;
    if (magnitude < 10.0)
        return 2;
    if (magnitude < 100.0)
        return 1;
    return 0;
}

}  // namespace

Mapping::Mapping() : Mapping(0.0f, 1.0f, GetPotardMapping(kMappingLinear)) {}

Mapping::Mapping(float min, float max, IPotardMapping* curve)
    : mMin(min), mMax(max), mPrecision(-1), mFinePrecision(-1), mPotardMapping(curve)
{
}

float Mapping::ValueToNormalized(float value) const
{
    const bool absolute = mPotardMapping && mPotardMapping->IsAbsolute();
    float normalized = value;
    if (!absolute)
    {
        // The bounds may be reversed, so the clamp sorts them while the division keeps the signed
        // range: with min 10 and max 0, the value 2.5 gives -7.5 / -10 = 0.75.
        const float low = std::min(mMin, mMax);
        const float high = std::max(mMin, mMax);
        float clamped = value;
        if (!(clamped >= low))
            clamped = low;
        if (clamped > high)
            clamped = high;
        const float range = mMax - mMin;
        normalized = range == 0.0f ? 0.0f : (clamped - mMin) / range;
    }
    const float position = mPotardMapping ? mPotardMapping->InverseMap(normalized) : normalized;
    // The negated test also catches a NaN from the curve, which a plain "below 0" test would let
    // through.
    if (!(position >= 0.0f))
        return 0.0f;
    return position > 1.0f ? 1.0f : position;
}

float Mapping::NormalizedToValue(float position) const
{
    float x = position;
    if (!(x >= 0.0f))
        x = 0.0f;
    if (x > 1.0f)
        x = 1.0f;
    const float mapped = mPotardMapping ? mPotardMapping->Map(x) : x;
    if (mPotardMapping && mPotardMapping->IsAbsolute())
        return mapped;
    return mapped * (mMax - mMin) + mMin;
}

std::string Mapping::GetValueText(float value, bool fine) const
{
    int precision = fine ? mFinePrecision : mPrecision;
    if (precision < 0)
        precision = AutomaticPrecision(value);
    precision = std::min(precision, kMaxPrecision);

    const double scale = std::pow(10.0, precision);
    // Rounds halves away from zero before formatting: 0.125 at 2 decimals becomes 0.13, where
    // to_chars alone would give 0.12.
    double rounded = std::round(static_cast<double>(value) * scale) / scale;
    // This also drops the sign of a negative zero: -0.001 at 2 decimals rounds to -0.0, which
    // would print as -0.00.
    if (std::fabs(rounded) < std::ldexp(1.0, -52))
        rounded = 0.0;

    // The "." decimal point whatever the process's locale: a host with a decimal comma shows
    // and reads the same texts.
    char buffer[400];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof(buffer), rounded,
                                                       std::chars_format::fixed, precision);
    if (written.ec != std::errc())
        return std::string();
    return std::string(buffer, written.ptr);
}

float Mapping::GetFineStep(float value) const
{
    // With precision 1 and fine precision 3, 1.234 gives 1.234 - 1.2, about 0.034.
    return ReadValueText(GetValueText(value, true)) - ReadValueText(GetValueText(value, false));
}

float Mapping::ReadValueText(const std::string& text)
{
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    // from_chars takes a leading minus but no plus, so one plus is skipped here. "+-5" keeps its
    // plus, fails to parse and gives 0.
    if (start + 1 < text.size() && text[start] == '+' && text[start + 1] != '-')
        ++start;
    float read = 0.0f;
    const std::from_chars_result result =
        std::from_chars(text.data() + start, text.data() + text.size(), read);
    if (result.ec == std::errc::result_out_of_range)
        return text.find('-') == std::string::npos ? HUGE_VALF : -HUGE_VALF;
    return result.ec == std::errc() ? read : 0.0f;
}

}  // namespace MappingTools
}  // namespace Meridane
