#pragma once
// IMidiControllerLookup: what the block code needs of the processor's MIDI learn table, and no
// more: which parameter a MIDI controller drives, and the takeover decision for one incoming
// controller value. The processor's MidiConfigManager answers both; MidiControllerLookup<M>
// adapts any table with these two operations (same parameter lists) to this interface, so the
// block code never includes the MIDI learn library.
//
// Controllers are numbered 0 to 127 (MIDI control changes), 128 (channel aftertouch) and 129
// (pitch bend); channels 0 to 15.
//
// Threads: both operations run on the audio thread while the block is filled. The table is
// read without a lock (the message thread may change assignments meanwhile); ApplyTakeover
// also updates the controller's takeover state, which only the audio thread touches.

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

class IMidiControllerLookup
{
public:
    virtual ~IMidiControllerLookup() = default;

    // The assignment of one controller of one channel: the parameter id it drives (-1 when it
    // drives none), its range as normalised values, whether it sends relative steps around
    // 64, and its takeover mode (kTakeover... below). With inFallback, a controller that the
    // current configuration leaves unassigned takes the default configuration's assignment.
    virtual void GetControllerAssignment(int32_t inController, int32_t inChannel,
                                         int32_t& outParamId, float& outMin, float& outMax,
                                         bool& outRelative, int32_t& outTakeoverMode,
                                         bool inFallback) = 0;

    // The takeover decision for an incoming value inValue, ioValue entering as the
    // parameter's current value (mode 3: as the value to re-encode). True when ioValue now
    // holds the value to apply; false when the controller has not caught the parameter yet
    // and nothing is to be applied.
    virtual bool ApplyTakeover(int32_t inController, int32_t inChannel, int32_t inMode,
                               float inValue, float& ioValue) = 0;
};

// Takeover modes of a controller assignment.
constexpr int32_t kTakeoverNone = 0;
constexpr int32_t kTakeoverHook = 1;
constexpr int32_t kTakeoverScale = 2;
constexpr int32_t kTakeoverLegacyRelative = 3;

// Adapts a MIDI learn table whose GetControllerAssignment and ApplyTakeover take the parameter
// lists above (whatever they return) to IMidiControllerLookup. The table is not owned and must
// outlive the adapter.
template <typename Table>
class MidiControllerLookup final : public IMidiControllerLookup
{
public:
    explicit MidiControllerLookup(Table& inTable) : mTable(inTable) {}

    void GetControllerAssignment(int32_t inController, int32_t inChannel, int32_t& outParamId,
                                 float& outMin, float& outMax, bool& outRelative,
                                 int32_t& outTakeoverMode, bool inFallback) override
    {
        mTable.GetControllerAssignment(inController, inChannel, outParamId, outMin, outMax,
                                       outRelative, outTakeoverMode, inFallback);
    }

    bool ApplyTakeover(int32_t inController, int32_t inChannel, int32_t inMode, float inValue,
                       float& ioValue) override
    {
        return static_cast<bool>(
            mTable.ApplyTakeover(inController, inChannel, inMode, inValue, ioValue));
    }

private:
    Table& mTable;
};

}  // namespace WrapperLib
}  // namespace Meridane
