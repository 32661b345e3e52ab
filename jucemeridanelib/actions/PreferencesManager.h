#pragma once
// The "preferences" shared component: interface preferences that follow plug-in parameters.
//
//   <sharedcomponents>
//     <preferences> <show-animation param="SHOW_ANIM"/> <show-tooltip param="SHOW_TIPS"/>
//     </preferences>
//   </sharedcomponents>
//
// Each change of the show-animation parameter is logged ("Update preferences show-animation "
// + value) and switches every Animation action of the builder's action table off (value 0) or on
// (any value above 0); the table is read at each change. The show-tooltip parameter is bound and its changes arrive here, but nothing is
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

    // The show-animation value last applied; true until its parameter changes.
    bool IsShowAnimation() const { return mShowAnimation; }

private:
    std::map<int, ParamId> mPreferenceParams;
    const DeclarativeUI::UIBuilderContext& mBuildContext;
    bool mShowAnimation = true;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
