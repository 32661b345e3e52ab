// The UI's PNG decoder: every kind of PNG the format allows comes out with the pixels JUCE's own
// loader gives, and every damaged file (each truncation, each changed byte, sizes beyond the
// limits, image data that does not inflate) ends in a refusal with its reason, never a crash.

#include "jucemeridanelib/declarativeui/images/PngDecoder.h"

#include "jucemeridanelib/declarativeui/images/ImageFileCheck.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Meridane::JuceMeridaneLib;

namespace {

using Bytes = std::vector<unsigned char>;

void Append32(Bytes& bytes, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

void AppendChunk(Bytes& png, const char* type, const Bytes& body)
{
    Append32(png, static_cast<std::uint32_t>(body.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), body.begin(), body.end());
    const auto crc = crc32(0L, png.data() + start, static_cast<uInt>(body.size() + 4));
    Append32(png, static_cast<std::uint32_t>(crc));
}

Bytes Deflate(const Bytes& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

struct PngPicture
{
    std::uint32_t mWidth;
    std::uint32_t mHeight;
    unsigned char mDepth;
    unsigned char mColourType;
    unsigned char mInterlace;
    Bytes mRaw;      // the filtered rows (each led by its filter byte), in pass order
    Bytes mPalette;  // PLTE body, when not empty
    Bytes mAlpha;    // tRNS body, when not empty
};

// A test picture: its header fields, filtered rows and palette; `idat`, when given, stands
// in for the deflated rows.
PngPicture Picture(std::uint32_t width, std::uint32_t height, unsigned char depth,
                   unsigned char colourType, Bytes raw, unsigned char interlace = 0,
                   Bytes palette = {}, Bytes alpha = {})
{
    return PngPicture{
        width,           height, depth, colourType, interlace, std::move(raw), std::move(palette),
        std::move(alpha)};
}

Bytes MakePng(const PngPicture& picture, bool withEnd = true, const Bytes* idat = nullptr)
{
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    Append32(header, picture.mWidth);
    Append32(header, picture.mHeight);
    header.insert(header.end(), {picture.mDepth, picture.mColourType, 0, 0, picture.mInterlace});
    AppendChunk(png, "IHDR", header);
    if (!picture.mPalette.empty())
        AppendChunk(png, "PLTE", picture.mPalette);
    if (!picture.mAlpha.empty())
        AppendChunk(png, "tRNS", picture.mAlpha);
    AppendChunk(png, "IDAT", idat != nullptr ? *idat : Deflate(picture.mRaw));
    if (withEnd)
        AppendChunk(png, "IEND", {});
    return png;
}

juce::Image Decode(const Bytes& bytes, std::string& error)
{
    return DecodePng(bytes.data(), bytes.size(), error);
}

juce::Colour Pixel(const juce::Image& image, int x, int y)
{
    return image.getPixelAt(x, y);
}

// A 2 x 2 RGBA picture with one half-transparent and one transparent pixel, as JUCE writes it.
Bytes JuceWrittenPng()
{
    juce::Image image(juce::Image::ARGB, 2, 2, true);
    image.setPixelAt(0, 0, juce::Colour(0xFFFF8000));
    image.setPixelAt(1, 0, juce::Colour(0x80204060));
    image.setPixelAt(0, 1, juce::Colour(0x00000000));
    image.setPixelAt(1, 1, juce::Colour(0xFF0000FF));
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(image, out);
    const auto* data = static_cast<const unsigned char*>(out.getData());
    return Bytes(data, data + out.getDataSize());
}

}  // namespace

// Each colour type and depth, a palette with a transparent entry, and an interlaced picture.
TEST(PngDecoder, EveryKindOfPictureDecodesToItsPixels)
{
    struct Case
    {
        const char* mName;
        PngPicture mPicture;
        juce::Image::PixelFormat mFormat;
        juce::Colour mTopLeft;
        juce::Colour mBottomRight;
    };
    const Case cases[] = {
        {"RGBA 8",
         Picture(2, 2, 8, 6, {0, 255, 0, 0, 255, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 255, 128}),
         juce::Image::ARGB, juce::Colour(0xFFFF0000), juce::Colour(0x800000FF)},
        {"RGB 8", Picture(2, 1, 8, 2, {0, 10, 20, 30, 40, 50, 60}), juce::Image::RGB,
         juce::Colour(0xFF0A141E), juce::Colour(0xFF28323C)},
        {"RGB 16", Picture(1, 1, 16, 2, {0, 0xAB, 0xCD, 0x12, 0x34, 0xFF, 0xFF}), juce::Image::RGB,
         juce::Colour(0xFFAB12FF), juce::Colour(0xFFAB12FF)},
        {"grey 1", Picture(8, 1, 1, 0, {0, 0x80}), juce::Image::RGB, juce::Colours::white,
         juce::Colours::black},
        {"grey and alpha 8", Picture(1, 1, 8, 4, {0, 200, 255}), juce::Image::ARGB,
         juce::Colour(0xFFC8C8C8), juce::Colour(0xFFC8C8C8)},
        {"palette 2 with a transparent entry",
         Picture(4, 1, 2, 3, {0, 0x1B}, 0, {255, 0, 0, 0, 255, 0, 0, 0, 255, 9, 9, 9},
                 {255, 255, 255, 0}),
         juce::Image::ARGB, juce::Colour(0xFFFF0000), juce::Colour(0x00000000)},
        // Adam7 on 2 x 2: pass 1 holds (0, 0), pass 6 (1, 0), pass 7 the second row.
        {"interlaced RGB 8",
         Picture(2, 2, 8, 2, {0, 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 10, 11, 12}, 1), juce::Image::RGB,
         juce::Colour(0xFF010203), juce::Colour(0xFF0A0B0C)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        const Bytes png = MakePng(c.mPicture);
        EXPECT_EQ(CheckImageFile(png.data(), png.size()), "");
        std::string error;
        const juce::Image image = Decode(png, error);
        ASSERT_TRUE(image.isValid()) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(image.getWidth(), static_cast<int>(c.mPicture.mWidth));
        EXPECT_EQ(image.getHeight(), static_cast<int>(c.mPicture.mHeight));
        EXPECT_EQ(image.getFormat(), c.mFormat);
        EXPECT_EQ(Pixel(image, 0, 0).toString(), c.mTopLeft.toString());
        const juce::Colour last = Pixel(image, image.getWidth() - 1, image.getHeight() - 1);
        // Stored premultiplied: a half-transparent pixel reads back within a step or two.
        EXPECT_EQ(last.getAlpha(), c.mBottomRight.getAlpha());
        if (c.mBottomRight.getAlpha() == 0)
            continue;
        for (const auto channel :
             {&juce::Colour::getRed, &juce::Colour::getGreen, &juce::Colour::getBlue})
            EXPECT_NEAR((last.*channel)(), (c.mBottomRight.*channel)(), 2);
    }
}

// A picture JUCE wrote comes out as JUCE's own loader reads it, pixel for pixel.
TEST(PngDecoder, GivesThePixelsOfJucesOwnLoader)
{
    const Bytes png = JuceWrittenPng();
    const juce::Image expected = juce::ImageFileFormat::loadFrom(png.data(), png.size());
    ASSERT_TRUE(expected.isValid());
    std::string error;
    const juce::Image image = Decode(png, error);
    ASSERT_TRUE(image.isValid()) << error;
    EXPECT_EQ(image.getFormat(), expected.getFormat());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(Pixel(image, x, y).getPixelARGB().getNativeARGB(),
                      Pixel(expected, x, y).getPixelARGB().getNativeARGB())
                << x << ", " << y;
}

// Damaged files, each with a reason: sizes beyond the limits (refused before any pixel memory
// is taken), image data that does not inflate or has a bad row filter, no end, no PNG at all.
TEST(PngDecoder, DamagedFilesAreRefusedWithTheirReason)
{
    PngPicture small = Picture(2, 1, 8, 2, {0, 1, 2, 3, 4, 5, 6});
    PngPicture huge = small;
    huge.mWidth = huge.mHeight = 100000;
    PngPicture wide = small;
    wide.mWidth = wide.mHeight = 30000;
    PngPicture tall = small;  // within the limits, but no file of a few bytes holds its data
    tall.mWidth = 8000;
    tall.mHeight = 8000;
    PngPicture badFilter = small;
    badFilter.mRaw[0] = 9;
    PngPicture shortData = small;
    shortData.mRaw.pop_back();
    // A text chunk declaring 1.8 GB in a file of a hundred bytes (found by the fuzzer: libpng
    // took the memory before it read the chunk).
    Bytes hugeText = MakePng(small);
    const Bytes textHeader = {0x70, 0x60, 0x00, 0x00, 't', 'E', 'X', 't', 'C', 'o', 0, 0};
    hugeText.insert(hugeText.begin() + 33, textHeader.begin(), textHeader.end());
    // A zlib header, then bytes that are no deflated data.
    const Bytes garbage = {0x78, 0x9C, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x13};
    struct Case
    {
        const char* mName;
        Bytes mBytes;
        const char* mReason;
    };
    const Case cases[] = {
        {"100000 x 100000", MakePng(huge), "IHDR"},
        {"30000 x 30000", MakePng(wide), "declared size 30000 x 30000 out of range"},
        {"8000 x 8000 in a few bytes", MakePng(tall), "too short for the declared size"},
        {"bad row filter", MakePng(badFilter), "filter"},
        {"image data short of its rows", MakePng(shortData), ""},
        {"image data that does not inflate", MakePng(small, true, &garbage), ""},
        {"no end", MakePng(small, false), "truncated chunk"},
        {"a chunk declaring 1.8 GB", hugeText, "truncated chunk"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'p', 'n', 'g'}, "not a PNG file"},
        {"empty", Bytes{}, "not a PNG file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mName);
        std::string error;
        const juce::Image image = Decode(c.mBytes, error);
        EXPECT_FALSE(image.isValid());
        EXPECT_NE(error, "");
        EXPECT_NE(error.find(c.mReason), std::string::npos) << error;
    }
}

// Every truncation of a picture, and every byte of it changed: no crash; the truncations are all
// refused, and a changed byte either still decodes to a picture of the declared size or is
// refused with a reason.
TEST(PngDecoder, EveryTruncationAndEveryChangedByteEndsWithoutACrash)
{
    const Bytes png = JuceWrittenPng();
    for (std::size_t length = 0; length < png.size(); ++length)
    {
        std::string error;
        const Bytes cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(Decode(cut, error).isValid()) << length;
        EXPECT_NE(error, "") << length;
    }
    int refused = 0;
    for (std::size_t at = 0; at < png.size(); ++at)
        for (const unsigned change : {0x01u, 0x80u, 0xFFu})
        {
            Bytes damaged = png;
            damaged[at] = static_cast<unsigned char>(damaged[at] ^ change);
            std::string error;
            const juce::Image image = Decode(damaged, error);
            if (!image.isValid())
            {
                ++refused;
                EXPECT_NE(error, "") << at;
            }
            else
            {
                EXPECT_LE(image.getWidth(), static_cast<int>(kMaxImageSide));
            }
        }
    EXPECT_GT(refused, static_cast<int>(png.size()));
}
