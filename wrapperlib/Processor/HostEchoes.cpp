#include "wrapperlib/Processor/HostEchoes.h"

#include <algorithm>

namespace Meridane {
namespace WrapperLib {

void HostEchoes::Resize(uint32_t inCount)
{
    mCount = inCount;
    mPending = std::make_unique<Pending[]>(inCount);
    mLastHostNs = std::make_unique<std::atomic<int64_t>[]>(inCount);
    for (uint32_t i = 0; i < inCount; ++i)
        mLastHostNs[i].store(0, std::memory_order_relaxed);
    if (mQueue == nullptr)
        mQueue = std::make_unique<LockFree::SpscRing<Expected, kQueueSize>>();
    mQueue->Clear();
}

bool HostEchoes::Expect(uint32_t inIndex, float inValue)
{
    if (mQueue == nullptr || inIndex >= mCount)
        return false;
    return mQueue->Push(Expected{inIndex, inValue});
}

void HostEchoes::TakeExpected()
{
    if (mQueue == nullptr)
        return;
    Expected expected;
    while (mQueue->Pop(expected))
    {
        if (expected.mIndex >= mCount)
            continue;
        Pending& pending = mPending[expected.mIndex];
        if (pending.mCount == kPendingPerParam)
        {
            // The oldest gives way: its echo, should it still come, is applied.
            std::copy(pending.mValues + 1, pending.mValues + kPendingPerParam, pending.mValues);
            --pending.mCount;
        }
        pending.mValues[pending.mCount++] = expected.mValue;
    }
}

bool HostEchoes::IsNewHostValue(uint32_t inIndex, float inValue, int64_t inNowNs)
{
    if (inIndex >= mCount)
        return true;
    Pending& pending = mPending[inIndex];
    // The oldest value waiting that it equals: a preset after another may send the same value
    // again, and the host hands back the first before the second.
    for (uint32_t i = 0; i < pending.mCount; ++i)
    {
        if (pending.mValues[i] != inValue)
            continue;
        // An echo: it and every value sent before it are behind.
        const uint32_t left = pending.mCount - (i + 1);
        std::copy(pending.mValues + i + 1, pending.mValues + pending.mCount, pending.mValues);
        pending.mCount = left;
        return false;
    }
    pending.mCount = 0;
    mLastHostNs[inIndex].store(inNowNs, std::memory_order_release);
    return true;
}

int64_t HostEchoes::LastHostValueNs(uint32_t inIndex) const
{
    return inIndex < mCount ? mLastHostNs[inIndex].load(std::memory_order_acquire) : 0;
}

}  // namespace WrapperLib
}  // namespace Meridane
