/*
 * Gives descriptors their starting default and a one-line text form, and builds the tables linking
 * unit and value-type names to codes, the second of which the type lookup searches.
 */
#include "wrapperlib/Params/ParameterDescriptor.h"

namespace Meridane {
namespace WrapperLib {

ParameterDescriptor::ParameterDescriptor()
{
    mData.SetFloat(0.5f);
}

std::string ParameterDescriptor::Dump() const
{
    return "Name " + mName + " , Bind {" + std::to_string(mProcessorId) + ", " +
           mProcessorParamName + ": " + std::to_string(mEngineParamId) + "}";
}

std::map<std::string, int32_t> BuildParamUnitTable()
{
    return {{"Hz", 0},    {"%", 1},       {"ms", 2}, {"dB", 3},   {"semitones", 4},
            {"cents", 5}, {"octaves", 6}, {"s", 7},  {"s-ms", 8}, {"noUnit", 9}};
}

std::map<int32_t, std::string> BuildParamValueTypeNames()
{
    return {{ParamValue::kType_Float, "float"}, {ParamValue::kType_Data, "data"}};
}

int32_t ParamValueTypeFromName(const std::string& inName)
{
    // The table is keyed by code, so names are searched one by one. The match is case-sensitive:
    // "Float" gives kParamValueTypeUnknown.
    for (const auto& [type, name] : sParamValueTypeNames)
        if (name == inName)
            return type;
    return kParamValueTypeUnknown;
}

}  // namespace WrapperLib
}  // namespace Meridane
