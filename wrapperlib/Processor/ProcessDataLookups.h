#pragma once
// Lookups of the parameter model for the block road: the same answers as the
// InstrumentParamDescProxy lookups, but without their failure logs and exceptions, so the
// audio thread may ask for ids that a host or an engine made up. Internal to the process data
// exchange. Any thread; no lock, no allocation.

#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParameterDescriptor.h"

#include <cstdint>

namespace Meridane {
namespace WrapperLib {
namespace ProcessDataLookups {

// The instrument of a slot; null for an empty slot or one beyond the proxy.
inline const InstrumentParamDesc* FindInstrument(const InstrumentParamDescProxy& inProxy,
                                                 uint32_t inSlot)
{
    const int32_t index = inProxy.GetDescriptorIndexForSlot(inSlot);
    if (index < 0)
        return nullptr;
    InstrumentParamDescArray& array = *CSingleton<InstrumentParamDescArray>::GetInstance();
    if (static_cast<uint32_t>(index) >= array.GetSize())
        return nullptr;
    return &array.At(static_cast<uint32_t>(index));
}

// The descriptor of a slot-qualified id; null when the id names no described parameter.
inline const ParameterDescriptor* FindDescriptor(const InstrumentParamDescProxy& inProxy,
                                                 uint32_t inParamId)
{
    const SlotParamId parts = SplitSlotParamId(inParamId);
    const InstrumentParamDesc* instrument = FindInstrument(inProxy, parts.slot);
    if (instrument == nullptr)
        return nullptr;
    const uint32_t count =
        parts.isInternal ? instrument->GetNbInternalParams() : instrument->GetNbVstParams();
    if (parts.position >= count)
        return nullptr;
    const ParameterDescriptor& descriptor = instrument->GetDescriptor(
        parts.isInternal ? (parts.position | kInternalParamIdFlag) : parts.position);
    return descriptor.mName.empty() ? nullptr : &descriptor;
}

// The plug-in id of the slot's parameter bound to an engine id; false when none is.
inline bool FindParamIdFromEngineId(const InstrumentParamDescProxy& inProxy, uint32_t inSlot,
                                    int32_t inEngineId, uint32_t& outParamId)
{
    const InstrumentParamDesc* instrument = FindInstrument(inProxy, inSlot);
    uint32_t descriptorIndex = 0;
    if (instrument == nullptr || inEngineId < 0 ||
        !instrument->GetParamIdFromEngineId(static_cast<uint32_t>(inEngineId), descriptorIndex))
        return false;
    const bool isInternal = InternalParamIds::IsInternalParam(descriptorIndex);
    outParamId = ComposeSlotParamId(inSlot, descriptorIndex & ~kInternalParamIdFlag, isInternal);
    return true;
}

}  // namespace ProcessDataLookups
}  // namespace WrapperLib
}  // namespace Meridane
