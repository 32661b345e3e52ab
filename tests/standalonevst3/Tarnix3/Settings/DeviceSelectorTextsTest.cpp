// The texts of the settings panel's lists: buffer sizes with their durations and which of them
// are listed, sample rates and which is selected.
#include "standalonevst3/Tarnix3/Settings/DeviceSelectorTexts.h"
#include "standalonevst3/Tarnix3/Settings/SelectorList.h"

#include <gtest/gtest.h>

using namespace Meridane::Standalone;

TEST(DeviceSelectorTexts, BufferSizesWithTheirDurations)
{
    // Every duration here is size / rate * 1000. Those under 100 ms keep one decimal even when it
    // is zero (441 at 44100 Hz gives 10.0), while those from 100 ms up carry no trailing zeros:
    // 100, 185.76, 170.667.
    const std::tuple<int, double, const char*> cases[] = {
        {512, 44100.0, "512 samples (11.6 ms)"},     {64, 44100.0, "64 samples (1.5 ms)"},
        {128, 44100.0, "128 samples (2.9 ms)"},      {256, 44100.0, "256 samples (5.8 ms)"},
        {441, 44100.0, "441 samples (10.0 ms)"},     {480, 48000.0, "480 samples (10.0 ms)"},
        {8192, 44100.0, "8192 samples (185.76 ms)"}, {8192, 48000.0, "8192 samples (170.667 ms)"},
        {4410, 44100.0, "4410 samples (100 ms)"},
    };
    for (const auto& [size, rate, text] : cases)
        EXPECT_EQ(BufferSizeText(size, rate), text);
}

TEST(DeviceSelectorTexts, FiveSizesOrMoreListThePowersOfTwoAndTheCurrentOne)
{
    // 441 is the only size that is not a power of two. With 512 in force it is left out, so 512
    // gets id 4: ids count the listed items from 1, not the device's sizes.
    const juce::Array<int> sizes{64, 128, 256, 441, 512};
    auto items = BufferSizeItems(sizes, 512, 44100.0);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].mText, "512 samples (11.6 ms)");
    EXPECT_EQ(items[3].mId, 4);
    EXPECT_TRUE(items[3].mSelected);

    // As the current size 441 is listed, in its place between 256 and 512.
    items = BufferSizeItems(sizes, 441, 44100.0);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[3].mText, "441 samples (10.0 ms)");
    EXPECT_EQ(items[3].mId, 4);
    EXPECT_TRUE(items[3].mSelected);

    items = BufferSizeItems({100, 300, 441, 600}, 300, 48000.0);
    EXPECT_EQ(items.size(), 4u) << "four or fewer: all of them";
}

TEST(DeviceSelectorTexts, SampleRatesSelectedOnlyWhenExact)
{
    // The text drops the fraction, 44099.5 becoming 44099, and that item stays unselected although
    // the same rate is passed as the current one.
    auto items = SampleRateItems({44100.0, 44099.5, 48000.0}, 44099.5);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].mText, "44100 Hz");
    EXPECT_EQ(items[1].mText, "44099 Hz");
    EXPECT_FALSE(items[1].mSelected);
    EXPECT_EQ(items[2].mId, 3);
    items = SampleRateItems({44100.0, 48000.0}, 48000.0);
    EXPECT_FALSE(items[0].mSelected);
    EXPECT_TRUE(items[1].mSelected);
    EXPECT_EQ(LeadingNumber("44100 Hz"), 44100);
    EXPECT_EQ(LeadingNumber("512 samples (11.6 ms)"), 512);
}

TEST(OutputChanSelectorList, PairNamesFromTheDevicesChannelNames)
{
    // A shared beginning is dropped from the second name only at a word boundary, so "ADAT 10" and
    // "ADAT 11" give "10 + 11", not "10 + 1". Case and outer spaces do not prevent a match.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Speakers 1", "Speakers 2", "Speakers 1 + 2"},
        {"Left", "Right", "Left + Right"},
        {"ADAT 10", "ADAT 11", "ADAT 10 + 11"},
        {"Out", "Out 2", "Out + Out 2"},
        {"Line 3", "line 4", "Line 3 + 4"},
        {" Out L ", " Out R", "Out L + R"},
        {"", "", " + "},
    };
    for (const auto& [first, second, pair] : cases)
        EXPECT_EQ(OutputChanSelectorList::MakePairName(first, second), pair);
}
