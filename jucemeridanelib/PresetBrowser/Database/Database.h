#pragma once
// Database: one connection to the preset library database, the only way the preset browser
// runs SQL. DatabaseTransaction: its scoped transaction.
//
// Loading. SQLite is not linked; the constructor loads it (SqliteLibrary: candidate files,
// then the system library). Without a usable library the connection stays "not loaded" for its
// whole life: every statement returns kNotLoaded (57005, a code SQLite never uses) without
// logging, readers see no rows, and nothing throws. The browser then runs without a library.
//
// Opening. The constructor opens (creating when needed) the file in write-ahead-log mode and
// checks its integrity. Only a definite verdict counts as corruption: the check answering
// anything but a single "ok", or SQLite reporting the file corrupt or not a database.
// Which check: "PRAGMA quick_check" at every open (every page, b-tree, free list and record
// format, which is where damage to a file on disk shows), and the full "PRAGMA
// integrity_check" (which also reads every index entry against its row, a third of the cost at
// 10 000 presets) whenever the file may have changed since its last clean full check. After a
// clean full check the file's identity is recorded beside it in "<file>-checked": size,
// modification time in nanoseconds and inode of the file, size and modification time of its
// "-wal" when that is not empty. A file whose record differs (or is missing or unreadable) gets
// the full check, so an index can only be out of step with its table in a way the quick check
// misses if bytes of the file were changed without its size or time changing. The record is
// only written after a full check found the file clean, so opening an unchanged library writes
// nothing.
// Both checks read the whole file (30 ms and more at 10 000 presets), too long for the opening
// of a plug-in's library on the message thread. So an owner that runs them later off that
// thread opens with OpeningCheck::kDeferred: the opening then only reads the file's header and
// schema (a file that is no database, or whose schema is damaged, is found there), and
// RunDeferredCheck runs the two checks above, once, on a connection of its own (in WAL mode its
// reading keeps none of this connection's statements waiting) and reports damage to the owner,
// who draws the consequence below through ReCreateDatabase.
// A busy, locked or unreadable file is left alone (and logged): it is somebody
// else's working library, not a broken one. A corrupted file is moved aside, with its "-wal"
// and "-shm" companions, to "<file>.backup-<seconds since 1970>" and a new one is made, unless
// another instance holds a live update claim on it (see PresetLibrarySchema.h) or has it open
// (its connection's lock keeps an exclusive transaction out), in which case it is kept as it
// is: moving a file that others still write would split the library in two. Nothing here
// ever deletes the user's library.
// An open failure throws DatabaseError (the only throw of this class).
//
// Statements. Values always travel as bound parameters ("?" or "?N" in the text, SqlValue in
// the list), never inside the SQL text; a text may hold several statements, each taking its
// values from the start of the same list. Rows come back through a callback of SQLite's exec
// shape (context, column count, column texts with null for SQL NULL, column names), called
// while the statement runs; its texts are valid only during the call. A non-zero return stops
// the statement (SQLITE_ABORT); an exception thrown by the callback is caught here, logged as
// "[execute] PREVIOUS CMD THROW" and reported as failure (1, or 5 when it came after a busy
// retry). A statement that meets a busy database is tried again after 50 ms, up to 3 times,
// on top of SQLite's own busy timeout (1000 ms as the model sets it); a statement that has
// already delivered rows is not repeated. Every statement is logged at notice level as
// "[execute] " + SQL; a failure at error level as
// "[execute] query failed with error code " + code + " (" + message + "): " + SQL.
// execute never throws.
//
// Threads. Statements may come from any thread: a connection serialises them with its own
// (recursive) mutex, and a DatabaseTransaction holds that mutex from BEGIN to COMMIT or
// ROLLBACK. So the message thread's statements never land inside the update task's
// transaction (nor the other way round): they wait for it to end. A transaction must end on
// the thread that began it, and a thread that holds one (or runs a row callback) must never
// wait for another thread that may use the same connection. Several connections (instances,
// processes) share the file through SQLite's locking, the busy timeout and the retries above.
//
// Transactions nest: the outermost one is "BEGIN IMMEDIATE" (the write lock is taken up
// front, so a read-then-write cannot fail half-way on another writer's snapshot), inner ones
// are savepoints. Destroyed without Commit, a transaction rolls back its own part only.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct sqlite3;

namespace Meridane {
namespace JuceMeridaneLib {

class SqliteLibrary;
struct SqliteLibrarySearch;
class DatabaseTransaction;

// The SQLite result codes the browser reads by name.
constexpr int kSqliteOk = 0;
constexpr int kSqliteError = 1;
constexpr int kSqliteBusy = 5;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// A failure to open or create the database file, with SQLite's result code.
class DatabaseError : public std::runtime_error
{
public:
    DatabaseError(const std::string& message, int code) : std::runtime_error(message), mCode(code)
    {
    }
    int GetCode() const { return mCode; }

private:
    int mCode;
};

// One bound value: NULL, a 64-bit integer, a real or a UTF-8 text.
class SqlValue
{
public:
    enum class Kind
    {
        kNull,
        kInteger,
        kReal,
        kText,
    };

    SqlValue() = default;
    SqlValue(std::nullptr_t) {}
    SqlValue(bool value) : mKind(Kind::kInteger), mInteger(value ? 1 : 0) {}
    template <typename T,
              typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>>
    SqlValue(T value) : mKind(Kind::kInteger), mInteger(static_cast<long long>(value))
    {
    }
    SqlValue(double value) : mKind(Kind::kReal), mReal(value) {}
    SqlValue(std::string value) : mKind(Kind::kText), mText(std::move(value)) {}
    SqlValue(const char* value)
        : mKind(value != nullptr ? Kind::kText : Kind::kNull), mText(value != nullptr ? value : "")
    {
    }

    Kind GetKind() const { return mKind; }
    long long GetInteger() const { return mInteger; }
    double GetReal() const { return mReal; }
    const std::string& GetText() const { return mText; }

private:
    Kind mKind = Kind::kNull;
    long long mInteger = 0;
    double mReal = 0.0;
    std::string mText;
};

using SqlParams = std::vector<SqlValue>;

// SQLite's exec callback shape: context, column count, column texts, column names.
using RowCallback = int (*)(void* context, int columnCount, char** values, char** names);

class Database
{
public:
    static constexpr int kNotLoaded = 57005;
    static constexpr int kBusyRetries = 3;
    static constexpr int kBusyRetryPauseMs = 50;

    // What the constructor checks (see above).
    enum class OpeningCheck
    {
        kComplete,  // the quick check, and the full one when the file changed
        kDeferred,  // header and schema only; the rest waits for RunDeferredCheck
    };

    // Loads SQLite from the default places for this file (DefaultSqliteLibrarySearch), then
    // opens and checks the file. Throws DatabaseError when the file cannot be opened.
    Database(const std::string& path, int busyTimeoutMs);
    // The same with the library looked for in `search`.
    Database(const std::string& path, int busyTimeoutMs, const SqliteLibrarySearch& search,
             OpeningCheck check = OpeningCheck::kComplete);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // (Re)opens `path` (closing a connection held before): creates the folder and the file
    // when missing, applies the busy timeout and switches the journal to WAL unless it is
    // already. Nothing while not loaded. Throws DatabaseError
    // "Failed to open/create database : " + path + " : " + SQLite's message.
    void openDatabase(const std::string& path, int busyTimeoutMs);

    // Runs a statement text; returns SQLite's result code (kNotLoaded while not loaded).
    int execute(const std::string& sql, RowCallback callback = nullptr, void* context = nullptr);
    int execute(const std::string& sql, const SqlParams& params, RowCallback callback = nullptr,
                void* context = nullptr);

    // execute with the text, text-list and name-map readers below.
    int ExecuteForValue(const std::string& sql, std::string& value);
    int ExecuteForValue(const std::string& sql, const SqlParams& params, std::string& value);
    int ExecuteForList(const std::string& sql, std::vector<std::string>& values);
    int ExecuteForList(const std::string& sql, const SqlParams& params,
                       std::vector<std::string>& values);
    int ExecuteForRow(const std::string& sql, std::map<std::string, std::string>& row);
    int ExecuteForRow(const std::string& sql, const SqlParams& params,
                      std::map<std::string, std::string>& row);
    // execute, then the number of rows the last statement of the text inserted, updated or
    // deleted (0 when it failed), read under the same lock.
    int ExecuteForChanges(const std::string& sql, const SqlParams& params, int& changedRows);

    // A text that changes whenever what this connection reads may have changed: a reopened
    // file, rows written through this connection (committed or not) or by another one, a
    // changed schema. Empty when no version can be given: not loaded or open, a statement
    // failed, or a transaction is open on the connection (its changes may still be rolled
    // back, which no counter shows), so that nothing is kept from such a state.
    std::string GetDataVersion();

    // True only for a definite verdict of corruption by the full check (see above).
    bool IsCorrupted();
    // The checks an opening with OpeningCheck::kDeferred left (see above), the first time it is
    // called after such an opening; true for a definite verdict of corruption (logged). False
    // otherwise: clean, not checkable now (logged), nothing deferred, or already run. Any thread;
    // the connection is not locked while the checks read the file.
    bool RunDeferredCheck();

    // "PRAGMA user_version" as a decimal integer; 0 when nothing could be read.
    int GetUserVersion();
    void SetUserVersion(int version);

    // Moves the file (and its "-wal" and "-shm") aside as a backup and opens a new, empty file
    // in its place, then runs `prepare` on it (its schema, say) before any other thread's
    // statement reaches it. Refused (false, file kept) while another instance holds a live update
    // claim or another connection has the file open, inside a transaction, or when the file
    // cannot be moved. Nothing while not loaded. May throw DatabaseError when the new file
    // cannot be opened.
    bool ReCreateDatabase(const std::function<void()>& prepare = {});

    // Checkpoints the write-ahead log of every attached database: FULL or PASSIVE.
    void Checkpoint(bool full);

    // Stores the timeout and, while loaded, applies it to the connection.
    void SetBusyTimeout(int milliseconds);
    int GetBusyTimeout() const { return mBusyTimeoutMs; }

    // Begins a transaction on the calling thread (see above).
    DatabaseTransaction BeginTransaction();
    // A DatabaseTransaction is open on the connection (waits for one that another thread
    // holds, so on the calling thread's own, this answers whether the caller is inside one).
    bool IsInTransaction() const;
    // The rows inserted, updated or deleted through this connection since it was opened;
    // -1 when it cannot be read. Compared before and after a step, it tells whether the step
    // changed anything.
    long long GetTotalChanges();

    bool IsLoaded() const { return mLoaded; }
    bool IsOpen() const;
    const std::string& GetPath() const { return mPath; }
    // The folder that holds the database file, without a trailing separator.
    std::string GetFolder() const;
    // The file the last ReCreateDatabase moved the old library to; empty when none.
    const std::string& GetLastBackupPath() const { return mLastBackupPath; }

    // Standard row readers, for `callback` of execute:
    // ReadText (std::string): a row of exactly one column sets the text (NULL reads as empty),
    //   so the last row wins.
    // ReadTextList (std::vector<std::string>): every non-NULL value of every row, in order.
    // ReadUnsigned (std::uint64_t): a row of exactly one column is parsed as a decimal
    //   unsigned number; a text that does not parse throws (so the statement fails) and leaves
    //   the target as it was, as does NULL.
    // ReadNameMap (std::map<std::string, std::string>): column name -> value for every column
    //   whose name and value are not NULL; the last row wins.
    static int ReadText(void* context, int columnCount, char** values, char** names);
    static int ReadTextList(void* context, int columnCount, char** values, char** names);
    static int ReadUnsigned(void* context, int columnCount, char** values, char** names);
    static int ReadNameMap(void* context, int columnCount, char** values, char** names);

private:
    friend class DatabaseTransaction;

    // A connection of RunDeferredCheck's to the same file, with the same library, unchecked.
    Database(std::shared_ptr<const SqliteLibrary> sqlite, const std::string& path,
             int busyTimeoutMs);

    void Load(const SqliteLibrarySearch& search);
    // The quick check and, when the file changed, the full one (see above); true when the file
    // is corrupted.
    bool IsCorruptedByChecks();
    // The deferred opening's check: true when the header or the schema cannot be read because
    // the file is corrupted or no database.
    bool IsUnreadableAtOpening();
    // Runs the check; true for a definite verdict of corruption (logged). `verdict`: its rows.
    bool RunIntegrityCheck(const char* pragma, std::vector<std::string>* verdict = nullptr);
    // The file's identity as "<file>-checked" records it; empty when the file cannot be read.
    std::string GetFileIdentity() const;
    void CloseLocked();
    int RunLocked(const std::string& sql, const SqlParams& params, RowCallback callback,
                  void* context);
    bool IsUpdateClaimedByOthersLocked();
    bool IsOpenElsewhereLocked();
    bool MoveAsideLocked();

    std::shared_ptr<const SqliteLibrary> mSharedSQLite;
    sqlite3* mHandle = nullptr;
    std::string mPath;
    int mBusyTimeoutMs = 0;
    bool mLoaded = false;
    std::string mLastBackupPath;
    mutable std::recursive_mutex mMutex;
    int mTransactionDepth = 0;     // guarded by mMutex
    std::uint64_t mOpenCount = 0;  // guarded by mMutex
    std::atomic<bool> mCheckDeferred{false};
};

// A transaction (or, inside another one on the same connection, a savepoint) that holds the
// connection's lock while it lives. Movable so that it can live on the heap or in an optional
// when a caller opens one only sometimes; ends on the thread that began it.
class DatabaseTransaction
{
public:
    DatabaseTransaction(DatabaseTransaction&& other) noexcept;
    DatabaseTransaction& operator=(DatabaseTransaction&&) = delete;
    DatabaseTransaction(const DatabaseTransaction&) = delete;
    DatabaseTransaction& operator=(const DatabaseTransaction&) = delete;
    // Rolls back when neither committed nor already ended.
    ~DatabaseTransaction();

    // "COMMIT" (or releases the savepoint). Returns the result; when BEGIN had failed, its
    // code. A failed COMMIT leaves the transaction to the destructor's rollback.
    int Commit();

    // BEGIN succeeded and the transaction has not ended yet.
    bool IsActive() const { return mActive; }
    int GetBeginResult() const { return mBeginResult; }

private:
    friend class Database;
    explicit DatabaseTransaction(Database& database);
    void Rollback();

    Database* mDatabase;
    std::unique_lock<std::recursive_mutex> mLock;
    int mLevel = 0;  // 1: the outermost transaction; more: a savepoint inside it
    bool mActive = false;
    int mBeginResult = kSqliteOk;
};

// A copy of `text` with every apostrophe doubled, for the rare text that must stand inside a
// quoted SQL literal. Values go through bound parameters instead.
std::string EscapeSqlText(const std::string& text);
inline std::string EscapeSqlQuotes(const std::string& text)
{
    return EscapeSqlText(text);
}

// The LIKE escape character: patterns built with EscapeLikePattern are used as
//   "... LIKE ?1 ESCAPE '\'"    (kLikeEscapeClause)
// so that "%" and "_" in a text match themselves (the browser's search lets them act as wildcards).
constexpr char kLikeEscapeCharacter = '\\';
constexpr const char* kLikeEscapeClause = " ESCAPE '\\'";
// A copy of `text` with "\", "%" and "_" preceded by kLikeEscapeCharacter.
std::string EscapeLikePattern(const std::string& text);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
