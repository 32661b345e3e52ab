/*
 * Turns normalized parameter values into display texts and typed texts back into values, keeping
 * no state between calls. Formatting and parsing against a descriptor mirror each other: a
 * discrete parameter goes through its item list, another through its mapping, with seconds and
 * milliseconds treated apart. Typed texts and the scan for numbers share one number reader that
 * does not depend on the process locale. Where a text comes from a function that has no inverse, a
 * grid search with bisection finds the value whose number is nearest. The parsing and searching
 * functions report failure by returning false.
 */
#include "wrapperlib/Controller/ParamValueTexts.h"

#include "wrapperlib/Params/ParameterDescriptor.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

namespace Meridane {
namespace WrapperLib {

namespace {

// The unit code of times shown as seconds from one second on and as milliseconds below.
constexpr int32_t kSecondsUnit = 8;

float Clamp01(float inValue)
{
    // The negated test sends NaN to 0 as well, since a comparison with NaN is false; the caller
    // can then turn the result into an item index without a check of its own.
    if (!(inValue >= 0.0f))
        return 0.0f;
    return std::min(inValue, 1.0f);
}

std::string Trim(const std::string& inText)
{
    const std::size_t first = inText.find_first_not_of(" \t\r\n");
    // A text of blanks alone gives an empty string, before first is used as a position.
    if (first == std::string::npos)
        return std::string();
    const std::size_t last = inText.find_last_not_of(" \t\r\n");
    return inText.substr(first, last - first + 1);
}

std::string Printf(const char* inFormat, double inValue)
{
    // snprintf cuts a result longer than 63 characters and still terminates it. inFormat must hold
    // exactly one floating-point conversion, as one double is passed.
    char text[64];
    std::snprintf(text, sizeof(text), inFormat, inValue);
    return text;
}

}  // namespace

std::string FormatDescriptorValueText(const ParameterDescriptor& inDescriptor, float inNormalized)
{
    const float normalized = Clamp01(inNormalized);
    const std::vector<std::string>& items = inDescriptor.mDiscreteItems;
    if (!items.empty())
    {
        // Splits 0..1 into as many equal parts as there are items. With 4 items, 0.5 gives 4 x 0.5
        // = 2, the third item; 1.0 gives 4, which the minimum brings back to 3, the last index.
        const auto count = static_cast<int>(items.size());
        const int index =
            std::min(static_cast<int>(static_cast<float>(count) * normalized), count - 1);
        return items[static_cast<std::size_t>(index)];
    }
    const float value = inDescriptor.mMapping.NormalizedToValue(normalized);
    if (inDescriptor.mUnit == kSecondsUnit)
    {
        if (value >= 1.0f)
            return Printf("%.3f s", static_cast<double>(value));
        return Printf("%.0f ms", static_cast<double>(value) * 1000.0);
    }
    std::string text = inDescriptor.mMapping.GetValueText(value, false);
    if (!inDescriptor.mUnitText.empty())
        text += " " + inDescriptor.mUnitText;
    return text;
}

bool ParseDescriptorValueText(const ParameterDescriptor& inDescriptor, const std::string& inText,
                              float& outNormalized)
{
    const std::string text = Trim(inText);
    const std::vector<std::string>& items = inDescriptor.mDiscreteItems;
    if (!items.empty())
    {
        // An index is divided by the count less one, so the last item lands on 1.0. Of 4 items,
        // index 2 gives 2 / 3 = 0.667, which FormatDescriptorValueText turns into 4 x 0.667 =
        // 2.67, cut to index 2 again.
        const auto steps = static_cast<double>(items.size() - 1);
        // Item texts are tried before indices: where an item itself reads "4", typing 4 picks that
        // item and not index 4.
        const auto found = std::find(items.begin(), items.end(), text);
        double index = 0.0;
        if (found != items.end())
        {
            index = static_cast<double>(found - items.begin());
        }
        else
        {
            // As an index, the number must fill the whole trimmed text and be a whole number in
            // range: with three items "2" passes, "2 dB" and "1.5" do not.
            std::size_t end = 0;
            if (!ParseLeadingNumber(text, index, end) || end != text.size() ||
                index != std::floor(index) || index < 0.0 || index > steps)
                return false;
        }
        // A list of one item has no steps; its value is 0, which avoids dividing 0 by 0.
        outNormalized = steps > 0.0 ? static_cast<float>(index / steps) : 0.0f;
        return true;
    }

    double number = 0.0;
    std::size_t end = 0;
    if (!ParseLeadingNumber(text, number, end))
        return false;
    // A number without a unit counts as seconds. For "250 ms" the rest after 250 begins with "ms",
    // so 0.25 goes to the mapping; the match is case-sensitive.
    if (inDescriptor.mUnit == kSecondsUnit)
    {
        const std::string unit = Trim(text.substr(end));
        if (unit.rfind("ms", 0) == 0)
            number /= 1000.0;
    }
    outNormalized = inDescriptor.mMapping.ValueToNormalized(static_cast<float>(number));
    // outNormalized is already written when this answers false, so a caller may use it after true
    // alone.
    return std::isfinite(outNormalized);
}

// Copies the number's characters into a form from_chars accepts, then converts the copy. The
// outputs are written just before the true return, so a failed call leaves them as they were.
// outEnd counts from the start of inText, leading blanks included.
bool ParseLeadingNumber(const std::string& inText, double& outNumber, std::size_t& outEnd)
{
    std::size_t position = inText.find_first_not_of(" \t");
    if (position == std::string::npos)
        return false;
    // from_chars reads the C locale's form only: a leading '+' is dropped and a decimal comma
    // becomes a point in a copy of the number's characters.
    std::string number;
    if (inText[position] == '+' || inText[position] == '-')
    {
        if (inText[position] == '-')
            number += '-';
        ++position;
    }
    const std::size_t start = position;
    bool point = false;
    // One separator is taken and a second one ends the number: "1,234.5" reads as 1.234, with
    // outEnd at the point. Thousands grouping is not recognised.
    while (position < inText.size())
    {
        const char c = inText[position];
        if (c >= '0' && c <= '9')
            number += c;
        else if ((c == '.' || c == ',') && !point)
        {
            point = true;
            number += '.';
        }
        else
            break;
        ++position;
    }
    // At least one digit is required: a sign or separator alone is no number, while ".5" and "5."
    // are.
    if (position == start || number == "." || number == "-." || number == "-")
        return false;
    // An exponent counts only when digits follow it.
    if (position < inText.size() && (inText[position] == 'e' || inText[position] == 'E'))
    {
        // Works on copies, so an 'e' without digits changes nothing: "3em" gives 3 and ends before
        // the 'e', "2e-3x" gives 0.002 and ends before the 'x'.
        std::size_t exponent = position + 1;
        std::string exponentText = "e";
        if (exponent < inText.size() && (inText[exponent] == '+' || inText[exponent] == '-'))
            exponentText += inText[exponent++];
        const std::size_t digits = exponent;
        while (exponent < inText.size() && inText[exponent] >= '0' && inText[exponent] <= '9')
            exponentText += inText[exponent++];
        if (exponent > digits)
        {
            number += exponentText;
            position = exponent;
        }
    }
    double value = 0.0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // A number too large for a double, such as 1e999, is refused here.
    if (result.ec != std::errc() || !std::isfinite(value))
        return false;
    outNumber = value;
    outEnd = position;
    return true;
}

std::vector<double> ExtractNumbers(const std::string& inText)
{
    std::vector<double> numbers;
    auto isDigit = [&](std::size_t inAt) {
        return inAt < inText.size() && inText[inAt] >= '0' && inText[inAt] <= '9';
    };
    std::size_t position = 0;
    while (position < inText.size())
    {
        const char c = inText[position];
        // A letter or digit before a sign makes the sign a separator: "3-5" gives 3 and 5, while
        // "3 -5" gives 3 and -5. A digit starts a number even after a letter, so "A4" gives 4.
        const bool alnumBefore =
            position > 0 && std::isalnum(static_cast<unsigned char>(inText[position - 1])) != 0;
        const bool pointNext = position + 1 < inText.size() &&
                               (inText[position + 1] == '.' || inText[position + 1] == ',');
        bool starts = isDigit(position);
        if ((c == '+' || c == '-') && !alnumBefore)
            starts = isDigit(position + 1) || (pointNext && isDigit(position + 2));
        else if ((c == '.' || c == ',') && !alnumBefore)
            starts = isDigit(position + 1);
        double number = 0.0;
        std::size_t end = 0;
        if (starts && ParseLeadingNumber(inText.substr(position), number, end) && end > 0)
        {
            numbers.push_back(number);
            // end counts from the start of the substring, so it is added to position; being above
            // 0, it keeps the loop moving.
            position += end;
            continue;
        }
        ++position;
    }
    return numbers;
}

bool FindValueForNumber(const std::function<double(float)>& inNumberAt, double inTarget,
                        float& outNormalized)
{
    if (!std::isfinite(inTarget))
        return false;
    double bestError = std::numeric_limits<double>::infinity();
    float best = 0.0f;
    // Remembers the closest number so far. The strict comparison keeps the earlier x among equals,
    // and a NaN is never chosen.
    auto consider = [&](float inX, double inNumber) {
        const double error = std::fabs(inNumber - inTarget);
        if (std::isfinite(inNumber) && error < bestError)
        {
            bestError = error;
            best = inX;
        }
    };

    std::vector<double> grid(kSearchGrid + 1);
    for (int i = 0; i <= kSearchGrid; ++i)
    {
        const float x = static_cast<float>(i) / static_cast<float>(kSearchGrid);
        grid[static_cast<std::size_t>(i)] = inNumberAt(x);
        consider(x, grid[static_cast<std::size_t>(i)]);
    }
    // Neighbouring grid points are tried pair by pair, as the number may rise and fall several
    // times over 0..1. For the number 100x and target 30, points 38 and 39 give 29.69 and 30.47,
    // so that step brackets the target; its middle gives 30.08 and becomes the new upper end. An
    // exact hit ends the search.
    for (int i = 0; i < kSearchGrid && bestError > 0.0; ++i)
    {
        double low = grid[static_cast<std::size_t>(i)] - inTarget;
        const double high = grid[static_cast<std::size_t>(i) + 1] - inTarget;
        if (!std::isfinite(low) || !std::isfinite(high) || (low > 0.0) == (high > 0.0) ||
            low == 0.0 || high == 0.0)
            continue;
        // The step brackets the target: halve it until the number lands on the target or the
        // step is one float wide. The bracket stays around the target throughout.
        float lowX = static_cast<float>(i) / static_cast<float>(kSearchGrid);
        float highX = static_cast<float>(i + 1) / static_cast<float>(kSearchGrid);
        for (int iteration = 0; iteration < 64; ++iteration)
        {
            const float middle = lowX + (highX - lowX) * 0.5f;
            if (middle <= lowX || middle >= highX)
                break;
            const double number = inNumberAt(middle);
            consider(middle, number);
            const double error = number - inTarget;
            if (!std::isfinite(error) || error == 0.0)
                break;
            // Comparing with the sign at the lower end, not with a fixed sign, makes the bisection
            // work for numbers that fall as x rises too.
            if ((error > 0.0) == (low > 0.0))
            {
                lowX = middle;
                low = error;
            }
            else
            {
                highX = middle;
            }
        }
    }
    // Still infinite when no call gave a finite number; outNormalized is then untouched. A target
    // beyond the reachable numbers is no failure: the nearest one wins.
    if (!std::isfinite(bestError))
        return false;
    outNormalized = best;
    return true;
}

}  // namespace WrapperLib
}  // namespace Meridane
