/*
 * Renders one control value per block for a single oscillator shared by all voices. New settings
 * and route changes are stored and raise mRecompute, and the next active Process turns them into
 * rate, period and ramp slopes before it draws the waveform. Process averages the routed
 * modulation over the held voices, glides the amplitude towards its target, then moves the old
 * value to data[-1] and writes the new one to data[0]. Init has to succeed before GetSource hands
 * out the output, and rendering runs only while a consumer holds it.
 */
#include "engine/modules/Lfo.h"

#include "engine/types/Allocation.h"
#include "engine/types/BufferGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TarnixEngine {

Lfo::~Lfo()
{
    Free();
}

int Lfo::Init(const LfoCommand& command, int code, int sampleRate)
{
    Free();
    const float rate = sampleRate > 0 ? static_cast<float>(sampleRate) : 44100.0f;
    mSampleRate = rate;
    mSamplesPerMs = rate * 0.001f;
    mInverseRate = 1.0f / rate;

    // The output always keeps the previous block's value at data[-1], hence at least 1 history.
    const BufferGeometry geometry =
        BufferGeometry::Resolve(code == kCommandVoiceCount, std::max(command.mVoiceCount, 1),
                                command.mBlockLength, command.mHistoryLength, kMaxVoices, 1);
    mVoiceLimit = geometry.mVoiceCount;
    mBlockLength = geometry.mBlockFrames;
    mHistory = geometry.mHistory;
    mPhaseStepLength = mBlockLength;
    mHeldCount = 0;
    mInverseHeld = 1.0f;

    if (command.mSineTable != nullptr && command.mSineTableLength > 0)
    {
        // The command's table is borrowed, not copied, so it must stay valid until Free or the
        // next Init.
        mTable = command.mSineTable;
        mTableLength = command.mSineTableLength;
    }
    else
    {
        mOwnTable = AllocateObject<SineTable>();
        if (!mOwnTable)
            return 1;
        BuildSineTable(*mOwnTable);
        mTable = mOwnTable->mValue;
        mTableLength = SineTable::kSize;
    }
    mTableMask = mTableLength - 1;

    mRandom = static_cast<double>(0.1f);
    mRandomFactor = 0.9999999;
    mRateParameter = 0.1f;
    mRate = 0.1f;
    mPeriod = 1.0f / mRate;
    mWaveform = kWaveSine;
    mShape = 0.5f;
    mRampFloor = -1.0;
    // At 0.1 Hz and shape 0.5 both slopes are 0.4 per second and the ramp end is 1 - 0.4 x 10 x
    // 0.5 = -1. These match the settings above, so mRecompute can start at 0.
    mDownSlope = 2.0 * mRate / (1.0 - mShape);
    mUpSlope = 2.0 * mRate / mShape;
    mRampEnd = 1.0 - mDownSlope * mPeriod * mShape;
    mPhase = 0.0f;
    mPhaseIndex = 0;
    mRamp = 0.0;
    mTriangle = 0.0;
    mHeldValue = 0.0f;
    mSquare = 0;
    mStepTime = 0.0f;
    mStepPeriod = 0.1f;
    mRateSum = 0.0f;
    mAmountFactor = 1.0f;
    mNeedsClear = 0;
    mActive = 0;
    // Consumers are forgotten here, so a source obtained before Init must be requested again
    // before anything renders.
    mConsumers = 0;
    mRecompute = 0;
    mSync = 0;
    mDivision = 1.0f;
    mTempo = 120.0f;
    mAmplitude = 1.0f;
    ComputeSmoothing();

    if (!mOutput.Allocate(mHistory, mBlockLength, 1))
    {
        Free();
        return 1;
    }

    for (int v = 0; v < kMaxVoices; ++v)
    {
        mRateRoutes[v].Clear();
        mAmountRoutes[v].Clear();
        mHeld[v] = 0;
    }
    return 0;
}

void Lfo::ComputeSmoothing()
{
    // With 44 frames at 44.1 kHz this is 1 - exp(-0.125 x 44 / 44.1), about 0.117, so each block
    // closes roughly 12 % of the remaining gap.
    mSmoothing = static_cast<float>(1.0 - std::exp(-0.125 * mBlockLength / mSamplesPerMs));
}

void Lfo::SetSampleRate(float sampleRate)
{
    // The negated comparison also turns away NaN, which would otherwise reach the phase step
    // through mSampleRate.
    if (!(sampleRate > 0.0f) || !std::isfinite(sampleRate))
        return;
    mSampleRate = sampleRate;
    mInverseRate = 1.0f / sampleRate;
    mSamplesPerMs = sampleRate * 0.001f;
    ComputeSmoothing();
}

void Lfo::Free()
{
    mOutput.Release();
    mOwnTable.reset();
    mTable = nullptr;
}

void Lfo::HandleCommand(const LfoCommand& command, int code)
{
    switch (code)
    {
    case kCommandSettings:
        mWaveform = command.mWaveform;
        mRateParameter = command.mRate;
        mTempo = command.mTempo;
        mDivision = command.mDivision;
        mSync = command.mSync;
        mRecompute = 1;
        break;
    case kCommandVoiceCount:
        mVoiceLimit = std::min(std::max(command.mVoiceCount, 1), kMaxVoices);
        break;
    case kCommandVoiceState:
    {
        const int v = ClampVoice(command.mVoice);
        const int held = command.mState == kVoicePlaying ? 1 : 0;
        // Only a change of state moves the count, so repeating the playing state for a voice
        // doesn't count it twice. Any state other than kVoicePlaying counts as released.
        if (held && !mHeld[v])
        {
            mHeld[v] = 1;
            mHeldCount = std::min(mHeldCount + 1, mVoiceLimit);
        }
        else if (!held && mHeld[v])
        {
            mHeld[v] = 0;
            mHeldCount = std::max(mHeldCount - 1, 0);
        }
        // With no voice held the factor is 1, which avoids a division by zero and leaves the route
        // sums unscaled.
        mInverseHeld = mHeldCount > 0 ? 1.0f / static_cast<float>(mHeldCount) : 1.0f;
        break;
    }
    default:
        break;
    }
}

ModulationSignal* Lfo::GetSource()
{
    if (!mOutput.IsAllocated())
        return nullptr;
    // Each successful call must be paired with one ReleaseSource. mNeedsClear is raised already
    // here so that Process wipes the output once after the last release.
    ++mConsumers;
    mActive = 1;
    mNeedsClear = 1;
    return &mOutput.Signal(0);
}

void Lfo::ReleaseSource()
{
    --mConsumers;
    if (mConsumers <= 0)
    {
        mConsumers = 0;
        mActive = 0;
    }
}

int Lfo::Connect(int input, const ModulationSignal* signal, int voice, int key)
{
    mRecompute = 1;
    const int v = ClampVoice(voice);
    if (input == kInputRate)
        return mRateRoutes[v].Connect(signal, key);
    if (input == kInputAmount)
        return mAmountRoutes[v].Connect(signal, key);
    return 1;
}

void Lfo::Disconnect(int input, int voice, int key)
{
    // Without this flag, removing the last rate route would leave mRate at its modulated value,
    // because Process goes back to the base rate only when mRecompute is set.
    mRecompute = 1;
    const int v = ClampVoice(voice);
    if (input == kInputRate)
        mRateRoutes[v].Disconnect(key);
    else if (input == kInputAmount)
        mAmountRoutes[v].Disconnect(key);
}

void Lfo::Process()
{
    if (!mOutput.IsAllocated())
        return;
    if (!mActive)
    {
        if (mNeedsClear)
        {
            mNeedsClear = 0;
            mOutput.ClearAll();
        }
        return;
    }

    // One step of the logistic map: 0.1 becomes about 0.36. It runs in every active block whatever
    // the waveform. The two checks that follow move the value off 0 and 1, since the map would
    // otherwise stay at 0 from then on.
    mRandom = 4.0 * mRandomFactor * mRandom * (1.0 - mRandom);
    if (mRandom == 0.0)
        mRandom = 1e-6;
    else if (mRandom == 1.0)
        mRandom = 0.999999;

    float rateSum = 0.0f;
    float amountSum = 0.0f;
    for (int v = 0; v < mVoiceLimit; ++v)
    {
        if (!mRateRoutes[v].Empty())
            rateSum += mRateRoutes[v].SumFirstValues();
        if (!mAmountRoutes[v].Empty())
            amountSum += mAmountRoutes[v].SumFirstValues();
    }
    // The divisor is the number of held voices, not of routed ones: a single route value of 0.4
    // with four voices held gives a sum of 0.1.
    rateSum *= mInverseHeld;
    amountSum *= mInverseHeld;
    mRateSum = rateSum;
    if (amountSum != 0.0f)
    {
        // A sum of 0.1 gives 10^0.3, about twice the amplitude; the upper limit of 1e9 is reached
        // at a sum of 3.
        const double factor = std::pow(10.0, 3.0 * amountSum);
        mAmountFactor = static_cast<float>(std::min(std::max(factor, -1e9), 1e9));
    }
    else
    {
        mAmountFactor = 1.0f;
    }

    mAmplitude -= (mAmplitude - mAmountFactor) * mSmoothing;
    if (mAmplitude < 1e-20f)
        mAmplitude = 0.0f;

    float baseRate = mRateParameter;
    // At 120 BPM a division of 2 gives 2 x 120 / 60 = 4 Hz, and a division of -2 gives 120 / (60 x
    // 2) = 1 Hz.
    if (mSync)
        baseRate = mDivision >= 0.0f ? mDivision * mTempo / 60.0f
                                     : mTempo / (60.0f * std::fabs(mDivision));
    if (rateSum != 0.0f)
    {
        // Each 0.125 in the sum doubles the rate. Raising mRecompute below makes the ramp slopes
        // follow the modulated rate within this same block.
        mRate = static_cast<float>(baseRate * std::pow(256.0, static_cast<double>(rateSum)));
        mPeriod = 1.0f / mRate;
        mStepPeriod = mPeriod;
        mRecompute = 1;
    }
    else if (mRecompute)
    {
        mRate = baseRate;
        mPeriod = 1.0f / mRate;
        mStepPeriod = mPeriod;
    }

    if (mRecompute)
    {
        // For the saws, shape 0 makes the up slope infinite and the ramp end 1. mTriangle turns
        // infinite in the rising branch, but the ramp is already below 1 there, so the same pass
        // overwrites it with mRamp.
        mShape = (mWaveform == kWaveSawUp || mWaveform == kWaveSawDown) ? 0.0f : 0.5f;
        mRampFloor = -1.0;
        mDownSlope = 2.0 * mRate / (1.0 - mShape);
        mUpSlope = 2.0 * mRate / mShape;
        mRampEnd = 1.0 - mDownSlope * mPeriod * mShape;
        mRandomFactor = 0.5 * mShape + 0.749999;
        mRecompute = 0;
    }

    const float dt = static_cast<float>(mPhaseStepLength) / mSampleRate;
    float* data = mOutput.Block(0);
    const float amp = mAmplitude;
    switch (mWaveform)
    {
    case kWaveSine:
    {
        const float length = static_cast<float>(mTableLength);
        const float last = static_cast<float>(mTableMask);
        mPhase += length * dt * mRate;
        if (mPhase > last)
            mPhase -= length;
        // Very high, negative or invalid rates: bring the phase back onto the table at once.
        if (!(mPhase > -1.0f && mPhase <= last))
        {
            mPhase = std::isfinite(mPhase) ? std::fmod(mPhase, length) : 0.0f;
            if (mPhase < 0.0f)
                mPhase += length;
            if (mPhase > last)
                mPhase -= length;
        }
        // A phase just past the last index has wrapped to between -1 and 0. The cast truncates it
        // to index 0 with a negative fraction, so -0.25 yields 1.25 x entry 0 - 0.25 x entry 1, a
        // short extrapolation backwards rather than a read before the table.
        mPhaseIndex = static_cast<int>(mPhase);
        const float f = mPhase - static_cast<float>(mPhaseIndex);
        data[-1] = data[0];
        data[0] = ((1.0f - f) * mTable[mPhaseIndex] + f * mTable[mPhaseIndex + 1]) * amp;
        break;
    }
    case kWaveNoise:
        data[-1] = data[0];
        data[0] = static_cast<float>(mRandom) * amp;
        break;
    case kWaveSampleAndHold:
        mStepTime += dt;
        // The value changes on the first block past the period, and the excess is dropped: 0.1 s
        // with 44-frame blocks at 44.1 kHz takes 101 blocks.
        if (mStepTime > mStepPeriod)
        {
            mHeldValue = static_cast<float>(mRandom);
            mStepTime = 0.0f;
        }
        data[-1] = data[0];
        data[0] = mHeldValue * amp;
        break;
    case kWaveSquare:
    case kWaveSawUp:
    case kWaveSawDown:
    case kWaveTriangle:
    {
        // At shape 0.5 the ramp falls from 1 to -1 twice per period. In the first fall the
        // triangle copies it and the square is 0; in the second the triangle climbs at the up
        // slope and the square is 1. Adding 2, or 1 - mRampEnd, keeps the overshoot, so the period
        // doesn't drift with the block length.
        mRamp -= dt * mDownSlope;
        if (!mSquare)
        {
            mTriangle = mRamp;
            if (mRamp < mRampFloor)
            {
                mRamp += 2.0;
                mSquare = 1;
            }
        }
        else
        {
            mTriangle += dt * mUpSlope;
            if (mRamp < mRampEnd)
            {
                mSquare = 0;
                mRamp = 1.0 - mRampEnd + mRamp;
                mTriangle = mRamp;
            }
        }
        data[-1] = data[0];
        if (mWaveform == kWaveSawUp)
            data[0] = static_cast<float>(-(mRamp * amp));
        else if (mWaveform == kWaveSawDown)
            data[0] = static_cast<float>(mRamp * amp);
        else if (mWaveform == kWaveSquare)
            data[0] = static_cast<float>(mSquare) * amp;
        else
            data[0] = static_cast<float>(mTriangle * amp);
        break;
    }
    default:
        break;
    }
}

}  // namespace TarnixEngine
