/*
 * Decides from the raw bytes, without inflating anything, whether a picture may go on to the
 * decoder, and answers with an empty string or the reason for refusal. CheckImageFile sorts the
 * bytes by their leading signature and passes only PNG on to CheckPng, which walks the chunks up
 * to the end marker and tests each one's bounds and CRC before using its contents. The rules on
 * chunk order are kept in a few local flags, so nothing outlives a call.
 */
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

// Both sides are bounded before the product is looked at, and 64-bit arithmetic keeps it exact:
// 8192 x 8192 is 67108864 pixels, just the limit, while 32768 x 2049 passes the side test and
// fails on pixels.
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

// Expects a signature already checked, so size is at least 8. The position never passes size,
// which keeps the unsigned subtractions below from wrapping.
std::string CheckPng(const unsigned char* bytes, std::size_t size)
{
    std::size_t position = sizeof kPngSignature;
    bool first = true;
    bool imageData = false;
    bool inData = false;
    bool dataEnded = false;
    bool palette = false;
    unsigned depth = 0;
    unsigned colourType = 0;
    while (true)
    {
        if (size - position < kChunkOverhead)
            return "truncated chunk";
        const std::uint32_t length = ReadBigEndian32(bytes + position);
        const unsigned char* type = bytes + position + 4;
        // Subtracting avoids the overflow that adding the length to the position could bring. With
        // 100 bytes, position 33 and length 60, only 55 bytes are left for the body, so the chunk
        // is refused.
        if (length > kMaxChunkLength || size - position - kChunkOverhead < length)
            return "truncated chunk";
        for (int i = 0; i < 4; ++i)
            if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
                return "invalid chunk type";
        const unsigned char* body = type + 4;
        // The CRC covers the type and the body but not the length field, hence length + 4 bytes
        // starting at the type.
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
            depth = body[8];
            colourType = body[9];
            first = false;
        }
        else if (std::memcmp(type, "IDAT", 4) == 0)
        {
            // The image data is one run of chunks.
            if (dataEnded)
                return "image data out of place";
            if (colourType == 3 && !palette)
                return "no palette before the image data";
            // An empty IDAT is accepted but does not count as image data: a file with only empty
            // ones ends in "no image data".
            imageData = imageData || length > 0;
            inData = true;
        }
        else if (std::memcmp(type, "IEND", 4) == 0)
        {
            return imageData ? std::string() : "no image data";
        }
        else
        {
            // Any other chunk closes a run of IDATs: in IDAT, tEXt, IDAT the second IDAT finds
            // dataEnded set and is refused.
            dataEnded = dataEnded || inData;
            inData = false;
            // The decoder stops on a critical chunk it does not know or one out of its place
            // (a second header, a palette after the data), and its stop is what does not
            // survive: such files are refused here.
            const bool critical = (type[0] & 0x20u) == 0;
            if (critical && (std::memcmp(type, "PLTE", 4) != 0 || imageData || dataEnded))
                return "critical chunk out of place";
            // At depth 4 a palette picture may have 16 entries, so 48 bytes pass and 51 do not;
            // for RGB and RGBA the upper bound is 256 entries.
            if (critical)
            {
                // One palette, of whole entries, no more than the depth can index, and only for
                // colour pictures.
                if (palette || length == 0 || length % 3 != 0 || length / 3 > 256 ||
                    colourType == 0 || colourType == 4 ||
                    (colourType == 3 && length / 3 > (1u << depth)))
                    return "invalid palette";
                palette = true;
            }
        }
        // A chunk may end exactly at the end of the file; if it was no IEND, the next turn finds
        // no room and answers "truncated chunk".
        position += kChunkOverhead + length;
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
        return "a JPEG picture (its decoder does not survive a damaged one)";
    if (size >= 3 && std::memcmp(bytes, "GIF", 3) == 0)
        return "a GIF picture (its decoder does not survive a damaged one)";
    return "no PNG picture";
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
