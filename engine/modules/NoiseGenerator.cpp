/*
 * Renders one filtered noise stream and lends it to the voices as delayed views. Init lays out a
 * buffer of history, voice offsets and one block, and points the voices' signals into it.
 * GetSource and ReleaseSource count consumers; Process renders while the generator is active, and
 * on the first idle block after use it zeroes the buffer once. Filter and chaos state run on from
 * block to block.
 */
#include "engine/modules/NoiseGenerator.h"

#include "engine/types/Allocation.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TarnixEngine {

int NoiseGenerator::Init(const NoiseGeneratorCommand& command, int code, float sampleRate)
{
    Free();
    if (code == kCommandVoiceCount)
    {
        // Out-of-range set-up values fall back to the nearest workable ones.
        mVoiceCount = std::clamp(command.mVoiceCount, 0, kMaxVoices);
        mBlockFrames = std::clamp(command.mBlockFrames, 1, kMaxBlockFrames);
        mHistory = std::clamp(command.mHistoryLength, 0, kMaxHistory);
    }
    else
    {
        mVoiceCount = 1;
        mBlockFrames = kBlockSize;
        mHistory = 12;
    }
    // The extra kMaxVoices samples let voice v start v samples early and still have the full
    // history before it: with 32 voices and a history of 12 the offset is 44, voice 31 starts at
    // 13 and reaches back to 1.
    mOffset = mHistory + kMaxVoices;
    const int length = mOffset + mBlockFrames;
    mBuffer = AllocateArray<float>(static_cast<size_t>(length));
    if (!mBuffer)
        return 1;

    mSampleRate = sampleRate > 0.0f && std::isfinite(sampleRate) ? sampleRate : 44100.0f;
    mSampleTime = 1.0f / mSampleRate;
    for (int v = 0; v < kMaxVoices; ++v)
    {
        ModulationSignal& signal = mSignal[v];
        signal = ModulationSignal();
        signal.mRateFlag = 0;
        signal.mData = mBuffer.get() + mOffset - v;
        signal.mHistoryLength = mHistory;
        signal.mBlockLength = mBlockFrames;
        signal.mKind = SignalKind::Ordinary;
        mVoiceState[v] = kVoiceIdle;
    }
    mMode = kModeWhite;
    mX = 0.1;
    mR = 0.9999999;
    std::fill(std::begin(mPink), std::end(mPink), 0.0f);
    mPreviousInput = 0.0f;
    mPreviousOutput = 0.0f;
    const float corner = 219.91148f;  // 70 Hz times pi
    // At 44100 Hz the gain is about 0.2488 and the pole about 0.9901.
    mGain = 0.25f * mSampleRate / (mSampleRate + corner);
    mPole = (mSampleRate - corner) / (mSampleRate + corner);
    mConsumers = 0;
    mActive = false;
    mClearOnce = false;
    return 0;
}

void NoiseGenerator::SetSampleRate(float sampleRate)
{
    // The negated test also refuses NaN.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    mSampleRate = sampleRate;
    mSampleTime = 1.0f / sampleRate;
}

void NoiseGenerator::Free()
{
    mBuffer.reset();
    mActive = false;
    // Signals already handed out hold a null pointer from here on instead of one into the freed
    // buffer.
    for (ModulationSignal& signal : mSignal)
        signal.mData = nullptr;
}

int NoiseGenerator::HandleCommand(const NoiseGeneratorCommand& command, int code)
{
    switch (code)
    {
    case kCommandVoiceCount:
        mVoiceCount = std::clamp(command.mVoiceCount, 0, kMaxVoices);
        break;
    case kCommandVoiceState:
        if (mVoiceCount > 0)
            mVoiceState[std::clamp(command.mVoice, 0, mVoiceCount - 1)] = command.mVoiceState;
        break;
    case kCommandMode:
        mMode = command.mMode;
        break;
    default:
        break;
    }
    return 0;
}

int NoiseGenerator::GetVoiceState(int voice) const
{
    return voice >= 0 && voice < kMaxVoices ? mVoiceState[voice] : kVoiceIdle;
}

ModulationSignal* NoiseGenerator::GetSource(int voice)
{
    if (!mBuffer || voice < 0 || voice >= kMaxVoices)
        return nullptr;
    ++mConsumers;
    mActive = true;
    // Arms the single clear that Process does once the last consumer has left.
    mClearOnce = true;
    return &mSignal[voice];
}

void NoiseGenerator::ReleaseSource(int voice)
{
    if (!mBuffer || voice < 0 || voice >= kMaxVoices || mConsumers <= 0)
        return;
    if (--mConsumers == 0)
        mActive = false;
}

void NoiseGenerator::Process()
{
    if (!mBuffer)
        return;
    if (!mActive)
    {
        if (mClearOnce)
        {
            mClearOnce = false;
            std::fill_n(mBuffer.get(), mOffset + mBlockFrames, 0.0f);
        }
        return;
    }

    float* buffer = mBuffer.get();
    // The end of the last block becomes the new history. The ranges overlap when the offset is
    // longer than a block, hence memmove.
    std::memmove(buffer, buffer + mBlockFrames, mOffset * sizeof(float));
    const bool white = mMode == kModeWhite;
    float* b = mPink;
    for (int i = 0; i < mBlockFrames; ++i)
    {
        // mR just below 1 keeps the product below 1, so mX stays between 0 and 1. The first step
        // from 0.1 gives about 0.36, and w about -0.28.
        mX = 4.0 * mR * mX * (1.0 - mX);
        const float w = static_cast<float>(2.0 * mX - 1.0);
        float a;
        if (white)
        {
            a = w;
        }
        else
        {
            // Paul Kellet's refined pink filter.
            b[0] = 0.99886f * b[0] + 0.0555179f * w;
            b[1] = 0.99332f * b[1] + 0.0750759f * w;
            b[2] = 0.969f * b[2] + 0.153852f * w;
            b[3] = 0.8665f * b[3] + 0.3104856f * w;
            b[4] = 0.55f * b[4] + 0.5329522f * w;
            b[5] = -0.7616f * b[5] - 0.016898f * w;
            // b[6] still holds a share of the previous sample's white value here; it is renewed
            // after the sum.
            a = 0.25f * (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6]) + 0.13405f * w;
            b[6] = 0.115926f * w;
        }
        const float y = mGain * (a - mPreviousInput) + mPole * mPreviousOutput;
        mPreviousInput = a;
        mPreviousOutput = y;
        buffer[mOffset + i] = y;
    }
}

}  // namespace TarnixEngine
