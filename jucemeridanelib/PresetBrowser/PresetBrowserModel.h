#pragma once
// PresetBrowserModel: the owner of the preset library connection, the keeper of its schema and
// of the Status rows through which plug-in instances (in this process or others) agree on who
// brings the library up to date, and the browser's state: its results, the current preset and
// the hardware browse cursor, and the instruments it serves. The browser controller owns one
// model.
//
// Start-up (constructor): the connection opens the file in WAL mode and checks its header and
// schema (Database, OpeningCheck::kDeferred unless the options say otherwise: the checks that
// read the whole file are left to CheckLibrary, which the browser's update runs off the message
// thread before its first change); then the schema is brought up to date in one transaction,
// keeping every row:
//   - user_version 0 (a new or unstamped file) up to 8: an existing table gets the columns it
//     lacks (with their defaults); a table that lacks a key or unique column, or has a
//     mandatory column of its own, is renamed aside as "<table>_v<version>" and created anew,
//     and every row that fits the new table is copied into it with its key (the old table
//     keeps all of them, with any columns the library does not know);
//   - every table is created with "CREATE TABLE IF NOT EXISTS", so a partial file is completed,
//     and the search indexes (GetLibraryIndexes) are created where missing;
//   - a version below 8 is stamped 8; a newer version is left as it is (its tables only get
//     the missing ones created) while our statements can use its tables; one whose tables lack
//     our columns or have mandatory columns of their own is moved aside and built again, as a
//     damaged file is (Database::ReCreateDatabase; the preset files are never touched).
// "Creating table <name> : success" is logged for each table (category "database", debug;
// "fail (<code>)" at error level).
//
// The update claim ("DBUpdate"). TryClaimUpdate is a test-and-set inside one write transaction
// (framed by FULL checkpoints): when the row is missing, "0", or older than 120 seconds, it
// becomes "1" with the current time and this model holds the claim; otherwise nothing is
// written, so instances that decline never prolong somebody else's claim, and a claim whose
// owner died is free 120 seconds after its last refresh.
// An instance that starts asks with ClaimWrite::kOnFirstChange: the row is only read, and when
// it is free the claim is granted without being written. The update then writes it with
// ConfirmUpdateClaim (the same test-and-set) just before its first change, inside the
// transaction of that change when there is one, so that nothing is written to a library that
// is already up to date. Two instances that start together may both scan; the first change
// claims, and the other instance's ConfirmUpdateClaim fails, after which its update stops. The holder refreshes the claim's time
// with RefreshUpdateClaim (IncrementUpdateCounter does it too) and releases it with
// MarkUpdateFinished; UpdateClaimGuard releases it on every way out of an update, exceptions
// included. The time written by the holder is its token: refreshing and releasing touch the
// row only while it still carries that time, so an updater whose stale claim was taken over
// never releases its successor's.
//
// "UpdateCounter" only grows (each change of an update adds one; it never returns to 0), so an
// instance that polls it sees every change as a different text.
//
// Threads: the message thread and the update task may call the database operations here at
// the same time; the connection serialises statements and transactions (Database), the claim
// token is atomic. The browser state (results, current preset, cursor, instrument keys) is the
// message thread's; the update task reads only the instrument keys and names, which are set
// before it starts. CheckLibrary may run on either.

#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibrarySchema.h"
#include "jucemeridanelib/PresetBrowser/Database/SqliteLibrary.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryTypes.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryView.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

struct PresetBrowserModelOptions
{
    int mBusyTimeoutMs = 1000;
    // Where SQLite is looked for; the default places for the database path when not set.
    std::optional<SqliteLibrarySearch> mSqliteSearch;
    // Whole seconds since 1970-01-01 for every timestamp the model writes and compares; the
    // system clock when not set.
    std::function<std::int64_t()> mClock;
    // kComplete for an owner that never calls CheckLibrary.
    Database::OpeningCheck mOpeningCheck = Database::OpeningCheck::kDeferred;
};

struct UpdateClaimResult
{
    int mResult = kSqliteOk;  // of the status read and write; not 0 means "declined"
    bool mClaimed = false;
    std::string mPreviousValue;
    std::uint64_t mPreviousTimestamp = 0;
};

class PresetBrowserModel
{
public:
    // Opens the library at `databasePath` and brings its schema up to date. A DatabaseError
    // (the file cannot be opened or created) leaves the constructor.
    explicit PresetBrowserModel(const std::string& databasePath,
                                PresetBrowserModelOptions options = {});
    ~PresetBrowserModel();
    PresetBrowserModel(const PresetBrowserModel&) = delete;
    PresetBrowserModel& operator=(const PresetBrowserModel&) = delete;

    Database& GetDatabase() { return mDatabase; }
    bool IsDatabaseOpen() const { return mDatabase.IsOpen(); }
    const std::string& GetDatabasePath() const { return mDatabasePath; }
    // The folder of the database file (the presets root), without a trailing separator.
    std::string GetDatabaseFolder() const;

    // Creates the tables that are missing, in one transaction.
    void CreateTables();
    // The checks the opening deferred (Database::RunDeferredCheck) and, when they find the
    // library damaged, the consequence an opening draws: the file moved aside and a new one
    // made (Database::ReCreateDatabase, with its refusals), which gets the schema, the rows of
    // the instruments served and then `seed` (the owner's fixed rows) before any other thread's
    // statement reaches it. True when the library was built again. Any thread; runs the checks
    // once per opening.
    bool CheckLibrary(const std::function<void()>& seed = {});

    // The row `name` of Status: its value ("" when there is none) and its time (0 when there
    // is none or it is not a number). Returns the statement's result.
    int GetStatus(const std::string& name, std::string& value, std::uint64_t& timestamp);
    // Writes the row with the current time. Returns the statement's result.
    int SetStatus(const std::string& name, const std::string& value);
    // Reads the row and writes `value` in its place in one transaction, framed by checkpoints
    // (FULL or PASSIVE); `value` and `timestamp` then hold what was there. On a failed read
    // nothing is written and `value` keeps the new value.
    int ExchangeStatus(const std::string& name, std::string& value, std::uint64_t& timestamp,
                       bool fullCheckpoint);

    // When a granted claim is written (see above).
    enum class ClaimWrite
    {
        kNow,
        kOnFirstChange,
    };

    // The update claim (see above). A model that already holds it refreshes it and reports
    // it claimed.
    UpdateClaimResult TryClaimUpdate(ClaimWrite write = ClaimWrite::kNow);
    // A claim is written in the Status row and this model's.
    bool HoldsUpdateClaim() const { return mClaimToken.load() >= 0; }
    // A claim granted with kOnFirstChange and not written yet.
    bool HasDeferredUpdateClaim() const { return mClaimDeferred.load(); }
    // Writes a deferred claim (the test-and-set of TryClaimUpdate; its checkpoints only outside
    // a transaction). True when nothing was deferred or the claim is now held; false when
    // another instance claimed meanwhile or the claim could not be written: the caller then
    // writes nothing (and rolls back its transaction).
    bool ConfirmUpdateClaim();
    // Moves the held claim's time to now. False when no claim is held, or when it was lost
    // (taken over as stale by another instance, which this model then no longer holds). A
    // deferred claim has nothing to refresh: true.
    bool RefreshUpdateClaim();
    // Adds one to "UpdateCounter" (a missing or unreadable counter becomes 1), refreshes a held
    // claim, then a PASSIVE checkpoint.
    void IncrementUpdateCounter();
    // Releases the held claim ("DBUpdate" back to "0") and makes a PASSIVE checkpoint. Nothing
    // is written when this model holds no claim; a deferred one is dropped.
    void MarkUpdateFinished();

    // Deletes the rows of `table` whose key no row of `from` names in `column`, except rows
    // named in `keepNames`. Table and column names must be library names; anything else is
    // refused (logged).
    void CleanOrphans(const std::string& table, const std::string& column, const std::string& from,
                      const std::vector<std::string>& keepNames = {});
    // Packs (except "User"), types and sound designers that no preset uses, and
    // characteristics that no preset carries except the fixed ones (below).
    // `ownTransaction`: in a transaction of its own.
    void CleanAllOrphans(bool ownTransaction);
    // The characteristics every library offers (the browser writes them at every start): the
    // orphan clean-up keeps them, or every update would delete what the next start writes
    // again. Set before an update starts.
    void SetFixedCharacteristics(std::vector<std::string> names)
    {
        mFixedCharacteristics = std::move(names);
    }

    // The model's clock, whole seconds since 1970-01-01.
    std::int64_t Now() const;

    // Copies of the library read by the update's task for the browser's view (any thread).
    PresetLibraryViewHandOver& GetViewHandOver() { return mViewHandOver; }

    // ---- Instruments served.
    // Stores the multi-instrument name; adds the Instruments rows of the names that the
    // instrument table knows (with a major version), and makes the instrument keys the keys
    // of those names in Instruments. "Adding Instruments : " ... "success" on standard output.
    void AddInstruments(const std::vector<std::string>& instrumentNames,
                        const std::string& multiInstrumentName);
    // Instruments.key_id of the instruments served, as decimal texts.
    const std::vector<std::string>& GetInstrumentKeys() const { return mInstrumentKeys; }
    const std::string& GetMultiInstrumentName() const { return mMultiInstrumentName; }

    // ---- Browser state (message thread).
    std::vector<PresetResultEntry>& GetResults() { return mResults; }
    const std::vector<PresetResultEntry>& GetResults() const { return mResults; }
    const PresetDataId& GetCurrentPreset() const { return mCurrentPreset; }
    const std::string& GetCurrentPresetPath() const { return mCurrentPresetPath; }
    int GetCurrentIndex() const { return mCurrentIndex; }
    int GetBrowseCursor() const { return mBrowseCursor; }
    // Makes the preset current; `index` is its place in the results (-1: not among them).
    // The browse cursor goes.
    void SetCurrentPreset(const PresetDataId& id, const std::string& path, int index);
    void ResetCurrentPreset();
    void SetCurrentIndex(int index) { mCurrentIndex = index; }
    // Moves the browse cursor to result `index` and returns that preset's name ("" and no
    // cursor for an index outside the results).
    std::string SetBrowseCursor(int index);
    void ClearBrowseCursor() { mBrowseCursor = -1; }
    // The result under the browse cursor becomes current when it has an instrument and a
    // file; the cursor goes in every case. Returns the former cursor (-1 when there was none).
    int TakeBrowsedPreset();

    // A column of a table as the file has it (read while bringing an older file up to date).
    struct ExistingColumn;

private:
    // How a table of the file fits the library's statements.
    struct TableFit
    {
        bool mExists = true;
        bool mCompatible = true;                     // keys and mandatory columns as ours
        std::vector<const LibraryColumn*> mMissing;  // columns an ALTER TABLE can add
    };

    void BringSchemaUpToDate();
    // Adds the Instruments rows of the served names that the instrument table knows (with a
    // major version); returns every served name that is not empty.
    SqlParams WriteInstrumentRows();
    TableFit CheckTable(const LibraryTable& table, std::vector<ExistingColumn>& existing);
    // True when every library table of a newer file has all our columns and no mandatory
    // column of its own: our statements work on it as it is.
    bool NewerLayoutFits();
    void MigrateTable(const LibraryTable& table, int version);
    void KeepAsideAndCopy(const LibraryTable& table, int version,
                          const std::vector<ExistingColumn>& existing);
    int WriteStatus(const std::string& name, const std::string& value, std::int64_t time);
    // The test-and-set of the claim, framed by FULL checkpoints when `checkpoints`.
    UpdateClaimResult WriteClaim(bool checkpoints);

    Database mDatabase;
    std::string mDatabasePath;
    std::function<std::int64_t()> mClock;
    std::atomic<std::int64_t> mClaimToken{-1};  // time of the held claim's last write; -1: none
    std::atomic<bool> mClaimDeferred{false};

    PresetLibraryViewHandOver mViewHandOver;
    std::vector<std::string> mInstrumentKeys;
    std::vector<std::string> mInstrumentNames;
    std::vector<std::string> mFixedCharacteristics;
    std::string mMultiInstrumentName;
    std::vector<PresetResultEntry> mResults;
    PresetDataId mCurrentPreset;
    std::string mCurrentPresetPath;
    int mCurrentIndex = -1;
    int mBrowseCursor = -1;
};

// Releases the model's update claim when it goes, on every way out of the update.
class UpdateClaimGuard
{
public:
    explicit UpdateClaimGuard(PresetBrowserModel& model) : mModel(model) {}
    ~UpdateClaimGuard() { mModel.MarkUpdateFinished(); }
    // Releases the claim before the guard goes (the guard then writes nothing more).
    void Release() { mModel.MarkUpdateFinished(); }
    UpdateClaimGuard(const UpdateClaimGuard&) = delete;
    UpdateClaimGuard& operator=(const UpdateClaimGuard&) = delete;

private:
    PresetBrowserModel& mModel;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
