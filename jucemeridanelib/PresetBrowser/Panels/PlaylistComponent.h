#pragma once
// PlaylistComponent ("playlistcomponent", the browser's "Playlists Filter"): the current
// instrument's playlists, one row each in idx order, shown as "<idx + 1> - <name>", then the
// " + " row that creates a playlist at the next free idx. Clicking a row selects that playlist
// (clicking it again selects none) and announces it ("MouseDownVoid"); the browser panel then
// shows its slots. The panel keeps no copy of the playlists: rows are read again from the
// controller.
//
// It is the controller's IPlaylistList. Message thread only.

#include "jucemeridanelib/PresetBrowser/Controller/BrowserViews.h"
#include "jucemeridanelib/PresetBrowser/Playlists/PresetPlaylists.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"

#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class PresetBrowserController;

class PlaylistComponent : public EditableSmartFilledComponent, public IPlaylistList
{
public:
    static constexpr const char* kElement = "playlistcomponent";
    static constexpr int kPlaylistCount = 128;

    PlaylistComponent(const std::string& name, SmartFilledAttributes attributes, int editWidth,
                      PresetBrowserController& controller);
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

    // ---- Panel operations -------------------------------------------------------------------
    // Creates a user playlist at the next free idx (nothing when all 128 are used).
    void AddItem(const std::string& name) override;
    // The playlist's row shown selected (-1: none).
    void SelectPlaylist(int idx);
    std::string GetSelectedPlaylistName() const;
    bool IsSelectedPlaylistFactory() const;
    int GetSelectedEntry() const { return mSelectedEntry; }
    void SetSelectedEntry(int row) { mSelectedEntry = row; }
    // The playlist of row `row`; {"", -1, false} beyond the end.
    PlaylistInfo GetPlaylistAtRow(int row) const;
    static std::string GetRowText(const PlaylistInfo& playlist);
    // The lowest idx no playlist uses; -1 when all are used.
    int GetNextPlaylistIdx() const;
    // Rows from the controller's playlists, the selection kept.
    void RebuildRows();

    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;

private:
    void Announce();

    PresetBrowserController& mController;
    int mSelectedPlaylist = 0;
    int mSelectedEntry = 0;
    bool mStudioView = false;
    int mStudioInstrument = 0;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
