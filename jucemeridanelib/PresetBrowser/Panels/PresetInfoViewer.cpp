/*
 * Connects the preset browser, the info editor and the panel's widgets. Refreshes take the
 * browser's selected keys to PresetInfoEditor, which holds the selection and the edit state that
 * the buttons, double clicks and validated text consult. The stored display path is ShowSelection
 * for field values and ShowEditMode for what can be edited, shown or clicked. One flag, mNewMulti,
 * overrides the normal flow: while it is set, the edit button emits SaveAs and selection refreshes
 * through the "UpdatePresetInfo" slot are ignored. UpdateAfterChildrenLoading has to find the
 * child widgets first, then InitAfterAllGUILoaded finds the browser and the dialog and does the
 * first real refresh.
 */
#include "jucemeridanelib/PresetBrowser/Panels/PresetInfoViewer.h"

#include "jucemeridanelib/PresetBrowser/Panels/PanelSupport.h"

#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Panels/BrowserCombobox.h"
#include "jucemeridanelib/PresetBrowser/Panels/PresetBrowser.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"
#include "jucemeridanelib/PresetManager/PresetInfoOwner.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/dialogs/OkCancelDialog.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/controls/TextBox.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Applies to both the preset name and the sound designer; the type and pack selectors use the
// shorter kSelectorLength.
constexpr int kNameLength = 21;
constexpr int kCommentLength = 250;
constexpr int kSelectorLength = 16;
// The delete question names this many presets, then counts the others.
constexpr size_t kNamedInQuestion = 3;
// The characters that can be typed into the name, designer, comment, type and pack inputs.
// Slashes, colons, double quotes and accented letters are absent, so they cannot be entered.
constexpr const char* kAllowed =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._- (){}[]&'";

// Finds a child by name and casts it to the widget type. A child that is absent and a child of
// another type end the same way, because dynamic_cast gives null for both, so the caller gets a
// usable pointer or an exception carrying `error`.
template <typename Widget>
Widget* FindMandatory(const DeclarativeUI::SmartComponent& panel, const std::string& name,
                      const std::string& error)
{
    auto* found = dynamic_cast<Widget*>(panel.FindChildComponent(name, true, 0));
    if (found == nullptr)
        throw std::runtime_error(error);
    return found;
}

}  // namespace

// mEditor keeps working with the raw pointer taken from mOwner, so mOwner must stay declared
// before mEditor in the class: it is then built first and destroyed last. With a null manager
// there is no owner and the editor receives null.
PresetInfoViewer::PresetInfoViewer(const std::string& name, IPresetManager* manager,
                                   PresetBrowserController& controller)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mManager(manager),
      mController(controller),
      mOwner(manager != nullptr ? std::make_unique<PresetInfoOwner>(*manager) : nullptr),
      mEditor(std::make_unique<PresetInfoEditor>(controller, *this, mOwner.get()))
{
    RegisterSignal("SaveAs", DeclarativeUI::e_void_void, &mSaveAs);
    RegisterSignal("PresetNameChanged", DeclarativeUI::e_void_string, &mNewName);
    // Ignored while the unsaved multi is shown, otherwise a routine refresh would replace its
    // fields with those of the browser's selection.
    RegisterSlot<void()>("UpdatePresetInfo", DeclarativeUI::e_void_void, [this] {
        if (!mNewMulti)
            UpdatePresetInfo();
    });
    RegisterSlot<void(int)>("switch-edit-mode", DeclarativeUI::e_void_int,
                            [this](int value) { SwitchEditMode(value); });
    RegisterSlot<void(int)>("delete-preset", DeclarativeUI::e_void_int,
                            [this](int value) { DeletePresets(value); });
    // The way out of the New Multi display: the flag has to be cleared before the refresh so that
    // the button labels and visibility are worked out for a normal selection.
    RegisterSlot<void(const std::string&, int)>("component-event", DeclarativeUI::e_void_string_int,
                                                [this](const std::string&, int) {
                                                    mNewMulti = false;
                                                    UpdatePresetInfo();
                                                });
    if (mManager != nullptr)
        mManager->AddListener(this);
}

// Undoes the listener registrations. The null tests matter because the widget pointers stay null
// when the children were never looked up, for example when a mandatory one was missing.
PresetInfoViewer::~PresetInfoViewer()
{
    if (mManager != nullptr)
        mManager->RemoveListener(this);
    for (Button* button : {mFavorite, mEditButton, mDeleteButton})
        if (button != nullptr)
            button->RemoveListener(this);
    for (TextBox* field : {mComment, mName, mDesigner, mInstrument})
        if (field != nullptr)
            field->SmartComponent::RemoveListener(this);
    for (BrowserCombobox* box : {mType, mPack})
        if (box != nullptr)
            box->RemoveListener(this);
    // A panel destroyed in the middle of an edit would otherwise leave the manager's info-edit
    // flag set.
    if (mManager != nullptr && mEditor->IsEditMode())
        mManager->SetInfoEdit(false);
}

// The caller receives a raw pointer to a new object and has to take ownership of it. Panels built
// here have a manager, since its address comes from a reference; a null manager is possible only
// through the constructor.
PresetInfoViewer* PresetInfoViewer::Create(XmlNode*, const std::string& name,
                                           DeclarativeUI::UIBuilder& builder)
{
    IPresetManager* manager = &RequirePresetManager(builder);
    return new PresetInfoViewer(name, manager, RequireBrowserController(builder));
}

// Looks up the children, sets the input limits, registers as listener and ends in the non-editing
// state. The lookups come first because everything after them dereferences the widgets without a
// test.
void PresetInfoViewer::UpdateAfterChildrenLoading()
{
    const auto text = [this](const char* name) {
        return FindMandatory<TextBox>(*this, name,
                                      std::string("Mandatory component ") + name + " not found");
    };
    const auto selector = [this](const char* name) {
        return FindMandatory<BrowserCombobox>(*this, name,
                                              std::string("Mandatory component ") + name +
                                                  " not found");
    };
    mCharacteristics = FindMandatory<SmartFilledComponent>(
        *this, "preset_viewer_characteristics",
        "Mandatory component preset_viewer_characteristics for the characteristics not found");
    mComment = text("Preset Comments Editor");
    mName = text("Preset Name Editor");
    mDesigner = text("Preset Sound Designer Editor");
    mInstrument = text("Preset Instrument Editor");
    mType = selector("Preset Type Selector");
    mPack = selector("Preset Pack Selector");
    mFavorite = FindMandatory<Button>(
        *this, "Preset Favorite Selector",
        "Mandatory component Preset Favorite Selector for the favorite button not found");
    mEditButton =
        FindMandatory<Button>(*this, "edit save preset view button",
                              "Mandatory component edit save preset view button not found");
    mDeleteButton =
        FindMandatory<Button>(*this, "delete cancel preset button",
                              "Mandatory component delete cancel preset button not found");
    mComment->GetEditor().setInputRestrictions(kCommentLength, kAllowed);
    for (TextBox* editor : {mName, mDesigner})
        editor->GetEditor().setInputRestrictions(kNameLength, kAllowed);
    for (BrowserCombobox* box : {mType, mPack})
        box->SetInputRestrictions(kSelectorLength, kAllowed);
    // The instrument is display only: ShowEditMode leaves this field out when it makes the others
    // editable.
    mInstrument->SetEditable(false);
    mPlaylistsViewer =
        dynamic_cast<SmartFilledComponent*>(FindChildComponent("Playlists Viewer", true, 0));
    // Unlike the lookups above, a missing playlists viewer is only logged, so ShowSelection has to
    // test the pointer before using it.
    if (mPlaylistsViewer == nullptr)
        CSingleton<CLog>::GetInstance()->Log(kLogInternal, CLog::kNotice,
                                             "Mandatory component Playlists Viewer not found");
    else
        mPlaylistsViewer->setEnabled(false);
    for (Button* button : {mFavorite, mEditButton, mDeleteButton})
        button->AddListener(this);
    for (TextBox* field : {mComment, mName, mDesigner, mInstrument})
        field->SmartComponent::AddListener(this);
    for (BrowserCombobox* box : {mType, mPack})
        box->AddListener(this);
    ShowEditMode(false, std::nullopt);
}

// Needs the whole component tree, because the browser and the confirm dialog are searched from the
// root and not among this panel's children. A null root leaves both pointers null, and the methods
// that use them then do nothing or skip that step.
void PresetInfoViewer::InitAfterAllGUILoaded(SmartComponent* root)
{
    if (root == nullptr)
        return;
    mBrowser =
        dynamic_cast<PresetBrowser*>(root->FindChildComponent(PresetBrowser::kPanelName, true, 0));
    if (mBrowser == nullptr)
        throw std::runtime_error("Mandatory component preset browser not found");
    mConfirmDialog = dynamic_cast<OkCancelDialog*>(
        root->FindChildComponent("confirm delete preset dialog", true, 0));
    if (mConfirmDialog == nullptr)
        throw std::runtime_error("Mandatory component confirm delete preset dialog not found");
    // The order matters: if the current preset is an unsaved New Multi, OnPresetLoaded must come
    // second so that its display replaces the selection's.
    UpdatePresetInfo();
    OnPresetLoaded();
}

void PresetInfoViewer::UpdatePresetInfo()
{
    if (mBrowser == nullptr)
        return;
    mEditor->LoadSelectionInfo(mBrowser->GetSelectedKeys());
}

// Sound-design mode permits everything; outside it, one factory preset in the selection is enough
// to refuse the whole selection.
bool PresetInfoViewer::IsAllowed() const
{
    return mController.IsSoundDesignMode() || !mEditor->GetSelection().holdsFactory;
}

// The New Multi case is tested before `value`, so even 0 emits SaveAs there. Otherwise 0 is
// ignored. When no edit is running, a panel showing outdated presets uses up the press by
// refreshing itself; during an edit that test is skipped, so saving still applies to the presets
// being edited.
void PresetInfoViewer::SwitchEditMode(int value)
{
    if (mNewMulti)
    {
        mSaveAs();
        return;
    }
    if (value == 0 || (!mEditor->IsEditMode() && !ShowsBrowserSelection()))
        return;
    mEditor->OnEditButton();
}

// Two names give "2 presets "A" and "B" ?". Five give "5 presets "A", "B", "C" and 2 more ?": at
// the third name i + 1 is 3, not 5, so it gets a comma, and the remainder 5 - 3 follows.
std::string PresetInfoViewer::DeleteQuestion(const std::vector<std::string>& names)
{
    const size_t count = names.size();
    const size_t named = std::min(count, kNamedInQuestion);
    std::string text = "Are you sure you want to delete " + std::to_string(count) +
                       (count == 1 ? " preset" : " presets");
    for (size_t i = 0; i < named; ++i)
        text += (i == 0 ? " \"" : i + 1 == count ? " and \"" : ", \"") + names[i] + "\"";
    if (count > named)
        text += " and " + std::to_string(count - named) + " more";
    return text + " ?";
}

// Not a plain query: on a mismatch it reloads the panel, and callers must then give up their
// action so the user can see what it would affect. It returns true when there is no browser to
// compare with or the New Multi is displayed.
bool PresetInfoViewer::ShowsBrowserSelection()
{
    if (mBrowser == nullptr || mNewMulti)
        return true;
    // Both lists are copies, sorted so that the order of selection does not count: {7, 3} and {3,
    // 7} match.
    std::vector<std::int64_t> shown = mEditor->GetSelection().keys;
    std::vector<std::int64_t> selected = mBrowser->GetSelectedKeys();
    std::sort(shown.begin(), shown.end());
    std::sort(selected.begin(), selected.end());
    if (shown == selected)
        return true;
    UpdatePresetInfo();
    return false;
}

// An empty optional means there is no browser to ask, which differs from a browser with nothing
// selected, where the result is an empty list.
std::optional<std::vector<std::int64_t>> PresetInfoViewer::GetBrowserSelection() const
{
    if (mBrowser == nullptr)
        return std::nullopt;
    return mBrowser->GetSelectedKeys();
}

// Serves both roles of the button: Cancel during an edit, Delete otherwise. The result is empty
// when no question was put together; a non-empty message does not mean that anything was deleted,
// since it is also returned after a refusal or a declined dialog.
std::string PresetInfoViewer::DeletePresets(int value)
{
    if (mBrowser == nullptr || value == 0)
        return {};
    if (mEditor->IsEditMode())
    {
        // Cancel: the stored fields again.
        mEditor->LoadSelectionInfo(mEditor->GetSelection().keys);
        return {};
    }
    if (!ShowsBrowserSelection())
        return {};
    // A copy, so the list stays fixed while the presets are deleted and the panel is refreshed.
    const std::vector<std::int64_t> keys = mEditor->GetSelection().keys;
    const bool allowed = IsAllowed();
    if (allowed && keys.empty())
        return {};
    std::vector<PresetDataId> presets;
    std::vector<std::string> names;
    // The rows are read before the deletion because their names go into the question and their
    // identities are compared with the loaded preset later. A key without a row adds neither a
    // name nor to the count.
    for (const std::int64_t key : keys)
        if (const std::optional<PresetDataId> id = mController.GetPresetRow(key))
        {
            presets.push_back(*id);
            names.push_back(id->name);
        }
    const std::string message = !allowed ? kNotAllowed : DeleteQuestion(names);
    // Without a dialog the result stays 0, so nothing is deleted unasked.
    int result = 0;
    if (mConfirmDialog != nullptr)
    {
        // A refusal uses the same dialog, with kNotAllowed as its text and the second button
        // disabled.
        mConfirmDialog->SetWindowTitle("Delete Presets");
        mConfirmDialog->SetDescription(message, -1);
        mConfirmDialog->ShowFirstButton(true);
        mConfirmDialog->EnableSecondButton(allowed);
        result = mConfirmDialog->ShowModal();
    }
    if (result == 1 && allowed)
    {
        // Taken before the deletion, while the loaded preset can still be compared with the rows
        // gathered above. The controller's model supplies it when there is no manager.
        const PresetDataId loaded = mManager != nullptr ? mManager->GetCurrentPreset().id
                                                        : mController.GetModel().GetCurrentPreset();
        // A match needs name, pack, factory flag and instrument together, so a preset of the same
        // name in another pack does not count as the loaded one.
        const bool loadedDeleted =
            std::any_of(presets.begin(), presets.end(), [&loaded](const PresetDataId& id) {
                return id.name == loaded.name && id.pack == loaded.pack &&
                       id.factory == loaded.factory && id.instrument == loaded.instrument;
            });
        // The steps build on each other: rows go first, then what they orphaned, then the filter
        // lists and results are read again. SelectAfterDelete picks from those results, and the
        // panel is refreshed last to show the new selection.
        for (const std::int64_t key : keys)
            mController.DeletePresetByKey(key);
        mController.CleanAllOrphans();
        // The packs, types and playlists lose what the delete emptied.
        mController.ReloadFilterLists(false);
        mBrowser->UpdateResultList(true);
        SelectAfterDelete(loadedDeleted);
        UpdatePresetInfo();
    }
    return message;
}

void PresetInfoViewer::SelectAfterDelete(bool loadedDeleted)
{
    if (!loadedDeleted)
    {
        mBrowser->SelectCurrentPreset();
        return;
    }
    // Results with an empty filePath are passed over. If rows 0 and 1 have none and row 2 has one,
    // the answer is 2; -1 means no row qualifies.
    const auto firstPreset = [this] {
        const auto& results = mController.GetResults();
        for (size_t i = 0; i < results.size(); ++i)
            if (!results[i].filePath.empty())
                return static_cast<int>(i);
        return -1;
    };
    // The current filters are kept if they still leave a preset to select. They are cleared only
    // when none is left, and the search is then repeated; if that fails too, nothing is selected.
    int row = firstPreset();
    if (row < 0)
    {
        mBrowser->ClearFilters(true);
        row = firstPreset();
    }
    if (row >= 0)
        mBrowser->SetSelectedPreset(row);
}

// Stores the button's present state for every shown key, so a selection with mixed favourites ends
// up uniform. It writes directly through the controller and does not need edit mode.
void PresetInfoViewer::ToggleFavorite()
{
    const auto& keys = mEditor->GetSelection().keys;
    if (keys.empty())
        return;
    mController.SetFavorite(keys, mFavorite->GetToggleState());
    if (mBrowser != nullptr)
        mBrowser->UpdateResultList(true);
}

void PresetInfoViewer::ShowNewMulti()
{
    if (mManager == nullptr)
        return;
    // Set before ShowEditMode runs below, which reads the flag to label the edit button "Save" and
    // hide the delete button. It stays set until the "component-event" slot clears it.
    mNewMulti = true;
    const PresetDataId& current = mManager->GetCurrentPreset().id;
    // Keys and path are left unfilled, since this preset is not taken from the browser's
    // selection; ShowSelection therefore lists no playlists for it.
    PresetSelectionInfo info;
    info.name = kNewMulti;
    info.instrument = "MULTI";
    info.comment = current.comment;
    // The lookups bind the names: the library's own statements, never text spliced into SQL.
    info.type = mController.GetQueries().GetTypeKey(current.type) > 0 ? current.type : "";
    info.pack =
        mController.GetQueries().GetPackKey(current.pack, current.factory) > 0 ? current.pack : "";
    // Written as "1" or "0" because ShowSelection compares the favourite as text.
    info.soundDesigner = current.soundDesigner;
    info.favorite = current.favorite ? "1" : "0";
    ShowSelection(info);
    ShowEditMode(false, std::nullopt);
}

// Both the name and the multi mode must match, so a preset of another mode that happens to carry
// the same name is not treated as the unsaved multi.
void PresetInfoViewer::OnPresetLoaded()
{
    if (mManager == nullptr)
        return;
    const PresetDataId& current = mManager->GetCurrentPreset().id;
    if (current.name == kNewMulti && current.mode == PresetDataId::kModeMulti)
        ShowNewMulti();
}

// Passes 1 because 0 counts as "no press" in the called methods outside the New Multi display.
void PresetInfoViewer::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component == mFavorite)
        ToggleFavorite();
    else if (component == mEditButton)
        SwitchEditMode(1);
    else if (component == mDeleteButton)
        DeletePresets(1);
}

// A double click can land on a component inside a widget, such as the editor within a text box, so
// descendants count as their field too. Components outside the listed widgets give an empty
// optional.
std::optional<PresetInfoField> PresetInfoViewer::FieldOf(const SmartComponent* component) const
{
    if (component == nullptr)
        return std::nullopt;
    const std::pair<const SmartComponent*, PresetInfoField> fields[] = {
        {mName, PresetInfoField::kName},
        {mComment, PresetInfoField::kComment},
        {mDesigner, PresetInfoField::kSoundDesigner},
        {mInstrument, PresetInfoField::kInstrument},
        {mType, PresetInfoField::kType},
        {mPack, PresetInfoField::kPack},
        {mFavorite, PresetInfoField::kFavorite},
        {mCharacteristics, PresetInfoField::kCharacteristics}};
    for (const auto& [widget, field] : fields)
        if (widget != nullptr && (widget == component || widget->isParentOf(component)))
            return field;
    return std::nullopt;
}

void PresetInfoViewer::onSmartComponentDoubleClicked(SmartComponent* component,
                                                     const juce::MouseEvent&)
{
    const std::optional<PresetInfoField> field = FieldOf(component);
    // The edit-mode test comes first on purpose: ShowsBrowserSelection could reload the fields and
    // discard what has been typed.
    if (field && (mEditor->IsEditMode() || ShowsBrowserSelection()))
        mEditor->OnFieldDoubleClicked(*field);
}

// The comment is left out, so validating its text does not end the edit. Outside edit mode the
// call is ignored, because OnEditButton would start an edit instead of applying one.
void PresetInfoViewer::onSmartComponentTextValidated(SmartComponent* component)
{
    if (!mEditor->IsEditMode() || component == nullptr ||
        (component != mName && component != mDesigner))
        return;
    mEditor->OnEditButton();
}

// --- IPresetInfoView ---------------------------------------------------------------------------

std::string PresetInfoViewer::GetName() const
{
    return mName != nullptr ? mName->GetText() : std::string();
}

std::string PresetInfoViewer::GetComment() const
{
    return mComment != nullptr ? mComment->GetText() : std::string();
}

std::string PresetInfoViewer::GetSoundDesigner() const
{
    return mDesigner != nullptr ? mDesigner->GetText() : std::string();
}

bool PresetInfoViewer::GetFavorite() const
{
    return mFavorite != nullptr && mFavorite->GetToggleState();
}

// Returns a reference, so it has no way to report a missing widget: call it and GetTypeBox only
// after UpdateAfterChildrenLoading has succeeded.
IPresetInfoComboBox& PresetInfoViewer::GetPackBox()
{
    return *mPack;
}

IPresetInfoComboBox& PresetInfoViewer::GetTypeBox()
{
    return *mType;
}

IPresetFilterList* PresetInfoViewer::GetCharacteristicsList()
{
    return mCharacteristics;
}

// Fills the widgets from `info` alone, so it serves stored selections and the unsaved multi alike.
// A null mName means the children have not been looked up yet, and nothing can be shown.
void PresetInfoViewer::ShowSelection(const PresetSelectionInfo& info)
{
    if (mName == nullptr)
        return;
    mName->ApplyText(info.name);
    mInstrument->ApplyText(info.instrument);
    mDesigner->ApplyText(info.soundDesigner);
    mComment->ApplyText(info.comment);
    if (mPlaylistsViewer != nullptr)
    {
        // A playlist with idx 0 named "Live" is listed as "1 - Live". With an empty path the list
        // stays empty, which also clears the entries of the preset shown before.
        std::vector<std::string> playlists;
        if (!info.path.empty())
            for (const PlaylistReference& playlist : mController.GetPlaylistsOfPreset(info.path))
                playlists.push_back(std::to_string(playlist.idx + 1) + " - " + playlist.name);
        mPlaylistsViewer->SetItems(playlists, true, info.keys.size() > 1);
    }
    mType->SetText(info.type);
    mPack->SetText(info.pack);
    // Only "1" turns the button on; any other text, such as one standing for differing presets,
    // turns it off. The state is set only when it changes.
    if (mFavorite->GetToggleState() != (info.favorite == "1"))
        mFavorite->SetToggleState(info.favorite == "1");
}

// Passes the edit state to the manager even before the widgets exist, then derives each widget's
// state from `editing`, the editor's selection and mNewMulti. The selection and the flag must
// therefore be up to date before the call.
void PresetInfoViewer::ShowEditMode(bool editing, std::optional<PresetInfoField> focus)
{
    if (mManager != nullptr)
        mManager->SetInfoEdit(editing);
    if (mName == nullptr)
        return;
    // A name can be typed for a single preset only; with several selected, the other fields remain
    // editable together.
    mName->SetEditable(editing && mEditor->GetSelection().keys.size() == 1);
    for (TextBox* editor : {mComment, mDesigner})
        editor->SetEditable(editing);
    // The casts give the list one common element type, which the braced loop needs as the three
    // pointers have different types.
    for (juce::Component* part :
         {static_cast<juce::Component*>(mType), static_cast<juce::Component*>(mPack),
          static_cast<juce::Component*>(mCharacteristics)})
        part->setEnabled(editing);
    // The label has to follow the edit state, because DeletePresets decides between cancelling and
    // deleting by the same state.
    mDeleteButton->CallSlot<void(const std::string&)>("SetText",
                                                      std::string(editing ? "Cancel" : "Delete"));
    mEditButton->CallSlot<void(const std::string&)>("SetText",
                                                    std::string(editing || mNewMulti ? "Save"
                                                                                     : "Edit"));
    mFavorite->setEnabled(editing || !mNewMulti);
    // With no preset selected there is nothing to edit or delete: both buttons go.
    const bool allowed = IsAllowed() && !mEditor->GetSelection().keys.empty();
    // While editing, both buttons show whatever the permissions. For the New Multi only the edit
    // button remains, as "Save". A factory selection outside sound-design mode shows neither.
    mEditButton->setVisible(editing || allowed || mNewMulti);
    mDeleteButton->setVisible(editing || (allowed && !mNewMulti));
    mDeleteButton->setEnabled(editing || allowed);
    // Only the three text fields can take the focus; any other field, or no field, leaves the
    // focus where it is.
    TextBox* target = nullptr;
    if (editing && focus == PresetInfoField::kName)
        target = mName;
    else if (editing && focus == PresetInfoField::kComment)
        target = mComment;
    else if (editing && focus == PresetInfoField::kSoundDesigner)
        target = mDesigner;
    // Keyboard focus can only go to a component that is on screen, so a hidden panel skips this.
    if (target != nullptr && target->isShowing())
        target->SetFocus(true);
}

// The New Multi keeps its button enabled whatever is asked, since that button is its way to
// SaveAs.
void PresetInfoViewer::SetEditButtonsEnabled(bool enabled)
{
    if (mEditButton != nullptr)
        mEditButton->setEnabled(enabled || mNewMulti);
}

// Logged before the dialog opens, so the warning is recorded without waiting for the user.
void PresetInfoViewer::ShowMessage(const std::string& title, const std::string& text)
{
    CSingleton<CLog>::GetInstance()->Log(kLogPreset, CLog::kWarning, title, ": ", text);
    ShowMessageDialog(title, text);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
