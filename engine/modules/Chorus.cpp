/*
 * Adds one to three moving, delayed copies of the mono sum to a stereo signal. HandleCommand
 * stores targets and oscillator rates; Process moves the gains, depth and base delay towards their
 * targets sample by sample, so they glide instead of jumping. For each sample Process feeds both
 * lines, reads the taps, then steps the oscillators to get the tap factors and offsets that the
 * next sample reads with. Init must succeed first, and calls must not overlap, since they share
 * this state without locks.
 */
#include "engine/modules/Chorus.h"

#include <cmath>
#include <initializer_list>

namespace TarnixEngine {

namespace {
// Just above the smallest normal float, about 1.18e-38, so a fading input does not fill the lines
// with subnormal values, which are slow on many processors.
constexpr float kDenormalLimit = 1e-37f;
constexpr float kDefaultRate = 0.015f;

float ChorusSmoothing(float samplesPerMs)
{
    // At 44.1 samples per ms this is 1 - exp(-1 / 176.4), about 0.00565 per sample, so roughly 63%
    // of a change is done after 4 ms.
    return static_cast<float>(1.0 - std::exp(-1.0 / (4.0 * samplesPerMs)));
}
}  // namespace

int Chorus::Init(const ChorusCommand& command)
{
    const float sampleRate = (std::isfinite(command.mSampleRate) && command.mSampleRate > 0.0f)
                                 ? command.mSampleRate
                                 : 44100.0f;
    mSampleRate = sampleRate;
    mSamplesPerMs = sampleRate * 0.001f;
    mWetTarget = mDryTarget = mWet = mDry = 0.5f;
    mSmoothing = ChorusSmoothing(mSamplesPerMs);

    if (mLeftLine.Init(sampleRate, kMaximumDelayMs) != 0 ||
        mRightLine.Init(sampleRate, kMaximumDelayMs) != 0)
    {
        Free();
        return 1;
    }
    mLeftLine.SetReadMode(DelayLine::kReadQuadratic);
    mRightLine.SetReadMode(DelayLine::kReadQuadratic);

    // One record serves the four oscillators. It carries the table's pointer, not a copy, so a
    // shared table must outlive the chorus.
    mOscillatorCommand.mSampleRate = sampleRate;
    mOscillatorCommand.mSamplesPerCall = 1;
    mOscillatorCommand.mTableLength = command.mSineTableLength;
    mOscillatorCommand.mTable = command.mSineTable;
    mOscillatorCommand.mRate = kDefaultRate;
    for (ChorusOscillator* oscillator :
         {&mTapOscillators[0], &mTapOscillators[1], &mTapOscillators[2], &mSpreadOscillator})
    {
        if (oscillator->Init(mOscillatorCommand) != 0)
        {
            Free();
            return 1;
        }
        // The oscillator's Init leaves it at 0.1 Hz, so the default rate has to be set afterwards.
        oscillator->SetRate(mOscillatorCommand, ChorusOscillator::kSetRate);
    }

    mBaseDelay = mBaseDelayTarget = 5.0f;
    mDepth = mDepthTarget = 0.5f;
    mSpreadDepth = 0.1f;
    mExtraTaps = 0;
    mTapFactor[0] = mTapFactor[1] = mTapFactor[2] = 0.0f;
    mLeftOffset = mRightOffset = 0.0f;
    return 0;
}

void Chorus::SetSampleRate(float sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f)
        return;
    mSampleRate = sampleRate;
    mSamplesPerMs = sampleRate * 0.001f;
    mSmoothing = ChorusSmoothing(mSamplesPerMs);
    mLeftLine.SetSampleRate(sampleRate);
    mRightLine.SetSampleRate(sampleRate);
    mOscillatorCommand.mSampleRate = sampleRate;
    for (ChorusOscillator& oscillator : mTapOscillators)
        oscillator.SetSampleRate(sampleRate);
    mSpreadOscillator.SetSampleRate(sampleRate);
}

void Chorus::HandleCommand(const ChorusCommand& command, int code)
{
    if (code != kSetParameters)
        return;
    if (std::isfinite(command.mWetMix))
    {
        mWetTarget = command.mWetMix;
        mDryTarget = 1.0f - command.mWetMix;
    }
    mExtraTaps = command.mExtraTaps < 0 ? 0 : (command.mExtraTaps > 2 ? 2 : command.mExtraTaps);
    if (std::isfinite(command.mBaseDelay))
        mBaseDelayTarget = command.mBaseDelay;
    if (std::isfinite(command.mDepth))
        mDepthTarget =
            command.mDepth < 0.0f ? 0.0f : (command.mDepth > 1.0f ? 1.0f : command.mDepth);

    static const float kTapRateRatio[3] = {1.0f, 0.707106f, 0.353553f};
    for (int k = 0; k < 3; ++k)
    {
        // Tap 1 runs at about 0.707 of the rate and tap 2 at half of that: 0.2 Hz gives 0.2, 0.141
        // and 0.071 Hz. A NaN rate needs no check here because SetRate ignores it.
        mOscillatorCommand.mRate = command.mRate * kTapRateRatio[k];
        mTapOscillators[k].SetRate(mOscillatorCommand, ChorusOscillator::kSetRate);
    }
    if (std::isfinite(command.mSpreadDepth))
        mSpreadDepth = command.mSpreadDepth * 0.25f;
    mOscillatorCommand.mRate = command.mSpreadRate;
    mSpreadOscillator.SetRate(mOscillatorCommand, ChorusOscillator::kSetRate);
}

void Chorus::Clear()
{
    // Oscillator phases, tap factors and gliding levels stay as they are, so the movement carries
    // on over silent lines.
    mLeftLine.Clear();
    mRightLine.Clear();
}

void Chorus::Free()
{
    mLeftLine.Free();
    mRightLine.Free();
    for (ChorusOscillator& oscillator : mTapOscillators)
        oscillator.Free();
    mSpreadOscillator.Free();
}

void Chorus::Process(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                     int frames)
{
    const float c = mSmoothing;
    for (int k = 0; k < frames; ++k)
    {
        mWet += (mWetTarget - mWet) * c;
        mDry += (mDryTarget - mDry) * c;
        mDepth += (mDepthTarget - mDepth) * c;
        mBaseDelay += (mBaseDelayTarget - mBaseDelay) * c;

        // Both inputs are read before either output is written, which is what lets the buffers be
        // shared.
        const float left = leftIn[k];
        const float right = rightIn[k];
        float mono = (left + right) * 0.5f;
        if (std::fabs(mono) < kDenormalLimit)
            mono = 0.0f;
        mLeftLine.Push(mono);
        mRightLine.Push(mono);

        float leftSum = mLeftLine.Read(mTapFactor[0] * mBaseDelay + mLeftOffset);
        float rightSum = mRightLine.Read(mTapFactor[0] * mBaseDelay + mRightOffset);
        if (mExtraTaps >= 1)
        {
            leftSum += mLeftLine.Read(mTapFactor[1] * mBaseDelay + mLeftOffset);
            rightSum += mRightLine.Read(mTapFactor[1] * mBaseDelay + mRightOffset);
        }
        if (mExtraTaps >= 2)
        {
            leftSum += mLeftLine.Read(mTapFactor[2] * mBaseDelay + mLeftOffset);
            rightSum += mRightLine.Read(mTapFactor[2] * mBaseDelay + mRightOffset);
            mTapOscillators[2].Step();
            mTapFactor[2] = mTapOscillators[2].ExpFactor(mDepth);
        }
        // The oscillator of a tap that is off is not stepped, so the tap returns with its old
        // phase and factor.
        if (mExtraTaps >= 1)
        {
            mTapOscillators[1].Step();
            mTapFactor[1] = mTapOscillators[1].ExpFactor(mDepth);
        }
        mTapOscillators[0].Step();
        // With a 20 ms base delay and depth 0.5, a sine of 1 gives a factor near 2 and a 40 ms
        // tap; a sine of -1 gives 0.5 and 10 ms.
        mTapFactor[0] = mTapOscillators[0].ExpFactor(mDepth);

        leftOut[k] = left * mDry + leftSum * mWet;
        rightOut[k] = right * mDry + rightSum * mWet;

        const float v = mSpreadOscillator.Step();
        const float w = mSpreadDepth * 50.0f;
        // The offsets mirror each other and add up to 2w. A commanded spread of 0.25 is stored as
        // 0.0625, so w is 3.125 ms and both offsets move between 0 and 6.25 ms.
        mLeftOffset = (v + 1.0f) * w;
        mRightOffset = w - w * v;
    }
}

}  // namespace TarnixEngine
