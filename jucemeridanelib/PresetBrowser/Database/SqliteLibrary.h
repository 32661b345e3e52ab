#pragma once
// SqliteLibrary: the SQLite shared library, loaded at run time, with the table of the entry
// points the preset library database calls. The plug-in does not link SQLite, so a product
// can ship its own build beside the presets and a machine without one still loads the plug-in
// (the browser then simply has no database).
//
// Where it is looked for (SqliteLibrarySearch): a list of candidate files, tried in order; the
// first one that exists (as any kind of file-system entry) is the only one loaded, so a broken
// file shadows the ones after it. When none exists, the system's own library is loaded by name
// through the dynamic loader's search path (Debian's libsqlite3.so.0). The default candidates
// for a database file D and the resources folder R (which ends with "/") are
//   resPath = <folder of D>/../Shared/x64/libsqlite3.so.0
//   devPath = R../Shared/x64/libsqlite3.so.0
//   locPath = ./libsqlite3.so.0           (relative to the process's current folder)
//
// Binding is all or nothing: every entry point below must be exported, otherwise the library
// is released again and Load returns null. Messages (category "database", level error):
//   "Failed to find sqlite dynamic library" <candidates joined by "  ; "> ...  nothing to load
//   "assert fail  => loadLibrarySuccess = mSharedSQLite.LoadLibrary(<label>.c_str(), false)"
//     "\nat file : PresetBrowser/Database +<line>\nFailed to load sqlite dynamic library from "
//     <path>                                                              the load failed
//   "Failed to load sqlite functions" ...                                 an export is missing
//
// Ownership: the table belongs to the loaded module. Connections share it through a
// shared_ptr, so the module is unloaded only after the last connection that uses it is gone;
// nothing is process-wide and nothing is rebound behind a live connection's back.
// Load may run on any thread; the table is immutable afterwards and may be read from any
// thread.

#include "basictools/platform/SharedLibrary.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Meridane {
namespace JuceMeridaneLib {

// The system library's name, as the dynamic loader resolves it, and the file name of a copy
// shipped beside the presets.
constexpr const char* kSqliteLibraryFileName = "libsqlite3.so.0";

struct SqliteLibrarySearch
{
    struct Candidate
    {
        std::string mLabel;  // the name the log uses for this place ("resPath", ...)
        std::string mPath;
    };
    std::vector<Candidate> mCandidates;
    // Loaded through the loader's search path when no candidate exists; empty for none.
    std::string mSystemLibrary;
    // No place at all: a library left unopened on purpose (nothing is loaded, nothing logged).
    bool IsEmpty() const { return mCandidates.empty() && mSystemLibrary.empty(); }
};

// The default places for the database file at `databasePath`, in the order above, with the
// system library as the last resort.
SqliteLibrarySearch DefaultSqliteLibrarySearch(const std::string& databasePath);

class SqliteLibrary
{
public:
    using Destructor = void (*)(void*);

    // Finds, loads and binds the library (see above); null, after logging, when that fails.
    static std::shared_ptr<const SqliteLibrary> Load(const SqliteLibrarySearch& search);

    SqliteLibrary(const SqliteLibrary&) = delete;
    SqliteLibrary& operator=(const SqliteLibrary&) = delete;

    // The file (or system name) that was loaded.
    const std::string& GetPath() const { return mPath; }

    // Entry points, bound by name; all of them are set on a loaded library.
    std::function<int(sqlite3*)> close;
    std::function<int(const char*, sqlite3**)> open;
    std::function<int(const char*, sqlite3**, int, const char*)> open_v2;
    std::function<int(sqlite3*, int)> busy_timeout;
    std::function<int(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**)>
        exec;
    std::function<void(void*)> free;
    std::function<int(sqlite3*, const char*, int, int*, int*)> wal_checkpoint_v2;
    std::function<const char*(sqlite3*)> errmsg;
    std::function<int(sqlite3*, const char*, int, sqlite3_stmt**, const char**)> prepare_v2;
    std::function<int(sqlite3_stmt*)> step;
    std::function<int(sqlite3_stmt*)> reset;
    std::function<int(sqlite3_stmt*)> finalize;
    std::function<int(sqlite3_stmt*)> bind_parameter_count;
    std::function<int(sqlite3_stmt*, int)> bind_null;
    std::function<int(sqlite3_stmt*, int, long long)> bind_int64;
    std::function<int(sqlite3_stmt*, int, double)> bind_double;
    std::function<int(sqlite3_stmt*, int, const char*, int, Destructor)> bind_text;
    std::function<int(sqlite3_stmt*)> column_count;
    std::function<int(sqlite3_stmt*, int)> column_type;
    std::function<const unsigned char*(sqlite3_stmt*, int)> column_text;
    std::function<const char*(sqlite3_stmt*, int)> column_name;
    std::function<int(sqlite3*)> changes;
    std::function<int(sqlite3*)> get_autocommit;

private:
    SqliteLibrary() = default;

    // Binds every entry point; false with the first missing name in `missing`.
    bool Bind(std::string& missing);

    SharedLibrary mModule;
    std::string mPath;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
