#include "wrapperlib/Params/ParamValue.h"

#include "wrapperlib/Log/LocatedLog.h"

#include <cstring>
#include <string>
#include <utility>

namespace Meridane {
namespace WrapperLib {

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// The inline float is read on one thread while another stores it (the processor's values: the
// audio thread's MIDI handling reads what a state or the controller writes): it is loaded and
// stored whole, as a relaxed atomic access.
float LoadInline(const unsigned char* inValue)
{
    float value = 0.0f;
    __atomic_load(reinterpret_cast<const float*>(inValue), &value, __ATOMIC_RELAXED);
    return value;
}

void StoreInline(unsigned char* outValue, float inValue)
{
    __atomic_store(reinterpret_cast<float*>(outValue), &inValue, __ATOMIC_RELAXED);
}

}  // namespace

ParamValue::ParamValue() = default;

ParamValue::ParamValue(const ParamValue& inOther) : ParamValue()
{
    *this = inOther;
}

ParamValue::ParamValue(ParamValue&& inOther) noexcept
{
    *this = std::move(inOther);
}

ParamValue::~ParamValue() = default;

ParamValue& ParamValue::operator=(const ParamValue& inOther)
{
    if (this == &inOther)
        return *this;
    if (inOther.mType == kType_Float)
        SetFloat(inOther.GetFloat());
    else
        SetData(inOther.mData.get(), static_cast<int32_t>(inOther.mDataByteSize));
    return *this;
}

ParamValue& ParamValue::operator=(ParamValue&& inOther) noexcept
{
    if (this == &inOther)
        return *this;
    StoreInline(mValue, LoadInline(inOther.mValue));
    mData = std::move(inOther.mData);
    mDataByteSize = inOther.mDataByteSize;
    mType = inOther.mType;
    // The source is left as a new value.
    StoreInline(inOther.mValue, 0.0f);
    inOther.mDataByteSize = 4;
    inOther.mType = kType_Float;
    return *this;
}

bool ParamValue::operator==(const ParamValue& inOther) const
{
    if (mType != inOther.mType)
        return false;
    if (mType == kType_Float)
        return GetFloat() == inOther.GetFloat();
    return mDataByteSize == inOther.mDataByteSize &&
           (mDataByteSize == 0 ||
            std::memcmp(mData.get(), inOther.mData.get(), mDataByteSize) == 0);
}

float ParamValue::GetFloat() const
{
    if (mType != kType_Float)
    {
        MERIDANE_LOG_ASSERT(false, kLogInternal, "type is wrong");
        return 0.0f;
    }
    return LoadInline(mValue);
}

void ParamValue::SetFloat(float inValue)
{
    BecomeFloat();
    StoreInline(mValue, inValue);
}

void ParamValue::BecomeFloat()
{
    // A float value that stays one keeps its kind and size untouched: only its float changes,
    // so a reader on another thread sees nothing but that float move.
    if (mType == kType_Float && mData == nullptr && mDataByteSize == sizeof(float))
        return;
    ReleaseBlock();
    mType = kType_Float;
    mDataByteSize = sizeof(float);
}

void ParamValue::SetData(const void* inData, int32_t inSize)
{
    if (inSize < 0)
    {
        Log().Log(kLogInternal, CLog::kError, "param value : negative data size ", inSize);
        return;
    }
    // Built before the old block is released, so that a copy from our own block stays valid.
    std::unique_ptr<unsigned char[]> block(new unsigned char[static_cast<std::size_t>(inSize)]());
    if (inData != nullptr && inSize > 0)
        std::memcpy(block.get(), inData, static_cast<std::size_t>(inSize));
    mData = std::move(block);
    mDataByteSize = static_cast<uint64_t>(inSize);
    mType = kType_Data;
    StoreInline(mValue, 0.0f);
}

void ParamValue::GetData(const void*& outData, int32_t& outSize) const
{
    if (mType == kType_Float)
    {
        outData = mValue;
        outSize = sizeof(float);
    }
    else
    {
        outData = mData.get();
        outSize = static_cast<int32_t>(mDataByteSize);
    }
}

bool ParamValue::Set(const void* inData, int inType, std::size_t inDataSize)
{
    if (inData == nullptr)
        return false;

    if (inType == kType_Float)
    {
        if (inDataSize != sizeof(float))
        {
            Log().Log(kLogInternal, CLog::kError, "datasize should be 4");
            return false;
        }
        float value = 0.0f;
        std::memcpy(&value, inData, sizeof(value));
        SetFloat(value);
        return true;
    }

    if (inType == kType_Data)
    {
        if (!mData)
        {
            Log().Log(kLogInternal, CLog::kError,
                      "param value : data copied but buffer not initialized ");
            return false;
        }
        if (inDataSize > mDataByteSize)
        {
            Log().Log(kLogInternal, CLog::kError,
                      "param value : data copied is bigger than the buffer size ",
                      MERIDANE_WATCH(mDataByteSize), MERIDANE_WATCH(inDataSize));
            return false;
        }
        std::memset(mData.get(), 0, mDataByteSize);
        std::memcpy(mData.get(), inData, inDataSize);
        mType = kType_Data;
        return true;
    }

    Log().Log(kLogInternal, CLog::kError, MERIDANE_WATCH(mType));
    return false;
}

float LoadFloatBytes(const void* inData)
{
    return LoadInline(static_cast<const unsigned char*>(inData));
}

void ParamValue::ReleaseBlock()
{
    mData.reset();
}

}  // namespace WrapperLib
}  // namespace Meridane
