#pragma once
// Chosen pixels of the product skin painted whole at a scale: the backdrop between the
// sections, a section's panel, and a point of the cutoff knob's value arc a quarter of the
// sweep from its end (the knob's centre at 824, 128 at 1x, the arc's radius 21), lit in the
// filter's accent at the knob's last frame and the bare track at its first.

#include "jucemeridanelib/declarativeui/support/PixelTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TarnixTest {

inline void ExpectProductSkinPixels(const juce::Image& image, int scale, bool cutoffAtTop)
{
    const juce::Colour backdrop(0xFF101215u);
    const juce::Colour section(0xFF181B20u);
    const juce::Colour accent(0xFFFFA94Du);
    const juce::Colour track(0xFF2C3139u);
    const juce::Point<float> arc(824.0f + 21.0f * std::sin(juce::degreesToRadians(67.5f)),
                                 128.0f - 21.0f * std::cos(juce::degreesToRadians(67.5f)));
    const auto pixel = [&](juce::Point<float> at) {
        const juce::Point<int> p = (at * static_cast<float>(scale)).roundToInt();
        return image.getPixelAt(p.x, p.y);
    };
    EXPECT_EQ(image.getWidth(), 1280 * scale);
    EXPECT_EQ(image.getHeight(), 936 * scale);
    EXPECT_TRUE(ColourNear(pixel({640, 396}), backdrop));
    EXPECT_TRUE(ColourNear(pixel({300, 100}), section));
    EXPECT_TRUE(ColourNear(pixel(arc), cutoffAtTop ? accent : track, 12))
        << pixel(arc).toDisplayString(true);
}

}  // namespace TarnixTest
