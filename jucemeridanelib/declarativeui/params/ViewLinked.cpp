/*
 * Keeps a group of bound parameters in step: when one changes, the others take its value or move
 * just far enough to keep the list in order. A change arrives at UpdateViewFromModel, which reads
 * values from the parameter controllers and writes the followers through SetParamValue. Two named
 * slots decide who takes part and whether the link runs, while the mode is fixed at construction.
 */
#include "jucemeridanelib/declarativeui/params/ViewLinked.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/params/ParametersAttributes.h"

#include "jucemeridanelib/PresetManager/IPresetManager.h"

namespace Meridane {
namespace JuceMeridaneLib {

using namespace DeclarativeUI;

ViewLinked* ViewLinked::Create(XmlNode* node, const std::string& title,
                               IPresetManager* presetManager, UIBuilderContext& context)
{
    const std::vector<ParamId> ids = BoundIds(GetParametersAttributes(node, title, context));
    int mode = kNotified;
    if (const XmlAttribute* attribute = node->first_attribute("mode"))
    {
        const std::string text = AttributeValue(*attribute);
        if (text == "notified")
            mode = kNotified;
        else if (text == "increasing")
            mode = kIncreasing;
        else
            DUI_THROW_AT_FUNCTION("Unknown mode " + text + " for ViewLinked");
    }
    return new ViewLinked(title, presetManager, context.mParamControllerGenerator, ids, mode);
}

ViewLinked::ViewLinked(const std::string& title, IPresetManager* presetManager,
                       IParameterControllerGenerator* generator, const std::vector<ParamId>& ids,
                       int mode)
    : ISmartComponentListener(title),
      IViewControlled(generator, ids, nullptr),
      mPresetManager(presetManager),
      mMode(mode),
      mParamIds(ids)
{
    RegisterSlot<void(int, int)>("Parameter_NotifyIdx", e_void_int_int,
                                 [this](int index, int on) { SetParamActive(index, on); });
    RegisterSlot<void(int)>("ToggleLinkedViewActive", e_void_int,
                            [this](int value) { ToggleLinkedViewActive(value); });
    for (int i = 0; i < GetNbParams(); ++i)
        SetParamActive(i, 1);
}

ViewLinked::~ViewLinked()
{
    DisconnectIncomingConnections();
}

bool ViewLinked::IsPresetLoading() const
{
    return mPresetManager != nullptr && mPresetManager->IsPresetLoading();
}

void ViewLinked::UpdateViewFromModel(ParamId id)
{
    // A value written below that comes back as a change finds mUpdating set and returns here.
    // Without the flag, a follower would start a propagation of its own.
    if (!mActive || mUpdating || IsPresetLoading())
        return;
    mUpdating = true;
    // Cleared however the propagation ends.
    const struct Updating
    {
        bool& mFlag;
        ~Updating() { mFlag = false; }
    } updating{mUpdating};
    const int changed = GetParamIdxFromId(id);
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kInfo, "Update view for param ", id,
                                         ", (idx:", changed, ") on component ", GetListenerName());
    // The changed parameter's own flag counts in both modes: when it is off, nothing follows.
    if (IsParamActive(changed))
    {
        const float value = GetParameterController(id)->GetValue();
        for (int i = 0; i < GetNbParams(); ++i)
        {
            const ParamId other = GetParamIdFromIdx(i);
            const float current = GetParameterController(other)->GetValue();
            // In increasing mode with 2, 5, 3, 7, a change of index 1 to 5 raises index 2 to 5 and
            // leaves the rest. Had index 1 become 1, only index 0 would move, down to 1.
            const bool follow =
                mMode == kNotified
                    ? i != changed && IsParamActive(i) && current != value
                    : (i > changed && current < value) || (i < changed && current > value);
            if (follow)
                SetParamValue(other, value, true);
        }
    }
}

void ViewLinked::ToggleLinkedViewActive(int value)
{
    const bool previous = mActive;
    mActive = value > 0;
    // mActive must be set before this loop, as UpdateViewFromModel returns at once while it is
    // false. Switching on with 2, 5, 3 in increasing mode ends as 2, 5, 5: index 1 raises index 2
    // on its turn.
    if ((value != 0) != previous)
        for (const ParamId id : mParamIds)
            UpdateViewFromModel(id);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
