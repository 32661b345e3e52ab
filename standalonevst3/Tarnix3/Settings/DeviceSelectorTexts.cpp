/*
 * Turns the numbers a device reports into combo box entries and back. The two item builders make
 * the text, id and selected flag of each entry, and LeadingNumber recovers the number from such a
 * text. Nothing is kept between calls.
 */
#include "standalonevst3/Tarnix3/Settings/DeviceSelectorTexts.h"

#include <cmath>
#include <cstdio>

namespace Meridane {
namespace Standalone {

namespace {

bool IsPowerOfTwo(int inSize)
{
    // A power of two has a single bit set: 512 & 511 is 0, but 480 & 479 is 448.
    return inSize <= 1 || (inSize & (inSize - 1)) == 0;
}

}  // namespace

juce::String BufferSizeText(int inSize, double inSampleRate)
{
    const float rate = static_cast<float>(inSampleRate);
    const float ms = static_cast<float>(inSize) * 1000.0f * (1.0f / rate);
    char duration[32] = {};
    if (ms < 100.0f)
    {
        // 512 samples at 44100 Hz last 11.61 ms, which gives 116 tenths and prints as 11.6.
        const auto tenths = static_cast<long>(std::floor(static_cast<double>(ms) * 10.0 + 0.5));
        std::snprintf(duration, sizeof(duration), "%ld.%ld", tenths / 10, tenths % 10);
    }
    else
    {
        std::snprintf(duration, sizeof(duration), "%g", static_cast<double>(ms));
    }
    return juce::String(inSize) + " samples (" + juce::String(duration) + " ms)";
}

std::vector<ComboItem> BufferSizeItems(const juce::Array<int>& inSizes, int inCurrentSize,
                                       double inSampleRate)
{
    std::vector<ComboItem> items;
    for (int size : inSizes)
    {
        const bool current = size == inCurrentSize;
        if (!IsPowerOfTwo(size) && inSizes.size() > 4 && !current)
            continue;
        // Ids count the listed entries, so they stay consecutive when sizes are skipped. They
        // start at 1 because a ComboBox uses 0 for no selection.
        items.push_back(
            {BufferSizeText(size, inSampleRate), static_cast<int>(items.size()) + 1, current});
    }
    return items;
}

std::vector<ComboItem> SampleRateItems(const juce::Array<double>& inRates, double inCurrentRate)
{
    std::vector<ComboItem> items;
    const float current = static_cast<float>(inCurrentRate);
    for (int i = 0; i < inRates.size(); ++i)
    {
        const int rate = static_cast<int>(inRates[i]);
        items.push_back({juce::String(rate) + " Hz", i + 1, static_cast<float>(rate) == current});
    }
    return items;
}

int LeadingNumber(const juce::String& inItemText)
{
    return inItemText.trimStart().initialSectionContainingOnly("0123456789").getIntValue();
}

}  // namespace Standalone
}  // namespace Meridane
