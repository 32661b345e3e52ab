#pragma once
// PresetInfoEditor: what the browser's information panel does with the presets selected in
// the result list, without the widget: it gathers their fields, decides when they may be
// edited, and applies an edit to their rows and files.
//
// Gathering (LoadSelectionInfo): the selected rows' name, comment, pack, type, instrument,
// sound designer, favourite mark and file, each the common value of the selection, or
// kMultipleSelection as soon as a later preset has another, non-empty value (the first value
// is taken; an equal or empty one changes nothing). Also whether a factory preset is among
// them, and the characteristics list: outside edit mode the selection's own characteristics,
// in edit mode every characteristic of the library plus the " + " entry; either way those of
// the selection are selected. Edit mode is left.
//
// Edit mode: it can be switched on only when the selection holds no factory preset, or in
// sound-design mode (the browser controller's). The edit button switches it on; pressed again,
// it applies the edit and switches it off. A double click on a field switches it on where
// allowed and gives a text field the focus; on a factory preset outside sound-design mode it
// asks for "SaveAs" instead (save a copy). While the panel shows a new multi preset that was
// never saved ("New Multi"), both only ask for "SaveAs".
//
// Applying (Apply): a pack or type typed into the combo boxes is added to the library first;
// then the edit record is built from the fields (a field still reading kMultipleSelection stays
// as each preset has it). An edit that would give a selected preset the name, pack and
// instrument of another preset of the library is refused with the "Overwriting" message and
// changes nothing. The refusal looks at the presets outside the selection only, so editing
// the comment or type of a preset that is not the current one is allowed. With one preset
// selected its characteristics are saved from the list; with several they are not touched. The
// rows and files are then edited (PresetBrowserController::ApplyEditToSelection), and the new
// name reaches whoever shows it: while the preset manager's don't-load flag is set, the panel
// signals it, a renamed current preset takes the name without a load, and the manager's
// listeners hear that the preset list changed (the flag is cleared). After any edit the browser
// runs its query again, keeping its selection, so its rows show the edit, and the panel shows
// the browser's selection: a preset the edit took out of the browser's results (a new name the
// search no longer finds, a type the filter leaves out) is no longer shown, nor offered to edit
// or delete.
//
// Errors: statement failures are logged by the connection; an edit a preset refuses (see
// PresetRows::updatePreset) is logged and leaves that preset as it was. Nothing here throws,
// except std::bad_alloc and what the widgets throw.
//
// Threads: the message thread only (the panel's and the controller's).

#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryTypes.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetRows.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IPresetFilterList;
class PresetBrowserController;

// The selected presets' fields as the panel shows them.
struct PresetSelectionInfo
{
    std::vector<std::int64_t> keys;
    std::string name;
    std::string comment;
    std::string pack;
    std::string type;
    std::string instrument;  // the instrument's name
    std::string soundDesigner;
    std::string favorite;  // "0", "1" or kMultipleSelection
    std::string path;
    bool holdsFactory = false;
};

enum class PresetInfoField
{
    kName,
    kComment,
    kPack,
    kType,
    kSoundDesigner,
    kInstrument,
    kFavorite,
    kCharacteristics,
};

// One of the panel's combo boxes (packs, types): an item of its list or a typed text.
class IPresetInfoComboBox
{
public:
    virtual ~IPresetInfoComboBox() = default;
    virtual std::string GetText() const = 0;
    // True when the text is the item currently chosen from the list (an existing name).
    virtual bool IsTextTheChosenItem() const = 0;
    // Reloads the items from the library and chooses the one equal to `text`.
    virtual void ReloadAndSelect(const std::string& text) = 0;
};

// The information panel's widget, as the editor sees it.
class IPresetInfoView
{
public:
    virtual ~IPresetInfoView() = default;

    // The fields as the user left them.
    virtual std::string GetName() const = 0;
    virtual std::string GetComment() const = 0;
    virtual std::string GetSoundDesigner() const = 0;
    virtual bool GetFavorite() const = 0;
    virtual IPresetInfoComboBox& GetPackBox() = 0;
    virtual IPresetInfoComboBox& GetTypeBox() = 0;
    // The characteristics list; null when the panel has none.
    virtual IPresetFilterList* GetCharacteristicsList() = 0;
    // True while the panel shows a new multi preset that was never saved.
    virtual bool ShowsUnsavedMulti() const = 0;

    virtual void ShowSelection(const PresetSelectionInfo& info) = 0;
    // The fields are shown for the mode; `focus` (while editing) takes the keyboard focus.
    virtual void ShowEditMode(bool editing, std::optional<PresetInfoField> focus) = 0;
    virtual void SetEditButtonsEnabled(bool enabled) = 0;
    // A message with one button.
    virtual void ShowMessage(const std::string& title, const std::string& text) = 0;
    // The panel's signals: the new name of the edited preset (shown without loading it), and
    // "SaveAs".
    virtual void SignalNewName(const std::string& name) = 0;
    virtual void EmitSaveAs() = 0;
    // The presets selected in the browser now; nullopt when the view has no browser.
    virtual std::optional<std::vector<std::int64_t>> GetBrowserSelection() const
    {
        return std::nullopt;
    }
};

// What the panel asks of the preset manager.
class IPresetInfoOwner
{
public:
    virtual ~IPresetInfoOwner() = default;
    // The don't-load flag (while set, a preset selected through the panel is not loaded):
    // whether it was set; it is clear afterwards.
    virtual bool TakeDontLoadFlag() = 0;
    virtual void NotifyPresetListChanged() = 0;
    // The preset `oldName` of `pack` is now called `newName`: when it is the current preset,
    // it takes the name without being loaded again, and whoever shows it hears so.
    virtual void OnPresetRenamed(const std::string& /*oldName*/, const std::string& /*pack*/,
                                 const std::string& /*newName*/)
    {
    }
};

class PresetInfoEditor
{
public:
    static constexpr const char* kOverwritingTitle = "Overwriting";
    static constexpr const char* kOverwritingText =
        "You are trying to update to an existing preset.\nOperation not permitted.";

    // Nothing is owned; `owner` may be null (no preset manager: the browser refreshes).
    PresetInfoEditor(PresetBrowserController& controller, IPresetInfoView& view,
                     IPresetInfoOwner* owner);

    // Gathers the fields of the rows `keys` (the selection), fills the characteristics list
    // and shows them; edit mode is left.
    void LoadSelectionInfo(const std::vector<std::int64_t>& keys);
    const PresetSelectionInfo& GetSelection() const { return mSelection; }

    // Edit mode may be switched on: a preset selected, and no factory preset among them unless
    // in sound-design mode.
    bool CanEdit() const;
    bool IsEditMode() const { return mEditMode; }
    void OnEditButton();
    void OnFieldDoubleClicked(PresetInfoField field);

    // The whole edit of the panel (see above); false when nothing was applied (no selection,
    // or refused).
    bool Apply();
    // Adds the text of the pack (type) box to the library unless it is an existing item,
    // empty or kMultipleSelection; the box then reloads and chooses it. A pack is a factory
    // pack in sound-design mode, a user pack otherwise.
    void AddPackFromComboBox();
    void AddTypeFromComboBox();
    // Every selected preset gets exactly the characteristics selected in the list (created
    // when missing); the list is then reloaded.
    void SaveCharacteristicsOfSelection();

private:
    PresetEditRecord BuildRecord() const;
    // True when the record would give a selected preset the place of a preset outside the
    // selection.
    bool WouldOverwrite(const PresetEditRecord& record) const;
    std::vector<std::string> SelectedCharacteristics() const;
    void ReloadCharacteristicsList();
    void SetEditMode(bool on, std::optional<PresetInfoField> focus);

    PresetBrowserController& mController;
    IPresetInfoView& mView;
    IPresetInfoOwner* mOwner;
    PresetSelectionInfo mSelection;
    bool mEditMode = false;
    bool mCharacteristicsOfOne = false;  // the list shows the characteristics of one preset
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
