#pragma once
// The UI's model of one modulation matrix: nb-slots slots of consecutive parameters, each a
// discrete source, a discrete destination, an amount and, with quantize="1", a quantize
// parameter, from the element's base parameter on.
//
//   <modulations param="MOD_SLOT1_SRC" nb-slots="8" quantize="0"/>
//
// Item k of n is written k/(n-1) (0 for one item; clamped to 0...1) and read
// min(int(v*n), n-1). A slot is empty when its source and destination are both exactly 0.
// Every write carries notify and is bracketed by a begin/end edit gesture on the parameter
// written. While notifying, a change of a slot's source emits "OneSourceChanged"(slot), of its
// destination "OneDestinationChanged"(slot); amounts and quantize emit nothing. Only
// MultiModulationsCache creates caches and switches their notifying.
//
// Message thread only.

#include "jucemeridanelib/declarativeui/params/IViewControlled.h"
#include "jucemeridanelib/declarativeui/signals/Signals.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
struct UIBuilderContext;
}

class ModulationsCache : public DeclarativeUI::IViewControlled, public DeclarativeUI::Signals
{
public:
    static constexpr int kSourcePosition = 0;
    static constexpr int kDestinationPosition = 1;
    static constexpr int kAmountPosition = 2;
    static constexpr int kQuantizePosition = 3;

    static ModulationsCache* Create(XmlNode* node, const std::string& name,
                                    const DeclarativeUI::UIBuilderContext& context);

    ModulationsCache(const std::string& name,
                     DeclarativeUI::IParameterControllerGenerator* generator,
                     const std::vector<ParamId>& ids, unsigned int paramsPerSlot);
    ~ModulationsCache() override;

    // False, writing nothing, for a slot outside the matrix.
    bool SetSlot(int slot, int sourceIndex, int destinationIndex);
    bool ClearSlot(int slot);
    // The lowest empty slot; -1 when every slot is used.
    int FindFirstEmptySlot();
    bool IsSlotUsed(int slot);
    int GetSourceIndex(int slot);
    int GetDestinationIndex(int slot);
    void SetSourceIndex(int slot, int index);
    void SetDestinationIndex(int slot, int index);
    // The destination items of slot 0's destination; -1 without slots.
    int GetNbDestinations();

    void UpdateViewFromModel(ParamId id) override;

    int GetNbSlots() const { return mNbSlots; }
    unsigned int GetNbParamsPerSlot() const { return mNbParamsPerSlot; }
    // The id of a slot's parameter at a position (source, destination, amount, quantize).
    ParamId GetSlotParamId(int slot, int position) const;
    void SetNotifying(bool notifying) { mIsNotifying = notifying; }
    bool IsNotifying() const { return mIsNotifying; }

private:
    IParameterController* GetSlotController(int slot, int position) const;
    float GetSlotValue(int slot, int position);
    int GetSlotIndex(int slot, int position);
    void SetSlotIndex(int slot, int position, int index);

    bool mIsNotifying = true;
    unsigned int mNbParamsPerSlot;
    int mNbSlots;
    DeclarativeUI::SignalVoidInt mOneDestinationChanged;
    DeclarativeUI::SignalVoidInt mOneSourceChanged;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
