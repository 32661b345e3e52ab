/*
 * Drives the preset browser between the library database, the playlist file, the widgets and two
 * timers. Searches and playlists fill one result vector in the model; the current index and the
 * browse cursor are positions in it, so the cursor is cleared when it is refilled. A background
 * update runs as a future that the update timer polls, refreshes the views for and finally
 * collects; after that the same timer watches for other instances' changes. Widgets may be absent,
 * and the code then works on the results directly. Playlist changes made during an update reach
 * the playlist file only after it.
 */
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"

#include "basictools/loader/CTiming.h"
#include "basictools/log/CLog.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibrarySchema.h"
#include "jucemeridanelib/PresetBrowser/Library/PlaylistFileSync.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

// Hands the pointer back so that a widget can be checked and stored in one expression. It throws
// before the assignment, so a failed registration leaves the previous pointer in place.
template <typename T>
T* Required(T* widget, const char* message)
{
    if (widget == nullptr)
        throw std::runtime_error(message);
    return widget;
}

// One registered list is enough for true: its selection may narrow a search, so results prepared
// without any list can no longer be taken for it.
bool HasAnyList(const PresetFilterLists& lists)
{
    return lists.factoryPacks != nullptr || lists.userPacks != nullptr || lists.types != nullptr ||
           lists.characteristics != nullptr || lists.instruments != nullptr;
}

// Guards mLastStats, which the update's task writes while other threads may read it. The one mutex
// serves every controller in the process; it is held only for a copy.
std::mutex& StatsMutex()
{
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// Members are built in the order of their declaration, not of this list: mRows, mQueries and
// mPlaylistRows take the model's database, and mUpdate takes references to several members, so
// those must be declared first. A negative productInstrument means the current instrument. A
// playlist file given by the caller wins over an own one; with neither, mPlaylistFile is null and
// playlists live in the database alone.
PresetBrowserController::PresetBrowserController(const std::string& databasePath,
                                                 const std::vector<std::string>& instrumentNames,
                                                 const std::string& multiInstrumentName,
                                                 PresetBrowserControllerOptions options)
    : mModel(databasePath, std::move(options.model)),
      mFiles(options.files ? options.files : std::make_shared<StreamPresetFileAccess>()),
      mProductInstrument(options.productInstrument >= 0
                             ? options.productInstrument
                             : static_cast<int>(GetCurrentInstrumentIndex())),
      mRows(mModel.GetDatabase(), *mFiles, mModel.GetDatabaseFolder(),
            [this] { return mModel.Now(); }),
      mQueries(mModel.GetDatabase(), [this] { return mModel.Now(); }),
      mPlaylistRows(mModel.GetDatabase(), mProductInstrument),
      mOwnPlaylistFile(options.playlists == nullptr && options.playlistFile
                           ? std::make_unique<PlaylistFile>(*options.playlistFile, mPlaylistRows)
                           : nullptr),
      mPlaylistFile(options.playlists != nullptr ? options.playlists : mOwnPlaylistFile.get()),
      mUpdate(mModel, mRows, *mFiles, mUpdateFlags, mProductInstrument, mPlaylistFile),
      mCounterPollMs(options.counterPollMs > 0 ? options.counterPollMs : kCounterPollMs),
      mLoadBrowsedPreset(std::move(options.loadBrowsedPreset)),
      mRunExclusive(std::move(options.runExclusive)),
      mViewsReachable(std::move(options.viewsReachable)),
      mRequestViewRefresh(std::move(options.requestViewRefresh)),
      mTimers(options.timers ? std::move(options.timers) : std::make_unique<ManualBrowserTimers>())
{
    // The callback holds a bare this, so the destructor stops both timers before the members go.
    mTimers->SetCallback([this](int timerId) { timerCallback(timerId); });
    mQueries.GetView().SetHandOver(&mModel.GetViewHandOver());
    mModel.AddInstruments(instrumentNames, multiInstrumentName);
    // Runs before any update is decided, so it reads the favourites as the database held them at
    // start.
    if (options.migrateFavorites)
        MigrateFavoritesOnce();
    mFilterState = PresetFilterState();
    mModel.SetFixedCharacteristics(mFiles->GetDefaultCharacteristics());
    mRows.InsertCharacteristics(mFiles->GetDefaultCharacteristics());

    // The counter found at start is the baseline for OnUpdateTimer; without it the first poll
    // would take an old value for another instance's change and reload the views. An empty value
    // is not adopted.
    std::string counter;
    std::uint64_t timestamp = 0;
    if (mModel.GetStatus(kStatusUpdateCounter, counter, timestamp) == kSqliteOk && !counter.empty())
        mLastUpdateCounter = counter;

    // Without the update option the update timer is not started here either, so this instance does
    // not poll for changes of others.
    if (options.update)
        DecideUpdate(options.asynchronous);
}

// Order matters: ask the task to stop, stop the timers, wait for the task, then write an owed
// playlist file. The task uses this object's members, so nothing may be destroyed before the wait
// ends.
PresetBrowserController::~PresetBrowserController()
{
    // The stop request goes first, so that the update's task sees it from here on.
    const bool updatePending = mUpdateResult.valid();
    if (updatePending)
        mUpdateFlags.RequestStop();
    mTimers->StopTimer(kUpdateTimer);
    mTimers->StopTimer(kBrowseTimer);
    if (updatePending)
    {
        // get() rethrows what the task threw, and a destructor must not let that out; the result
        // itself is not needed here.
        mUpdateResult.wait();
        try
        {
            mUpdateResult.get();
        }
        catch (...)
        {
        }
    }
    if (mPlaylistFile == nullptr || !mPlaylistFileWriteOwed)
        return;
    // Owed: a change was made while the update ran. Only a database in step with the file may
    // be written to it.
    if (!GetLastUpdateStats().playlistsSynced)
    {
        Log()->Log(kLogPreset, CLog::kError,
                   "Playlist changes are not written to the playlist file: the library update "
                   "stopped before it had loaded the file");
        return;
    }
    // An exception leaving a destructor would end the program, so a failed write is only logged.
    try
    {
        mPlaylistFile->SaveToFile();
    }
    catch (const std::exception& error)
    {
        Log()->Log(kLogPreset, CLog::kError, "Playlist file not written: ", error.what());
    }
}

// --- Update ------------------------------------------------------------------------------------

void PresetBrowserController::DecideUpdate(bool asynchronous)
{
    // This claim is written only with the first change, which lets RunUpdate check the library
    // before it. UpdateDatabase claims at once and therefore runs CheckLibrary ahead of its claim.
    const UpdateClaimResult claim =
        mModel.TryClaimUpdate(PresetBrowserModel::ClaimWrite::kOnFirstChange);
    if (claim.mResult != kSqliteOk || !claim.mClaimed)
    {
        // Another instance updates (or the library cannot be read): watch its changes.
        mTimers->StartTimer(kUpdateTimer, mCounterPollMs);
        return;
    }
    if (!asynchronous)
    {
        // Runs on the calling thread and leaves mUpdateResult empty, so there is nothing for the
        // timer to collect.
        RunUpdate(true, false);
        // From here on this instance watches the others' changes, as after a background update.
        std::string counter;
        // The update just made may have moved the counter itself; reading it again keeps the first
        // poll from reporting this instance's own work as foreign.
        std::uint64_t timestamp = 0;
        if (mModel.GetStatus(kStatusUpdateCounter, counter, timestamp) == kSqliteOk)
            mLastUpdateCounter = counter;
        mTimers->StartTimer(kUpdateTimer, mCounterPollMs);
        return;
    }
    // Named before the task starts, so that the task can find the search from its first step.
    NameSearchForUpdate();
    // The future stays valid until CollectUpdate takes it, also after the task has ended.
    // UpdateDatabase and OnUpdateTimer use valid() as the sign of an update that is running or not
    // yet collected.
    mUpdateResult = std::async(std::launch::async, [this] { RunUpdate(false, false); });
    mTimers->StartTimer(kUpdateTimer, kUpdatePollMs);
}

// Runs on the update's task or on the caller's thread, so it touches no widget. When Run throws,
// the freshly built stats are stored, so figures of an earlier run cannot be mistaken for this
// one's.
PresetLibraryUpdateStats PresetBrowserController::RunUpdate(bool synchronous, bool skipOtherFolders)
{
    PresetLibraryUpdateStats stats;
    CheckLibrary();
    try
    {
        stats = mUpdate.Run(synchronous, skipOtherFolders, mModel.GetInstrumentKeys());
    }
    catch (const std::exception& error)
    {
        Log()->Log(kLogDatabase, CLog::kError, "Library update failed: ", error.what());
    }
    catch (...)
    {
        Log()->Log(kLogDatabase, CLog::kError, "Library update failed");
    }
    std::lock_guard<std::mutex> lock(StatsMutex());
    mLastStats = stats;
    return stats;
}

// A failed check is logged and does not stop the caller: the update is still attempted on the
// library as it is.
void PresetBrowserController::CheckLibrary()
{
    // Before a claim is written: a damaged library that holds this instance's live claim
    // would not be moved aside.
    try
    {
        mModel.CheckLibrary(
            [this] { mRows.InsertCharacteristics(mFiles->GetDefaultCharacteristics()); });
    }
    catch (const std::exception& error)
    {
        Log()->Log(kLogDatabase, CLog::kError, "Library check failed: ", error.what());
    }
}

// True means that a run took place, not that it succeeded, because RunUpdate swallows and logs its
// errors; the outcome is in GetLastUpdateStats. Both settings of synchronous run on the calling
// thread.
bool PresetBrowserController::UpdateDatabase(bool synchronous, bool skipOtherFolders)
{
    if (mUpdateResult.valid())
        return false;  // the background update is doing it
    CheckLibrary();
    const UpdateClaimResult claim = mModel.TryClaimUpdate();
    if (claim.mResult != kSqliteOk || !claim.mClaimed)
        return false;
    RunUpdate(synchronous, skipOtherFolders);
    return true;
}

PresetLibraryUpdateStats PresetBrowserController::GetLastUpdateStats() const
{
    std::lock_guard<std::mutex> lock(StatsMutex());
    return mLastStats;
}

// The last stop for exceptions of both timers: the tick comes from a message loop that knows
// nothing of them.
void PresetBrowserController::timerCallback(int timerId)
{
    try
    {
        if (timerId == kUpdateTimer)
            OnUpdateTimer();
        else if (timerId == kBrowseTimer)
        {
            // Stopped first, so that the timer fires once per pause, even when applying the
            // selection throws.
            mTimers->StopTimer(kBrowseTimer);
            ApplyBrowseSelection();
        }
    }
    catch (const std::exception& error)
    {
        Log()->Log(kLogDatabase, CLog::kError, "Preset browser timer ", timerId, ": ",
                   error.what());
    }
    catch (...)
    {
        Log()->Log(kLogDatabase, CLog::kError, "Preset browser timer ", timerId, ": unknown error");
    }
}

// The cases are tested in a fixed order: a finished update is collected, a running one that asked
// for a refresh gets it, a running one without a request is left alone, and only with no update
// pending is the counter compared. While the update runs, its own changes would otherwise look
// like those of another instance.
void PresetBrowserController::OnUpdateTimer()
{
    // A wait of zero only asks whether the task has ended and never blocks the message thread.
    if (mUpdateResult.valid() &&
        mUpdateResult.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready)
    {
        CollectUpdate();
        RefreshAfterLibraryChange();
        // A browser built before the library held the current preset shows its row and
        // information now.
        if (Reach(mBrowser) != nullptr)
            Reach(mBrowser)->SelectCurrentPreset();
        // Takes over the counter as the update left it, then goes from the update's polling period
        // to the slower purpose of watching others.
        std::string counter;
        std::uint64_t timestamp = 0;
        if (mModel.GetStatus(kStatusUpdateCounter, counter, timestamp) == kSqliteOk)
            mLastUpdateCounter = counter;
        mTimers->StartTimer(kUpdateTimer, mCounterPollMs);
        return;
    }
    if (mUpdateFlags.IsRefreshRequested())
    {
        RefreshAfterLibraryChange();
        return;
    }
    if (mUpdateResult.valid())
        return;
    std::string counter;
    std::uint64_t timestamp = 0;
    // Only a difference counts, not its direction: with "7" remembered, both "8" and "1" lead to a
    // reload, and a second tick at the same value does nothing.
    if (mModel.GetStatus(kStatusUpdateCounter, counter, timestamp) == kSqliteOk &&
        counter != mLastUpdateCounter)
    {
        mLastUpdateCounter = counter;
        // With a browser, UpdateResultList(true) runs the search itself, so the lists are reloaded
        // without refilling the results; without one, ReloadFilterLists must refill them. This
        // avoids searching twice.
        ReloadFilterLists(Reach(mBrowser) == nullptr);
        if (Reach(mBrowser) != nullptr)
            Reach(mBrowser)->UpdateResultList(true);
    }
}

// get() also empties the future, even when it throws, and so ends the pending state: a new update
// may start, and the playlist file put off by SavePlaylistFileIfIdle can be written.
void PresetBrowserController::CollectUpdate()
{
    try
    {
        mUpdateResult.get();
    }
    catch (const std::exception& error)
    {
        Log()->Log(kLogDatabase, CLog::kError, "Library update failed: ", error.what());
    }
    if (mPlaylistFileWriteOwed)
        SavePlaylistFileIfIdle();
}

void PresetBrowserController::RefreshAfterLibraryChange()
{
    ReloadFilterLists(Reach(mBrowser) == nullptr);
    if (Reach(mBrowser) != nullptr)
        Reach(mBrowser)->UpdateResultList(true);
    // The filters, the mode or the registered lists may have changed since the search was last
    // named, so it is named anew before the flag below lets the update go on.
    NameSearchForUpdate();
    // Only now may the update write its next folder.
    mUpdateFlags.SetRefreshRequested(false);
}

// Tells the background update which search to prepare. In playlist mode or with any filter list
// registered, an empty value is handed over instead and replaces an earlier search, because a
// request holds only the filter state and the instrument keys, not what is selected in a list.
void PresetBrowserController::NameSearchForUpdate()
{
    std::optional<PresetSearchRequest> search;
    if (!mPlaylistMode && !HasAnyList(GetQueryLists()))
        search = PresetSearchRequest(mFilterState, mModel.GetInstrumentKeys());
    mModel.GetViewHandOver().SetSearch(std::move(search));
}

// Fills the model's results from those the update prepared, which saves a query. The present data
// version and search go along, so that the hand-over can tell whether its results still fit. On
// false the caller must run the search itself.
bool PresetBrowserController::TakeOfferedResults(const PresetFilterLists& lists)
{
    PresetLibraryViewHandOver& handOver = mModel.GetViewHandOver();
    if (HasAnyList(lists) || !handOver.HasResults())
        return false;
    return handOver.TakeResults(mModel.GetDatabase().GetDataVersion(),
                                PresetSearchRequest(mFilterState, mModel.GetInstrumentKeys()),
                                mModel.GetResults());
}

// --- Editor, widgets ---------------------------------------------------------------------------

void PresetBrowserController::RunExclusive(const std::function<void()>& work)
{
    if (mRunExclusive)
        mRunExclusive(work);
    else
        work();
}

bool PresetBrowserController::ViewsReachable() const
{
    // Without a hook the views count as reachable.
    return !mViewsReachable || mViewsReachable();
}

// Asks for one refresh per stale period: ten calls in a row make one request, until RefreshViews
// clears the flag. The flag is set before the request, because RefreshViews returns at once while
// it is clear.
void PresetBrowserController::MarkViewsStale() const
{
    if (mViewsStale)
        return;
    mViewsStale = true;
    if (mRequestViewRefresh)
        mRequestViewRefresh();
}

void PresetBrowserController::RefreshViews()
{
    if (!mViewsStale || !ViewsReachable())
        return;
    // Cleared before the work, so that views marked stale again during the refresh get another
    // one.
    mViewsStale = false;
    if (mBrowser == nullptr)
        return;
    ReloadFilterLists(false);
    ReloadPlaylists();
    // A playlist the hardware chose meanwhile becomes the panel's selection.
    if (mPlaylists != nullptr && mPlaylistMode && mFilterState.browsedColumn >= 0 &&
        mPlaylists->GetSelectedPlaylist() != mFilterState.browsedColumn)
        mPlaylists->SetSelectedPlaylist(mFilterState.browsedColumn);
    // The rows must be new before the current preset is selected in them. This call also runs the
    // search, which is why the filter lists above were reloaded without refilling the results.
    mBrowser->UpdateResultList(true);
    mBrowser->SelectCurrentPreset();
}

void PresetBrowserController::SetEditorOpen(bool open)
{
    mEditorOpen = open;
    if (!open)
        ForgetWidgets();
}

// Zero drops the widget pointers but leaves mEditorOpen as it is; any other value marks the editor
// closed as well.
void PresetBrowserController::SetEditorClosed(int closed)
{
    if (closed != 0)
    {
        SetEditorOpen(false);
        return;
    }
    ForgetWidgets();
}

// The pointers are not owned, so they are only dropped. Later searches then run without list
// filters, and results offered by the update can be taken again.
void PresetBrowserController::ForgetWidgets()
{
    mBrowser = nullptr;
    mFactoryPacks = mUserPacks = mTypes = mCharacteristics = mInstruments = nullptr;
    mPlaylists = nullptr;
}

void PresetBrowserController::SetPlaylistMode(bool on)
{
    mPlaylistMode = on;
    if (Reach(mBrowser) != nullptr)
        Reach(mBrowser)->UpdateResultList(true);
}

void PresetBrowserController::RegisterBrowser(IPresetBrowserView* browser)
{
    mBrowser = Required(browser, "Failed to load preset browser");
}

void PresetBrowserController::SetPackLists(IPresetFilterList* factoryPacks,
                                           IPresetFilterList* userPacks)
{
    // Both are checked before either is stored, so a missing list cannot leave a new pointer
    // beside an old one.
    Required(factoryPacks, "Failed to load mandatory banks filters");
    Required(userPacks, "Failed to load mandatory banks filters");
    mFactoryPacks = factoryPacks;
    mUserPacks = userPacks;
}

void PresetBrowserController::SetTypesList(IPresetFilterList* types)
{
    mTypes = Required(types, "Failed to load mandatory types filters");
}

void PresetBrowserController::SetCharacteristicsList(IPresetFilterList* characteristics)
{
    mCharacteristics = Required(characteristics, "Failed to load mandatory characteristcs filter");
}

void PresetBrowserController::SetPlaylistsList(IPlaylistList* playlists)
{
    mPlaylists = Required(playlists, "Failed to load mandatory playlists filter");
    mPlaylists->SetNameRestrictions(kPlaylistNameMaxLength, kPlaylistNameCharacters);
}

void PresetBrowserController::SetInstrumentsList(IPresetFilterList* instruments)
{
    mInstruments = Required(instruments, "Failed to load mandatory instrument filter");
    // With exactly one instrument there is nothing to choose, so the filter is hidden; none or
    // several keep it visible.
    mInstruments->SetVisible(mModel.GetInstrumentKeys().size() != 1);
}

PresetFilterLists PresetBrowserController::GetQueryLists() const
{
    // Filled by position, so the order must match the members of PresetFilterLists; exchanging the
    // two pack lists would compile and filter the wrong origin.
    return {Reach(mFactoryPacks), Reach(mUserPacks), Reach(mTypes), Reach(mCharacteristics),
            Reach(mInstruments)};
}

// --- Search and results ------------------------------------------------------------------------

void PresetBrowserController::filterPresetList(const std::string& searchText, bool favoritesOnly,
                                               int sortColumn, bool sortDescending,
                                               int secondSortColumn, bool secondSortDescending)
{
    CTiming timing("Time to filterPresetList");
    // The state is replaced as a whole, so a playlist index left in browsedColumn by
    // ShowPlaylistContent does not survive a search.
    mFilterState = {searchText,       favoritesOnly,        sortColumn, sortDescending,
                    secondSortColumn, secondSortDescending, 0};
    // The cursor is a position in the old results and would point at an unrelated preset in the
    // new ones.
    mModel.ClearBrowseCursor();
    const PresetFilterLists lists = GetQueryLists();
    if (TakeOfferedResults(lists))
        return;
    RunPresetSearch(mModel.GetDatabase(), lists, mModel.GetInstrumentKeys(), mFilterState,
                    mModel.GetResults(), &mQueries.GetView());
}

void PresetBrowserController::RefreshSearch()
{
    // A copy, because filterPresetList takes the text by reference and overwrites mFilterState.
    const PresetFilterState state = mFilterState;
    filterPresetList(state.searchText, state.favoritesOnly, state.sortColumn, state.sortDescending,
                     state.secondSortColumn, state.secondSortDescending);
}

void PresetBrowserController::InitResults()
{
    // Reserves for all presets of the instruments plus five. A negative count is raised to 0
    // first; converted to an unsigned size it would ask for an enormous reserve.
    mModel.GetResults().reserve(
        static_cast<std::size_t>(std::max<std::int64_t>(0, GetPresetCounts())) + 5);
    filterPresetList("", false, kSortName, false, kSortNone, false);
}

// Finds a preset by name, pack and origin, or gives -1. The hint is tried first for speed and
// because a playlist may hold one preset twice: with copies in slots 2 and 7, hint 7 gives 7,
// while hint -1 gives 2. A stale or out-of-range hint only costs the full scan.
int PresetBrowserController::FindResultIndex(const PresetDataId& id, int hint) const
{
    const auto& results = mModel.GetResults();
    // An empty playlist slot is no preset: it never stands for the current one.
    const auto same = [&](const PresetResultEntry& entry) {
        return !entry.filePath.empty() && entry.id.name == id.name && entry.id.pack == id.pack &&
               entry.id.factory == id.factory;
    };
    if (hint >= 0 && hint < static_cast<int>(results.size()) &&
        same(results[static_cast<std::size_t>(hint)]))
        return hint;
    for (std::size_t i = 0; i < results.size(); ++i)
        if (same(results[i]))
            return static_cast<int>(i);
    return -1;
}

// Makes a result current and remembers its index, which later serves as FindResultIndex's hint. An
// index out of range, an entry without instrument or one without a file is refused, and the
// current preset then stays as it was.
bool PresetBrowserController::SelectResult(int index)
{
    const auto& results = mModel.GetResults();
    if (index < 0 || index >= static_cast<int>(results.size()))
        return false;
    const PresetResultEntry& entry = results[static_cast<std::size_t>(index)];
    if (entry.id.instrument == 0 || entry.filePath.empty())
        return false;
    mModel.SetCurrentPreset(entry.id, entry.filePath, index);
    return true;
}

// Skips empty slots upwards and tries the first entry that has a file. If SelectResult refuses
// that one, the answer is -1 and no further entry is tried. A negative start counts as 0.
int PresetBrowserController::SelectForward(int from)
{
    const auto& results = mModel.GetResults();
    for (int i = std::max(from, 0); i < static_cast<int>(results.size()); ++i)
        if (!results[static_cast<std::size_t>(i)].filePath.empty())
            return SelectResult(i) ? i : -1;
    return -1;
}

// The mirror of SelectForward. The start is limited to the last row, so with no results it becomes
// -1 and the loop does not run.
int PresetBrowserController::SelectBackward(int from)
{
    const auto& results = mModel.GetResults();
    for (int i = std::min(from, static_cast<int>(results.size()) - 1); i >= 0; --i)
        if (!results[static_cast<std::size_t>(i)].filePath.empty())
            return SelectResult(i) ? i : -1;
    return -1;
}

// The playlists pointer is tested before its methods are called, so callers may use the panel
// without a further test once this returned true.
bool PresetBrowserController::InStudioView() const
{
    return mPlaylistMode && Reach(mPlaylists) != nullptr &&
           Reach(mPlaylists)->GetSelectedPlaylist() == 0 && Reach(mPlaylists)->IsStudioView() &&
           Reach(mPlaylists)->GetStudioInstrument() != 0;
}

// Selects the entry after the current preset and returns its row, or -1 at the end, without
// wrapping: with five results and row 4 current, the candidate is 5 and the answer -1. With no
// current preset, or one not in the results, it starts from the top.
int PresetBrowserController::getNext()
{
    const auto& results = mModel.GetResults();
    const int count = static_cast<int>(results.size());
    if (count == 0)
        return -1;
    if (!mModel.GetCurrentPreset().name.empty())
    {
        const int index = FindResultIndex(mModel.GetCurrentPreset(), mModel.GetCurrentIndex());
        if (index >= 0)
        {
            int candidate = index + 1;
            if (InStudioView())
            {
                const int instrument = Reach(mPlaylists)->GetStudioInstrument();
                Log()->Log(kLogPreset, CLog::kError,
                           "PresetBrowserController.cpp [ PresetBrowserController::getNext ] ",
                           "Next Preset in Studio View with Instrument Id ", instrument);
                // Entries of other instruments are passed over here, including empty slots, whose
                // instrument does not match.
                while (candidate < count &&
                       results[static_cast<std::size_t>(candidate)].id.instrument != instrument)
                    ++candidate;
                if (candidate >= count)
                {
                    Reach(mPlaylists)->NextStudioInstrument();
                    return 0;
                }
            }
            return candidate >= count ? -1 : SelectForward(candidate);
        }
    }
    return SelectForward(0);
}

// Works like getNext in the other direction: from row 0 the candidate is -1 and so is the answer.
// A current preset that is not among the results leads to the first usable row, not to the last.
int PresetBrowserController::getPrevious()
{
    const auto& results = mModel.GetResults();
    const int count = static_cast<int>(results.size());
    if (count == 0)
        return -1;
    if (!mModel.GetCurrentPreset().name.empty())
    {
        const int index = FindResultIndex(mModel.GetCurrentPreset(), mModel.GetCurrentIndex());
        if (index >= 0)
        {
            int candidate = index - 1;
            if (InStudioView())
            {
                const int instrument = Reach(mPlaylists)->GetStudioInstrument();
                Log()->Log(kLogPreset, CLog::kError,
                           "PresetBrowserController.cpp [ PresetBrowserController::getPrevious ] ",
                           "Previous Preset in Studio View with Instrument Id ", instrument);
                while (candidate >= 0 &&
                       results[static_cast<std::size_t>(candidate)].id.instrument != instrument)
                    --candidate;
                if (candidate < 0)
                {
                    Reach(mPlaylists)->NextStudioInstrument();
                    return 0;
                }
            }
            return candidate < 0 ? -1 : SelectBackward(candidate);
        }
    }
    return SelectForward(0);
}

void PresetBrowserController::ShowPlaylistContent(int index)
{
    // Remembered because SelectProgram, ReloadFilterLists and GetProgramPresetNames later refer to
    // the shown playlist through this field.
    mFilterState.browsedColumn = index;
    auto& results = mModel.GetResults();
    results.clear();
    mModel.ClearBrowseCursor();
    // The outer joins keep a slot whose preset is not in the library as a row without a file, so
    // the row number goes on matching the slot order. SelectResult and the stepping methods rely
    // on the empty path to recognise such rows. The instrument condition keeps playlists of other
    // products with the same idx out.
    mModel.GetDatabase().execute(
        std::string("SELECT pi.key_id,") + kResultColumns +
            " FROM Preset_Playlists ppl LEFT OUTER JOIN Preset_Id pi ON pi.key_id = "
            "ppl.preset_key LEFT OUTER JOIN Types t ON t.key_id = pi.type LEFT OUTER JOIN "
            "Instruments i ON i.key_id = pi.instrument_key LEFT OUTER JOIN Packs p ON p.key_id = "
            "pi.pack LEFT OUTER JOIN Sound_Designers sd ON sd.key_id = pi.sound_designer INNER "
            "JOIN Playlists pl ON pl.key_id = ppl.playlist_key WHERE pl.idx = ? and "
            "pl.instrument_id = ? ORDER BY ppl.idx ASC",
        {index, mProductInstrument}, &ReadResultEntry, &results);
    // Set only when different, so that an unchanged selection is not set again.
    if (Reach(mPlaylists) != nullptr && Reach(mPlaylists)->GetSelectedPlaylist() != index)
        Reach(mPlaylists)->SetSelectedPlaylist(index);
    // False, since the results were filled just above; asking for a new query would repeat the
    // work.
    if (Reach(mBrowser) != nullptr)
        Reach(mBrowser)->UpdateResultList(false);
}

// Refreshes the filter items and playlist names, and on request the results too. The refill
// respects the mode: the browsed playlist is read again in playlist mode, and the last search is
// repeated otherwise.
void PresetBrowserController::ReloadFilterLists(bool refillResults)
{
    ReloadListItems(mModel.GetDatabase(), GetQueryLists(), mModel.GetInstrumentKeys(),
                    &mQueries.GetView());
    ReloadPlaylists();
    if (!refillResults)
        return;
    if (mPlaylistMode)
        ShowPlaylistContent(mFilterState.browsedColumn);
    else
        RefreshSearch();
}

void PresetBrowserController::ReloadPlaylists()
{
    // One name per playlist, shared names included: the panel's row i is playlist i by idx.
    if (Reach(mPlaylists) != nullptr)
        Reach(mPlaylists)->SetItems(mPlaylistRows.GetPlaylistNames());
}

void PresetBrowserController::ClearFilters()
{
    // Kept for the sorting only: the search text and the favourites switch are dropped, while both
    // sort columns and their directions survive.
    const PresetFilterState kept = mFilterState;
    for (IPresetFilterList* list : {Reach(mFactoryPacks), Reach(mUserPacks), Reach(mTypes),
                                    Reach(mCharacteristics), Reach(mInstruments)})
        if (list != nullptr)
            list->ClearSelection();
    if (Reach(mPlaylists) != nullptr)
        Reach(mPlaylists)->ClearSelection();
    // Comes after the selections were cleared, because the search reads them from the lists. The
    // browser below can then show the finished results without a query.
    filterPresetList("", false, kept.sortColumn, kept.sortDescending, kept.secondSortColumn,
                     kept.secondSortDescending);
    if (Reach(mBrowser) != nullptr)
    {
        Reach(mBrowser)->UpdateResultList(false);
        Reach(mBrowser)->SelectCurrentPreset();
    }
}

void PresetBrowserController::RefreshBrowserOrSearch()
{
    if (Reach(mBrowser) != nullptr)
        Reach(mBrowser)->UpdateResultList(true);
    else
        RefreshSearch();
}

// --- Hardware browsing -------------------------------------------------------------------------

void PresetBrowserController::FollowLoadedPreset(const PresetDataId& id)
{
    // Nothing happens while a hardware browse is under way, so a load arriving meanwhile cannot
    // move its starting point. A nameless preset and the one already current are ignored as well.
    const PresetDataId& current = mModel.GetCurrentPreset();
    if (mModel.GetBrowseCursor() != -1 || id.name.empty() ||
        (current.name == id.name && current.pack == id.pack && current.factory == id.factory))
        return;
    const int index = FindResultIndex(id, -1);
    if (index >= 0)
    {
        const PresetResultEntry& entry = mModel.GetResults()[static_cast<std::size_t>(index)];
        mModel.SetCurrentPreset(entry.id, entry.filePath, index);
    }
    else
    {
        // A preset outside the present results still becomes current, with no path and no row;
        // index -1 tells later look-ups that there is no hint.
        mModel.SetCurrentPreset(id, std::string(), -1);
    }
}

// Moves only the browse cursor and returns the name found there; the current preset stays until
// ApplyBrowseSelection. Without a cursor it starts at the current preset, or at row 0 when that is
// not in the results.
std::string PresetBrowserController::BrowsePreset(int step)
{
    const int count = static_cast<int>(mModel.GetResults().size());
    if (count == 0)
        return {};
    int start = mModel.GetBrowseCursor();
    if (start < 0)
        start = std::max(0, FindResultIndex(mModel.GetCurrentPreset(), mModel.GetCurrentIndex()));
    // Wraps both ways for any step. With five results, row 0 and step -1 give -1, then 4; row 4
    // and step 2 give 6, then 1. The wider type keeps a huge step from overflowing the sum.
    const int target =
        static_cast<int>(((static_cast<long long>(start) + step) % count + count) % count);
    const std::string name = mModel.SetBrowseCursor(target);
    if (Reach(mBrowser) != nullptr)
        Reach(mBrowser)->SetHighlightedRow(target);
    return name;
}

void PresetBrowserController::BrowsePresetDelayed(int step)
{
    BrowsePreset(step);
    // Each step restarts the pause, so turning through many presets leads to one load, after the
    // last step.
    mTimers->StartTimer(kBrowseTimer, kBrowseDelayMs);
}

void PresetBrowserController::ApplyBrowseSelection()
{
    // Gives -1 when nothing was browsed, for example when a new search cleared the cursor before
    // the pause ended.
    const int browsed = mModel.TakeBrowsedPreset();
    if (browsed == -1)
        return;
    if (Reach(mBrowser) != nullptr)
    {
        // The view makes the row current and signals the load, so the callback below must not run
        // as well.
        Reach(mBrowser)->SetSelectedPreset(browsed);
        Reach(mBrowser)->SetHighlightedRow(-1);
        return;
    }
    // A hardware controller is mostly used with the editor closed: the preset loads all the
    // same, when the browsed entry became current (it has an instrument and a file).
    if (mLoadBrowsedPreset && mModel.GetCurrentIndex() == browsed)
        mLoadBrowsedPreset(mModel.GetCurrentPresetPath());
}

// This order defines the flat numbering used by hardware filter browsing: all types first, then
// factory packs, and so on. Entries may be null, and users of the vector skip them.
std::vector<IPresetFilterList*> PresetBrowserController::GetBrowsableLists() const
{
    return {Reach(mTypes), Reach(mFactoryPacks), Reach(mUserPacks), Reach(mCharacteristics),
            Reach(mInstruments)};
}

// Turns the list and item under the cursor into one flat position: with 12 types, item 3 of the
// factory packs is position 15. Returns -1 when no list holds the cursor.
int PresetBrowserController::GetFilterBrowsePosition() const
{
    int offset = 0;
    for (IPresetFilterList* list : GetBrowsableLists())
    {
        if (list == nullptr)
            continue;
        if (list->GetBrowseIndex() >= 0)
            return offset + list->GetBrowseIndex();
        offset += list->GetItemCount();
    }
    return -1;
}

// The first move lands on the first matching item from position 0, whatever the step. Later ones
// go from the present position, and a step of 0 searches forward.
FilterBrowseEntry PresetBrowserController::BrowseFilters(int step)
{
    const int position = GetFilterBrowsePosition();
    return MoveFilterBrowseCursor(position == -1 ? 0 : position + step, step >= 0);
}

// Puts the cursor on the matching item nearest to the flat target in the given direction, crossing
// list borders. With 10 types, 5 packs and no match at types 8 and 9, a forward target of 8 lands
// on the first matching pack. When no choice is found, the cursor stays where it was and an empty
// entry is returned.
FilterBrowseEntry PresetBrowserController::MoveFilterBrowseCursor(int target, bool forward)
{
    const std::vector<IPresetFilterList*> lists = GetBrowsableLists();
    int total = 0;
    for (IPresetFilterList* list : lists)
        if (list != nullptr)
            total += list->GetItemCount();
    if (total == 0)
        return {};
    // A negative remainder stays negative: such a target lies before every list.
    const int t = (target + total) % total;

    struct Choice
    {
        IPresetFilterList* list = nullptr;
        int index = -1;
    };
    Choice choice;
    Choice wrap;
    // Looks from one item to the end or the start of the list and gives -1 without a match; for an
    // empty list, start 0 or -1 is already outside, so the loop does not run.
    const auto findFrom = [](IPresetFilterList* list, int from, bool up) {
        for (int i = from; i >= 0 && i < list->GetItemCount(); i += up ? 1 : -1)
            if (list->IsItemMatching(i))
                return i;
        return -1;
    };

    int offset = 0;
    bool done = false;
    for (IPresetFilterList* list : lists)
    {
        if (list == nullptr || done)
            continue;
        const int count = list->GetItemCount();
        const bool containsTarget = t >= offset && t < offset + count;
        if (containsTarget)
        {
            // Searches the target's own list from the target on. Without a match, a backward
            // search keeps the choice from the lists before it if there is one; otherwise the
            // later lists decide.
            const int found = findFrom(list, t - offset, forward);
            if (found >= 0)
            {
                choice = {list, found};
                done = true;
            }
            else if (!forward && choice.list != nullptr)
                done = true;
            else
                choice = {};
        }
        else
        {
            const int found = forward ? findFrom(list, 0, true) : findFrom(list, count - 1, false);
            if (found >= 0)
            {
                // The first match in a list that does not hold the target, used when a forward
                // search finds nothing from the target on.
                if (wrap.list == nullptr)
                    wrap = {list, found};
                // Going backward, each list overwrites the choice, so at the target's list it
                // holds the nearest match before it. If there was none, the walk continues and
                // ends with the last match of all later lists, which is the wrap to the end.
                if (!forward)
                    choice = {list, found};
                else if (offset > t)
                {
                    choice = {list, found};
                    done = true;
                }
            }
        }
        offset += count;
    }
    if (forward && choice.list == nullptr)
        choice = wrap;
    if (choice.list == nullptr)
        return {};

    // Clears the cursor in every other list. GetFilterBrowsePosition and ToggleBrowsedFilter stop
    // at the first list with a cursor, so two of them would give a wrong position.
    for (IPresetFilterList* list : lists)
        if (list != nullptr)
            list->SetBrowseIndex(list == choice.list ? choice.index : -1);
    if (Reach(mBrowser) != nullptr)
        Reach(mBrowser)->ScrollFilterItemIntoView(*choice.list, choice.index);
    return choice.list->GetBrowseEntry();
}

FilterBrowseEntry PresetBrowserController::ToggleBrowsedFilter()
{
    FilterBrowseEntry entry;
    for (IPresetFilterList* list : GetBrowsableLists())
        if (list != nullptr && list->GetBrowseIndex() >= 0)
        {
            entry = list->GetBrowseEntry();
            // The entry was copied before the toggle, so its flag is turned here to report the
            // state after it.
            entry.selected = !entry.selected;
            list->ToggleBrowseItem();
            break;
        }
    // Also reached when no list holds the cursor; the results are then refreshed and an empty
    // entry is returned.
    RefreshBrowserOrSearch();
    return entry;
}

// Returns whether the instrument filter is on afterwards: true only when the selection was made,
// false for switching off and for every case in which it cannot be set.
bool PresetBrowserController::FilterByCurrentInstrument(bool on)
{
    const std::string& name = mModel.GetMultiInstrumentName();
    if (name.empty() || Reach(mInstruments) == nullptr)
        return false;
    bool selected = false;
    if (on)
    {
        // Leaves before any change or refresh, so a name that matches nothing keeps the earlier
        // selection.
        if (!Reach(mInstruments)->IsMatchingName(name))
            return false;
        Reach(mInstruments)->SetSelection({name});
        selected = true;
    }
    else
        Reach(mInstruments)->ClearSelection();
    RefreshBrowserOrSearch();
    return selected;
}

void PresetBrowserController::SelectBank(int bank)
{
    // Noted before the mode is set, since entering playlist mode needs a full view refresh even
    // when the panel already shows this bank.
    const bool entering = !mPlaylistMode;
    mPlaylistMode = true;
    // The panel shows the bank before the browser refreshes: a refresh that finds no playlist
    // chosen in the panel leaves playlist mode again.
    bool moved = false;
    if (Reach(mPlaylists) != nullptr && Reach(mPlaylists)->GetSelectedPlaylist() != bank)
    {
        Reach(mPlaylists)->SetSelectedPlaylist(bank);
        Reach(mPlaylists)->Repaint();
        moved = true;
    }
    if (Reach(mBrowser) != nullptr && (entering || moved))
        Reach(mBrowser)->UpdateResultList(true);
    else if (bank == mFilterState.browsedColumn || Reach(mPlaylists) == nullptr)
        ShowPlaylistContent(bank);  // the bank shown is read again; without the panel, switched
}

// Selects a slot of the browsed playlist. An out-of-range program returns false before the panel's
// slot is touched; an empty slot inside the range is still marked in panel and list, but the
// answer is false because no preset became current.
bool PresetBrowserController::SelectProgram(int program)
{
    mPlaylistMode = true;
    if (Reach(mPlaylists) != nullptr &&
        Reach(mPlaylists)->GetSelectedPlaylist() != mFilterState.browsedColumn)
    {
        Reach(mPlaylists)->SetSelectedPlaylist(mFilterState.browsedColumn);
        Reach(mPlaylists)->Repaint();
    }
    if (Reach(mBrowser) != nullptr)
        Reach(mBrowser)->UpdateResultList(true);
    // Read after the view's refresh, so that the results surely hold the browsed playlist when the
    // program number is used as a row.
    ShowPlaylistContent(mFilterState.browsedColumn);
    const bool selected = SelectResult(program);
    if (program < 0 || program >= static_cast<int>(mModel.GetResults().size()))
        return false;
    if (Reach(mPlaylists) != nullptr && Reach(mPlaylists)->GetSelectedSlot() != program)
    {
        Reach(mPlaylists)->SetSelectedSlot(program);
        Reach(mPlaylists)->Repaint();
    }
    if (Reach(mBrowser) != nullptr)
        Reach(mBrowser)->SelectRow(program);
    return selected;
}

std::vector<std::string> PresetBrowserController::GetProgramPresetNames()
{
    return mPlaylistRows.GetSlotPresetNames(mFilterState.browsedColumn);
}

// --- Playlists ---------------------------------------------------------------------------------

void PresetBrowserController::AddPlaylist(const std::string& name, int idx, bool factory)
{
    // The rows change first and the file follows, as in the other playlist edits below: the own
    // playlist file is built over these rows and writes what they hold.
    mPlaylistRows.AddPlaylist(name, idx, factory);
    SavePlaylistFileIfIdle();
}

void PresetBrowserController::AddPresetToPlaylist(const std::string& path, int playlistIdx,
                                                  int slot)
{
    mPlaylistRows.AddPresetToPlaylist(path, playlistIdx, slot);
    SavePlaylistFileIfIdle();
}

void PresetBrowserController::DeletePlaylist(int idx)
{
    mPlaylistRows.DeletePlaylist(idx);
    SavePlaylistFileIfIdle();
}

void PresetBrowserController::RemovePresetFromPlaylist(const std::string& path, int idx)
{
    mPlaylistRows.RemovePresetFromPlaylist(path, idx);
    SavePlaylistFileIfIdle();
}

std::vector<PlaylistInfo> PresetBrowserController::GetPlaylists()
{
    return mPlaylistRows.GetPlaylists();
}

std::vector<PlaylistReference> PresetBrowserController::GetPlaylistsOfPreset(
    const std::string& path)
{
    return mPlaylistRows.GetPlaylistsOfPreset(path);
}

std::vector<PlaylistItem> PresetBrowserController::GetPlaylistContent(int idx)
{
    return mPlaylistRows.GetPlaylistContent(idx);
}

void PresetBrowserController::ReorderPlaylists(const std::string& name, int previousIdx, int newIdx)
{
    // The name serves the log only; the move itself goes by the two indexes, so playlists sharing
    // a name are not confused.
    Log()->Log(kLogPreset, CLog::kInfo, "Move playlist ", name, " from ", previousIdx, " to ",
               newIdx);
    mPlaylistRows.MovePlaylist(previousIdx, newIdx);
    SavePlaylistFileIfIdle();
}

// During an update the write is only noted: the update may not have loaded the file yet, and
// writing now could overwrite content the database does not know. CollectUpdate makes up for it,
// or the destructor if the controller ends first.
void PresetBrowserController::SavePlaylistFileIfIdle()
{
    if (mPlaylistFile == nullptr)
        return;
    if (IsUpdatePending())
    {
        mPlaylistFileWriteOwed = true;
        return;
    }
    mPlaylistFileWriteOwed = false;
    mPlaylistFile->SaveToFile();
}

// --- Rows and files ----------------------------------------------------------------------------

std::int64_t PresetBrowserController::AddPresetFromId(const PresetDataId& id,
                                                      const std::string& filePath,
                                                      std::int64_t time, bool ownTransaction)
{
    return mRows.AddPresetFromId(id, filePath, time, ownTransaction);
}

std::int64_t PresetBrowserController::AddPreset(const PresetDataId& id, const std::string& filePath,
                                                std::int64_t time, bool ownTransaction)
{
    return mRows.AddPreset(id, filePath, time, ownTransaction);
}

bool PresetBrowserController::linkPresetToCharacteristics(const std::vector<std::string>& names,
                                                          std::int64_t key, bool ownTransaction)
{
    return mRows.linkPresetToCharacteristics(names, key, ownTransaction);
}

bool PresetBrowserController::SetFavorite(const std::vector<std::int64_t>& keys, bool favorite)
{
    const bool allMarked = mRows.SetFavorite(keys, favorite);
    // Other instances notice a library change through "UpdateCounter" only; this one already
    // shows it.
    if (!keys.empty())
    {
        mModel.IncrementUpdateCounter();
        std::string counter;
        std::uint64_t timestamp = 0;
        if (mModel.GetStatus(kStatusUpdateCounter, counter, timestamp) == kSqliteOk)
            mLastUpdateCounter = counter;
    }
    // The stored value is read back instead of assuming the requested one, since marking can fail
    // for some of the keys. A query that yields nothing leaves the text empty and the entry
    // unmarked.
    for (PresetResultEntry& entry : mModel.GetResults())
        if (std::find(keys.begin(), keys.end(), entry.presetKey) != keys.end())
        {
            std::string stored;
            mModel.GetDatabase().ExecuteForValue("SELECT favorite FROM Preset_Id WHERE key_id = ?",
                                                 {entry.presetKey}, stored);
            entry.id.favorite = stored == "1";
        }
    return allMarked;
}

bool PresetBrowserController::DeletePresetByKey(std::int64_t key)
{
    return mRows.DeletePresetByKey(key);
}

std::optional<EditedPreset> PresetBrowserController::updatePreset(const PresetEditRecord& record,
                                                                  std::int64_t key,
                                                                  bool writeComment,
                                                                  bool writeCharacteristics)
{
    std::optional<EditedPreset> edited =
        mRows.updatePreset(record, key, writeComment, writeCharacteristics);
    // An edit can move the file, so the current preset is recognised by its path before the edit,
    // in normalized form. Its row is given as -1, because the edited entry may now stand elsewhere
    // in the results or not at all.
    if (edited && edited->id.instrument != 0 && !edited->path.empty() &&
        NormalizePresetPath(edited->previousPath) ==
            NormalizePresetPath(mModel.GetCurrentPresetPath()))
        mModel.SetCurrentPreset(edited->id, edited->path, -1);
    return edited;
}

int PresetBrowserController::ApplyEditToSelection(const PresetEditRecord& record,
                                                  const std::vector<std::int64_t>& keys,
                                                  bool writeCharacteristics)
{
    int edited = 0;
    // With several presets the comment field may hold only the placeholder for differing values.
    // Three keys with that placeholder keep their own comments; one key, or a newly typed text, is
    // written.
    const bool writeComment = keys.size() == 1 || record.comment != kMultipleSelection;
    for (const std::int64_t key : keys)
        if (updatePreset(record, key, writeComment, writeCharacteristics))
            ++edited;
    // Waits until every preset is edited, since an early edit can free a pack or type that a later
    // one uses. The lists are reloaded afterwards, so they do not offer the removed entries.
    mModel.CleanAllOrphans(true);
    ReloadFilterLists();
    SavePlaylistFileIfIdle();
    return edited;
}

// Copies favourite marks from the database into sidecar files for one instrument. Only factory
// presets under the presets root whose file can be read are taken; the others are passed over and
// the database is not changed.
void PresetBrowserController::MigrateFavoritesToInfoFiles(int instrument)
{
    std::vector<std::string> keys;
    mModel.GetDatabase().ExecuteForList(
        "SELECT key_id FROM Preset_Id WHERE favorite = 1 and instrument_key = ?", {instrument},
        keys);
    for (const std::string& key : keys)
    {
        const std::string path = mRows.GetFilePathByKey(std::strtoll(key.c_str(), nullptr, 10));
        PresetDataId id;
        if (!mRows.IsUnderPresetsRoot(path) || !mFiles->ReadPresetId(path, id) || !id.factory)
            continue;
        // The id comes from the preset's file, so the mark known to the database is put in before
        // the sidecar is written.
        id.favorite = true;
        mFiles->WriteFavoriteSidecar(path, id);
    }
}

// The existence of the marker file records that the migration was done for this product, so
// favourites removed later are not brought back at the next start. A product without a folder name
// is skipped.
void PresetBrowserController::MigrateFavoritesOnce()
{
    namespace fs = std::filesystem;
    const std::string product = mFiles->GetInstrumentFolderName(mProductInstrument);
    if (product.empty())
        return;
    const fs::path marker =
        fs::u8path(mModel.GetDatabaseFolder()) / kFactoryEditFolder / product / "info.txt";
    std::error_code error;
    // An error while looking counts like an existing marker: in doubt nothing is migrated.
    if (fs::exists(marker, error) || error)
        return;
    // The marker comes after the migration, so one that throws is tried again next time. If the
    // folder cannot be created, no marker appears either and the migration repeats.
    MigrateFavoritesToInfoFiles(mProductInstrument);
    fs::create_directories(marker.parent_path(), error);
    std::ofstream created(marker);
}

// --- Look-ups ----------------------------------------------------------------------------------

std::string PresetBrowserController::GetPresetFilePath(const PresetDataId& id)
{
    return mQueries.GetPresetFilePath(id);
}

bool PresetBrowserController::GetPresetFilePathByName(const std::string& name)
{
    return mQueries.GetPresetFilePathByName(name);
}

bool PresetBrowserController::GetPresetFilePathByName(const std::string& name, bool factory)
{
    return mQueries.GetPresetFilePathByName(name, factory);
}

bool PresetBrowserController::PackExists(const std::string& name)
{
    return mQueries.PackExists(name);
}

bool PresetBrowserController::PackExists(const std::string& name, bool factory)
{
    return mQueries.PackExists(name, factory);
}

std::optional<PresetDataId> PresetBrowserController::GetPresetRow(std::int64_t key)
{
    return mQueries.GetPresetRow(key);
}

std::vector<std::string> PresetBrowserController::GetPacks(PresetOrigin origin, int mode,
                                                           int instrument)
{
    return mQueries.GetPacks(origin, mode, instrument);
}

std::vector<std::string> PresetBrowserController::GetTypes(int mode, int instrument)
{
    return mQueries.GetTypes(mode, instrument);
}

std::int64_t PresetBrowserController::GetPresetCounts()
{
    // Counts the presets of the registered instruments only, which is the number InitResults needs
    // for an unfiltered search.
    return mQueries.GetPresetCounts(mModel.GetInstrumentKeys());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
