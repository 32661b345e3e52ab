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
    std::memcpy(mValue, inOther.mValue, sizeof(mValue));
    mData = std::move(inOther.mData);
    mDataByteSize = inOther.mDataByteSize;
    mType = inOther.mType;
    // The source is left as a new value.
    std::memset(inOther.mValue, 0, sizeof(inOther.mValue));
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
    float value;
    std::memcpy(&value, mValue, sizeof(value));
    return value;
}

void ParamValue::SetFloat(float inValue)
{
    ReleaseBlock();
    mType = kType_Float;
    mDataByteSize = sizeof(float);
    std::memcpy(mValue, &inValue, sizeof(inValue));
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
    std::memset(mValue, 0, sizeof(float));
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
        ReleaseBlock();
        std::memcpy(mValue, inData, sizeof(float));
        mDataByteSize = sizeof(float);
        mType = kType_Float;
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

void ParamValue::ReleaseBlock()
{
    mData.reset();
}

}  // namespace WrapperLib
}  // namespace Meridane
