// Row movers in tiles of 8 x 8 floats, AVX (compiled with -mavx2 like the other AVX2 files);
// the AVX-512 width uses them too. Called only where the processor supports AVX2.
#if defined(__x86_64__)

#include <immintrin.h>

#include "engine/lanes/LaneRowsKernel.h"

namespace TarnixEngine {
namespace Lanes {

namespace {

// The 8 x 8 tile that LaneRowsKernel works with; the transposition happens in place, in three
// rounds of pairing.
struct AvxTile
{
    static constexpr int kSize = 8;
    using V = __m256;
    // Unaligned, since a step of `lanes` floats need not be a multiple of 32 bytes.
    static inline V Load(const float* p) { return _mm256_loadu_ps(p); }
    static inline void Store(float* p, V v) { _mm256_storeu_ps(p, v); }
    static inline void Transpose(V* t)
    {
        // Writing rc for row r, column c: a0 becomes 00 10 01 11 | 04 14 05 15, because AVX
        // unpacks within each 128-bit half.
        const V a0 = _mm256_unpacklo_ps(t[0], t[1]);
        const V a1 = _mm256_unpackhi_ps(t[0], t[1]);
        const V a2 = _mm256_unpacklo_ps(t[2], t[3]);
        const V a3 = _mm256_unpackhi_ps(t[2], t[3]);
        const V a4 = _mm256_unpacklo_ps(t[4], t[5]);
        const V a5 = _mm256_unpackhi_ps(t[4], t[5]);
        const V a6 = _mm256_unpacklo_ps(t[6], t[7]);
        const V a7 = _mm256_unpackhi_ps(t[6], t[7]);
        // Pairs of rows become fours, still within the halves: b0 is 00 10 20 30 | 04 14 24 34,
        // and b4 holds the same columns of rows 4 to 7.
        const V b0 = _mm256_shuffle_ps(a0, a2, _MM_SHUFFLE(1, 0, 1, 0));
        const V b1 = _mm256_shuffle_ps(a0, a2, _MM_SHUFFLE(3, 2, 3, 2));
        const V b2 = _mm256_shuffle_ps(a1, a3, _MM_SHUFFLE(1, 0, 1, 0));
        const V b3 = _mm256_shuffle_ps(a1, a3, _MM_SHUFFLE(3, 2, 3, 2));
        const V b4 = _mm256_shuffle_ps(a4, a6, _MM_SHUFFLE(1, 0, 1, 0));
        const V b5 = _mm256_shuffle_ps(a4, a6, _MM_SHUFFLE(3, 2, 3, 2));
        const V b6 = _mm256_shuffle_ps(a5, a7, _MM_SHUFFLE(1, 0, 1, 0));
        const V b7 = _mm256_shuffle_ps(a5, a7, _MM_SHUFFLE(3, 2, 3, 2));
        // 0x20 joins the two low halves, giving columns 0 to 3, and 0x31 the two high halves,
        // giving columns 4 to 7. Every input has been read by now, so t can be overwritten.
        t[0] = _mm256_permute2f128_ps(b0, b4, 0x20);
        t[1] = _mm256_permute2f128_ps(b1, b5, 0x20);
        t[2] = _mm256_permute2f128_ps(b2, b6, 0x20);
        t[3] = _mm256_permute2f128_ps(b3, b7, 0x20);
        t[4] = _mm256_permute2f128_ps(b0, b4, 0x31);
        t[5] = _mm256_permute2f128_ps(b1, b5, 0x31);
        t[6] = _mm256_permute2f128_ps(b2, b6, 0x31);
        t[7] = _mm256_permute2f128_ps(b3, b7, 0x31);
    }
};

}  // namespace

void GatherRowsAvx2(const float* const* rows, int lanes, int frames, float* laneMajor)
{
    LaneRowsKernel<AvxTile>::Gather(rows, lanes, frames, laneMajor);
}

// The same Transpose serves both directions, as transposing twice restores the tile.
void ScatterRowsAvx2(const float* laneMajor, int lanes, int frames, float* const* rows)
{
    LaneRowsKernel<AvxTile>::Scatter(laneMajor, lanes, frames, rows);
}

}  // namespace Lanes
}  // namespace TarnixEngine

#endif
