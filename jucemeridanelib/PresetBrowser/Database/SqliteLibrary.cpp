/*
 * Finds an SQLite shared library, loads it and fills the table of entry points that callers use in
 * place of linked functions. The default search builds the list of places from the database path;
 * Load picks one place, opens the module and hands over to Bind, which looks up each function by
 * name. A SqliteLibrary leaves Load only after all three steps have succeeded, so holders of the
 * pointer need not test the entry points one by one. Failures come back as null, with a log entry
 * unless the search was empty.
 */
#include "jucemeridanelib/PresetBrowser/Database/SqliteLibrary.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "basictools/resources/Resources.h"

#include <filesystem>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Looks at the entry itself without following a symbolic link, so a dangling link counts as
// present and is then chosen. An error, such as a folder that may not be read, counts as absent
// and is not thrown.
bool EntryExists(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    return !error && std::filesystem::exists(status);
}

// The signature is deduced from the target, so the member's declaration in the header alone
// decides how the function is called. The lookup goes by name and cannot check that type against
// the library.
template <typename Signature>
bool BindOne(SharedLibrary& module, const char* name, std::function<Signature>& target,
             std::string& missing)
{
    target = module.GetFunction<Signature>(name);
    if (target)
        return true;
    // Keeps the first name that failed; later failures leave it as it is.
    if (missing.empty())
        missing = name;
    return false;
}

}  // namespace

SqliteLibrarySearch DefaultSqliteLibrarySearch(const std::string& databasePath)
{
    const std::string tail = std::string("/x64/") + kSqliteLibraryFileName;
    SqliteLibrarySearch search;
    search.mCandidates.push_back({"resPath", GetParentFolder(databasePath) + "/../Shared" + tail});
    search.mCandidates.push_back(
        {"devPath",
         CSingleton<Resources>::GetInstance()->GetResourcesFolder() + "../Shared" + tail});
    search.mCandidates.push_back({"locPath", std::string("./") + kSqliteLibraryFileName});
    search.mSystemLibrary = kSqliteLibraryFileName;
    return search;
}

std::shared_ptr<const SqliteLibrary> SqliteLibrary::Load(const SqliteLibrarySearch& search)
{
    if (search.IsEmpty())
        return nullptr;
    CLog* log = CSingleton<CLog>::GetInstance();
    // The constructor is private, which rules out std::make_shared here.
    std::shared_ptr<SqliteLibrary> library(new SqliteLibrary());

    const SqliteLibrarySearch::Candidate* chosen = nullptr;
    for (const auto& candidate : search.mCandidates)
        if (EntryExists(candidate.mPath))
        {
            chosen = &candidate;
            break;
        }

    if (chosen != nullptr)
    {
        // A chosen file that fails to load ends the search: neither the later candidates nor the
        // system library is tried.
        if (!library->mModule.LoadLibrary(chosen->mPath))
        {
            log->Log(kLogDatabase, CLog::kError, "assert fail  => ",
                     "loadLibrarySuccess = mSharedSQLite.LoadLibrary(", chosen->mLabel,
                     ".c_str(), false)", "\n", "at file : ", "PresetBrowser/Database", " +",
                     __LINE__, "\n", "Failed to load sqlite dynamic library from ", chosen->mPath,
                     " (", library->mModule.GetErrorText(), ")");
            return nullptr;
        }
        library->mPath = chosen->mPath;
    }
    else
    {
        // Reached only when no candidate exists. An empty system name stops the test before
        // LoadLibrary is called.
        if (search.mSystemLibrary.empty() || !library->mModule.LoadLibrary(search.mSystemLibrary))
        {
            std::string places;
            for (const auto& candidate : search.mCandidates)
                places += (places.empty() ? "" : "  ; ") + candidate.mPath;
            if (!search.mSystemLibrary.empty())
                places +=
                    "  ; " + search.mSystemLibrary + " (" + library->mModule.GetErrorText() + ")";
            log->Log(kLogDatabase, CLog::kError, "Failed to find sqlite dynamic library", places);
            return nullptr;
        }
        library->mPath = search.mSystemLibrary;
    }

    std::string missing;
    // The path is set by now because the message below names it. Returning null drops the only
    // reference, which destroys the library object and its module member.
    if (!library->Bind(missing))
    {
        log->Log(kLogDatabase, CLog::kError, "Failed to load sqlite functions (", missing,
                 " missing in ", library->mPath, ")");
        return nullptr;
    }
    log->Log(kLogDatabase, CLog::kInfo, "sqlite loaded from ", library->mPath);
    return library;
}

// The &= operator does not short-circuit, so each lookup runs even after one has failed. If
// sqlite3_step and sqlite3_changes are both absent, the result is false and `missing` holds
// "sqlite3_step". A new entry point needs a member in the header and a line here.
bool SqliteLibrary::Bind(std::string& missing)
{
    // The first seven in the order every build of the browser has bound them; the rest serve
    // prepared statements with bound values and the transaction bookkeeping.
    bool ok = true;
    ok &= BindOne(mModule, "sqlite3_close", close, missing);
    ok &= BindOne(mModule, "sqlite3_open", open, missing);
    ok &= BindOne(mModule, "sqlite3_busy_timeout", busy_timeout, missing);
    ok &= BindOne(mModule, "sqlite3_exec", exec, missing);
    ok &= BindOne(mModule, "sqlite3_free", free, missing);
    ok &= BindOne(mModule, "sqlite3_wal_checkpoint_v2", wal_checkpoint_v2, missing);
    ok &= BindOne(mModule, "sqlite3_errmsg", errmsg, missing);
    ok &= BindOne(mModule, "sqlite3_prepare_v2", prepare_v2, missing);
    ok &= BindOne(mModule, "sqlite3_step", step, missing);
    ok &= BindOne(mModule, "sqlite3_reset", reset, missing);
    ok &= BindOne(mModule, "sqlite3_finalize", finalize, missing);
    ok &= BindOne(mModule, "sqlite3_bind_parameter_count", bind_parameter_count, missing);
    ok &= BindOne(mModule, "sqlite3_bind_null", bind_null, missing);
    ok &= BindOne(mModule, "sqlite3_bind_int64", bind_int64, missing);
    ok &= BindOne(mModule, "sqlite3_bind_double", bind_double, missing);
    ok &= BindOne(mModule, "sqlite3_bind_text", bind_text, missing);
    ok &= BindOne(mModule, "sqlite3_column_count", column_count, missing);
    ok &= BindOne(mModule, "sqlite3_column_type", column_type, missing);
    ok &= BindOne(mModule, "sqlite3_column_text", column_text, missing);
    ok &= BindOne(mModule, "sqlite3_column_name", column_name, missing);
    ok &= BindOne(mModule, "sqlite3_changes", changes, missing);
    ok &= BindOne(mModule, "sqlite3_get_autocommit", get_autocommit, missing);
    ok &= BindOne(mModule, "sqlite3_open_v2", open_v2, missing);
    return ok;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
