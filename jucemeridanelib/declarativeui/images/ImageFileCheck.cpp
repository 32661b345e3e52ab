#include "jucemeridanelib/declarativeui/images/ImageFileCheck.h"

#include "basictools/BigEndian.h"

#include <zlib.h>

#include <cstring>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC
constexpr std::uint32_t kIhdrLength = 13;
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFFu;

std::string CheckSize(std::uint64_t width, std::uint64_t height)
{
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        width * height > kMaxImagePixels)
        return "declared size " + std::to_string(width) + " x " + std::to_string(height) +
               " out of range";
    return std::string();
}

bool ValidPngDepth(unsigned colourType, unsigned depth)
{
    switch (colourType)
    {
    case 0:  // grey
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:  // palette
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:  // RGB
    case 4:  // grey and alpha
    case 6:  // RGBA
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

std::string CheckPng(const unsigned char* bytes, std::size_t size)
{
    std::size_t position = sizeof kPngSignature;
    bool first = true;
    bool imageData = false;
    while (true)
    {
        if (size - position < kChunkOverhead)
            return "truncated chunk";
        const std::uint32_t length = ReadBigEndian32(bytes + position);
        const unsigned char* type = bytes + position + 4;
        if (length > kMaxChunkLength || size - position - kChunkOverhead < length)
            return "truncated chunk";
        const unsigned char* body = type + 4;
        const auto crc = static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(length + 4)));
        if (crc != ReadBigEndian32(body + length))
            return "damaged chunk (CRC)";
        if (first)
        {
            if (std::memcmp(type, "IHDR", 4) != 0 || length != kIhdrLength)
                return "no image header";
            const std::string sizeError =
                CheckSize(ReadBigEndian32(body), ReadBigEndian32(body + 4));
            if (!sizeError.empty())
                return sizeError;
            if (!ValidPngDepth(body[9], body[8]) || body[10] != 0 || body[11] != 0 || body[12] > 1)
                return "invalid image header";
            first = false;
        }
        else if (std::memcmp(type, "IDAT", 4) == 0)
        {
            imageData = imageData || length > 0;
        }
        else if (std::memcmp(type, "IEND", 4) == 0)
        {
            return imageData ? std::string() : "no image data";
        }
        position += kChunkOverhead + length;
    }
}

bool IsJpegFrameMarker(unsigned char marker)
{
    return (marker >= 0xC0 && marker <= 0xC3) || (marker >= 0xC5 && marker <= 0xC7) ||
           (marker >= 0xC9 && marker <= 0xCB) || (marker >= 0xCD && marker <= 0xCF);
}

std::string CheckJpeg(const unsigned char* bytes, std::size_t size)
{
    std::size_t position = 2;
    while (true)
    {
        if (size - position < 4 || bytes[position] != 0xFF)
            return "truncated segment";
        const unsigned char marker = bytes[position + 1];
        const std::uint32_t length = ReadBigEndian16(bytes + position + 2);
        if (length < 2 || size - position - 2 < length)
            return "truncated segment";
        if (IsJpegFrameMarker(marker))
        {
            if (length < 8)
                return "truncated frame header";
            return CheckSize(ReadBigEndian16(bytes + position + 7),
                             ReadBigEndian16(bytes + position + 5));
        }
        if (marker == 0xD9 || marker == 0xDA)
            return "no frame header";
        position += 2 + length;
    }
}

}  // namespace

std::string CheckImageFile(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return "empty file";
    if (size > kMaxImageFileBytes)
        return "file too large";
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (size >= sizeof kPngSignature &&
        std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0)
        return CheckPng(bytes, size);
    if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return CheckJpeg(bytes, size);
    if (size >= 10 && std::memcmp(bytes, "GIF", 3) == 0)
        return CheckSize(bytes[6] | (bytes[7] << 8), bytes[8] | (bytes[9] << 8));
    return "no PNG, JPEG or GIF picture";
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
