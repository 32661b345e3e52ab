/*
 * Fills a preset info view from the library rows of the selected presets and carries the user's
 * edit back through the controller. Loading folds all selected rows into mSelection, which the
 * permission check, the overwrite check and the edit then work from, so a selection has to be
 * loaded before anything can be edited. kMultipleSelection travels both ways: on loading it marks
 * a field whose values differ, and on applying it marks a field the user has not given. A
 * successful or refused edit ends by loading the selection again, which brings the view back to
 * the stored state and leaves edit mode.
 */
#include "jucemeridanelib/PresetBrowser/Controller/PresetInfoEditor.h"

#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"

#include <cstdlib>
#include <map>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

using Row = std::map<std::string, std::string>;

// Every row as column name -> text (NULL reads as empty).
int ReadRows(void* context, int columnCount, char** values, char** names)
{
    // Columns are keyed by name, so two columns of the same name would overwrite each other; this
    // is why the selection query gives the name columns of its joined tables separate aliases.
    Row row;
    for (int column = 0; column < columnCount; ++column)
        if (names[column] != nullptr)
            row[names[column]] = values[column] != nullptr ? values[column] : "";
    static_cast<std::vector<Row>*>(context)->push_back(std::move(row));
    return 0;
}

// The multi-selection rule: the first value is taken; a later, different, non-empty one turns
// the field into kMultipleSelection.
void Merge(std::string& field, const std::string& value, bool first)
{
    // "Bass", "", "Bass" stays "Bass", while "Bass", "Lead" gives the marker. An empty first value
    // followed by "Bass" gives the marker too. Once set, the marker stays, whatever values follow.
    if (first)
        field = value;
    else if (!value.empty() && value != field)
        field = kMultipleSelection;
}

bool Given(const std::string& field)
{
    return field != kMultipleSelection;
}

SqlParams KeyParams(const std::vector<std::int64_t>& keys)
{
    return SqlParams(keys.begin(), keys.end());
}

}  // namespace

PresetInfoEditor::PresetInfoEditor(PresetBrowserController& controller, IPresetInfoView& view,
                                   IPresetInfoOwner* owner)
    : mController(controller), mView(view), mOwner(owner)
{
}

void PresetInfoEditor::LoadSelectionInfo(const std::vector<std::int64_t>& keys)
{
    // Everything is reset first, so an empty selection shows empty fields and holds no factory
    // preset. The argument must not refer to mSelection.keys itself, because this line would empty
    // it before the copy below.
    mSelection = PresetSelectionInfo();
    mSelection.keys = keys;
    Database& database = mController.GetModel().GetDatabase();
    if (!keys.empty())
    {
        const std::string in = "(" + SqlPlaceholders(keys.size()) + ")";
        std::vector<Row> rows;
        // The inner joins drop a preset whose type, instrument, sound designer or pack row is
        // missing: it adds nothing to the merged fields, but its key stays in the selection.
        // Ordering by key makes the lowest key the first value of each merge.
        database.execute(
            "SELECT pi.key_id AS pID, pi.comment, pi.name AS pName, pi.pack AS pack_id, i.name "
            "AS iName, sd.name AS sdName, pi.type AS type_id, t.name AS tName, p.name AS "
            "pkName, pi.favorite AS pFav, pi.file_path AS pPath FROM Preset_Id pi INNER JOIN "
            "Types t ON t.key_id = pi.type INNER JOIN Instruments i ON i.key_id = "
            "pi.instrument_key INNER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer "
            "INNER JOIN Packs p ON p.key_id = pi.pack WHERE pi.key_id IN " +
                in + " ORDER BY pi.key_id",
            KeyParams(keys), ReadRows, &rows);
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            Row& row = rows[i];
            const bool first = i == 0;
            Merge(mSelection.name, row["pName"], first);
            Merge(mSelection.comment, row["comment"], first);
            Merge(mSelection.pack, row["pkName"], first);
            Merge(mSelection.type, row["tName"], first);
            Merge(mSelection.instrument, row["iName"], first);
            Merge(mSelection.soundDesigner, row["sdName"], first);
            Merge(mSelection.favorite, row["pFav"], first);
            Merge(mSelection.path, row["pPath"], first);
        }
        std::string factory;
        // One factory pack is enough to mark the whole selection: flags 0, 0 and 1 give a maximum
        // of 1.
        database.ExecuteForValue(
            "SELECT MAX(factory) FROM Packs WHERE key_id IN (SELECT "
            "DISTINCT pack FROM Preset_Id WHERE key_id IN " +
                in + ")",
            KeyParams(keys), factory);
        mSelection.holdsFactory = factory == "1";
    }
    // Cleared before the list is reloaded, because the reload reads this flag to choose between
    // the selection's own characteristics and the full list.
    mEditMode = false;
    ReloadCharacteristicsList();
    mView.ShowSelection(mSelection);
    mView.ShowEditMode(false, std::nullopt);
    mView.SetEditButtonsEnabled(CanEdit());
}

// Outside sound design mode a single factory preset among user presets locks the whole selection.
bool PresetInfoEditor::CanEdit() const
{
    return !mSelection.keys.empty() &&
           (mController.IsSoundDesignMode() || !mSelection.holdsFactory);
}

// Does not check CanEdit itself; callers do that before switching the mode on. The focus is
// dropped when the mode goes off.
void PresetInfoEditor::SetEditMode(bool on, std::optional<PresetInfoField> focus)
{
    mEditMode = on;
    ReloadCharacteristicsList();
    mView.ShowEditMode(on, on ? focus : std::nullopt);
}

void PresetInfoEditor::OnEditButton()
{
    if (mView.ShowsUnsavedMulti())
    {
        mView.EmitSaveAs();
        return;
    }
    if (mEditMode)
    {
        // Applying reloads the selection, which leaves edit mode; a refused edit too.
        if (!Apply())
            SetEditMode(false, std::nullopt);
        return;
    }
    if (CanEdit() && !mSelection.keys.empty())
        SetEditMode(true, std::nullopt);
}

void PresetInfoEditor::OnFieldDoubleClicked(PresetInfoField field)
{
    if (mView.ShowsUnsavedMulti())
    {
        mView.EmitSaveAs();
        return;
    }
    if (field == PresetInfoField::kFavorite || mEditMode)
        return;
    // Other fields still start edit mode, but without a field to focus.
    const bool textField = field == PresetInfoField::kName || field == PresetInfoField::kComment ||
                           field == PresetInfoField::kPack || field == PresetInfoField::kType ||
                           field == PresetInfoField::kSoundDesigner;
    SetEditMode(CanEdit() && !mSelection.keys.empty(),
                textField ? std::optional<PresetInfoField>(field) : std::nullopt);
    // For a locked factory selection the call above has left edit mode off, and saving under
    // another name is offered instead. A selection with differing names gets no such offer.
    if (Given(mSelection.name) && mSelection.holdsFactory && !mController.IsSoundDesignMode())
        mView.EmitSaveAs();
}

PresetEditRecord PresetInfoEditor::BuildRecord() const
{
    PresetEditRecord record;
    record.name = mView.GetName();
    // The placeholder label must not be stored as a name, so the loaded name takes its place.
    if (record.name == kNewMulti)
        record.name = mSelection.name;
    record.comment = mView.GetComment();
    record.pack = mView.GetPackBox().GetText();
    record.type = mView.GetTypeBox().GetText();
    record.soundDesigner = mView.GetSoundDesigner();
    record.favorite = mView.GetFavorite();
    return record;
}

// Tells whether the edit would give a selected preset the name and pack of a preset outside the
// selection, with the same instrument and factory flag. With neither name nor pack given nothing
// can collide.
bool PresetInfoEditor::WouldOverwrite(const PresetEditRecord& record) const
{
    if (!Given(record.name) && !Given(record.pack))
        return false;
    Database& database = mController.GetModel().GetDatabase();
    const std::string notIn = " NOT IN (" + SqlPlaceholders(mSelection.keys.size()) + ")";
    for (const std::int64_t key : mSelection.keys)
    {
        Row own;
        database.ExecuteForRow(
            "SELECT pi.name AS name, p.name AS pack, p.factory AS factory, "
            "pi.instrument_key AS instrument FROM Preset_Id pi INNER JOIN "
            "Packs p ON p.key_id = pi.pack WHERE pi.key_id = ?",
            {key}, own);
        if (own.empty())
            continue;
        // A field not given keeps each preset's own value. With the name "Pad" given and the packs
        // differing, a preset in pack A is checked as "Pad" in A and one in B as "Pad" in B.
        const std::string name = Given(record.name) ? record.name : own["name"];
        const std::string pack = Given(record.pack) ? record.pack : own["pack"];
        // A preset that keeps its name and pack is not checked, so a duplicate already in the
        // library does not block an edit of its comment or type.
        if (name == own["name"] && pack == own["pack"])
            continue;
        // The order must follow the placeholders: name, pack, factory, instrument, then the keys
        // for NOT IN. The two numbers come back as text and are converted so that they are bound
        // as integers.
        SqlParams params{name, pack, std::atoll(own["factory"].c_str()),
                         std::atoll(own["instrument"].c_str())};
        params.insert(params.end(), mSelection.keys.begin(), mSelection.keys.end());
        std::string count;
        database.ExecuteForValue(
            "SELECT COUNT(*) FROM Preset_Id pi INNER JOIN Packs p ON "
            "p.key_id = pi.pack WHERE pi.name = ? AND p.name = ? AND "
            "p.factory = ? AND pi.instrument_key = ? AND pi.key_id" +
                notIn,
            params, count);
        if (!count.empty() && count != "0")
            return true;
    }
    return false;
}

bool PresetInfoEditor::Apply()
{
    if (mSelection.keys.empty())
        return false;
    // Typed packs and types get their rows and are selected in their boxes first, since
    // BuildRecord reads the box texts.
    AddPackFromComboBox();
    AddTypeFromComboBox();
    const PresetEditRecord record = BuildRecord();
    // A copy is needed because LoadSelectionInfo resets mSelection before it takes over the keys
    // passed to it.
    const std::vector<std::int64_t> keys = mSelection.keys;
    if (WouldOverwrite(record))
    {
        mView.ShowMessage(kOverwritingTitle, kOverwritingText);
        LoadSelectionInfo(keys);
        return false;
    }
    // Characteristics are written for a single preset only. With several selected the list shows
    // their union, and saving that would give every preset the characteristics of the others.
    const bool single = keys.size() == 1 && mCharacteristicsOfOne;
    if (single)
        SaveCharacteristicsOfSelection();
    // The lookup rows nobody uses any more go with it.
    mController.ApplyEditToSelection(record, keys, single);
    if (Given(record.name))
    {
        if (mOwner != nullptr && mOwner->TakeDontLoadFlag())
        {
            // mSelection still holds the values loaded before the edit, so the owner is told the
            // old name and pack along with the new name.
            if (keys.size() == 1 && record.name != mSelection.name)
                mOwner->OnPresetRenamed(mSelection.name, mSelection.pack, record.name);
            mView.SignalNewName(record.name);
            mOwner->NotifyPresetListChanged();
        }
    }
    // The rows show the edit (a refresh keeps the selection and loads nothing).
    mController.RefreshBrowserOrSearch();
    // The browser's selection after the refresh wins; the edited keys serve when the view reports
    // none.
    LoadSelectionInfo(mView.GetBrowserSelection().value_or(keys));
    return true;
}

void PresetInfoEditor::AddPackFromComboBox()
{
    IPresetInfoComboBox& box = mView.GetPackBox();
    const std::string text = box.GetText();
    // Only text typed by the user makes a new row: a chosen item already exists, and empty text or
    // the marker names no pack.
    if (box.IsTextTheChosenItem() || text.empty() || !Given(text))
        return;
    mController.GetRows().GetOrCreatePackKey(text, mController.IsSoundDesignMode());
    box.ReloadAndSelect(text);
}

void PresetInfoEditor::AddTypeFromComboBox()
{
    IPresetInfoComboBox& box = mView.GetTypeBox();
    const std::string text = box.GetText();
    if (box.IsTextTheChosenItem() || text.empty() || !Given(text))
        return;
    mController.GetRows().GetOrCreateTypeKey(text);
    box.ReloadAndSelect(text);
}

std::vector<std::string> PresetInfoEditor::SelectedCharacteristics() const
{
    std::vector<std::string> names;
    if (IPresetFilterList* list = mView.GetCharacteristicsList())
        for (const std::string& name : list->GetSelectedNames())
            if (name != kAddEntryLabel && !name.empty())
                names.push_back(name);
    return names;
}

void PresetInfoEditor::SaveCharacteristicsOfSelection()
{
    if (mView.GetCharacteristicsList() == nullptr)
        return;
    const std::vector<std::string> names = SelectedCharacteristics();
    PresetRows& rows = mController.GetRows();
    // The names get their rows before the presets are linked to them.
    rows.InsertCharacteristics(names);
    for (const std::int64_t key : mSelection.keys)
        rows.linkPresetToCharacteristics(names, key, true);
    ReloadCharacteristicsList();
}

void PresetInfoEditor::ReloadCharacteristicsList()
{
    IPresetFilterList* list = mView.GetCharacteristicsList();
    if (list == nullptr)
        return;
    Database& database = mController.GetModel().GetDatabase();
    std::vector<std::string> selected;
    // DISTINCT lists a characteristic shared by several selected presets once: "Warm" on one and
    // "Warm", "Dark" on another give "Dark", "Warm".
    if (!mSelection.keys.empty())
        database.ExecuteForList(
            "SELECT DISTINCT c.name FROM Characteristics c INNER JOIN Preset_Characteristics pc "
            "ON pc.characteristic_key = c.key_id WHERE pc.preset_key IN (" +
                SqlPlaceholders(mSelection.keys.size()) + ") ORDER BY c.name ASC",
            KeyParams(mSelection.keys), selected);
    std::vector<std::string> names = selected;
    if (mEditMode)
    {
        names.clear();
        database.ExecuteForList("SELECT name FROM Characteristics ORDER BY name ASC", names);
        names.push_back(kAddEntryLabel);
    }
    list->SetItems(names, true, mSelection.keys.size() > 1);
    mCharacteristicsOfOne = mSelection.keys.size() == 1;
    // Selected after the items are set, so that the names are in the list by then.
    list->SetSelection(selected);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
