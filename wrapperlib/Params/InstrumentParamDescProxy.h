#pragma once
// InstrumentParamDescProxy: one per processor and one per controller. It maps each engine slot
// to an index of InstrumentParamDescArray (-1 for an empty slot) and turns slot-qualified
// parameter ids (ParamIds.h) and slot-qualified names (SlotParamNames.h) into descriptors.
//
// The proxy does not own the instruments: every proxy of the process shares the one array.
// Slot 0 always maps to array index 0. Slots are set on the message thread and read from the
// message and the audio thread; the slot table is sized at construction and its entries are
// atomic, so reading it never races with SetInstrumentIndexForSlot.
//
// Failed lookups log an error and return the proxy's empty descriptor (empty mName), false,
// 0 or -1; only GetInstrumentParamDesc throws (std::out_of_range) for a slot without an
// instrument. The other lookups test the slot without throwing, so they may run on the audio
// thread.

#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class InstrumentParamDescProxy
{
public:
    // All slots empty but slot 0, which maps to array index 0 (the array is grown to one entry
    // when it is empty).
    explicit InstrumentParamDescProxy(uint32_t inNbSlots);
    InstrumentParamDescProxy(const InstrumentParamDescProxy&) = delete;
    InstrumentParamDescProxy& operator=(const InstrumentParamDescProxy&) = delete;

    uint32_t GetNbSlots() const { return static_cast<uint32_t>(mSlotToDescriptorsIndex.size()); }

    // Stores the array index of a slot's instrument, -1 to empty it; false (logged) for a slot
    // beyond the table.
    bool SetInstrumentIndexForSlot(uint32_t inSlotId, int32_t inArrayIndex);
    // The stored index, -1 beyond the table.
    int32_t GetDescriptorIndexForSlot(uint32_t inSlotId) const;
    bool IsSlotUsed(uint32_t inSlotId) const;

    // The slot's instrument. Throws std::out_of_range, after an error log, for a slot beyond
    // the table ("out of range slot id"), an empty slot ("empty slot") or an index beyond the
    // array ("invalid vector<T> subscript").
    InstrumentParamDesc& GetInstrumentParamDesc(uint32_t inSlotId);
    const InstrumentParamDesc& GetInstrumentParamDesc(uint32_t inSlotId) const;

    // True when the slot has no instrument or the position is not below the count of the VST
    // (inIsVst) or internal list; logged.
    bool IsOutOfRange(uint32_t inSlotId, uint32_t inSlotParamIdx, bool inIsVst) const;

    // The slot-qualified id of a position; false when IsOutOfRange.
    bool MakeParamId(uint32_t inSlotId, uint32_t inSlotParamIdx, bool inIsVst,
                     uint32_t& outParamId) const;
    // Splits an id (both outputs always written); false when IsOutOfRange.
    bool SplitParamId(uint32_t inParamId, uint32_t& outSlotParamIdx, uint32_t& outSlotId) const;
    // Writes the slot of an id; false (logged) when the slot is beyond the table. Neither the
    // position nor the slot's use is tested.
    bool GetSlotIdFromParamId(uint32_t inParamId, uint32_t& outSlotId) const;

    // The descriptor of a slot-qualified id, or the empty descriptor.
    const ParameterDescriptor& GetParameterDescriptor(uint32_t inParamId) const;
    // The descriptor of a descriptor index in a slot, or the empty descriptor.
    const ParameterDescriptor& GetDescriptorInSlot(uint32_t inSlotId,
                                                   uint32_t inDescriptorIndex) const;

    // Counts of the slot's lists; 0, without a log, for a slot without an instrument.
    uint32_t GetNbVstParams(uint32_t inSlotId) const;
    uint32_t GetNbInternalParams(uint32_t inSlotId) const;

    // The instrument's first MIDI CC helper position; -1 for a slot without an instrument.
    // Without helpers the instrument's assertion applies (it may throw std::logic_error).
    int32_t GetFirstMIDICCHelperVstIndex(uint32_t inSlotId) const;

    bool GetParamIndexByName(uint32_t inSlotId, const std::string& inName,
                             uint32_t& outDescriptorIndex) const;
    // The descriptor index of the name + slot * 60000: an internal name gives an internal id.
    bool GetParamIdByName(uint32_t inSlotId, const std::string& inName, uint32_t& outParamId) const;
    // The slot-qualified id of the parameter bound to an engine id; false when none is.
    bool GetParamIdFromEngineId(uint32_t inSlotId, uint32_t inEngineParamId,
                                uint32_t& outParamId) const;
    // The instrument's reserved MIDI controller lookup; 1 for a slot without an instrument.
    int32_t GetVstReservedParam(uint32_t inSlotId, int32_t inController,
                                uint32_t& outVstPosition) const;
    // Binds the parameter of a slot-qualified id to an engine id; false when IsOutOfRange.
    bool SetDescriptorPlugInsBinding(uint32_t inParamId, int32_t inEngineParamId);

    // The id of a slot-qualified name ("_Slot2_Cutoff", or "Cutoff" for slot 0); see
    // SplitSlotParamName for the texts that count as qualified.
    bool GetParamIdFromSlotParamName(const std::string& inText, uint32_t& outParamId) const;

private:
    enum class SlotLookup
    {
        kFound,
        kSlotOutOfRange,
        kEmptySlot,
        kIndexOutOfRange
    };

    // Finds the slot's instrument without throwing; with inLog, failures are logged.
    SlotLookup LookupInstrument(uint32_t inSlotId, bool inLog,
                                InstrumentParamDesc*& outInstrument) const;
    // The instrument, or a std::out_of_range with the failure's text.
    InstrumentParamDesc& InstrumentOrThrow(uint32_t inSlotId) const;

    std::vector<std::atomic<int32_t>> mSlotToDescriptorsIndex;
    ParameterDescriptor mEmptyDescriptor;
};

}  // namespace WrapperLib
}  // namespace Meridane
