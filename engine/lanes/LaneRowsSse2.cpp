// Row movers in tiles of 4 x 4 floats, SSE2 (the x86-64 baseline).
#if defined(__x86_64__)

#include <xmmintrin.h>

#include "engine/lanes/LaneRowsKernel.h"

namespace TarnixEngine {
namespace Lanes {

namespace {

struct Sse2Tile
{
    static constexpr int kSize = 4;
    using V = __m128;
    static inline V Load(const float* p) { return _mm_loadu_ps(p); }
    static inline void Store(float* p, V v) { _mm_storeu_ps(p, v); }
    // The macro writes its results back into its four arguments, which gives the in-place
    // transposition the kernel relies on.
    static inline void Transpose(V* t) { _MM_TRANSPOSE4_PS(t[0], t[1], t[2], t[3]); }
};

}  // namespace

// A group of 8 lanes moves as two strips of 4; with 10 frames, each strip takes two tiles and
// copies the last 2 frames singly.
void GatherRowsSse2(const float* const* rows, int lanes, int frames, float* laneMajor)
{
    LaneRowsKernel<Sse2Tile>::Gather(rows, lanes, frames, laneMajor);
}

void ScatterRowsSse2(const float* laneMajor, int lanes, int frames, float* const* rows)
{
    LaneRowsKernel<Sse2Tile>::Scatter(laneMajor, lanes, frames, rows);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
