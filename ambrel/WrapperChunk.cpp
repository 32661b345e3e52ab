/*
 * Packs the component and controller states into one length-prefixed block and unpacks it again.
 * Writing takes its size from WrapperChunkSize, so a caller that allocates by that function has
 * exactly enough room. Reading checks each length before using it and ignores whatever follows the
 * second state.
 */
#include "WrapperChunk.h"

#include <cstring>

namespace Ambrel {

uint32_t WrapperChunkSize(std::size_t inComponentSize, std::size_t inControllerSize)
{
    // Summed in 64 bits so that large sizes can't wrap past the limit check. States of 10 and 5
    // bytes give 75; zero can only mean failure.
    const uint64_t size =
        static_cast<uint64_t>(inComponentSize) + inControllerSize + kWrapperChunkSizeExtra;
    return size <= kMaxWrapperChunkSize ? static_cast<uint32_t>(size) : 0;
}

bool WriteWrapperChunk(const std::vector<char>& inComponent, const std::vector<char>& inController,
                       unsigned char* outData, uint32_t inRoom)
{
    const uint32_t size = WrapperChunkSize(inComponent.size(), inController.size());
    if (outData == nullptr || size == 0 || size > inRoom)
        return false;
    const uint32_t n = static_cast<uint32_t>(inComponent.size());
    const uint32_t m = static_cast<uint32_t>(inController.size());
    std::memcpy(outData, &n, sizeof(n));
    if (n > 0)
        std::memcpy(outData + 4, inComponent.data(), n);
    std::memcpy(outData + 4 + n, &m, sizeof(m));
    if (m > 0)
        std::memcpy(outData + 8 + n, inController.data(), m);
    // With 10 and 5 bytes, 23 are used and the remaining 52 are cleared.
    std::memset(outData + 8 + n + m, 0, size - (8 + n + m));
    return true;
}

bool ReadWrapperChunk(const unsigned char* inData, uint32_t inSize, std::vector<char>& outComponent,
                      std::vector<char>& outController)
{
    if (inData == nullptr || inSize < 8)
        return false;
    uint32_t n = 0;
    std::memcpy(&n, inData, sizeof(n));
    // Proves that the second length field lies inside the data; 64 bits keep an n near the 32-bit
    // maximum from wrapping.
    if (static_cast<uint64_t>(n) + 8 > inSize)
        return false;
    uint32_t m = 0;
    std::memcpy(&m, inData + 4 + n, sizeof(m));
    if (static_cast<uint64_t>(n) + m + 8 > inSize)
        return false;
    outComponent.assign(reinterpret_cast<const char*>(inData) + 4,
                        reinterpret_cast<const char*>(inData) + 4 + n);
    outController.assign(reinterpret_cast<const char*>(inData) + 8 + n,
                         reinterpret_cast<const char*>(inData) + 8 + n + m);
    return true;
}

}  // namespace Ambrel
