// The descriptor's value texts and the way back from typed texts: number reading, the forms of
// times, units and items, and the search of a value by the number its text shows.
#include "wrapperlib/Controller/ParamValueTexts.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include "basictools/mapping/MappingTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Meridane::WrapperLib;

namespace {

// Describes a parameter running from inMin to inMax. The unit number and the unit text are set
// separately, and the fields not named here keep their defaults.
ParameterDescriptor Continuous(float inMin, float inMax, int32_t inUnit,
                               const std::string& inUnitText)
{
    ParameterDescriptor descriptor;
    descriptor.mName = "P";
    descriptor.mMapping.mMin = inMin;
    descriptor.mMapping.mMax = inMax;
    descriptor.mUnit = inUnit;
    descriptor.mUnitText = inUnitText;
    return descriptor;
}

// The items share the normalized range from 0 to 1: with four of them, index 2 reads back as 2/3
// and the last one as 1.
ParameterDescriptor Items(std::vector<std::string> inItems)
{
    ParameterDescriptor descriptor;
    descriptor.mName = "P";
    descriptor.mIsDiscrete = true;
    descriptor.mDiscreteItems = std::move(inItems);
    return descriptor;
}

TEST(ParamValueTextsTest, NumbersAreReadFromTheStartOfATypedText)
{
    // mEnd is the index just behind the number, leading spaces included: in "  -6.02 dB" two
    // spaces and five characters give 7. Number and end are compared only where mOk is true.
    struct Case
    {
        const char* mText;
        bool mOk;
        double mNumber;
        std::size_t mEnd;
    };
    // A comma counts as the decimal point. An "e" without digits after it is not part of the
    // number, so "2e ms" gives 2 and ends at 1, while a lone "e3" is no number. "1e999" is beyond
    // the range of a double and is refused rather than read as infinity.
    const Case cases[] = {
        {"  -6.02 dB", true, -6.02, 7},
        {"1,5 s", true, 1.5, 3},
        {"+3", true, 3.0, 2},
        {"1e3 Hz", true, 1000.0, 3},
        {"2e ms", true, 2.0, 1},
        {".5", true, 0.5, 2},
        {"e3", false, 0, 0},
        {".", false, 0, 0},
        {"-", false, 0, 0},
        {"", false, 0, 0},
        {"Note Hold", false, 0, 0},
        {"1e999", false, 0, 0},
    };
    for (const Case& c : cases)
    {
        double number = 0.0;
        std::size_t end = 0;
        EXPECT_EQ(ParseLeadingNumber(c.mText, number, end), c.mOk) << c.mText;
        if (c.mOk)
        {
            EXPECT_DOUBLE_EQ(number, c.mNumber) << c.mText;
            EXPECT_EQ(end, c.mEnd) << c.mText;
        }
    }
}

TEST(ParamValueTextsTest, EveryNumberOfAnEngineTextIsFound)
{
    // Numbers are found wherever they stand, directly after a colon or an asterisk too, and a
    // minus sign in front belongs to its number. A text without digits gives an empty list.
    EXPECT_EQ(ExtractNumbers("Wet:25.00 % Dry:75.00 % "), (std::vector<double>{25.0, 75.0}));
    EXPECT_EQ(ExtractNumbers("3 semi-tone, Fine : -12.5000 %"), (std::vector<double>{3.0, -12.5}));
    EXPECT_EQ(ExtractNumbers("-2.50 : 304.12 Hz"), (std::vector<double>{-2.5, 304.12}));
    EXPECT_EQ(ExtractNumbers("Tempo*2.0"), (std::vector<double>{2.0}));
    EXPECT_TRUE(ExtractNumbers("Note Hold").empty());
}

TEST(ParamValueTextsTest, DescriptorFormsShowTimesUnitsAndItems)
{
    const ParameterDescriptor seconds = Continuous(0.0f, 4.0f, 8, "s-ms");
    const ParameterDescriptor decibels = Continuous(-12.0f, 12.0f, 3, "dB");
    const ParameterDescriptor plain = Continuous(0.0f, 10.0f, 9, "");
    const ParameterDescriptor wave = Items({"Saw", "Square", "Triangle", "Sine"});
    struct Case
    {
        const ParameterDescriptor* mDescriptor;
        float mNormalized;
        const char* mText;
    };
    // Times switch at one second: 0.0625 of 4 s is 0.25 s and shows as "250 ms", 0.25 is exactly 1
    // s and shows as "1.000 s". For decibels 15.5 / 24 of the range from -12 to 12 is 3.5. The
    // other numbers keep three digits, hence "3.50" but "-12.0". The normalized 2.0 is held at the
    // top of the range, and 1.0 gives the last item, not one past it.
    const Case cases[] = {
        {&seconds, 0.375f, "1.500 s"},
        {&seconds, 0.0625f, "250 ms"},
        {&seconds, 0.25f, "1.000 s"},
        {&seconds, 0.0f, "0 ms"},
        {&decibels, 15.5f / 24.0f, "3.50 dB"},
        {&decibels, 0.0f, "-12.0 dB"},
        {&plain, 0.25f, "2.50"},
        {&plain, 2.0f, "10.0"},
        {&wave, 0.0f, "Saw"},
        {&wave, 0.5f, "Triangle"},
        {&wave, 1.0f, "Sine"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDescriptorValueText(*c.mDescriptor, c.mNormalized), c.mText) << c.mText;
}

TEST(ParamValueTextsTest, DescriptorFormsReadBack)
{
    const ParameterDescriptor seconds = Continuous(0.0f, 4.0f, 8, "s-ms");
    const ParameterDescriptor decibels = Continuous(-12.0f, 12.0f, 3, "dB");
    const ParameterDescriptor wave = Items({"Saw", "Square", "Triangle", "Sine"});
    struct Case
    {
        const ParameterDescriptor* mDescriptor;
        const char* mText;
        bool mOk;
        float mNormalized;
    };
    // A time without a unit is taken as seconds, so "1,5" is 1.5 / 4 = 0.375, and "9 s" is held at
    // the end of the range. Items are read by exact name, case included, or by a whole index from
    // 0: "3" is the last of four, "4" is past the end and "1.5" is no index.
    const Case cases[] = {
        {&seconds, "250 ms", true, 0.0625f},
        {&seconds, "1.5 s", true, 0.375f},
        {&seconds, "1,5", true, 0.375f},
        {&seconds, "9 s", true, 1.0f},
        {&decibels, "3.5 dB", true, 15.5f / 24.0f},
        {&decibels, " -12", true, 0.0f},
        {&decibels, "loud", false, 0.0f},
        {&wave, "Triangle", true, 2.0f / 3.0f},
        {&wave, "3", true, 1.0f},
        {&wave, "4", false, 0.0f},
        {&wave, "1.5", false, 0.0f},
        {&wave, "saw", false, 0.0f},
    };
    for (const Case& c : cases)
    {
        // Starts outside the range from 0 to 1, so a parser that reports success without writing a
        // value fails the comparison.
        float normalized = -1.0f;
        EXPECT_EQ(ParseDescriptorValueText(*c.mDescriptor, c.mText, normalized), c.mOk) << c.mText;
        if (c.mOk)
        {
            // Values such as 2/3 have no exact float, so a small tolerance stands in for equality.
            EXPECT_NEAR(normalized, c.mNormalized, 1e-6f) << c.mText;
        }
    }
}

// The search finds, for a text of a step function, a value showing the same text.
TEST(ParamValueTextsTest, SearchFindsTheValueOfAShownNumber)
{
    // Texts with two decimals of 100 x^2: increasing, steps much finer than the grid.
    auto rising = [](float x) { return std::round(10000.0 * x * x) / 100.0; };
    // Decreasing, and undefined at the top.
    auto falling = [](float x) {
        // One decimal gives steps about 0.001 wide in x: 0.37 shows 63.0. Above 0.99 there is no
        // number, so the sample 0.999 is left out for this function.
        return x > 0.99f ? std::numeric_limits<double>::quiet_NaN()
                         : std::round(1000.0 * (1.0 - x)) / 10.0;
    };
    for (float x : {0.0f, 0.013f, 0.37f, 0.5f, 0.777f, 0.999f})
    {
        float found = -1.0f;
        ASSERT_TRUE(FindValueForNumber(rising, rising(x), found));
        // Compares the shown numbers and not x, because many values share one text: 0.013 gives
        // 0.02 in the rising function, and so do its neighbours. The search may return whichever
        // of them it meets.
        EXPECT_EQ(rising(found), rising(x)) << x;
        if (!std::isnan(falling(x)))
        {
            ASSERT_TRUE(FindValueForNumber(falling, falling(x), found));
            EXPECT_EQ(falling(found), falling(x)) << x;
        }
    }
    float found = -1.0f;
    ASSERT_TRUE(FindValueForNumber(rising, 500.0, found));  // beyond the range: the nearest end
    // The rising function ends at 100 for x = 1, so the search for 500 succeeds with that end.
    EXPECT_EQ(found, 1.0f);
    // With no defined number anywhere there is nothing to search, so the call fails instead of
    // settling on an end. The same holds below when the number asked for is itself not a number.
    EXPECT_FALSE(FindValueForNumber([](float) { return std::nan(""); }, 1.0, found));
    EXPECT_FALSE(FindValueForNumber(rising, std::nan(""), found));
}

}  // namespace
