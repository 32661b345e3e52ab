#pragma once
// Per-voice soft saturation: a twice-oversampled arctangent with Chebyshev interpolation and
// decimation filters, so that the saturator's harmonics are filtered before they fold back.
//
// Small signals pass with a gain of about 0.79 (two filters 1 dB down at DC, and the inserted
// zero halving the level that the x2 before the arctangent restores); large signals settle
// at about +-1.4 (pi/2 times the decimation filter's DC gain).
//
// One instance holds the state of all 32 voices. The source mixer keeps one per row, the voice
// amplifier one more. Audio thread only; no allocation.

#include "engine/types/EngineTypes.h"

namespace TarnixEngine {

class SoftClipper
{
public:
    // Zeroes the filter states of every voice.
    void Reset();
    // Zeroes the filter states of one voice (ignored outside 0..31).
    void ResetVoice(int voice);
    // Processes `count` samples of `block` in place with the states of `voice`.
    void Process(float* block, int count, int voice);

    // Odd polynomial approximation of atan(x).
    static float Arctan(float x);

private:
    struct VoiceState
    {
        float mInterpolation[4] = {};
        float mDecimation[4] = {};
    };
    VoiceState mVoices[kMaxVoices];
};

}  // namespace TarnixEngine
