#pragma once
// PresetBrowserController: the preset browser's logic, one per plug-in instance. It owns the
// library model with its connection (PresetBrowserModel), decides at construction whether
// this instance brings the library up to date with the preset folders and runs that update
// (PresetLibraryUpdate) on a background task, drives two timers, keeps the browser's filter
// state and results, and serves the hardware controls that browse presets, filters and
// playlists without the mouse (bank select, program change, the browse parameters). It gives
// the rest of the plug-in the library's queries (PresetQueries) and row operations
// (PresetRows).
//
// Construction (message thread): the model opens the library (a DatabaseError passes
// through: the plug-in then runs without a browser; only the file's header and schema are
// checked here, the checks that read the whole file run at the start of the update, where a
// damaged library is moved aside and built again: PresetBrowserModel::CheckLibrary), the
// instruments this browser serves and the fixed characteristics are written, then, when asked
// to update, the update decision: the
// "DBUpdate" claim (PresetBrowserModel::TryClaimUpdate, written only once the update changes
// something, so that a library already up to date is not written). Claimed: the update runs on the
// calling thread (synchronous) or on a task started with std::async, and timer 0 then ticks
// every 100 ms until the task is collected. Not claimed (another instance updates, or the
// library cannot be read): timer 0 polls "UpdateCounter" every 5000 ms.
//
// Timers (timerCallback, message thread):
//   timer 0: collects the finished update, or serves the update's refresh request, or (no
//            update running) notices another instance's changes through "UpdateCounter"; each
//            reloads the filter lists and refreshes the browser's results.
//   timer 1: applies the hardware browse selection, started (again) by every delayed browse
//            step, so a quick series of steps loads only the last one.
// Nothing thrown inside a tick or the update reaches the caller (JUCE's message loop): it is
// caught and logged, and the update claim is released on every way out of the update.
//
// Widgets: the browser panel, the five filter lists and the playlists panel are registered
// by the panel when the editor builds it (non-owning pointers) and forgotten by
// SetEditorOpen(false). Without them the hardware operations work on the model alone, and the
// search keeps to this product's instruments with the stored search text and favourites flag.
//
// Playlists (PresetPlaylists): this product's playlists in the database, addressed by idx.
// Every change made through the controller rewrites the playlist file from the database, except
// while a background update is pending (started and not yet collected): the update loads the
// file into the database meanwhile, and its task must not race the message thread for the file.
// A write skipped then is made when the update is collected.
//
// Destruction (message thread): timers stopped, a running update asked to stop and awaited
// (every wait of the update checks the stop flag), the playlist file written when a write was
// skipped and is still owed. It is not rewritten otherwise: after an update stopped half-way
// the database may hold only part of the file's playlists, and rewriting the file from it would
// lose the rest.
//
// Threads: everything here runs as the plug-in's message thread: on it (the timers' ticks, the
// hardware's browsing), or on the editor's thread while that is the message thread (a view
// attached to the host's run loop) or through RunExclusive (the browser panel's build and
// teardown). The views themselves are called only where viewsReachable says so (the editor's
// thread); work done elsewhere goes on as with the editor closed, marks the views stale and
// asks for RefreshViews on their thread. No lock is held across the two threads, so neither
// waits for the other. The exception is the update task, which reaches only the model's
// connection (serialised by Database; its first step, CheckLibrary, reads the file through a
// second connection of its own and may build a damaged library again under the first one's
// lock), the rows, the file access, the two flags of PresetLibraryUpdateFlags: the refresh
// request (set by the task, cleared by timer 0; the task's next folder waits for it and wakes
// when it is cleared) and the stop request (set by the destructor, which wakes a waiting task at
// once), and the view hand-over (PresetLibraryViewHandOver, under its own lock): the task
// offers its copy of the library there and, while no filter list is reachable, the results of
// the search timer 0 named there before clearing the refresh request; the refresh swaps those
// results in when they answer the stored search at the library's current version, and
// searches itself otherwise.

#include "jucemeridanelib/PresetBrowser/Controller/BrowserTimers.h"
#include "jucemeridanelib/PresetBrowser/Controller/BrowserViews.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFileAccess.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryTypes.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryUpdate.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetQueries.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetRows.h"
#include "jucemeridanelib/PresetBrowser/Playlists/PlaylistFile.h"
#include "jucemeridanelib/PresetBrowser/Playlists/PresetPlaylists.h"
#include "jucemeridanelib/PresetBrowser/PresetBrowserModel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IPlaylistFileSync;

struct PresetBrowserControllerOptions
{
    // Bring the library up to date at construction (when this instance gets the claim).
    bool update = true;
    // Run that update on a background task (else on the constructing thread).
    bool asynchronous = true;
    // Copy factory favourites from the rows into ".info" sidecars once per machine.
    bool migrateFavorites = false;
    PresetBrowserModelOptions model;
    // The preset files; StreamPresetFileAccess when not set.
    std::shared_ptr<IPresetFileAccess> files;
    // The timers; ManualBrowserTimers (no ticks of their own) when not set.
    std::unique_ptr<IBrowserTimers> timers;
    // The playlist file given by the owner (not owned; tests give fakes). When null and
    // `playlistFile` is set, the controller keeps its own PlaylistFile at that location; with
    // neither, the playlist file is left alone.
    IPlaylistFileSync* playlists = nullptr;
    std::optional<PlaylistFileLocation> playlistFile;
    // This product's row of the instrument table; the current product's when negative.
    int productInstrument = -1;
    // How often timer 0 polls other instances' changes (kCounterPollMs unless a test asks for
    // less).
    int counterPollMs = 5000;
    // Loads the preset of a hardware browse selection applied while no browser panel is
    // registered (the editor is closed): the owner reads the file at that path and applies it.
    // Not set: the selection only becomes the current preset.
    std::function<void(const std::string& path)> loadBrowsedPreset;
    // Runs the work given with nothing else of this controller running meanwhile (the product:
    // as the message thread, no callback of it running). Not set: the work runs directly.
    std::function<void(const std::function<void()>&)> runExclusive;
    // True on the thread where the registered views may be called (the product: the editor's
    // thread). Not set: everywhere.
    std::function<bool()> viewsReachable;
    // Asks for RefreshViews on the views' thread, through runExclusive, soon (the product posts
    // it to the editor's thread). Called where views were left stale. Not set: nothing.
    std::function<void()> requestViewRefresh;
};

class PresetBrowserController
{
public:
    static constexpr int kUpdateTimer = 0;
    static constexpr int kBrowseTimer = 1;
    static constexpr int kUpdatePollMs = 100;
    static constexpr int kCounterPollMs = 5000;
    static constexpr int kBrowseDelayMs = 1000;

    // `databasePath`: the presets root + "/db.db3". `instrumentNames`: the display names of
    // the instruments this browser serves; `multiInstrumentName`: the one hardware filtering
    // selects. Throws DatabaseError when the library cannot be opened.
    PresetBrowserController(const std::string& databasePath,
                            const std::vector<std::string>& instrumentNames,
                            const std::string& multiInstrumentName,
                            PresetBrowserControllerOptions options = {});
    virtual ~PresetBrowserController();
    PresetBrowserController(const PresetBrowserController&) = delete;
    PresetBrowserController& operator=(const PresetBrowserController&) = delete;

    PresetBrowserModel& GetModel() { return mModel; }
    // False when the library could not be opened (the browser then shows nothing).
    bool IsDatabaseOpen() const { return mModel.IsDatabaseOpen(); }
    PresetRows& GetRows() { return mRows; }
    PresetQueries& GetQueries() { return mQueries; }
    PresetPlaylists& GetPlaylistRows() { return mPlaylistRows; }
    // The playlist file in use; null when there is none.
    IPlaylistFileSync* GetPlaylistFile() const { return mPlaylistFile; }
    IBrowserTimers& GetTimers() { return *mTimers; }

    // ---- Timers and the library update.
    virtual void timerCallback(int timerId);
    // Runs the library update on the calling thread when this instance holds or gets the
    // claim; false when another instance holds it. Never throws.
    bool UpdateDatabase(bool synchronous, bool skipOtherFolders);
    // A background update was started and not collected yet.
    bool IsUpdatePending() const { return mUpdateResult.valid(); }
    // Asks timer 0's next tick to reload the filter lists and refresh the browser (after a
    // state or the start-up preset changed the current preset); false withdraws the request.
    void SetRefreshNeeded(bool needed) { mUpdateFlags.SetRefreshRequested(needed); }
    bool IsRefreshNeeded() const { return mUpdateFlags.IsRefreshRequested(); }
    // What the last update of this controller changed.
    PresetLibraryUpdateStats GetLastUpdateStats() const;

    // ---- Editor and playlist mode.
    void SetEditorOpen(bool open);
    // The editor's state as its view tells it: 0 (not closed) while its GUI is rebuilt, where
    // the widgets registered so far are forgotten and the new GUI registers its own; any other
    // value closes the editor (SetEditorOpen(false)).
    void SetEditorClosed(int closed);
    bool IsEditorOpen() const { return mEditorOpen; }
    void SetPlaylistMode(bool on);
    bool IsPlaylistMode() const { return mPlaylistMode; }
    void SetSoundDesignMode(bool on) { mSoundDesignMode = on; }
    bool IsSoundDesignMode() const { return mSoundDesignMode; }
    // This product's row in the instrument table (1: the preset player).
    int GetProductInstrument() const { return mProductInstrument; }

    // ---- Widgets (each refuses null with std::runtime_error "Failed to load ...").
    void RegisterBrowser(IPresetBrowserView* browser);
    // The browser panel registered while the editor is open; null otherwise.
    IPresetBrowserView* GetBrowser() const { return mBrowser; }
    // Runs `work` through the options' runExclusive: the editor's thread builds and takes down
    // the views this way when it is not the message thread.
    void RunExclusive(const std::function<void()>& work);
    // On the views' thread (through RunExclusive): brings views left stale by work done where
    // they could not be called up to date (filter lists, playlists, results, the current
    // preset). Nothing when none are stale.
    void RefreshViews();
    bool AreViewsStale() const { return mViewsStale; }
    void SetPackLists(IPresetFilterList* factoryPacks, IPresetFilterList* userPacks);
    void SetTypesList(IPresetFilterList* types);
    void SetCharacteristicsList(IPresetFilterList* characteristics);
    // The playlists panel; its typed names get the playlist name limits (kPlaylistNameMaxLength
    // characters of kPlaylistNameCharacters).
    void SetPlaylistsList(IPlaylistList* playlists);
    // Hidden when the browser serves exactly one instrument.
    void SetInstrumentsList(IPresetFilterList* instruments);

    // ---- Search and results.
    void filterPresetList(const std::string& searchText, bool favoritesOnly, int sortColumn,
                          bool sortDescending, int secondSortColumn, bool secondSortDescending);
    void RefreshSearch();
    // Every preset, by name.
    void InitResults();
    const std::vector<PresetResultEntry>& GetResults() const { return mModel.GetResults(); }
    const PresetFilterState& GetFilterState() const { return mFilterState; }
    // The index of the result with the identity's name, pack and origin: `hint` when it is
    // that one, else the first; -1 when none. Empty playlist slots never match.
    int FindResultIndex(const PresetDataId& id, int hint) const;
    // Makes the result current when it has an instrument and a file; false otherwise.
    bool SelectResult(int index);
    void ResetCurrentPreset() { mModel.ResetCurrentPreset(); }
    // The result after (before) the current preset becomes current; returns its index, or -1
    // when there is none (no wrap-around). Empty playlist slots are skipped.
    int getNext();
    int getPrevious();
    // The results become the slots of this instrument's playlist `index` (empty slots
    // included).
    void ShowPlaylistContent(int index);
    // Refills every registered filter list from the library, then (with `refillResults`) the
    // results: the selected playlist's content in playlist mode, else the last search.
    void ReloadFilterLists(bool refillResults = true);
    // The browser panel runs its query again; without one, the stored search runs again.
    void RefreshBrowserOrSearch();
    // Refills the playlists panel with this instrument's playlist names (after an import).
    void ReloadPlaylists();
    // Every list's selection cleared; search text and favourites off; sort kept.
    void ClearFilters();

    // ---- Hardware browsing.
    // The owner loaded this sound by another road (a host's state, the start-up preset, a
    // file) while no browse is pending: unless it is already the current preset, it becomes
    // it, with its result's path and index when it is among the results, so that browsing
    // starts from it.
    void FollowLoadedPreset(const PresetDataId& id);
    // Moves the browse cursor `step` results on (wrapping either way) and returns that
    // preset's name; "" with no results.
    std::string BrowsePreset(int step);
    // The same, then the browsed preset is applied 1000 ms after the last step (timer 1).
    void BrowsePresetDelayed(int step);
    // The browsed result becomes current and is loaded: with the editor open through the
    // browser panel, with it closed through the owner's loadBrowsedPreset.
    void ApplyBrowseSelection();
    // The filter cursor over the items of the types, factory packs, user packs,
    // characteristics and instruments lists taken as one sequence; only items that still
    // match the other filters take it. Empty entry when there is none.
    FilterBrowseEntry BrowseFilters(int step);
    FilterBrowseEntry MoveFilterBrowseCursor(int target, bool forward);
    int GetFilterBrowsePosition() const;
    // Selects or unselects the item under the filter cursor and searches again.
    FilterBrowseEntry ToggleBrowsedFilter();
    // Selects (or, off, clears) the multi-instrument name in the instruments list; true when
    // it is now selected.
    bool FilterByCurrentInstrument(bool on);
    // Banks are playlists: bank n shows playlist n of this instrument.
    void SelectBank(int bank);
    // A program change: playlist display on, the current playlist (the one shown last) shown,
    // its slot `program` becomes the current preset and the selected row, and the playlists
    // panel shows that playlist and slot. True when the slot held a preset that became
    // current; a slot past the playlist, or an empty one, leaves the current preset (and a
    // slot past it the panel's slot and the rows' selection) as they were.
    bool SelectProgram(int program);
    // The names of the presets SelectProgram selects, by program: the slots of the current
    // playlist (the one shown last), an empty name for an empty slot; empty when this product
    // has no playlist there.
    std::vector<std::string> GetProgramPresetNames();

    // ---- Playlists (PresetPlaylists), then the playlist file (see above).
    // Creates the playlist at idx with its 128 empty slots, or renames the one there.
    virtual void AddPlaylist(const std::string& name, int idx, bool factory);
    // Puts the preset whose file is `path` into the slot; an unknown or empty path empties it.
    virtual void AddPresetToPlaylist(const std::string& path, int playlistIdx, int slot);
    virtual void DeletePlaylist(int idx);
    // Empties every slot of the playlist that holds the preset (path as the library stores it).
    virtual void RemovePresetFromPlaylist(const std::string& path, int idx);
    virtual std::vector<PlaylistInfo> GetPlaylists();
    virtual std::vector<PlaylistReference> GetPlaylistsOfPreset(const std::string& path);
    virtual std::vector<PlaylistItem> GetPlaylistContent(int idx);
    // Moves the playlist at previousIdx to newIdx (a free idx). The playlist is found by its
    // idx, never by its name, which another playlist may share; the name only goes to the log.
    virtual void ReorderPlaylists(const std::string& name, int previousIdx, int newIdx);
    // Writes the playlist file unless a background update is pending (then the write is owed
    // until the update is collected).
    void SavePlaylistFileIfIdle();

    // ---- Rows and files (PresetRows).
    virtual std::int64_t AddPresetFromId(const PresetDataId& id, const std::string& filePath,
                                         std::int64_t time, bool ownTransaction);
    virtual std::int64_t AddPreset(const PresetDataId& id, const std::string& filePath,
                                   std::int64_t time, bool ownTransaction);
    bool linkPresetToCharacteristics(const std::vector<std::string>& names, std::int64_t key,
                                     bool ownTransaction);
    // Rows and files; the results' favourite marks follow, and "UpdateCounter" grows so that
    // other instances reload.
    bool SetFavorite(const std::vector<std::int64_t>& keys, bool favorite);
    bool DeletePresetByKey(std::int64_t key);
    // An edit of one preset; the current preset follows its file.
    std::optional<EditedPreset> updatePreset(const PresetEditRecord& record, std::int64_t key,
                                             bool writeComment, bool writeCharacteristics);
    // An edit of every selected preset (the comment only when one is selected or it is not
    // kMultipleSelection), then the lookup clean-up, the lists and the playlist file.
    int ApplyEditToSelection(const PresetEditRecord& record, const std::vector<std::int64_t>& keys,
                             bool writeCharacteristics);
    void CleanAllOrphans() { mModel.CleanAllOrphans(true); }
    // Copies the favourite marks of the row's factory presets into their sidecars.
    void MigrateFavoritesToInfoFiles(int instrument);

    // ---- Look-ups (PresetQueries).
    virtual std::string GetPresetFilePath(const PresetDataId& id);
    // Whether a preset (a pack) of that name exists, of either origin or of the given one.
    virtual bool GetPresetFilePathByName(const std::string& name);
    bool GetPresetFilePathByName(const std::string& name, bool factory);
    virtual bool PackExists(const std::string& name);
    bool PackExists(const std::string& name, bool factory);
    virtual std::optional<PresetDataId> GetPresetRow(std::int64_t key);
    virtual std::vector<std::string> GetPacks(PresetOrigin origin, int mode, int instrument);
    virtual std::vector<std::string> GetTypes(int mode, int instrument);
    virtual std::int64_t GetPresetCounts();

private:
    // The browser panel, the filter lists and the playlists panel are no longer reached.
    void ForgetWidgets();
    void DecideUpdate(bool asynchronous);
    PresetLibraryUpdateStats RunUpdate(bool synchronous, bool skipOtherFolders);
    // The checks the opening left, and a damaged library built again (the model's CheckLibrary
    // with this browser's fixed characteristics); once per opening, first thing of an update,
    // never throws.
    void CheckLibrary();
    void OnUpdateTimer();
    void RefreshAfterLibraryChange();
    // Names the search the update's task runs on each copy it offers: the stored one while no
    // filter list is reachable and no playlist is shown, else none.
    void NameSearchForUpdate();
    // Swaps in the update's results when they answer the stored search now (no list given).
    bool TakeOfferedResults(const PresetFilterLists& lists);
    int SelectForward(int from);
    int SelectBackward(int from);
    bool InStudioView() const;
    PresetFilterLists GetQueryLists() const;
    // A registered view where views may be called; elsewhere null, and the views are marked
    // stale (the work then goes on as with the editor closed).
    template <typename View>
    View* Reach(View* view) const
    {
        if (view == nullptr || ViewsReachable())
            return view;
        MarkViewsStale();
        return nullptr;
    }
    bool ViewsReachable() const;
    void MarkViewsStale() const;
    std::vector<IPresetFilterList*> GetBrowsableLists() const;
    void MigrateFavoritesOnce();
    void CollectUpdate();

    bool mEditorOpen = false;
    bool mPlaylistMode = false;
    PresetBrowserModel mModel;
    std::shared_ptr<IPresetFileAccess> mFiles;
    int mProductInstrument = 0;
    PresetRows mRows;
    PresetQueries mQueries;
    PresetPlaylists mPlaylistRows;
    std::unique_ptr<PlaylistFile> mOwnPlaylistFile;
    IPlaylistFileSync* mPlaylistFile = nullptr;
    bool mPlaylistFileWriteOwed = false;
    PresetLibraryUpdateFlags mUpdateFlags;  // before the update, which holds it
    PresetLibraryUpdate mUpdate;

    IPresetBrowserView* mBrowser = nullptr;
    IPresetFilterList* mFactoryPacks = nullptr;
    IPresetFilterList* mUserPacks = nullptr;
    IPresetFilterList* mTypes = nullptr;
    IPresetFilterList* mCharacteristics = nullptr;
    IPlaylistList* mPlaylists = nullptr;
    IPresetFilterList* mInstruments = nullptr;

    bool mSoundDesignMode = false;
    PresetFilterState mFilterState;
    std::future<void> mUpdateResult;
    std::string mLastUpdateCounter = "0";
    PresetLibraryUpdateStats mLastStats;  // written by the update, read after it
    int mCounterPollMs = kCounterPollMs;
    std::function<void(const std::string&)> mLoadBrowsedPreset;
    std::function<void(const std::function<void()>&)> mRunExclusive;
    std::function<bool()> mViewsReachable;
    std::function<void()> mRequestViewRefresh;
    // Set where a view would have been called off its thread; cleared by RefreshViews.
    mutable bool mViewsStale = false;

    // Last, so that it goes first: no tick reaches a half-destroyed controller.
    std::unique_ptr<IBrowserTimers> mTimers;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
