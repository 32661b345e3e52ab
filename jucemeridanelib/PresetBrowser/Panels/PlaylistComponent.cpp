/*
 * Shows the controller's playlists as rows and turns clicks, typed names, drags and skin signals
 * into calls on the controller. Row i stands for entry i of the controller's list, but the
 * selection is kept as a playlist idx, so rows go through GetPlaylistAtRow first. Adding,
 * renaming, moving and deleting change the controller first and then call RebuildRows, which reads
 * the list back. One timer serves both the fading of drop targets and the deferred deletion.
 * StartDraggingPresets has to run before presets are dragged over the panel, because it fills the
 * per-row vectors that HighlightDropTargets reads.
 */
#include "jucemeridanelib/PresetBrowser/Panels/PlaylistComponent.h"

#include "jucemeridanelib/PresetBrowser/Panels/PanelSupport.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultList.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilderUtils.h"

#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/dialogs/OkCancelDialog.h"

#include "basictools/CException.h"
#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Used when the node has no "edit-width" attribute.
constexpr int kDefaultPlaylistEditWidth = 100;
// Instrument rows 0 to 19 take part in the cycling of NextStudioInstrument.
constexpr int kStudioInstruments = 20;

}  // namespace

// The controller is kept by reference and has to outlive the panel. Signals are registered by the
// address of their members, so a skin connection ends up at these very objects.
PlaylistComponent::PlaylistComponent(const std::string& name, SmartFilledAttributes attributes,
                                     int editWidth, PresetBrowserController& controller)
    : EditableSmartFilledComponent(name, attributes, editWidth),
      mController(controller),
      mDraggingLine(name + "_DraggingLine"),
      mDraggingLineColour(attributes.itemActive)
{
    // addChildComponent leaves the line invisible until UpdateDraggingLine shows it.
    addChildComponent(mDraggingLine);
    RegisterSignal("UpdatePresetInfo", DeclarativeUI::e_void_void, &mUpdatePresetInfo);
    // The same name serves twice: the slot below receives the instrument row, while this signal
    // carries no value, so a receiver reads the row through GetStudioInstrument.
    RegisterSignal("StudioViewSwitchInstrument", DeclarativeUI::e_void_void,
                   &mStudioInstrumentSwitched);
    RegisterSignal("StudioViewSwitchInstrument_Id", DeclarativeUI::e_void_int,
                   &mStudioInstrumentChanged);
    RegisterSlot<void(int)>("StartDraggingPresetList", DeclarativeUI::e_void_int,
                            [this](int count) { StartDraggingPresets(count); });
    RegisterSlot<void(int)>("SetStudioView", DeclarativeUI::e_void_int,
                            [this](int on) { SetStudioView(on); });
    RegisterSlot<void(int)>("StudioViewSwitchInstrument", DeclarativeUI::e_void_int,
                            [this](int v) { SwitchStudioInstrument(v); });
}

PlaylistComponent::~PlaylistComponent()
{
    // A deletion still waiting for its tick is dropped together with the panel.
    stopTimer();
}

PlaylistComponent* PlaylistComponent::Create(XmlNode* node, const std::string& name,
                                             DeclarativeUI::UIBuilder& builder)
{
    int editWidth = kDefaultPlaylistEditWidth;
    // The attribute is evaluated in the builder's context rather than parsed as a plain number.
    if (const XmlAttribute* width = node->first_attribute("edit-width"))
        editWidth = DeclarativeUI::UIBuilderUtils::EvaluateInt(AttributeValue(*width),
                                                               builder.GetContext());
    return new PlaylistComponent(name, GetSmartFilledAttribute(node, builder.GetContext()),
                                 editWidth, RequireBrowserController(builder));
}

// Goes through SelectPlaylist(-1) so that the stored idx, and with it the chosen slot, is reset as
// well as the row display. Nothing is announced.
void PlaylistComponent::ClearSelection()
{
    SmartFilledComponent::ClearSelection();
    RefreshAddRow();
    SelectPlaylist(-1);
}

// The names passed in are ignored: the rows have to match the controller's list entry by entry, so
// they are read from there.
void PlaylistComponent::SetItems(const std::vector<std::string>& /*names*/)
{
    RebuildRows();
}

void PlaylistComponent::InitAfterAllGUILoaded(SmartComponent* root)
{
    // When the controller's browser is absent or is no SmartComponent, the search is skipped and
    // mDeleteDialog stays null; ConfirmDeletePlaylist then schedules the deletion without a
    // question.
    if (auto* browser = dynamic_cast<SmartComponent*>(mController.GetBrowser()))
    {
        mDeleteDialog =
            dynamic_cast<OkCancelDialog*>(browser->FindChildComponent(kDeleteDialogName, true, 0));
        if (mDeleteDialog == nullptr)
            THROW_CEXCEPTION("Missing mandatory delete dialog in PresetBrowser");
    }
    EditableSmartFilledComponent::InitAfterAllGUILoaded(root);
}

// Keeps a copy of the limits besides handing them to the editors, because IsNameAllowed checks
// names again when they are added or renamed.
void PlaylistComponent::SetNameRestrictions(int maxLength, const std::string& allowedCharacters)
{
    mNameMaxLength = maxLength;
    mNameCharacters = allowedCharacters;
    SetItemInputRestrictions(maxLength, allowedCharacters);
}

bool PlaylistComponent::IsNameAllowed(const std::string& name) const
{
    if (name.empty())
        return false;
    // A limit of 0 or less means no limit, and testing for that first keeps a negative value out
    // of the unsigned cast. size() counts bytes: with a limit of 21, 21 bytes pass and 22 do not.
    if (mNameMaxLength > 0 && name.size() > static_cast<size_t>(mNameMaxLength))
        return false;
    return mNameCharacters.empty() || name.find_first_not_of(mNameCharacters) == std::string::npos;
}

// Steps at least once and wraps after row 19 to row 0, skipping rows that are not standard
// instruments. The loop ends only if at least one of the 20 rows is standard.
void PlaylistComponent::NextStudioInstrument()
{
    do
        mStudioInstrument = (mStudioInstrument + 1) % kStudioInstruments;
    while (!IsStandardInstrument(static_cast<uint32_t>(mStudioInstrument)));
    mStudioInstrumentChanged(mStudioInstrument);
}

// Switching on or off starts from the same state: no slot chosen and instrument row 0. It
// announces even when the view was already in the requested state.
void PlaylistComponent::SetStudioView(int v)
{
    mStudioView = v > 0;
    mSelectedEntry = -1;
    mStudioInstrument = 0;
    SelectPlaylist(mStudioView ? 0 : -1);
    Announce();
}

void PlaylistComponent::SwitchStudioInstrument(int v)
{
    // Row 0 cannot turn the view on, since v is also the switch: a 0 is taken as an instrument row
    // only while studio view is already on.
    if (v != 0)
        mStudioView = true;
    if (!mStudioView)
        return;
    mStudioInstrument = v;
    mSelectedEntry = 0;
    Announce();
    // Sent after the state is stored and announced, so receivers that query the panel see the new
    // row and slot 0.
    mStudioInstrumentSwitched();
}

void PlaylistComponent::SetSelectedEntry(int row)
{
    // An unchanged slot is not announced again, which also stops a receiver that sets the same
    // slot from causing a loop.
    if (row == mSelectedEntry)
        return;
    mSelectedEntry = row;
    Announce();
}

void PlaylistComponent::SelectPlaylistAndNotify(int idx)
{
    // Compared before SelectPlaylist, which overwrites mSelectedPlaylist.
    const bool changed = idx != mSelectedPlaylist;
    SelectPlaylist(idx);
    if (changed)
        Announce();
}

void PlaylistComponent::RebuildRows()
{
    // Reset first, so that a row toggled during the rebuild is not taken by
    // onSmartComponentToggled for the end of a rename.
    mRenamingRow = -1;
    const std::vector<PlaylistInfo> playlists = mController.GetPlaylists();
    std::vector<std::string> rows;
    for (const PlaylistInfo& playlist : playlists)
        rows.push_back(GetRowText(playlist));
    // Names the base class explicitly: this class's own SetItems(names) would lead back here.
    SmartFilledComponent::SetItems(rows, true, false);
    for (size_t row = 0; row < playlists.size(); ++row)
        SetUpRow(static_cast<int>(row), playlists[row]);
    // Selects the stored idx again, because the row texts it is matched by may have changed. With
    // the idx unchanged the chosen slot is kept.
    SelectPlaylist(mSelectedPlaylist);
    RefreshAddRow();
}

// Brings one row's button in line with its playlist, whatever the button was set up for before.
// Called for playlist rows only, not for the " + " row.
void PlaylistComponent::SetUpRow(int row, const PlaylistInfo& playlist)
{
    EditableButton* button = GetItemButton(row);
    if (button == nullptr)
        return;
    if (button->IsEditing())
        button->EndEditing();
    // Factory playlists can be neither dragged, renamed nor deleted, so a button that served a
    // user playlist earlier loses those controls.
    if (playlist.factory)
    {
        button->RemoveHoverButtons();
        button->SetDraggable(false, "");
        return;
    }
    button->SetDraggable(true, kPlaylistDragDescription);
    // Added only when missing, so a button kept from an earlier rebuild does not get a second
    // control or a second listener registration.
    if (button->GetDeleteButton() == nullptr)
    {
        button->AddDeleteButton();
        button->GetDeleteButton()->AddListener(this);
    }
    if (button->GetEditButton() == nullptr)
    {
        button->AddEditButton();
        button->GetEditButton()->AddListener(this);
    }
}

// Expects the " + " row to be the last button, and does nothing while there are no buttons.
void PlaylistComponent::RefreshAddRow()
{
    const int next = GetNextPlaylistIdx();
    if (EditableButton* add = GetButtonCount() > 0 ? GetItemButton(GetButtonCount() - 1) : nullptr)
        add->setEnabled(next >= 0 && next < kPlaylistCount);
}

// An idx of -1 marks "no playlist" for the callers; the " + " row, one past the last playlist,
// gives that too.
PlaylistInfo PlaylistComponent::GetPlaylistAtRow(int row) const
{
    const std::vector<PlaylistInfo> playlists = mController.GetPlaylists();
    if (row < 0 || row >= static_cast<int>(playlists.size()))
        return {"", -1, false};
    return playlists[static_cast<size_t>(row)];
}

std::string PlaylistComponent::GetRowText(const PlaylistInfo& playlist)
{
    return std::to_string(playlist.idx + 1) + " - " + playlist.name;
}

// Gaps in the numbering are not filled: idx 0, 1 and 5 in use give 6. Once 127 is used the answer
// is -1, even if lower numbers are free.
int PlaylistComponent::GetNextPlaylistIdx() const
{
    int highest = -1;
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        highest = std::max(highest, playlist.idx);
    return highest < kPlaylistCount - 1 ? highest + 1 : -1;
}

int PlaylistComponent::GetNextFreeSlot(int idx) const
{
    const std::vector<PlaylistInfo> playlists = mController.GetPlaylists();
    // Tells a playlist that does not exist (-1) from an empty one, for which the code below gives
    // 0.
    if (std::none_of(playlists.begin(), playlists.end(),
                     [idx](const PlaylistInfo& playlist) { return playlist.idx == idx; }))
        return -1;
    // Items without a path count as empty. With slots 0 and 4 filled the result is 5, so the holes
    // at 1 to 3 stay; with slot 127 filled, 128 is out of range and gives -1.
    int last = -1;
    for (const PlaylistItem& item : mController.GetPlaylistContent(idx))
        if (!item.path.empty())
            last = std::max(last, item.idx);
    return last + 1 < kSlotCount ? last + 1 : -1;
}

void PlaylistComponent::AddItem(const std::string& name)
{
    // Worked out anew here, so the limit holds even if the " + " row's enabled state is out of
    // date.
    const int idx = GetNextPlaylistIdx();
    if (idx < 0 || !IsNameAllowed(name))
    {
        CSingleton<CLog>::GetInstance()->Log(
            kLogPreset, CLog::kWarning, "No playlist added: ",
            name.empty() ? "no name"
            : idx < 0
                ? "no free index"
                : "the name \"" + name + "\" is longer than " + std::to_string(mNameMaxLength) +
                      " characters or holds a character a playlist name may not");
        // Rebuilt on refusal too, so the rows show the controller's list again and not what was
        // typed.
        RebuildRows();
        return;
    }
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kNotice, "Add Playlist ", name,
                                         " in index ", idx);
    mController.AddPlaylist(name, idx, false);
    RebuildRows();
}

void PlaylistComponent::SelectPlaylist(int idx)
{
    // A slot number belongs to one playlist, so it is forgotten when the playlist changes and kept
    // when the same one is selected again.
    if (idx != mSelectedPlaylist)
        mSelectedEntry = -1;
    mSelectedPlaylist = idx;
    // The base class selects by row text, so the idx is turned into its text first. The idx -1 or
    // one not in the list leaves the vector empty and no row selected.
    std::vector<std::string> names;
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        if (playlist.idx == idx)
            names.push_back(GetRowText(playlist));
    SmartFilledComponent::SetSelection(names);
}

std::string PlaylistComponent::GetSelectedPlaylistName() const
{
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        if (playlist.idx == mSelectedPlaylist)
            return playlist.name;
    return {};
}

bool PlaylistComponent::IsSelectedPlaylistFactory() const
{
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        if (playlist.idx == mSelectedPlaylist)
            return playlist.factory;
    return false;
}

// Tests the rows' delete and edit buttons first, then the rows themselves. A click on neither a
// hover button nor a playlist row, such as one on the " + " row, goes to the base class.
void PlaylistComponent::onSmartComponentClicked(SmartComponent* component,
                                                const juce::MouseEvent& event)
{
    for (int i = 0; i < GetButtonCount(); ++i)
        if (EditableButton* button = GetItemButton(i))
        {
            const PlaylistInfo playlist = GetPlaylistAtRow(i);
            // The null test matters: a row without a delete button returns null, which a null
            // component would otherwise match.
            if (component != nullptr && component == button->GetDeleteButton())
            {
                if (playlist.idx >= 0 && !playlist.factory)
                    ConfirmDeletePlaylist(playlist.idx);
                return;
            }
            if (component != nullptr && component == button->GetEditButton())
            {
                StartRename(i);
                return;
            }
        }
    const int row = IndexOfButton(component);
    // Clicks in the row being renamed must not change the selection.
    if (row >= 0 && row == mRenamingRow)
        return;
    const PlaylistInfo playlist = GetPlaylistAtRow(row);
    if (playlist.idx < 0)
    {
        SmartFilledComponent::onSmartComponentClicked(component, event);
        return;
    }
    // A second click on the selected row deselects it: with idx 3 selected, clicking idx 3 gives
    // -1 and clicking idx 5 gives 5.
    const int chosen = playlist.idx == mSelectedPlaylist ? -1 : playlist.idx;
    if (chosen != mSelectedPlaylist)
        mSelectedEntry = -1;
    SelectPlaylist(chosen);
    Announce();
}

void PlaylistComponent::onSmartComponentToggled(SmartComponent* component)
{
    const int row = IndexOfButton(component);
    if (row >= 0 && row == mRenamingRow)
    {
        // The rename is over once the editor has closed and the button is off. Other toggles of
        // this row, such as the one StartRename causes, are swallowed here and do not reach the
        // base class.
        const EditableButton* button = GetItemButton(row);
        if (button != nullptr && !button->IsEditing() && !button->GetToggleState())
            FinishRename(row);
        return;
    }
    EditableSmartFilledComponent::onSmartComponentToggled(component);
}

void PlaylistComponent::StartRename(int row)
{
    const PlaylistInfo playlist = GetPlaylistAtRow(row);
    EditableButton* button = GetItemButton(row);
    if (button == nullptr || playlist.idx < 0 || playlist.factory)
        return;
    // Set before the button is touched, so that a toggle caused by the lines below is recognised
    // as part of the rename.
    mRenamingRow = row;
    // The editor gets the bare name without the number: the row "4 - Live" is edited as "Live".
    button->SetText(playlist.name);
    button->SetToggleState(true);
    button->StartEditing();
}

void PlaylistComponent::FinishRename(int row)
{
    mRenamingRow = -1;
    const PlaylistInfo playlist = GetPlaylistAtRow(row);
    const EditableButton* button = GetItemButton(row);
    // Read before RebuildRows replaces the row's text.
    const std::string text = button != nullptr ? button->GetText() : std::string();
    auto* log = CSingleton<CLog>::GetInstance();
    // An empty or unchanged text leaves the playlist alone. Since an unchanged name is not tested,
    // a stored name outside the restrictions survives an edit that changes nothing.
    if (playlist.idx >= 0 && !text.empty() && text != playlist.name)
    {
        if (IsSafePresetName(text) && IsNameAllowed(text))
        {
            DUI_LOG_LOCATED(kLogGui, CLog::kError, "Update Playlist ", text, " in index ",
                            playlist.idx);
            // Renames by adding the new name under the idx already in use.
            mController.AddPlaylist(text, playlist.idx, false);
        }
        else
        {
            log->Log(kLogPreset, CLog::kWarning, "Refused playlist name: ", text);
        }
    }
    // Runs for refused and unchanged names as well, putting the "number - name" text back in the
    // row.
    RebuildRows();
    repaint();
}

void PlaylistComponent::ConfirmDeletePlaylist(int idx)
{
    std::string name;
    for (const PlaylistInfo& playlist : mController.GetPlaylists())
        if (playlist.idx == idx)
            name = playlist.name;
    if (mDeleteDialog != nullptr)
    {
        mDeleteDialog->SetWindowTitle("Delete Playlist");
        mDeleteDialog->SetDescription("Are you sure you want to delete the playlist " + name + " ?",
                                      -1);
        // A result of 0 is the user's refusal, and nothing is scheduled then.
        if (mDeleteDialog->ShowModal() == 0)
        {
            CSingleton<CLog>::GetInstance()->Log(kLogPreset, CLog::kInfo,
                                                 "delete playlist action canceled by the user");
            return;
        }
    }
    // Only the idx is remembered; timerCallback does the deletion. Restarting the timer may shift
    // a fade step that was due.
    mPendingDelete = idx;
    stopTimer();
    startTimer(kDeleteDelayMs);
}

// Each tick is single: the timer stops first and is started again only while fade steps remain.
// One tick can do a fade step and a pending deletion, so neither job waits for the other to
// finish.
void PlaylistComponent::timerCallback()
{
    stopTimer();
    if (mFading)
    {
        if (mFadeSteps > 0)
        {
            const juce::Colour active = mAttributes.itemActive;
            // The vector has one entry per playlist and so is shorter than the button list, which
            // includes the " + " row; hence the size test. The alpha falls from 10 x 0.1 (the full
            // active alpha) to 1 x 0.1, and the tick after that restores the row colours.
            for (int row = 0; row < GetButtonCount(); ++row)
                if (row < static_cast<int>(mDropAccepted.size()) &&
                    mDropAccepted[static_cast<size_t>(row)])
                    if (EditableButton* button = GetItemButton(row))
                        button->SetBackgroundColour(active.withAlpha(
                            static_cast<float>(mFadeSteps) * active.getFloatAlpha() * 0.1f));
            repaint();
            --mFadeSteps;
            startTimer(kFadeStepMs);
        }
        else
        {
            mFading = false;
            RestoreRowColours();
        }
    }
    if (mPendingDelete < 0)
        return;
    const int idx = mPendingDelete;
    DUI_LOG_LOCATED(kLogGui, CLog::kError, "Delete Playlist ", idx);
    mController.DeletePlaylist(idx);
    // The selection is settled before RebuildRows, which selects mSelectedPlaylist again; deleting
    // the selected playlist leaves none selected.
    const int selected = mSelectedPlaylist == idx ? -1 : mSelectedPlaylist;
    mSelectedPlaylist = selected;
    RebuildRows();
    Announce();
    mPendingDelete = -1;
    mUpdatePresetInfo();
}

void PlaylistComponent::StartDraggingPresets(int count)
{
    // Kept for itemDragMove, which uses it when the drag's source is not a result list.
    mDragCount = count;
    const std::vector<PlaylistInfo> playlists = mController.GetPlaylists();
    // Both vectors get one entry per playlist. The starting values, -1 and false, are what factory
    // rows keep, so these rows refuse presets for the whole drag.
    mNextFreeSlots.assign(playlists.size(), -1);
    mDropAccepted.assign(playlists.size(), false);
    for (size_t row = 0; row < playlists.size(); ++row)
    {
        if (playlists[row].factory)
            continue;
        mNextFreeSlots[row] = GetNextFreeSlot(playlists[row].idx);
        mDropAccepted[row] = mNextFreeSlots[row] >= 0 && count + mNextFreeSlots[row] <= 127;
    }
    // Starts the fade from its first step, even if an earlier one was still running.
    mFadeSteps = kFadeSteps;
    mFading = true;
    stopTimer();
    startTimer(kFirstFadeMs);
}

void PlaylistComponent::HighlightDropTargets(int y, int count)
{
    // Only the count is new here; the free slots are those read when the drag started. Before a
    // first drag both vectors are empty and no row is accepted.
    for (size_t row = 0; row < mDropAccepted.size() && row < mNextFreeSlots.size(); ++row)
        mDropAccepted[row] = mNextFreeSlots[row] >= 0 && count + mNextFreeSlots[row] <= 127;
    const int under = GetRowAt(y);
    // Clears the previous highlight first, so that at most one row has the hover colour after a
    // move.
    RestoreRowColours();
    if (under >= 0 && under < static_cast<int>(mDropAccepted.size()) &&
        mDropAccepted[static_cast<size_t>(under)])
        if (EditableButton* button = GetItemButton(under))
            button->SetBackgroundColour(mAttributes.itemHover);
    repaint();
}

void PlaylistComponent::RestoreRowColours()
{
    for (int row = 0; row < GetButtonCount(); ++row)
        if (EditableButton* button = GetItemButton(row))
            button->SetBackgroundColour(button->GetToggleState() ? mAttributes.itemActive
                                                                 : mAttributes.itemBackground);
    repaint();
}

// The lower edge is exclusive, so where two rows touch, the shared y belongs to the lower one.
int PlaylistComponent::GetRowAt(int y) const
{
    for (int row = 0; row < GetButtonCount(); ++row)
        if (const EditableButton* button = GetItemButton(row))
            if (y >= button->getY() && y < button->getBottom())
                return row;
    return -1;
}

// Appends one preset after another and counts those handed to the controller. A drop can be taken
// in part: with 126 as the next free slot, four valid presets fill 126 and 127, the other two are
// logged, and the result is 2.
int PlaylistComponent::DropPresets(int row, const std::vector<int>& resultRows)
{
    auto* log = CSingleton<CLog>::GetInstance();
    const PlaylistInfo playlist = GetPlaylistAtRow(row);
    if (playlist.idx >= 0 && playlist.factory)
    {
        log->Log(kLogPreset, CLog::kWarning, "Cannot add preset on factory playlist ",
                 playlist.name);
        return 0;
    }
    const auto& results = mController.GetResults();
    // A row without a playlist gives -1, so each valid preset is refused in the loop and the
    // result is 0.
    int slot = playlist.idx >= 0 ? GetNextFreeSlot(playlist.idx) : -1;
    int added = 0;
    for (const int resultRow : resultRows)
    {
        if (resultRow < 0 || resultRow >= static_cast<int>(results.size()))
            continue;
        const PresetResultEntry& entry = results[static_cast<size_t>(resultRow)];
        // Bad row numbers and entries lacking a name or pack are skipped without using up a slot.
        if (entry.id.name.empty() || entry.id.pack.empty())
            continue;
        if (slot < 0 || slot >= kSlotCount)
        {
            log->Log(kLogPreset, CLog::kWarning, "Cannot add preset idx ", slot, " on playlist ",
                     playlist.idx);
            continue;
        }
        log->Log(kLogPreset, CLog::kNotice, "Add preset ", entry.id.ToString(), " on playlist ",
                 playlist.idx, " at the end - idx:", slot);
        mController.AddPresetToPlaylist(mController.GetPresetFilePath(entry.id), playlist.idx,
                                        slot);
        ++slot;
        ++added;
    }
    repaint();
    return added;
}

// The result lies strictly between the idx of the row above and that of the row under y, so it is
// an unused number. With idx 2 above idx 6 and rows 30 pixels high, offsets 0 to 9 in the lower
// row give 3; with 2 above 3 there is no gap and the result is -1.
int PlaylistComponent::GetInsertIdxAt(int y) const
{
    const int row = GetRowAt(y);
    // The first row has no neighbour above to follow.
    if (row <= 0)
        return -1;
    const PlaylistInfo above = GetPlaylistAtRow(row - 1);
    const PlaylistInfo current = GetPlaylistAtRow(row);
    const EditableButton* button = GetItemButton(row);
    if (above.idx < 0 || current.idx < 0 || button == nullptr)
        return -1;
    const bool upperThird = y - button->getY() < button->getHeight() / 3;
    return upperThird && above.idx + 1 < current.idx ? above.idx + 1 : -1;
}

void PlaylistComponent::UpdateDraggingLine(int y)
{
    const int idx = GetInsertIdxAt(y);
    const EditableButton* button = idx >= 0 ? GetItemButton(GetRowAt(y)) : nullptr;
    if (button == nullptr)
    {
        mDraggingLine.setVisible(false);
    }
    else
    {
        mDraggingLine.SetBackgroundColour(mDraggingLineColour);
        // Starts 2 pixels above the row and is 5 high, so it straddles the border between the two
        // rows.
        mDraggingLine.setBounds(0, button->getY() - 2, getWidth(), kDraggingLineHeight);
        mDraggingLine.setVisible(true);
        // Raised above the row buttons without taking the keyboard focus.
        mDraggingLine.toFront(false);
    }
    repaint();
}

// A row of -1, as for a drag source that is not one of the rows, finds no playlist and is refused
// like a factory playlist.
bool PlaylistComponent::DropPlaylist(int row, int y)
{
    mDraggingLine.setVisible(false);
    const PlaylistInfo playlist = GetPlaylistAtRow(row);
    const int newIdx = GetInsertIdxAt(y);
    if (playlist.idx < 0 || playlist.factory || newIdx < 0)
    {
        repaint();
        return false;
    }
    CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kInfo, "Move Playlist ", playlist.name,
                                         " from index ", playlist.idx, " to ", newIdx);
    mController.ReorderPlaylists(playlist.name, playlist.idx, newIdx);
    // Set directly and not through SelectPlaylist, which would see a changed idx and forget the
    // chosen slot; this way the selection and its slot move with the playlist.
    if (mSelectedPlaylist == playlist.idx)
        mSelectedPlaylist = newIdx;
    RebuildRows();
    Announce();
    repaint();
    return true;
}

bool PlaylistComponent::isInterestedInDragSource(const SourceDetails& details)
{
    const juce::String description = details.description.toString();
    return description == juce::String(kRowPresetDrag) || description == kPlaylistDragDescription;
}

void PlaylistComponent::itemDragMove(const SourceDetails& details)
{
    if (details.description.toString() == kPlaylistDragDescription)
    {
        UpdateDraggingLine(details.localPosition.y);
        return;
    }
    // The list's current selection is counted on every move; the count given at the start of the
    // drag is the fallback.
    const auto* list = dynamic_cast<const PresetBrowserResultList*>(details.sourceComponent.get());
    HighlightDropTargets(details.localPosition.y,
                         list != nullptr ? static_cast<int>(list->GetSelection().size())
                                         : mDragCount);
}

void PlaylistComponent::itemDragExit(const SourceDetails&)
{
    mDraggingLine.setVisible(false);
    RestoreRowColours();
}

void PlaylistComponent::itemDropped(const SourceDetails& details)
{
    // A drop ends the hovering too, so the line and the highlight are cleared before anything is
    // changed.
    itemDragExit(details);
    if (details.description.toString() == kPlaylistDragDescription)
    {
        // The dragged component is the row's button, and its row is looked up before DropPlaylist
        // rebuilds the rows.
        DropPlaylist(IndexOfButton(
                         dynamic_cast<const SmartComponent*>(details.sourceComponent.get())),
                     details.localPosition.y);
    }
    else
    {
        const auto* list =
            dynamic_cast<const PresetBrowserResultList*>(details.sourceComponent.get());
        const int row = GetRowAt(details.localPosition.y);
        // Presets dropped below the last row are ignored.
        if (list != nullptr && row >= 0)
            DropPresets(row, list->GetDraggedRows());
    }
    // The information panel's "In playlists" follows whatever the drop changed.
    mUpdatePresetInfo();
}

// Looks the signal up by name and fires it; if none is registered under that name, nothing
// happens. The holder must contain a SignalVoidVoid pointer, as any_cast throws on another type.
void PlaylistComponent::Announce()
{
    DeclarativeUI::SignalSlotInfo info;
    if (GetSignal("MouseDownVoid", info))
        (*boost::any_cast<DeclarativeUI::SignalVoidVoid*>(info.mHolder))();
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
