/*
 * Hands out matching gather and scatter functions for a lane width, falling back on plain loops
 * where no vector tile applies.
 */
#include "engine/lanes/LaneRows.h"

namespace TarnixEngine {
namespace Lanes {

namespace {

void GatherRowsBySample(const float* const* rows, int lanes, int frames, float* laneMajor)
{
    // Each row is read straight through while the writes step by `lanes`: with 4 lanes, sample 2
    // of lane 1 lands at index 9.
    for (int lane = 0; lane < lanes; ++lane)
        for (int i = 0; i < frames; ++i)
            laneMajor[i * lanes + lane] = rows[lane][i];
}

void ScatterRowsBySample(const float* laneMajor, int lanes, int frames, float* const* rows)
{
    for (int lane = 0; lane < lanes; ++lane)
        for (int i = 0; i < frames; ++i)
            rows[lane][i] = laneMajor[i * lanes + lane];
}

}  // namespace

RowMover RowMoverFor(int width)
{
#if defined(__x86_64__)
    if (width == 4)
        return {&GatherRowsSse2, &ScatterRowsSse2};
    // Width 16 comes here too, its 16 lanes moving as two strips of 8.
    if (width >= 8)
        return {&GatherRowsAvx2, &ScatterRowsAvx2};
#else
    (void)width;
#endif
    return {&GatherRowsBySample, &ScatterRowsBySample};
}

}  // namespace Lanes
}  // namespace TarnixEngine
