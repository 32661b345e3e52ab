#pragma once
// The records of MIDI learn: one controller slot (MidiAssignment), one named configuration of
// all 2080 slots (MidiAssignmentConfig), the per-slot takeover memory (TakeoverState) and the
// 16-byte change record that the edit controller sends to the processor
// (MidiAssignmentChange).
//
// Controllers are numbered per channel: 0..127 are the MIDI control changes, 128 stands for
// channel aftertouch and 129 for pitch bend. Channels are 0..15 (MIDI channels 1..16). The
// slot of controller cc on channel ch is cc + ch * 130; the hidden "MIDI CC helper" parameters
// of the plug-in use the same order, so a helper's offset from the first helper is its slot.
//
// Every record here is plain data: trivially copyable, no pointer inside, copied whole. None
// of it is synchronised; MidiConfigManager says which thread owns what.

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Meridane {
namespace JuceMeridaneLib {

// Ids of the internal parameters that MIDI learn uses. They are the framework's well-known
// internal parameters (bit 31 marks an internal parameter, the low bits its position); this
// library does not link the parameter model, so the three it speaks of are named here.
namespace MidiLearnParamIds {
// "MIDI Assign": MIDI learn is on while its value is above 0.
constexpr uint32_t kMidiAssign = 0x80000001u;
// "CurrentParamIdSelectedForMidiCCAssignment": the parameter selected for learning, -1 = none.
constexpr uint32_t kCurrentParamIdSelectedForMidiCCAssignment = 0x80000002u;
// "ParamIdMidiAssignmentChanged": its 16-byte data value is a MidiAssignmentChange.
constexpr uint32_t kMidiAssignmentChanged = 0x80000004u;
}  // namespace MidiLearnParamIds

// How an incoming controller value takes over a parameter whose value differs from the
// controller's position (see MidiConfigManager::ApplyTakeover). The configuration files write
// them "none", "hook", "scale" and "legacy_relative".
enum TakeoverMode : int32_t
{
    kTakeoverNone = 0,
    kTakeoverHook = 1,
    kTakeoverScale = 2,
    kTakeoverLegacyRelative = 3,
};

// The file keyword of a mode 0..3 ("none", "hook", "scale", "legacy_relative"); null for any
// other value.
const char* TakeoverModeKeyword(int32_t mode);
// The mode of a keyword, exactly as written above (case-sensitive, no blanks); false for any
// other text, the empty text included.
bool ParseTakeoverModeKeyword(const std::string& keyword, int32_t& mode);

// Range ends are kept as 7-bit steps: a normalised value x is stored as x * 127 rounded to the
// nearest integer (halves away from zero), of which the low 8 bits are kept; a stored value v
// reads back as (v & 0xFF) / 127. Values outside 0..1 and non-numbers are held to 0..1 first
// (not-a-number counts as 0), so the stored value is always 0..127.
int32_t ToStoredRangeValue(float normalised);
float FromStoredRangeValue(int32_t stored);

// One controller slot of a configuration.
struct MidiAssignment
{
    bool mAssigned = false;  // the slot drives a parameter
    int32_t mParamId = 0;    // the driven parameter (-1 = none)
    int32_t mRelative = 0;   // 1 = the controller sends relative steps around 64; else absolute
    int32_t mMin = 0;        // lower end of the covered parameter range, stored form (0..127)
    int32_t mMax = 0;        // upper end, stored form
    int32_t mTakeover = 0;   // TakeoverMode of the slot
};
static_assert(std::is_trivially_copyable_v<MidiAssignment>, "slots are copied bytewise");
static_assert(sizeof(MidiAssignment) == 24, "one byte flag padded to four, then five int32");

// One named configuration: a name and 2080 slots. A new configuration is all zero: empty name,
// no slot assigned, parameter ids 0, absolute, range 0..0, takeover none. Configurations are
// identified by their name, compared exactly (case-sensitive, whole text).
struct MidiAssignmentConfig
{
    static constexpr int kNbControllersPerChannel = 130;
    static constexpr int kNbChannels = 16;
    static constexpr int kNbAssignableControllers = kNbControllersPerChannel * kNbChannels;
    static constexpr int kAftertouchController = 128;
    static constexpr int kPitchBendController = 129;
    // mName holds at most kNameSize - 1 bytes and a terminating zero.
    static constexpr std::size_t kNameSize = 128;

    char mName[kNameSize] = {};
    MidiAssignment mAssignments[kNbAssignableControllers] = {};

    // The slot index cc + channel * 130. Asserts (log category "internal"; under the default
    // log configuration the failure throws std::logic_error) that cc < 130, channel < 16 and
    // 0 <= index < 2080, in that order. Message thread: the audio path uses IsValidSlot.
    static int GetControllerIndex(int cc, int channel);
    // Whether (cc, channel) names a slot: 0 <= cc < 130 and 0 <= channel < 16. Never logs.
    static constexpr bool IsValidSlot(int cc, int channel)
    {
        return cc >= 0 && cc < kNbControllersPerChannel && channel >= 0 && channel < kNbChannels;
    }

    // Assigns the slot to paramId, absolute, over the full range (stored 0..127); the slot's
    // takeover mode stays as it was. Asserts the slot as GetControllerIndex does.
    void SetAssignment(int cc, int channel, int paramId);
    // mParamId when the slot is assigned, else -1. Asserts the slot.
    int GetAssignedParamId(int cc, int channel) const;

    // The name up to its terminating zero (or all kNameSize bytes when a caller filled them).
    std::string GetName() const { return std::string(mName, NameLength()); }
    bool HasName(const std::string& name) const
    {
        const std::size_t length = NameLength();
        return name.size() == length && name.compare(0, length, mName, length) == 0;
    }
    std::size_t NameLength() const
    {
        std::size_t length = 0;
        while (length < kNameSize && mName[length] != '\0')
            ++length;
        return length;
    }
    // Copies MakeConfigName(name) into mName.
    void SetName(const std::string& name);
};
static_assert(std::is_trivially_copyable_v<MidiAssignmentConfig>,
              "configurations are copied whole");

// The name a configuration can hold: the text up to its first zero byte, cut to at most 127
// bytes without splitting a UTF-8 character (a cut never leaves a partial sequence behind).
std::string MakeConfigName(const std::string& name);

// The takeover memory of one slot, for the active configuration. Not part of configurations
// or files.
struct TakeoverState
{
    float mLastMidiValue = -1.0f;   // last controller value seen; negative: none since a reset
    float mLastParamValue = -1.0f;  // the parameter value after the last decision
    int32_t mCaught = 0;            // 1 = the controller has caught the parameter
};

// The record announcing a change of one assignment, carried as the 16-byte data value of
// "ParamIdMidiAssignmentChanged" (MidiLearnParamIds::kMidiAssignmentChanged) from the edit
// controller to the processor. Little-endian, no padding:
//   bytes 0-3   mParamId    int32   the parameter concerned (-1 = any)
//   bytes 4-7   mController int32   controller number, -1 when the parameter lost its controller
//   bytes 8-11  mChannel    int32   channel, -1 when the parameter lost its controller
//   bytes 12-15 mRelative   uint32  0 or 1 (a one-byte flag followed by three zero bytes)
// The controller publishes {-1, -1, -1, 0} once at initialisation; it changes nothing.
struct MidiAssignmentChange
{
    static constexpr std::size_t kSize = 16;

    int32_t mParamId = -1;
    int32_t mController = -1;
    int32_t mChannel = -1;
    uint32_t mRelative = 0;

    MidiAssignmentChange() = default;
    MidiAssignmentChange(int paramId, int cc, int channel, bool relative)
        : mParamId(paramId), mController(cc), mChannel(channel), mRelative(relative ? 1u : 0u)
    {
    }

    // The record's 16 bytes, as they travel.
    void ToBytes(uint8_t (&bytes)[kSize]) const;
    // Reads a record from exactly kSize bytes. False, with `change` untouched, for a null
    // pointer or any other size: nothing is read beyond `size`.
    static bool FromBytes(const void* data, std::size_t size, MidiAssignmentChange& change);
};
static_assert(sizeof(MidiAssignmentChange) == MidiAssignmentChange::kSize, "16-byte record");
static_assert(offsetof(MidiAssignmentChange, mController) == 4, "record layout");
static_assert(offsetof(MidiAssignmentChange, mChannel) == 8, "record layout");
static_assert(offsetof(MidiAssignmentChange, mRelative) == 12, "record layout");
static_assert(std::is_trivially_copyable_v<MidiAssignmentChange>, "record is copied bytewise");

}  // namespace JuceMeridaneLib
}  // namespace Meridane
