#pragma once
// Moving a lane group's rows between the voices' buffers and the lane-major layout.
//
// A row is one voice's block of consecutive samples; in the lane-major layout the value of lane
// L at sample i sits at [i * lanes + L]. Gather reads one row per lane (spare lanes read a row
// of zeros that the caller provides) into the lane-major array; Scatter writes each lane's
// samples back to its row (spare lanes to a row the caller discards). Square tiles move through
// the vector registers transposed; what does not fill a tile moves sample by sample. Values are
// copied unchanged, so the results do not depend on the way they move.
//
// Audio thread; nothing here allocates.

#include "engine/types/EngineTypes.h"

namespace TarnixEngine {
namespace Lanes {

// The rows a group gives its spare lanes: zeros to gather from, and a row to scatter into.
struct SpareRows
{
    float mZeros[kBlockSize] = {};
    float mDiscard[kBlockSize] = {};
};

struct RowMover
{
    void (*mGather)(const float* const* rows, int lanes, int frames, float* laneMajor);
    void (*mScatter)(const float* laneMajor, int lanes, int frames, float* const* rows);
};

// The mover for a lane width (4: SSE2 tiles of 4; 8 and 16: AVX tiles of 8), or sample by
// sample for the scalar path.
RowMover RowMoverFor(int width);

void GatherRowsSse2(const float* const* rows, int lanes, int frames, float* laneMajor);
void ScatterRowsSse2(const float* laneMajor, int lanes, int frames, float* const* rows);
void GatherRowsAvx2(const float* const* rows, int lanes, int frames, float* laneMajor);
void ScatterRowsAvx2(const float* laneMajor, int lanes, int frames, float* const* rows);

}  // namespace Lanes
}  // namespace TarnixEngine
