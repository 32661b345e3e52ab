// The typeface of a font file draws the product's fonts exactly as JUCE's own loader of a font
// from memory does (names, metrics, advances with kerning, glyph outlines, pixels), and refuses
// bytes that are no font.

#include "jucemeridanelib/declarativeui/lookandfeel/FontFileTypeface.h"

#include "jucemeridanelib/declarativeui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;

namespace {

// Gives an empty vector for a file that cannot be opened; the test asserts on that before it loads
// anything.
std::vector<char> ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(file),
                             std::istreambuf_iterator<char>());
}

// The text drawn in white on black at that height with that typeface.
juce::Image Drawn(const juce::Typeface::Ptr& typeface, const juce::String& text, float height)
{
    // The size is fixed and the image starts cleared, so two drawings differ only through the
    // typeface. Text beyond 420 x 60 pixels would be cut off and not compared.
    juce::Image image(juce::Image::ARGB, 420, 60, true);
    juce::Graphics g(image);
    g.fillAll(juce::Colours::black);
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(typeface).withHeight(height));
    g.drawText(text, image.getBounds(), juce::Justification::centredLeft);
    return image;
}

// Walks the area of `a` and reads `b` at the same places, so both must have the same size, as two
// images from Drawn do.
int DifferentPixels(const juce::Image& a, const juce::Image& b)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                ++count;
    return count;
}

}  // namespace

// Both loaders get the same bytes and JUCE's result is the expected value throughout. The checks
// go from names and metrics to glyphs and then pixels, so the first failure shows at which level
// the two part.
TEST(FontFileTypeface, TheShippedFontsDrawAsJucesLoaderDrawsThem)
{
    struct Case
    {
        const char* mFile;
        juce::String mText;
    };
    // The first text is full of pairs that are usually kerned, such as AV, AT, To and Wa, so an
    // advance without kerning would show. The icon font is asked for two characters of the private
    // use area, given by code point.
    const Case cases[] = {
        {"texgyreadventor-regular.otf", "AVATAR To 129 Waves, glide & fine-tune"},
        {"texgyreheroscn-regular.otf", "Osc 2 Pitch -> Filter Cutoff [16]"},
        {"Meridane.ttf", "Tarnix 0123456789"},
        {"fontawesome-webfont.ttf",
         juce::String::charToString(0xF04B) + juce::String::charToString(0xF0C7) + "x"},
    };
    for (const Case& c : cases)
    {
        // The messages below name just a glyph or a height; this adds the font file to them.
        SCOPED_TRACE(c.mFile);
        const std::vector<char> bytes =
            ReadBytes(TarnixTest::BuildResourcesFolder() + "fonts/" + c.mFile);
        ASSERT_FALSE(bytes.empty());
        const juce::Typeface::Ptr ours = FontFileTypeface::Create(bytes);
        const juce::Typeface::Ptr juces =
            juce::Typeface::createSystemTypefaceFor(bytes.data(), bytes.size());
        ASSERT_NE(nullptr, ours);
        ASSERT_NE(nullptr, juces);

        EXPECT_EQ(juces->getName(), ours->getName());
        EXPECT_EQ(juces->getStyle(), ours->getStyle());
        EXPECT_FLOAT_EQ(juces->getAscent(), ours->getAscent());
        EXPECT_FLOAT_EQ(juces->getDescent(), ours->getDescent());
        // The width of the whole string depends on every advance and kerning step in it.
        EXPECT_FLOAT_EQ(juces->getStringWidth(c.mText), ours->getStringWidth(c.mText));

        juce::Array<int> ourGlyphs;
        juce::Array<int> juceGlyphs;
        juce::Array<float> ourOffsets;
        juce::Array<float> juceOffsets;
        ours->getGlyphPositions(c.mText, ourGlyphs, ourOffsets);
        juces->getGlyphPositions(c.mText, juceGlyphs, juceOffsets);
        // Stops here on a mismatch, since the loop uses one index for the arrays of both
        // typefaces.
        ASSERT_EQ(juceGlyphs.size(), ourGlyphs.size());
        for (int i = 0; i < ourGlyphs.size(); ++i)
        {
            EXPECT_FLOAT_EQ(juceOffsets[i], ourOffsets[i]) << "glyph " << i;
            juce::Path ourOutline;
            juce::Path juceOutline;
            // Each typeface is asked with its own glyph number. The numbers themselves are not
            // compared, only the shapes they lead to.
            ours->getOutlineForGlyph(ourGlyphs[i], ourOutline);
            juces->getOutlineForGlyph(juceGlyphs[i], juceOutline);
            // Outlines are compared by the four edges of their bounds; differences inside the
            // bounds are left to the pixel comparison below. A glyph without an outline, such as a
            // space, has empty bounds on both sides.
            const juce::Rectangle<float> ourBounds = ourOutline.getBounds();
            const juce::Rectangle<float> juceBounds = juceOutline.getBounds();
            EXPECT_NEAR(juceBounds.getX(), ourBounds.getX(), 1e-5f) << "glyph " << i;
            EXPECT_NEAR(juceBounds.getY(), ourBounds.getY(), 1e-5f) << "glyph " << i;
            EXPECT_NEAR(juceBounds.getRight(), ourBounds.getRight(), 1e-5f) << "glyph " << i;
            EXPECT_NEAR(juceBounds.getBottom(), ourBounds.getBottom(), 1e-5f) << "glyph " << i;
        }
        // A small and a larger size, because antialiasing and rounding fall differently at each;
        // not one pixel may differ.
        for (const float height : {11.0f, 24.0f})
            EXPECT_EQ(0,
                      DifferentPixels(Drawn(juces, c.mText, height), Drawn(ours, c.mText, height)))
                << "at height " << height;
    }
}

// Refusal is a null pointer and not an exception, for no bytes, for a short text and for a block
// long enough to hold a font header.
TEST(FontFileTypeface, BytesThatAreNoFontGiveNoTypeface)
{
    const std::string text = "This is not a font, only text under the font's name.\n";
    EXPECT_EQ(nullptr, FontFileTypeface::Create({}));
    EXPECT_EQ(nullptr, FontFileTypeface::Create(std::vector<char>(text.begin(), text.end())));
    EXPECT_EQ(nullptr, FontFileTypeface::Create(std::vector<char>(4096, '\x5a')));
}
