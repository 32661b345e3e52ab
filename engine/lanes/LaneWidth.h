#pragma once
// How many voices the per-voice modules render side by side, one voice per SIMD lane.
//
// The per-sample loops of the costliest per-voice modules (filter, amplifier, envelopes) run
// over groups of voices: every lane performs the same operations in the same order as the
// scalar code does for its voice, so the output is bit for bit the same at every width. A width
// is the number of float lanes in one vector: 1 is the scalar path (the reference), 4 uses SSE2
// (every x86-64 processor), 8 AVX2 and 16 AVX-512, the last two only where the processor and
// the operating system support them, which is checked at run time.
//
// A block's voices are cut into groups: up to twice the width in one group of two interleaved
// vectors (the per-sample chains are long, and two of them keep the processor busier), up to
// the width in one vector, a single voice on the scalar path (in lanes it would be slower; two
// voices already gain). Modules working in doubles hold half as many lanes per vector.
//
// The width is chosen at set-up, never on the audio thread: automatically (the widest
// supported), or forced for tests and measurements through CTarnix::SetLaneWidth or the
// environment variable TARNIX_LANE_WIDTH ("scalar" or "1", "4", "8", "16", "auto"), which the
// engine reads when it is initialised.

namespace TarnixEngine {
namespace Lanes {

constexpr int kScalar = 1;      // the scalar path
constexpr int kAutomatic = 0;   // the widest width the processor supports
constexpr int kMaxWidth = 16;   // the widest vector
constexpr int kMaxGroup = 32;   // the largest group: two vectors of the widest width
constexpr int kWidthCount = 4;  // 1, 4, 8, 16

// Name of the environment variable that forces a width.
constexpr const char* kWidthVariable = "TARNIX_LANE_WIDTH";

// A set of widths, ascending, the scalar path first.
struct WidthSet
{
    int mWidth[kWidthCount] = {kScalar};
    int mCount = 1;

    int Widest() const { return mWidth[mCount - 1]; }
    bool Contains(int width) const;
};

// How many of `voices` voices the next group at `width` takes: 1 (the scalar path) for a single
// voice or at width 1, all of them up to the width (one vector), up to twice the width (two
// interleaved vectors) beyond. Any thread; allocates nothing.
inline int GroupSize(int voices, int width)
{
    if (voices <= 1 || width <= kScalar)
        return 1;
    if (voices <= width)
        return voices;
    return voices < 2 * width ? voices : 2 * width;
}

// The kernels of one module: for each instruction set, one for a group of one vector and one
// for two interleaved vectors. For picks the one for groups of `lanes` lanes at `width`, where
// a vector holds `single` lanes (the width for floats, half of it for doubles); null for the
// scalar path and for sizes that are neither one vector nor two.
template <typename Kernel>
struct KernelFamily
{
    Kernel mSse2;
    Kernel mSse2Pair;
    Kernel mAvx2;
    Kernel mAvx2Pair;
    Kernel mAvx512;
    Kernel mAvx512Pair;

    Kernel For(int width, int lanes, int single) const
    {
        const bool pair = lanes == 2 * single;
        if (!pair && lanes != single)
            return nullptr;
        switch (width)
        {
        case 4:
            return pair ? mSse2Pair : mSse2;
        case 8:
            return pair ? mAvx2Pair : mAvx2;
        case 16:
            return pair ? mAvx512Pair : mAvx512;
        default:
            return nullptr;
        }
    }
};

// The widths this processor runs (detected once). Any thread.
const WidthSet& SupportedWidths();

// The width a request comes to: kAutomatic gives the widest supported; a supported width
// itself; anything else the widest supported width below it (at least the scalar path).
int Resolve(int requested);

// The width TARNIX_LANE_WIDTH asks for; kAutomatic when it is unset, empty, "auto" or not
// understood. Set-up only: it reads the environment.
int RequestedFromEnvironment();

}  // namespace Lanes
}  // namespace TarnixEngine
