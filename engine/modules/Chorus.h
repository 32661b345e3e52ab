#pragma once
// Stereo chorus of the engine's output chain (after the formant filter, before the delay).
//
// The left and right inputs are summed to mono and pushed into two 1000 ms delay lines read
// with the quadratic interpolator, so the wet signal is the smoothed, polarity-inverted delayed
// sum. Each line gives one, two or three taps at (tap factor x base delay + spread offset) ms.
// Three slow tap oscillators swing the tap factors exponentially (about 4^(depth x sine)); a
// fourth spreads the left and right offsets in opposite directions. Wet, dry, depth and base
// delay glide with a 4 ms one-pole per sample.
//
// Init, SetSampleRate and Free allocate or release; HandleCommand, Clear and Process run on the
// audio thread between or inside blocks and never allocate.

#include "engine/modules/ChorusOscillator.h"
#include "engine/modules/DelayLine.h"

namespace TarnixEngine {

struct ChorusCommand
{
    float mSampleRate = 44100.0f;
    int mBlockLength = 44;
    int mExtraTaps = 0;          // 0, 1 or 2 taps beyond the first
    float mRate = 0.015f;        // tap oscillator rate in Hz
    float mDepth = 0.5f;         // 0..1
    float mSpreadRate = 0.02f;   // Hz
    float mSpreadDepth = 0.25f;  // scaled by 0.25 when applied
    float mBaseDelay = 20.0f;    // ms
    float mWetMix = 0.5f;        // 0..1; the dry level follows as 1 - wet
    int mSineTableLength = 0;
    const float* mSineTable = nullptr;  // shared table of mSineTableLength + 1 points, or null
    float mDryMix = 1.0f;               // kept with the engine's record; HandleCommand uses 1 - wet
};

class Chorus
{
public:
    static constexpr int kSetParameters = 25;  // command code of HandleCommand
    static constexpr float kMaximumDelayMs = 1000.0f;

    Chorus() = default;
    Chorus(const Chorus&) = delete;
    Chorus& operator=(const Chorus&) = delete;

    // Sets up both lines and the four oscillators (sharing the command's sine table) with the
    // defaults: wet and dry 0.5, base delay 5 ms, depth 0.5, spread depth 0.1, every rate
    // 0.015 Hz, tap factors and offsets 0. Returns 0, or 1 after freeing everything when an
    // allocation fails.
    int Init(const ChorusCommand& command);

    // Re-rates the smoothing, both lines (which clears them) and the oscillators.
    void SetSampleRate(float sampleRate);

    // Code kSetParameters: wet/dry targets, number of extra taps (0..2), base delay target,
    // depth target (0..1), tap rates rate, rate x 0.707106, rate x 0.353553, spread depth
    // (x 0.25) and spread rate. Other codes, and non-finite values, change nothing.
    void HandleCommand(const ChorusCommand& command, int code);

    void Clear();
    void Free();

    // In place on the engine's output block is allowed (in and out may be the same buffers).
    void Process(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                 int frames);

    float GetWet() const { return mWet; }
    float GetDry() const { return mDry; }
    int GetExtraTaps() const { return mExtraTaps; }
    const ChorusOscillator& GetTapOscillator(int index) const
    {
        return mTapOscillators[index < 0 ? 0 : (index > 2 ? 2 : index)];
    }
    const ChorusOscillator& GetSpreadOscillator() const { return mSpreadOscillator; }

private:
    float mSampleRate = 44100.0f;
    float mSamplesPerMs = 44.1f;
    float mSmoothing = 0.0f;  // 4 ms one-pole
    float mWetTarget = 0.5f;
    float mDryTarget = 0.5f;
    float mWet = 0.5f;
    float mDry = 0.5f;
    DelayLine mLeftLine;
    DelayLine mRightLine;
    ChorusOscillator mTapOscillators[3];
    ChorusOscillator mSpreadOscillator;
    ChorusOscillatorCommand mOscillatorCommand;
    float mDepth = 0.5f;
    float mDepthTarget = 0.5f;
    float mBaseDelayTarget = 5.0f;
    float mBaseDelay = 5.0f;
    float mTapFactor[3] = {0.0f, 0.0f, 0.0f};
    float mSpreadDepth = 0.1f;
    int mExtraTaps = 0;
    float mLeftOffset = 0.0f;
    float mRightOffset = 0.0f;
};

}  // namespace TarnixEngine
