#pragma once
// One group of voice-filter voices rendered side by side, one voice per SIMD lane.
//
// VoiceFilter gathers what each voice's per-sample loop reads (its cutoff offset in semitones,
// its audio input, its share of the shared noise and, when any voice of the group has
// per-sample resonance routes, its resonance argument) into the lane-major arrays below, runs
// the kernel of the group's width, and scatters the outputs and the ladder states back. The
// kernel performs, lane by lane, the same operations in the same order as the scalar
// VoiceFilter::RenderVoice, so the results are identical bit for bit.
//
// Lane-major: the value of lane L at sample i sits at [i * lanes + L]. Lanes beyond the group's
// voices hold neutral values (silence, zero state) and their results are dropped.
//
// Audio thread; the group lives inside the filter and nothing here allocates.

#include "engine/lanes/LaneRows.h"
#include "engine/lanes/LaneWidth.h"
#include "engine/types/EngineTypes.h"
#include "engine/types/OversamplingCoefficients.h"

namespace TarnixEngine {
namespace Lanes {

// Per-voice ladder state, in the order of the lane state array: interpolation u1..u4,
// decimation e1..e4, couplings A1..A4, integrators K1..K4, feedback F1..F4.
constexpr int kFilterStateWords = 20;

struct alignas(64) FilterLaneGroup
{
    // Lane-major per-sample inputs and output.
    float mSemitones[kBlockSize * kMaxGroup];  // cutoff offset t of each sample
    float mAudio[kBlockSize * kMaxGroup];      // audio input x
    float mNoise[kBlockSize * kMaxGroup];      // the noise word drawn for the sample, as a float
    float mResonance[kBlockSize * kMaxGroup];  // 5.33 x route sum + emphasis, when per sample
    float mOutput[kBlockSize * kMaxGroup];
    // Per lane.
    float mCutoffScale[kMaxGroup];
    float mK[kMaxGroup];  // block resonance and its derived values
    float mCorrection[kMaxGroup];
    float mBleed[kMaxGroup];
    float mNoiseLevel[kMaxGroup];
    float mState[kFilterStateWords * kMaxGroup];  // lane-major by state word

    // Staging: each lane's rows (its voice's samples, consecutive) before they are gathered
    // into the arrays above, and the rows the outputs are scattered to.
    float mSemitoneRow[kMaxGroup][kBlockSize];
    float mAudioRow[kMaxGroup][kBlockSize];  // a block-constant audio input, repeated
    float mResonanceRow[kMaxGroup][kBlockSize];
    const float* mSemitoneRows[kMaxGroup];
    const float* mAudioRows[kMaxGroup];
    const float* mNoiseRows[kMaxGroup];
    const float* mResonanceRows[kMaxGroup];
    float* mOutputRows[kMaxGroup];
    SpareRows mSpare;

    // The same for every lane.
    int mLanes = 0;
    int mFrames = 0;
    int mFactor = 4;  // oversampling: 1, 2 or 4
    bool mResonancePerSample = false;
    float mInputGain = 4.0f;
    float mCutoffLimit = 0.0f;
    float mPiOverRate = 0.0f;
    OversamplingCoefficients mCoefficients = {};
};

using FilterLaneKernelFunction = void (*)(FilterLaneGroup& group);

// The kernels, one per width and group size (one vector, or two interleaved), each compiled for
// its own instruction set; call a kernel only for a width in SupportedWidths().
void RenderFilterLanesSse2(FilterLaneGroup& group);
void RenderFilterLanesSse2Pair(FilterLaneGroup& group);
void RenderFilterLanesAvx2(FilterLaneGroup& group);
void RenderFilterLanesAvx2Pair(FilterLaneGroup& group);
void RenderFilterLanesAvx512(FilterLaneGroup& group);
void RenderFilterLanesAvx512Pair(FilterLaneGroup& group);

// The kernel for groups of `lanes` lanes (the width, or twice it) at `width`; null for the
// scalar path and unknown widths.
FilterLaneKernelFunction FilterLaneKernelFor(int width, int lanes);

// The kernel's curves at `width`, for checks against the scalar ones (VoiceFilter::Saturate,
// SemitoneRatio, CutoffCorrection): each of the `count` inputs x gives Saturate(x),
// SemitoneRatio(x) and CutoffCorrection(x). False for the scalar path and unknown widths.
bool EvaluateFilterCurves(int width, const float* x, int count, float* saturated, float* ratio,
                          float* correction);
using FilterCurvesFunction = void (*)(const float* x, int count, float* saturated, float* ratio,
                                      float* correction);
void EvaluateFilterCurvesSse2(const float* x, int count, float* saturated, float* ratio,
                              float* correction);
void EvaluateFilterCurvesAvx2(const float* x, int count, float* saturated, float* ratio,
                              float* correction);
void EvaluateFilterCurvesAvx512(const float* x, int count, float* saturated, float* ratio,
                                float* correction);

}  // namespace Lanes
}  // namespace TarnixEngine
