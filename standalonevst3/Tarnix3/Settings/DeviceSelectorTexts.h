#pragma once
// The texts of the settings panel's lists, apart from the panel so that they can be checked
// case by case:
//
// Buffer sizes: "<n> samples (<ms> ms)" with ms = n × 1000 / rate in single precision, written
// with one decimal (rounded half up) below 100 and with six significant digits (trailing zeros
// dropped) from 100 on: "512 samples (11.6 ms)", "8192 samples (185.76 ms)". Of a device
// offering five or more sizes only the powers of two and the current size are listed.
// Sample rates: the rate cut to an integer, then " Hz"; selected when it equals the device's
// current rate (single precision), so 44099.5 reads "44099 Hz" and is never selected.
//
// Any thread (pure functions).

#include <juce_core/juce_core.h>

#include <vector>

namespace Meridane {
namespace Standalone {

struct ComboItem
{
    juce::String mText;
    int mId;
    bool mSelected;
};

juce::String BufferSizeText(int inSize, double inSampleRate);
std::vector<ComboItem> BufferSizeItems(const juce::Array<int>& inSizes, int inCurrentSize,
                                       double inSampleRate);
std::vector<ComboItem> SampleRateItems(const juce::Array<double>& inRates, double inCurrentRate);
// The number at the start of a list item's text ("512 samples (11.6 ms)" gives 512).
int LeadingNumber(const juce::String& inItemText);

}  // namespace Standalone
}  // namespace Meridane
