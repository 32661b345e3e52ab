#pragma once
// ModuleManager ("modulemanager"): a row of equal slots, one per bound discrete parameter (at
// least two), each showing the module (one of its XML children, in order) that its parameter's
// item selects, or none at the empty index ("empty-index", 0 by default). A module sits in one
// slot only: choosing for a slot the module another slot shows empties that other slot (its
// parameter is written, without notification, with the empty item). "ModuleChanged" (module,
// 1 shown / 0 hidden) follows every module shown or hidden. An item that is neither a module
// nor the empty index is logged (category "parameters") and ignored.
//
// Message thread only.
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class ModuleManager : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    ModuleManager(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                  const std::vector<ParamId>& ids, int emptyIndex);
    ~ModuleManager() override;
    static ModuleManager* Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void UpdateViewFromModel(ParamId id) override;

    // The module each slot shows (the empty index for none).
    const std::vector<int>& GetSlotModules() const { return mSlotModules; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetModules() const { return mModules; }
    int GetEmptyIndex() const { return mEmptyIndex; }

private:
    int SlotItem(std::size_t slot);
    bool IsModule(int index) const;

    int mEmptyIndex;
    float mSlotFraction = 0.0f;
    std::vector<ParamId> mParamIds;
    std::vector<DeclarativeUI::SmartComponent*> mModules;
    std::vector<int> mSlotModules;
    DeclarativeUI::SignalVoidIntInt mModuleChanged;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
