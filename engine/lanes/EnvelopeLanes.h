#pragma once
// One group of envelope voices rendered side by side, one voice per SIMD lane (doubles).
//
// Every per-sample stage of an envelope (attack, decay, sustain, release) is the same one-pole
// step in double precision, level += (target - level) x coefficient, followed by a test of the
// level against an end value: above it for the attack, below it for decay and release, never
// for sustain. When the test holds the level, the target and the coefficient take their values
// for the rest of the block (the attack's peak and the decay's target and coefficient, the
// decay's sustain level and 0, the release's floor and 0). The sustain stage with a sustain of
// exactly 0 also flushes levels below 1e-38. Envelope sets each lane up from its voice's stage,
// runs the kernel of its width, and applies the stage changes the kernel reports; lane by lane
// the operations are those of its scalar stage loops, so the results are identical bit for bit.
//
// Lanes are doubles, half as many per vector as floats. Per-lane values are per voice;
// mOutput is lane-major (the value of lane L at sample i sits at [i * lanes + L]).
//
// Audio thread; the group lives inside the envelope bank and nothing here allocates.

#include "engine/lanes/LaneRows.h"
#include "engine/lanes/LaneWidth.h"
#include "engine/types/EngineTypes.h"

namespace TarnixEngine {
namespace Lanes {

struct alignas(64) EnvelopeLaneGroup
{
    float mOutput[kBlockSize * kMaxGroup];
    double mLevel[kMaxGroup];  // in and out
    double mTarget[kMaxGroup];
    double mCoefficient[kMaxGroup];
    double mEnd[kMaxGroup];
    double mRising[kMaxGroup];  // 1: the test is level > end (attack); 0: level < end
    double mHitLevel[kMaxGroup];
    double mHitTarget[kMaxGroup];
    double mHitCoefficient[kMaxGroup];
    double mFlush[kMaxGroup];       // 1: flush levels below 1e-38 (sustain of exactly 0)
    double mHit[kMaxGroup];         // out: 1 when the test held in this block
    float* mOutputRows[kMaxGroup];  // where each lane's output goes
    SpareRows mSpare;

    int mLanes = 0;
    int mFrames = 0;
};

using EnvelopeLaneKernelFunction = void (*)(EnvelopeLaneGroup& group);

void RenderEnvelopeLanesSse2(EnvelopeLaneGroup& group);
void RenderEnvelopeLanesSse2Pair(EnvelopeLaneGroup& group);
void RenderEnvelopeLanesAvx2(EnvelopeLaneGroup& group);
void RenderEnvelopeLanesAvx2Pair(EnvelopeLaneGroup& group);
void RenderEnvelopeLanesAvx512(EnvelopeLaneGroup& group);
void RenderEnvelopeLanesAvx512Pair(EnvelopeLaneGroup& group);

// Doubles per vector at a (float) lane width.
inline int DoubleLanes(int width)
{
    return width > kScalar ? width / 2 : kScalar;
}

// The kernel for groups of `lanes` double lanes (DoubleLanes(width), or twice it) at `width`;
// null for the scalar path and unknown widths.
EnvelopeLaneKernelFunction EnvelopeLaneKernelFor(int width, int lanes);

}  // namespace Lanes
}  // namespace TarnixEngine
