#pragma once
// LatestParamValues: the parameter values that the audio side changed (MIDI controllers mapped
// to parameters), waiting for the message thread to show them in the plug-in's controller.
//
// It keeps the last value of each parameter, however many edits come between two drains, so
// the editor never stays on an older value: a fixed table of kCapacity entries (open
// addressing on the parameter id), each with the value and a waiting mark. Drain forwards the
// waiting entries, at most inMaxCount per call, continuing where the previous call stopped; it
// looks through the table only when something was pushed since it last found it empty (it runs
// every 10 ms whether or not a controller moved).
// When the table holds kCapacity distinct parameters a new one is not kept (counted by
// GetDroppedCount); a parameter already in the table always is.
//
// Threads: Push on one producer thread (the audio device thread); Drain and GetDroppedCount on
// one consumer thread (the message thread). Lock-free; nothing allocates.

#include "pluginterfaces/vst/vsttypes.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace Meridane {
namespace Standalone {

class LatestParamValues
{
public:
    static constexpr uint32_t kCapacity = 4096;  // a power of two

    LatestParamValues() = default;
    LatestParamValues(const LatestParamValues&) = delete;
    LatestParamValues& operator=(const LatestParamValues&) = delete;

    // Producer: the parameter's latest value. False when the table is full of other ids.
    bool Push(Steinberg::Vst::ParamID inId, double inValue);

    // Consumer: calls inForward(id, value) for waiting entries, at most inMaxCount of them;
    // returns how many were forwarded.
    using Forward = std::function<void(Steinberg::Vst::ParamID, double)>;
    int Drain(int inMaxCount, const Forward& inForward);

    uint64_t GetDroppedCount() const { return mDropped.load(std::memory_order_relaxed); }

private:
    static constexpr Steinberg::Vst::ParamID kFree = 0xFFFFFFFF;

    struct Entry
    {
        std::atomic<Steinberg::Vst::ParamID> mId{kFree};
        std::atomic<double> mValue{0.0};
        std::atomic<bool> mWaiting{false};
    };

    std::array<Entry, kCapacity> mEntries;
    // Set by the producer after each mark, taken by the consumer before it looks.
    std::atomic<bool> mAnyWaiting{false};
    uint32_t mDrainPosition = 0;  // consumer's
    std::atomic<uint64_t> mDropped{0};
};

}  // namespace Standalone
}  // namespace Meridane
