#pragma once
// Slot-qualified parameter ids.
//
// Inside one instrument a host (VST) parameter is known by its position in the VST list and an
// internal parameter by its position in the internal list with bit 31 set: the descriptor
// index. Across engine slots the id adds slot * 60000 (not 65536) to the position, bit 31
// still marking an internal parameter:
//   VST:      slot * 60000 + position
//   internal: (slot * 60000 + position) | 0x80000000
// Slot 0's ids therefore equal its descriptor indexes. Pure arithmetic, usable on any thread.

#include <cstdint>

namespace Meridane {
namespace WrapperLib {

// A slot-qualified parameter id (the VST3 SDK's ParamID is the same 32-bit type).
using ParamID = uint32_t;

constexpr uint32_t kSlotParamIdStride = 60000;
constexpr uint32_t kInternalParamIdFlag = 0x80000000u;

namespace InternalParamIds {

constexpr bool IsInternalParam(uint32_t inParamId)
{
    return (inParamId & kInternalParamIdFlag) != 0;
}

}  // namespace InternalParamIds

// The parts of a slot-qualified id.
struct SlotParamId
{
    uint32_t slot = 0;
    uint32_t position = 0;  // position in the VST or the internal list, without bit 31
    bool isInternal = false;
};

constexpr uint32_t ComposeSlotParamId(uint32_t inSlot, uint32_t inPosition, bool inIsInternal)
{
    const uint32_t raw = inSlot * kSlotParamIdStride + inPosition;
    return inIsInternal ? (raw | kInternalParamIdFlag) : raw;
}

constexpr SlotParamId SplitSlotParamId(uint32_t inParamId)
{
    const uint32_t raw = inParamId & ~kInternalParamIdFlag;
    SlotParamId parts;
    parts.slot = raw / kSlotParamIdStride;
    parts.position = raw % kSlotParamIdStride;
    parts.isInternal = InternalParamIds::IsInternalParam(inParamId);
    return parts;
}

}  // namespace WrapperLib
}  // namespace Meridane

namespace Meridane {
namespace WrapperLib {

// Ids of mandatory internal parameters of slot 0 (every contents description begins its
// internal group with them, in this order).
// "MIDI Channel": 17 items, every channel then channels 1 to 16.
constexpr uint32_t kMidiChannelParamId = ComposeSlotParamId(0, 3, true);
// "ParamIdMidiAssignmentChanged": a 16-byte assignment record from the controller.
constexpr uint32_t kMidiAssignmentChangedParamId = ComposeSlotParamId(0, 4, true);
// "CPU": the engines' load as a share of the block period.
constexpr uint32_t kCpuParamId = ComposeSlotParamId(0, 5, true);

}  // namespace WrapperLib
}  // namespace Meridane
