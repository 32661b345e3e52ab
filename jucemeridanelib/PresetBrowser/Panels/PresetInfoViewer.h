#pragma once
// PresetInfoViewer ("preset-viewer"): the information panel of the presets selected in the
// browser's result list: name, instrument, sound designer, comment, type, pack, favourite and
// characteristics, "Multiple Selection" where the selected presets differ. The edit button
// switches edit mode and applies the edit (PresetInfoEditor: who may edit, the "Overwriting"
// refusal, the files and rows renamed); the delete button asks first, naming the presets
// ("Are you sure you want to delete 1 preset "Warm Pad" ?") and refuses factory presets outside
// sound-design mode; the favourite button marks every shown preset. After the unsaved "New
// Multi" preset is loaded the panel shows it and its buttons ask for "SaveAs".
//
// The panel works on the rows selected in the browser: with none, Edit and Delete are not
// offered, and a panel that finds itself showing other presets than the selected ones (the
// browser's results changed under it) shows the selection instead of acting. After a delete
// the filter lists and the results are read again; when the loaded preset was among the
// deleted, the browser's first preset is selected and loaded (the whole library's when the
// results are left empty), so nothing shows a preset that is gone; otherwise the loaded preset
// stays selected.
//
// A double click on a field starts the edit where it is allowed (the field double-clicked takes
// the keyboard focus; a factory preset outside sound-design mode asks for "SaveAs"), and Return
// in the name or sound designer field applies it. While the panel edits, the preset manager's
// info-edit flag is set: the browser's selection is then shown but not loaded, and an applied
// new name is announced ("PresetNameChanged") instead of a new query.
//
// Children: "preset_viewer_characteristics", "Preset Comments Editor", "Preset Name Editor",
// "Preset Sound Designer Editor", "Preset Instrument Editor", "Preset Type Selector", "Preset
// Pack Selector", "Preset Favorite Selector", "edit save preset view button", "delete cancel
// preset button"; optional: "Playlists Viewer" (the playlists that hold the shown preset, as
// "<idx + 1> - <name>"); under the root: the browser panel and "confirm delete preset dialog".
// Slots: "UpdatePresetInfo", "switch-edit-mode" (int), "delete-preset" (int),
// "component-event" (text, int). Signals: "SaveAs", "PresetNameChanged" (text).
//
// Message thread only.

#include "jucemeridanelib/PresetBrowser/Controller/PresetInfoEditor.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include "basictools/xml/XmlTools.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}
class BrowserCombobox;
class Button;
class OkCancelDialog;
class PresetBrowser;
class PresetBrowserController;
class SmartFilledComponent;
class TextBox;

class PresetInfoViewer : public DeclarativeUI::SmartComponent,
                         public DeclarativeUI::ISmartComponentListener,
                         public IPresetInfoView,
                         public IPresetManager::IListener
{
public:
    static constexpr const char* kElement = "preset-viewer";
    static constexpr const char* kNotAllowed = "You are not allowed to delete the selected presets";

    // `manager` may be null (no new-multi display, no preferences).
    PresetInfoViewer(const std::string& name, IPresetManager* manager,
                     PresetBrowserController& controller);
    ~PresetInfoViewer() override;
    static PresetInfoViewer* Create(XmlNode* node, const std::string& name,
                                    DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    using DeclarativeUI::ISmartComponentListener::InitAfterAllGUILoaded;
    void InitAfterAllGUILoaded(SmartComponent* root) override;
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentDoubleClicked(SmartComponent* component,
                                       const juce::MouseEvent& event) override;
    void onSmartComponentTextValidated(SmartComponent* component) override;
    void OnPresetLoaded() override;

    // The fields of the browser's selection.
    void UpdatePresetInfo();
    void SwitchEditMode(int value);
    // Asks, then deletes the shown presets; the message it asked with.
    std::string DeletePresets(int value);
    void ToggleFavorite();
    void ShowNewMulti();
    bool IsNewMulti() const { return mNewMulti; }
    PresetInfoEditor& GetEditor() { return *mEditor; }

    // ---- IPresetInfoView --------------------------------------------------------------------
    std::string GetName() const override;
    std::string GetComment() const override;
    std::string GetSoundDesigner() const override;
    bool GetFavorite() const override;
    IPresetInfoComboBox& GetPackBox() override;
    IPresetInfoComboBox& GetTypeBox() override;
    IPresetFilterList* GetCharacteristicsList() override;
    bool ShowsUnsavedMulti() const override { return mNewMulti; }
    void ShowSelection(const PresetSelectionInfo& info) override;
    void ShowEditMode(bool editing, std::optional<PresetInfoField> focus) override;
    void SetEditButtonsEnabled(bool enabled) override;
    void ShowMessage(const std::string& title, const std::string& text) override;
    void SignalNewName(const std::string& name) override { mNewName(name); }
    void EmitSaveAs() override { mSaveAs(); }
    std::optional<std::vector<std::int64_t>> GetBrowserSelection() const override;

    // The question asked before `names` are deleted.
    static std::string DeleteQuestion(const std::vector<std::string>& names);

private:
    bool IsAllowed() const;
    // True when the panel shows the browser's selection; otherwise it shows it now (false).
    bool ShowsBrowserSelection();
    // After a delete: the browser's first preset loads when the loaded one was deleted,
    // otherwise the loaded one is selected again.
    void SelectAfterDelete(bool loadedDeleted);
    std::optional<PresetInfoField> FieldOf(const SmartComponent* component) const;

    IPresetManager* mManager;
    PresetBrowserController& mController;
    std::unique_ptr<IPresetInfoOwner> mOwner;
    std::unique_ptr<PresetInfoEditor> mEditor;
    PresetBrowser* mBrowser = nullptr;
    OkCancelDialog* mConfirmDialog = nullptr;
    SmartFilledComponent* mCharacteristics = nullptr;
    SmartFilledComponent* mPlaylistsViewer = nullptr;
    TextBox* mComment = nullptr;
    TextBox* mName = nullptr;
    TextBox* mDesigner = nullptr;
    TextBox* mInstrument = nullptr;
    BrowserCombobox* mType = nullptr;
    BrowserCombobox* mPack = nullptr;
    Button* mFavorite = nullptr;
    Button* mEditButton = nullptr;
    Button* mDeleteButton = nullptr;
    bool mNewMulti = false;
    DeclarativeUI::SignalVoidVoid mSaveAs;
    DeclarativeUI::SignalVoidString mNewName;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
