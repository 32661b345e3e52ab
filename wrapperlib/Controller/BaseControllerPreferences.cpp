// BaseController: the preferences, through its IControllerPreferences.
#include "wrapperlib/Controller/BaseController.h"

namespace Meridane {
namespace WrapperLib {

// Forwards the controller's preference calls to mPreferences, which has to be set before the first
// of them, as none tests the pointer.
void BaseController::SetPreference(const std::string& inName, float inValue)
{
    mPreferences->SetPreference(inName, inValue);
}

bool BaseController::LoadAndApplyPreferences()
{
    return mPreferences->LoadAndApply();
}

bool BaseController::SavePreferenceParameters(int32_t inId)
{
    // -1 means every parameter, so it is tested before the cast would turn it into an id.
    if (inId == -1)
        return mPreferences->SaveAllParameters();
    return mPreferences->SaveParameter(static_cast<ParamID>(inId));
}

}  // namespace WrapperLib
}  // namespace Meridane
