/*
 * Shows a destination's slots by rebinding a fixed set of child widgets to slot parameters.
 * UpdateAfterChildrenLoading collects the widgets into rows, then InitAfterAllGUILoaded does the
 * first reload. From there on cache signals reach OnCacheChanged, which refreshes at once or,
 * during a preset load, leaves a flag and a timer to do it later. ReloadFromDestIdx is where rows
 * get bound: it frees stale rows, closes the gaps, hands out new slots, then binds and shows the
 * widgets. Clicks and RemoveModulation go the other way and write to the cache.
 */
#include "jucemeridanelib/modulations/ModulationsDestPanel.h"

#include "jucemeridanelib/modulations/ModulationsCache.h"
#include "jucemeridanelib/modulations/MultiModulationsCache.h"

#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"
#include "jucemeridanelib/widgets/WidgetAttributes.h"
#include "jucemeridanelib/widgets/controls/ButtonControlled.h"
#include "jucemeridanelib/widgets/controls/Combobox.h"
#include "jucemeridanelib/widgets/controls/Slider.h"

#include "basictools/CException.h"
#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <cstdlib>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kClass = "ModulationsDestPanel.cpp";

template <typename Widget>
Widget* FindWidget(const DeclarativeUI::SmartComponent& panel, const std::string& name)
{
    // The result is null both when no child has the name and when the child is of another type, so
    // RequiredWidget reports the two cases alike.
    return dynamic_cast<Widget*>(panel.FindChildComponent(name, true, 0));
}

template <typename Widget>
Widget* RequiredWidget(const DeclarativeUI::SmartComponent& panel, const std::string& name)
{
    Widget* widget = FindWidget<Widget>(panel, name);
    if (widget == nullptr)
        THROW_CEXCEPTION("The widget " + panel.GetComponentName() + " should have a child called " +
                         name);
    return widget;
}

// Rebinding replaces the widget's parameter controllers: skipped when nothing changes.
void Rebind(DeclarativeUI::IViewControlled* widget, ParamId id)
{
    // Null is accepted because the second amount slider and the quantize button are optional. A
    // widget with several parameters is rebound even if its first id already matches.
    if (widget != nullptr && (widget->GetNbParams() != 1 || widget->GetParamIdFromIdx(0) != id))
        widget->SetParamIds({id});
}

// Opens or closes a widget only when that changes it.
void Show(DeclarativeUI::SmartComponent* widget, bool show)
{
    if (widget == nullptr || widget->isVisible() == show)
        return;
    if (show)
        widget->OpenComponent("");
    else
        widget->CloseComponent("");
}

}  // namespace

ModulationsDestPanel* ModulationsDestPanel::Create(XmlNode* node, const std::string& name,
                                                   DeclarativeUI::UIBuilder& builder)
{
    const int rows = std::atoi(RequiredAttribute(node, "nb-src-max", kClass).c_str());
    return new ModulationsDestPanel(name, builder.GetMultiModulationsCache(), rows,
                                    builder.GetPresetManager());
}

ModulationsDestPanel::ModulationsDestPanel(const std::string& name,
                                           std::shared_ptr<MultiModulationsCache> caches,
                                           int nbSrcMax, IPresetManager* presetManager)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mMultiModulationsCache(std::move(caches)),
      mPresetManager(presetManager),
      mNbSrcMax(nbSrcMax)
{
    // Checked first, since the connections and signals set up below go through the caches.
    if (mMultiModulationsCache == nullptr)
        THROW_CEXCEPTION("Cannot use a ModulationsDestPanel widget " + name +
                         " without defining a modulations on sharedcomponent");
    using namespace DeclarativeUI;
    RegisterSlot<void(int)>("OneDestinationChanged", e_void_int, [this](int) { OnCacheChanged(); });
    RegisterSlot<void(int)>("OneSourceChanged", e_void_int, [this](int) { OnCacheChanged(); });
    RegisterSlot<void(int)>("ReloadFromDestIdx", e_void_int,
                            [this](int destination) { ShowDestination(destination); });
    RegisterSlot<void(int)>("MIDILearn_ModeChange", e_void_int,
                            [this](int mode) { SetMidiLearnMode(mode); });
    RegisterSlot<void(int, int)>("Parameter_NotifyIdx", e_void_int_int,
                                 [this](int index, int value) { SetActiveCache(index, value); });
    // Every cache is connected, not just the current one, so switching the active cache needs no
    // reconnection.
    for (ModulationsCache* cache : mMultiModulationsCache->GetCaches())
        for (const char* signal : {"OneDestinationChanged", "OneSourceChanged"})
            if (!SignalConnector(cache, this).Connect(signal, signal))
                THROW_CEXCEPTION(std::string("Cannot connect signal ") + signal +
                                 " from ModulationsCache to slot " + signal +
                                 " from ModulationsDestPanel");
    // The number of destination signals is fixed here, from the cache current at construction. No
    // cache, or a cache without slots (-1), registers none.
    ModulationsCache* cache = mMultiModulationsCache->GetCurrentCache();
    const int destinations = cache == nullptr ? 0 : cache->GetNbDestinations();
    for (int d = 0; d < destinations; ++d)
    {
        // Each signal has its own allocation because its address is registered: growth of the
        // vector moves the pointers but not the signals.
        mDestinationSignals.push_back(std::make_unique<SignalVoidInt>());
        RegisterSignal("IsModulationOnDestination_" + std::to_string(d), e_void_int,
                       mDestinationSignals.back().get());
    }
}

ModulationsDestPanel::~ModulationsDestPanel()
{
    // The selectors keep a pointer to this panel as their listener, so it is withdrawn before the
    // panel goes.
    stopTimer();
    for (const Row& row : mRows)
        row.mSource->RemoveListener(this);
}

void ModulationsDestPanel::UpdateAfterChildrenLoading()
{
    const std::string name = GetComponentName();
    // Rows are numbered from 1 in the skin but from 0 in mRows.
    for (int i = 1; i <= mNbSrcMax; ++i)
    {
        const std::string number = std::to_string(i);
        Row row;
        row.mSource = RequiredWidget<Combobox>(*this, name + "_Src" + number);
        row.mSource->AddListener(this);
        // Read before the first reload rebinds the selector, so that a row freed later can return
        // to the parameter the skin gave it.
        row.mSourceDefaultParamId = row.mSource->GetParamIdFromIdx(0);
        try
        {
            row.mAmount = RequiredWidget<Slider>(*this, name + "_Amount" + number);
        }
        catch (...)
        {
            // This row is not in mRows yet, so the destructor would not find it; its listener has
            // to be removed here before the exception goes on.
            row.mSource->RemoveListener(this);
            throw;
        }
        row.mAmountBis = FindWidget<Slider>(*this, name + "_Amount" + number + "_Bis");
        row.mQuantize = FindWidget<ButtonControlled>(*this, name + "_Quantize" + number);
        mRows.push_back(row);
    }
}

void ModulationsDestPanel::InitAfterAllGUILoaded(DeclarativeUI::SmartComponent*)
{
    // Starts at destination 1, because 0 is the item that ClearSlot writes.
    ReloadFromDestIdx(1);
    UpdateDestinationSignals();
}

void ModulationsDestPanel::ShowRow(Row& row, bool show)
{
    ShowRow(row, show, show);
}

void ModulationsDestPanel::ShowRow(Row& row, bool showSource, bool showOthers)
{
    Show(row.mSource, showSource);
    Show(row.mAmount, showOthers);
    Show(row.mQuantize, showOthers);
    // The second amount slider is only enabled or disabled here; it is not opened or closed with
    // the rest of the row.
    if (row.mAmountBis != nullptr)
        row.mAmountBis->setEnabled(showOthers);
}

void ModulationsDestPanel::ReloadFromDestIdx(int destination)
{
    DUI_LOG_LOCATED(kLogGui, CLog::kInfo,
                    "ModulationsDestPanel - set destination idx = " + std::to_string(destination));
    // Stored even for -1, so later refreshes keep to the same choice.
    mCurrentDestIdx = destination;
    ModulationsCache* cache = mMultiModulationsCache->GetCurrentCache();
    if (destination != -1 && cache != nullptr)
    {
        std::vector<int> collected;
        int hidden = 0;
        for (int slot = 0; slot < cache->GetNbSlots(); ++slot)
        {
            // The pending slot skips the used test: a slot just reserved for destination 0 holds
            // source 0 and destination 0, which looks empty, and without this exception it would
            // get no row.
            if ((slot != mPendingSlot && !cache->IsSlotUsed(slot)) ||
                cache->GetDestinationIndex(slot) != destination)
                continue;
            // Slots beyond the rows stay as they are in the cache: showing never edits a preset.
            if (static_cast<int>(collected.size()) < mNbSrcMax)
                collected.push_back(slot);
            else
                ++hidden;
        }
        if (hidden > 0)
            DUI_LOG_LOCATED(kLogGui, CLog::kWarning,
                            "ModulationsDestPanel - " + std::to_string(hidden) +
                                " modulation slot(s) of destination " +
                                std::to_string(destination) +
                                " exceed the panel's rows and are not shown");
        // A row keeps its slot while the slot still reaches the destination shown, so rows do not
        // change places each time a value changes.
        for (Row& row : mRows)
            if (row.mSlotIdx != -1 && cache->GetDestinationIndex(row.mSlotIdx) != destination)
            {
                DUI_LOG_LOCATED(kLogGui, CLog::kWarning,
                                "Slot idx " + std::to_string(row.mSlotIdx) +
                                    " is no more affected to the current destination - clean it");
                row.mSlotIdx = -1;
            }
        // Gaps are closed before new slots are handed out. The slots already shown keep their
        // order at the top and new ones follow them.
        CompactRows();
        AssignSlotsToFreeRows(collected);
        const int perSlot = static_cast<int>(cache->GetNbParamsPerSlot());
        for (Row& row : mRows)
        {
            if (row.mSlotIdx == -1)
            {
                // A freed row returns to its own source parameter, so its selector no longer edits
                // the slot it showed before.
                Rebind(row.mSource, row.mSourceDefaultParamId);
                continue;
            }
            const ParamId source = cache->GetSlotParamId(row.mSlotIdx, 0);
            if (row.mSource->GetParamIdFromIdx(0) == source)
                continue;
            Rebind(row.mSource, source);
            const ParamId amount = cache->GetSlotParamId(row.mSlotIdx, 2);
            Rebind(row.mAmount, amount);
            Rebind(row.mAmountBis, amount);
            // Position 3 exists only with quantize. In a matrix of 3 per slot, slot 0 at position
            // 3 would be index 3, the source of slot 1.
            if (perSlot > 3)
                Rebind(row.mQuantize, cache->GetSlotParamId(row.mSlotIdx, 3));
        }
    }
    const bool reloaded = destination != -1 && cache != nullptr;
    // The first free row offers its source. After a reload, rows with a slot show everything
    // and the other free rows hide; without one, the other rows stay as they are.
    bool offered = false;
    // With 4 rows and 2 slots, rows 1 and 2 show everything, row 3 shows its source selector alone
    // and row 4 is hidden.
    for (Row& row : mRows)
    {
        const bool used = row.mSlotIdx != -1;
        const bool offer = !used && !offered;
        offered = offered || offer;
        if (reloaded)
            ShowRow(row, used || offer, used);
        else if (offer)
            Show(row.mSource, true);
    }
    // A reservation lasts for one reload; from then on the slot is judged by its values alone.
    mPendingSlot = -1;
}

void ModulationsDestPanel::ShowDestination(int destination)
{
    ReloadFromDestIdx(destination);
    UpdateDestinationSignals();
}

void ModulationsDestPanel::OnCacheChanged()
{
    // Set while RemoveModulation writes, so that its separate source and destination writes do not
    // each start a reload.
    if (mIsUpdatingCache)
        return;
    if (IsPresetLoading())
    {
        mRefreshPending = true;
        // The timer is left alone when it already runs, because starting it again would reset its
        // countdown, and a steady stream of changes could hold off the tick.
        if (!isTimerRunning())
            startTimer(kLoadingPollMs);
        return;
    }
    Refresh();
}

bool ModulationsDestPanel::IsPresetLoading() const
{
    // Without a preset manager nothing counts as loading, and changes are shown at once.
    return mPresetManager != nullptr && mPresetManager->IsPresetLoading();
}

void ModulationsDestPanel::Refresh()
{
    // The flag and the timer are cleared before the reload, so a change that arrives during it can
    // mark the panel stale again.
    mRefreshPending = false;
    stopTimer();
    ReloadFromDestIdx(mCurrentDestIdx);
    UpdateDestinationSignals();
}

void ModulationsDestPanel::timerCallback()
{
    // Returning without stopping the timer is what makes it poll again.
    if (IsPresetLoading())
        return;
    if (mRefreshPending)
        Refresh();
    else
        stopTimer();
}

void ModulationsDestPanel::SetActiveCache(int index, int value)
{
    mMultiModulationsCache->SetCacheActive(index, value);
    UpdateDestinationSignals();
}

void ModulationsDestPanel::SetMidiLearnMode(int mode)
{
    // Leaving the mode reloads the current destination, which works out again which widgets each
    // row shows. Entering it only opens widgets and leaves the rows' slots and bindings as they
    // are.
    if (mode == 0)
    {
        ReloadFromDestIdx(mCurrentDestIdx);
        return;
    }
    for (Row& row : mRows)
        ShowRow(row, true);
}

void ModulationsDestPanel::UpdateDestinationSignals()
{
    ModulationsCache* cache = mMultiModulationsCache->GetCurrentCache();
    if (cache == nullptr)
        return;
    // The current cache may offer more destinations than there were at construction, or -1 without
    // slots, so the count is held between 0 and the number of registered signals.
    const int destinations = std::min(std::max(cache->GetNbDestinations(), 0),
                                      static_cast<int>(mDestinationSignals.size()));
    std::vector<int> counts(static_cast<size_t>(destinations), 0);
    for (int slot = 0; slot < cache->GetNbSlots(); ++slot)
    {
        const int d = cache->GetDestinationIndex(slot);
        // A source of 0 does not count: a slot just reserved by a click leaves its destination at
        // 0 until a source is chosen. Slots (source 2, destination 1) and (source 0, destination
        // 3) give 1 for destination 1 and 0 for destination 3.
        if (d >= 0 && d < destinations && cache->GetSourceIndex(slot) != 0)
            ++counts[static_cast<size_t>(d)];
    }
    // Emitted for unchanged destinations too, so a receiver gets the full state at each update.
    for (int d = 0; d < destinations; ++d)
        (*mDestinationSignals[static_cast<size_t>(d)])(counts[static_cast<size_t>(d)] > 0 ? 1 : 0);
}

void ModulationsDestPanel::RemoveModulation(int slot)
{
    ModulationsCache* cache = mMultiModulationsCache->GetCurrentCache();
    if (cache == nullptr)
        return;
    mIsUpdatingCache = true;
    cache->ClearSlot(slot);
    // Only the row's slot index is reset; its widgets keep their bindings and visibility until the
    // next ReloadFromDestIdx.
    for (Row& row : mRows)
        if (row.mSlotIdx == slot)
            row.mSlotIdx = -1;
    mIsUpdatingCache = false;
}

// Moves the shown slots to the front in their present order: 5, -1, 2, -1 becomes 5, 2, -1, -1.
void ModulationsDestPanel::CompactRows()
{
    std::vector<int> shown;
    for (const Row& row : mRows)
        if (row.mSlotIdx != -1)
            shown.push_back(row.mSlotIdx);
    for (size_t i = 0; i < mRows.size(); ++i)
        mRows[i].mSlotIdx = i < shown.size() ? shown[i] : -1;
}

// Takes its own copy of the list, from which it strikes the slots that already have a row, so no
// slot is shown twice. With rows 5, 2, -1, -1 and slots 2, 3, 5, only 3 is left and goes to the
// third row.
void ModulationsDestPanel::AssignSlotsToFreeRows(std::vector<int> slots)
{
    for (const Row& row : mRows)
    {
        const auto found = std::find(slots.begin(), slots.end(), row.mSlotIdx);
        if (found != slots.end())
            slots.erase(found);
    }
    for (const int slot : slots)
    {
        const auto free = std::find_if(mRows.begin(), mRows.end(),
                                       [](const Row& row) { return row.mSlotIdx == -1; });
        // Slots that find no free row are dropped from the view only; the cache keeps them.
        if (free == mRows.end())
            return;
        free->mSlotIdx = slot;
    }
}

void ModulationsDestPanel::onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                                   const juce::MouseEvent&)
{
    ModulationsCache* cache = mMultiModulationsCache->GetCurrentCache();
    if (cache == nullptr)
        return;
    for (const Row& row : mRows)
    {
        // A row whose slot has become empty in the cache counts as free as well.
        if (row.mSlotIdx != -1 && cache->IsSlotUsed(row.mSlotIdx))
            continue;
        if (component == row.mSource)
        {
            // Set before the write, because the signal sent by SetSlot can start the reload that
            // reads it. In a full matrix it is -1 and SetSlot writes nothing.
            mPendingSlot = cache->FindFirstEmptySlot();
            cache->SetSlot(mPendingSlot, 0, mCurrentDestIdx);
            return;
        }
        DUI_LOG_LOCATED(kLogGui, CLog::kWarning,
                        "You should not be able to click on a slot which is not the first empty on "
                        "modulations dest panel");
    }
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
