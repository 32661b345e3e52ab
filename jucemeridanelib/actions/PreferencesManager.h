#pragma once
// The "preferences" shared component: interface preferences that follow plug-in parameters.
//
//   <sharedcomponents>
//     <preferences> <show-animation param="SHOW_ANIM"/> <show-tooltip param="SHOW_TIPS"/>
//     </preferences>
//   </sharedcomponents>
//
// The show-animation parameter's value switches every Animation action of the builder's action
// table off (value 0) or on (any value above 0): once when the skin is built, and at each change,
// which is logged ("Update preferences show-animation " + value); the table is read each time. The show-tooltip parameter is bound and its changes arrive here, but nothing is
// applied for it. The builder owns the one PreferencesManager (SetPreferencesManager).
//
// Message thread only.

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include "basictools/xml/XmlTools.h"

#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
struct UIBuilderContext;
}

class PreferencesManager : public DeclarativeUI::IViewControlled
{
public:
    static constexpr int kPreferenceShowAnimation = 0;
    static constexpr int kPreferenceShowTooltip = 1;

    static PreferencesManager* Create(XmlNode* node, const std::string& name,
                                      const DeclarativeUI::UIBuilderContext& context);

    // The context is the builder's own, which outlives this object.
    PreferencesManager(DeclarativeUI::IParameterControllerGenerator* generator,
                       const DeclarativeUI::UIBuilderContext& context,
                       std::map<int, ParamId> preferences, const std::vector<ParamId>& ids);

    void UpdateViewFromModel(ParamId id) override;
    // Applies the preferences' current values to the built skin (its actions included).
    void ApplyToBuiltSkin();

    // The show-animation value last applied; true until it is first applied.
    bool IsShowAnimation() const { return mShowAnimation; }

private:
    void ApplyShowAnimation(ParamId id);

    std::map<int, ParamId> mPreferenceParams;
    const DeclarativeUI::UIBuilderContext& mBuildContext;
    bool mShowAnimation = true;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
