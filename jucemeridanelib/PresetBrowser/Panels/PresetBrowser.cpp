/*
 * Runs a preset library panel as a view over a shared controller: the controller holds the search
 * results, the playlist mode and the current preset, while the panel holds the two sort keys and
 * the keys of the rows last shown. Refreshes go through UpdateResultList, which picks the playlist
 * or the search display, has the controller produce results when asked, turns them into rows and
 * restores a selection. User actions change the sort keys or the controller first and then
 * refresh. Selections are announced through two signals, one for loading and one for display. The
 * child pointers are set during wiring, which must come before any refresh can take effect.
 */
#include "jucemeridanelib/PresetBrowser/Panels/PresetBrowser.h"

#include "jucemeridanelib/PresetBrowser/Panels/PanelSupport.h"

#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/Panels/PlaylistComponent.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartFilledComponent.h"
#include "jucemeridanelib/PresetBrowser/Widgets/SmartSearchBar.h"
#include "jucemeridanelib/PresetManager/IPresetManager.h"
#include "jucemeridanelib/declarativeui/builder/UIBuilder.h"
#include "jucemeridanelib/declarativeui/log/UILog.h"
#include "jucemeridanelib/widgets/controls/Button.h"
#include "jucemeridanelib/widgets/layout/ZoomableComponent.h"

#include "basictools/log/LogCategories.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Rows kept between a scrolled-to row and the list's edge.
constexpr int kScrollBorderRows = 3;

// The descendant of that name: the registered children, depth first, and the component a
// zoomable viewport shows (which leaves its registry for the viewport).
DeclarativeUI::SmartComponent* FindInTree(const DeclarativeUI::SmartComponent& from,
                                          const std::string& name)
{
    // The direct look-up comes first; the walk below runs when it finds nothing, and is what
    // reaches the content of a zoomable component.
    if (DeclarativeUI::SmartComponent* found = from.FindChildComponent(name, false, -1))
        return found;
    for (int i = 0; i < from.GetNbChildren(); ++i)
    {
        const DeclarativeUI::SmartComponent* child = from.GetChild(i);
        if (child == nullptr)
            continue;
        if (DeclarativeUI::SmartComponent* found = FindInTree(*child, name))
            return found;
        if (const auto* zoom = dynamic_cast<const ZoomableComponent*>(child))
            if (const auto* shown = dynamic_cast<const DeclarativeUI::SmartComponent*>(
                    zoom->GetAttachedComponent()))
            {
                // The shown component's own name is tested here because the recursive call looks
                // only below the component it starts from.
                if (shown->GetName() == name)
                    return const_cast<DeclarativeUI::SmartComponent*>(shown);
                if (DeclarativeUI::SmartComponent* found = FindInTree(*shown, name))
                    return found;
            }
    }
    return nullptr;
}

}  // namespace

PresetBrowser::PresetBrowser(const std::string& name, IPresetManager* manager,
                             PresetBrowserController& controller)
    : SmartComponent(name),
      ISmartComponentListener(name + "_Listener"),
      mManager(manager),
      mController(controller)
{
    float column = 0.0f;
    if (mManager != nullptr && mManager->GetPreference(kColumnPreference, column))
    {
        // Preferences are read as floats, so the value is cut to an integer column type. One
        // outside kSortType to kSortBank is ignored and the default of the member stays.
        const int type = static_cast<int>(column);
        if (type >= kSortType && type <= kSortBank)
            mSecondSortColumn = type;
    }
    RegisterSignal("NewPresetSelected", DeclarativeUI::e_void_string_int, &mNewPresetSelected);
    RegisterSignal("NewPresetToDisplay", DeclarativeUI::e_void_string_int, &mNewPresetToDisplay);
    RegisterSlot<void()>("UpdateResult", DeclarativeUI::e_void_void, [this] {
        // A search announced while the panel refreshes comes from the refresh itself (the
        // search bar emptied to show a playlist): it must not leave the playlist being shown.
        if (mRefreshing)
            return;
        mController.SetPlaylistMode(false);
        UpdateResultList(true);
    });
    RegisterSlot<void(const std::string&)>("UpdateResultStr", DeclarativeUI::e_void_string,
                                           [this](const std::string&) {
                                               // The search runs first because ShowCurrentPreset
                                               // looks for the path in the controller's results.
                                               // The string argument is unused: the preset comes
                                               // from the model.
                                               UpdateResultList(true);
                                               const PresetBrowserModel& model =
                                                   mController.GetModel();
                                               ShowCurrentPreset(model.GetCurrentPreset(),
                                                                 model.GetCurrentPresetPath());
                                           });
    RegisterSlot<void()>("UpdateResultPlaylist", DeclarativeUI::e_void_void,
                         [this] { OnUpdateResultPlaylist(); });
    RegisterSlot<void(const std::string&, int)>("SetSelectedPreset",
                                                DeclarativeUI::e_void_string_int,
                                                [this](const std::string&, int row) {
                                                    SetSelectedPreset(row);
                                                });
}

// A panel that stayed inert has no result list, so IsWired is false and it leaves the controller's
// editor state alone; closing it there would cut off the panel that is really wired.
PresetBrowser::~PresetBrowser()
{
    // The controller forgets this panel's views before they go, as the message thread.
    if (IsWired())
        mController.RunExclusive([this] { mController.SetEditorOpen(false); });
    if (mResultList != nullptr)
        mResultList->RemoveListener(this);
    if (mHeader != nullptr)
        mHeader->RemoveListener(this);
    // Covers the buttons collected in UpdateAfterChildrenLoading, whichever of them were found.
    for (SmartComponent* watched : mWatched)
        watched->RemoveListener(this);
}

PresetBrowser* PresetBrowser::Create(XmlNode* /*node*/, const std::string& name,
                                     DeclarativeUI::UIBuilder& builder)
{
    // The manager comes from a reference, so it is not null on this path; the null tests on
    // mManager serve direct users of the constructor.
    IPresetManager* manager = &RequirePresetManager(builder);
    return new PresetBrowser(name, manager, RequireBrowserController(builder));
}

template <typename Widget>
Widget* PresetBrowser::FindMandatory(const char* name, const char* error) const
{
    // A dynamic_cast of null yields null, so a missing child and a child of another type end in
    // the same exception.
    auto* found = dynamic_cast<Widget*>(FindInTree(*this, name));
    if (found == nullptr)
        throw std::runtime_error(error);
    return found;
}

void PresetBrowser::UpdateAfterChildrenLoading()
{
    // These buttons are optional: an absent one is skipped. Those found are remembered so that the
    // destructor can remove the listener again.
    for (const char* name : {"filter_button", "clear_filter_button", "sort_button"})
        if (SmartComponent* child = FindInTree(*this, name))
        {
            child->AddListener(this);
            mWatched.push_back(child);
        }
    // Built on the editor's thread, maybe while the message thread runs elsewhere: the work
    // over the controller's state runs as the message thread.
    mController.RunExclusive([this] {
        // The test and the SetEditorOpen(true) in InitComponents sit in the same exclusive run, so
        // a second panel sees the flag the first one set and returns before it replaces any of the
        // views.
        if (mController.IsEditorOpen())
        {
            CSingleton<CLog>::GetInstance()->Log(kLogGui, CLog::kWarning, "preset browser ",
                                                 GetName(),
                                                 ": another browser is open, this one stays empty");
            return;
        }
        // The order matters: the children must be known before a refresh does anything, the header
        // takes the column type restored by the constructor, and the current preset can only be
        // matched to a row once the results exist.
        InitComponents();
        if (mHeader != nullptr)
            mHeader->SetColumnType(mSecondSortColumn);
        UpdateResultList(true);
        SelectCurrentPreset();
    });
}

// Finds the children and hands them to the controller in dependency order: the filter lists are
// given before ReloadFilterLists is called, and the result list is found before the results are
// set up. A missing mandatory child throws and leaves the remaining steps undone.
void PresetBrowser::InitComponents()
{
    mController.RegisterBrowser(this);
    auto* factoryPacks =
        FindMandatory<SmartFilledComponent>("Factory Packs Filter",
                                            "Failed to load mandatory banks filters");
    auto* userPacks = FindMandatory<SmartFilledComponent>("User Packs Filter",
                                                          "Failed to load mandatory banks filters");
    mController.SetPackLists(factoryPacks, userPacks);
    auto* types = FindMandatory<SmartFilledComponent>("Types Filter",
                                                      "Failed to load mandatory types filters");
    mController.SetTypesList(types);
    auto* characteristics = FindMandatory<FilterCharacteristicsHolder>(
        "Characteristics Filter", "Failed to load mandatory characteristcs filter");
    mController.SetCharacteristicsList(characteristics);
    // The order is part of the contract: GetTypesList reads the entry at kTypesList, which is 2,
    // so the types list must stay third.
    mFilterLists = {factoryPacks, userPacks, types, characteristics};
    mPlaylists = FindMandatory<PlaylistComponent>("Playlists Filter",
                                                  "Failed to load mandatory playlists filter");
    mController.SetPlaylistsList(mPlaylists);
    auto* instruments =
        dynamic_cast<SmartFilledComponent*>(FindInTree(*this, "Instruments Filter"));
    // The instruments filter may be absent, but then the model must already hold at least one
    // instrument key; otherwise the wiring throws.
    if (instruments != nullptr)
    {
        mController.SetInstrumentsList(instruments);
        // The label is shown from two instruments up, since with a single one there is nothing to
        // choose between.
        const bool shown = mController.GetModel().GetInstrumentKeys().size() >= 2;
        instruments->SetItemAlias(mController.GetModel().GetMultiInstrumentName(), "");
        // Appended last, so the positions of the four mandatory lists do not depend on whether
        // this one exists.
        mFilterLists.push_back(instruments);
        if (SmartComponent* label = FindInTree(*this, "Instruments Filter Label"))
            label->setVisible(shown);
    }
    else if (mController.GetModel().GetInstrumentKeys().empty())
    {
        throw std::runtime_error(
            "Failed to find the instruments filter or a specific instrument id");
    }
    // From here on, a panel built later finds the editor open and stays empty.
    mController.SetEditorOpen(true);
    mController.ReloadFilterLists(false);
    mClearButton = FindMandatory<Button>(
        "clear_filter_button",
        "Failed to load mandatory component clear_filter_button to clear filters");
    // Until this assignment IsWired is false and UpdateResultList returns at once, so a refresh
    // requested through the registered view while the lists are being filled has no effect.
    mResultList =
        FindMandatory<PresetBrowserResultList>("PRL Body",
                                               "Failed to load mandatory component PRL Body");
    mResultList->AddListener(this);
    mController.InitResults();
    mHeader = FindMandatory<PresetBrowserResultListHeader>(
        "PRL Header", "Failed to load mandatory component PRL Header");
    mHeader->AddListener(this);
    mHeader->SetInstrumentColumnOffered(mController.GetProductInstrument() ==
                                        static_cast<int>(kPresetPlayerInstrument));
    ;
    mFooter = FindMandatory<PresetBrowserResultListFooter>(
        "PRL Footer", "Failed to load mandatory component PRL Footer");
    mSearchBar =
        FindMandatory<SmartSearchBar>("searchbar", "Failed to load mandatory component searchbar");
    mFilterViewport =
        FindMandatory<ZoomableComponent>("Filter Viewport",
                                         "Failed to load mandatory component filter viewport");
}

// --- Refresh ---------------------------------------------------------------------------------

void PresetBrowser::UpdateResultList(bool requery)
{
    // Selecting a playlist or emptying the search bar during a refresh can ask for another
    // refresh. Such a nested request is dropped, not queued, which stops the recursion.
    if (mResultList == nullptr || mRefreshing)
        return;
    mRefreshing = true;
    try
    {
        // Without a playlists panel the index is -1, the same as no selection, and playlist mode
        // is switched off. ShowPlaylist relies on this when it uses mPlaylists without a null
        // test.
        const int playlist = mPlaylists != nullptr ? mPlaylists->GetSelectedPlaylist() : -1;
        if (playlist < 0)
            mController.SetPlaylistMode(false);
        else
            mPlaylists->SelectPlaylist(playlist);
        // The display follows the controller's mode, not the selection read above: a selected
        // playlist does not by itself switch the mode on in this method.
        if (mController.IsPlaylistMode())
            ShowPlaylist(requery);
        else
            ShowSearch(requery);
    }
    catch (...)
    {
        // The flag must be cleared on failure too, or every later refresh would stop at the guard
        // at the top.
        mRefreshing = false;
        throw;
    }
    mRefreshing = false;
}

void PresetBrowser::RunSearch()
{
    // The text comes from the search bar, the favourites switch from the controller's filter state
    // and the sort keys from this panel. The filter lists are not passed, as the controller
    // received them during wiring.
    mController.filterPresetList(GetSearchText(), mController.GetFilterState().favoritesOnly,
                                 mSortColumn, mSortDescending, mSecondSortColumn,
                                 mSecondSortDescending);
}

void PresetBrowser::ShowPlaylist(bool requery)
{
    const int playlist = mPlaylists->GetSelectedPlaylist();
    if (requery)
    {
        // A playlist shows under no search and no filter: the filter lists then show every
        // item that a search from here would find, not those of the search that was left.
        bool narrowed =
            !mController.GetFilterState().searchText.empty() || !GetSearchText().empty();
        // Worked out before anything is cleared: once the bar and the lists are empty they would
        // no longer show that a search had been narrowing the results, and RunSearch would be
        // skipped.
        for (const SmartFilledComponent* list : mFilterLists)
            narrowed = narrowed || !list->GetSelectedNames().empty();
        if (mSearchBar != nullptr)
            mSearchBar->ClearSearch();
        ClearFilterLists();
        if (narrowed)
            RunSearch();
        // Must follow RunSearch, so that the results read by BuildRows are those of the playlist
        // and not those of the unfiltered search.
        mController.ShowPlaylistContent(playlist);
    }
    std::vector<ResultRow> rows;
    BuildRows(rows);
    if (mHeader != nullptr)
        mHeader->SetTitle(true, mPlaylists->GetSelectedPlaylistName());
    mResultList->SetPlaylistDisplay(true, mPlaylists->IsSelectedPlaylistFactory());
    ShowRows(std::move(rows));
    // The slot chosen in this playlist is shown selected; choosing a playlist loads nothing.
    // When that changes the selection (the playlist's content came with a library update, say)
    // the information panel follows it.
    const int entry = mPlaylists->GetSelectedEntry();
    const std::vector<int> selection =
        IsValidResult(entry) ? std::vector<int>{entry} : std::vector<int>{};
    // Compared before SelectRow overwrites the selection; afterwards the two would match and the
    // information panel would not be told.
    const bool changed = mResultList->GetSelection() != selection;
    SelectRow(IsValidResult(entry) ? entry : -1);
    if (changed)
        mNewPresetToDisplay("", 0);
}

void PresetBrowser::ShowSearch(bool requery)
{
    if (mPlaylists != nullptr)
        mPlaylists->ClearSelection();
    // Row numbers mean nothing once the results change, so the selection is carried over as preset
    // keys. For example, if row 4 holds key 120 and the new results hold 120 at row 1, the
    // selection becomes row 1. ShowRows replaces the shown keys, so they must be read before it.
    const std::vector<std::int64_t> keys =
        mKeysBeforeClear.has_value() ? *mKeysBeforeClear : GetSelectedKeys();
    // The kept keys serve one refresh only; later ones read the selection of the list again.
    mKeysBeforeClear.reset();
    const std::vector<int> before = mResultList->GetSelection();
    if (requery)
        RunSearch();
    std::vector<ResultRow> rows;
    BuildRows(rows);
    if (mHeader != nullptr)
        mHeader->SetTitle(false, "");
    mResultList->SetPlaylistDisplay(false, false);
    ShowRows(std::move(rows));
    const std::vector<int> after = RowsOfKeys(keys);
    // The list scrolls only for a single preset that changed rows. From row 4 to row 1 it scrolls;
    // when the row is the same, or several are selected, the user's scroll position is left alone.
    const bool scroll = after.size() == 1 && after != before;
    mResultList->SetSelection(after, false);
    if (scroll)
        mResultList->ScrollToRow(after.front(), kScrollBorderRows * mResultList->GetRowHeight(),
                                 INT_MAX);
    // Counts the presets found again, which may be fewer than were selected: with three keys and
    // two rows found, the footer shows two and the display signal below is sent.
    UpdateFooter(static_cast<int>(after.size()));
    mResultList->repaint();
    // Presets the new results no longer hold leave the selection: the information panel
    // follows, so that it offers nothing for a row that is not shown.
    if (after.size() != keys.size())
        mNewPresetToDisplay("", 0);
}

void PresetBrowser::OnUpdateResultPlaylist()
{
    // Set before the refresh so that UpdateResultList takes the playlist branch; if no playlist is
    // selected, that method switches the mode off again.
    mController.SetPlaylistMode(true);
    if (!mController.GetModel().GetCurrentPresetPath().empty() && mResultList != nullptr)
    {
        mResultList->SetHighlightedRow(0);
        mResultList->ScrollToRow(0, kScrollBorderRows * mResultList->GetRowHeight(), INT_MAX);
        mResultList->repaint();
        mResultList->SetHighlightedRow(-1);
    }
    UpdateResultList(true);
}

void PresetBrowser::ShowRows(std::vector<ResultRow> rows)
{
    // The keys are stored in the order of the results, so entry i belongs to row i. The copy lets
    // GetSelectedKeys stay correct when the controller has searched again but the list has not
    // been refilled.
    mShownKeys.clear();
    mShownKeys.reserve(mController.GetResults().size());
    for (const PresetResultEntry& result : mController.GetResults())
        mShownKeys.push_back(result.presetKey);
    mResultList->SetRows(std::move(rows));
}

void PresetBrowser::BuildRows(std::vector<ResultRow>& rows) const
{
    // The second column shows the sort key that is not the name, whichever of the two places it
    // holds. With name first and bank second, or the reverse, the pack is shown. If both keys are
    // other fields, the first match in the loop's order wins.
    const auto keyIs = [this](int type) {
        return mSortColumn == type || mSecondSortColumn == type;
    };
    int shown = kSortNone;
    for (const int type : {kSortDesigner, kSortType, kSortFavorite, kSortInstrument, kSortBank})
        if (keyIs(type))
        {
            shown = type;
            break;
        }
    // With neither key naming a displayable field, the rows are left empty.
    if (shown == kSortNone)
        return;
    const auto& results = mController.GetResults();
    rows.reserve(results.size());
    for (const PresetResultEntry& result : results)
    {
        const PresetDataId& id = result.id;
        std::string second;
        switch (shown)
        {
        case kSortDesigner:
            second = id.soundDesigner;
            break;
        case kSortType:
            second = id.type;
            break;
        case kSortFavorite:
            second = id.favorite ? "Yes" : "";
            break;
        case kSortInstrument:
            // The test for a positive number comes before the unsigned cast, which would turn a
            // negative number into a very large one; zero and below give an empty text.
            second = id.instrument > 0 ? GetInstrumentName(static_cast<uint32_t>(id.instrument))
                                       : std::string();
            break;
        // The loop above lets only five types through, so this case is kSortBank.
        default:
            second = id.pack;
            break;
        }
        rows.push_back({id.name, second, id.mode == PresetDataId::kModeMulti && id.instrument == 1,
                        id.favorite});
    }
}

// --- Selection -------------------------------------------------------------------------------

bool PresetBrowser::IsValidResult(int index) const
{
    // Measured against the controller's present results, not the rows on screen. With three
    // results, 0 to 2 are valid; with none, no index is.
    return index >= 0 && index < static_cast<int>(mController.GetResults().size());
}

void PresetBrowser::UpdateFooter(int selected)
{
    if (mFooter != nullptr)
        mFooter->SetCounts(selected, static_cast<int>(mController.GetResults().size()));
}

void PresetBrowser::SelectRow(int row)
{
    if (mResultList == nullptr)
        return;
    // A negative row means no selection, and the footer then counts zero.
    if (row < 0)
    {
        mResultList->SetSelection({}, false);
        mResultList->repaint();
        UpdateFooter(0);
        return;
    }
    // Tested before the selection is replaced. Selecting the row that is already the sole
    // selection does not scroll, so the list does not jump under the user. The border is in the
    // unit of the row height: at a height of 20 it is 60.
    if (mResultList->GetSelection() != std::vector<int>{row})
        mResultList->ScrollToRow(row, kScrollBorderRows * mResultList->GetRowHeight(), INT_MAX);
    mResultList->SetSelection({row}, false);
    mResultList->repaint();
    UpdateFooter(1);
}

void PresetBrowser::SetSelectedPreset(int row)
{
    // Runs before the signal below because the announced path is read back from the model.
    if (IsValidResult(row))
        mController.SelectResult(row);
    mNewPresetSelected(mController.GetModel().GetCurrentPresetPath(), 0);
    SelectRow(row);
    mNewPresetToDisplay("", 0);
}

void PresetBrowser::SetHighlightedRow(int row)
{
    if (mResultList == nullptr)
        return;
    // A negative row takes the highlight away and leaves the scroll position as it is. The
    // selection is not touched by this method.
    mResultList->SetHighlightedRow(row);
    if (row >= 0)
        mResultList->ScrollToRow(row, kScrollBorderRows * mResultList->GetRowHeight(), INT_MAX);
    mResultList->repaint();
}

void PresetBrowser::ScrollFilterItemIntoView(IPresetFilterList& list, int index)
{
    // The interface does not give item positions, so lists that are not a SmartFilledComponent are
    // left where they are.
    auto* filled = dynamic_cast<SmartFilledComponent*>(&list);
    if (filled == nullptr || mFilterViewport == nullptr)
        return;
    juce::Viewport& viewport = mFilterViewport->GetViewport();
    juce::Component* content = viewport.getViewedComponent();
    // The list must lie somewhere inside the viewport's content, or its position in that content
    // would have no meaning for scrolling.
    if (content == nullptr || !content->isParentOf(filled))
        return;
    const int itemHeight = filled->GetScaledItemHeight();
    // GetItemY is relative to the list, whereas the viewport scrolls in the coordinates of its
    // content, hence the conversion.
    const int y = content->getLocalPoint(filled, juce::Point<int>(0, filled->GetItemY(index))).y;
    const int top = viewport.getViewPositionY();
    const int height = viewport.getViewHeight();
    // Moves by the least amount that shows the item. With the view at 100 and 200 high, an item at
    // 80 moves it to 80; an item 20 high at 290 ends at 310, past 300, so the view moves to 290 +
    // 20 - 200 = 110. An item fully in view moves nothing.
    if (y < top)
        viewport.setViewPosition(viewport.getViewPositionX(), y);
    else if (y + itemHeight > top + height)
        viewport.setViewPosition(viewport.getViewPositionX(), y + itemHeight - height);
}

void PresetBrowser::SelectCurrentPreset()
{
    const PresetBrowserModel& model = mController.GetModel();
    if (model.GetCurrentPresetPath().empty())
        return;
    // When the current results do not hold the preset, the existing selection is kept and nothing
    // is announced.
    const int row = mController.FindResultIndex(model.GetCurrentPreset(), model.GetCurrentIndex());
    if (row < 0)
        return;
    SelectRow(row);
    // The information panel shows it too (after a refresh that found the panel stale).
    mNewPresetToDisplay(model.GetCurrentPresetPath(), 0);
}

bool PresetBrowser::SelectNextPreset()
{
    // The controller decides which result comes next and a negative row means there is none, in
    // which case selection and display stay unchanged. NewPresetSelected is not emitted by this
    // method.
    const int row = mController.getNext();
    if (row < 0)
        return false;
    SelectRow(row);
    mNewPresetToDisplay("", 0);
    return true;
}

bool PresetBrowser::SelectPreviousPreset()
{
    const int row = mController.getPrevious();
    if (row < 0)
        return false;
    SelectRow(row);
    mNewPresetToDisplay("", 0);
    return true;
}

void PresetBrowser::ShowPreset(const PresetDataId& id)
{
    PresetBrowserModel& model = mController.GetModel();
    const PresetDataId& current = model.GetCurrentPreset();
    // Name, factory flag and instrument together identify a preset here; presets that share a name
    // but differ in another of these are treated as different.
    if (id.name == current.name && id.factory == current.factory &&
        id.instrument == current.instrument)
    {
        // Already the browser's: its row and information are shown (the panel may have been
        // built after the browser learnt of it).
        SelectCurrentPreset();
        return;
    }
    // The preset becomes current only if it has a name and a file path. The index is -1 because
    // its row has not been looked up yet.
    const std::string path = mController.GetPresetFilePath(id);
    if (!id.name.empty() && !path.empty())
        model.SetCurrentPreset(id, path, -1);
    // Read again after the possible change. If the preset could not be made current and the model
    // still holds one of another origin or instrument, the method stops, because the search below
    // compares names alone and could select a namesake.
    const PresetDataId& now = model.GetCurrentPreset();
    if (now.factory != id.factory || now.instrument != id.instrument)
        return;
    const auto& results = mController.GetResults();
    for (size_t i = 0; i < results.size(); ++i)
        if (results[i].id.name == id.name)
        {
            SelectRow(static_cast<int>(i));
            mNewPresetToDisplay("", 0);
            return;
        }
}

void PresetBrowser::ShowCurrentPreset(const PresetDataId& id, const std::string& path)
{
    // The row is found by file path, and the first match ends the loop. An empty path matches
    // nothing, even a result whose own path is empty.
    const auto& results = mController.GetResults();
    int row = -1;
    for (size_t i = 0; i < results.size() && row < 0; ++i)
        if (!path.empty() && results[i].filePath == path)
            row = static_cast<int>(i);
    if (row >= 0 && mResultList != nullptr)
    {
        // Must be read before SetSelection, which would make the comparison always equal and
        // suppress the scroll.
        const bool changed = mResultList->GetSelection() != std::vector<int>{row};
        mResultList->SetSelection({row}, false);
        if (changed)
            mResultList->ScrollToRow(row, kScrollBorderRows * mResultList->GetRowHeight(), INT_MAX);
        // The footer counts the row now selected.
        UpdateFooter(1);
        if (mFooter != nullptr)
            mFooter->repaint();
    }
    if (!id.name.empty() && !path.empty())
    {
        // Reached even when no row was found: a preset hidden by the present search still becomes
        // current, with index -1.
        mController.GetModel().SetCurrentPreset(id, path, row);
        mController.GetModel().ClearBrowseCursor();
    }
    mNewPresetToDisplay(path, 0);
}

void PresetBrowser::ClearFilters(bool refresh)
{
    if (mSearchBar != nullptr)
        mSearchBar->ClearSearch();
    ClearFilterLists();
    // The selected presets stay selected: their keys are read from the results they were
    // chosen in, before the search replaces those results.
    const std::vector<std::int64_t> keys = GetSelectedKeys();
    // Searches with an empty text and without the favourites restriction, but keeps both sort
    // keys, so the order of the list survives the clearing.
    mController.filterPresetList("", false, mSortColumn, mSortDescending, mSecondSortColumn,
                                 mSecondSortDescending);
    // With no playlist selected, UpdateResultList leaves playlist mode and goes through
    // ShowSearch, which is where the kept keys are used.
    ClearPlaylistSelection();
    if (refresh)
    {
        // The refresh is told not to query, since the search has just been run above.
        mKeysBeforeClear = keys;
        UpdateResultList(false);
        // ShowSearch normally consumes the keys, but UpdateResultList can return early when there
        // is no list or a refresh is under way; this keeps them from leaking into a later refresh.
        mKeysBeforeClear.reset();
        // Nothing was selected (a search or a filter hid the loaded preset): the whole library
        // holds the loaded preset again, selected and scrolled to.
        if (keys.empty())
            SelectCurrentPreset();
    }
}

void PresetBrowser::ClearFilterLists()
{
    for (SmartFilledComponent* list : mFilterLists)
        list->ClearSelection();
}

void PresetBrowser::ClearCurrentPreset()
{
    mController.ResetCurrentPreset();
    if (mResultList != nullptr)
        mResultList->SetSelection({}, false);
    UpdateFooter(0);
}

void PresetBrowser::ClearPlaylistSelection()
{
    if (mPlaylists != nullptr)
        mPlaylists->ClearSelection();
}

std::vector<std::int64_t> PresetBrowser::GetSelectedKeys() const
{
    std::vector<std::int64_t> keys;
    if (mResultList == nullptr)
        return keys;
    // A row without a stored key is skipped, so the result can be shorter than the selection.
    for (const int row : mResultList->GetSelection())
        if (row >= 0 && row < static_cast<int>(mShownKeys.size()))
            keys.push_back(mShownKeys[static_cast<size_t>(row)]);
    return keys;
}

std::vector<int> PresetBrowser::RowsOfKeys(const std::vector<std::int64_t>& keys) const
{
    // The rows follow the order of the keys, and keys that are not found are dropped. With results
    // holding keys 7, 9, 4, asking for 4, 8, 7 gives rows 2 and 0. Callers compare the two sizes
    // to learn whether anything was lost.
    std::vector<int> rows;
    const auto& results = mController.GetResults();
    for (const std::int64_t key : keys)
    {
        const auto found =
            std::find_if(results.begin(), results.end(),
                         [key](const PresetResultEntry& e) { return e.presetKey == key; });
        if (found != results.end())
            rows.push_back(static_cast<int>(found - results.begin()));
    }
    return rows;
}

std::string PresetBrowser::GetSearchText() const
{
    return mSearchBar != nullptr ? mSearchBar->GetText() : std::string();
}

// --- Listeners -------------------------------------------------------------------------------

void PresetBrowser::onSmartComponentClicked(SmartComponent* component, const juce::MouseEvent&)
{
    if (component == nullptr)
        return;
    if (component->GetName() == "filter_button")
    {
        UpdateResultList(true);
    }
    else if (component == mClearButton || component->GetName() == "clear_filter_button")
    {
        ClearPlaylistSelection();
        ClearFilters(true);
    }
}

void PresetBrowser::OnSelectionChanged(const std::vector<int>& rows)
{
    // Only a selection of exactly one row makes a preset current and asks for it to be loaded. An
    // empty or multiple selection just updates the footer and the display.
    if (rows.size() == 1)
    {
        const int row = rows.front();
        if (IsValidResult(row))
            mController.SelectResult(row);
        // Remembering the slot lets ShowPlaylist select the same row again after a refresh.
        if (mPlaylists != nullptr)
            mPlaylists->SetSelectedSlot(row);
        mNewPresetSelected(mController.GetModel().GetCurrentPresetPath(), 0);
    }
    UpdateFooter(static_cast<int>(rows.size()));
    if (mFooter != nullptr)
        mFooter->repaint();
    mNewPresetToDisplay("", 0);
}

void PresetBrowser::OnFavoriteToggled(int row, const ResultRow& content)
{
    // The row is turned into a preset key before the refresh, which may reorder or remove rows.
    // The refresh runs even for an invalid row, so the list returns to what the controller holds.
    if (IsValidResult(row))
        mController.SetFavorite({mController.GetResults()[static_cast<size_t>(row)].presetKey},
                                content.favorite);
    UpdateResultList(true);
}

void PresetBrowser::OnPlaylistSlotChanged(int position, int resultIndex)
{
    // Both indexes refer to these results: position is the slot being changed and resultIndex the
    // row whose preset goes into it.
    const auto& results = mController.GetResults();
    if (position < 0 || position >= static_cast<int>(results.size()))
        return;
    const int playlist = mPlaylists != nullptr ? mPlaylists->GetSelectedPlaylist() : 0;
    std::string path;
    auto* log = CSingleton<CLog>::GetInstance();
    // An index outside the results means the slot is to be emptied: the path stays empty and goes
    // through the same AddPresetToPlaylist call as a filled one.
    if (resultIndex < 0 || !IsValidResult(resultIndex))
    {
        log->Log(kLogPreset, CLog::kInfo, "Clean preset on playlist ", playlist, " at idx ",
                 position);
    }
    else
    {
        const PresetDataId& id = results[static_cast<size_t>(resultIndex)].id;
        path = mController.GetPresetFilePath(id);
        log->Log(kLogPreset, CLog::kInfo, "Update preset ", id.ToString(), " on playlist ",
                 playlist, " at idx ", position);
    }
    mController.AddPresetToPlaylist(path, playlist, position);
    UpdateResultList(true);
}

void PresetBrowser::OnColumnTypeChanged(int columnType)
{
    // The column type replaces whichever sort key is not the name, so the name remains one of the
    // two keys.
    if (mSecondSortColumn == kSortName)
    {
        mSortColumn = columnType;
    }
    else
    {
        mSecondSortColumn = columnType;
        // Written as a float under the key the constructor reads, so the choice is restored with
        // the next panel.
        if (mManager != nullptr)
            mManager->SetPreference(kColumnPreference, static_cast<float>(columnType));
    }
    UpdateResultList(true);
}

void PresetBrowser::OnSortRequested(int columnType, bool ascending)
{
    // Asking for the name moves it to first place and pushes the former first key, with its
    // direction, to second. From bank descending then name, a request for name ascending gives
    // name ascending then bank descending. If the name is already first, only the direction
    // changes.
    if (columnType == kSortName)
    {
        if (mSortColumn != kSortName)
        {
            mSecondSortColumn = mSortColumn;
            mSecondSortDescending = mSortDescending;
            mSortColumn = kSortName;
        }
    }
    else if (mSortColumn == kSortName)
    {
        // The name keeps its direction as the second key, so presets that are equal in the chosen
        // column stay in the name order the user had.
        mSecondSortColumn = kSortName;
        mSecondSortDescending = mSortDescending;
        mSortColumn = columnType;
    }
    // Set last because the exchanges above copy the old direction into the second key.
    mSortDescending = !ascending;
    UpdateResultList(true);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
