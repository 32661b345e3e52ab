#pragma once
// InternalParamValues: the processor's store of the current values of one engine slot's
// internal parameters (ids with bit 31 set), one ParamValue per internal descriptor of the
// slot's instrument, in descriptor order.
//
// Init and Clear run on the message thread while the slot is being loaded, when no block runs.
// GetValue and SetValue run on the message thread (values from the controller) and on the
// audio thread (values the engine reports): they neither allocate nor resize, since each data
// value's block is allocated once by Init and only overwritten afterwards. Only their error
// logs allocate. The store has no lock.

#include "wrapperlib/Params/ParamValue.h"

#include <cstdint>
#include <vector>

namespace Meridane {
namespace WrapperLib {

class InstrumentParamDesc;

class InternalParamValues
{
public:
    InternalParamValues() = default;
    ~InternalParamValues();
    InternalParamValues(const InternalParamValues&) = delete;
    InternalParamValues& operator=(const InternalParamValues&) = delete;

    // One value per internal descriptor, each a copy of the descriptor's default (data blocks
    // duplicated); marks the store initialised. Always true.
    bool Init(const InstrumentParamDesc& inInstrument);
    bool IsInitialized() const { return mIsInitialized; }

    // The entry of a slot-local internal id (bit 31 set, the internal index in the low bits),
    // or null: for an index beyond the store (silently) or for an id without bit 31 (with an
    // assertion log).
    ParamValue* GetValue(uint32_t inParamId);
    const ParamValue* GetValue(uint32_t inParamId) const;

    // Writes inDataByteSize bytes into the entry of a slot-local id through ParamValue::Set,
    // the entry keeping its own kind. An id without bit 31 is logged and taken by its low 31
    // bits; a write larger than the entry or without data is logged and then refused by
    // ParamValue::Set. An index beyond the store throws std::out_of_range.
    bool SetValue(uint32_t inParamId, int32_t inDataByteSize, const void* inData);

    // Not initialised and empty afterwards.
    void Clear();

    std::size_t GetSize() const { return mValues.size(); }

private:
    std::vector<ParamValue> mValues;
    bool mIsInitialized = false;
};

}  // namespace WrapperLib
}  // namespace Meridane
