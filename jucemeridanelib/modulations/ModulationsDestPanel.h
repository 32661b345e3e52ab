#pragma once
// The "modulations-dest-panel" component: the slots of the current modulation cache that reach
// one destination, one slot per row.
//
//   <modulations-dest-panel title="Mod" nb-src-max="4" ...>
//     <combobox title="Mod_Src1" .../> <slider title="Mod_Amount1" .../>
//     <slider title="Mod_Amount1_Bis" .../> <buttoncontrolled title="Mod_Quantize1" .../>
//     ... rows 2 to 4 ...
//   </modulations-dest-panel>
//   <connect src="DestTabs" signal="ValueWithIdx" dest="Mod" slot="ReloadFromDestIdx"/>
//
// Row i holds the source selector "<name>_Src<i>" and the amount slider "<name>_Amount<i>"
// (both required), and optionally "<name>_Amount<i>_Bis" and "<name>_Quantize<i>". Rows that
// show a slot come first, fully visible and bound to that slot's source, amount and quantize;
// the first free row shows only its source selector, and a click on it reserves the first
// empty slot of the cache for the destination shown (source 0); other free rows are hidden.
// With more slots on a destination than rows, the first ones are shown and the others stay
// untouched in the cache: showing never writes a parameter.
//
// Slots: "ReloadFromDestIdx"(destination), "OneSourceChanged"/"OneDestinationChanged"(slot:
// connected to every cache), "MIDILearn_ModeChange"(mode: every widget shown while not 0),
// "Parameter_NotifyIdx"(cache, value: MultiModulationsCache::SetCacheActive). Signals
// "IsModulationOnDestination_<d>"(1 or 0) say whether a slot with a source reaches d.
//
// While the preset manager says a preset is loading, cache changes only mark the panel stale:
// a load that rewrites every slot is shown by one refresh once the loading is over (a timer
// polls the loading flag meanwhile; tests call timerCallback directly).
//
// Message thread only.

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include "basictools/xml/XmlTools.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class ButtonControlled;
class Combobox;
class IPresetManager;
class ModulationsCache;
class MultiModulationsCache;
class Slider;

namespace DeclarativeUI {
class UIBuilder;
}

class ModulationsDestPanel : public DeclarativeUI::SmartComponent,
                             public DeclarativeUI::ISmartComponentListener,
                             private juce::Timer
{
public:
    struct Row
    {
        int mSlotIdx = -1;
        Combobox* mSource = nullptr;
        ParamId mSourceDefaultParamId = kNoParamId;
        Slider* mAmount = nullptr;
        Slider* mAmountBis = nullptr;
        ButtonControlled* mQuantize = nullptr;
    };

    static ModulationsDestPanel* Create(XmlNode* node, const std::string& name,
                                        DeclarativeUI::UIBuilder& builder);

    ModulationsDestPanel(const std::string& name, std::shared_ptr<MultiModulationsCache> caches,
                         int nbSrcMax, IPresetManager* presetManager = nullptr);
    ~ModulationsDestPanel() override;

    void ReloadFromDestIdx(int destination);
    void ShowDestination(int destination);
    void OnCacheChanged();
    void SetActiveCache(int index, int value);
    void SetMidiLearnMode(int mode);
    void UpdateDestinationSignals();
    void RemoveModulation(int slot);
    void CompactRows();
    void AssignSlotsToFreeRows(std::vector<int> slots);

    void UpdateAfterChildrenLoading() override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;

    // Refreshes a panel left stale by a preset load once the loading is over.
    void timerCallback() override;
    bool IsRefreshPending() const { return mRefreshPending; }

    const std::vector<Row>& GetRows() const { return mRows; }
    int GetCurrentDestIdx() const { return mCurrentDestIdx; }

private:
    void ShowRow(Row& row, bool show);
    void ShowRow(Row& row, bool showSource, bool showOthers);

    bool IsPresetLoading() const;
    void Refresh();

    static constexpr int kLoadingPollMs = 10;

    std::shared_ptr<MultiModulationsCache> mMultiModulationsCache;
    IPresetManager* mPresetManager;
    bool mIsUpdatingCache = false;
    bool mRefreshPending = false;
    int mPendingSlot = -1;
    int mNbSrcMax;
    int mCurrentDestIdx = -1;
    std::vector<Row> mRows;
    std::vector<std::unique_ptr<DeclarativeUI::SignalVoidInt>> mDestinationSignals;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
