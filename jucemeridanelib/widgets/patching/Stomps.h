#pragma once
// Stomps ("stomps"): a row of "nb-effects" slots, one per bound parameter; slot i shows the
// child whose name starts with "Effect" and ends with the digit i + 1, the v-th of them in XML
// order for the slot parameter's item v (none when the list is shorter). The slot values form a
// permutation: giving one slot the value another slot holds swaps the two (the other is
// written without notification). Children whose last character is not a digit from 1 to
// "nb-effects" belong to no slot.
//
// StompCable ("stomp-cable"): a plain picture component carrying "from-slot" and "to-slot".
//
// Message thread only.
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <map>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

class Stomps : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    Stomps(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
           const std::vector<ParamId>& ids, int nbEffects);
    ~Stomps() override;
    static Stomps* Create(XmlNode* node, const std::string& name,
                          DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;

    const std::vector<std::vector<DeclarativeUI::SmartComponent*>>& GetSlotViews() const
    {
        return mViews;
    }

private:
    std::vector<ParamId> mParamIds;
    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mViews;
    std::map<ParamId, float> mLastValues;
    bool mLoaded = false;
};

class StompCable : public DeclarativeUI::SmartComponent
{
public:
    StompCable(const std::string& name, int fromSlot, int toSlot)
        : SmartComponent(name), mFromSlot(fromSlot), mToSlot(toSlot)
    {
    }
    static StompCable* Create(XmlNode* node, const std::string& name,
                              DeclarativeUI::UIBuilder& builder);
    int GetFromSlot() const { return mFromSlot; }
    int GetToSlot() const { return mToSlot; }

private:
    int mFromSlot;
    int mToSlot;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
