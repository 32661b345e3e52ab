#include "jucemeridanelib/declarativeui/images/PngDecoder.h"

#include "jucemeridanelib/declarativeui/images/ImageFileCheck.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// Everything one decode needs, kept outside the frame that calls setjmp, so that a longjmp
// back to it leaves nothing behind that the jump would skip.
struct PngRead
{
    const unsigned char* mData = nullptr;
    std::size_t mSize = 0;
    std::size_t mPosition = 0;
    char mError[160] = {};
    png_uint_32 mWidth = 0;
    png_uint_32 mHeight = 0;
    bool mAlpha = false;
    // The picture the rows are decoded into, in JUCE's own pixel layout, and its rows.
    juce::Image mImage;
    std::vector<png_bytep> mRows;
};

PngRead& ReadOf(png_structp png)
{
    return *static_cast<PngRead*>(png_get_error_ptr(png));
}

void SetError(PngRead& read, const char* message)
{
    std::strncpy(read.mError, message != nullptr ? message : "unknown error",
                 sizeof read.mError - 1);
    read.mError[sizeof read.mError - 1] = '\0';
}

// libpng's error handler: keeps the message and jumps back to ReadPicture, never returns.
[[noreturn]] void OnError(png_structp png, png_const_charp message)
{
    SetError(ReadOf(png), message);
    png_longjmp(png, 1);
}

// A warning (a damaged ancillary chunk, skipped) changes nothing of the picture.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, std::size_t count)
{
    PngRead& read = *static_cast<PngRead*>(png_get_io_ptr(png));
    if (read.mSize - read.mPosition < count)
        png_error(png, "truncated file");
    std::memcpy(out, read.mData + read.mPosition, count);
    read.mPosition += count;
}

std::uint32_t BigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// The chunks' frame before libpng reads any: libpng takes the memory a chunk declares before it
// reads the chunk (and only warns about a length beyond its limit), so every chunk must lie
// within the file, no chunk but image data may be larger than kMaxPngChunkBytes, and the file
// ends with IEND. Empty when it does; otherwise why not.
const char* CheckChunkFrame(const unsigned char* data, std::size_t size)
{
    constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
    std::size_t position = kSignatureBytes;
    while (true)
    {
        if (size - position < kChunkOverhead)
            return "truncated chunk";
        const std::uint32_t length = BigEndian32(data + position);
        const unsigned char* type = data + position + 4;
        if (length > size - position - kChunkOverhead)
            return "truncated chunk";
        if (std::memcmp(type, "IDAT", 4) != 0 && length > kMaxPngChunkBytes)
            return "chunk too large";
        if (std::memcmp(type, "IEND", 4) == 0)
            return nullptr;
        position += kChunkOverhead + length;
    }
}

// The picture (ARGB with alpha, else RGB) and the table of its rows, which libpng fills
// directly; false when the memory cannot be had.
bool AllocateRows(PngRead& read) noexcept
{
    try
    {
        const int width = static_cast<int>(read.mWidth);
        const int height = static_cast<int>(read.mHeight);
        read.mImage =
            juce::Image(read.mAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false);
        const juce::Image::BitmapData bitmap(read.mImage, juce::Image::BitmapData::writeOnly);
        if (bitmap.pixelStride != (read.mAlpha ? 4 : 3))
            return false;
        read.mRows.resize(read.mHeight);
        for (int y = 0; y < height; ++y)
            read.mRows[static_cast<std::size_t>(y)] = bitmap.getLinePointer(y);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

// libpng over the bytes, into read.mImage's rows in JUCE's byte order (blue, green, red, then
// alpha for a picture with alpha), not yet premultiplied. False with read.mError on any
// error. No object with a destructor is made in this frame after setjmp, and none of the locals
// set before it changes afterwards.
bool ReadPicture(PngRead& read)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnError, OnWarning);
    if (png == nullptr)
    {
        SetError(read, "the decoder could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetError(read, "the decoder could not start");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }

    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_chunk_cache_max(png, kMaxPngCachedChunks);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_read_fn(png, &read, ReadBytes);
    png_read_info(png, info);

    read.mWidth = png_get_image_width(png, info);
    read.mHeight = png_get_image_height(png, info);
    const std::uint64_t pixels = std::uint64_t{read.mWidth} * read.mHeight;
    if (read.mWidth == 0 || read.mHeight == 0 || read.mWidth > kMaxImageSide ||
        read.mHeight > kMaxImageSide || pixels > kMaxImagePixels)
    {
        char message[sizeof read.mError];
        std::snprintf(message, sizeof message, "declared size %u x %u out of range",
                      static_cast<unsigned>(read.mWidth), static_cast<unsigned>(read.mHeight));
        png_error(png, message);
    }

    // Deflate shrinks data at most about 1032 times: image data that cannot fill the declared
    // size from a file this short is damaged, and no pixel memory is taken for it.
    const std::uint64_t dataBits =
        pixels * png_get_channels(png, info) * png_get_bit_depth(png, info);
    if (dataBits / 8 > std::uint64_t{read.mSize} * kMaxDeflateRatio)
        png_error(png, "image data too short for the declared size");

    const png_byte colourType = png_get_color_type(png, info);
    read.mAlpha =
        (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);  // palette to RGB, grey below 8 bits to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{read.mWidth} * (read.mAlpha ? 4u : 3u))
        png_error(png, "unexpected row layout");
    if (!AllocateRows(read))
        png_error(png, "out of memory");
    png_read_image(png, read.mRows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// JUCE keeps pictures with alpha premultiplied.
void Premultiply(juce::Image& image)
{
    if (!image.hasAlphaChannel())
        return;
    const juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < bitmap.height; ++y)
    {
        auto* pixel = reinterpret_cast<juce::PixelARGB*>(bitmap.getLinePointer(y));
        for (int x = 0; x < bitmap.width; ++x, ++pixel)
            if (pixel->getAlpha() != 0xFF)
                pixel->premultiply();
    }
}

}  // namespace

juce::Image DecodePng(const void* data, std::size_t size, std::string& outError)
{
    outError.clear();
    if (data == nullptr || size < kSignatureBytes ||
        png_sig_cmp(static_cast<png_const_bytep>(data), 0, kSignatureBytes) != 0)
    {
        outError = "not a PNG file";
        return juce::Image();
    }
    if (const char* damage = CheckChunkFrame(static_cast<const unsigned char*>(data), size))
    {
        outError = damage;
        return juce::Image();
    }
    PngRead read;
    read.mData = static_cast<const unsigned char*>(data);
    read.mSize = size;
    if (!ReadPicture(read))
    {
        outError = read.mError;
        return juce::Image();
    }
    Premultiply(read.mImage);
    return read.mImage;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
