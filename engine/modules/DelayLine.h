#pragma once
// Fractional delay line shared by the chorus and the stereo delay.
//
// The line holds L = (int)(sample rate * 0.001 * maximum ms) samples. Every pushed sample is
// written twice, L apart, into a buffer of 2L floats, so that a read never has to wrap in the
// middle of its interpolation taps. A read at d ms looks d * samplesPerMs samples back from the
// newest sample; read positions are limited to what the line actually holds (0 .. L - 2 for the
// interpolating modes, 0 .. L - 1 for whole samples), so an over-long or invalid time never
// reads outside the buffer nor wraps round onto the newest samples.
//
// Set-up (Init, SetSampleRate, Free) allocates or frees and belongs off the audio thread or
// between blocks; Push, Read and Clear run on the audio thread and never allocate. The buffer
// comes zeroed from AllocateZeroedArray and Clear leaves a line that holds no sample alone, so
// a line that never delays anything takes no resident memory.

#include "engine/types/Allocation.h"

namespace TarnixEngine {

class DelayLine
{
public:
    enum ReadMode
    {
        kReadLinear = 1,
        kReadAllPass = 2,
        kReadLinearAlt = 3,
        kReadQuadratic = 4,
        kReadWholeSamples = 5
    };

    DelayLine() = default;
    DelayLine(const DelayLine&) = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Stores the maximum delay, allocates the line for the rate and selects the quadratic read.
    // Returns 0, or 1 when the rate is unusable or the allocation failed.
    int Init(float sampleRate, float maximumMs);

    // Re-allocates a zeroed line for a new rate. Returns 0, or 1 (the line is left exactly as it
    // was) when the rate is not a positive finite number giving at least a few samples, or when
    // the allocation fails.
    int SetSampleRate(float sampleRate);

    void SetReadMode(int mode) { mReadMode = mode; }
    int GetReadMode() const { return mReadMode; }

    void Push(float x)
    {
        if (!mBuffer)
            return;
        mHoldsSamples = true;
        mBuffer[mWriteIndex] = x;
        mBuffer[mMirrorIndex] = x;
        mLastWritten = mWriteIndex;
        if (++mWriteIndex >= 2 * mLength)
        {
            mWriteIndex = mLength;
            mMirrorIndex = 0;
        }
        else
        {
            ++mMirrorIndex;
        }
    }

    // Reads the line d ms behind the newest sample with the current read mode. Modes 1, 3 and
    // any unknown mode read linearly, 2 through a first-order all-pass, 4 with a three-point
    // quadratic that returns the smoothed, polarity-inverted signal, 5 whole samples.
    float Read(float ms);

    void Clear();
    void Free();

    int GetLength() const { return mLength; }
    float GetSamplesPerMs() const { return mSamplesPerMs; }
    float GetSampleRate() const { return mSampleRate; }
    float GetMaximumMs() const { return mMaximumMs; }

private:
    ZeroedArray<float> mBuffer;
    bool mHoldsSamples = false;  // something was pushed since the buffer was zeroed
    float mMaximumMs = 0.0f;
    int mLength = 0;       // L
    int mLastWritten = 0;  // L .. 2L-1
    int mWriteIndex = 0;   // L .. 2L-1
    int mMirrorIndex = 0;  // always mWriteIndex - L
    float mSampleRate = 0.0f;
    float mSamplesPerMs = 0.0f;
    float mAllPassState = 0.0f;
    int mReadMode = kReadQuadratic;
};

}  // namespace TarnixEngine
