#pragma once
// InternalParam: a parameter the host never sees (bit 31 set in its id): a float or a data
// block, stored as it is given, unclamped. Its value is written only through
// SetValueAndNotify; SetValue itself stores nothing more.
//
// Message thread only; no lock.

#include "wrapperlib/Params/BaseParameter.h"

namespace Meridane {
namespace WrapperLib {

class InternalParam : public BaseParameter
{
public:
    // The value starts as a copy of the described default (a float, or a data block of its
    // own).
    InternalParam(const ParamID& inId, const std::string& inName, bool inDiscrete,
                  const std::vector<std::string>& inItemNames, const std::string& inUnit,
                  const ParamValue& inDefaultValue = ParamValue());

    const ParamValue* GetValue() override { return &mParamValue; }
    void SetValue(const ParamValue* inValue, int inSender) override;
};

}  // namespace WrapperLib
}  // namespace Meridane
