#pragma once
// PlaylistComponent ("playlistcomponent", the browser's "Playlists Filter"): the current
// instrument's playlists, one row each in idx order, shown as "<idx + 1> - <name>", then the
// " + " row that creates a playlist at the next free idx. Clicking a row selects that playlist
// (clicking it again selects none) and announces it ("MouseDownVoid"); the browser panel then
// shows its slots. The panel keeps no copy of the playlists: rows are read again from the
// controller.
//
// New playlists go after the last one (the " + " row is disabled once idx 127 is used). A
// playlist is deleted after the user confirms, from the timer (100 ms later), so the dialog and
// the button's mouse handling finish first. Presets dragged from the result list
// ("ROW_PRESET_DRAG") are appended after the last filled slot of a user playlist; factory
// playlists refuse them. Each playlist's next free slot is read once when a drag starts, not
// on every move. When a drag of presets starts, the rows that can take them flash in the
// active item colour, fading in ten steps of 100 ms; while the drag moves over the panel, the
// accepting row under the pointer takes the hover item colour. "UpdatePresetInfo" follows
// every drop on the panel (presets or a playlist row, taken or not) and every deletion. The
// deletion's question is the skin's dialog "missing playlist delete dialog" under the browser
// panel (a browser without it stops the build).
//
// Studio view ("SetStudioView"): on, it selects the first playlist (off, none), forgets the
// chosen slot and goes back to the first instrument; "StudioViewSwitchInstrument" (slot) turns
// it on with an instrument row and announces it (signal "StudioViewSwitchInstrument");
// NextStudioInstrument steps to the next standard instrument row ("StudioViewSwitchInstrument_Id").
//
// A user playlist's row shows, under the pointer, a delete button (the question, then the
// deferred deletion) and an edit button: the row becomes an editor holding the playlist's name,
// and Return renames the playlist (a name the preset files refuse is not taken). Typed names,
// new or renamed, hold at most 21 characters of letters, digits and "._- (){}[]&'" (the
// controller's restriction): the editors take no others, and a name outside them is refused;
// a longer name stored before is shown and kept as it is. User rows can
// also be dragged ("DRAG_PLAYLIST") into a gap of the idx numbering, just after the row above
// the pointer (in the upper third of a row whose idx is more than one above its upper
// neighbour's); a line marks the place while the drag is over it.
//
// It is the controller's IPlaylistList. Message thread only.

#include "jucemeridanelib/PresetBrowser/Controller/BrowserViews.h"
#include "jucemeridanelib/PresetBrowser/Playlists/PresetPlaylists.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class OkCancelDialog;
class PresetBrowserController;

class PlaylistComponent : public EditableSmartFilledComponent,
                          public IPlaylistList,
                          public juce::DragAndDropTarget,
                          private juce::Timer
{
public:
    static constexpr const char* kElement = "playlistcomponent";
    static constexpr int kPlaylistCount = 128;

    static constexpr int kSlotCount = 128;
    static constexpr int kDeleteDelayMs = 100;
    static constexpr const char* kPlaylistDragDescription = "DRAG_PLAYLIST";
    static constexpr int kDraggingLineHeight = 5;
    static constexpr int kFadeSteps = 10;
    static constexpr int kFirstFadeMs = 10;
    static constexpr int kFadeStepMs = 100;
    static constexpr const char* kDeleteDialogName = "missing playlist delete dialog";

    PlaylistComponent(const std::string& name, SmartFilledAttributes attributes, int editWidth,
                      PresetBrowserController& controller);
    ~PlaylistComponent() override;
    // The preset manager's controller; std::runtime_error when there is none.
    static PlaylistComponent* Create(XmlNode* node, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder);

    // ---- IPlaylistList ----------------------------------------------------------------------
    int GetSelectedPlaylist() const override { return mSelectedPlaylist; }
    void SetSelectedPlaylist(int index) override { SelectPlaylist(index); }
    int GetSelectedSlot() const override { return mSelectedEntry; }
    void SetSelectedSlot(int slot) override { mSelectedEntry = slot; }
    void ClearSelection() override;
    using SmartFilledComponent::SetItems;
    void SetItems(const std::vector<std::string>& names) override;
    void Repaint() override { repaint(); }
    bool IsStudioView() const override { return mStudioView; }
    int GetStudioInstrument() const override { return mStudioInstrument; }
    void NextStudioInstrument() override;
    // The " + " row's and every rename's editor (SetItemInputRestrictions); a typed name
    // outside them is refused (logged) when it is added or renamed.
    void SetNameRestrictions(int maxLength, const std::string& allowedCharacters) override;

    // ---- Panel operations -------------------------------------------------------------------
    // Creates a user playlist at the next free idx (nothing when all 128 are used).
    void AddItem(const std::string& name) override;
    // Finds the delete dialog under the browser panel the controller knows (CException
    // "Missing mandatory delete dialog in PresetBrowser" without one), then lays the list out.
    using EditableSmartFilledComponent::InitAfterAllGUILoaded;
    void InitAfterAllGUILoaded(SmartComponent* root) override;
    // The playlist's row shown selected (-1: none).
    void SelectPlaylist(int idx);
    // Selects the playlist and announces it ("MouseDownVoid") when the selection changed.
    void SelectPlaylistAndNotify(int idx);
    std::string GetSelectedPlaylistName() const;
    bool IsSelectedPlaylistFactory() const;
    int GetSelectedEntry() const { return mSelectedEntry; }
    // The slot chosen in the shown playlist; announced ("MouseDownVoid") when it changed.
    void SetSelectedEntry(int row);
    // Studio view on (v > 0) or off: see above.
    void SetStudioView(int v);
    // A non-zero v turns studio view on; in studio view the instrument row becomes v.
    void SwitchStudioInstrument(int v);
    // The rows that can take a drag of `count` presets, worked out again; the accepted row
    // under y (panel coordinates) takes the hover colour, every other row its own.
    void HighlightDropTargets(int y, int count);
    // Every row in its own colour: active when on, the item background otherwise.
    void RestoreRowColours();
    // The playlist of row `row`; {"", -1, false} beyond the end.
    PlaylistInfo GetPlaylistAtRow(int row) const;
    static std::string GetRowText(const PlaylistInfo& playlist);
    // The idx after the highest one in use (0 without playlists); -1 once 127 is used.
    int GetNextPlaylistIdx() const;
    // The slot after the playlist's last filled one (0 when none is filled); -1 when the
    // playlist does not exist or its last slot is filled.
    int GetNextFreeSlot(int idx) const;
    // Asks the user, then deletes the playlist from the timer.
    void ConfirmDeletePlaylist(int idx);
    int GetPendingDelete() const { return mPendingDelete; }
    // A drag of `count` presets starts: the rows that can take them.
    void StartDraggingPresets(int count);
    const std::vector<bool>& GetDropAccepted() const { return mDropAccepted; }
    // Appends the results (rows of the browser's results) to the playlist of row `row`; the
    // number of presets added.
    int DropPresets(int row, const std::vector<int>& resultRows);
    // The row at y (panel coordinates); -1 for none.
    int GetRowAt(int y) const;
    // The idx a playlist dragged to y would move to; -1 when it cannot move there.
    int GetInsertIdxAt(int y) const;
    // Moves the playlist of row `row` to the idx at y; false when it does not move.
    bool DropPlaylist(int row, int y);
    // Shows the playlist's name in its row's editor; Return renames it.
    void StartRename(int row);
    int GetRenamingRow() const { return mRenamingRow; }
    const SmartComponent& GetDraggingLine() const { return mDraggingLine; }
    // One tick of the panel's timer, as the timer delivers it.
    void Tick() { timerCallback(); }

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    // Rows from the controller's playlists, the selection kept.
    void RebuildRows();

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void onSmartComponentToggled(SmartComponent* component) override;

private:
    void Announce();
    // Within the name restrictions (none given: any non-empty name).
    bool IsNameAllowed(const std::string& name) const;
    void RefreshAddRow();
    void SetUpRow(int row, const PlaylistInfo& playlist);
    void FinishRename(int row);
    void UpdateDraggingLine(int y);
    void timerCallback() override;

    PresetBrowserController& mController;
    int mSelectedPlaylist = 0;
    int mSelectedEntry = 0;
    bool mStudioView = false;
    int mStudioInstrument = 0;
    int mPendingDelete = -1;
    int mFadeSteps = kFadeSteps;
    bool mFading = false;
    int mRenamingRow = -1;
    int mNameMaxLength = 0;
    std::string mNameCharacters;
    OkCancelDialog* mDeleteDialog = nullptr;
    SmartComponent mDraggingLine;
    juce::Colour mDraggingLineColour;
    int mDragCount = 0;
    std::vector<bool> mDropAccepted;
    // Per row, the next free slot read when the drag started.
    std::vector<int> mNextFreeSlots;
    DeclarativeUI::SignalVoidVoid mUpdatePresetInfo;
    DeclarativeUI::SignalVoidInt mStudioInstrumentChanged;
    DeclarativeUI::SignalVoidVoid mStudioInstrumentSwitched;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
