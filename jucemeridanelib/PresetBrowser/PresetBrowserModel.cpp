/*
 * Opens the preset library, brings its tables to the layout the code expects and keeps the status
 * rows through which plug-in instances agree on who updates it. The constructor runs the schema
 * work, so the other methods find the tables in place. An update is claimed with TryClaimUpdate,
 * written at once or later by ConfirmUpdateClaim, renewed by RefreshUpdateClaim and released by
 * MarkUpdateFinished, which the destructor calls too. The claim's timestamp serves as its owner's
 * token. The rest removes unreferenced rows, registers instruments and tracks the current and the
 * browsed preset.
 */
#include "jucemeridanelib/PresetBrowser/PresetBrowserModel.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"

#include <cstdlib>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

// The default clock when the options bring none. The division drops the fraction, so 25000000
// ticks give 2.
std::int64_t SystemSeconds()
{
    return GetSystemTimeTicks() / 10000000;
}

// Accepts a text that is a number to its last character: "1200" gives 1200, while "1200x", an
// empty text and NULL give 0.
std::uint64_t ParseTimestamp(const char* text)
{
    if (text == nullptr)
        return 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return (end == text || *end != '\0') ? 0 : value;
}

// Points at the output variables of GetStatus, so that one context pointer can carry both; it must
// not outlive that call.
struct StatusRow
{
    std::string* mValue;
    std::uint64_t* mTimestamp;
};

int ReadStatusRow(void* context, int columnCount, char** values, char**)
{
    if (columnCount != 2)
        return 0;
    auto& row = *static_cast<StatusRow*>(context);
    *row.mValue = values[0] != nullptr ? values[0] : "";
    // A time that is no number reads as 0: such a claim is stale, never a lock for ever.
    *row.mTimestamp = ParseTimestamp(values[1]);
    return 0;
}

}  // namespace

// One column as the database reports it, to be compared with the library's own column list. It is
// defined ahead of ReadTableInfo because that callback creates objects of it.
struct PresetBrowserModel::ExistingColumn
{
    std::string mName;
    bool mPrimaryKey = false;
    bool mMandatoryWithoutDefault = false;
};

namespace {

int ReadTableInfo(void* context, int columnCount, char** values, char** names)
{
    PresetBrowserModel::ExistingColumn column;
    for (int i = 0; i < columnCount; ++i)
    {
        const std::string name = names[i] != nullptr ? names[i] : "";
        const char* value = values[i];
        if (name == "name" && value != nullptr)
            column.mName = value;
        else if (name == "pk")
            column.mPrimaryKey = value != nullptr && std::atoi(value) > 0;
        else if (name == "notnull")
            column.mMandatoryWithoutDefault = value != nullptr && std::atoi(value) != 0;
    }
    // A second pass, so that a default value cancels the NOT NULL mark whichever of the two fields
    // comes first in the row.
    for (int i = 0; i < columnCount; ++i)
        if (names[i] != nullptr && std::string(names[i]) == "dflt_value" && values[i] != nullptr)
            column.mMandatoryWithoutDefault = false;
    static_cast<std::vector<PresetBrowserModel::ExistingColumn>*>(context)->push_back(column);
    return 0;
}

}  // namespace

// The schema work runs in the body because it needs the open database, which is built in the
// initialiser list.
PresetBrowserModel::PresetBrowserModel(const std::string& databasePath,
                                       PresetBrowserModelOptions options)
    : mDatabase(databasePath, options.mBusyTimeoutMs,
                options.mSqliteSearch ? *options.mSqliteSearch
                                      : DefaultSqliteLibrarySearch(databasePath),
                options.mOpeningCheck),
      mDatabasePath(databasePath),
      mClock(options.mClock ? std::move(options.mClock)
                            : std::function<std::int64_t()>(SystemSeconds))
{
    BringSchemaUpToDate();
}

// Gives the claim back, so that another instance need not wait for it to expire. Without a claim
// this writes nothing.
PresetBrowserModel::~PresetBrowserModel()
{
    MarkUpdateFinished();
}

std::string PresetBrowserModel::GetDatabaseFolder() const
{
    return GetParentFolder(mDatabasePath);
}

std::int64_t PresetBrowserModel::Now() const
{
    return mClock();
}

// --- Schema ----------------------------------------------------------------------------------

void PresetBrowserModel::BringSchemaUpToDate()
{
    // Without a loaded SQLite library there is nothing to migrate.
    if (!mDatabase.IsLoaded())
        return;
    int version = mDatabase.GetUserVersion();
    // A newer library whose tables still fit is used as it is: it skips this block and the
    // migration, and keeps its higher version number.
    if (version > kSchemaVersion && !NewerLayoutFits())
    {
        // A newer version's library whose tables our statements cannot use: every insert
        // would fail and the browser would stay empty. The library is only an index of the
        // preset files, so it is moved aside like a damaged one and built again.
        Log()->Log(kLogDatabase, CLog::kWarning, "The preset library ", mDatabasePath,
                   " was written by a newer version (schema ", version,
                   ") in a layout this version cannot use; it is moved aside and built again");
        if (mDatabase.ReCreateDatabase())
            version = mDatabase.GetUserVersion();
    }
    // One transaction covers the migration, the new tables and the version number, so the number
    // is not raised without the layout it stands for.
    DatabaseTransaction transaction = mDatabase.BeginTransaction();
    // Runs for an equal version too, which adds a column that is missing although the number is
    // current. After a failed rebuild the version is still the newer one, and the tables are left
    // alone.
    if (version <= kSchemaVersion)
        for (const LibraryTable& table : GetLibraryTables())
            MigrateTable(table, version);
    CreateTables();
    if (version < kSchemaVersion)
        mDatabase.SetUserVersion(kSchemaVersion);
    transaction.Commit();
}

// When the deferred check calls for it, the database is made again and refilled by the callback.
// The order matters: the tables must exist before instrument rows can go in, and the caller's seed
// runs last so that it can rely on both. The instrument names are those remembered from
// AddInstruments.
bool PresetBrowserModel::CheckLibrary(const std::function<void()>& seed)
{
    if (!mDatabase.RunDeferredCheck())
        return false;
    return mDatabase.ReCreateDatabase([&] {
        BringSchemaUpToDate();
        WriteInstrumentRows();
        if (seed)
            seed();
    });
}

// Compares a table with the library's definition and sorts it into one of these outcomes: absent,
// usable, usable once the columns in mMissing are added, or incompatible. It changes nothing; the
// callers decide what follows. The pointers in mMissing refer to the table's own column list and
// stay valid as long as that does.
PresetBrowserModel::TableFit PresetBrowserModel::CheckTable(const LibraryTable& table,
                                                            std::vector<ExistingColumn>& existing)
{
    TableFit fit;
    // The table name comes from the library's own list, so it may stand in the text.
    if (mDatabase.execute(std::string("PRAGMA table_info(`") + table.mName + "`)", ReadTableInfo,
                          &existing) != kSqliteOk ||
        existing.empty())
    {
        fit.mExists = false;  // no such table: it is created
        return fit;
    }
    for (const LibraryColumn& column : table.mColumns)
    {
        const ExistingColumn* found = nullptr;
        for (const ExistingColumn& candidate : existing)
            if (candidate.mName == column.mName)
                found = &candidate;
        if (found == nullptr)
        {
            // A column with an add definition can be supplied by ALTER TABLE. One without it
            // cannot, so its absence makes the whole table incompatible.
            if (column.mAddDefinition != nullptr)
                fit.mMissing.push_back(&column);
            else
                fit.mCompatible = false;
        }
        else if (found->mPrimaryKey != column.mPrimaryKey)
            fit.mCompatible = false;
    }
    // Looks the other way, for columns the library does not know. One that is NOT NULL without a
    // default would reject inserts that do not name it.
    for (const ExistingColumn& column : existing)
        if (column.mMandatoryWithoutDefault && !column.mPrimaryKey &&
            !IsLibraryColumn(table.mName, column.mName))
            fit.mCompatible = false;  // our inserts would fail on it
    return fit;
}

// Stricter than the migration: a missing column counts as a misfit, because newer libraries do not
// go through MigrateTable and would never get it. A table that is absent altogether is fine, since
// CreateTables follows.
bool PresetBrowserModel::NewerLayoutFits()
{
    for (const LibraryTable& table : GetLibraryTables())
    {
        std::vector<ExistingColumn> existing;
        const TableFit fit = CheckTable(table, existing);
        if (fit.mExists && (!fit.mCompatible || !fit.mMissing.empty()))
            return false;
    }
    return true;
}

// Chooses the mildest change that works. An absent table is left to CreateTables, an incompatible
// one is renamed and copied, and otherwise the missing columns are added in place, which keeps the
// rows where they are. A column that cannot be added is logged and the next one is still tried.
void PresetBrowserModel::MigrateTable(const LibraryTable& table, int version)
{
    std::vector<ExistingColumn> existing;
    const TableFit fit = CheckTable(table, existing);
    if (!fit.mExists)
        return;
    if (!fit.mCompatible)
    {
        KeepAsideAndCopy(table, version, existing);
        return;
    }
    const std::string quoted = std::string("`") + table.mName + "`";
    for (const LibraryColumn* column : fit.mMissing)
    {
        const int result =
            mDatabase.execute("ALTER TABLE " + quoted + " ADD COLUMN " + column->mAddDefinition);
        Log()->Log(kLogDatabase, result == kSqliteOk ? CLog::kNotice : CLog::kError, "Column ",
                   column->mName, result == kSqliteOk ? " added to " : " could not be added to ",
                   table.mName);
    }
}

void PresetBrowserModel::KeepAsideAndCopy(const LibraryTable& table, int version,
                                          const std::vector<ExistingColumn>& existing)
{
    std::string aside = std::string(table.mName) + "_v" + std::to_string(version);
    // Looks for a free name, so that an earlier kept table is not overwritten. For the table Packs
    // at version 3 it tries Packs_v3, then Packs_v3_2, then Packs_v3_3.
    for (int n = 2;; ++n)
    {
        std::string count;
        mDatabase.ExecuteForValue(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", {aside},
            count);
        if (count == "0")
            break;
        aside = std::string(table.mName) + "_v" + std::to_string(version) + "_" + std::to_string(n);
    }
    // Legacy renaming leaves the other tables' references on the library's table name.
    mDatabase.execute("PRAGMA legacy_alter_table = ON");
    const int renamed = mDatabase.execute(std::string("ALTER TABLE `") + table.mName +
                                          "` RENAME TO `" + aside + "`");
    // Switched back whether or not the renaming worked, as the setting belongs to the connection
    // and would affect later statements.
    mDatabase.execute("PRAGMA legacy_alter_table = OFF");
    if (renamed != kSqliteOk)
    {
        Log()->Log(kLogDatabase, CLog::kError, "Table ", table.mName,
                   " of an older layout could not be renamed to ", aside);
        return;
    }

    // The new table takes every row that fits it, keys included, so references stay valid;
    // the old table keeps them all, with the columns the library no longer knows.
    std::string columns;
    // Collects the columns present in both layouts. The same list names the target and the source
    // columns, so values land in the right place even if the two tables order them differently.
    for (const LibraryColumn& column : table.mColumns)
        for (const ExistingColumn& old : existing)
            if (old.mName == column.mName)
                columns += (columns.empty() ? "`" : ", `") + old.mName + "`";
    mDatabase.execute(table.mCreateStatement);
    int copied = 0;
    // OR IGNORE skips a row that breaks a constraint of the new table instead of ending the copy.
    // Without a common column there is nothing to copy, and the new table starts empty.
    if (!columns.empty())
        mDatabase.ExecuteForChanges(std::string("INSERT OR IGNORE INTO `") + table.mName + "` (" +
                                        columns + ") SELECT " + columns + " FROM `" + aside + "`",
                                    {}, copied);
    Log()->Log(kLogDatabase, CLog::kWarning, "Table ", table.mName, " of an older layout kept as ",
               aside, "; ", copied, " rows copied into the new table");
}

// A statement that fails is logged and the loop goes on, so one bad table does not keep the others
// from being created.
void PresetBrowserModel::CreateTables()
{
    DatabaseTransaction transaction = mDatabase.BeginTransaction();
    for (const LibraryTable& table : GetLibraryTables())
    {
        const int result = mDatabase.execute(table.mCreateStatement);
        if (result == kSqliteOk)
            Log()->Log(kLogDatabase, CLog::kDebug, "Creating table ", table.mName, " : success");
        else
            Log()->Log(kLogDatabase, CLog::kError, "Creating table ", table.mName, " : fail (",
                       result, ")");
    }
    for (const char* index : GetLibraryIndexes())
        mDatabase.execute(index);  // a failure is logged; searches only run slower without it
    transaction.Commit();
}

// --- Status ----------------------------------------------------------------------------------

int PresetBrowserModel::GetStatus(const std::string& name, std::string& value,
                                  std::uint64_t& timestamp)
{
    // Cleared first, so a name without a row gives an empty value and time 0 together with a
    // successful result. Callers see a missing status by its content, not by the result code.
    value.clear();
    timestamp = 0;
    StatusRow row{&value, &timestamp};
    return mDatabase.execute("SELECT value,timestamp FROM Status WHERE name = ?1", {name},
                             ReadStatusRow, &row);
}

int PresetBrowserModel::SetStatus(const std::string& name, const std::string& value)
{
    return WriteStatus(name, value, Now());
}

// Takes the time as an argument because WriteClaim must store exactly the number it keeps as its
// token. SetStatus passes the current time instead.
int PresetBrowserModel::WriteStatus(const std::string& name, const std::string& value,
                                    std::int64_t time)
{
    return mDatabase.execute(
        "INSERT OR REPLACE INTO Status (name, value, timestamp) VALUES (?1, ?2, ?3)",
        {name, value, std::to_string(time)});
}

// Swaps a status value: `value` brings the new text in and carries the former one out, with its
// time in `timestamp`. On failure `value` still holds the caller's text. Reading and writing share
// a transaction, so the returned value is the one that was replaced.
int PresetBrowserModel::ExchangeStatus(const std::string& name, std::string& value,
                                       std::uint64_t& timestamp, bool fullCheckpoint)
{
    mDatabase.Checkpoint(fullCheckpoint);
    int result = kSqliteOk;
    {
        DatabaseTransaction transaction = mDatabase.BeginTransaction();
        std::string previous;
        result = GetStatus(name, previous, timestamp);
        if (result != kSqliteOk)
            return result;  // nothing written; the transaction rolls back
        result = SetStatus(name, value);
        if (result == kSqliteOk)
            result = transaction.Commit();
        if (result != kSqliteOk)
            return result;
        value = previous;
    }
    // Placed after the inner block so that the transaction is over: SQLite does not checkpoint
    // while the same connection has a write transaction open.
    mDatabase.Checkpoint(fullCheckpoint);
    return result;
}

// --- Update claim ----------------------------------------------------------------------------

UpdateClaimResult PresetBrowserModel::TryClaimUpdate(ClaimWrite write)
{
    UpdateClaimResult claim;
    if (!mDatabase.IsLoaded())
    {
        claim.mResult = Database::kNotLoaded;
        return claim;
    }
    // If the renewal fails, the method goes on as if no claim were held and tries to get a new
    // one.
    if (HoldsUpdateClaim())
    {
        claim.mClaimed = RefreshUpdateClaim();
        if (claim.mClaimed)
            return claim;
    }
    if (write == ClaimWrite::kNow)
        return WriteClaim(true);

    claim.mResult = GetStatus(kStatusDBUpdate, claim.mPreviousValue, claim.mPreviousTimestamp);
    if (claim.mResult != kSqliteOk)
        return claim;
    const std::int64_t now = Now();
    if (IsUpdateClaimLive(claim.mPreviousValue, claim.mPreviousTimestamp, now))
    {
        Log()->Log(kLogDatabase, CLog::kInfo, "Library update left to the instance that ",
                   "claimed it ", now - static_cast<std::int64_t>(claim.mPreviousTimestamp),
                   " s ago");
        return claim;
    }
    // Nothing is in the database yet, so two instances can both reach this point. WriteClaim reads
    // the status again inside its transaction and settles which one gets the claim.
    claim.mClaimed = true;
    mClaimDeferred.store(true);
    return claim;
}

bool PresetBrowserModel::ConfirmUpdateClaim()
{
    // The exchange lets a single caller write the deferred claim, even if two threads arrive
    // together. True with nothing deferred means there was nothing left to write, not that a claim
    // is held.
    if (!mClaimDeferred.exchange(false))
        return true;
    // Checkpoints are left out when the caller already has a transaction open on this connection.
    const UpdateClaimResult claim = WriteClaim(!mDatabase.IsInTransaction());
    return claim.mResult == kSqliteOk && claim.mClaimed;
}

// Reads the status and writes the claim in one transaction, so the decision rests on the row it
// replaces. The former value and time are handed back in the result.
UpdateClaimResult PresetBrowserModel::WriteClaim(bool checkpoints)
{
    UpdateClaimResult claim;
    if (checkpoints)
        mDatabase.Checkpoint(true);
    {
        DatabaseTransaction transaction = mDatabase.BeginTransaction();
        // Without a transaction the read and the write would not be joined, so no claim is
        // attempted and the reason is passed on.
        if (!transaction.IsActive())
        {
            claim.mResult = transaction.GetBeginResult();
            return claim;
        }
        claim.mResult = GetStatus(kStatusDBUpdate, claim.mPreviousValue, claim.mPreviousTimestamp);
        if (claim.mResult != kSqliteOk)
            return claim;
        const std::int64_t now = Now();
        if (IsUpdateClaimLive(claim.mPreviousValue, claim.mPreviousTimestamp, now))
        {
            transaction.Commit();
            Log()->Log(kLogDatabase, CLog::kInfo, "Library update left to the instance that ",
                       "claimed it ", now - static_cast<std::int64_t>(claim.mPreviousTimestamp),
                       " s ago");
            return claim;
        }
        claim.mResult = WriteStatus(kStatusDBUpdate, "1", now);
        if (claim.mResult == kSqliteOk)
            claim.mResult = transaction.Commit();
        if (claim.mResult != kSqliteOk)
            return claim;
        claim.mClaimed = true;
        // Stored after the commit, so a token is not kept for a claim that never reached the
        // database. The same number stands in the row's timestamp and later proves that the row is
        // still ours.
        mClaimToken.store(now);
    }
    if (checkpoints)
        mDatabase.Checkpoint(true);
    return claim;
}

// Moves the claim's time forward if the row still has our token. Claimed at 1000 and renewed at
// 1030, the update looks for timestamp 1000 and sets row and token to 1030. Had another instance
// claimed at 2000 meanwhile, no row would match, and the token would become -1.
bool PresetBrowserModel::RefreshUpdateClaim()
{
    std::int64_t token = mClaimToken.load();
    // No written claim. A deferred one counts as held, although there is no row to renew yet.
    if (token < 0)
        return mClaimDeferred.load();
    const std::int64_t now = Now();
    int changed = 0;
    const int result = mDatabase.ExecuteForChanges(
        "UPDATE Status SET timestamp = ?1 WHERE name = ?2 AND value = '1' AND timestamp = ?3",
        {std::to_string(now), kStatusDBUpdate, std::to_string(token)}, changed);
    if (result != kSqliteOk)
        return false;  // unknown: the claim is still ours as far as we can tell
    if (changed == 0)
    {
        // Exchanged only if the token is still the one read above, so a value stored by another
        // thread in the meantime is not overwritten.
        mClaimToken.compare_exchange_strong(token, -1);
        Log()->Log(kLogDatabase, CLog::kWarning,
                   "The library update claim was taken over by another instance");
        return false;
    }
    mClaimToken.compare_exchange_strong(token, now);
    return true;
}

// Counts in SQL, so the reading and the raising of the number are one statement. A missing row
// starts at 1, "7" becomes "8", and a text such as "abc" or a negative number counts as 0 and
// becomes "1". A claim that is held is renewed along the way.
void PresetBrowserModel::IncrementUpdateCounter()
{
    mDatabase.execute(
        "INSERT INTO Status (name, value, timestamp) VALUES (?1, '1', ?2) ON CONFLICT(name) DO "
        "UPDATE SET value = CAST(MAX(CAST(value AS INTEGER), 0) + 1 AS TEXT), timestamp = ?2",
        {kStatusUpdateCounter, std::to_string(Now())});
    RefreshUpdateClaim();
    mDatabase.Checkpoint(false);
}

// Can be called repeatedly: the exchange takes the token out, so a second call, such as the
// destructor's, returns early. A deferred claim is simply dropped, as it was never written. The
// row is set to "0" only if it still has our timestamp, which leaves another instance's claim
// untouched.
void PresetBrowserModel::MarkUpdateFinished()
{
    mClaimDeferred.store(false);
    const std::int64_t token = mClaimToken.exchange(-1);
    if (token < 0)
        return;
    int changed = 0;
    const int result = mDatabase.ExecuteForChanges(
        "UPDATE Status SET value = '0', timestamp = ?1 WHERE name = ?2 AND value = '1' AND "
        "timestamp = ?3",
        {std::to_string(Now()), kStatusDBUpdate, std::to_string(token)}, changed);
    if (result != kSqliteOk)
        Log()->Log(kLogDatabase, CLog::kError, "The library update claim could not be released; ",
                   "it expires after ", kUpdateLockSeconds, " s");
    else if (changed == 0)
        Log()->Log(kLogDatabase, CLog::kWarning,
                   "The library update claim had been taken over; left to its new owner");
    mDatabase.Checkpoint(false);
}

// --- Orphans ---------------------------------------------------------------------------------

void PresetBrowserModel::CleanOrphans(const std::string& table, const std::string& column,
                                      const std::string& from,
                                      const std::vector<std::string>& keepNames)
{
    // Table and column names cannot be bound as parameters and are put into the text, so they must
    // first be found in the library's own lists. The names to keep are bound.
    if (!IsLibraryColumn(table, "key_id") || !IsLibraryColumn(from, column) ||
        (!keepNames.empty() && !IsLibraryColumn(table, "name")))
    {
        Log()->Log(kLogDatabase, CLog::kError, "CleanOrphans refused for table '", table,
                   "', column '", column, "' of '", from, "'");
        return;
    }
    // The IS NOT NULL condition is essential: with a NULL in the list, NOT IN is never true in
    // SQL, and no row would be deleted.
    std::string sql = "DELETE FROM `" + table + "` WHERE key_id NOT IN (SELECT DISTINCT `" +
                      column + "` FROM `" + from + "` WHERE `" + column + "` IS NOT NULL)";
    SqlParams params(keepNames.begin(), keepNames.end());
    if (!keepNames.empty())
        sql += " AND name NOT IN (" + SqlPlaceholders(keepNames.size()) + ")";
    mDatabase.execute(sql, params);
}

// Pass false when a transaction is already open around the call; the deletions then stand or fall
// with it. The user pack and the fixed characteristics stay even when no preset refers to them.
void PresetBrowserModel::CleanAllOrphans(bool ownTransaction)
{
    std::optional<DatabaseTransaction> transaction;
    if (ownTransaction)
        transaction.emplace(mDatabase.BeginTransaction());
    CleanOrphans("Packs", "pack", "Preset_Id", {kUserPackName});
    CleanOrphans("Types", "type", "Preset_Id");
    CleanOrphans("Sound_Designers", "sound_designer", "Preset_Id");
    CleanOrphans("Characteristics", "characteristic_key", "Preset_Characteristics",
                 mFixedCharacteristics);
    if (transaction)
        transaction->Commit();
}

// --- Instruments and browser state ------------------------------------------------------------

void PresetBrowserModel::AddInstruments(const std::vector<std::string>& instrumentNames,
                                        const std::string& multiInstrumentName)
{
    mInstrumentKeys.clear();
    mMultiInstrumentName = multiInstrumentName;
    mInstrumentNames = instrumentNames;
    if (instrumentNames.empty())
        return;
    const SqlParams names = WriteInstrumentRows();
    Log()->Log(kLogDatabase, CLog::kDebug, "Adding Instruments : success");
    // With nothing but empty names there is no key to look for.
    if (names.empty())
        return;
    std::string placeholders;
    // Builds one placeholder per name, so three names give "?, ?, ?".
    for (std::size_t i = 0; i < names.size(); ++i)
        placeholders += i == 0 ? "?" : ", ?";
    mDatabase.ExecuteForList("SELECT key_id FROM Instruments WHERE name IN (" + placeholders +
                                 ") ORDER BY key_id",
                             names, mInstrumentKeys);
}

// Returns the non-empty names, including those without an entry in the instrument table, for which
// no row is written. The position in that table is used as key_id, so a rebuilt library gives an
// instrument the same key. OR IGNORE leaves an existing row as it is.
SqlParams PresetBrowserModel::WriteInstrumentRows()
{
    SqlParams names;
    for (const std::string& name : mInstrumentNames)
    {
        if (name.empty())
            continue;
        names.emplace_back(name);
        const uint32_t row = GetInstrumentIndexFromName(name);
        const int32_t version = GetInstrumentMajorVersion(row);
        if (row == kNoInstrument || version == 0)
            continue;
        mDatabase.execute(
            "INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (?, ?, ?)",
            {static_cast<int>(row), name, std::to_string(version)});
    }
    return names;
}

// Also drops the browse cursor, as a preset that has been set ends any browsing in progress.
void PresetBrowserModel::SetCurrentPreset(const PresetDataId& id, const std::string& path,
                                          int index)
{
    mCurrentPreset = id;
    mCurrentPresetPath = path;
    mCurrentIndex = index;
    mBrowseCursor = -1;
}

void PresetBrowserModel::ResetCurrentPreset()
{
    mCurrentPreset = PresetDataId();
    mCurrentPresetPath.clear();
    mCurrentIndex = -1;
    mBrowseCursor = -1;
}

// Moves the cursor without changing the current preset and returns the name to show. An index
// outside the results, or any index when they are empty, clears the cursor and gives an empty
// name.
std::string PresetBrowserModel::SetBrowseCursor(int index)
{
    if (index < 0 || index >= static_cast<int>(mResults.size()))
    {
        mBrowseCursor = -1;
        return {};
    }
    mBrowseCursor = index;
    return mResults[static_cast<std::size_t>(index)].id.name;
}

// Turns the browsed entry into the current preset and returns its index, or -1 without a usable
// cursor. The cursor is used up either way.
int PresetBrowserModel::TakeBrowsedPreset()
{
    const int cursor = mBrowseCursor;
    mBrowseCursor = -1;
    // Checked again, because the results may have become shorter since the cursor was set.
    if (cursor < 0 || cursor >= static_cast<int>(mResults.size()))
        return -1;
    const PresetResultEntry& entry = mResults[static_cast<std::size_t>(cursor)];
    // An entry without an instrument or a file does not become the current preset, yet its index
    // is still returned.
    if (entry.id.instrument != 0 && !entry.filePath.empty())
        SetCurrentPreset(entry.id, entry.filePath, cursor);
    return cursor;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
