/*
 * Runs one feedback delay per side and mixes the delayed signal with the input. HandleCommand
 * writes only targets, and Process compares them with the values in use at the start of each block
 * to choose the steady or the transition path. Both paths read the line before pushing the input
 * plus the fed-back sample, so the wet level never affects the echoes inside the loop. Init must
 * succeed before audio is processed.
 */
#include "engine/modules/StereoDelay.h"

#include <cmath>

namespace TarnixEngine {

namespace {
constexpr float kDenormalLimit = 1e-37f;
constexpr float kSteadyTolerance = 0.0001f;

// One-pole coefficient for a 3 ms time constant: 48 samples per ms give 1 - exp(-1/144), about
// 0.0069.
float DelaySmoothing(float samplesPerMs)
{
    return static_cast<float>(1.0 - std::exp(-1.0 / (3.0 * samplesPerMs)));
}

// A decaying echo would otherwise circulate in the lines as ever smaller denormal values, which
// can be slow to compute.
float Flushed(float x)
{
    return std::fabs(x) < kDenormalLimit ? 0.0f : x;
}
}  // namespace

int StereoDelay::Init(int sampleRate, int /*blockLength*/)
{
    const float fs = sampleRate > 0 ? static_cast<float>(sampleRate) : 44100.0f;
    mSampleRate = fs;
    mSamplesPerMs = fs * 0.001f;
    mWet = mWetTarget = 1.0f;
    mCrossfade = 1.0f;
    mSmoothing = DelaySmoothing(mSamplesPerMs);
    if (mLeftLine.Init(fs, kMaximumDelayMs) != 0 || mRightLine.Init(fs, kMaximumDelayMs) != 0)
    {
        Free();
        return 1;
    }
    mLeftLine.SetReadMode(DelayLine::kReadWholeSamples);
    mRightLine.SetReadMode(DelayLine::kReadWholeSamples);
    mFeedbackLeft = mFeedbackRight = mFeedbackLeftTarget = mFeedbackRightTarget = 0.0f;
    mTimeLeft = mTimeRight = mTimeLeftTarget = mTimeRightTarget = 1000.0f;
    return 0;
}

void StereoDelay::SetSampleRate(float sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f)
        return;
    mSampleRate = sampleRate;
    mSamplesPerMs = sampleRate * 0.001f;
    mSmoothing = DelaySmoothing(mSamplesPerMs);
    mLeftLine.SetSampleRate(sampleRate);
    mRightLine.SetSampleRate(sampleRate);
}

void StereoDelay::HandleCommand(const StereoDelayCommand& command, int code)
{
    if (code == kSetWet)
    {
        if (std::isfinite(command.mWetLevel))
            mWetTarget = command.mWetLevel;
        return;
    }
    if (code != kSetLeft && code != kSetRight)
        return;

    float feedback = command.mFeedback;
    // Comparisons with a NaN are false, so it would slip through both limits below. Staying under
    // 1 in magnitude makes the echoes die away.
    if (std::isnan(feedback))
        feedback = 0.0f;
    if (feedback > kMaximumFeedback)
        feedback = kMaximumFeedback;
    else if (feedback < -kMaximumFeedback)
        feedback = -kMaximumFeedback;

    float time = command.mTime;
    // At 120 beats per minute a beat is 500 ms: factor 0.75 gives 375 ms and factor -2 gives 250
    // ms. The tempo test avoids a division by zero.
    if (command.mTempoSync != 0 && command.mTempo != 0.0f)
    {
        const float beat = 60000.0f / command.mTempo;
        time = command.mTempoFactor >= 0.0f ? command.mTempoFactor * beat
                                            : beat / std::fabs(command.mTempoFactor);
    }
    if (!(time <= kMaximumDelayMs))
        time = kMaximumDelayMs;  // also a non-number
    else if (time < 0.0f)
        time = 0.0f;

    if (code == kSetLeft)
    {
        mFeedbackLeftTarget = feedback;
        mTimeLeftTarget = time;
    }
    else
    {
        mFeedbackRightTarget = feedback;
        mTimeRightTarget = time;
    }
}

void StereoDelay::Clear()
{
    mLeftLine.Clear();
    mRightLine.Clear();
}

void StereoDelay::Free()
{
    mLeftLine.Free();
    mRightLine.Free();
}

void StereoDelay::Process(const float* leftIn, const float* rightIn, float* leftOut,
                          float* rightOut, int frames)
{
    // Levels may differ by the tolerance because the steady path snaps them to their targets.
    // Times are compared exactly, since that path keeps reading at the old times and would never
    // take over a new one.
    const bool moving = std::fabs(mWet - mWetTarget) > kSteadyTolerance ||
                        std::fabs(mFeedbackLeft - mFeedbackLeftTarget) > kSteadyTolerance ||
                        std::fabs(mFeedbackRight - mFeedbackRightTarget) > kSteadyTolerance ||
                        mTimeLeft != mTimeLeftTarget || mTimeRight != mTimeRightTarget;
    if (moving)
        ProcessTransition(leftIn, rightIn, leftOut, rightOut, frames);
    else
        ProcessSteady(leftIn, rightIn, leftOut, rightOut, frames);
}

void StereoDelay::ProcessSteady(const float* leftIn, const float* rightIn, float* leftOut,
                                float* rightOut, int frames)
{
    mWet = mWetTarget;
    mFeedbackLeft = mFeedbackLeftTarget;
    mFeedbackRight = mFeedbackRightTarget;
    const float wet = mWet;
    for (int k = 0; k < frames; ++k)
    {
        // Both inputs are copied before either output is written, which is what makes in-place
        // processing work.
        const float inL = leftIn[k];
        const float inR = rightIn[k];
        const float l = mLeftLine.Read(mTimeLeft);
        const float r = mRightLine.Read(mTimeRight);
        mLeftLine.Push(Flushed(l * mFeedbackLeft + inL));
        mRightLine.Push(Flushed(r * mFeedbackRight + inR));
        leftOut[k] = (1.0f - wet) * inL + l * wet;
        rightOut[k] = (1.0f - wet) * inR + r * wet;
    }
}

void StereoDelay::ProcessTransition(const float* leftIn, const float* rightIn, float* leftOut,
                                    float* rightOut, int frames)
{
    // Exactly 1 marks a finished crossfade, so a new one starts here; any other value continues
    // across the block boundary.
    if (mCrossfade == 1.0f)
        mCrossfade = 0.0f;
    const float c = mSmoothing;
    for (int k = 0; k < frames; ++k)
    {
        mWet += (mWetTarget - mWet) * c;
        mFeedbackLeft += (mFeedbackLeftTarget - mFeedbackLeft) * c;
        mFeedbackRight += (mFeedbackRightTarget - mFeedbackRight) * c;
        mCrossfade += (1.0f - mCrossfade) * c;
        const float x = mCrossfade;

        const float inL = leftIn[k];
        const float inR = rightIn[k];
        const float oldL = mLeftLine.Read(mTimeLeft);
        const float oldR = mRightLine.Read(mTimeRight);
        const float newL = mLeftLine.Read(mTimeLeftTarget);
        const float newR = mRightLine.Read(mTimeRightTarget);
        // When only a level moves, both taps read the same time and the blend changes nothing
        // audible.
        const float l = x * newL + (1.0f - x) * oldL;
        const float r = x * newR + (1.0f - x) * oldR;
        mLeftLine.Push(Flushed(l * mFeedbackLeft + inL));
        mRightLine.Push(Flushed(r * mFeedbackRight + inR));
        leftOut[k] = (1.0f - mWet) * inL + l * mWet;
        rightOut[k] = (1.0f - mWet) * inR + r * mWet;
    }
    // The crossfade only approaches 1, so it is declared finished at 0.99, about 13.8 ms after
    // starting from 0. The check runs at the end of a block, and the exact 1 is what the next
    // start tests for.
    if (mCrossfade > 0.99f)
    {
        mTimeLeft = mTimeLeftTarget;
        mTimeRight = mTimeRightTarget;
        mCrossfade = 1.0f;
    }
}

}  // namespace TarnixEngine
