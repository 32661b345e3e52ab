#pragma once
// EffectPedals ("effect-pedals"): a pedal board. Parameters, in order: the routing (item 0 ends
// the chain in the direct-out cables), the pedal of chain position 0 (its item selects the child
// whose name contains "Pedal"; 0 leaves the position inactive), then one parameter per effect
// slot (its item selects the child whose name contains "Effect"; 0 leaves the slot inactive).
// An effect sits in one slot only: choosing it for a slot empties every other slot holding it.
// Cable pictures ("cable-in-img-path" + "1.png", "cable-out-img-path" / "cable-direct-out-img-path"
// + position + ".png", "cable-link-img-path" + distance + ".png", "cable-nostomp-img-path" /
// "cable-nostomp-direct-img-path" + ".png") join the active positions; with none active a
// no-stomp picture shows. Fewer than two parameters, or "nb-slots" below the number of chain
// positions, are refused at build; an item beyond the pedals or effects is logged and ignored.
//
// Message thread only.
#include "basictools/xml/XmlTools.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/params/IViewControlled.h"

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {
namespace DeclarativeUI {
class UIBuilder;
}

struct EffectPedalsAttributes
{
    std::string mInCable;
    std::vector<std::string> mOutCables;
    std::vector<std::string> mDirectOutCables;
    std::vector<std::string> mLinkCables;
    std::string mNoStomp;
    std::string mNoStompDirect;
    int mNbSlots = 0;
    int mSlotWidth = 0;
};

class EffectPedals : public DeclarativeUI::SmartComponent, public DeclarativeUI::IViewControlled
{
public:
    EffectPedals(const std::string& name, DeclarativeUI::IParameterControllerGenerator* generator,
                 const std::vector<ParamId>& ids, const EffectPedalsAttributes& attributes);
    ~EffectPedals() override;
    static EffectPedals* Create(XmlNode* node, const std::string& name,
                                DeclarativeUI::UIBuilder& builder);
    static EffectPedalsAttributes GetEffectPedalsAttribute(XmlNode* node,
                                                           DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    void ResizeChildren() override;
    void UpdateViewFromModel(ParamId id) override;

    // The active chain positions of the last update (0 the pedal, s the slot s).
    const std::vector<int>& GetChain() const { return mChain; }
    // The cable pictures shown, by name ("In Cable 0", "Link Cable 0 to 2", "Out Cable 2",
    // "Out Cable 2 direct", "No Stomp Cable", "No Stomp Direct Cable").
    std::vector<std::string> GetShownCables() const;
    const std::vector<DeclarativeUI::SmartComponent*>& GetPedals() const { return mPedals; }
    const std::vector<DeclarativeUI::SmartComponent*>& GetEffects() const { return mEffects; }

private:
    int Item(ParamId id);
    DeclarativeUI::SmartComponent* AddPiece(const std::string& name, const std::string& image);
    void HideAllCables();

    ParamId mRoutingId;
    ParamId mPedalId;
    std::vector<ParamId> mSlotIds;
    int mPositions;
    float mSlotWidth;
    EffectPedalsAttributes mAttributes;
    std::vector<DeclarativeUI::SmartComponent*> mPedals;
    std::vector<DeclarativeUI::SmartComponent*> mEffects;
    std::vector<DeclarativeUI::SmartComponent*> mInCables;
    // Per start position, one per later position (index: distance - 1).
    std::vector<std::vector<DeclarativeUI::SmartComponent*>> mLinkCables;
    std::vector<DeclarativeUI::SmartComponent*> mOutCables;
    std::vector<DeclarativeUI::SmartComponent*> mDirectOutCables;
    std::unique_ptr<DeclarativeUI::SmartComponent> mOwnedNoStomp;
    std::unique_ptr<DeclarativeUI::SmartComponent> mOwnedNoStompDirect;
    DeclarativeUI::SmartComponent* mNoStomp;
    DeclarativeUI::SmartComponent* mNoStompDirect;
    std::vector<int> mChain;
    bool mLoaded = false;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
