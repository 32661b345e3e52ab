/*
 * Packs two plug-in states into one byte block and unpacks them again. Write emits tag, version
 * and two length-prefixed states; Read walks the same sequence with one shared offset that the
 * helpers advance, and each step checks the bytes left before it touches them.
 */
#include "wrapperlib/Vst2Layer/Vst2Chunk.h"

#include <cstring>

namespace Vst2 {

namespace {

template <typename T>
void AppendLittleEndian(std::vector<char>& out, T value)
{
    // Shifting instead of copying memory makes the layout independent of the machine's byte order:
    // 0x01020304 is written as 04 03 02 01.
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF));
}

// Reads a little-endian integer at `offset`, advancing it; false when the block is too short.
template <typename T>
bool ReadLittleEndian(const unsigned char* bytes, size_t size, size_t& offset, T& value)
{
    // Testing offset first keeps the subtraction from wrapping below zero.
    if (offset > size || size - offset < sizeof(T))
        return false;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
    value = static_cast<T>(v);
    offset += sizeof(T);
    return true;
}

bool ReadBlock(const unsigned char* bytes, size_t size, size_t& offset, std::vector<char>& out)
{
    uint64_t length = 0;
    // The length is checked before assign, so a damaged size cannot cause a huge allocation or a
    // read past the block.
    if (!ReadLittleEndian(bytes, size, offset, length) || length > size - offset)
        return false;
    out.assign(reinterpret_cast<const char*>(bytes) + offset,
               reinterpret_cast<const char*>(bytes) + offset + length);
    offset += static_cast<size_t>(length);
    return true;
}

}  // namespace

constexpr char Vst2Chunk::kTag[4];

std::vector<char> Vst2Chunk::Write() const
{
    // States of 3 and 0 bytes give 4 + 4 + 8 + 3 + 8 + 0 = 27 bytes.
    std::vector<char> out(kTag, kTag + sizeof(kTag));
    AppendLittleEndian<uint32_t>(out, kLayoutVersion);
    AppendLittleEndian<uint64_t>(out, mComponentState.size());
    out.insert(out.end(), mComponentState.begin(), mComponentState.end());
    AppendLittleEndian<uint64_t>(out, mControllerState.size());
    out.insert(out.end(), mControllerState.begin(), mControllerState.end());
    return out;
}

bool Vst2Chunk::Read(const void* data, size_t size)
{
    mComponentState.clear();
    mControllerState.clear();
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (bytes == nullptr || size < sizeof(kTag) || std::memcmp(bytes, kTag, sizeof(kTag)) != 0)
        return false;
    size_t offset = sizeof(kTag);
    uint32_t version = 0;
    const bool ok = ReadLittleEndian(bytes, size, offset, version) && version == kLayoutVersion &&
                    ReadBlock(bytes, size, offset, mComponentState) &&
                    ReadBlock(bytes, size, offset, mControllerState) && offset == size;
    if (!ok)
    {
        mComponentState.clear();
        mControllerState.clear();
    }
    return ok;
}

}  // namespace Vst2
