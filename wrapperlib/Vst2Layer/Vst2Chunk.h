#pragma once
// The state block a VST2 host saves for the wrapped plug-in (effGetChunk / effSetChunk): the
// VST3 component's state and the edit controller's state in one block, so that the host's
// project restores both.
//
// Layout (integers little-endian):
//   4 bytes   tag "MRV3"
//   uint32    layout version, 1
//   uint64    component state size C
//   C bytes   component state
//   uint64    controller state size K
//   K bytes   controller state
// and nothing after. Read refuses anything else (wrong tag or version, a size that runs past
// the block, bytes left over), so a damaged block is never half applied.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vst2 {

struct Vst2Chunk
{
    static constexpr char kTag[4] = {'M', 'R', 'V', '3'};
    static constexpr uint32_t kLayoutVersion = 1;

    std::vector<char> mComponentState;
    std::vector<char> mControllerState;

    // The block for the two states.
    std::vector<char> Write() const;
    // Fills both states from a block; false (both left empty) when the block is malformed.
    bool Read(const void* data, size_t size);
};

}  // namespace Vst2
