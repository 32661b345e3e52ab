/*
 * Brings the preset library's database in line with the preset files on disk. Run holds the update
 * claim while RunSteps first drops the rows of vanished files, then scans the product's own
 * folder, the playlists and the other folders. A folder is scanned before anything is written for
 * it, and the claim is confirmed before the first row goes in, so an update that lost its claim
 * leaves that folder's rows alone. After a change, RequestRefresh offers a fresh copy of the
 * library and raises a flag; an asynchronous update waits for that flag to be taken before its
 * next folder and before it releases the claim.
 */
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryUpdate.h"

#include "basictools/loader/CTiming.h"
#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "jucemeridanelib/Preset/PresetDataId.h"
#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"
#include "jucemeridanelib/PresetBrowser/Library/PlaylistFileSync.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFileAccess.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryView.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetQueries.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetRows.h"
#include "jucemeridanelib/PresetBrowser/PresetBrowserModel.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

namespace fs = std::filesystem;

// The claim is refreshed at least this often while an update writes (it expires after
// kUpdateLockSeconds).
constexpr std::int64_t kClaimRefreshSeconds = 30;

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

// The entries of a folder that satisfy `keep`, sorted by name; none when it cannot be read.
template <typename Keep>
std::vector<fs::path> ListFolder(const fs::path& folder, const Keep& keep)
{
    std::vector<fs::path> entries;
    std::error_code error;
    // A folder that cannot be opened sets the error and the loop never starts; an error on the way
    // ends the loop and keeps the entries found so far. The iterator gives no fixed order, hence
    // the sort.
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
        if (keep(*it))
            entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

bool IsFolder(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_directory(error);
}

bool IsRegularFile(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_regular_file(error);
}

bool IsFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && fs::is_directory(fs::u8path(path), error);
}

// True only when the file is known to be gone (not for a file whose state cannot be read).
bool IsKnownMissing(const std::string& path)
{
    // For a missing file exists returns false and leaves no error, while a path that may not be
    // looked at returns false with an error. Only the first case counts as missing, so a folder
    // without access rights does not cost its presets their rows.
    std::error_code error;
    const bool exists = fs::exists(fs::u8path(path), error);
    return !exists && !error;
}

// strtoull would accept a sign or leading blanks and turn "-1" into a huge number, so these are
// refused up front. Empty text, trailing characters as in "12ab" and numbers beyond 64 bits give
// no value either. processPresetsFiles leaves the row of such a time untouched.
std::optional<std::uint64_t> ParseStoredTime(const std::string& text)
{
    if (text.empty() || text[0] == '-' || text[0] == '+' || text[0] == ' ')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE)
        return std::nullopt;
    return value;
}

// Null or text without a leading number gives 0. Trailing characters are ignored, so "12ab" gives
// 12.
std::int64_t ParseKey(const char* text)
{
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    return end == text ? 0 : value;
}

// Row callback for the query in ReadExistingRows, with path, time and key in that order. A row
// without a path is passed over, and a null time becomes empty text, which ParseStoredTime later
// refuses. Returning 0 lets the query go on to the next row.
int ReadExistingRow(void* context, int columnCount, char** values, char**)
{
    if (columnCount != 3 || values[0] == nullptr)
        return 0;
    auto& rows = *static_cast<PresetLibraryUpdate::ExistingRows*>(context);
    rows[values[0]] = {values[1] != nullptr ? values[1] : "", ParseKey(values[2])};
    return 0;
}

struct KeyAndPath
{
    std::int64_t key;
    std::string path;
};

int ReadKeyAndPath(void* context, int columnCount, char** values, char**)
{
    if (columnCount == 2 && values[1] != nullptr)
        static_cast<std::vector<KeyAndPath>*>(context)->push_back({ParseKey(values[0]), values[1]});
    return 0;
}

// A preset file found by the scan and waiting to be written. The key stays 0 for a file that has
// no row yet.
struct ScannedPreset
{
    PresetDataId id;
    std::string path;  // normalised
    std::int64_t key = 0;
    std::int64_t time = 0;
};

// Collects the lookup values of one folder's presets without repeats, so that many presets of one
// type ask for one insert. Packs are kept with their factory flag, so a factory pack and a user
// pack of the same name are two entries.
struct LookupSets
{
    std::set<int> instruments;
    std::set<std::pair<std::string, bool>> packs;
    std::set<std::string> types;
    std::set<std::string> soundDesigners;
    std::set<std::string> characteristics;

    void Add(const PresetDataId& id)
    {
        instruments.insert(id.instrument);
        packs.emplace(id.pack, id.factory);
        types.insert(id.type);
        soundDesigners.insert(id.soundDesigner);
        characteristics.insert(id.characteristics.begin(), id.characteristics.end());
    }
};

}  // namespace

// The flag is atomic, yet it is set under the mutex: otherwise it could change between the
// waiter's test and its sleep, and the notification would be lost. SetRefreshRequested does the
// same for its flag.
void PresetLibraryUpdateFlags::RequestStop()
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mStop.store(true);
    }
    mChanged.notify_all();
}

void PresetLibraryUpdateFlags::SetRefreshRequested(bool requested)
{
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mRefresh.store(requested);
    }
    mChanged.notify_all();
}

// Returns when the refresh flag is down or a stop is requested, so the caller has to ask for the
// stop itself afterwards. Without the stop in the condition, a message thread that no longer takes
// refreshes would block the update for good.
void PresetLibraryUpdateFlags::WaitForRefreshTaken()
{
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [this] { return !mRefresh.load() || mStop.load(); });
}

PresetLibraryUpdate::PresetLibraryUpdate(PresetBrowserModel& model, PresetRows& rows,
                                         IPresetFileAccess& files, PresetLibraryUpdateFlags& flags,
                                         int productInstrument, IPlaylistFileSync* playlists)
    : mModel(model),
      mRows(rows),
      mFiles(files),
      mFlags(flags),
      mProductInstrument(productInstrument),
      mPlaylists(playlists)
{
}

PresetLibraryUpdateStats PresetLibraryUpdate::Run(bool synchronous, bool skipOtherFolders,
                                                  const std::vector<std::string>& instrumentKeys)
{
    UpdateClaimGuard claim(mModel);
    // Results and flags of an earlier run are cleared, since mClaimLost or mRefreshRequested left
    // over would change what the steps below do.
    mStats = {};
    mClaimLost = false;
    mSynchronous = synchronous;
    mRefreshRequested = false;
    RunSteps(synchronous, skipOtherFolders, instrumentKeys);
    // Releasing the claim is the update's last write: the browser's copy is read after it, or
    // the tick that collects the update would read the library once more; and after the last
    // refresh, whose offered copy it would make stale.
    WaitForRefreshTaken(synchronous);
    claim.Release();
    // The last copy is offered only if this run asked for a refresh and was not stopped.
    if (mRefreshRequested && !StopRequested())
        OfferView();
    return mStats;
}

void PresetLibraryUpdate::RunSteps(bool synchronous, bool skipOtherFolders,
                                   const std::vector<std::string>& instrumentKeys)
{
    if (StopRequested())
        return;
    CTiming timing("complete Database update");
    // Removal comes before the rows are read, so the map below holds no path that was just
    // dropped. It needs no database folder and therefore also runs when the root is empty.
    removeMissingPresets(instrumentKeys);

    const std::string root = mModel.GetDatabaseFolder();
    if (root.empty())
        return;
    ExistingRows existing = ReadExistingRows();

    // The product's own presets are handled first and reach the browser before the other folders
    // are scanned. Without a folder name the path stays empty, which IsFolder answers with false.
    const std::string productFolderName = mFiles.GetInstrumentFolderName(mProductInstrument);
    const std::string productFolder =
        productFolderName.empty() ? std::string() : root + "/" + productFolderName;
    if (IsFolder(productFolder))
        processPresetsFiles(productFolder, synchronous, existing);
    if (skipOtherFolders)
        return;

    bool playlistsParsed = false;
    bool playlistsSynced = false;
    if (mPlaylists != nullptr && !StopRequested())
    {
        playlistsParsed = mPlaylists->ParseFromFile();
        if (playlistsParsed)
            WriteOnceClaimed([this] {
                mPlaylists->CleanPlaylistsInDatabase();
                mPlaylists->LoadFromFileIntoDatabase();
            });
        // False when this step or an earlier one found the claim lost; it also stays false when
        // the playlist file could not be parsed.
        playlistsSynced = !mClaimLost;
    }
    const fs::path productPath = fs::u8path(productFolder);
    for (const fs::path& entry :
         ListFolder(fs::u8path(root), [](const fs::directory_entry&) { return true; }))
    {
        if (StopRequested())
            break;
        // The product folder was scanned above. Both paths start from the same root, so comparing
        // them as paths is enough to recognise it.
        if (!productFolder.empty() && entry == productPath)
            continue;
        if (IsFolder(entry.u8string()))
            processPresetsFiles(entry.u8string(), synchronous, existing);
        // The preset player's playlists name other instruments' presets.
        if (playlistsParsed && mProductInstrument == 1 && !StopRequested())
            WriteOnceClaimed([this] { mPlaylists->LoadFromFileIntoDatabase(); });
    }
    // The preset player loads its playlists again after each folder: a stop leaves them short.
    mStats.playlistsSynced = playlistsSynced && !(mProductInstrument == 1 && StopRequested());
}

PresetLibraryUpdate::ExistingRows PresetLibraryUpdate::ReadExistingRows()
{
    ExistingRows rows;
    mModel.GetDatabase().execute("SELECT file_path, time_last_save, key_id FROM Preset_Id",
                                 &ReadExistingRow, &rows);
    return rows;
}

int PresetLibraryUpdate::removeMissingPresets(const std::vector<std::string>& instrumentKeys)
{
    CTiming timing("removeMissingPresets");
    Database& database = mModel.GetDatabase();
    // Text that is no number becomes key 0. With no instrument keys the list is "IN ()", which
    // SQLite accepts and which matches no row, so nothing is removed.
    SqlParams keys;
    for (const std::string& key : instrumentKeys)
        keys.emplace_back(ParseKey(key.c_str()));

    std::vector<KeyAndPath> rows;
    std::string count;
    // The count only sizes the vector; if it fails, the rows are still read, with the vector
    // growing as needed.
    if (database.ExecuteForValue("SELECT COUNT(*) FROM `Preset_Id` WHERE instrument_key IN (" +
                                     SqlPlaceholders(keys.size()) + ")",
                                 keys, count) == kSqliteOk)
        rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(0, ParseKey(count.c_str()))));
    database.execute("SELECT key_id, file_path FROM `Preset_Id` WHERE instrument_key IN (" +
                         SqlPlaceholders(keys.size()) + ")",
                     keys, &ReadKeyAndPath, &rows);

    // The files are looked at before the transaction, which then holds the connection (and the
    // message thread's statements) only for the rows that go.
    std::vector<std::int64_t> missing;
    for (const KeyAndPath& row : rows)
        if (IsKnownMissing(row.path))
            missing.push_back(row.key);

    int removed = 0;
    if (!missing.empty() && ClaimBeforeWriting())
    {
        DatabaseTransaction transaction = database.BeginTransaction();
        mRows.RememberHighestKey();
        for (const std::int64_t key : missing)
        {
            // The playlist entry stays in place with key -1 instead of a preset, so the playlist
            // keeps its slots. The characteristics go before the preset row they refer to, and the
            // transaction makes the three statements take effect together.
            database.execute("UPDATE Preset_Playlists SET preset_key = -1 WHERE preset_key = ?",
                             {key});
            database.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {key});
            database.execute("DELETE FROM `Preset_Id` WHERE key_id = ?", {key});
            ++removed;
        }
        transaction.Commit();
    }
    // When the claim was lost above, the orphans are not touched either. Removed orphans alone
    // raise the update counter but ask for no refresh.
    const bool orphansRemoved =
        !mClaimLost && WriteOnceClaimed([this] { mModel.CleanAllOrphans(true); });
    if (removed > 0 || orphansRemoved)
        mModel.IncrementUpdateCounter();
    mStats.removed += removed;
    if (removed > 0)
        RequestRefresh();
    return removed;
}

void PresetLibraryUpdate::processPresetsFiles(const std::string& folder, bool synchronous,
                                              ExistingRows& existing)
{
    if (!IsFolder(folder))
    {
        Log()->Log(kLogPreset, CLog::kError, "PresetLibraryUpdate.cpp [ ",
                   "PresetLibraryUpdate::processPresetsFiles ] ",
                   "[DIR NOT FOUND] Cannot process presets ", folder);
        return;
    }
    // The previous folder's changes first reach the message thread.
    WaitForRefreshTaken(synchronous);
    // The wait above also ends on a stop, so this test has to come after it.
    if (StopRequested())
        return;
    CTiming timing("processPresetsFiles: " + GetFileName(folder));
    ++mStats.foldersScanned;

    std::vector<ScannedPreset> changed;
    std::vector<ScannedPreset> added;
    LookupSets lookups;
    const fs::path root = fs::u8path(folder);
    // Presets are expected exactly two levels down, as bank/pack/file; files lying directly in the
    // folder or in a bank are not looked at.
    for (const fs::path& bank : ListFolder(root, [](const auto& e) { return IsFolder(e); }))
        for (const fs::path& pack : ListFolder(bank, [](const auto& e) { return IsFolder(e); }))
        {
            // This leaves only the loop over packs; each remaining bank then stops at its first
            // pack. Presets found before the stop are still written below.
            if (StopRequested())
                break;
            // A file that is no link resolves to the resolved pack folder and its own name.
            const std::string packPath = NormalizePresetPath(pack.u8string());
            std::vector<fs::path> links;
            const auto files = ListFolder(pack, [&links](const fs::directory_entry& e) {
                std::error_code error;
                // Links are noted before the file test, which follows a link to its target. Only
                // their paths need to be resolved one by one; other files reuse the pack's
                // resolved path, and a pack path of "/" gets no second slash.
                if (e.is_symlink(error))
                    links.push_back(e.path());
                return IsRegularFile(e);
            });
            // The links were gathered in directory order, and binary_search below needs them
            // sorted.
            std::sort(links.begin(), links.end());
            for (const fs::path& file : files)
            {
                const std::string fileName = file.filename().u8string();
                if (mFiles.IsSkippedFileName(fileName))
                    continue;
                const std::string path =
                    std::binary_search(links.begin(), links.end(), file)
                        ? NormalizePresetPath(file.u8string())
                        : (packPath == "/" ? packPath : packPath + "/") + fileName;
                // A file whose time cannot be read is passed over, and any row it has stays as it
                // is.
                const std::optional<std::int64_t> time = PresetRows::GetFileTime(path);
                if (!time)
                    continue;
                ScannedPreset scanned{{}, path, 0, *time};
                const auto stored = existing.find(path);
                if (stored != existing.end())
                {
                    const std::optional<std::uint64_t> storedTime =
                        ParseStoredTime(stored->second.time);
                    if (!storedTime)
                        continue;  // left as it is; its entry stays
                    scanned.key = stored->second.key;
                    existing.erase(stored);
                    // Any difference counts as a change, so a file replaced by an older one is
                    // read again too. The cast makes a negative time comparable with the unsigned
                    // stored one: -1 becomes 18446744073709551615.
                    if (*storedTime == static_cast<std::uint64_t>(*time))
                        continue;
                    if (!mFiles.ReadPresetId(path, scanned.id))
                    {
                        // The row keeps its old time, so the next update finds the difference
                        // again and retries the file.
                        ++mStats.unreadable;
                        continue;
                    }
                    lookups.Add(scanned.id);
                    changed.push_back(std::move(scanned));
                    continue;
                }
                if (!mFiles.ReadPresetId(path, scanned.id))
                {
                    ++mStats.unreadable;
                    continue;
                }
                // The file name stands in for a missing sound designer. It is set before the
                // lookups are collected, so that the lookup insert covers this name as well.
                if (scanned.id.soundDesigner.empty())
                    scanned.id.soundDesigner = fileName;
                lookups.Add(scanned.id);
                added.push_back(std::move(scanned));
            }
        }

    Database& database = mModel.GetDatabase();
    // A folder without changes ends here, without confirming the claim or opening a transaction.
    if (changed.empty() && added.empty())
        return;
    if (!ClaimBeforeWriting())
        return;
    {
        // Lookup rows are committed in a transaction of their own before any preset row, so they
        // are in place when the presets that use them are written.
        DatabaseTransaction transaction = database.BeginTransaction();
        mRows.InsertInstruments(lookups.instruments);
        mRows.InsertTypes(lookups.types);
        mRows.InsertSoundDesigners(lookups.soundDesigners);
        mRows.InsertPacks(lookups.packs);
        mRows.InsertCharacteristics(lookups.characteristics);
        transaction.Commit();
    }
    int addedRows = 0;
    {
        // The transaction sits in an optional so that it can be ended and begun anew between
        // batches. That gives other users of the connection a turn and lets the claim be refreshed
        // outside a transaction.
        std::optional<DatabaseTransaction> transaction(database.BeginTransaction());
        std::int64_t lastRefresh = mModel.Now();
        int rowsInTransaction = 0;
        // Called after each row. Every kRowsPerTransaction rows it commits, destroys the
        // transaction, refreshes the claim if at least 30 seconds have passed, and begins the next
        // one. It always leaves a transaction open, on which the loops and the final commit rely.
        const auto written = [&] {
            if (++rowsInTransaction < kRowsPerTransaction)
                return;
            transaction->Commit();
            transaction.reset();
            rowsInTransaction = 0;
            if (mModel.Now() - lastRefresh >= kClaimRefreshSeconds)
            {
                mModel.RefreshUpdateClaim();
                lastRefresh = mModel.Now();
            }
            transaction.emplace(database.BeginTransaction());
        };
        for (const ScannedPreset& preset : changed)
        {
            mRows.UpdatePresetRow(preset.id, preset.key, preset.time, false);
            written();
        }
        for (const ScannedPreset& preset : added)
        {
            if (mRows.AddPreset(preset.id, preset.path, preset.time, false) != 0)
                ++addedRows;
            written();
        }
        transaction->Commit();
    }
    // AddPreset returns 0 for a row it could not add: 10 files with 8 rows added give 2 failures.
    const int failed = static_cast<int>(added.size()) - addedRows;
    if (failed > 0)
        Log()->Log(kLogDatabase, CLog::kError, failed, " of ", added.size(), " presets of ", folder,
                   " could not be added to the library");
    mStats.changed += static_cast<int>(changed.size());
    mStats.added += addedRows;
    mStats.failed += failed;
    mModel.IncrementUpdateCounter();
    // Comes after the last commit, so that the copy offered to the browser holds this folder's
    // rows.
    RequestRefresh();
}

// The copy is offered before the flag goes up, so that a message thread that sees the flag finds
// the copy already waiting.
void PresetLibraryUpdate::RequestRefresh()
{
    OfferView();
    mRefreshRequested = true;
    mFlags.SetRefreshRequested(true);
}

// A synchronous update runs on the message thread, which would be waiting for itself. After a lost
// claim there is no wait either.
void PresetLibraryUpdate::WaitForRefreshTaken(bool synchronous)
{
    if (!synchronous && !mClaimLost)
        mFlags.WaitForRefreshTaken();
}

void PresetLibraryUpdate::OfferView()
{
    if (mSynchronous)
        return;  // the message thread itself: its view reads the library when it is asked
    Database& database = mModel.GetDatabase();
    PresetLibraryViewHandOver& handOver = mModel.GetViewHandOver();
    auto view = std::make_unique<PresetLibraryView>();
    // If the copy cannot be read, nothing is offered; RequestRefresh still raises its flag.
    if (!view->Refresh(database))
        return;
    if (const std::optional<PresetSearchRequest> search = handOver.GetSearch())
    {
        // The browser's search without filter lists, on the copy; offered only when the
        // library did not change meanwhile.
        std::vector<PresetResultEntry> results;
        // The results go along only if the search succeeded and the database still has the version
        // the copy was read at. Otherwise the copy is offered without them below.
        if (RunPresetSearch(database, {}, search->instrumentKeys, search->state, results,
                            view.get()) == kSqliteOk &&
            database.GetDataVersion() == view->GetVersion())
        {
            handOver.Offer(std::move(view), *search, std::move(results));
            return;
        }
    }
    handOver.Offer(std::move(view));
}

// To be called before a step's first lasting write. A refusal sets mClaimLost, which stays set
// until the next Run, ends the waiting for refreshes and keeps removeMissingPresets from cleaning
// orphans.
bool PresetLibraryUpdate::ClaimBeforeWriting()
{
    if (mModel.ConfirmUpdateClaim())
        return true;
    mClaimLost = true;
    Log()->Log(kLogDatabase, CLog::kInfo,
               "Library update stopped: another instance claimed it before this one changed "
               "anything");
    return false;
}

template <typename Step>
bool PresetLibraryUpdate::WriteOnceClaimed(const Step& step)
{
    Database& database = mModel.GetDatabase();
    // With no deferred claim the step runs directly, and the change counter before and after tells
    // whether it wrote anything.
    if (!mModel.HasDeferredUpdateClaim())
    {
        const long long before = database.GetTotalChanges();
        step();
        return database.GetTotalChanges() != before;
    }
    // With a deferred claim the step is tried out inside a transaction first, and the claim is
    // confirmed only if it changed something. A step that changes nothing thus leaves the claim
    // alone. If the transaction did not start, the step is not run.
    DatabaseTransaction transaction = database.BeginTransaction();
    if (!transaction.IsActive())
        return false;
    const long long before = database.GetTotalChanges();
    step();
    const long long after = database.GetTotalChanges();
    // A negative count is not taken as proof that nothing changed; the step then goes on to the
    // claim as if it had written.
    if (after == before && before >= 0)
    {
        transaction.Commit();  // nothing changed: nothing is written
        return false;
    }
    if (!ClaimBeforeWriting())
        return false;  // rolled back
    // True only when the changes were really committed, since removeMissingPresets raises the
    // update counter on it.
    return transaction.Commit() == kSqliteOk;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
