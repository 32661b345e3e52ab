/*
 * Keeps one value per internal parameter in a vector indexed by the id without bit 31. Init sizes
 * the vector and fills it from the descriptors' defaults; until it has run, GetValue finds nothing
 * and SetValue throws. Both then work in place on those entries, and Clear empties the vector.
 */
#include "wrapperlib/Params/InternalParamValues.h"

#include "wrapperlib/Log/LocatedLog.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/ParamIds.h"

namespace Meridane {
namespace WrapperLib {

InternalParamValues::~InternalParamValues()
{
    Clear();
}

bool InternalParamValues::Init(const InstrumentParamDesc& inInstrument)
{
    const uint32_t count = inInstrument.GetNbInternalParams();
    mValues.resize(count);
    // Descriptors of internal parameters are addressed with bit 31 set: i = 2 reads descriptor
    // 0x80000002.
    for (uint32_t i = 0; i < count; ++i)
        mValues[i] = inInstrument.GetDescriptor(i | kInternalParamIdFlag).mData;
    mIsInitialized = true;
    return true;
}

ParamValue* InternalParamValues::GetValue(uint32_t inParamId)
{
    if (!InternalParamIds::IsInternalParam(inParamId))
    {
        MERIDANE_LOG_ASSERT(InternalParamIds::IsInternalParam(inParamId), kLogParameters,
                            "not internal param id");
        return nullptr;
    }
    // Id 0x80000003 gives index 3.
    const uint32_t index = inParamId & ~kInternalParamIdFlag;
    return index < mValues.size() ? &mValues[index] : nullptr;
}

const ParamValue* InternalParamValues::GetValue(uint32_t inParamId) const
{
    // The cast only shares the lookup; the other overload changes nothing itself.
    return const_cast<InternalParamValues*>(this)->GetValue(inParamId);
}

bool InternalParamValues::SetValue(uint32_t inParamId, int32_t inDataByteSize, const void* inData)
{
    MERIDANE_LOG_ASSERT(InternalParamIds::IsInternalParam(inParamId), kLogParameters,
                        "not internal param id");
    // at() checks the index here, unlike GetValue, which answers null.
    ParamValue& value = mValues.at(inParamId & ~kInternalParamIdFlag);
    MERIDANE_LOG_ASSERT(static_cast<int>(value.GetDataSize()) >= inDataByteSize, kLogParameters,
                        "nbad size");
    MERIDANE_LOG_ASSERT(inData != nullptr, kLogParameters, "nbad size");
    return value.Set(inData, value.GetType(), static_cast<std::size_t>(inDataByteSize));
}

void InternalParamValues::Clear()
{
    mIsInitialized = false;
    mValues.clear();
}

}  // namespace WrapperLib
}  // namespace Meridane
