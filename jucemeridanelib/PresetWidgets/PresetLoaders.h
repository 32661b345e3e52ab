#pragma once
// The preset loaders of the declarative UI.
//
// PresetLoaderComponent ("presetloader", "mode": "single", "multi" or "all", all by default):
// a field that shows a preset name; a press opens the preset popup menu (packs menu) and the
// chosen preset becomes the field's, announced by "ComponentChanged" (its name). It loads
// nothing itself: what is connected to "ComponentChanged" decides. "PresetLoader_OpenPopup"
// (its name) is emitted when the menu opens. Without a preset library (no browser controller)
// the press is logged and shows no menu. Slots "SelectPrevious" and "SelectNext" step through
// the menu's order and announce the new preset the same way.
//
// PresetMultiLoaderComponent ("presetmultiloader", "nb-child" rows): the panel of a multi
// preset, one row per voice, each with the loader "PresetMultiLoader_Preset_Single<n>" (n from
// 1; required) and optional buttons "PresetMultiLoader_Button_previous<n>", "..._next<n>",
// "..._save<n>", "..._Single<n>" and group label "PresetMultiLoader_SC_Group<n>". Rows whose
// voices hold presets of the same name form a group; the label shows the group number + 1 and
// opens the "Assign To" menu. A preset picked in a row goes to every voice of its group.
// Signals: "Children_State_Changed" (voice, 1 when in the current group),
// "CurrentGroupChanged_PresetName", "CurrentGroupChanged_Id". Slots: "presetchanged" (a row
// loader's name), "EditPreviousGroup", "EditNextGroup". It saves a voice as a single preset
// through the save popup named "PresetSavePopup" (an IPresetSavePopup: the preset browser's
// save popup), which the UI must hold.
//
// Message thread only, the preset manager's notifications included.

#include "jucemeridanelib/PresetWidgets/PresetPopupMenu.h"

#include "jucemeridanelib/widgets/controls/Button.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"

#include "basictools/xml/XmlTools.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}

// Told when the save popup was confirmed with the new identity.
class SavePopupListener
{
public:
    virtual ~SavePopupListener() = default;
    virtual void PopupSaveOk(const PresetDataId& newId) = 0;
};

// What the multi-loader needs of the preset browser's save popup.
class IPresetSavePopup
{
public:
    virtual ~IPresetSavePopup() = default;
    // Prepares the popup for saving `id` under a new name; `listener` is told on confirmation.
    virtual void OpenFor(const PresetDataId& id, SavePopupListener* listener) = 0;
};

class PresetLoaderComponent : public DeclarativeUI::SmartComponent
{
public:
    PresetLoaderComponent(const std::string& name, IPresetManager* manager, int mode);
    ~PresetLoaderComponent() override;

    static PresetLoaderComponent* Create(XmlNode* node, const std::string& name,
                                         DeclarativeUI::UIBuilder& builder);

    const PresetDataId& GetPresetId() const { return mMenu.GetCurrentPresetId(); }
    void SetPresetId(const PresetDataId& id, bool notify);
    void RefreshText();
    PresetPopupMenu& GetPopupMenu() { return mMenu; }
    // Steps the menu's choice; true (and "ComponentChanged") when it moved.
    bool SelectNext() { return Step(1); }
    bool SelectPrevious() { return Step(-1); }

    void mouseDown(const juce::MouseEvent& event) override;
    void enablementChanged() override;

private:
    bool Step(int direction);

    IPresetManager* mManager;
    PresetPopupMenu mMenu;
    DeclarativeUI::SignalVoidString mOpenPopup;
};

class PresetMultiLoaderComponent : public DeclarativeUI::SmartComponent,
                                   public DeclarativeUI::ISmartComponentListener,
                                   public IPresetManager::IListener,
                                   public SavePopupListener
{
public:
    struct Row
    {
        int mIndex = -1;
        Button* mNext = nullptr;
        Button* mPrevious = nullptr;
        Button* mSave = nullptr;
        Button* mSingle = nullptr;
        PresetLoaderComponent* mLoader = nullptr;
        PresetDataId mPreset;
        DeclarativeUI::SmartComponent* mGroupLabel = nullptr;
        int mGroup = -1;
    };

    PresetMultiLoaderComponent(const std::string& name, IPresetManager* manager, int childCount,
                               int slotIndex);
    ~PresetMultiLoaderComponent() override;

    static PresetMultiLoaderComponent* Create(XmlNode* node, const std::string& name,
                                              DeclarativeUI::UIBuilder& builder);

    PresetDataId GetCurrentPresetId() const;
    std::vector<PresetDataId> GetCurrentChildren() const;
    PresetDataId GetRowPresetId(int row) const;
    // Entry g: the first row of group g; rows without a group are skipped.
    std::vector<Row> GetGroups() const;
    void UpdateGroupNumbers();
    void SendSingleStateChanged();
    void EditGroup(int direction);
    void OnLoaderPresetChanged(const std::string& loaderName);
    void StoreRowPresets();
    // The "Assign To" menu of a row, and what a choice in it does.
    DeclarativeUI::MenuDescription BuildAssignMenu() const;
    void AssignRowToGroup(int row, int chosenId);

    const std::vector<Row>& GetRows() const { return mRows; }
    int GetCurrentGroup() const { return mCurrentGroup; }

    void UpdateAfterChildrenLoading() override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void InitAfterAllGUILoaded(DeclarativeUI::SmartComponent* root) override;
    void onSmartComponentClicked(DeclarativeUI::SmartComponent* component,
                                 const juce::MouseEvent& event) override;
    void onSmartComponentDeleted(DeclarativeUI::SmartComponent* component) override;
    void OnPresetListChanged() override;
    void OnPresetLoaded() override;
    void OnPresetSelected(const PresetDataId& id, bool isSlotChild) override;
    void PopupSaveOk(const PresetDataId& newId) override;

private:
    void ForgetRows();
    // A failed build of the rows: the unfinished row's and every earlier row's components are
    // let go, the panel leaves the preset manager's listeners (no notification reaches a
    // half-built panel), and the message is thrown.
    [[noreturn]] void AbandonRows(Row& unfinished, const std::string& message);

    IPresetManager* mManager;
    IPresetSavePopup* mSavePopup = nullptr;
    int mSaveRow = -1;
    int mSlotIndex;
    std::vector<Row> mRows;
    int mChildCount;
    int mCurrentGroup = -1;
    DeclarativeUI::SignalVoidIntInt mStateChanged;
    DeclarativeUI::SignalVoidString mGroupName;
    DeclarativeUI::SignalVoidString mGroupId;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
