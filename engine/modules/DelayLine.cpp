/*
 * Keeps recent samples in a doubled ring and reads them back at fractional delays. SetSampleRate
 * builds the buffer and resets the positions, Push moves them on, and Read counts back from the
 * last written index in the upper half.
 */
#include "engine/modules/DelayLine.h"

#include "engine/types/Allocation.h"

#include <algorithm>
#include <cmath>

namespace TarnixEngine {

namespace {
// Below this the interpolating reads would have no room for their taps.
constexpr int kMinimumLength = 4;
}  // namespace

int DelayLine::Init(float sampleRate, float maximumMs)
{
    const float previousMaximum = mMaximumMs;
    // SetSampleRate sizes the line from this value, so it is stored first and put back on failure.
    mMaximumMs = maximumMs;
    mReadMode = kReadQuadratic;
    if (SetSampleRate(sampleRate) != 0)
    {
        mMaximumMs = previousMaximum;
        return 1;
    }
    return 0;
}

int DelayLine::SetSampleRate(float sampleRate)
{
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f || !std::isfinite(mMaximumMs))
        return 1;
    const float samplesPerMs = sampleRate * 0.001f;
    const float length = samplesPerMs * mMaximumMs;
    // The negated test also catches NaN. The upper limit keeps 2 * mLength within an int.
    if (!(length >= kMinimumLength) || length > 1.0e8f)
        return 1;
    const int newLength = static_cast<int>(length);

    ZeroedArray<float> buffer = AllocateZeroedArray<float>(2 * static_cast<size_t>(newLength));
    if (!buffer)
        return 1;

    // Nothing is changed until the new buffer exists, so a failure leaves the old line working.
    mBuffer = std::move(buffer);
    mHoldsSamples = false;
    mSampleRate = sampleRate;
    mSamplesPerMs = samplesPerMs;
    mLength = newLength;
    mWriteIndex = newLength;
    mLastWritten = newLength;
    mMirrorIndex = 0;
    mAllPassState = 0.0f;
    return 0;
}

float DelayLine::Read(float ms)
{
    if (!mBuffer)
        return 0.0f;

    const int twoL = 2 * mLength;
    // With i at most mLength - 2, a is at least 2 and the third quadratic tap at a - 2 stays
    // inside the buffer. At that limit f is 0, so the third tap has no weight.
    const float maxPosition =
        static_cast<float>(mReadMode == kReadWholeSamples ? mLength - 1 : mLength - 2);
    float n = ms * mSamplesPerMs;
    if (!(n > 0.0f))
        n = 0.0f;  // also catches a NaN time
    else if (n > maxPosition)
        n = maxPosition;

    const int i = static_cast<int>(n);
    const float f = n - static_cast<float>(i);
    int a = mLastWritten - i;
    if (mLastWritten < i)
        a += twoL;
    const int aWrapped = (a == 0) ? twoL : a;
    const float* buffer = mBuffer.get();

    switch (mReadMode)
    {
    case kReadAllPass:
    {
        // The state belongs to the line, not to a tap, so several reads per sample in this mode
        // would mix their histories.
        const float y = (buffer[a] - mAllPassState) * (1.0f - f) + buffer[aWrapped - 1];
        mAllPassState = y;
        return y;
    }
    case kReadQuadratic:
    {
        // The three weights add up to -1 for any f: at 0.5 they are -0.125, -0.75 and -0.125, at 0
        // they are -0.5, -0.5 and 0.
        const double fd = f;
        const double w0 = -0.5 * (1.0 - fd) * (1.0 - fd);
        const double w1 = 1.5 * fd * fd - 0.5 * (fd + 1.0) * (fd + 1.0);
        const double w2 = 0.5 * fd * fd;
        const int b = aWrapped - 1;
        const int c = (b == 0) ? twoL : b;
        return static_cast<float>(w0 * buffer[a] + w1 * buffer[b] - w2 * buffer[c - 1]);
    }
    case kReadWholeSamples:
        return buffer[a];
    default:
        return (1.0f - f) * buffer[a] + f * buffer[aWrapped - 1];
    }
}

void DelayLine::Clear()
{
    if (mBuffer && mHoldsSamples)
        std::fill(mBuffer.get(), mBuffer.get() + 2 * mLength, 0.0f);
    mHoldsSamples = false;
    mAllPassState = 0.0f;
}

void DelayLine::Free()
{
    mBuffer.reset();
    mLength = 0;
    mWriteIndex = 0;
    mMirrorIndex = 0;
    mLastWritten = 0;
    mAllPassState = 0.0f;
}

}  // namespace TarnixEngine
