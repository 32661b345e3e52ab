#pragma once
// One group of voice-amplifier voices rendered side by side, one voice per SIMD lane.
//
// VoiceAmplifier gathers each voice's envelope and audio input into the lane-major arrays below
// (the value of lane L at sample i sits at [i * lanes + L]) with its level-modulation state,
// level target and DC-filter state, runs the kernel of the group's width and scatters the
// outputs and states back. Lane by lane the kernel performs the operations of
// VoiceAmplifier::ComputeAmplitude and of the DC filter and gain, in the same order, so the
// results are identical bit for bit. Spare lanes hold silence; their results are dropped.
//
// Audio thread; the group lives inside the amplifier and nothing here allocates.

#include "engine/lanes/LaneRows.h"
#include "engine/lanes/LaneWidth.h"
#include "engine/types/EngineTypes.h"

namespace TarnixEngine {
namespace Lanes {

struct alignas(64) AmplifierLaneGroup
{
    // Lane-major per-sample inputs and output.
    float mEnvelope[kBlockSize * kMaxGroup];  // the envelope input (1 where none is connected)
    float mAudio[kBlockSize * kMaxGroup];
    float mOutput[kBlockSize * kMaxGroup];
    // Per lane.
    float mLevel[kMaxGroup];    // level modulation m, in and out
    float mTarget[kMaxGroup];   // its target b
    float mDcState[kMaxGroup];  // DC filter z, in and out

    // Staging: each lane's rows (its voice's samples, consecutive) before they are gathered
    // into the arrays above, and the rows the outputs are scattered to.
    float mEnvelopeRow[kMaxGroup][kBlockSize];  // a block-constant or missing envelope
    float mAudioRow[kMaxGroup][kBlockSize];     // a block-constant audio input
    const float* mEnvelopeRows[kMaxGroup];
    const float* mAudioRows[kMaxGroup];
    float* mOutputRows[kMaxGroup];
    SpareRows mSpare;

    // The same for every lane.
    int mLanes = 0;
    int mFrames = 0;
    float mCoefficient = 0.0f;  // per-sample smoothing of m
    float mPole = 0.0f;         // DC filter pole
    float mGain = 1.0f;
    float mScale = 1.0f;       // 0.25 before the soft clipper, else 1
    bool mFlushOutput = true;  // false when the soft clipper follows (it flushes after)
};

using AmplifierLaneKernelFunction = void (*)(AmplifierLaneGroup& group);

void RenderAmplifierLanesSse2(AmplifierLaneGroup& group);
void RenderAmplifierLanesSse2Pair(AmplifierLaneGroup& group);
void RenderAmplifierLanesAvx2(AmplifierLaneGroup& group);
void RenderAmplifierLanesAvx2Pair(AmplifierLaneGroup& group);
void RenderAmplifierLanesAvx512(AmplifierLaneGroup& group);
void RenderAmplifierLanesAvx512Pair(AmplifierLaneGroup& group);

// The kernel for groups of `lanes` lanes (the width, or twice it) at `width`; null for the
// scalar path and unknown widths.
AmplifierLaneKernelFunction AmplifierLaneKernelFor(int width, int lanes);

}  // namespace Lanes
}  // namespace TarnixEngine
