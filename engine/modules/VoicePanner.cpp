/*
 * Pan routes live in per-voice slot tables of source pointers and keys. Connect and Disconnect
 * edit these tables, and Process reads through the stored pointers once per block, so a signal's
 * data must outlive its connection. Of the ramp, only mPrevious carries over between blocks, and
 * it holds the offset without the 0.5 centre.
 */
#include "engine/modules/VoicePanner.h"

namespace TarnixEngine {

VoicePanner::VoicePanner()
{
    for (int v = 0; v < kMaxVoices; ++v)
    {
        mVoiceState[v] = kVoiceIdle;
        for (float& x : mOutput[v])
            x = 0.5f;
    }
}

int VoicePanner::Connect(ModulationSignal* signal, int voice, int key)
{
    // A null source marks a slot as empty, so a signal without data is turned away before it can
    // take one.
    if (!signal || !signal->mData)
        return 0;
    const int v = ClampVoice(voice);
    // Only occupied slots count as holding a key: an empty slot's key word is 0, which is also a
    // valid route key.
    for (int s = 0; s < kInputSlots; ++s)
        if (mSource[s][v] && mKey[s][v] == key)
            return 0;
    for (int s = 0; s < kInputSlots; ++s)
    {
        if (!mSource[s][v])
        {
            mSource[s][v] = signal->mData;
            mKey[s][v] = key;
            ++mConnections;
            return 0;
        }
    }
    return 0;
}

void VoicePanner::Disconnect(int voice, int key)
{
    const int v = ClampVoice(voice);
    for (int s = 0; s < kInputSlots; ++s)
    {
        if (mSource[s][v] && mKey[s][v] == key)
        {
            mSource[s][v] = nullptr;
            mKey[s][v] = 0;
            if (mConnections > 0)
                --mConnections;
            return;
        }
    }
}

void VoicePanner::Process()
{
    constexpr float kStep = 1.0f / kBlockSize;
    for (int v = 0; v < kMaxVoices; ++v)
    {
        if (mVoiceState[v] != kVoicePlaying)
            continue;
        float s = 0.0f;
        for (int slot = 0; slot < kInputSlots; ++slot)
        {
            if (const float* source = mSource[slot][v])
            {
                const float x = source[0];
                s += x * (x < 0.0f ? -x : x);
            }
        }
        if (s > 0.5f)
            s = 0.5f;
        else if (s < -0.5f)
            s = -0.5f;
        const float p = mPrevious[v];
        // The ramp stops one step short of its target, which the next block starts on: from offset
        // 0 to 0.44 the step is 0.01, the last sample is 0.93 and the next block begins at 0.94.
        const float delta = (s - p) * kStep;
        for (int j = 0; j < kBlockSize; ++j)
            mOutput[v][j] = p + static_cast<float>(j) * delta + 0.5f;
        mPrevious[v] = s;
    }
}

}  // namespace TarnixEngine
