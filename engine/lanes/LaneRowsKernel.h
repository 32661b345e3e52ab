#pragma once
// The row movers of LaneRows.h, written once for any square tile: T provides kSize and
// Transpose(in, out), which turns kSize vectors (rows) into kSize vectors (columns). Included
// only by the per-width files, with tiles declared in an unnamed namespace.

#include "engine/lanes/LaneRows.h"

namespace TarnixEngine {
namespace Lanes {

template <class T>
struct LaneRowsKernel
{
    static constexpr int kSize = T::kSize;
    using V = typename T::V;

    static void Gather(const float* const* rows, int lanes, int frames, float* laneMajor)
    {
        int first = 0;
        for (; first + kSize <= lanes; first += kSize)
        {
            int i = 0;
            for (; i + kSize <= frames; i += kSize)
            {
                V tile[kSize];
                for (int r = 0; r < kSize; ++r)
                    tile[r] = T::Load(rows[first + r] + i);
                T::Transpose(tile);
                for (int k = 0; k < kSize; ++k)
                    T::Store(laneMajor + (i + k) * lanes + first, tile[k]);
            }
            for (; i < frames; ++i)
                for (int r = 0; r < kSize; ++r)
                    laneMajor[i * lanes + first + r] = rows[first + r][i];
        }
        for (int lane = first; lane < lanes; ++lane)
            for (int i = 0; i < frames; ++i)
                laneMajor[i * lanes + lane] = rows[lane][i];
    }

    static void Scatter(const float* laneMajor, int lanes, int frames, float* const* rows)
    {
        int first = 0;
        for (; first + kSize <= lanes; first += kSize)
        {
            int i = 0;
            for (; i + kSize <= frames; i += kSize)
            {
                V tile[kSize];
                for (int k = 0; k < kSize; ++k)
                    tile[k] = T::Load(laneMajor + (i + k) * lanes + first);
                T::Transpose(tile);
                for (int r = 0; r < kSize; ++r)
                    T::Store(rows[first + r] + i, tile[r]);
            }
            for (; i < frames; ++i)
                for (int r = 0; r < kSize; ++r)
                    rows[first + r][i] = laneMajor[i * lanes + first + r];
        }
        for (int lane = first; lane < lanes; ++lane)
            for (int i = 0; i < frames; ++i)
                rows[lane][i] = laneMajor[i * lanes + lane];
    }
};

}  // namespace Lanes
}  // namespace TarnixEngine
