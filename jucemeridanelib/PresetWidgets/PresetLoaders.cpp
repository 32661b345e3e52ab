/*
 * Implements the widget that shows a preset's name and opens the preset menu, and the panel that
 * runs one such loader for each child of a multi preset. A choice in a loader emits
 * ComponentChanged; the panel's presetchanged slot gives the preset to the rows of the same group,
 * stores it in the manager and sends the new state out. In the other direction, the manager's
 * notifications rebuild the rows from its current preset. UpdateAfterChildrenLoading must fill the
 * rows before InitAfterAllGUILoaded does the first refresh, which would otherwise find none.
 */
#include "jucemeridanelib/PresetWidgets/PresetLoaders.h"

#include "jucemeridanelib/Preset/PresetVocabulary.h"

#include "jucemeridanelib/widgets/WidgetErrors.h"

#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/declarativeui/signals/SignalConnector.h"

#include <boost/any.hpp>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

using DeclarativeUI::MenuDescription;
using DeclarativeUI::MenuEntry;
using DeclarativeUI::SmartComponent;

namespace {

constexpr const char* kMultiClass = "PresetMultiLoaderComponent";

// Finds the signal by name and calls it with the component's own name, which is how the receiver
// tells its senders apart. A component without that signal is passed over. The holder must contain
// a pointer to a SignalVoidString, as boost::any_cast throws on another type.
void EmitComponentChanged(SmartComponent& component)
{
    DeclarativeUI::SignalSlotInfo info;
    if (component.GetSignal("ComponentChanged", info))
        (*boost::any_cast<DeclarativeUI::SignalVoidString*>(info.mHolder))(
            component.GetComponentName());
}

void LogGui(const std::string& text)
{
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// PresetLoaderComponent

PresetLoaderComponent::PresetLoaderComponent(const std::string& name, IPresetManager* manager,
                                             int mode)
    : SmartComponent(name), mManager(manager), mMenu(manager, mode)
{
    RegisterSignal("PresetLoader_OpenPopup", DeclarativeUI::e_void_string, &mOpenPopup);
    RegisterSlot<void()>("SelectPrevious", DeclarativeUI::e_void_void,
                         [this] { SelectPrevious(); });
    RegisterSlot<void()>("SelectNext", DeclarativeUI::e_void_void, [this] { SelectNext(); });
    mClickOnMouseDown = true;
}

PresetLoaderComponent::~PresetLoaderComponent()
{
    // The slots capture this, so incoming connections have to be cut before the members are
    // destroyed.
    DisconnectIncomingConnections();
}

PresetLoaderComponent* PresetLoaderComponent::Create(XmlNode* node, const std::string& name,
                                                     DeclarativeUI::UIBuilder& builder)
{
    // Mode 2 applies when the attribute is missing and also when its text is not in
    // kPresetLoaderModes; an unknown word is not an error.
    int mode = 2;
    if (const XmlAttribute* attribute = node->first_attribute("mode"))
    {
        const auto found = kPresetLoaderModes.find(AttributeValue(*attribute));
        if (found != kPresetLoaderModes.end())
            mode = found->second;
    }
    return new PresetLoaderComponent(name, builder.GetPresetManager(), mode);
}

// The panel passes notify as false when it updates its rows. With true, the signal would come back
// to OnLoaderPresetChanged, which is itself setting the loaders.
void PresetLoaderComponent::SetPresetId(const PresetDataId& id, bool notify)
{
    mMenu.SetCurrentPresetId(id);
    SetText(GetPresetId().name);
    repaint();
    if (notify)
        EmitComponentChanged(*this);
}

void PresetLoaderComponent::RefreshText()
{
    // A loader without a manager shows the bare name, with no modified mark.
    SetText(GetPresetId().name + (mManager != nullptr ? mManager->GetModifiedMark() : ""));
    repaint();
}

// Steps forward for a positive direction and back for zero or less. A position at or past the
// cache size means that no preset was found; the text then stays and no signal goes out. A
// runtime_error from the menu is logged and counts as no step.
bool PresetLoaderComponent::Step(int direction)
{
    try
    {
        const std::size_t position =
            direction > 0 ? mMenu.SelectNextPreset() : mMenu.SelectPreviousPreset();
        if (position >= mMenu.GetCache().size())
            return false;
    }
    catch (const std::runtime_error& error)
    {
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "no preset menu: ", error.what());
        return false;
    }
    SetPresetId(mMenu.GetCurrentPresetId(), true);
    return true;
}

void PresetLoaderComponent::mouseDown(const juce::MouseEvent& event)
{
    if (!isEnabled())
        return;
    // Signal handlers, the base class click and the open menu can each run code that deletes this
    // loader. The SafePointer then turns null, so it is tested after each of them before the
    // object is used further.
    const juce::Component::SafePointer<PresetLoaderComponent> self(this);
    mOpenPopup(GetComponentName());
    if (self == nullptr)
        return;
    SmartComponent::mouseDown(event);
    if (self == nullptr)
        return;
    int chosen = 0;
    try
    {
        chosen = mMenu.ShowPopupMenu(PresetPopupMenu::kPacksMenu, true);
    }
    catch (const std::runtime_error& error)
    {
        // No preset library: nothing to offer.
        DUI_LOG_LOCATED(kLogGui, CLog::kError, "no preset menu: ", error.what());
        return;
    }
    // The menu already holds the chosen preset here, so it is read back from there. A result of 0
    // changes nothing and emits nothing.
    if (self != nullptr && chosen > 0)
        SetPresetId(mMenu.GetCurrentPresetId(), true);
}

void PresetLoaderComponent::enablementChanged()
{
    // JUCE colours are ARGB, so the enabled value is white with alpha 0.
    SetForegroundColour(isEnabled() ? juce::Colour(0x00FFFFFFu) : mDisableColour);
    SmartComponent::enablementChanged();
}

// ---------------------------------------------------------------------------------------------
// PresetMultiLoaderComponent

PresetMultiLoaderComponent::PresetMultiLoaderComponent(const std::string& name,
                                                       IPresetManager* manager, int childCount,
                                                       int slotIndex)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mManager(manager),
      mSlotIndex(slotIndex),
      mChildCount(childCount)
{
    RegisterSignal("Children_State_Changed", DeclarativeUI::e_void_int_int, &mStateChanged);
    RegisterSignal("CurrentGroupChanged_PresetName", DeclarativeUI::e_void_string, &mGroupName);
    RegisterSignal("CurrentGroupChanged_Id", DeclarativeUI::e_void_string, &mGroupId);
    // The string is the name of the loader that sent ComponentChanged, and it selects the row.
    RegisterSlot<void(const std::string&)>("presetchanged", DeclarativeUI::e_void_string,
                                           [this](const std::string& loader) {
                                               OnLoaderPresetChanged(loader);
                                           });
    RegisterSlot<void(const std::string&)>("EditPreviousGroup", DeclarativeUI::e_void_string,
                                           [this](const std::string&) { EditGroup(-1); });
    RegisterSlot<void(const std::string&)>("EditNextGroup", DeclarativeUI::e_void_string,
                                           [this](const std::string&) { EditGroup(1); });
    // Notifications can arrive before the rows exist; the handlers loop over mRows and have
    // nothing to update until it is filled.
    if (mManager != nullptr)
        mManager->AddListener(this);
}

PresetMultiLoaderComponent::~PresetMultiLoaderComponent()
{
    // The manager goes first, so that it cannot notify a panel whose rows are already gone.
    if (mManager != nullptr)
        mManager->RemoveListener(this);
    ForgetRows();
    DisconnectIncomingConnections();
}

// Backs out of UpdateAfterChildrenLoading and ends by throwing. The unfinished row already has
// this panel as listener on its widgets, so it is added to mRows for ForgetRows to reach it: a
// failure at index 2 unhooks rows 0, 1 and 2.
void PresetMultiLoaderComponent::AbandonRows(Row& unfinished, const std::string& message)
{
    mRows.push_back(unfinished);
    ForgetRows();
    if (mManager != nullptr)
        mManager->RemoveListener(this);
    WIDGET_THROW(kMultiClass, message);
}

// Takes the panel off the widgets that still exist; onSmartComponentDeleted has set the pointers
// of deleted ones to null. The loader is not in the list because it is linked by a signal and not
// by a listener.
void PresetMultiLoaderComponent::ForgetRows()
{
    for (Row& row : mRows)
        for (SmartComponent* c :
             std::initializer_list<SmartComponent*>{row.mNext, row.mPrevious, row.mSave,
                                                    row.mSingle, row.mGroupLabel})
            if (c != nullptr)
                c->RemoveListener(this);
    mRows.clear();
}

PresetMultiLoaderComponent* PresetMultiLoaderComponent::Create(XmlNode* node,
                                                               const std::string& name,
                                                               DeclarativeUI::UIBuilder& builder)
{
    // The child count is mandatory and is evaluated against the builder's context, which also
    // supplies the slot index.
    const XmlAttribute* count = node->first_attribute("nb-child");
    if (count == nullptr)
        WIDGET_THROW(kMultiClass, "Attribute (nb-child) required not defined");
    const DeclarativeUI::UIBuilderContext& context = builder.GetContext();
    return new PresetMultiLoaderComponent(
        name, builder.GetPresetManager(),
        DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*count), context),
        context.mSlotIndex);
}

void PresetMultiLoaderComponent::UpdateAfterChildrenLoading()
{
    // Rows are built once. A second pass would add the listeners and signal connections again.
    if (!mRows.empty())
        return;
    for (int i = 0; i < mChildCount; ++i)
    {
        // Widget names count from 1 and mIndex from 0: row 0 looks for
        // PresetMultiLoader_Button_Single1.
        const std::string n = std::to_string(i + 1);
        auto find = [this](const std::string& childName) {
            return FindChildComponent(childName, true, 0);
        };
        Row row;
        row.mIndex = i;
        // The buttons and the label are optional and may stay null, which the other methods allow
        // for. Only the loader is required.
        row.mSingle = dynamic_cast<Button*>(find("PresetMultiLoader_Button_Single" + n));
        row.mPrevious = dynamic_cast<Button*>(find("PresetMultiLoader_Button_previous" + n));
        row.mNext = dynamic_cast<Button*>(find("PresetMultiLoader_Button_next" + n));
        row.mSave = dynamic_cast<Button*>(find("PresetMultiLoader_Button_save" + n));
        row.mGroupLabel = find("PresetMultiLoader_SC_Group" + n);
        for (SmartComponent* c :
             std::initializer_list<SmartComponent*>{row.mSingle, row.mPrevious, row.mNext,
                                                    row.mSave, row.mGroupLabel})
            if (c != nullptr)
                c->AddListener(this);
        row.mLoader =
            dynamic_cast<PresetLoaderComponent*>(find("PresetMultiLoader_Preset_Single" + n));
        if (row.mLoader == nullptr)
            AbandonRows(row,
                        "The PresetLoaderComponent has not been defined - "
                        "PresetMultiLoader_Preset_Single" +
                            n);
        row.mLoader->GetPopupMenu().SetFilterSection(false);
        // From here on a choice in this row's menu reaches OnLoaderPresetChanged.
        DeclarativeUI::SignalConnector connector(row.mLoader, this);
        if (!connector.Connect("ComponentChanged", "presetchanged"))
            AbandonRows(row,
                        "Cannot connect signal ComponentChanged from "
                        "PresetLoaderComponent to slot presetchanged from "
                        "PresetMultiLoaderComponent");
        mRows.push_back(row);
    }
}

void PresetMultiLoaderComponent::InitAfterAllGUILoaded(SmartComponent* root)
{
    // The search starts at the root, not at this panel. A null root, a missing popup and a
    // component of another type all end in the same exception, so the refresh below runs only when
    // there is a popup.
    SmartComponent* found =
        root != nullptr ? root->FindChildComponent("PresetSavePopup", true, 0) : nullptr;
    mSavePopup = dynamic_cast<IPresetSavePopup*>(found);
    if (mSavePopup == nullptr)
        throw std::runtime_error(
            "Mandatory component preset save popup not found in PresetMultiLoaderComponent");
    OnPresetLoaded();
}

// Slots count from 1 and the vector from 0: slot 2 reads slotChildren[1]. Slot 0, or a slot past
// the end of the vector, gives the id of the whole preset.
PresetDataId PresetMultiLoaderComponent::GetCurrentPresetId() const
{
    const PresetData& current = mManager->GetCurrentPreset();
    if (mSlotIndex >= 1 && static_cast<std::size_t>(mSlotIndex - 1) < current.slotChildren.size())
        return current.slotChildren[static_cast<std::size_t>(mSlotIndex - 1)];
    return current.id;
}

// Follows the same slot rule on slotChildLists: slot 2 reads slotChildLists[1]. Without a matching
// slot the rows show slotChildren itself, so that vector holds row presets here but slot presets
// in GetCurrentPresetId.
std::vector<PresetDataId> PresetMultiLoaderComponent::GetCurrentChildren() const
{
    const PresetData& current = mManager->GetCurrentPreset();
    if (mSlotIndex >= 1 && static_cast<std::size_t>(mSlotIndex - 1) < current.slotChildLists.size())
        return current.slotChildLists[static_cast<std::size_t>(mSlotIndex - 1)];
    return current.slotChildren;
}

PresetDataId PresetMultiLoaderComponent::GetRowPresetId(int row) const
{
    if (row < 0 || static_cast<std::size_t>(row) >= mRows.size())
        return {};
    return mRows[static_cast<std::size_t>(row)].mLoader->GetPresetId();
}

// Builds a table indexed by group number, with as many entries as there are rows. Each used entry
// is a copy of the first row in that group, and an entry left with mGroup at -1 is a free number.
// Row groups 0, 0, 2, 0 give row 0, free, row 2, free. Being copies, the entries do not follow
// later changes to the rows.
std::vector<PresetMultiLoaderComponent::Row> PresetMultiLoaderComponent::GetGroups() const
{
    std::vector<Row> groups(mRows.size());
    for (const Row& row : mRows)
    {
        // A row without a group yet (before the first refresh) has no entry.
        if (row.mGroup < 0 || static_cast<std::size_t>(row.mGroup) >= groups.size())
            continue;
        Row& entry = groups[static_cast<std::size_t>(row.mGroup)];
        if (entry.mGroup == -1)
            entry = row;
    }
    return groups;
}

// Rebuilds the rows from the manager's current preset. A row past the end of the child list shows
// the preset itself: with 2 children and 4 rows, rows 2 and 3 take current. An empty child list
// disables the loaders and closes the side controls. The order at the end matters, since group
// numbers are worked out from the new mPreset values and the state is sent from the group numbers.
void PresetMultiLoaderComponent::OnPresetLoaded()
{
    const PresetDataId current = GetCurrentPresetId();
    const std::vector<PresetDataId> children = GetCurrentChildren();
    LogGui("PresetMultiLoaderComponent : the current preset has changed " + current.ToString());
    const bool multi = !children.empty();
    for (Row& row : mRows)
    {
        const PresetDataId id = static_cast<std::size_t>(row.mIndex) < children.size()
                                    ? children[static_cast<std::size_t>(row.mIndex)]
                                    : current;
        row.mPreset = id;
        row.mLoader->GetPopupMenu().SetCurrentPresetId(id);
        row.mLoader->SetText(id.name);
        row.mLoader->repaint();
        row.mLoader->setEnabled(multi);
        // mSingle is left out, so this loop does not open or close the Single button.
        for (SmartComponent* c : std::initializer_list<SmartComponent*>{row.mNext, row.mPrevious,
                                                                        row.mSave, row.mGroupLabel})
            if (c != nullptr)
                c->OpenOrClose(multi ? 1 : 0);
    }
    UpdateGroupNumbers();
    SendSingleStateChanged();
}

void PresetMultiLoaderComponent::OnPresetListChanged()
{
    LogGui("PresetMultiLoaderComponent : the preset manager has changed ");
    OnPresetLoaded();
}

// Refreshes the modified mark without rebuilding the rows. Rows match on name and pack, so one
// call can update several of them, and the group name is sent again for a match in the current
// group.
void PresetMultiLoaderComponent::OnPresetSelected(const PresetDataId& id, bool isSlotChild)
{
    if (!isSlotChild)
        return;
    for (Row& row : mRows)
    {
        if (row.mPreset.name != id.name || row.mPreset.pack != id.pack)
            continue;
        row.mLoader->RefreshText();
        if (row.mGroup == mCurrentGroup)
            mGroupName(row.mPreset.name + mManager->GetModifiedMark());
    }
}

// Puts rows with the same preset name in one group, numbered by first appearance: names A, B, A, C
// give groups 0, 1, 0, 2, shown as 1, 2, 1, 3. With mode 0 all rows share group 0. Numbers set
// earlier by AssignRowToGroup are overwritten.
void PresetMultiLoaderComponent::UpdateGroupNumbers()
{
    mCurrentGroup = -1;
    const bool multi = GetCurrentPresetId().mode != 0;
    std::vector<std::string> names;
    for (Row& row : mRows)
    {
        if (multi)
        {
            auto found = std::find(names.begin(), names.end(), row.mPreset.name);
            // insert returns an iterator into the grown vector, so the subtraction below holds
            // even if the elements were moved.
            if (found == names.end())
                found = names.insert(names.end(), row.mPreset.name);
            row.mGroup = static_cast<int>(found - names.begin());
        }
        else
        {
            row.mGroup = 0;
        }
        if (row.mGroupLabel != nullptr)
        {
            row.mGroupLabel->SetText(std::to_string(row.mGroup + 1));
            row.mGroupLabel->repaint();
        }
    }
    // Makes the first row's group current; without rows it stays -1.
    if (!mRows.empty())
        mCurrentGroup = mRows.front().mGroup;
}

// Sends 1 for the rows of the current group and 0 for the others: groups 0, 1, 0 with group 0
// current give 1, 0, 1. With mode 0 only row 0 gets 1. The name and number of the current group
// follow once, taken from its first row, and the number counts from 1.
void PresetMultiLoaderComponent::SendSingleStateChanged()
{
    LogGui("PresetMultiLoaderComponent : send single state changed ");
    const bool multi = GetCurrentPresetId().mode != 0;
    for (const Row& row : mRows)
        mStateChanged(row.mIndex,
                      multi ? (row.mGroup == mCurrentGroup ? 1 : 0) : (row.mIndex == 0 ? 1 : 0));
    for (const Row& row : mRows)
    {
        if (row.mGroup != mCurrentGroup)
            continue;
        mGroupName(row.mPreset.name + mManager->GetModifiedMark());
        mGroupId(std::to_string(row.mGroup + 1));
        break;
    }
}

// Makes the next group current for a direction of 1 or more, otherwise the previous one, wrapping
// round at the ends.
void PresetMultiLoaderComponent::EditGroup(int direction)
{
    const std::vector<Row> groups = GetGroups();
    const int count = static_cast<int>(groups.size());
    // A group can be chosen if it is in use, is not the current one and has the Single button of
    // its first row switched on. A missing button counts as on.
    auto qualifies = [this, &groups](int entry) {
        const Row& row = groups[static_cast<std::size_t>(entry)];
        return row.mGroup != -1 && row.mGroup != mCurrentGroup &&
               (row.mSingle == nullptr || row.mSingle->GetToggleState());
    };
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (groups[static_cast<std::size_t>(i)].mGroup == mCurrentGroup && mCurrentGroup != -1)
            current = i;
    int found = -1;
    if (direction >= 1)
    {
        // With three groups and current at 1, the first loop tries 2 and the second tries 0 and
        // then 1, which qualifies rejects as the current one.
        for (int i = current + 1; i < count && found < 0; ++i)
            if (qualifies(i))
                found = i;
        for (int i = 0; i <= current && found < 0; ++i)
            if (qualifies(i))
                found = i;
    }
    else
    {
        // With no current group the search starts at the last entry; with current at 1 it starts
        // at 0.
        const int start = current < 0 ? count - 1 : current - 1;
        for (int i = start; i >= 0 && found < 0; --i)
            if (qualifies(i))
                found = i;
        // The wrapped part runs from the last entry down to current. std::max keeps the index from
        // reaching -1 when there is no current group.
        for (int i = count - 1; i >= std::max(current, 0) && found < 0; --i)
            if (qualifies(i))
                found = i;
    }
    if (found >= 0)
    {
        mCurrentGroup = groups[static_cast<std::size_t>(found)].mGroup;
        SendSingleStateChanged();
    }
    else if (current >= 0)
    {
        // No other group can be chosen, so the unchanged state is sent again and receivers show
        // what is still current.
        SendSingleStateChanged();
    }
    else
    {
        LogGui("PresetMultiLoaderComponent : No free group - dont change the active one's");
    }
}

// Reached through a loader's signal, and called directly after a step or a save. A name that
// matches no row is ignored.
void PresetMultiLoaderComponent::OnLoaderPresetChanged(const std::string& loaderName)
{
    const auto source = std::find_if(mRows.begin(), mRows.end(), [&loaderName](const Row& row) {
        return row.mLoader->GetComponentName() == loaderName;
    });
    if (source == mRows.end())
        return;
    const PresetDataId id = source->mLoader->GetPresetId();
    const int group = source->mGroup;
    // The source row belongs to its own group, so this loop updates it together with the others.
    for (Row& row : mRows)
    {
        if (row.mGroup != group)
            continue;
        mManager->StoreSlotPreset(id, row.mIndex);
        row.mLoader->SetPresetId(id, false);
        row.mPreset = id;
    }
    // Must follow the loop, because it stores the mPreset values set there.
    StoreRowPresets();
    SendSingleStateChanged();
}

// Edits a copy of the manager's child list and hands it back in one call. Only positions present
// in both are written: 4 rows and 2 children change entries 0 and 1, while children beyond the
// rows keep their ids.
void PresetMultiLoaderComponent::StoreRowPresets()
{
    std::vector<PresetDataId> list = mManager->GetEditedSlotChildren();
    for (std::size_t i = 0; i < mRows.size() && i < list.size(); ++i)
        list[i] = mRows[i].mPreset;
    mManager->SetEditedSlotChildren(list);
}

// Item ids are the group entry plus 1, which leaves 0 for no choice. Only the first free entry is
// offered as a new group: three rows in groups 0, 1, 0 give items 1 and 2, and a new group with id
// 3.
MenuDescription PresetMultiLoaderComponent::BuildAssignMenu() const
{
    const std::vector<Row> groups = GetGroups();
    int free = -1;
    MenuDescription menu;
    menu.mEntries.push_back(MenuEntry::Header("Assign To"));
    for (std::size_t j = 0; j < groups.size(); ++j)
    {
        if (groups[j].mGroup == -1)
        {
            if (free < 0)
                free = static_cast<int>(j);
            continue;
        }
        menu.mEntries.push_back(
            MenuEntry::Item(static_cast<int>(j) + 1,
                            "G" + std::to_string(j + 1) + ": " + groups[j].mPreset.name));
    }
    menu.mEntries.push_back(MenuEntry::Separator());
    // With no free entry the item has id 0: it can never be chosen.
    menu.mEntries.push_back(MenuEntry::Item(free + 1, "Create New group", free >= 0));
    return menu;
}

// Joining a group in use copies the preset and parameters of its first row. Taking a free entry
// changes only the row's number and label. A choice of 0 or an index out of range does nothing.
void PresetMultiLoaderComponent::AssignRowToGroup(int rowIndex, int chosenId)
{
    // Taken before the row gets its new number, so the chosen entry still shows whether the group
    // was free and which row came first in it.
    const std::vector<Row> groups = GetGroups();
    const int entry = chosenId - 1;
    if (entry < 0 || static_cast<std::size_t>(entry) >= groups.size() || rowIndex < 0 ||
        static_cast<std::size_t>(rowIndex) >= mRows.size())
        return;
    const Row& group = groups[static_cast<std::size_t>(entry)];
    LogGui("Assign Voice to group " + std::to_string(group.mGroup) + " not yet assigned");
    Row& row = mRows[static_cast<std::size_t>(rowIndex)];
    row.mGroup = entry;
    if (row.mGroupLabel != nullptr)
    {
        row.mGroupLabel->SetText(std::to_string(chosenId));
        row.mGroupLabel->repaint();
    }
    // A free entry has no source row, so there is nothing to copy.
    const int source = group.mIndex;
    if (source == -1)
        return;
    LogGui("Copy voice " + std::to_string(source) + " to " + std::to_string(rowIndex) +
           " onto group " + std::to_string(group.mGroup));
    const PresetDataId preset = mRows[static_cast<std::size_t>(source)].mPreset;
    row.mLoader->SetPresetId(preset, false);
    row.mPreset = preset;
    StoreRowPresets();
    SendSingleStateChanged();
    // Runs last, after the row and the manager's child list have taken the new preset.
    mManager->ApplyParamsWithWrapper(source, rowIndex);
}

void PresetMultiLoaderComponent::onSmartComponentClicked(SmartComponent* component,
                                                         const juce::MouseEvent&)
{
    for (std::size_t i = 0; i < mRows.size(); ++i)
    {
        Row& row = mRows[i];
        // The button's toggle state is read by EditGroup when it is needed, so the click itself
        // needs no work.
        if (component == row.mSingle)
            return;
        if (component == row.mGroupLabel)
        {
            const int chosen = DeclarativeUI::RunMenu(BuildAssignMenu(), row.mGroupLabel);
            AssignRowToGroup(static_cast<int>(i), chosen);
            return;
        }
        if (component == row.mPrevious || component == row.mNext)
        {
            PresetPopupMenu& menu = row.mLoader->GetPopupMenu();
            try
            {
                const std::size_t at =
                    component == row.mNext ? menu.SelectNextPreset() : menu.SelectPreviousPreset();
                if (at < menu.GetCache().size())
                {
                    // Notification is off because the next line calls the handler directly; with
                    // both, the group would be updated twice.
                    row.mLoader->SetPresetId(menu.GetCurrentPresetId(), false);
                    OnLoaderPresetChanged(row.mLoader->GetComponentName());
                }
            }
            catch (const std::runtime_error& error)
            {
                DUI_LOG_LOCATED(kLogGui, CLog::kError, "no preset menu: ", error.what());
            }
            return;
        }
        if (component == row.mSave)
        {
            // The popup answers later through PopupSaveOk, which receives only the new id, so the
            // row has to be remembered here.
            mSaveRow = static_cast<int>(i);
            if (mSavePopup != nullptr)
            {
                mSavePopup->OpenFor(GetRowPresetId(mSaveRow), this);
                if (auto* popup = dynamic_cast<SmartComponent*>(mSavePopup))
                    popup->OpenComponent(std::string());
            }
        }
    }
}

// Clears the row pointers to the widget being deleted, so that later refreshes and ForgetRows pass
// over it.
void PresetMultiLoaderComponent::onSmartComponentDeleted(SmartComponent* component)
{
    component->RemoveListener(this);
    // Generic because the rows hold both Button and SmartComponent pointers.
    auto forget = [component](auto*& pointer) {
        if (pointer == component)
            pointer = nullptr;
    };
    for (Row& row : mRows)
    {
        forget(row.mNext);
        forget(row.mPrevious);
        forget(row.mSave);
        forget(row.mSingle);
        forget(row.mGroupLabel);
    }
}

// Saves the remembered row as a single preset under newId, which needs both a name and a pack.
// Only after a successful save does the loader take the new id, and the rest of its group follows
// through OnLoaderPresetChanged.
void PresetMultiLoaderComponent::PopupSaveOk(const PresetDataId& newId)
{
    const int k = mSaveRow;
    if (k >= 0 && static_cast<std::size_t>(k) < mRows.size())
    {
        PresetData preset = mManager->BuildPartSinglePreset(GetRowPresetId(k), k);
        preset.id = newId;
        if (!newId.name.empty() && !newId.pack.empty() &&
            mManager->SavePresetFileAndUpdatePresetList(preset, 0))
        {
            PresetLoaderComponent* loader = mRows[static_cast<std::size_t>(k)].mLoader;
            loader->SetPresetId(preset.id, false);
            OnLoaderPresetChanged(loader->GetComponentName());
        }
    }
    // Runs in every case, so after a refused or failed save the rows also show the manager's
    // current preset again.
    OnPresetLoaded();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
