#pragma once
// PresetBrowser ("presetbrowser"): the library panel of the editor. It gathers the filter lists,
// the search bar, the playlists panel and the result list with its header and footer, hands the
// lists to the browser controller, turns the controller's results into the rows the list shows,
// keeps the two sort keys (the name, and the field of the second column), follows the user's
// selection, favourite clicks and playlist drops, and announces the preset to load
// ("NewPresetSelected": its file path, 0) and to display ("NewPresetToDisplay").
//
// Wiring (UpdateAfterChildrenLoading): the children below are looked up by name in the whole
// subtree; a missing one stops the build of the editor with its text:
//   "User Packs Filter", "Factory Packs Filter" (SmartFilledComponent),
//   "Types Filter" (SmartFilledComponent), "Characteristics Filter"
//   (FilterCharacteristicsHolder), "Playlists Filter" (PlaylistComponent),
//   "Instruments Filter" (optional, with its optional label "Instruments Filter Label"),
//   "clear_filter_button" (Button), "PRL Body", "PRL Header", "PRL Footer", "searchbar",
//   "Filter Viewport" (ZoomableComponent).
// Only the first panel built while the editor is open wires itself; a second one stays inert.
// After wiring every filter list and the results are loaded again.
//
// A refresh keeps the selected presets selected where the new results hold them; when it loses
// any, "NewPresetToDisplay" tells the information panel.
//
// Slots: "UpdateResult" (search display, new search), "UpdateResultStr" (new search, then the
// current preset shown), "UpdateResultPlaylist" (playlist display), "SetSelectedPreset" (row).
// The toolbar and the information panel find the panel by its name "Smart_preset_browser".
//
// The panel implements the controller's IPresetBrowserView; it owns neither the controller nor
// its children. Message thread only.

#include "jucemeridanelib/PresetBrowser/Controller/BrowserViews.h"
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultList.h"
#include "jucemeridanelib/PresetBrowser/Widgets/PresetBrowserResultListHeader.h"

#include "jucemeridanelib/declarativeui/components/ISmartComponentListener.h"
#include "jucemeridanelib/declarativeui/components/SmartComponent.h"
#include "jucemeridanelib/declarativeui/signals/SignalType.h"

#include "basictools/xml/XmlTools.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace DeclarativeUI {
class UIBuilder;
}
class Button;
class IPresetManager;
class PlaylistComponent;
class PresetBrowserController;
class SmartFilledComponent;
class SmartSearchBar;
class ZoomableComponent;
struct PresetDataId;

class PresetBrowser : public DeclarativeUI::SmartComponent,
                      public DeclarativeUI::ISmartComponentListener,
                      public PresetBrowserResultList::IListener,
                      public PresetBrowserResultListHeader::IListener,
                      public IPresetBrowserView
{
public:
    static constexpr const char* kElement = "presetbrowser";
    static constexpr const char* kPanelName = "Smart_preset_browser";
    static constexpr std::size_t kTypesList = 2;
    static constexpr const char* kColumnPreference = "Pref_presetbrowserresultlist_column2_type";

    // `manager` (may be null) gives the preferences; the controller outlives the panel.
    PresetBrowser(const std::string& name, IPresetManager* manager,
                  PresetBrowserController& controller);
    ~PresetBrowser() override;

    // The preset manager's controller; std::runtime_error when there is none.
    static PresetBrowser* Create(XmlNode* node, const std::string& name,
                                 DeclarativeUI::UIBuilder& builder);

    void UpdateAfterChildrenLoading() override;
    bool GetShouldSaveBounds() override { return false; }

    // ---- IPresetBrowserView -------------------------------------------------------------
    void UpdateResultList(bool requery) override;
    void SetSelectedPreset(int row) override;
    void SelectRow(int row) override;
    void SetHighlightedRow(int row) override;
    void ScrollFilterItemIntoView(IPresetFilterList& list, int index) override;
    void SelectCurrentPreset() override;

    // ---- Operations of the toolbar and the information panel ----------------------------
    // False when the controller has no next (previous) result.
    bool SelectNextPreset();
    bool SelectPreviousPreset();
    // Selects the row of that preset unless it is already the current one.
    void ShowPreset(const PresetDataId& id);
    // Selects the row of the path, makes the id current and shows it in the information panel;
    // asks nothing to load (the preset is the one the engine holds: just saved or imported).
    void ShowCurrentPreset(const PresetDataId& id, const std::string& path);
    // Empties the search, the filter lists and the playlist selection. With `refresh` the whole
    // library shows, the rows selected before still selected, or, when none was (a search or a
    // filter hid the loaded preset), the loaded preset's row selected and scrolled to.
    void ClearFilters(bool refresh);
    void ClearCurrentPreset();
    void ClearPlaylistSelection();
    // The presets of the selected rows as the list shows them (the controller's results may
    // have been searched again since, an edit of the information panel, say).
    std::vector<std::int64_t> GetSelectedKeys() const;
    std::vector<int> RowsOfKeys(const std::vector<std::int64_t>& keys) const;
    void BuildRows(std::vector<ResultRow>& rows) const;
    std::string GetSearchText() const;

    int GetSortColumn() const { return mSortColumn; }
    bool IsSortDescending() const { return mSortDescending; }
    int GetSecondSortColumn() const { return mSecondSortColumn; }
    bool IsSecondSortDescending() const { return mSecondSortDescending; }
    bool IsWired() const { return mResultList != nullptr; }
    PresetBrowserController& GetController() { return mController; }
    PlaylistComponent* GetPlaylists() const { return mPlaylists; }
    // The filter lists: factory packs, user packs, types, characteristics, then instruments.
    const std::vector<SmartFilledComponent*>& GetFilterLists() const { return mFilterLists; }
    SmartFilledComponent* GetTypesList() const
    {
        return mFilterLists.size() > kTypesList ? mFilterLists[kTypesList] : nullptr;
    }
    PresetBrowserResultList* GetResultList() const { return mResultList; }

    // ---- Listeners ------------------------------------------------------------------------
    void onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent& event) override;
    void OnPlaylistSlotChanged(int row, int resultIndex) override;
    void OnSelectionChanged(const std::vector<int>& rows) override;
    void OnFavoriteToggled(int row, const ResultRow& content) override;
    void OnColumnTypeChanged(int columnType) override;
    void OnSortRequested(int columnType, bool ascending) override;

private:
    void InitComponents();
    template <typename Widget>
    Widget* FindMandatory(const char* name, const char* error) const;
    void ClearFilterLists();
    void UpdateFooter(int selected);
    void RunSearch();
    void ShowPlaylist(bool requery);
    void ShowSearch(bool requery);
    // The rows into the list; the keys of the results they show are kept with them.
    void ShowRows(std::vector<ResultRow> rows);
    bool IsValidResult(int index) const;
    void OnUpdateResultPlaylist();

    IPresetManager* mManager;
    PresetBrowserController& mController;
    PresetBrowserResultList* mResultList = nullptr;
    PresetBrowserResultListHeader* mHeader = nullptr;
    PresetBrowserResultListFooter* mFooter = nullptr;
    bool mRefreshing = false;
    // The preset key of each row the list shows.
    std::vector<std::int64_t> mShownKeys;
    // The keys of the rows selected before "Clear filters" replaced the results, for the
    // refresh that follows it.
    std::optional<std::vector<std::int64_t>> mKeysBeforeClear;
    Button* mClearButton = nullptr;
    SmartSearchBar* mSearchBar = nullptr;
    ZoomableComponent* mFilterViewport = nullptr;
    PlaylistComponent* mPlaylists = nullptr;
    std::vector<SmartFilledComponent*> mFilterLists;
    std::vector<SmartComponent*> mWatched;
    bool mSortDescending = false;
    int mSortColumn = 1;
    bool mSecondSortDescending = false;
    int mSecondSortColumn = 2;
    DeclarativeUI::SignalVoidStringInt mNewPresetSelected;
    DeclarativeUI::SignalVoidStringInt mNewPresetToDisplay;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
