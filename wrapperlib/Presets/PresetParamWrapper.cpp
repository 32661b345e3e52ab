/*
 * Moves parameter values between the two maps of a PresetData and the parameter model behind an
 * IParametersModifier. A caller first chooses a filter, then asks GetParamIds for the ids of a
 * slot and hands them one by one to StoreParam or ApplyParam. Both of these build the map key with
 * GetPresetName and choose between float and data by the same test, so a value is looked for in
 * the map it was stored in. The filter and the sender code stay in the object from one call to the
 * next, so the filter has to be set before the ids are asked for.
 */
#include "wrapperlib/Presets/PresetParamWrapper.h"

#include "basictools/CSingleton.h"
#include "basictools/log/CLog.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/ParamSenders.h"
#include "wrapperlib/Params/SlotParamNames.h"
#include "wrapperlib/Presets/PresetManager.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Meridane {
namespace WrapperLib {

using JuceMeridaneLib::PresetData;

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// Slot 0 means slots 0, 1 and 2.
constexpr uint32_t kPresetSlots = 3;

uint32_t Unsigned(int inId)
{
    return static_cast<uint32_t>(inId);
}

}  // namespace

PresetParamWrapper::PresetParamWrapper(PresetManager& inOwner, IParametersModifier& inModifier)
    : IPresetParamWrapper(inOwner), mModifier(inModifier)
{
}

void PresetParamWrapper::ResetFilter()
{
    // Only the selection is emptied. mSender keeps its last code, and StoreParam and ApplyParam
    // still act on an id given to them, since neither looks at the filter.
    mFilter = 0;
}

void PresetParamWrapper::FilterStateParams()
{
    mFilter = kStateFilter;
    mSender = kSenderSavedState;
}

void PresetParamWrapper::FilterPresetParams()
{
    mFilter = kPresetFilter;
    mSender = kSenderPresetLoading;
}

void PresetParamWrapper::FilterPresetParamsForState()
{
    // Same selection and same sender code as a preset load: values applied after this call carry
    // kSenderPresetLoading, not kSenderSavedState.
    FilterPresetParams();
}

bool PresetParamWrapper::Selects(const ParameterDescriptor& inDescriptor) const
{
    // With a filter of 9, flags of 1 fail (1 & 9 is 1) and flags of 13 pass (13 & 9 is 9). The
    // zero test is needed because (flags & 0) == 0 would otherwise select everything.
    return mFilter != 0 && (inDescriptor.mFlags & mFilter) == mFilter;
}

std::vector<int> PresetParamWrapper::GetParamIds(int inSlot)
{
    std::vector<int> ids;
    if (mFilter == 0 || inSlot < 0)
        return ids;
    const InstrumentParamDescProxy& proxy = mModifier.GetParamDescProxy();
    const auto first = static_cast<uint32_t>(inSlot);
    // With two slots, inSlot 0 covers slots 0 and 1; inSlot 2 covers slot 2 alone. The loop's
    // second bound drops a slot the descriptors do not have, so a too large inSlot gives an empty
    // list.
    const uint32_t last = inSlot == 0 ? std::min(mModifier.GetNbSlots(), kPresetSlots) : first + 1;
    for (uint32_t slot = first; slot < last && slot < proxy.GetNbSlots(); ++slot)
    {
        if (!proxy.IsSlotUsed(slot))
            continue;
        // The values the engine reports back come after the slot's others: the engine may set
        // one of them itself from another (an oscillator's width from its wave), and a block may
        // take the values of a load in two parts, so the preset's own value has the last word.
        std::vector<int> reported;
        // The reported list is shared by both passes. With internal A (reported), internal B and
        // VST C, the slot's order is B, C, A.
        for (const bool internal : {true, false})
        {
            const uint32_t count =
                internal ? proxy.GetNbInternalParams(slot) : proxy.GetNbVstParams(slot);
            for (uint32_t i = 0; i < count; ++i)
            {
                const uint32_t id = ComposeSlotParamId(slot, i, internal);
                const ParameterDescriptor& descriptor = proxy.GetParameterDescriptor(id);
                if (Selects(descriptor))
                    (descriptor.mEngineListener ? reported : ids).push_back(static_cast<int>(id));
            }
        }
        // Appended slot by slot, so the reported values of slot 0 still come before everything of
        // slot 1.
        ids.insert(ids.end(), reported.begin(), reported.end());
    }
    return ids;
}

std::string PresetParamWrapper::GetParamName(int inId)
{
    return mModifier.GetParameterDescriptor(inId).mName;
}

int PresetParamWrapper::GetSingleId(int inId)
{
    return mModifier.GetParameterDescriptor(inId).mSingleId;
}

std::string PresetParamWrapper::GetPresetName(int inId) const
{
    uint32_t slot = 0;
    // StoreParam and ApplyParam take the empty name as the sign to skip the id.
    if (!mModifier.GetParamDescProxy().GetSlotIdFromParamId(Unsigned(inId), slot))
        return std::string();
    return BuildSlotParamName(static_cast<int32_t>(slot),
                              mModifier.GetParameterDescriptor(inId).mName);
}

void PresetParamWrapper::StoreParam(PresetData& ioPreset, int inId)
{
    const std::string name = GetPresetName(inId);
    if (name.empty())
        return;
    const ParameterDescriptor& descriptor = mModifier.GetParameterDescriptor(inId);
    if (!InternalParamIds::IsInternalParam(Unsigned(inId)))
    {
        ioPreset.values[name] = mModifier.GetVstParameterValue(inId);
        return;
    }
    int32_t size = 0;
    const void* data = nullptr;
    mModifier.GetInternalValue(inId, size, data);
    if (descriptor.mData.IsFloat())
    {
        float value = 0.0f;
        // A missing value or one of another size is stored as 0. The bytes are copied because a
        // void pointer promises no alignment for a float.
        if (data != nullptr && size == static_cast<int32_t>(sizeof(value)))
            std::memcpy(&value, data, sizeof(value));
        ioPreset.values[name] = value;
        return;
    }
    // The lookup creates the entry even when there is no data. An empty entry is not the same as a
    // missing one for ApplyData: the first gives zero bytes, the second the default.
    std::string& bytes = ioPreset.dataParams[name];
    if (data != nullptr && size > 0)
        bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    else
        bytes.clear();
}

void PresetParamWrapper::ApplyParam(const PresetData& inPreset, int inId)
{
    const std::string name = GetPresetName(inId);
    if (name.empty())
        return;
    const ParameterDescriptor& descriptor = mModifier.GetParameterDescriptor(inId);
    // Mirrors the choice made in StoreParam: a VST id goes to the float map whatever the type of
    // its default.
    if (InternalParamIds::IsInternalParam(Unsigned(inId)) && !descriptor.mData.IsFloat())
        ApplyData(inPreset, inId, descriptor, name);
    else
        ApplyFloat(inPreset, inId, descriptor, name);
}

void PresetParamWrapper::ApplyFloat(const PresetData& inPreset, int inId,
                                    const ParameterDescriptor& inDescriptor,
                                    const std::string& inName)
{
    const float fallback = inDescriptor.mData.IsFloat() ? inDescriptor.mData.GetFloat() : 0.0f;
    // The absent value serves only a missing entry. With a default of 0.5 and an absent value of
    // 0, a missing entry gives 0 but a stored NaN gives 0.5.
    float value = inDescriptor.mAbsentValue.value_or(fallback);
    const auto found = inPreset.values.find(inName);
    if (found != inPreset.values.end())
    {
        value = found->second;
        if (!std::isfinite(value))
        {
            Log().Log(kLogPreset, CLog::kWarning, "Value of ", inName,
                      " is not a number in preset ", inPreset.id.ToString(),
                      ": its default is applied");
            value = fallback;
        }
    }
    else if (inPreset.dataParams.count(inName) != 0)
    {
        Log().Log(kLogPreset, CLog::kNotice, "This preset [", inPreset.id.ToString(),
                  "] is deprecated. [Vst/Internal map has been changed to Float/Data]");
        return;
    }
    if (!InternalParamIds::IsInternalParam(Unsigned(inId)))
    {
        if (value < 0.0f || value > 1.0f)
        {
            Log().Log(kLogPreset, CLog::kWarning, "Value of ", inName,
                      " out of range in preset: ", value);
            value = std::clamp(value, 0.0f, 1.0f);
        }
        mModifier.SetVstValue(inId, value, mSender);
        return;
    }
    // Internal floats are not limited to 0..1: a stored 440 is passed on as 440, in the raw bytes
    // StoreParam reads back.
    mModifier.SetInternalValue(inId, static_cast<int32_t>(sizeof(value)), &value, mSender);
}

void PresetParamWrapper::ApplyData(const PresetData& inPreset, int inId,
                                   const ParameterDescriptor& inDescriptor,
                                   const std::string& inName)
{
    const void* defaultData = nullptr;
    int32_t size = 0;
    inDescriptor.mData.GetData(defaultData, size);
    // The descriptor's default fixes the length of the data, so without one there is nothing to
    // size the value by and the parameter is left alone.
    if (size <= 0)
        return;
    // The zero fill is the padding. For an 8-byte parameter, 5 stored bytes are followed by 3
    // zeros, and of 12 stored bytes the first 8 are used.
    std::vector<char> bytes(static_cast<std::size_t>(size), 0);
    const auto found = inPreset.dataParams.find(inName);
    if (found == inPreset.dataParams.end())
    {
        if (defaultData != nullptr)
            std::memcpy(bytes.data(), defaultData, bytes.size());
    }
    else if (!found->second.empty())
    {
        if (found->second.size() != bytes.size())
            Log().Log(kLogPreset, CLog::kError, "Unexpected data size for parameter ", inName,
                      " in preset: ", inPreset.id.name, ", in bank: ", inPreset.id.pack);
        std::memcpy(bytes.data(), found->second.data(),
                    std::min(bytes.size(), found->second.size()));
    }
    mModifier.SetInternalValue(inId, size, bytes.data(), mSender);
}

}  // namespace WrapperLib
}  // namespace Meridane
