/*
 * Holds the instrument descriptions in a fixed table and publishes them through an atomic count:
 * Grow creates an entry before it raises the count, and the lookups check the count before they
 * touch the table.
 */
#include "wrapperlib/Params/InstrumentParamDescArray.h"

#include "wrapperlib/Log/LocatedLog.h"

#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

void InstrumentParamDescArray::Grow(uint32_t inCount)
{
    if (inCount > kMaxInstruments)
    {
        MERIDANE_LOG_LOCATED(kLogParameters, CLog::kError,
                             "instrument count beyond the instrument table ",
                             MERIDANE_WATCH(inCount), MERIDANE_WATCH(kMaxInstruments));
        inCount = kMaxInstruments;
    }
    uint32_t size = mSize.load(std::memory_order_relaxed);
    while (size < inCount)
    {
        // The entry must be in place before the release store below; a reader that loads the new
        // count with acquire then sees a finished object.
        mEntries[size] = std::make_unique<InstrumentParamDesc>();
        mSize.store(++size, std::memory_order_release);
    }
}

InstrumentParamDesc& InstrumentParamDescArray::At(uint32_t inIndex)
{
    if (inIndex >= GetSize())
        throw std::out_of_range("invalid vector<T> subscript");
    return *mEntries[inIndex];
}

const InstrumentParamDesc& InstrumentParamDescArray::At(uint32_t inIndex) const
{
    // The cast only shares the bounds check; the non-const overload modifies nothing.
    return const_cast<InstrumentParamDescArray*>(this)->At(inIndex);
}

InstrumentParamDesc* InstrumentParamDescArray::GetInstrumentParamDesc(uint32_t inIndex)
{
    if (inIndex == 0 || inIndex >= GetSize())
        return nullptr;
    return mEntries[inIndex].get();
}

}  // namespace WrapperLib
}  // namespace Meridane
