#pragma once
// The six route slots of one multi-slot module input for one voice.
//
// A route connects a source's `ModulationSignal` to the input, keyed by the source id, so that
// the same source can later be removed by key. Control-rate consumers read the first value of
// each connected signal's current block once per block. Audio thread only.

#include "engine/types/EngineTypes.h"

namespace TarnixEngine {

struct RouteSlots
{
    const ModulationSignal* mSignal[kInputSlots];
    int32_t mKey[kInputSlots];
    int32_t mCount;

    RouteSlots() { Clear(); }

    void Clear()
    {
        for (int i = 0; i < kInputSlots; ++i)
        {
            mSignal[i] = nullptr;
            mKey[i] = -1;
        }
        mCount = 0;
    }

    // Takes the first free slot; 1 when all six are taken (or there is no signal), else 0.
    int Connect(const ModulationSignal* signal, int key)
    {
        if (signal == nullptr)
            return 1;
        for (int i = 0; i < kInputSlots; ++i)
        {
            if (mSignal[i] == nullptr)
            {
                mSignal[i] = signal;
                mKey[i] = key;
                ++mCount;
                return 0;
            }
        }
        return 1;
    }

    // Empties every slot holding `key`.
    void Disconnect(int key)
    {
        for (int i = 0; i < kInputSlots; ++i)
        {
            if (mSignal[i] != nullptr && mKey[i] == key)
            {
                mSignal[i] = nullptr;
                mKey[i] = -1;
                if (mCount > 0)
                    --mCount;
            }
        }
    }

    bool Empty() const { return mCount == 0; }

    // Sum of data[0] over the connected slots.
    float SumFirstValues() const
    {
        float sum = 0.0f;
        for (int i = 0; i < kInputSlots; ++i)
            if (mSignal[i] != nullptr && mSignal[i]->mData != nullptr)
                sum += mSignal[i]->mData[0];
        return sum;
    }
};

}  // namespace TarnixEngine
