#pragma once
// The output buffers of a module and the signals that point into them.
//
// A bank owns kCount buffers of history + block floats in one zeroed allocation, and one
// ModulationSignal per buffer whose data point at the buffer's block: the records a module hands
// its consumers (GetSource). Allocate wires every record; Release frees the buffers and leaves
// the records pointing nowhere (null data), so a consumer still holding one reads nothing rather
// than freed memory. The records live in the bank and keep their addresses for its whole life.
//
// Every block starts on a 64-byte boundary and the buffers sit at a stride that keeps it so:
// the lane kernels' row moves and the compiler's vector loops then load whole vectors. A buffer's
// history (in front of its block) and the padding after it belong to no one else.
//
// Allocate and Release are set-up (Init, Free), never on the per-block path; Clear and
// ShiftHistory run per block and neither allocate nor lock. The owner's thread only.

#include "engine/types/Allocation.h"
#include "engine/types/EngineTypes.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace TarnixEngine {

template <int kCount>
class SignalBank
{
public:
    static constexpr int kAlignFloats = 16;  // 64 bytes

    SignalBank() = default;
    SignalBank(const SignalBank&) = delete;
    SignalBank& operator=(const SignalBank&) = delete;

    // Allocates the buffers, zeroed, and wires every record: the rate flag, data at the block,
    // the history and block lengths, kind Ordinary, no gate state. Whatever the bank held before
    // is released first. False, with nothing held, when memory runs out.
    bool Allocate(int history, int blockFrames, int rateFlag)
    {
        Release();
        const int length = history + blockFrames;
        const int stride = (length + kAlignFloats - 1) / kAlignFloats * kAlignFloats;
        mStorage = AllocateArray<float>(static_cast<size_t>(kCount) * stride + kAlignFloats);
        if (!mStorage)
            return false;
        // The first block on a 64-byte boundary; the stride keeps every other one there too.
        const uintptr_t block = reinterpret_cast<uintptr_t>(mStorage.get() + history);
        const int skip = static_cast<int>((64 - block % 64) % 64 / sizeof(float));
        mFirst = mStorage.get() + skip;
        mHistory = history;
        mBlockFrames = blockFrames;
        mLength = length;
        mStride = stride;
        for (int i = 0; i < kCount; ++i)
        {
            ModulationSignal& signal = mSignal[i];
            signal = ModulationSignal();
            signal.mRateFlag = rateFlag;
            signal.mData = mFirst + static_cast<size_t>(i) * stride + history;
            signal.mHistoryLength = history;
            signal.mBlockLength = blockFrames;
        }
        return true;
    }

    void Release()
    {
        mStorage.reset();
        mFirst = nullptr;
        for (ModulationSignal& signal : mSignal)
            signal.mData = nullptr;
    }

    bool IsAllocated() const { return mFirst != nullptr; }

    ModulationSignal& Signal(int i) { return mSignal[i]; }
    const ModulationSignal& Signal(int i) const { return mSignal[i]; }
    // The block of buffer i (what its record's data point at), and the whole buffer, history
    // first. Only while the bank is allocated.
    float* Block(int i) const { return mSignal[i].mData; }
    float* Buffer(int i) const { return mSignal[i].mData - mHistory; }
    int Length() const { return mLength; }

    // Zeroes one buffer, history included; or every buffer. Nothing while nothing is allocated.
    void Clear(int i) const
    {
        if (mFirst != nullptr)
            std::memset(Buffer(i), 0, sizeof(float) * mLength);
    }
    void ClearAll() const
    {
        if (mFirst != nullptr)
            std::memset(mFirst, 0, sizeof(float) * static_cast<size_t>(kCount) * mStride);
    }

    // Moves the last `history` samples of the block in front of it, as the history of the block
    // about to be written; returns the block.
    float* ShiftHistory(int i) const
    {
        float* block = mSignal[i].mData;
        // The usual history of a block at least as long: a copy of constant length, which the
        // compiler writes inline (a library call costs more than the nine samples).
        if (mHistory == kHistory && mBlockFrames >= kHistory)
            std::memcpy(block - kHistory, block + mBlockFrames - kHistory,
                        sizeof(float) * kHistory);
        else
            std::memmove(block - mHistory, block + mBlockFrames - mHistory,
                         sizeof(float) * mHistory);
        return block;
    }

private:
    ModulationSignal mSignal[kCount];
    std::unique_ptr<float[]> mStorage;
    float* mFirst = nullptr;
    int mHistory = 0;
    int mBlockFrames = 0;
    int mLength = 0;
    int mStride = 0;
};

}  // namespace TarnixEngine
