#pragma once
// ViewLinked: the "view_linked" action, which makes several parameters move together.
//
//   <view_linked title="EnvLink" mode="increasing">
//     <multiple_params param="ENV_ATTACK"/> <multiple_params param="ENV_DECAY"/>
//   </view_linked>
//
// When one linked parameter changes, the others follow it: "notified" (the default) gives every
// other active parameter the same value; "increasing" keeps the values in non-decreasing order
// along the list (parameters after the changed one are raised to it, those before it lowered to
// it; the active flags are not consulted there). Nothing is rearranged while a preset loads.
// Each value the link sets comes back as a change of its own while the propagation runs and is
// ignored then, so a change does not cascade from one parameter to the next.
//
// Slots: "Parameter_NotifyIdx" (index, on: the parameter takes part in "notified" mode or not)
// and "ToggleLinkedViewActive" (value > 0 switches the link on; switching it on runs the
// propagation once for every parameter of the list, in list order, so the group agrees again).
//
// The actions node creates it (the builder owns it); it is bound to its parameters without an
// owner component. Message thread only.

#include "jucemeridanelib/declarativeui/builder/UIBuilderContext.h"
#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IPresetManager;

class ViewLinked : public DeclarativeUI::ISmartComponentListener,
                   public DeclarativeUI::IViewControlled,
                   public DeclarativeUI::Slots
{
public:
    enum Mode
    {
        kNotified = 0,
        kIncreasing = 1,
    };

    // Reads the parameter attributes and "mode" ("notified" or "increasing", exactly; any
    // other text throws "Unknown mode " + text + " for ViewLinked").
    static ViewLinked* Create(XmlNode* node, const std::string& title,
                              IPresetManager* presetManager,
                              DeclarativeUI::UIBuilderContext& context);

    // The preset manager may be null: presets are then never loading. Every parameter starts
    // active. Throws the binding's errors (no generator, no parameter).
    ViewLinked(const std::string& title, IPresetManager* presetManager,
               DeclarativeUI::IParameterControllerGenerator* generator,
               const std::vector<ParamId>& ids, int mode);
    ~ViewLinked() override;

    void onSmartComponentClicked(DeclarativeUI::SmartComponent*, const juce::MouseEvent&) override
    {
    }
    // One linked parameter changed: the others follow it (see above).
    void UpdateViewFromModel(ParamId id) override;

    int GetMode() const { return mMode; }
    bool IsLinkActive() const { return mActive; }

private:
    void ToggleLinkedViewActive(int value);
    bool IsPresetLoading() const;

    IPresetManager* mPresetManager;
    bool mUpdating = false;
    int mMode;
    bool mActive = true;
    std::vector<ParamId> mParamIds;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
