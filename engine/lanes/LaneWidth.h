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
// A block's voices are cut into groups (GroupPlan): each group runs at the narrowest width
// that holds the voices left, so that a few voices do not pay for a wide vector of spare lanes;
// up to twice the width in one group of two interleaved vectors (the per-sample chains are long,
// and two of them keep the processor busier).
//
// The widest width is chosen at set-up, never on the audio thread: automatically (the widest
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

// One group of a block's voices rendered together: how many voices it takes, the width whose
// kernels run it (kScalar: the scalar path, one voice) and the lanes it fills, its voices and
// the spare lanes after them (one vector or two interleaved vectors).
struct GroupShape
{
    int mCount = 1;
    int mWidth = kScalar;
    int mLanes = 1;
};

// How a block's voices are cut into groups, for each number of voices left to render: the
// narrowest group that holds them all (a vector of 4 lanes for 2 to 4 voices, ...), up to two
// vectors of the configured width; between one vector and two of half its width, the one
// vector (half the instructions). A single voice runs on the scalar path, which measures faster
// here than a vector of mostly spare lanes. Modules working in doubles hold half as many lanes
// per vector. Built at set-up for every count; Next allocates nothing and may run on the audio
// thread.
class GroupPlan
{
public:
    GroupPlan();  // the scalar path
    // `width`: the widest width allowed (resolved against `widths`); `doubles`: the module's
    // vectors hold doubles.
    GroupPlan(const WidthSet& widths, int width, bool doubles) { Plan(widths, width, doubles); }

    // The next group when `voices` (at least 1) are left.
    const GroupShape& Next(int voices) const
    {
        return mShape[voices < kMaxGroup ? voices : kMaxGroup];
    }

private:
    void Plan(const WidthSet& widths, int width, bool doubles);

    GroupShape mShape[kMaxGroup + 1];
};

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
