/*
 * Produces a slow sine by walking a phase through a table, and turns its latest value into an
 * exponential factor. Step stores the value that ExpFactor then reads, so Step comes first for
 * each sample. Init must run before either gives a useful result; without tables they return 0 and
 * 1.
 */
#include "engine/modules/ChorusOscillator.h"

#include "engine/types/Allocation.h"

#include <cmath>

namespace TarnixEngine {

namespace {
// Two below the table length, so that entry i + 1 still exists when x sits at its upper limit.
constexpr int kExpLast = ChorusOscillator::kExpLength - 2;  // 8190
constexpr float kExpScale = kExpLast * 0.5f;                // 4095
constexpr float kExpOffset = kExpLast * 0.5f;
}  // namespace

int ChorusOscillator::Init(const ChorusOscillatorCommand& command)
{
    Free();
    // Set before SetSampleRate, which works out the step factor from it.
    mSamplesPerCall = command.mSamplesPerCall > 0 ? command.mSamplesPerCall : 1;
    SetSampleRate(command.mSampleRate);

    if (command.mTable && command.mTableLength >= 2)
    {
        mTable = command.mTable;
        mTableLength = command.mTableLength;
    }
    else
    {
        mOwnTable = AllocateArray<float>(kSineLength + 1);
        if (!mOwnTable)
        {
            Free();
            return 1;
        }
        for (int j = 0; j < kSineLength; ++j)
            mOwnTable[j] = static_cast<float>(std::sin(2.0 * M_PI * j / kSineLength));
        // The closing point lets Step read entry i + 1 at the last index without wrapping.
        mOwnTable[kSineLength] = mOwnTable[0];
        mTable = mOwnTable.get();
        mTableLength = kSineLength;
    }

    mExpTable = AllocateArray<float>(kExpLength);
    if (!mExpTable)
    {
        Free();
        return 1;
    }
    for (int i = 0; i < kExpLength; ++i)
        mExpTable[i] = static_cast<float>(std::pow(4.0, (2.0 * i - kExpLast) / kExpLast));

    mRate = 0.1f;
    mPhase = 0.0f;
    mLastValue = 0.0f;
    return 0;
}

void ChorusOscillator::SetSampleRate(float sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f)
        return;
    mSampleRate = sampleRate;
    mInverseSampleRate = 1.0f / sampleRate;
    mStepFactor = static_cast<float>(mSamplesPerCall) / sampleRate;
    // A lower sample rate can leave the old rate above half of it, so the limit is applied again.
    if (mRate > 0.5f * mSampleRate)
        mRate = 0.5f * mSampleRate;
}

void ChorusOscillator::SetRate(const ChorusOscillatorCommand& command, int code)
{
    // NaN is refused here because it would pass both limits below: comparisons with it are false.
    if (code != kSetRate || std::isnan(command.mRate))
        return;
    float rate = command.mRate;
    if (rate < kMinimumRate)
        rate = kMinimumRate;
    if (rate > 0.5f * mSampleRate)
        rate = 0.5f * mSampleRate;
    mRate = rate;
}

float ChorusOscillator::Step()
{
    if (!mTable)
        return 0.0f;
    const float tableLength = static_cast<float>(mTableLength);
    // The step is in table points: 0.015 Hz at 44100 Hz with 8192 points moves about 0.0028 points
    // per sample.
    mPhase += tableLength * mStepFactor * mRate;
    if (mPhase > tableLength - 1.0f)
    {
        mPhase -= tableLength;
        if (mPhase > tableLength - 1.0f)
        {
            // One subtraction is enough at one sample per call; a larger mSamplesPerCall can step
            // over more than a whole table.
            mPhase = std::fmod(mPhase, tableLength);
            if (mPhase > tableLength - 1.0f)
                mPhase -= tableLength;
        }
    }
    // The phase may sit just below 0 after wrapping; truncation keeps the index at 0 and the
    // interpolation extrapolates over that last fraction of a point.
    const int i = static_cast<int>(mPhase);
    // With 8192 points, a phase of 8191.5 wraps to -0.5, so f is -0.5 and the result is 1.5 *
    // mTable[0] - 0.5 * mTable[1].
    const float f = mPhase - static_cast<float>(i);
    mLastValue = (1.0f - f) * mTable[i] + f * mTable[i + 1];
    return mLastValue;
}

float ChorusOscillator::ExpFactor(float depth) const
{
    if (!mExpTable)
        return 1.0f;
    // Depth 0.5 and value 1 give x = 6142.5, halfway between two entries near 4^0.5 = 2. A NaN
    // falls to x = 0, where the factor is 0.25.
    float x = depth * mLastValue * kExpScale + kExpOffset;
    if (!(x > 0.0f))
        x = 0.0f;
    else if (x > static_cast<float>(kExpLast))
        x = static_cast<float>(kExpLast);
    const int i = static_cast<int>(x);
    const float f = x - static_cast<float>(i);
    return (1.0f - f) * mExpTable[i] + f * mExpTable[i + 1];
}

void ChorusOscillator::Free()
{
    mOwnTable.reset();
    mExpTable.reset();
    // Cleared as well because it may point into mOwnTable; a shared table is just forgotten.
    mTable = nullptr;
}

}  // namespace TarnixEngine
