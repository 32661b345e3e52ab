#pragma once
// The data area of the wrapper's chunk 'TRX3' for a VST3 plug-in (a stored format):
//
//   offset 0      4 bytes  n, the component state's length (unsigned, little-endian)
//   offset 4      n bytes  the component state as the plug-in wrote it
//   offset 4 + n  4 bytes  m, the controller state's length
//   offset 8 + n  m bytes  the controller state
//   then 52 bytes of zeros
//
// The chunk size is n + m + kWrapperChunkSizeExtra. A VST2 plug-in's data area is its own bank
// chunk followed by 60 bytes of zeros, the same size rule without the length fields.

#include <cstdint>
#include <vector>

namespace Ambrel {

inline constexpr uint32_t kWrapperChunkSizeExtra = 60;
// The largest chunk size a host's signed size field carries.
inline constexpr uint32_t kMaxWrapperChunkSize = 0x7fffffff;

// n + m + 60; 0 when that would not fit a host's size field.
uint32_t WrapperChunkSize(std::size_t inComponentSize, std::size_t inControllerSize);

// Writes the layout into a data area of inRoom bytes (lengths, states, zeroed tail). False,
// nothing written, when it does not fit.
bool WriteWrapperChunk(const std::vector<char>& inComponent, const std::vector<char>& inController,
                       unsigned char* outData, uint32_t inRoom);

// Reads both states from a data area of inSize bytes. False, outputs untouched, when the area
// is too small for the length fields or a length runs past its end.
bool ReadWrapperChunk(const unsigned char* inData, uint32_t inSize, std::vector<char>& outComponent,
                      std::vector<char>& outController);

}  // namespace Ambrel
