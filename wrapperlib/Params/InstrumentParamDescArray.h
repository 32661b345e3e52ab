#pragma once
// InstrumentParamDescArray: the process-wide list of InstrumentParamDesc, indexed by
// instrument id. Index 0 is the plug-in's own instrument; further indexes hold instruments
// that a preset loads into an extra engine slot. Shared by every proxy (processor and
// controller of every plug-in instance).
//
// Entries are only appended (Grow) and never move or disappear before the array is destroyed;
// an entry that nobody loaded stays an empty InstrumentParamDesc. The contents loader grows and
// fills entries under the file loader's lock while the audio thread may read other entries
// without a lock, so the storage has a fixed capacity (the rows of the instrument table) and
// the entry count is atomic: growing never moves anything a reader can see.

#include "basictools/CSingleton.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Meridane {
namespace WrapperLib {

// Reached through CSingleton<InstrumentParamDescArray>::GetInstance(), which creates it empty.
class InstrumentParamDescArray : public CSingleton<InstrumentParamDescArray>
{
public:
    // The instrument table has this many rows; instrument ids are below it.
    static constexpr uint32_t kMaxInstruments = 20;

    ~InstrumentParamDescArray() override = default;

    // Appends empty entries until the array holds inCount of them; never shrinks. A count
    // beyond kMaxInstruments is logged and the array grows to kMaxInstruments only.
    void Grow(uint32_t inCount);
    uint32_t GetSize() const { return mSize.load(std::memory_order_acquire); }

    // The entry; throws std::out_of_range "invalid vector<T> subscript" beyond the end.
    InstrumentParamDesc& At(uint32_t inIndex);
    const InstrumentParamDesc& At(uint32_t inIndex) const;

    // The entry of an instrument placed in an extra slot: null for index 0 (the plug-in's own
    // instrument, never in an extra slot) and beyond the end.
    InstrumentParamDesc* GetInstrumentParamDesc(uint32_t inIndex);

private:
    friend class CSingleton<InstrumentParamDescArray>;
    InstrumentParamDescArray() = default;

    std::array<std::unique_ptr<InstrumentParamDesc>, kMaxInstruments> mEntries;
    std::atomic<uint32_t> mSize{0};
};

}  // namespace WrapperLib
}  // namespace Meridane
