#include "wrapperlib/Shared/IParametersModifier.h"

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <cstring>
#include <stdexcept>

namespace Meridane {
namespace WrapperLib {

namespace {

// UTF-16 (zero-terminated, at most inCapacity units) to UTF-8; an unpaired surrogate throws
// std::range_error.
std::string Utf16ToUtf8(const Steinberg::char16* inText, std::size_t inCapacity)
{
    std::string result;
    for (std::size_t i = 0; i < inCapacity && inText[i] != 0; ++i)
    {
        uint32_t code = static_cast<uint16_t>(inText[i]);
        if (code >= 0xD800 && code <= 0xDBFF)
        {
            const uint32_t low = i + 1 < inCapacity ? static_cast<uint16_t>(inText[i + 1]) : 0;
            if (low < 0xDC00 || low > 0xDFFF)
                throw std::range_error("invalid UTF-16 text");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++i;
        }
        else if (code >= 0xDC00 && code <= 0xDFFF)
        {
            throw std::range_error("invalid UTF-16 text");
        }
        if (code < 0x80)
        {
            result += static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            result += static_cast<char>(0xC0 | (code >> 6));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            result += static_cast<char>(0xE0 | (code >> 12));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            result += static_cast<char>(0xF0 | (code >> 18));
            result += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            result += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            result += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return result;
}

}  // namespace

IParametersModifier::IParametersModifier(uint32_t inNbSlots)
    : mNbSlots(inNbSlots)
    , mKnownInternalParamIds(new KnownIds[inNbSlots])
    , mParamDescProxy(inNbSlots)
{
    for (uint32_t slot = 0; slot < mNbSlots; ++slot)
        for (std::atomic<int32_t>& id : mKnownInternalParamIds[slot])
            id.store(-1, std::memory_order_relaxed);
}

IParametersModifier::~IParametersModifier() = default;

const ParameterDescriptor& IParametersModifier::GetParameterDescriptor(int32_t inId) const
{
    return mParamDescProxy.GetParameterDescriptor(static_cast<uint32_t>(inId));
}

InstrumentParamDesc& IParametersModifier::GetInstrumentParamDesc(uint32_t inSlot)
{
    return mParamDescProxy.GetInstrumentParamDesc(inSlot);
}

const InstrumentParamDesc& IParametersModifier::GetInstrumentParamDesc(uint32_t inSlot) const
{
    return mParamDescProxy.GetInstrumentParamDesc(inSlot);
}

bool IParametersModifier::GetKnownInternalParamId(uint32_t inKey, int32_t& outId,
                                                  uint32_t inSlot) const
{
    if (inSlot >= mNbSlots || inKey >= kNbKnownInternalParams)
        return false;
    outId = mKnownInternalParamIds[inSlot][inKey].load(std::memory_order_relaxed);
    return outId != -1;
}

void IParametersModifier::BuildKnownInternalParamIds(uint32_t inSlot)
{
    if (inSlot >= mNbSlots)
        return;
    KnownIds& ids = mKnownInternalParamIds[inSlot];
    const bool used = mParamDescProxy.IsSlotUsed(inSlot);
    for (std::size_t key = 0; key < kNbKnownInternalParams; ++key)
    {
        int32_t id = -1;
        uint32_t paramId = 0;
        uint32_t slotOfId = 0;
        if (used && mParamDescProxy.GetParamIdByName(inSlot, kKnownInternalParamNames[key], paramId)
            && mParamDescProxy.GetSlotIdFromParamId(paramId, slotOfId) && slotOfId == inSlot)
            id = static_cast<int32_t>(paramId);
        ids[key].store(id, std::memory_order_relaxed);
    }
}

float IParametersModifier::GetParamFloatValue(int32_t inId)
{
    if (inId >= 0)
        return GetVstParameterValue(inId);
    int32_t size = 0;
    const void* data = nullptr;
    GetInternalValue(inId, size, data);
    if (data == nullptr || size != 4)
        return -1.0f;
    float value = 0.0f;
    std::memcpy(&value, data, sizeof(value));
    return value;
}

float IParametersModifier::StateSyncToFloat(int32_t inStep)
{
    switch (inStep)
    {
    case 1: return 0.1f;
    case 2: return 0.2f;
    case 3: return 0.3f;
    case 4: return 0.4f;
    case 5: return 1.0f;
    default: return 0.0f;
    }
}

std::string IParametersModifier::GetHostApplicationName(Steinberg::FUnknown* inContext)
{
    if (inContext == nullptr)
        return {};
    Steinberg::Vst::IHostApplication* host = nullptr;
    if (inContext->queryInterface(Steinberg::Vst::IHostApplication::iid,
                                  reinterpret_cast<void**>(&host))
            != Steinberg::kResultOk
        || host == nullptr)
        return {};
    Steinberg::Vst::String128 name = {};
    std::string result;
    try
    {
        if (host->getName(name) == Steinberg::kResultOk)
            result = Utf16ToUtf8(name, 128);
    }
    catch (...)
    {
        host->release();
        throw;
    }
    host->release();
    return result;
}

}  // namespace WrapperLib
}  // namespace Meridane
