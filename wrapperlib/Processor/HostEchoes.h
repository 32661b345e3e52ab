#pragma once
// HostEchoes: which host values a block takes, for the host parameters of slot 0.
//
// The controller sends the values it decides itself (a program change, a preset, a macro's
// targets, an editor's edit) to the processor through the exchange and to the host with
// performEdit; the host hands the same values back to process() later, sometimes much later (a
// host without a run loop hears of them at its next call into the controller). Such a value
// handed back is an echo: the processor already holds it, and when the controller has sent a
// newer value since, applying the echo would undo the newer one.
// - Expect (message thread): the controller sent inValue for the parameter; the host will hand it
//   back. Per parameter the last kPendingPerParam values sent wait for their echo.
// - TakeExpected (audio thread, at the start of each block) takes what Expect queued.
// - IsNewHostValue (audio thread): a value of the host's block. One of the values waiting is
//   an echo (false: the block leaves it out; the oldest equal one, with every value sent before
//   it, stops waiting: the host hands them back in the order they were sent); any other value is
//   the host's own (true: the block applies it), which ends the wait of every value sent before,
//   and its time is kept.
// - LastHostValueNs (any thread): when a block last applied a host value of the parameter
//   (nanoseconds of the steady clock, 0 for never): a value the host set on the controller
//   before that time is older than what the processor holds.
// Values are compared exactly: the host hands back the float the controller sent, as a double.
//
// Threads: Resize on the message thread while no block runs; Expect from the thread of the
// controller's messages (one at a time); TakeExpected and IsNewHostValue on the audio thread
// only, which alone touches the waiting values. Nothing allocates after Resize, nothing locks.

#include "basictools/lockfree/SpscRing.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Meridane {
namespace WrapperLib {

class HostEchoes
{
public:
    static constexpr uint32_t kPendingPerParam = 8;
    static constexpr std::size_t kQueueSize = 16384;

    // Storage for inCount parameters, nothing waiting.
    void Resize(uint32_t inCount);
    uint32_t GetCount() const { return mCount; }

    // False when the queue toward the audio thread is full (the echo is then applied as the
    // host's own value) or the index is out of range.
    bool Expect(uint32_t inIndex, float inValue);
    void TakeExpected();
    bool IsNewHostValue(uint32_t inIndex, float inValue, int64_t inNowNs);
    int64_t LastHostValueNs(uint32_t inIndex) const;

private:
    struct Expected
    {
        uint32_t mIndex = 0;
        float mValue = 0.0f;
    };
    // The values of one parameter waiting for their echo, oldest first.
    struct Pending
    {
        float mValues[kPendingPerParam] = {};
        uint32_t mCount = 0;
    };

    uint32_t mCount = 0;
    std::unique_ptr<Pending[]> mPending;
    std::unique_ptr<std::atomic<int64_t>[]> mLastHostNs;
    std::unique_ptr<LockFree::SpscRing<Expected, kQueueSize>> mQueue;
};

}  // namespace WrapperLib
}  // namespace Meridane
