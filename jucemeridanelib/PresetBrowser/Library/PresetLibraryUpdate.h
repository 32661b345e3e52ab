#pragma once
// PresetLibraryUpdate: brings the library database in step with the preset folders under the
// presets root (the database file's folder): rows of vanished files go, new files get rows,
// files whose modification time changed are read again. Files whose time is unchanged are not
// opened; a new or changed file is read only up to its identity.
//
// Folder layout walked (exactly three levels under each instrument folder; files at other
// depths are not seen):
//   ROOT/<instrument folder>/<bank>/<pack>/<preset file>
// This product's folder is scanned first, then every other folder of the root. Hidden files
// (names starting with ".") are skipped.
//
// One update, in order:
//   1. vanished presets of this product (only those: other products' rows are updated by the
//      scan, never removed here) lose their row, their characteristic links and their
//      playlist slots' reference (the slots stay, empty), in one transaction; then the lookup
//      rows nobody uses any more go. A row is removed only when its file is known to be gone:
//      a file whose state cannot be read (a drive that does not answer) keeps its row.
//   2. each folder: the lookup names of its new and changed files in one transaction, then
//      their rows in transactions of 31.
//   3. the update claim is released (UpdateClaimGuard), on every way out.
// After each step that changed rows the "UpdateCounter" status grows (other instances poll
// it) and the refresh flag is raised for the message thread; in the background the next folder
// waits until the message thread has taken the flag down (PresetLibraryUpdateFlags: the wait
// ends as soon as the flag goes down or a stop is asked, never after a pause of its own). In the background the
// browser's copy of the library is read first, on the update's task, and offered to the
// message thread (PresetBrowserModel::GetViewHandOver), whose refresh then only takes it: a
// refresh of 10 000 presets holds the message thread for a search, not for the reading. When
// the browser named its search there (no filter lists: the editor is closed), the task runs
// that search on the copy too and offers the results with it, so that the refresh only swaps
// them in.
//
// Nothing is written to a library that is already in step with the folders: a step writes only
// what changed, and a claim granted without being written (PresetBrowserModel::ClaimWrite::
// kOnFirstChange) is written just before the first change. Steps that find out only by trying
// (the orphan clean-up, the playlists) then run in one transaction that is committed as it is
// when it changed no row, and holds the claim's test-and-set when it did. When another instance
// claimed meanwhile, the step is rolled back and the update stops as on a stop request.
//
// Stopping: the stop flag ends the update early: a waiting folder stops waiting and is
// skipped, a folder being walked stops at its next pack folder and writes what it read, no
// further folder starts. A waiting update wakes at the stop request itself, so the
// controller's destructor waits only for the work under way, never for time to pass.
//
// Threads: runs on the controller's update task (or, synchronously, on the message thread),
// on the model's connection, which serialises it against the message thread's statements.
// Statement failures are logged by the connection; a file that cannot be read is passed over.

#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryTypes.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class IPlaylistFileSync;
class IPresetFileAccess;
class PresetBrowserModel;
class PresetRows;

// The two flags an update shares with the thread that owns it: the stop request (the
// controller's destructor, on the message thread) and the refresh request (raised by the update
// after a change, lowered by the message thread once it has shown the change). A background
// update waiting for the refresh to be taken wakes as soon as either flag changes.
// Threads: any; WaitForRefreshTaken on the update's task.
class PresetLibraryUpdateFlags
{
public:
    void RequestStop();
    bool IsStopRequested() const { return mStop.load(); }
    void SetRefreshRequested(bool requested);
    bool IsRefreshRequested() const { return mRefresh.load(); }
    // Returns once the refresh request is down or a stop is requested.
    void WaitForRefreshTaken();

private:
    std::atomic<bool> mStop{false};
    std::atomic<bool> mRefresh{false};
    std::mutex mMutex;
    std::condition_variable mChanged;
};

// What one update changed.
struct PresetLibraryUpdateStats
{
    int removed = 0;
    int added = 0;   // rows written for new files
    int failed = 0;  // new files whose row could not be written (logged per folder)
    int changed = 0;
    int unreadable = 0;
    int foldersScanned = 0;
    // The playlist file was read (or found missing or unreadable) and, when read, the
    // database's playlists were cleaned and loaded from it, with no stop request cutting the
    // loading short: the database's playlists are then in step with the file.
    bool playlistsSynced = false;
};

class PresetLibraryUpdate
{
public:
    // Rows per transaction of the folder scan.
    static constexpr int kRowsPerTransaction = 31;

    PresetLibraryUpdate(PresetBrowserModel& model, PresetRows& rows, IPresetFileAccess& files,
                        PresetLibraryUpdateFlags& flags, int productInstrument,
                        IPlaylistFileSync* playlists);

    // The whole update (see above). `synchronous`: on the message thread, no waiting for it.
    // `skipOtherFolders`: this product's folder only, playlists untouched.
    PresetLibraryUpdateStats Run(bool synchronous, bool skipOtherFolders,
                                 const std::vector<std::string>& instrumentKeys);

    // Step 1 alone.
    int removeMissingPresets(const std::vector<std::string>& instrumentKeys);

    // Rows as stored: file path -> time of last save (text) and key.
    struct ExistingRow
    {
        std::string time;
        std::int64_t key = 0;
    };
    using ExistingRows = std::unordered_map<std::string, ExistingRow>;
    ExistingRows ReadExistingRows();

    // Step 2 for one folder tree. Entries of `existing` that the scan sees are removed.
    void processPresetsFiles(const std::string& folder, bool synchronous, ExistingRows& existing);

    const PresetLibraryUpdateStats& GetStats() const { return mStats; }

private:
    bool StopRequested() const { return mFlags.IsStopRequested() || mClaimLost; }
    // In the background: until the message thread has taken the last refresh, or a stop.
    void WaitForRefreshTaken(bool synchronous);
    // Offers a copy of the library to the browser's view (in the background), then raises the
    // refresh flag.
    void RequestRefresh();
    // In the background: reads a copy of the library and offers it to the browser's view, with
    // the results of the browser's named search on it.
    void OfferView();
    // Everything of Run inside the claim's guard.
    void RunSteps(bool synchronous, bool skipOtherFolders,
                  const std::vector<std::string>& instrumentKeys);
    // Writes a deferred claim before a change; false (and the update stops) when it was lost.
    bool ClaimBeforeWriting();
    // Runs `step`, which may write; true when it changed rows (see above).
    template <typename Step>
    bool WriteOnceClaimed(const Step& step);

    PresetBrowserModel& mModel;
    PresetRows& mRows;
    IPresetFileAccess& mFiles;
    PresetLibraryUpdateFlags& mFlags;
    int mProductInstrument;
    IPlaylistFileSync* mPlaylists;
    PresetLibraryUpdateStats mStats;
    bool mClaimLost = false;
    bool mSynchronous = false;
    bool mRefreshRequested = false;  // by this run
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
