/*
 * Moves parameter values between an instrument's parameters, a PresetData and a host stream.
 * Saving runs StoreParams, then WriteToStream; loading runs ReadFromStream, CheckState and
 * ApplyParams in that order, since ApplyParams relies on finite values. Both directions choose
 * parameters with SelectedIds and name them with PresetName, so an entry is looked up under the
 * name it was stored with. Host parameters and internal floats live in the preset's values, other
 * internal parameters as raw bytes in its dataParams.
 */
#include "wrapperlib/VST3/ProcessorStatePreset.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "wrapperlib/Params/InstrumentParamDescProxy.h"
#include "wrapperlib/Params/ParamIds.h"
#include "wrapperlib/Params/SlotParamNames.h"
#include "wrapperlib/Shared/IParametersModifier.h"

#include "pluginterfaces/base/ibstream.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace Meridane {
namespace WrapperLib {
namespace ProcessorStatePreset {

using JuceMeridaneLib::PresetData;

namespace {

CLog& Log()
{
    return *CSingleton<CLog>::GetInstance();
}

// All bits of the filter must be set in the flags: filter 6 accepts flags 7 but not flags 2.
// Without the first test, a filter of 0 would match everything instead of nothing.
bool PassesFilter(const ParameterDescriptor& inDescriptor, uint8_t inFilter)
{
    return inFilter != 0 && (inDescriptor.mFlags & inFilter) == inFilter;
}

// The selected parameter ids of a slot (0: every slot in use), internal ones first per slot.
std::vector<uint32_t> SelectedIds(const IParametersModifier& inModifier, uint8_t inFilter,
                                  uint32_t inSlot)
{
    std::vector<uint32_t> ids;
    const InstrumentParamDescProxy& proxy = inModifier.GetParamDescProxy();
    // The end is exclusive: slot 3 gives 3 to 4, so just that slot, while 0 runs from the first
    // slot over all of them. Slot 0 therefore can't be picked alone.
    const uint32_t first = inSlot;
    const uint32_t last = inSlot == 0 ? inModifier.GetNbSlots() : inSlot + 1;
    for (uint32_t slot = first; slot < last && slot < proxy.GetNbSlots(); ++slot)
    {
        if (!proxy.IsSlotUsed(slot))
            continue;
        const uint32_t nbInternal = proxy.GetNbInternalParams(slot);
        for (uint32_t i = 0; i < nbInternal; ++i)
        {
            const uint32_t id = ComposeSlotParamId(slot, i, true);
            if (PassesFilter(proxy.GetParameterDescriptor(id), inFilter))
                ids.push_back(id);
        }
        const uint32_t nbVst = proxy.GetNbVstParams(slot);
        for (uint32_t i = 0; i < nbVst; ++i)
        {
            const uint32_t id = ComposeSlotParamId(slot, i, false);
            if (PassesFilter(proxy.GetParameterDescriptor(id), inFilter))
                ids.push_back(id);
        }
    }
    return ids;
}

std::string PresetName(const IParametersModifier& inModifier, uint32_t inId)
{
    return BuildSlotParamName(static_cast<int32_t>(SplitSlotParamId(inId).slot),
                              inModifier.GetParameterDescriptor(static_cast<int32_t>(inId)).mName);
}

void StoreParam(IParametersModifier& inModifier, uint32_t inId, PresetData& ioPreset)
{
    const auto id = static_cast<int32_t>(inId);
    const ParameterDescriptor& descriptor = inModifier.GetParameterDescriptor(id);
    const std::string name = PresetName(inModifier, inId);
    if (!InternalParamIds::IsInternalParam(inId))
    {
        ioPreset.values[name] = inModifier.GetVstParameterValue(id);
        return;
    }
    int32_t size = 0;
    const void* data = nullptr;
    inModifier.GetInternalValue(id, size, data);
    if (descriptor.mData.IsFloat())
    {
        float value = 0.0f;
        // An internal float with no data, or with a size other than 4, still gets an entry, with
        // the value 0.
        if (data != nullptr && size == 4)
            std::memcpy(&value, data, sizeof(value));
        ioPreset.values[name] = value;
        return;
    }
    // The entry is made even when there are no bytes. ApplyDataParam reads an empty entry as zeros
    // but a missing one as the default.
    std::string& bytes = ioPreset.dataParams[name];
    if (data != nullptr && size > 0)
        bytes.assign(static_cast<const char*>(data), static_cast<std::size_t>(size));
    else
        bytes.clear();
}

void ApplyFloatParam(IParametersModifier& inModifier, const PresetData& inPreset, uint32_t inId,
                     const ParameterDescriptor& inDescriptor, const std::string& inName,
                     int32_t inOrigin)
{
    const auto id = static_cast<int32_t>(inId);
    float value = 0.0f;
    const auto found = inPreset.values.find(inName);
    if (found != inPreset.values.end())
    {
        value = found->second;
    }
    else if (inPreset.dataParams.count(inName) != 0)
    {
        // The name exists, but as raw bytes, so there is no float to take. The parameter keeps its
        // current value: not even the default is applied.
        Log().Log(kLogPreset, CLog::kNotice, "This preset [", inPreset.id.ToString(),
                  "] is deprecated. [Vst/Internal map has been changed to Float/Data]");
        return;
    }
    else if (inDescriptor.mData.IsFloat())
    {
        // A preset without the name resets the parameter to its default, or to 0 if that isn't a
        // float, so the previous value doesn't linger.
        value = inDescriptor.mData.GetFloat();
    }
    if (!InternalParamIds::IsInternalParam(inId))
    {
        // A normalised host value; the check let only finite values through.
        if (value < 0.0f || value > 1.0f)
        {
            Log().Log(kLogPreset, CLog::kWarning, "Value of ", inName, " out of range in state: ",
                      value);
            // A stored 1.2 becomes 1 and -0.1 becomes 0. A NaN would fail both comparisons and go
            // through unclamped, so CheckState has to run first.
            value = value < 0.0f ? 0.0f : 1.0f;
        }
        inModifier.SetVstValue(id, value, inOrigin);
        return;
    }
    inModifier.SetInternalValue(id, sizeof(value), &value, inOrigin);
}

void ApplyDataParam(IParametersModifier& inModifier, const PresetData& inPreset, uint32_t inId,
                    const ParameterDescriptor& inDescriptor, const std::string& inName,
                    int32_t inOrigin)
{
    const auto id = static_cast<int32_t>(inId);
    const void* defaultData = nullptr;
    int32_t size = 0;
    inDescriptor.mData.GetData(defaultData, size);
    // The default's size fixes how many bytes the parameter takes; a descriptor without a size is
    // left alone.
    if (size <= 0)
        return;
    // Zero-filled at full size, so an empty or short entry still gives defined bytes. For a size
    // of 8, an entry of 5 bytes is followed by three zeros and one of 12 is cut to its first 8;
    // both are logged but still applied.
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
    inModifier.SetInternalValue(id, size, bytes.data(), inOrigin);
}

}  // namespace

// Adds entries or overwrites those of the same name and leaves the others, so calls for different
// slots or filters can fill one preset.
void StoreParams(IParametersModifier& inModifier, uint8_t inFilter, uint32_t inSlot,
                 PresetData& ioPreset)
{
    for (const uint32_t id : SelectedIds(inModifier, inFilter, inSlot))
        StoreParam(inModifier, id, ioPreset);
}

void ApplyParams(IParametersModifier& inModifier, const PresetData& inPreset, uint8_t inFilter,
                 uint32_t inSlot, int32_t inOrigin)
{
    for (const uint32_t id : SelectedIds(inModifier, inFilter, inSlot))
    {
        const ParameterDescriptor& descriptor =
            inModifier.GetParameterDescriptor(static_cast<int32_t>(id));
        const std::string name = PresetName(inModifier, id);
        // Must make the same split as StoreParam, or values would be looked for in the wrong map.
        if (InternalParamIds::IsInternalParam(id) && !descriptor.mData.IsFloat())
            ApplyDataParam(inModifier, inPreset, id, descriptor, name, inOrigin);
        else
            ApplyFloatParam(inModifier, inPreset, id, descriptor, name, inOrigin);
    }
}

// Returns the reason for refusing the preset, or an empty string when it can be applied. It
// changes nothing, so a caller can refuse a state before any parameter is touched.
std::string CheckState(const PresetData& inPreset, uint32_t inProductRow)
{
    const int32_t row = inPreset.id.instrument;
    // The preset player accepts any row, and row 0 is accepted by every product. Otherwise the
    // rows must match: another product of row 3 refuses a state of row 5.
    if (inProductRow != JuceMeridaneLib::kPresetPlayerInstrument && row != 0 &&
        row != static_cast<int32_t>(inProductRow))
        return "a state of another instrument (row " + std::to_string(row) + ")";
    for (const auto& [name, value] : inPreset.values)
        if (!std::isfinite(value))
            return "a value that is not a number: " + name;
    for (std::size_t child = 0; child < inPreset.slotChildren.size(); ++child)
    {
        const int32_t instrument = inPreset.slotChildren[child].instrument;
        // Valid instruments run from 0 to kInstrumentCount - 1. The message counts slots from 1,
        // so child 0 is reported as slot 1.
        if (instrument < 0 || instrument >= static_cast<int32_t>(JuceMeridaneLib::kInstrumentCount))
            return "an unknown instrument (" + std::to_string(instrument) + ") on slot " +
                   std::to_string(child + 1);
    }
    return {};
}

// An unknown name and a default that isn't a float both give 0, so the result doesn't tell them
// from a real default of 0.
float DefaultValueOf(const IParametersModifier& inModifier, const std::string& inName)
{
    uint32_t id = 0;
    if (!inModifier.GetParamDescProxy().GetParamIdFromSlotParamName(inName, id))
        return 0.0f;
    const ParamValue& value = inModifier.GetParameterDescriptor(static_cast<int32_t>(id)).mData;
    return value.IsFloat() ? value.GetFloat() : 0.0f;
}

bool WriteToStream(Steinberg::IBStream& ioStream, const PresetData& inPreset,
                   const PresetData::DefaultValueLookup& inDefaults)
{
    // Serialised in memory first, so the host stream gets a single write whose length is known and
    // can be checked.
    std::ostringstream text;
    PresetData::SaveToStream(text, inPreset, inDefaults);
    const std::string bytes = text.str();
    Steinberg::int32 written = 0;
    const Steinberg::tresult result =
        ioStream.write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()),
                       &written);
    // The byte count is tested as well as the result, so a partial write counts as a failure.
    // Failure is returned here, whereas ReadFromStream throws.
    if (result != Steinberg::kResultOk || written != static_cast<Steinberg::int32>(bytes.size()))
    {
        Log().Log(kLogPreset, CLog::kError, "error while writing in IBstream");
        return false;
    }
    return true;
}

void ReadFromStream(Steinberg::IBStream& ioStream, PresetData& outPreset)
{
    Steinberg::int64 start = 0;
    Steinberg::int64 end = 0;
    // The length is the distance from the current position to the end: start 100 and end 350 give
    // 250 bytes. The last seek goes back to start; without it the read would begin at the end.
    if (ioStream.tell(&start) != Steinberg::kResultOk ||
        ioStream.seek(0, Steinberg::IBStream::kIBSeekEnd, &end) != Steinberg::kResultOk ||
        ioStream.seek(start, Steinberg::IBStream::kIBSeekSet, nullptr) != Steinberg::kResultOk)
        throw std::runtime_error("the state stream cannot tell its length");
    // Tested before the allocation: a negative length would turn into a huge size_t in the cast
    // below.
    if (end < start || end - start > kMaxStateBytes)
        throw std::runtime_error("the state stream holds " + std::to_string(end - start) +
                                 " bytes");
    std::string bytes(static_cast<std::size_t>(end - start), '\0');
    Steinberg::int32 read = 0;
    // With nothing left to read, the stream isn't called and the parser gets an empty text.
    // outPreset is first touched after this block, so the errors thrown up to here leave it as it
    // was.
    if (!bytes.empty() &&
        (ioStream.read(bytes.data(), static_cast<Steinberg::int32>(bytes.size()), &read) !=
             Steinberg::kResultOk ||
         read != static_cast<Steinberg::int32>(bytes.size())))
    {
        Log().Log(kLogPreset, CLog::kError, "error while reading in IBstream");
        throw std::runtime_error("the state stream gave " + std::to_string(read) + " of " +
                                 std::to_string(bytes.size()) + " bytes");
    }
    std::istringstream text(bytes);
    PresetData::LoadFromStream(outPreset, text);
}

}  // namespace ProcessorStatePreset
}  // namespace WrapperLib
}  // namespace Meridane
