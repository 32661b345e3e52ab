/*
 * Flattens a loaded instrument description into one vector of plain records with a name index
 * beside it. Load runs the contents loader and hands instrument 0 to FromInstrument, which copies
 * the host parameters first and the internal ones after them, then indexes the finished vector.
 * Find and GetHostPresetParams return pointers into that vector, so they are valid only as long as
 * the table they came from.
 */
#include "tools/factory-content/FactoryParamTable.h"

#include "basictools/CException.h"
#include "wrapperlib/MeridaneProcessor/ContentLoader.h"
#include "wrapperlib/Params/InstrumentParamDesc.h"
#include "wrapperlib/Params/InstrumentParamDescArray.h"
#include "wrapperlib/Params/ParamIds.h"

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

using WrapperLib::ContentLoader;
using WrapperLib::InstrumentParamDesc;
using WrapperLib::InstrumentParamDescArray;
using WrapperLib::ParameterDescriptor;

constexpr int kLoadFailed = 3;

FactoryParamTable::Param MakeParam(const ParameterDescriptor& inDescriptor, uint32_t inId,
                                   bool inIsInternal)
{
    FactoryParamTable::Param param;
    param.mName = inDescriptor.mName;
    param.mId = inId;
    param.mIsInternal = inIsInternal;
    param.mIsDiscrete = inDescriptor.mIsDiscrete;
    param.mItems = inDescriptor.mDiscreteItems;
    param.mSavedInPreset = (inDescriptor.mFlags & ParameterDescriptor::kFlagSavedInPreset) != 0;
    // A parameter is either a byte block or a float: a block gets its size and leaves mDefault at
    // 0, a float gets its default and leaves mDataSize at 0.
    param.mIsData = !inDescriptor.mData.IsFloat();
    if (param.mIsData)
        param.mDataSize = static_cast<int32_t>(inDescriptor.mData.GetDataSize());
    else
        param.mDefault = inDescriptor.mData.GetFloat();
    return param;
}

}  // namespace

float DiscreteItemValue(std::size_t inItem, std::size_t inItemCount)
{
    // With one item the divisor below would be 0, and with none the unsigned subtraction would
    // wrap round.
    if (inItemCount < 2)
        return 0.0f;
    // Four items give 0, 1/3, 2/3 and 1. The casts come before the division because an integer
    // division would give 0 for every item but the last.
    return static_cast<float>(inItem) / static_cast<float>(inItemCount - 1);
}

FactoryParamTable FactoryParamTable::Load(const std::string& inContentsPath)
{
    ContentLoader loader(0);
    if (loader.Load(inContentsPath) == kLoadFailed)
        THROW_CEXCEPTION("The contents description " + inContentsPath + " does not load");
    return FromInstrument(CSingleton<InstrumentParamDescArray>::GetInstance()->At(0));
}

FactoryParamTable FactoryParamTable::FromInstrument(const InstrumentParamDesc& inInstrument)
{
    FactoryParamTable table;
    for (uint32_t i = 0; i < inInstrument.GetNbVstParams(); ++i)
    {
        table.mParams.push_back(MakeParam(inInstrument.GetDescriptor(i), i, false));
    }
    for (uint32_t i = 0; i < inInstrument.GetNbInternalParams(); ++i)
    {
        // The flag keeps internal position 0 apart from host position 0; GetDescriptor is asked
        // with the flagged id, too.
        const uint32_t id = i | WrapperLib::kInternalParamIdFlag;
        table.mParams.push_back(MakeParam(inInstrument.GetDescriptor(id), id, true));
    }
    // The index holds positions, not pointers, so it stays right when the table is copied or
    // moved. emplace keeps the first entry of a name, so a host parameter wins over an internal
    // one of the same name.
    for (std::size_t i = 0; i < table.mParams.size(); ++i)
        table.mByName.emplace(table.mParams[i].mName, i);

    uint8_t major = 0;
    uint8_t minor = 0;
    uint8_t patch = 0;
    inInstrument.GetVersion(major, minor, patch);
    table.mVersionText =
        std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
    return table;
}

const FactoryParamTable::Param* FactoryParamTable::Find(const std::string& inName) const
{
    const auto found = mByName.find(inName);
    return found != mByName.end() ? &mParams[found->second] : nullptr;
}

std::vector<const FactoryParamTable::Param*> FactoryParamTable::GetHostPresetParams() const
{
    std::vector<const Param*> params;
    for (const Param& param : mParams)
    {
        if (!param.mIsInternal && !param.mIsData && param.mSavedInPreset)
            params.push_back(&param);
    }
    return params;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
