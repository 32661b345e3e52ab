#pragma once
// Two independent feedback delays, one per side, at the end of the engine's output chain.
//
// Each side has its own time (ms, or derived from the host tempo) and feedback; the wet level
// is shared and the two sides never exchange signal. Lines are read in whole samples. While
// nothing moves, a block runs the cheap steady path. When the wet level, a feedback or a time
// moves, the block runs the transition path: levels glide with a 3 ms one-pole, and both the
// old tap (time in use) and the new tap (time target) are read and crossfaded; once the
// crossfade passes 0.99 the targets become the times in use.
//
// Init, SetSampleRate and Free allocate or release; HandleCommand, Clear and Process run on the
// audio thread and never allocate.

#include "engine/modules/DelayLine.h"

namespace TarnixEngine {

struct StereoDelayCommand
{
    float mTime = 1000.0f;      // ms
    float mTempoFactor = 1.0f;  // steps per beat (>= 0) or, negated, beats per step
    float mFeedback = 0.0f;
    int mTempoSync = 0;
    float mTempo = 120.0f;  // beats per minute
    float mWetLevel = 1.0f;
};

class StereoDelay
{
public:
    static constexpr int kSetLeft = 22;
    static constexpr int kSetRight = 23;
    static constexpr int kSetWet = 24;
    static constexpr float kMaximumDelayMs = 5000.0f;
    static constexpr float kMaximumFeedback = 0.99f;

    StereoDelay() = default;
    StereoDelay(const StereoDelay&) = delete;
    StereoDelay& operator=(const StereoDelay&) = delete;

    // Allocates both 5 s lines; wet 1, feedback 0, all times 1000 ms, no crossfade running.
    // The block length is not needed. Returns 0, or 1 after freeing when an allocation fails.
    int Init(int sampleRate, int blockLength);

    // Re-rates the smoothing and both lines (which clears them).
    void SetSampleRate(float sampleRate);

    // kSetWet: wet target. kSetLeft / kSetRight: that side's feedback target (limited to
    // -0.99..0.99) and time target: the command's time, or with tempo sync and a non-zero
    // tempo, factor x beat (factor >= 0) or beat / |factor| (factor < 0); the time target is
    // limited to 0..5000 ms, a non-number becoming 5000. Other codes do nothing.
    void HandleCommand(const StereoDelayCommand& command, int code);

    void Clear();
    void Free();

    // In place on the engine's output block is allowed.
    void Process(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                 int frames);

    float GetTimeLeft() const { return mTimeLeft; }
    float GetTimeRight() const { return mTimeRight; }
    float GetTimeLeftTarget() const { return mTimeLeftTarget; }
    float GetTimeRightTarget() const { return mTimeRightTarget; }
    float GetFeedbackLeftTarget() const { return mFeedbackLeftTarget; }
    float GetFeedbackRightTarget() const { return mFeedbackRightTarget; }
    float GetCrossfade() const { return mCrossfade; }

private:
    void ProcessSteady(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                       int frames);
    void ProcessTransition(const float* leftIn, const float* rightIn, float* leftOut,
                           float* rightOut, int frames);

    float mSampleRate = 44100.0f;
    float mSamplesPerMs = 44.1f;
    float mCrossfade = 1.0f;  // 1: current taps in use; 0: a crossfade has just begun
    float mSmoothing = 0.0f;  // 3 ms one-pole
    float mWetTarget = 1.0f;
    float mWet = 1.0f;
    DelayLine mLeftLine;
    DelayLine mRightLine;
    float mFeedbackLeft = 0.0f;
    float mFeedbackRight = 0.0f;
    float mFeedbackLeftTarget = 0.0f;
    float mFeedbackRightTarget = 0.0f;
    float mTimeLeft = 1000.0f;
    float mTimeRight = 1000.0f;
    float mTimeLeftTarget = 1000.0f;
    float mTimeRightTarget = 1000.0f;
};

}  // namespace TarnixEngine
