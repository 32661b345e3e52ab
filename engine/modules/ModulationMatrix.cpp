/*
 * Scales one input signal per route and voice by a gliding amount and publishes the product as a
 * source. Commands set target amounts, voice states and the voice count, and Process applies them
 * on its next run. A product is computed only when the route has a consumer and the voice is
 * playing. Connections are plain pointers read afresh on each run, so a connected signal must stay
 * valid until it is disconnected or replaced.
 */
#include "engine/modules/ModulationMatrix.h"

#include <cmath>
#include <cstring>

namespace TarnixEngine {

int ModulationMatrix::Init(const ModulationMatrixCommand& command, int code, int sampleRate)
{
    Free();
    if (code == kSetVoiceCount)
    {
        mBlockLength = command.mBlockLength;
        mHistoryLength = command.mHistoryLength;
        mVoiceCount = command.mVoiceCount > kMaxVoices ? kMaxVoices : command.mVoiceCount;
    }
    else
    {
        mBlockLength = kBlockSize;
        mHistoryLength = 12;
        mVoiceCount = kMaxVoices;
    }
    // Process writes data[-1] as well as data[0], so at least one history frame and one block
    // frame are required.
    if (mBlockLength < 1 || mHistoryLength < 1)
        return 1;
    if (!mOutputs.Allocate(mHistoryLength, mBlockLength, 1))
        return 1;

    for (int r = 0; r < kRoutes; ++r)
    {
        mNeedsClear[r] = 0;
        mActive[r] = 0;
        mConsumers[r] = 0;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            // Every voice starts idle, so a route stays silent until kSetVoiceState reports the
            // voice as playing. Inputs are dropped too and must be connected again after Init.
            mVoiceState[r][v] = kVoiceIdle;
            mRunning[r][v] = 0;
            mAmount[r][v] = 1.0f;
            mTargetAmount[r][v] = 1.0f;
            mInput[r][v] = nullptr;
        }
    }
    // This must follow the choice of mBlockLength, which the smoothing coefficient depends on.
    SetSampleRate(static_cast<float>(sampleRate));
    return 0;
}

void ModulationMatrix::SetSampleRate(float sampleRate)
{
    // The negated test also rejects NaN; the previous rate and coefficient then stay in force.
    if (!(sampleRate > 0.0f))
        return;
    mSampleRate = sampleRate;
    mInverseSampleRate = 1.0f / sampleRate;
    // A 3 microsecond time constant: the amount is there within one block at any audio rate.
    mSmoothing = static_cast<float>(1.0 - std::exp(-333333.34 * mBlockLength / sampleRate));
}

void ModulationMatrix::Free()
{
    mOutputs.Release();
}

void ModulationMatrix::HandleCommand(const ModulationMatrixCommand& command, int code)
{
    switch (code)
    {
    case kSetAmount:
        mTargetAmount[ClampRoute(command.mRoute)][ClampVoice(command.mVoice)] = command.mAmount;
        break;
    case kSetVoiceState:
    {
        const int v = ClampVoice(command.mVoice);
        for (int r = 0; r < kRoutes; ++r)
            mVoiceState[r][v] = command.mVoiceState;
        break;
    }
    case kSetVoiceCount:
        mVoiceCount = command.mVoiceCount > kMaxVoices
                          ? kMaxVoices
                          : (command.mVoiceCount < 0 ? 0 : command.mVoiceCount);
        break;
    default:
        break;
    }
}

ModulationSignal* ModulationMatrix::GetSource(int route, int voice)
{
    const int r = ClampRoute(route);
    // Consumers are counted per route, not per voice: taking the outputs of 32 voices needs 32
    // calls of ReleaseSource before the route stops.
    ++mConsumers[r];
    mActive[r] = 1;
    mNeedsClear[r] = 1;
    return &mOutputs.Signal(Index(r, ClampVoice(voice)));
}

void ModulationMatrix::ReleaseSource(int route)
{
    const int r = ClampRoute(route);
    if (mConsumers[r] > 0)
        --mConsumers[r];
    if (mConsumers[r] == 0)
        mActive[r] = 0;
}

int ModulationMatrix::Connect(int route, ModulationSignal* signal, int voice)
{
    // There is one input per route and voice, so a second connection replaces the first.
    mInput[ClampRoute(route)][ClampVoice(voice)] = signal;
    return 0;
}

void ModulationMatrix::Disconnect(int route, int voice)
{
    mInput[ClampRoute(route)][ClampVoice(voice)] = nullptr;
}

void ModulationMatrix::Process()
{
    if (!mOutputs.IsAllocated())
        return;
    // Routes run in ascending order. If one route feeds another, a higher route sees this block's
    // value of a lower one, while a lower route sees the higher one's value from the previous
    // block.
    for (int r = 0; r < kRoutes; ++r)
    {
        if (!mActive[r])
        {
            if (mNeedsClear[r])
            {
                // Lowering the flag makes this a single wipe, so an unused route costs only two
                // tests per block afterwards.
                mNeedsClear[r] = 0;
                for (int v = 0; v < kMaxVoices; ++v)
                {
                    mOutputs.Clear(Index(r, v));
                    mRunning[r][v] = 0;
                }
            }
            continue;
        }
        for (int v = 0; v < mVoiceCount; ++v)
        {
            if (mVoiceState[r][v] != kVoicePlaying)
            {
                // mRunning remembers that the voice has rendered since its last clear, so its
                // buffer is wiped once when it stops and not on every idle block.
                if (mRunning[r][v])
                {
                    mRunning[r][v] = 0;
                    mOutputs.Clear(Index(r, v));
                }
                continue;
            }
            float& amount = mAmount[r][v];
            // The reference writes the glide back into mAmount, which GetAmount reports. With a
            // coefficient of 1 an amount of 1 and a target of 0.25 give 1 - 0.75 = 0.25 in one
            // step.
            amount -= (amount - mTargetAmount[r][v]) * mSmoothing;
            if (std::fabs(amount) < 1e-20f)
                amount = 0.0f;

            ModulationSignal& out = mOutputs.Signal(Index(r, v));
            float* data = out.mData;
            const ModulationSignal* in = mInput[r][v];
            if (in && in->mData)
            {
                // The product keeps its input's rate, so a consumer must look at this flag to know
                // whether one value or a whole block is valid.
                out.mRateFlag = in->mRateFlag;
                if (in->mRateFlag == 1)
                {
                    // Both entries get the new value, so data[-1] doesn't hold the previous
                    // block's value here.
                    data[0] = in->mData[0] * amount;
                    data[-1] = data[0];
                }
                else
                {
                    // The history has to be moved before the loop overwrites the previous block's
                    // frames.
                    mOutputs.ShiftHistory(Index(r, v));
                    for (int j = 0; j < mBlockLength; ++j)
                        data[j] = in->mData[j] * amount;
                }
            }
            else
            {
                data[-1] = 0.0f;
                data[0] = 0.0f;
            }
            mRunning[r][v] = 1;
        }
    }
}

}  // namespace TarnixEngine
