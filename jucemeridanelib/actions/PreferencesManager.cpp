/*
 * Binds interface preferences to parameters and applies the animation one to the skin's actions.
 * Create turns the XML children into a map from preference kind to parameter id and passes the ids
 * on for binding. A parameter change enters through UpdateViewFromModel and the first application
 * through ApplyToBuiltSkin; both end in ApplyShowAnimation, which reads the current value and
 * walks the action table.
 */
#include "jucemeridanelib/actions/PreferencesManager.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"
#include "jucemeridanelib/widgets/layout/Animation.h"

#include "basictools/CException.h"
#include "basictools/log/LogCategories.h"

namespace Meridane {
namespace JuceMeridaneLib {

PreferencesManager* PreferencesManager::Create(XmlNode* node, const std::string& name,
                                               const DeclarativeUI::UIBuilderContext& context)
{
    std::map<int, ParamId> preferences;
    for (XmlNode* child = node->first_node(); child != nullptr; child = child->next_sibling())
    {
        if (child->type() != rapidxml::node_element)
            continue;
        // Built with an explicit length, since rapidxml names need not be zero-terminated.
        const std::string element(child->name(), child->name_size());
        int kind = kPreferenceShowAnimation;
        if (element == "show-animation")
            kind = kPreferenceShowAnimation;
        else if (element == "show-tooltip")
            kind = kPreferenceShowTooltip;
        else
            THROW_CEXCEPTION("preferences - Node not existing " + element);
        // The map holds one id per kind, so a repeated element replaces the earlier one.
        preferences[kind] = DeclarativeUI::GetParametersAttributes(child, name, context).mId;
    }
    std::vector<ParamId> ids;
    // The ids are collected before the map is moved into the constructor, in kind order and not in
    // document order.
    for (const auto& [kind, id] : preferences)
        ids.push_back(id);
    return new PreferencesManager(context.mParamControllerGenerator, context,
                                  std::move(preferences), ids);
}

PreferencesManager::PreferencesManager(DeclarativeUI::IParameterControllerGenerator* generator,
                                       const DeclarativeUI::UIBuilderContext& context,
                                       std::map<int, ParamId> preferences,
                                       const std::vector<ParamId>& ids)
    : IViewControlled(generator, ids, nullptr),
      mPreferenceParams(std::move(preferences)),
      mBuildContext(context)
{
}

void PreferencesManager::UpdateViewFromModel(ParamId id)
{
    for (const auto& [kind, paramId] : mPreferenceParams)
    {
        // The id identifies the parameter, not the preference, so the kind has to be searched for.
        // The walk stops at the first match; if both preferences share one parameter,
        // show-animation is met first because its kind is lower.
        if (paramId != id)
            continue;
        if (kind == kPreferenceShowAnimation)
        {
            IParameterController* controller = GetParameterController(id);
            const float value = controller == nullptr ? 0.0f : controller->GetValue();
            DUI_LOG_LOCATED(kLogDescription, CLog::kError,
                            "Update preferences show-animation " + std::to_string(value));
            ApplyShowAnimation(id);
        }
        return;
    }
}

// Needs the action table to be filled already, as only the actions found in it are switched.
// Without a show-animation element nothing is touched and IsShowAnimation stays true.
void PreferencesManager::ApplyToBuiltSkin()
{
    const auto showAnimation = mPreferenceParams.find(kPreferenceShowAnimation);
    if (showAnimation != mPreferenceParams.end())
        ApplyShowAnimation(showAnimation->second);
}

void PreferencesManager::ApplyShowAnimation(ParamId id)
{
    IParameterController* controller = GetParameterController(id);
    // A parameter without a controller counts as off, so the animations are then disabled.
    mShowAnimation = controller != nullptr && controller->GetValue() > 0.0f;
    for (const auto& [title, action] : mBuildContext.mActions)
        if (auto* animation = dynamic_cast<Animation*>(action))
            animation->SetEnabled(mShowAnimation);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
