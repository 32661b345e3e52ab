/*
 * Runs SQL text on one SQLite connection and looks after the file behind it: opening, integrity
 * checks, and replacing a corrupted file by a new one. Statements pass through RunLocked, where a
 * StatementRun prepares, binds and steps them in turn and hands rows to a callback; the ExecuteFor
 * methods pair that path with a reader that fills the caller's variable. The handle, the
 * transaction depth and the busy timeout are shared state under one recursive mutex, so methods
 * may call each other while holding it. A DatabaseTransaction keeps that mutex for its whole life,
 * which makes other threads wait until it is gone. Methods whose names end in Locked expect the
 * caller to hold the mutex.
 */
#include "jucemeridanelib/PresetBrowser/Database/Database.h"

#include "jucemeridanelib/PresetBrowser/Database/PresetLibrarySchema.h"
#include "jucemeridanelib/PresetBrowser/Database/SqliteLibrary.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

// Used both for the names of backups and for judging the age of an update claim. The divisor turns
// ticks into seconds, assuming ten million of them to the second.
std::int64_t NowSeconds()
{
    return GetSystemTimeTicks() / 10000000;
}

// Finalizes a prepared statement when the scope ends, whatever happened.
class PreparedStatement
{
public:
    PreparedStatement(const SqliteLibrary& library, sqlite3_stmt* statement)
        : mLibrary(library), mStatement(statement)
    {
    }
    ~PreparedStatement() { mLibrary.finalize(mStatement); }
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

private:
    const SqliteLibrary& mLibrary;
    sqlite3_stmt* mStatement;
};

// Indexes start at 1, as SQLite counts them. Text is passed with its length, so a zero byte inside
// it does not end it, and SQLITE_TRANSIENT makes SQLite take its own copy. A null value leaves the
// switch and is bound at the end.
int BindValue(const SqliteLibrary& library, sqlite3_stmt* statement, int index,
              const SqlValue& value)
{
    switch (value.GetKind())
    {
    case SqlValue::Kind::kInteger:
        return library.bind_int64(statement, index, value.GetInteger());
    case SqlValue::Kind::kReal:
        return library.bind_double(statement, index, value.GetReal());
    case SqlValue::Kind::kText:
        return library.bind_text(statement, index, value.GetText().c_str(),
                                 static_cast<int>(value.GetText().size()), SQLITE_TRANSIENT);
    case SqlValue::Kind::kNull:
        break;
    }
    return library.bind_null(statement, index);
}

// One run of a statement text: prepares, binds, steps and hands out the rows of its statements
// one after the other, retrying a busy statement on its own.
struct StatementRun
{
    // The library and the parameters are kept by reference, so both must outlive the run;
    // RunLocked creates it as a local for one call.
    StatementRun(const SqliteLibrary& library, sqlite3* handle, const SqlParams& params,
                 RowCallback callback, void* context)
        : mLibrary(library),
          mHandle(handle),
          mParams(params),
          mCallback(callback),
          mContext(context)
    {
    }

    const SqliteLibrary& mLibrary;
    sqlite3* mHandle;
    const SqlParams& mParams;
    RowCallback mCallback;
    void* mContext;
    std::string mMessage;
    // Set by the first pause of the whole run and not cleared between statements. RunLocked reads
    // it when a callback throws, to choose between SQLITE_BUSY and SQLITE_ERROR.
    bool mRetriedAfterBusy = false;
    // The pointers in both arrays belong to SQLite: a row's values are valid until the next step,
    // so a callback must copy what it wants to keep.
    std::vector<char*> mValues;
    std::vector<char*> mNames;
    const sqlite3_stmt* mNamesOf = nullptr;  // the statement mNames belong to

    // Runs the statement that starts at `cursor` and moves `cursor` past it.
    int RunNext(const char*& cursor, const char* end)
    {
        // One budget for the whole statement: retries used up while preparing are no longer
        // available to Step.
        int attempts = 0;
        sqlite3_stmt* statement = nullptr;
        const char* next = end;
        int result =
            mLibrary.prepare_v2(mHandle, cursor, static_cast<int>(end - cursor), &statement, &next);
        while (result == SQLITE_BUSY && attempts < Database::kBusyRetries)
        {
            Pause(attempts);
            result = mLibrary.prepare_v2(mHandle, cursor, static_cast<int>(end - cursor),
                                         &statement, &next);
        }
        // The cursor stays at the failed statement; the loop in RunLocked ends on the error code,
        // so it is not tried again.
        if (result != kSqliteOk)
            return Failed(result);
        cursor = next;
        if (statement == nullptr)
            return kSqliteOk;  // only blanks or a comment
        // From here each way out finalizes the statement, including an exception thrown by the row
        // callback.
        PreparedStatement owner(mLibrary, statement);
        result = Bind(statement);
        return result == kSqliteOk ? Step(statement, attempts) : result;
    }

    int Bind(sqlite3_stmt* statement)
    {
        // Each statement of a text binds from the first parameter again, so ?1 means the same
        // value in all of them. Surplus values are ignored: with three given, a statement that
        // uses ?1 alone takes the first and succeeds, while one that uses ?4 is refused before it
        // runs.
        const int wanted = mLibrary.bind_parameter_count(statement);
        if (wanted > static_cast<int>(mParams.size()))
        {
            // The message is written by hand because SQLite has not seen a failing call here and
            // errmsg would describe something else.
            mMessage = "the statement takes " + std::to_string(wanted) + " bound values, " +
                       std::to_string(mParams.size()) + " given";
            return SQLITE_RANGE;
        }
        for (int index = 1; index <= wanted; ++index)
        {
            const int result =
                BindValue(mLibrary, statement, index, mParams[static_cast<std::size_t>(index - 1)]);
            if (result != kSqliteOk)
                return Failed(result);
        }
        return kSqliteOk;
    }

    int Step(sqlite3_stmt* statement, int attempts)
    {
        mNamesOf = nullptr;  // a new statement may reuse a finalized one's address
        // Becomes true with the first row even when there is no callback, and from then on a busy
        // result ends the statement as a failure.
        bool delivered = false;
        for (;;)
        {
            const int result = mLibrary.step(statement);
            if (result == SQLITE_DONE)
                return kSqliteOk;
            if (result == SQLITE_ROW)
            {
                delivered = true;
                // A callback stops the query by returning anything but 0; the caller then sees
                // SQLITE_ABORT, and the remaining statements of the text are not run.
                if (mCallback != nullptr && Deliver(statement) != 0)
                {
                    mMessage = "query aborted";
                    return SQLITE_ABORT;
                }
                continue;
            }
            // Rows already handed out would come twice: such a statement is not repeated.
            if (result == SQLITE_BUSY && !delivered && attempts < Database::kBusyRetries)
            {
                // A reset takes the statement back to its start but keeps its bound values, so
                // Bind need not run again.
                mLibrary.reset(statement);
                Pause(attempts);
                continue;
            }
            return Failed(result);
        }
    }

    // Hands over one row in the form sqlite3_exec uses: each value as text, with SQL NULL as a
    // null pointer, so that an empty text and NULL remain distinct. The type is asked before the
    // text because reading a column as text may convert it, after which its type is no longer
    // reliable.
    int Deliver(sqlite3_stmt* statement)
    {
        // The names stay the same for every row of a statement: they are read with its first.
        if (mNamesOf != statement)
        {
            const int count = mLibrary.column_count(statement);
            mNames.assign(static_cast<std::size_t>(count), nullptr);
            for (int column = 0; column < count; ++column)
                mNames[static_cast<std::size_t>(column)] =
                    const_cast<char*>(mLibrary.column_name(statement, column));
            mValues.assign(static_cast<std::size_t>(count), nullptr);
            mNamesOf = statement;
        }
        const int count = static_cast<int>(mNames.size());
        for (int column = 0; column < count; ++column)
        {
            const auto at = static_cast<std::size_t>(column);
            mValues[at] = mLibrary.column_type(statement, column) != SQLITE_NULL
                              ? reinterpret_cast<char*>(const_cast<unsigned char*>(
                                    mLibrary.column_text(statement, column)))
                              : nullptr;
        }
        return mCallback(mContext, count, mValues.data(), mNames.data());
    }

    // Counts the attempt in the caller's variable, which is what ends the retry loops. The thread
    // sleeps with the database mutex held, so other users of this connection wait as well.
    void Pause(int& attempts)
    {
        ++attempts;
        mRetriedAfterBusy = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(Database::kBusyRetryPauseMs));
    }

    // Must directly follow the failing call, since errmsg describes the connection's latest one.
    // The text is copied because SQLite may overwrite it during the next call, such as the
    // finalize that follows.
    int Failed(int result)
    {
        const char* text = mLibrary.errmsg(mHandle);
        mMessage = text != nullptr ? text : "";
        return result;
    }
};

// Added to the database path, it names the small file that records which state of the database
// last passed the full integrity check.
constexpr const char* kCheckedSuffix = "-checked";

// Reads up to the first zero byte, line breaks included. A missing file gives an empty text, which
// IsCorruptedByChecks cannot take for a match because it compares non-empty identities only.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::string text;
    std::getline(file, text, '\0');
    return text;
}

// Written beside and renamed over, so that a reader never sees half a record.
void WriteWholeFile(const std::string& path, const std::string& text)
{
    const std::string partial = path + ".partial";
    {
        // The inner block closes the stream before the rename. When the write fails the function
        // returns early and the previous record stays in place.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush())
            return;
    }
    std::error_code ignored;
    std::filesystem::rename(partial, path, ignored);
    if (ignored)
        std::filesystem::remove(partial, ignored);
}

// The whole text must be a number: "120" gives 120, while "120s" and an empty text give 0.
std::uint64_t ParseTimestamp(const std::string& text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    return (end == text.c_str() || *end != '\0') ? 0 : value;
}

}  // namespace

// --- Database --------------------------------------------------------------------------------

Database::Database(const std::string& path, int busyTimeoutMs)
    : Database(path, busyTimeoutMs, DefaultSqliteLibrarySearch(path))
{
}

// Opens the file and then tests it, either with a quick read of the schema (deferred) or with the
// full checks. A deferred check stays pending unless the file has just been replaced, as a new
// file needs none; it also stays pending when the file was found unreadable but could not be
// replaced. Without the SQLite library the object stays unloaded and its calls do nothing or
// return kNotLoaded. A failed opening throws DatabaseError.
Database::Database(const std::string& path, int busyTimeoutMs, const SqliteLibrarySearch& search,
                   OpeningCheck check)
    : mPath(path), mBusyTimeoutMs(busyTimeoutMs)
{
    mSharedSQLite = SqliteLibrary::Load(search);
    if (!mSharedSQLite)
        return;
    mLoaded = true;
    openDatabase(path, busyTimeoutMs);
    const bool deferred = check == OpeningCheck::kDeferred;
    const bool corrupted = deferred ? IsUnreadableAtOpening() : IsCorruptedByChecks();
    const bool recreated = corrupted && ReCreateDatabase();
    mCheckDeferred.store(deferred && !recreated);
}

// Uses a library that is already loaded and runs no check of its own, which lets RunDeferredCheck
// open its second connection without starting another round of checks.
Database::Database(std::shared_ptr<const SqliteLibrary> sqlite, const std::string& path,
                   int busyTimeoutMs)
    : mSharedSQLite(std::move(sqlite)), mPath(path), mBusyTimeoutMs(busyTimeoutMs)
{
    mLoaded = mSharedSQLite != nullptr;
    openDatabase(path, busyTimeoutMs);
}

Database::~Database()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    CloseLocked();
}

// Does nothing when already closed. The handle is given up even if SQLite reports an error, which
// is only logged, so IsOpen is false afterwards in either case.
void Database::CloseLocked()
{
    if (mHandle == nullptr)
        return;
    const int result = mSharedSQLite->close(mHandle);
    if (result != kSqliteOk)
        Log()->Log(kLogDatabase, CLog::kError, "sqlite3_close failed with error code ", result,
                   " on ", mPath);
    mHandle = nullptr;
}

bool Database::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mHandle != nullptr;
}

std::string Database::GetFolder() const
{
    return GetParentFolder(mPath);
}

// Also serves to reopen: an open connection is closed first. On failure it throws DatabaseError
// and leaves the object without a handle, and later statements then return SQLITE_MISUSE.
void Database::openDatabase(const std::string& path, int busyTimeoutMs)
{
    if (!mLoaded)
        return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Log()->Log(kLogDatabase, CLog::kNotice, "openDatabase");
    CloseLocked();
    mPath = path;

    const std::string folder = GetParentFolder(path);
    if (!folder.empty())
    {
        // SQLite creates a missing file but not its folders. An error here is not reported by
        // itself, because the opening that follows would fail and say why.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
    }

    sqlite3* handle = nullptr;
    // The connection is only ever used under mMutex, so SQLite's own per-call locking of it
    // (the default, serialized mode) is left out: it cost a quarter of a large search.
    const int result =
        mSharedSQLite->open_v2(path.c_str(), &handle,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                               nullptr);
    if (result != kSqliteOk)
    {
        // SQLite usually returns a handle even when opening fails; it carries the message and must
        // still be closed. The message is copied first, since closing frees it. Without a handle
        // there was no memory to create one.
        const char* text = handle != nullptr ? mSharedSQLite->errmsg(handle) : nullptr;
        const std::string message = text != nullptr ? text : "out of memory";
        if (handle != nullptr)
            mSharedSQLite->close(handle);
        throw DatabaseError("Failed to open/create database : " + path + " : " + message, result);
    }
    mHandle = handle;
    // Part of GetDataVersion: SQLite's change counters start again with a new connection, and this
    // number keeps versions from before and after a reopening apart.
    ++mOpenCount;
    mBusyTimeoutMs = busyTimeoutMs;
    // Set before the first statement, so that the journal mode query already waits for a lock held
    // by others.
    mSharedSQLite->busy_timeout(mHandle, busyTimeoutMs);

    // WAL mode is stored in the file, so it is asked for first and changed just when needed; the
    // change itself needs the file without other users. A failed change is logged and the database
    // goes on in its old mode.
    std::string mode;
    if (ExecuteForValue("PRAGMA journal_mode", mode) == kSqliteOk && mode != "wal" && mode != "WAL")
        execute("PRAGMA journal_mode=WAL");
}

int Database::execute(const std::string& sql, RowCallback callback, void* context)
{
    static const SqlParams kNoValues;
    return execute(sql, kNoValues, callback, context);
}

int Database::execute(const std::string& sql, const SqlParams& params, RowCallback callback,
                      void* context)
{
    if (!mLoaded)
        return kNotLoaded;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return RunLocked(sql, params, callback, context);
}

// Runs the statements of a text one after the other up to the first failure; those already done
// keep their effect unless a transaction is rolled back around them. Exceptions thrown inside the
// loop, by a row reader for instance, end here as an error code, so callers need only look at the
// result.
int Database::RunLocked(const std::string& sql, const SqlParams& params, RowCallback callback,
                        void* context)
{
    CLog* log = Log();
    log->Log(kLogDatabase, CLog::kNotice, "[execute] ", sql);

    StatementRun run(*mSharedSQLite, mHandle, params, callback, context);
    int result = kSqliteOk;
    if (mHandle == nullptr)
    {
        result = SQLITE_MISUSE;
        run.mMessage = "the database is not open";
    }
    else
    {
        try
        {
            const char* cursor = sql.c_str();
            const char* const end = cursor + sql.size();
            while (cursor < end && result == kSqliteOk)
                result = run.RunNext(cursor, end);
        }
        catch (...)
        {
            log->Log(kLogDatabase, CLog::kNotice, "[execute] PREVIOUS CMD THROW");
            result = run.mRetriedAfterBusy ? SQLITE_BUSY : SQLITE_ERROR;
            run.mMessage = "a row reader failed";
        }
    }

    if (result != kSqliteOk)
        log->Log(kLogDatabase, CLog::kError, "[execute] query failed with error code ", result,
                 " (", run.mMessage.empty() ? std::string("Unknown sqlite error") : run.mMessage,
                 "): ", sql);
    return result;
}

// Without a row the value keeps what the caller put in it; with several rows the last one wins. A
// NULL gives an empty text.
int Database::ExecuteForValue(const std::string& sql, std::string& value)
{
    return execute(sql, &Database::ReadText, &value);
}

int Database::ExecuteForValue(const std::string& sql, const SqlParams& params, std::string& value)
{
    return execute(sql, params, &Database::ReadText, &value);
}

// Appends to the list and does not clear it first.
int Database::ExecuteForList(const std::string& sql, std::vector<std::string>& values)
{
    return execute(sql, &Database::ReadTextList, &values);
}

int Database::ExecuteForList(const std::string& sql, const SqlParams& params,
                             std::vector<std::string>& values)
{
    return execute(sql, params, &Database::ReadTextList, &values);
}

int Database::ExecuteForRow(const std::string& sql, std::map<std::string, std::string>& row)
{
    return execute(sql, &Database::ReadNameMap, &row);
}

int Database::ExecuteForRow(const std::string& sql, const SqlParams& params,
                            std::map<std::string, std::string>& row)
{
    return execute(sql, params, &Database::ReadNameMap, &row);
}

// Statement and count are taken under one lock, because SQLite reports the rows of the
// connection's latest INSERT, UPDATE or DELETE and another thread could run one in between. After
// a failure the count is 0.
int Database::ExecuteForChanges(const std::string& sql, const SqlParams& params, int& changedRows)
{
    changedRows = 0;
    if (!mLoaded)
        return kNotLoaded;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const int result = RunLocked(sql, params, nullptr, nullptr);
    if (result == kSqliteOk && mHandle != nullptr)
        changedRows = mSharedSQLite->changes(mHandle);
    return result;
}

// Gives a text that differs once the database may have changed. In "1 57 3 12" the connection was
// opened once, has changed 57 rows itself, sees data version 3, which moves when another
// connection commits, and schema version 12. Empty means unknown and must not be compared as a
// version; that is also the answer inside a transaction, whose changes may still be rolled back.
std::string Database::GetDataVersion()
{
    if (!mLoaded)
        return {};
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mHandle == nullptr || mTransactionDepth > 0 || mSharedSQLite->get_autocommit(mHandle) == 0)
        return {};
    std::string version;
    if (ExecuteForValue("SELECT total_changes() || ' ' || (SELECT data_version FROM "
                        "pragma_data_version) || ' ' || (SELECT schema_version FROM "
                        "pragma_schema_version)",
                        version) != kSqliteOk ||
        version.empty())
        return {};
    return std::to_string(mOpenCount) + " " + version;
}

// Runs the full check each time, without consulting or writing the record of earlier checks, and
// leaves the file where it is.
bool Database::IsCorrupted()
{
    return mLoaded && RunIntegrityCheck("PRAGMA integrity_check");
}

// The exchange lets one caller run the pending check and gives the others false at once. It works
// on a connection of its own, so a long check does not hold this object's mutex. True reports
// corruption and nothing more: replacing the file is left to the caller.
bool Database::RunDeferredCheck()
{
    if (!mLoaded || !mCheckDeferred.exchange(false))
        return false;
    // Opening creates a missing file, so without this test the check would leave an empty database
    // at the path.
    std::error_code error;
    if (!std::filesystem::exists(mPath, error))
        return false;  // moved aside meanwhile: whatever is opened next is new
    try
    {
        Database checker(mSharedSQLite, mPath, mBusyTimeoutMs);
        return checker.IsCorruptedByChecks();
    }
    catch (const DatabaseError& failure)
    {
        Log()->Log(kLogDatabase, CLog::kWarning, "The integrity of the database ", mPath,
                   " could not be checked (", failure.what(), "); the file is kept as it is");
        return false;
    }
}

// Counting the schema entries makes SQLite read the file's header and schema, which costs little
// even for a large library. Other errors, such as a busy file, do not count as corruption.
bool Database::IsUnreadableAtOpening()
{
    if (!mLoaded)
        return false;
    std::string count;
    const int result = ExecuteForValue("SELECT COUNT(*) FROM sqlite_master", count);
    if (result != kSqliteCorrupt && result != kSqliteNotADatabase)
        return false;
    Log()->Log(kLogDatabase, CLog::kError, "The database ", mPath,
               " is corrupted: its schema cannot be read (error code ", result, ")");
    return true;
}

// The quick check runs each time; the full one, which also compares indexes with their tables, is
// skipped while the file is the same one that last passed it. Any change to the file or its log
// alters the identity and brings the full check back.
bool Database::IsCorruptedByChecks()
{
    if (!mLoaded)
        return false;
    if (RunIntegrityCheck("PRAGMA quick_check"))
        return true;
    const std::string checkedPath = mPath + kCheckedSuffix;
    const std::string identity = GetFileIdentity();
    if (!identity.empty() && ReadWholeFile(checkedPath) == identity)
        return false;
    std::vector<std::string> report;
    if (RunIntegrityCheck("PRAGMA integrity_check", &report))
        return true;
    // RunIntegrityCheck also returns false when it could not check, and then leaves the report
    // empty, so the "ok" is tested here again. The identity is compared once more because a write
    // during the check would otherwise be recorded as checked.
    if (!identity.empty() && report.size() == 1 && report.front() == "ok" &&
        identity == GetFileIdentity())
        WriteWholeFile(checkedPath, identity);
    return false;
}

// Tells three outcomes apart, of which one returns true. A single row "ok" gives false; a check
// that could not run, for example on a busy file, gives false with an emptied verdict; a
// corruption code or any other report gives true. Since true can lead to the file being replaced,
// doubt counts as not corrupted.
bool Database::RunIntegrityCheck(const char* pragma, std::vector<std::string>* verdict)
{
    std::vector<std::string> report;
    const int result = ExecuteForList(pragma, report);
    if (verdict != nullptr)
        *verdict = report;
    if (result == kSqliteCorrupt || result == kSqliteNotADatabase)
    {
        Log()->Log(kLogDatabase, CLog::kError, "The database ", mPath,
                   " is corrupted: integrity check failed with error code ", result);
        return true;
    }
    if (result != kSqliteOk || report.empty())
    {
        Log()->Log(kLogDatabase, CLog::kWarning, "The integrity of the database ", mPath,
                   " could not be checked (error code ", result, "); the file is kept as it is");
        if (verdict != nullptr)
            verdict->clear();
        return false;
    }
    if (report.size() == 1 && report.front() == "ok")
        return false;
    Log()->Log(kLogDatabase, CLog::kError, "The database ", mPath,
               " is corrupted: ", report.front(), report.size() > 1 ? " ..." : "");
    return true;
}

// Builds one line from size, modification time and inode, plus size and time of the log if it has
// content. A file of 8192 bytes, modified 5 ns after second 1700000000, with inode 42 and no log,
// gives "file 8192 1700000000000000005 42 log none". The inode reveals a file put in place of
// another. Empty means the file could not be examined.
std::string Database::GetFileIdentity() const
{
    struct stat file = {};
    if (::stat(mPath.c_str(), &file) != 0)
        return {};
    // An empty log is made anew by every first connection: only its content counts.
    struct stat log = {};
    const bool hasLog = ::stat((mPath + "-wal").c_str(), &log) == 0 && log.st_size > 0;
    const auto nanoseconds = [](const struct stat& status) {
        return static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL +
               status.st_mtim.tv_nsec;
    };
    return "file " + std::to_string(file.st_size) + " " + std::to_string(nanoseconds(file)) + " " +
           std::to_string(file.st_ino) + " log " +
           (hasLog ? std::to_string(log.st_size) + " " + std::to_string(nanoseconds(log))
                   : std::string("none")) +
           "\n";
}

// A failed query leaves the text empty and gives 0, which is also the version of a new SQLite
// file, so the two cannot be told apart here.
int Database::GetUserVersion()
{
    std::string text;
    ExecuteForValue("PRAGMA user_version", text);
    return std::atoi(text.c_str());
}

void Database::SetUserVersion(int version)
{
    // A pragma takes no bound value; the number is formatted here.
    execute("PRAGMA user_version = " + std::to_string(version));
}

// Moves the file aside and opens a new one, unless a transaction is open, an update is claimed or
// another connection uses the file. These tests need the open handle, so they come before the
// closing. True means that a new database is in use.
bool Database::ReCreateDatabase(const std::function<void()>& prepare)
{
    if (!mLoaded)
        return false;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    Log()->Log(kLogDatabase, CLog::kNotice, "ReCreateDatabase");
    if (mTransactionDepth > 0)
    {
        Log()->Log(kLogDatabase, CLog::kError, "The database ", mPath,
                   " is not recreated inside a transaction");
        return false;
    }
    if (IsUpdateClaimedByOthersLocked())
    {
        Log()->Log(kLogDatabase, CLog::kError, "The database ", mPath,
                   " is not recreated: another instance is updating it");
        return false;
    }
    if (IsOpenElsewhereLocked())
    {
        Log()->Log(kLogDatabase, CLog::kError, "The database ", mPath,
                   " is not recreated: another connection has it open");
        return false;
    }
    // The connection must be closed before the rename, or it would go on working with the renamed
    // file and its log.
    CloseLocked();
    const bool moved = MoveAsideLocked();
    // Needed after a failed move too: the old file is still at the path and is simply opened
    // again.
    openDatabase(mPath, mBusyTimeoutMs);
    // Runs with the mutex held, so no other thread can use the new database through this object
    // before it is prepared.
    if (moved && prepare)
        prepare();
    return moved;
}

// A Status table that cannot be read, or has no such row, counts as unclaimed; otherwise a badly
// damaged file could not be replaced. A missing or malformed timestamp is passed on as 0.
bool Database::IsUpdateClaimedByOthersLocked()
{
    std::map<std::string, std::string> row;
    if (RunLocked("SELECT value, timestamp FROM Status WHERE name = ?1", {kStatusDBUpdate},
                  &Database::ReadNameMap, &row) != kSqliteOk ||
        row.count("value") == 0)
        return false;
    return IsUpdateClaimLive(row["value"], ParseTimestamp(row["timestamp"]), NowSeconds());
}

bool Database::IsOpenElsewhereLocked()
{
    if (mHandle == nullptr)
        return false;
    // Every open connection to a WAL file keeps a shared lock on it, so an exclusive
    // transaction cannot begin while another instance (here or in another process) uses the
    // file. Any other failure (a file too broken to lock) says nobody can be using it.
    // A short wait is enough: a busy answer keeps the file, which is the safe side.
    static const SqlParams kNoValues;
    // With the timeout at 0 SQLite itself does not wait, which leaves the few pauses of
    // StatementRun. The locking mode must be set before BEGIN to take effect in it. Mode and
    // timeout are put back afterwards because the connection stays in use when the answer is yes.
    mSharedSQLite->busy_timeout(mHandle, 0);
    RunLocked("PRAGMA locking_mode = EXCLUSIVE", kNoValues, nullptr, nullptr);
    const int result = RunLocked("BEGIN EXCLUSIVE", kNoValues, nullptr, nullptr);
    if (result == kSqliteOk)
        RunLocked("COMMIT", kNoValues, nullptr, nullptr);
    RunLocked("PRAGMA locking_mode = NORMAL", kNoValues, nullptr, nullptr);
    mSharedSQLite->busy_timeout(mHandle, mBusyTimeoutMs);
    return result == SQLITE_BUSY || result == SQLITE_LOCKED;
}

// Returns true when there is nothing at the path to move, since a new file can then be created
// just as well.
bool Database::MoveAsideLocked()
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(mPath, error))
        return true;

    const std::string stem = mPath + ".backup-" + std::to_string(NowSeconds());
    std::string backup = stem;
    // The three names are tested together, so that the new backup cannot be mixed with the log of
    // an older one. If "x.backup-1700000000" is taken, "x.backup-1700000000-1" is tried next, then
    // "-2".
    for (int n = 1; fs::exists(backup, error) || fs::exists(backup + "-wal", error) ||
                    fs::exists(backup + "-shm", error);
         ++n)
        backup = stem + "-" + std::to_string(n);

    // All three files move, or none: a stale "-wal" left beside a new file would be replayed
    // into it.
    std::vector<std::string> moved;
    for (const char* suffix : {"", "-wal", "-shm"})
    {
        const std::string from = mPath + suffix;
        if (!fs::exists(from, error))
            continue;
        fs::rename(from, backup + suffix, error);
        if (error)
        {
            Log()->Log(kLogDatabase, CLog::kError, "Cannot move ", from,
                       " aside: ", error.message(), "; the database is kept as it is");
            // Puts back what was already moved, so that the database and its log stay together
            // under the old name.
            for (const std::string& done : moved)
            {
                std::error_code ignored;
                fs::rename(backup + done, mPath + done, ignored);
            }
            return false;
        }
        // The suffix is kept, not the path, because the way back needs both the old and the backup
        // name.
        moved.push_back(suffix);
    }
    mLastBackupPath = backup;
    Log()->Log(kLogDatabase, CLog::kWarning, "The corrupted database was moved to ", backup,
               "; a new one is created");
    return true;
}

// A full checkpoint waits for other users of the file, up to the busy timeout; a passive one
// copies what it can without waiting. The result is not reported.
void Database::Checkpoint(bool full)
{
    if (!mLoaded)
        return;
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mHandle != nullptr)
        mSharedSQLite->wal_checkpoint_v2(mHandle, nullptr,
                                         full ? SQLITE_CHECKPOINT_FULL : SQLITE_CHECKPOINT_PASSIVE,
                                         nullptr, nullptr);
}

// The value is also kept for later openings, so it may be set while the database is closed.
void Database::SetBusyTimeout(int milliseconds)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mBusyTimeoutMs = milliseconds;
    if (mLoaded && mHandle != nullptr)
        mSharedSQLite->busy_timeout(mHandle, milliseconds);
}

DatabaseTransaction Database::BeginTransaction()
{
    return DatabaseTransaction(*this);
}

// A transaction holds the mutex, so a call from another thread waits for its end; true can
// therefore be seen only by the thread that owns the transaction.
bool Database::IsInTransaction() const
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mTransactionDepth > 0;
}

// Returns -1 when the number cannot be read, as 0 is a valid count.
long long Database::GetTotalChanges()
{
    std::string count;
    if (ExecuteForValue("SELECT total_changes()", count) != kSqliteOk || count.empty())
        return -1;
    return std::atoll(count.c_str());
}

// A row with more than one column is passed over without an error, and the caller's value then
// stays as it was.
int Database::ReadText(void* context, int columnCount, char** values, char**)
{
    if (columnCount == 1)
        *static_cast<std::string*>(context) = values[0] != nullptr ? values[0] : "";
    return 0;
}

// Joins the columns of all rows into one list and leaves out NULL: the rows (a, NULL) and (b, c)
// give a, b, c. A position in the list therefore matches a row number only for a single column
// without NULL.
int Database::ReadTextList(void* context, int columnCount, char** values, char**)
{
    auto& list = *static_cast<std::vector<std::string>*>(context);
    for (int column = 0; column < columnCount; ++column)
        if (values[column] != nullptr)
            list.emplace_back(values[column]);
    return 0;
}

// A text that is not a number makes std::stoul throw; RunLocked turns that into an error code.
int Database::ReadUnsigned(void* context, int columnCount, char** values, char**)
{
    if (columnCount == 1 && values[0] != nullptr)
        *static_cast<std::uint64_t*>(context) = std::stoul(values[0]);
    return 0;
}

// A NULL column gets no entry, so callers must test for the key. With several rows a later value
// replaces an earlier one of the same column.
int Database::ReadNameMap(void* context, int columnCount, char** values, char** names)
{
    auto& map = *static_cast<std::map<std::string, std::string>*>(context);
    for (int column = 0; column < columnCount; ++column)
        if (names[column] != nullptr && values[column] != nullptr)
            map[names[column]] = values[column];
    return 0;
}

// --- DatabaseTransaction ---------------------------------------------------------------------

namespace {

// Used from level 2 on, as level 1 is the real transaction. The level keeps nested names apart, so
// a release or rollback reaches its own savepoint.
std::string SavepointName(int level)
{
    return "tarnix_savepoint_" + std::to_string(level);
}

}  // namespace

// Takes the mutex before reading the depth and keeps it until destruction. The outermost level
// begins IMMEDIATE, which claims the write lock now, so a busy database shows up here and not
// halfway through the changes. If the beginning fails the object stays inactive and Commit returns
// the error.
DatabaseTransaction::DatabaseTransaction(Database& database)
    : mDatabase(&database), mLock(database.mMutex)
{
    if (!database.mLoaded)
    {
        mBeginResult = Database::kNotLoaded;
        return;
    }
    const int level = database.mTransactionDepth + 1;
    mBeginResult = database.execute(level == 1 ? std::string("BEGIN IMMEDIATE")
                                               : "SAVEPOINT " + SavepointName(level));
    if (mBeginResult == kSqliteOk)
    {
        mLevel = level;
        mActive = true;
        database.mTransactionDepth = level;
    }
}

// The lock and the duty to end the transaction go to the new object; the old one is made inactive,
// so its destructor does not roll back.
DatabaseTransaction::DatabaseTransaction(DatabaseTransaction&& other) noexcept
    : mDatabase(other.mDatabase),
      mLock(std::move(other.mLock)),
      mLevel(other.mLevel),
      mActive(other.mActive),
      mBeginResult(other.mBeginResult)
{
    other.mActive = false;
    other.mDatabase = nullptr;
}

// Undoes whatever was not committed, also when an exception leaves the scope; after a successful
// Commit this does nothing. The lock is a member and is released after the rollback.
DatabaseTransaction::~DatabaseTransaction()
{
    Rollback();
}

// A failed commit leaves the transaction active, so it can be tried again or is rolled back by the
// destructor. Committing a nested level merely merges it into the outer one, whose rollback still
// undoes it.
int DatabaseTransaction::Commit()
{
    if (!mActive)
        return mBeginResult;
    const int result = mDatabase->execute(
        mLevel == 1 ? std::string("COMMIT") : "RELEASE SAVEPOINT " + SavepointName(mLevel));
    if (result == kSqliteOk)
    {
        mActive = false;
        mDatabase->mTransactionDepth = mLevel - 1;
    }
    return result;
}

void DatabaseTransaction::Rollback()
{
    if (!mActive || mDatabase == nullptr)
        return;
    Database& database = *mDatabase;
    if (mLevel > 1)
    {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it must also be
        // released before the outer level goes on.
        const std::string name = SavepointName(mLevel);
        database.execute("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
    }
    else if (database.mHandle != nullptr &&
             database.mSharedSQLite->get_autocommit(database.mHandle) == 0)
    {
        // SQLite ends a transaction by itself after some errors; only a live one is rolled back.
        database.execute("ROLLBACK");
    }
    // The depth is lowered even if the statement failed; otherwise the next transaction would be
    // started as a savepoint.
    mActive = false;
    database.mTransactionDepth = mLevel - 1;
}

// --- Texts -----------------------------------------------------------------------------------

std::string EscapeSqlText(const std::string& text)
{
    // Doubles each single quote, so O'Neill becomes O''Neill. The enclosing quotes are left to the
    // caller.
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

// Makes the text match literally in a LIKE: in "50%_a" both the percent sign and the underscore
// get the escape character in front, and so does that character itself. The statement must name it
// in an ESCAPE clause. Quotes are not doubled here, so a text placed directly into SQL needs
// EscapeSqlText as well.
std::string EscapeLikePattern(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text)
    {
        if (c == kLikeEscapeCharacter || c == '%' || c == '_')
            escaped += kLikeEscapeCharacter;
        escaped += c;
    }
    return escaped;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
