#pragma once
// A plug-in chunk as hosts store it: a 56-byte header and the data area. fSize is the size of
// the data area in bytes; for a chunk the host hands to GetChunk it is the room it allocated.

#include "AaxTypes.h"

#include <cstddef>

namespace Aax {

struct AAX_SPlugInChunk
{
    int32_t fSize;
    int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    unsigned char fName[32];
    unsigned char fData[1];  // fSize bytes in truth
};

constexpr std::size_t kAAX_ChunkHeaderSize = 56;
static_assert(offsetof(AAX_SPlugInChunk, fData) == kAAX_ChunkHeaderSize, "data after the header");

}  // namespace Aax
