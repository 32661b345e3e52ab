#pragma once
// Unsigned integers stored most significant byte first, as file formats (PNG chunks, font
// tables) store them. The caller has checked that the bytes are there. Any thread.

#include <cstdint>

namespace Meridane {

inline std::uint32_t ReadBigEndian32(const unsigned char* bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 24) |
           (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | bytes[3];
}

inline std::uint32_t ReadBigEndian16(const unsigned char* bytes)
{
    return (static_cast<std::uint32_t>(bytes[0]) << 8) | bytes[1];
}

}  // namespace Meridane
