/*
 * Decides from raw bytes whether a font file can be used, answering with an empty string for yes
 * or a short reason for no. CheckFontFile tests the size, then reads the big-endian header either
 * as a single font or as a collection whose faces are checked in turn. Only bytes whose table
 * directory holds up reach FreeType, which opens the first face in a library made for that call.
 * The first failure ends the work, and no state outlives a call.
 */
#include "jucemeridanelib/declarativeui/lookandfeel/FontFileCheck.h"

#include "basictools/BigEndian.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr std::size_t kOffsetTableBytes = 12;
constexpr std::size_t kTableRecordBytes = 16;
constexpr std::size_t kCollectionHeaderBytes = 12;
// More faces or tables than any real font has.
constexpr std::uint32_t kMaxCollectionFaces = 256;

// Packs the characters in file order, so the result compares directly with ReadBigEndian32:
// 'O','T','T','O' gives 0x4F54544F. The casts to unsigned char stop a negative char from spreading
// its sign over the higher bytes.
std::uint32_t Tag(char a, char b, char c, char d)
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
           static_cast<unsigned char>(d);
}

bool IsSfntVersion(std::uint32_t version)
{
    return version == 0x00010000u || version == Tag('O', 'T', 'T', 'O') ||
           version == Tag('t', 'r', 'u', 'e') || version == Tag('t', 'y', 'p', '1');
}

// One font's offset table at `offset` and every table it lists, within the file.
std::string CheckOffsetTable(const unsigned char* bytes, std::size_t size, std::size_t offset)
{
    // The order matters: with offset beyond size, the unsigned subtraction would wrap to a huge
    // number and pass. Collection offsets come straight from the file.
    if (offset > size || size - offset < kOffsetTableBytes)
        return "truncated sfnt header";
    if (!IsSfntVersion(ReadBigEndian32(bytes + offset)))
        return "no TrueType or OpenType font";
    const std::uint32_t tables = ReadBigEndian16(bytes + offset + 4);
    if (tables == 0)
        return "no tables";
    // For example, 10 tables at offset 0 need 12 + 10 * 16 = 172 bytes.
    const std::size_t directoryEnd = offset + kOffsetTableBytes + tables * kTableRecordBytes;
    if (directoryEnd > size)
        return "truncated table directory";
    for (std::uint32_t i = 0; i < tables; ++i)
    {
        const unsigned char* record = bytes + offset + kOffsetTableBytes + i * kTableRecordBytes;
        // Held in 64 bits so that the sum of two 32-bit values cannot wrap. Table offsets count
        // from the start of the file, in a collection too.
        const std::uint64_t tableOffset = ReadBigEndian32(record + 8);
        const std::uint64_t tableLength = ReadBigEndian32(record + 12);
        if (tableOffset + tableLength > size)
            return "table outside the file";
    }
    return std::string();
}

// What FreeType makes of the bytes, as JUCE will ask it: the first face, with its names and a
// character map.
std::string CheckWithFreeType(const void* data, std::size_t size)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return "the font engine does not start";
    std::string reason;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, static_cast<const FT_Byte*>(data), static_cast<FT_Long>(size),
                           0, &face) != 0 ||
        face == nullptr)
        reason = "refused by the font engine";
    else if (face->family_name == nullptr || face->family_name[0] == '\0')
        reason = "no family name";
    else if (face->num_charmaps <= 0 || face->charmaps == nullptr)
        reason = "no character map";
    else if (face->ascender <= face->descender)
        reason = "no height (ascender not above descender)";
    // The face goes before the library that owns it.
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return reason;
}

}  // namespace

std::string CheckFontFile(const void* data, std::size_t size)
{
    if (data == nullptr || size < kOffsetTableBytes)
        return "too short for a font";
    // The limit also keeps the size within FT_Long where that type has 32 bits.
    if (size > kMaxFontFileBytes)
        return "too large for a font";
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string reason;
    if (ReadBigEndian32(bytes) == Tag('t', 't', 'c', 'f'))
    {
        const std::uint32_t faces = ReadBigEndian32(bytes + 8);
        if (faces == 0 || faces > kMaxCollectionFaces)
            return "no faces in the collection";
        // Each face has a 4-byte offset after the header, so two faces need 12 + 8 = 20 bytes.
        if (kCollectionHeaderBytes + std::size_t{faces} * 4 > size)
            return "truncated collection header";
        for (std::uint32_t i = 0; i < faces && reason.empty(); ++i)
            reason = CheckOffsetTable(bytes, size,
                                      ReadBigEndian32(bytes + kCollectionHeaderBytes + i * 4));
    }
    else
    {
        reason = CheckOffsetTable(bytes, size, 0);
    }
    if (!reason.empty())
        return reason;
    return CheckWithFreeType(data, size);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
