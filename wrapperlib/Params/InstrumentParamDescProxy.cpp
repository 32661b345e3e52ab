/*
 * Translates between parameter ids that carry a slot and the descriptors of the instrument placed
 * in that slot. mSlotToDescriptorsIndex gives each slot an index into the shared
 * InstrumentParamDescArray, negative for an empty slot. Queries that need an instrument go through
 * LookupInstrument, and each caller turns a failure into its own result: an empty descriptor,
 * false, an error number or an exception. Ids are split into slot, position and kind, and
 * IsOutOfRange checks these parts before they are used. The slot entries are atomic, so one thread
 * can place an instrument while another looks it up.
 */
#include "wrapperlib/Params/InstrumentParamDescProxy.h"

#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/SlotParamNames.h"

#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// The first call creates the array, still without entries; the constructor below sees to entry 0.
InstrumentParamDescArray& Array()
{
    return *CSingleton<InstrumentParamDescArray>::GetInstance();
}

// The slot lookup's failures are reported in the name of the public lookup.
LogLocation SlotLookupLocation(int inLine)
{
    return LogLocation{__FILE__, inLine,
                       "Meridane::WrapperLib::InstrumentParamDescProxy::GetInstrumentParamDesc"};
}

}  // namespace

InstrumentParamDescProxy::InstrumentParamDescProxy(uint32_t inNbSlots)
    : mSlotToDescriptorsIndex(inNbSlots)
{
    // Index 0 is a real instrument, so emptiness needs its own mark, -1. Relaxed order is enough,
    // as no other thread knows this object yet.
    for (std::atomic<int32_t>& index : mSlotToDescriptorsIndex)
        index.store(-1, std::memory_order_relaxed);
    // Slot 0 gets the plug-in's own instrument. With no slots at all the call could only log an
    // error.
    if (inNbSlots > 0)
        SetInstrumentIndexForSlot(0, 0);
    InstrumentParamDescArray& array = Array();
    // Slot 0 points at entry 0, so that entry has to exist, even if it holds no descriptors until
    // the contents are loaded.
    if (array.GetSize() == 0)
        array.Grow(1);
}

// The array index is not checked here. A negative one empties the slot; one beyond the array is
// stored and shows up later as kIndexOutOfRange in LookupInstrument.
bool InstrumentParamDescProxy::SetInstrumentIndexForSlot(uint32_t inSlotId, int32_t inArrayIndex)
{
    if (inSlotId >= mSlotToDescriptorsIndex.size())
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "out of range slot id ",
                             MERIDANE_WATCH(inSlotId),
                             MERIDANE_WATCH(mSlotToDescriptorsIndex.size()));
        return false;
    }
    // Release pairs with the acquire loads of this index: a thread that reads the new value also
    // sees what this thread wrote to the instrument before placing it.
    mSlotToDescriptorsIndex[inSlotId].store(inArrayIndex, std::memory_order_release);
    return true;
}

int32_t InstrumentParamDescProxy::GetDescriptorIndexForSlot(uint32_t inSlotId) const
{
    // An unknown slot gives the same -1 as an empty one, without a log entry, so IsSlotUsed can be
    // asked about any number.
    if (inSlotId >= mSlotToDescriptorsIndex.size())
        return -1;
    return mSlotToDescriptorsIndex[inSlotId].load(std::memory_order_acquire);
}

bool InstrumentParamDescProxy::IsSlotUsed(uint32_t inSlotId) const
{
    return GetDescriptorIndexForSlot(inSlotId) >= 0;
}

// Resolves a slot in three steps: the slot exists, its index is not negative, the array has that
// entry. The result names the step that failed. outInstrument is non-null only with kFound, so a
// caller may test the pointer instead of the result.
InstrumentParamDescProxy::SlotLookup InstrumentParamDescProxy::LookupInstrument(
    uint32_t inSlotId, bool inLog, InstrumentParamDesc*& outInstrument) const
{
    outInstrument = nullptr;
    if (inSlotId >= mSlotToDescriptorsIndex.size())
    {
        if (inLog)
            Log().Log(kLogParameters, CLog::kError, SlotLookupLocation(__LINE__),
                      "out of range slot id ", MERIDANE_WATCH(inSlotId),
                      MERIDANE_WATCH(mSlotToDescriptorsIndex.size()));
        return SlotLookup::kSlotOutOfRange;
    }
    // Read once into a local, so the checks and the final access use the same index even if
    // another thread changes the slot meanwhile.
    const int32_t index = mSlotToDescriptorsIndex[inSlotId].load(std::memory_order_acquire);
    // This test has to come before the cast to unsigned below: -1 would turn into 4294967295 and
    // be reported as a missing instrument instead of an empty slot.
    if (index < 0)
    {
        if (inLog)
            Log().Log(kLogParameters, CLog::kError, SlotLookupLocation(__LINE__), "slot ", inSlotId,
                      " is not mapped to an InstrumentParamDesc");
        return SlotLookup::kEmptySlot;
    }
    InstrumentParamDescArray& array = Array();
    if (static_cast<uint32_t>(index) >= array.GetSize())
    {
        if (inLog)
            Log().Log(kLogParameters, CLog::kError, SlotLookupLocation(__LINE__), "slot ", inSlotId,
                      " is mapped to the missing instrument ", index);
        return SlotLookup::kIndexOutOfRange;
    }
    // At cannot throw here: the index was just compared with the size, and the array never
    // shrinks.
    outInstrument = &array.At(static_cast<uint32_t>(index));
    return SlotLookup::kFound;
}

// For callers that need a reference and have no failure value to return. The lookup has already
// logged the cause when this throws.
InstrumentParamDesc& InstrumentParamDescProxy::InstrumentOrThrow(uint32_t inSlotId) const
{
    InstrumentParamDesc* instrument = nullptr;
    switch (LookupInstrument(inSlotId, true, instrument))
    {
    case SlotLookup::kFound:
        return *instrument;
    case SlotLookup::kSlotOutOfRange:
        throw std::out_of_range("out of range slot id");
    case SlotLookup::kEmptySlot:
        throw std::out_of_range("empty slot");
    case SlotLookup::kIndexOutOfRange:
        break;
    }
    // Reached for kIndexOutOfRange; the text matches the one InstrumentParamDescArray::At throws.
    throw std::out_of_range("invalid vector<T> subscript");
}

InstrumentParamDesc& InstrumentParamDescProxy::GetInstrumentParamDesc(uint32_t inSlotId)
{
    return InstrumentOrThrow(inSlotId);
}

const InstrumentParamDesc& InstrumentParamDescProxy::GetInstrumentParamDesc(uint32_t inSlotId) const
{
    return InstrumentOrThrow(inSlotId);
}

// Also true when the slot is unknown, empty or mapped to a missing instrument, so false means that
// both the slot and the position can be used. Positions are counted per list: with 10 VST
// parameters, VST position 9 is the last good one, whatever the internal count.
bool InstrumentParamDescProxy::IsOutOfRange(uint32_t inSlotId, uint32_t inSlotParamIdx,
                                            bool inIsVst) const
{
    InstrumentParamDesc* instrument = nullptr;
    if (LookupInstrument(inSlotId, true, instrument) != SlotLookup::kFound)
        return true;
    if (inIsVst && inSlotParamIdx >= instrument->GetNbVstParams())
    {
        Log().Log(kLogParameters, CLog::kError,
                  "InstrumentParamDescProxy: out of range vst param index ",
                  MERIDANE_WATCH(inSlotParamIdx), MERIDANE_WATCH(inSlotId));
        return true;
    }
    if (!inIsVst && inSlotParamIdx >= instrument->GetNbInternalParams())
    {
        Log().Log(kLogParameters, CLog::kError,
                  "InstrumentParamDescProxy: out of range internal param index ",
                  MERIDANE_WATCH(inSlotParamIdx), MERIDANE_WATCH(inSlotId));
        return true;
    }
    return false;
}

bool InstrumentParamDescProxy::MakeParamId(uint32_t inSlotId, uint32_t inSlotParamIdx, bool inIsVst,
                                           uint32_t& outParamId) const
{
    // On failure outParamId keeps the caller's value.
    if (IsOutOfRange(inSlotId, inSlotParamIdx, inIsVst))
        return false;
    outParamId = ComposeSlotParamId(inSlotId, inSlotParamIdx, !inIsVst);
    return true;
}

bool InstrumentParamDescProxy::SplitParamId(uint32_t inParamId, uint32_t& outSlotParamIdx,
                                            uint32_t& outSlotId) const
{
    const SlotParamId parts = SplitSlotParamId(inParamId);
    // Both parts are written before the check, so they are set even when the result is false.
    outSlotParamIdx = parts.position;
    outSlotId = parts.slot;
    return !IsOutOfRange(parts.slot, parts.position, !parts.isInternal);
}

// Checks only that the slot number exists. An empty slot passes, and the position within the slot
// is not looked at; use SplitParamId when these matter.
bool InstrumentParamDescProxy::GetSlotIdFromParamId(uint32_t inParamId, uint32_t& outSlotId) const
{
    outSlotId = SplitSlotParamId(inParamId).slot;
    if (outSlotId >= mSlotToDescriptorsIndex.size())
    {
        MERIDANE_LOG_LOCATED(kLogInternal, CLog::kError, "out of range slot id ",
                             MERIDANE_WATCH(outSlotId),
                             MERIDANE_WATCH(mSlotToDescriptorsIndex.size()));
        return false;
    }
    return true;
}

const ParameterDescriptor& InstrumentParamDescProxy::GetParameterDescriptor(
    uint32_t inParamId) const
{
    const SlotParamId parts = SplitSlotParamId(inParamId);
    // The slot is looked up here and again in GetDescriptorInSlot. If it is emptied in between,
    // the second lookup also ends in an empty descriptor.
    if (IsOutOfRange(parts.slot, parts.position, !parts.isInternal))
        return mEmptyDescriptor;
    // The split returns the kind separately from the position, so the flag is put back to form a
    // descriptor index.
    return GetDescriptorInSlot(parts.slot, parts.isInternal
                                               ? (parts.position | kInternalParamIdFlag)
                                               : parts.position);
}

// Takes an index in the instrument's own form, not a parameter id. A bad index yields the
// instrument's empty descriptor and a bad slot this proxy's, so the address does not tell whether
// a lookup failed.
const ParameterDescriptor& InstrumentParamDescProxy::GetDescriptorInSlot(
    uint32_t inSlotId, uint32_t inDescriptorIndex) const
{
    InstrumentParamDesc* instrument = nullptr;
    if (LookupInstrument(inSlotId, true, instrument) != SlotLookup::kFound)
        return mEmptyDescriptor;
    return instrument->GetDescriptor(inDescriptorIndex);
}

uint32_t InstrumentParamDescProxy::GetNbVstParams(uint32_t inSlotId) const
{
    InstrumentParamDesc* instrument = nullptr;
    // Asked without logging, since an empty slot simply has 0 parameters. The result can be
    // ignored because the pointer stays null on failure.
    LookupInstrument(inSlotId, false, instrument);
    return instrument ? instrument->GetNbVstParams() : 0;
}

uint32_t InstrumentParamDescProxy::GetNbInternalParams(uint32_t inSlotId) const
{
    InstrumentParamDesc* instrument = nullptr;
    LookupInstrument(inSlotId, false, instrument);
    return instrument ? instrument->GetNbInternalParams() : 0;
}

int32_t InstrumentParamDescProxy::GetFirstMIDICCHelperVstIndex(uint32_t inSlotId) const
{
    InstrumentParamDesc* instrument = nullptr;
    if (LookupInstrument(inSlotId, true, instrument) != SlotLookup::kFound)
        return -1;
    // If the instrument has no helpers and its assertion returns, kNoMidiCCHelper (0xFFFFFFFF)
    // converts to -1, the same answer as for a slot without an instrument.
    return static_cast<int32_t>(instrument->GetFirstMIDICCHelperVstIndex());
}

// A bad slot is logged, while an unknown name just gives false. The result is a descriptor index;
// GetParamIdByName adds the slot to it.
bool InstrumentParamDescProxy::GetParamIndexByName(uint32_t inSlotId, const std::string& inName,
                                                   uint32_t& outDescriptorIndex) const
{
    InstrumentParamDesc* instrument = nullptr;
    if (LookupInstrument(inSlotId, true, instrument) != SlotLookup::kFound)
        return false;
    return instrument->GetParamIndexByName(inName, outDescriptorIndex);
}

bool InstrumentParamDescProxy::GetParamIdByName(uint32_t inSlotId, const std::string& inName,
                                                uint32_t& outParamId) const
{
    uint32_t descriptorIndex = 0;
    if (!GetParamIndexByName(inSlotId, inName, descriptorIndex))
        return false;
    // Slot 0 adds nothing, so there the parameter id equals the descriptor index. An internal
    // index brings its flag along in the sum.
    outParamId = descriptorIndex + inSlotId * kSlotParamIdStride;
    return true;
}

bool InstrumentParamDescProxy::GetParamIdFromEngineId(uint32_t inSlotId, uint32_t inEngineParamId,
                                                      uint32_t& outParamId) const
{
    InstrumentParamDesc* instrument = nullptr;
    if (LookupInstrument(inSlotId, true, instrument) != SlotLookup::kFound)
        return false;
    uint32_t descriptorIndex = 0;
    if (!instrument->GetParamIdFromEngineId(inEngineParamId, descriptorIndex))
        return false;
    // The index is split so that MakeParamId can check the position against the right list:
    // 0x80000002 becomes position 2 of the internal list.
    const bool isInternal = InternalParamIds::IsInternalParam(descriptorIndex);
    const uint32_t position = descriptorIndex & ~kInternalParamIdFlag;
    return MakeParamId(inSlotId, position, !isInternal, outParamId);
}

int32_t InstrumentParamDescProxy::GetVstReservedParam(uint32_t inSlotId, int32_t inController,
                                                      uint32_t& outVstPosition) const
{
    InstrumentParamDesc* instrument = nullptr;
    // The same number as for an unmapped controller, so callers handle both cases alike. On
    // success the output is a position within the slot, not a parameter id.
    if (LookupInstrument(inSlotId, true, instrument) != SlotLookup::kFound)
        return 1;
    return instrument->GetVstReservedParam(inController, outVstPosition);
}

bool InstrumentParamDescProxy::SetDescriptorPlugInsBinding(uint32_t inParamId,
                                                           int32_t inEngineParamId)
{
    const SlotParamId parts = SplitSlotParamId(inParamId);
    if (IsOutOfRange(parts.slot, parts.position, !parts.isInternal))
        return false;
    // After the check above this throws only if the slot changed in between. The binding goes into
    // the shared description, so it holds for every proxy that has this instrument in a slot.
    InstrumentParamDesc& instrument = InstrumentOrThrow(parts.slot);
    return instrument.SetDescriptorPlugInsBinding(parts.isInternal
                                                      ? (parts.position | kInternalParamIdFlag)
                                                      : parts.position,
                                                  inEngineParamId);
}

bool InstrumentParamDescProxy::GetParamIdFromSlotParamName(const std::string& inText,
                                                           uint32_t& outParamId) const
{
    uint32_t slot = 0;
    std::string name;
    // The slot taken from the text decides which instrument's names are searched, so the same name
    // can lead to different ids in different slots.
    SplitSlotParamName(inText, slot, name);
    return GetParamIdByName(slot, name, outParamId);
}

}  // namespace WrapperLib
}  // namespace Meridane
