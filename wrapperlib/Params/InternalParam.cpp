/*
 * Sets up the shared BaseParameter state and a starting value; later values are stored by the base
 * class, so SetValue has nothing to do here.
 */
#include "wrapperlib/Params/InternalParam.h"

namespace Meridane {
namespace WrapperLib {

InternalParam::InternalParam(const ParamID& inId, const std::string& inName, bool inDiscrete,
                             const std::vector<std::string>& inItemNames, const std::string& inUnit,
                             const ParamValue& inDefaultValue)
    : BaseParameter(inId, inName, inDiscrete, inItemNames, inUnit)
{
    // The base constructor takes no default, so it is copied here.
    mParamValue = inDefaultValue;
}

void InternalParam::SetValue(const ParamValue*, int)
{
    // SetValueAndNotify has already stored the value.
}

}  // namespace WrapperLib
}  // namespace Meridane
