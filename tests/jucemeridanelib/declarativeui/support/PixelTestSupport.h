#pragma once
// Pixel checks for the UI tests that paint into juce::Image objects: colours compared with a
// tolerance per channel (anti-aliased edges, gradients) and pixel counts over an area.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace TarnixTest {

// Every channel, alpha included, within `tolerance` of the expected one.
inline bool ColourNear(juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    return std::abs(actual.getRed() - expected.getRed()) <= tolerance &&
           std::abs(actual.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs(actual.getBlue() - expected.getBlue()) <= tolerance &&
           std::abs(actual.getAlpha() - expected.getAlpha()) <= tolerance;
}

// The pixels of the area (clipped to the image) for which the test holds.
inline int CountPixels(const juce::Image& image, juce::Rectangle<int> area,
                       const std::function<bool(juce::Colour)>& test)
{
    int count = 0;
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += test(image.getPixelAt(x, y)) ? 1 : 0;
    return count;
}

// Pixels of the area near the colour.
inline int CountNear(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                     int tolerance = 2)
{
    return CountPixels(image, area,
                       [&](juce::Colour c) { return ColourNear(c, colour, tolerance); });
}

// The bounding box of the pixels near the colour; empty when there is none.
inline juce::Rectangle<int> BoundsOf(const juce::Image& image, juce::Colour colour,
                                     int tolerance = 40)
{
    int left = image.getWidth(), top = image.getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (ColourNear(image.getPixelAt(x, y), colour, tolerance))
            {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    if (right < 0)
        return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

// A transparent ARGB image of the size.
inline juce::Image Canvas(int w, int h)
{
    return juce::Image(juce::Image::ARGB, w, h, true);
}

// The component and its visible children painted into a new image at a scale.
inline juce::Image PaintComponent(juce::Component& component, float scale = 1.0f)
{
    juce::Image image = Canvas(juce::roundToInt(static_cast<float>(component.getWidth()) * scale),
                               juce::roundToInt(static_cast<float>(component.getHeight()) * scale));
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::scale(scale));
    component.paintEntireComponent(g, false);
    return image;
}

// Writes the image as a PNG file, creating the folders.
inline bool WritePng(const std::string& path, const juce::Image& image)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const juce::File file(path);
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

// A w x h image of one colour.
inline juce::Image Filled(int w, int h, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(image.getBounds(), colour);
    return image;
}

}  // namespace TarnixTest
