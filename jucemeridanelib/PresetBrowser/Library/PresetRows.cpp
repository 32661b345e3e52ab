/*
 * Writes preset rows and the small tables they point to, and keeps the rows in step with the
 * preset files. A row stores the keys of its pack, type and sound designer, so adding or updating
 * a preset first finds or creates those names, then writes the row, and links its characteristics
 * last, because a link needs both the preset's key and the characteristic's. Editing, marking
 * favourites and deleting also change files, after a check that the path lies under mPresetsRoot.
 * Methods with an ownTransaction argument open a transaction only when it is true, so that a
 * caller can group many calls in one of its own.
 */
#include "jucemeridanelib/PresetBrowser/Library/PresetRows.h"

#include "basictools/log/CLog.h"
#include "basictools/platform/Platform.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibrarySchema.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFileAccess.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

// Rows per multi-row statement: far below SQLite's limit on bound values.
constexpr std::size_t kRowsPerStatement = 400;

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

// The whole text must be a number: "42" gives 42, while "", "abc" and "42x" give 0. The callers
// read 0 as "no such row".
std::int64_t ParseKey(const std::string& text)
{
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    return (end == text.c_str() || *end != '\0') ? 0 : value;
}

// Names without repeats, in their first order.
std::vector<std::string> Unique(const std::vector<std::string>& names)
{
    std::vector<std::string> unique;
    for (const std::string& name : names)
        if (std::find(unique.begin(), unique.end(), name) == unique.end())
            unique.push_back(name);
    return unique;
}

// Binds the keys of the half-open range from begin up to, but not including, end; end must not
// exceed keys.size().
SqlParams KeyParams(const std::vector<std::int64_t>& keys, std::size_t begin, std::size_t end)
{
    SqlParams params;
    for (std::size_t i = begin; i < end; ++i)
        params.emplace_back(keys[i]);
    return params;
}

// Adds a "/" only where one is needed: "a" and "b" give "a/b", "a/" and "b" also give "a/b", and
// an empty folder gives "b" instead of the absolute "/b".
std::string JoinPath(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

// The root is normalized once here because IsUnderPresetsRoot compares it, character by character,
// with normalized paths.
PresetRows::PresetRows(Database& database, IPresetFileAccess& files, std::string presetsRoot,
                       std::function<std::int64_t()> clock)
    : mDatabase(database),
      mFiles(files),
      mPresetsRoot(NormalizePresetPath(presetsRoot)),
      mClock(std::move(clock))
{
}

// --- Lookup tables -----------------------------------------------------------------------------

void PresetRows::InsertNames(const char* table, const std::set<std::string>& names)
{
    // One iterator runs through the set across all statements, so 900 names go out as 400, 400 and
    // 100 rows, and an empty set runs no statement.
    auto next = names.begin();
    while (next != names.end())
    {
        // A table name cannot be a bound parameter, so it is joined into the text; callers must
        // pass a fixed name, never user input.
        std::string sql = std::string("INSERT OR IGNORE INTO ") + table + " (name) VALUES ";
        SqlParams params;
        for (std::size_t row = 0; row < kRowsPerStatement && next != names.end(); ++row, ++next)
        {
            sql += row == 0 ? "(?)" : ", (?)";
            params.emplace_back(*next);
        }
        mDatabase.execute(sql, params);
    }
}

// Going through a set drops repeated names before they reach the statement.
void PresetRows::InsertCharacteristics(const std::vector<std::string>& names)
{
    InsertNames("Characteristics", std::set<std::string>(names.begin(), names.end()));
}

void PresetRows::InsertCharacteristics(const std::set<std::string>& names)
{
    InsertNames("Characteristics", names);
}

void PresetRows::InsertSoundDesigners(const std::set<std::string>& names)
{
    InsertNames("Sound_Designers", names);
}

void PresetRows::InsertTypes(const std::set<std::string>& names)
{
    InsertNames("Types", names);
}

// A pack is identified by its name together with its factory flag, so a factory and a user pack
// may share a name. Each row binds two values, which makes 800 for a full statement.
void PresetRows::InsertPacks(const std::set<std::pair<std::string, bool>>& packs)
{
    auto next = packs.begin();
    while (next != packs.end())
    {
        std::string sql = "INSERT OR IGNORE INTO Packs (name,factory) VALUES ";
        SqlParams params;
        for (std::size_t row = 0; row < kRowsPerStatement && next != packs.end(); ++row, ++next)
        {
            sql += row == 0 ? "(?, ?)" : ", (?, ?)";
            params.emplace_back(next->first);
            params.emplace_back(next->second ? 1 : 0);
        }
        mDatabase.execute(sql, params);
    }
}

void PresetRows::InsertInstruments(const std::set<int>& rows)
{
    std::string sql = "INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES ";
    SqlParams params;
    for (const int row : rows)
    {
        // Rows that the instrument table has no name for are left out, so the first row written
        // need not be the first of the set. That is why the comma below depends on params being
        // empty and not on a loop position.
        if (row <= 0 || GetInstrumentName(static_cast<uint32_t>(row)).empty())
            continue;
        sql += params.empty() ? "(?, ?, ?)" : ", (?, ?, ?)";
        params.emplace_back(row);
        params.emplace_back(GetInstrumentName(static_cast<uint32_t>(row)));
        params.emplace_back(std::to_string(GetInstrumentMajorVersion(static_cast<uint32_t>(row))));
    }
    // When every row was skipped the text ends after VALUES, which is not valid SQL, so nothing is
    // run.
    if (!params.empty())
        mDatabase.execute(sql, params);
}

void PresetRows::AddInstrumentRow(int row, const std::string& name, const std::string& version)
{
    if (row == 0 || name.empty())
        return;
    // A row already stored under this key keeps its name and version; an empty version is stored
    // as "1".
    mDatabase.execute("INSERT OR IGNORE INTO Instruments (key_id, name, version) VALUES (?, ?, ?)",
                      {row, name, version.empty() ? std::string("1") : version});
}

// Returns 0 for a failed statement and for a value that is not a number, so callers cannot tell an
// error from a missing row.
std::int64_t PresetRows::QueryKey(const std::string& sql, const SqlParams& params)
{
    std::string value;
    if (mDatabase.ExecuteForValue(sql, params, value) != kSqliteOk)
        return 0;
    return ParseKey(value);
}

// The insert does nothing when the pack is already there, and the look-up then finds the key in
// both cases. SQLite's last inserted row id would not do, since an ignored insert leaves it
// unchanged.
std::int64_t PresetRows::GetOrCreatePackKey(const std::string& name, bool factory)
{
    mDatabase.execute("INSERT OR IGNORE INTO Packs (name, factory) VALUES (?, ?)",
                      {name, factory ? 1 : 0});
    return FindPackKey(name, factory);
}

std::int64_t PresetRows::GetOrCreateSoundDesignerKey(const std::string& name)
{
    mDatabase.execute("INSERT OR IGNORE INTO Sound_Designers (name) VALUES (?)", {name});
    return FindSoundDesignerKey(name);
}

std::int64_t PresetRows::GetOrCreateTypeKey(const std::string& name)
{
    mDatabase.execute("INSERT OR IGNORE INTO Types (name) VALUES (?)", {name});
    return FindTypeKey(name);
}

std::int64_t PresetRows::FindPackKey(const std::string& name, bool factory)
{
    return QueryKey("SELECT key_id FROM Packs WHERE name = ? AND factory = ?",
                    {name, factory ? 1 : 0});
}

std::int64_t PresetRows::FindSoundDesignerKey(const std::string& name)
{
    return QueryKey("SELECT key_id FROM Sound_Designers WHERE name = ?", {name});
}

std::int64_t PresetRows::FindTypeKey(const std::string& name)
{
    return QueryKey("SELECT key_id FROM Types WHERE name = ?", {name});
}

// --- Preset rows -------------------------------------------------------------------------------

std::int64_t PresetRows::InsertPresetRow(const PresetDataId& id, std::int64_t typeKey,
                                         int instrument, std::int64_t soundDesignerKey,
                                         std::int64_t packKey, const std::string& filePath,
                                         std::int64_t time)
{
    // The normalized path is what identifies a row: the conflict clause and the look-up at the end
    // must use the same spelling. The key is one above the larger of the highest stored key and
    // the one remembered in Status: with 17 and 25 a new row gets 26, and with neither it gets 1.
    // The Status name is bound first because its placeholder stands inside the key expression,
    // ahead of the ten column values.
    const std::string path = NormalizePresetPath(filePath);
    // A new row's key lies above every key the library gave before; a row of the same file
    // keeps its own.
    mDatabase.execute(
        "INSERT INTO Preset_Id (key_id, name, type, instrument_key, sound_designer, pack, "
        "file_path, time_last_save, comment, mode, favorite) VALUES ((SELECT MAX(IFNULL((SELECT "
        "MAX(key_id) FROM Preset_Id), 0), IFNULL((SELECT CAST(value AS INTEGER) FROM Status "
        "WHERE name = ?), 0)) + 1), ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(file_path) DO "
        "UPDATE SET name = excluded.name, type = excluded.type, instrument_key = "
        "excluded.instrument_key, sound_designer = excluded.sound_designer, pack = excluded.pack, "
        "time_last_save = excluded.time_last_save, comment = excluded.comment, mode = "
        "excluded.mode, favorite = excluded.favorite",
        {kStatusLastPresetKey, id.name, typeKey, instrument, soundDesignerKey, packKey, path,
         std::to_string(time), id.comment, id.mode, id.favorite ? 1 : 0});
    // The key is read back by path because a row that was updated keeps its old key, not the one
    // computed above. It is 0 when no row could be stored.
    return QueryKey("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path});
}

// Creates everything the row refers to, including the instrument row and the characteristic names,
// so it needs no preparation. AddPreset leaves those two to its caller.
std::int64_t PresetRows::AddPresetFromId(const PresetDataId& id, const std::string& filePath,
                                         std::int64_t time, bool ownTransaction)
{
    std::optional<DatabaseTransaction> transaction;
    if (ownTransaction)
        transaction.emplace(mDatabase.BeginTransaction());
    // A time of 0 asks for the file's own modification time, with the clock as fallback when the
    // file cannot be read.
    if (time == 0)
        time = GetFileTime(filePath).value_or(mClock());
    const auto row = static_cast<uint32_t>(id.instrument);
    AddInstrumentRow(id.instrument, GetInstrumentName(row),
                     std::to_string(GetInstrumentMajorVersion(row)));
    const std::int64_t packKey = GetOrCreatePackKey(id.pack, id.factory);
    const std::int64_t soundDesignerKey = GetOrCreateSoundDesignerKey(id.soundDesigner);
    const std::int64_t typeKey = GetOrCreateTypeKey(id.type);
    const std::int64_t key =
        InsertPresetRow(id, typeKey, id.instrument, soundDesignerKey, packKey, filePath, time);
    // The names must be stored before the link step, which refuses the whole list when one of them
    // has no row.
    InsertCharacteristics(id.characteristics);
    if (key != 0)
        linkPresetToCharacteristics(id.characteristics, key, false);
    if (transaction)
        transaction->Commit();
    return key;
}

// Looks each name up first and inserts only what is missing, so after a bulk fill with
// InsertPacks, InsertTypes and InsertSoundDesigners it only reads those tables. The
// characteristics must already be stored through InsertCharacteristics; otherwise the row is
// written without the new links. No instrument row is added either.
std::int64_t PresetRows::AddPreset(const PresetDataId& id, const std::string& filePath,
                                   std::int64_t time, bool ownTransaction)
{
    std::optional<DatabaseTransaction> transaction;
    if (ownTransaction)
        transaction.emplace(mDatabase.BeginTransaction());
    if (time == 0)
        time = GetFileTime(filePath).value_or(mClock());
    std::int64_t packKey = FindPackKey(id.pack, id.factory);
    if (packKey == 0)
        packKey = GetOrCreatePackKey(id.pack, id.factory);
    std::int64_t soundDesignerKey = FindSoundDesignerKey(id.soundDesigner);
    if (soundDesignerKey == 0)
        soundDesignerKey = GetOrCreateSoundDesignerKey(id.soundDesigner);
    std::int64_t typeKey = FindTypeKey(id.type);
    if (typeKey == 0)
        typeKey = GetOrCreateTypeKey(id.type);
    const std::int64_t key =
        InsertPresetRow(id, typeKey, id.instrument, soundDesignerKey, packKey, filePath, time);
    if (key != 0)
        linkPresetToCharacteristics(id.characteristics, key, false);
    if (transaction)
        transaction->Commit();
    return key;
}

// Rewrites the columns of an existing row from the identity, except its name, file path and
// instrument, which stay as stored. The time is taken as given; unlike in AddPreset, 0 is not
// replaced by the file's time.
void PresetRows::UpdatePresetRow(const PresetDataId& id, std::int64_t key, std::int64_t time,
                                 bool ownTransaction)
{
    std::optional<DatabaseTransaction> transaction;
    if (ownTransaction)
        transaction.emplace(mDatabase.BeginTransaction());
    ColumnValues values;
    values.time = time;
    values.packKey = FindPackKey(id.pack, id.factory);
    if (*values.packKey == 0)
        values.packKey = GetOrCreatePackKey(id.pack, id.factory);
    values.soundDesignerKey = FindSoundDesignerKey(id.soundDesigner);
    if (*values.soundDesignerKey == 0)
        values.soundDesignerKey = GetOrCreateSoundDesignerKey(id.soundDesigner);
    values.typeKey = FindTypeKey(id.type);
    if (*values.typeKey == 0)
        values.typeKey = GetOrCreateTypeKey(id.type);
    values.favorite = id.favorite;
    values.comment = id.comment;
    values.mode = id.mode;
    UpdatePresetColumns(key, values);
    linkPresetToCharacteristics(id.characteristics, key, false);
    if (transaction)
        transaction->Commit();
}

// Writes only the fields that hold a value; an unset one leaves its column alone. The save time
// has no unset state and is written each time, so the SET list is never empty and every later
// column can start with a comma.
void PresetRows::UpdatePresetColumns(std::int64_t key, const ColumnValues& values)
{
    std::string sql = "UPDATE Preset_Id SET time_last_save = ?";
    SqlParams params{std::to_string(values.time)};
    // Adds the column text and its value together, which keeps the placeholders and the parameters
    // in the same order.
    const auto set = [&](const char* column, SqlValue value) {
        sql += std::string(", ") + column + " = ?";
        params.push_back(std::move(value));
    };
    if (values.soundDesignerKey)
        set("sound_designer", *values.soundDesignerKey);
    if (values.favorite)
        set("favorite", *values.favorite ? 1 : 0);
    if (values.comment)
        set("comment", *values.comment);
    if (values.typeKey)
        set("type", *values.typeKey);
    if (values.packKey)
        set("pack", *values.packKey);
    if (values.name)
        set("name", *values.name);
    // Normalized as in InsertPresetRow, so that a later insert of the same file meets this row as
    // a conflict and does not add a second one.
    if (values.filePath)
        set("file_path", NormalizePresetPath(*values.filePath));
    if (values.mode)
        set("mode", *values.mode);
    sql += " WHERE key_id = ?";
    // The key belongs to the last placeholder, so it must be added after all the column values.
    params.emplace_back(key);
    mDatabase.execute(sql, params);
}

// Makes the preset's links match the given names exactly: links to other characteristics are
// deleted, then missing ones are added. With links to A and B and the names B and C, A goes, B
// stays and C is added. When a name is not in Characteristics it returns false before any link has
// changed.
bool PresetRows::linkPresetToCharacteristics(const std::vector<std::string>& names,
                                             std::int64_t key, bool ownTransaction)
{
    std::optional<DatabaseTransaction> transaction;
    if (ownTransaction)
        transaction.emplace(mDatabase.BeginTransaction());
    // Repeats must go because the check below compares counts: the same name given twice would
    // find one key for two names and be refused.
    const std::vector<std::string> unique = Unique(names);
    // An empty list means "no characteristics" and needs its own path, since the insert further
    // down would have no rows after VALUES.
    if (unique.empty())
    {
        mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {key});
        if (transaction)
            transaction->Commit();
        return true;
    }
    std::vector<std::string> keys;
    mDatabase.ExecuteForList("SELECT key_id FROM Characteristics WHERE name IN (" +
                                 SqlPlaceholders(unique.size()) + ")",
                             SqlParams(unique.begin(), unique.end()), keys);
    if (keys.size() != unique.size())
    {
        // An assertion's form, without its exception: the caller is told by the result.
        Log()->Log(kLogDatabase, CLog::kError, "assert fail  => ", "linkPresetToCharacteristics",
                   "\n", "at file : ", __FILE__, " +", __LINE__, "\n",
                   "Some characteristics are missing in the database (preset key ", key, ")");
        return false;
    }
    // The preset key comes first because its placeholder stands before the NOT IN list.
    SqlParams params{key};
    for (const std::string& characteristic : keys)
        params.emplace_back(ParseKey(characteristic));
    mDatabase.execute(
        "DELETE FROM Preset_Characteristics WHERE preset_key = ? AND "
        "characteristic_key NOT IN (" +
            SqlPlaceholders(keys.size()) + ")",
        params);
    // The links that survived the delete are offered again here; OR IGNORE passes over them.
    std::string insert =
        "INSERT OR IGNORE INTO Preset_Characteristics (preset_key, characteristic_key) VALUES ";
    SqlParams pairs;
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        insert += i == 0 ? "(?, ?)" : ", (?, ?)";
        pairs.emplace_back(key);
        pairs.emplace_back(ParseKey(keys[i]));
    }
    mDatabase.execute(insert, pairs);
    if (transaction)
        transaction->Commit();
    return true;
}

// --- Favourites, deletion, look-ups ------------------------------------------------------------

int PresetRows::SetPresetColumn(const std::vector<std::int64_t>& keys, const std::string& column,
                                const SqlValue& value)
{
    if (keys.empty())
        return kSqliteOk;
    // The column name becomes part of the SQL text, so only known columns of Preset_Id are
    // accepted. The key column is refused because links and playlists refer to presets by it.
    if (!IsLibraryColumn("Preset_Id", column) || column == "key_id")
    {
        Log()->Log(kLogDatabase, CLog::kError, "SetPresetColumn refused for column '", column, "'");
        return kSqliteError;
    }
    // A failing batch does not stop the later ones; the first bad code is what the caller gets. A
    // caller that wants all or nothing must wrap the call in a transaction, as SetFavorite does.
    int firstFailure = kSqliteOk;
    for (std::size_t begin = 0; begin < keys.size(); begin += kRowsPerStatement)
    {
        const std::size_t end = std::min(keys.size(), begin + kRowsPerStatement);
        // The new value fills the placeholder in SET, ahead of the keys in the IN list.
        SqlParams params{value};
        const SqlParams keyParams = KeyParams(keys, begin, end);
        params.insert(params.end(), keyParams.begin(), keyParams.end());
        const int result =
            mDatabase.execute("UPDATE Preset_Id SET `" + column + "` = ? WHERE key_id IN (" +
                                  SqlPlaceholders(end - begin) + ")",
                              params);
        if (firstFailure == kSqliteOk)
            firstFailure = result;
    }
    return firstFailure;
}

// Marks the rows first, then each preset's file in turn. A file that cannot be updated gets its
// row's mark taken back and the loop goes on, so false means that at least one preset was not
// marked, not that none was.
bool PresetRows::SetFavorite(const std::vector<std::int64_t>& keys, bool favorite)
{
    if (keys.empty())
        return true;
    // The rows first, all of them in one transaction: a library that cannot be written keeps
    // every mark, and the files keep theirs, so rows and files never disagree.
    {
        // The block ends the transaction before the file work starts, so the corrections and time
        // updates in the loop are statements of their own and one failing file does not undo the
        // others.
        DatabaseTransaction transaction = mDatabase.BeginTransaction();
        if (!transaction.IsActive() ||
            SetPresetColumn(keys, "favorite", favorite ? 1 : 0) != kSqliteOk ||
            transaction.Commit() != kSqliteOk)
        {
            Log()->Log(kLogPreset, CLog::kError,
                       "Cannot mark favourites: the library database cannot be written");
            return false;
        }
    }

    bool allMarked = true;
    for (const std::int64_t key : keys)
    {
        const std::string path = GetFilePathByKey(key);
        if (path.empty())
            continue;  // no such row: nothing was marked
        // Writes the opposite flag to this one row, so that it does not claim a mark that the file
        // lacks.
        const auto fail = [&](const char* what) {
            Log()->Log(kLogPreset, CLog::kError, what, path);
            SetPresetColumn({key}, "favorite", favorite ? 0 : 1);
            allMarked = false;
        };
        if (!IsUnderPresetsRoot(path))
        {
            fail("Cannot write preset outside the presets folder ");
            continue;
        }
        PresetDataId id;
        if (!mFiles.ReadPresetId(path, id))
        {
            fail("Cannot read preset ");
            continue;
        }
        // A factory preset's mark goes to a sidecar and the preset file itself is not rewritten,
        // so its save time in the row needs no update.
        if (id.factory)
        {
            id.favorite = favorite;
            if (!mFiles.WriteFavoriteSidecar(path, id))
                fail("Cannot write preset ");
            continue;
        }
        // A user preset carries the mark in its own file, so the whole preset is read and written
        // back with only that flag changed.
        PresetData preset;
        if (!mFiles.ReadPreset(path, preset))
        {
            fail("Cannot read preset ");
            continue;
        }
        preset.id.favorite = favorite;
        if (!mFiles.WritePreset(path, preset))
        {
            fail("Cannot write preset ");
            continue;
        }
        // The row already holds what the file now says: the next update need not read it.
        if (const auto time = GetFileTime(path))
            mDatabase.execute("UPDATE Preset_Id SET time_last_save = ? WHERE key_id = ?",
                              {std::to_string(*time), key});
    }
    return allMarked;
}

// The result is empty when no row has this key; DeletePresetByKey passes that on, and DeletePreset
// then leaves the disk alone.
std::string PresetRows::GetFilePathByKey(std::int64_t key)
{
    std::string path;
    mDatabase.ExecuteForValue("SELECT file_path FROM Preset_Id WHERE key_id = ?", {key}, path);
    return path;
}

std::vector<std::string> PresetRows::GetCharacteristicsOfKey(std::int64_t key)
{
    std::vector<std::string> names;
    mDatabase.ExecuteForList(
        "SELECT c.name FROM Characteristics c INNER JOIN Preset_Characteristics pc ON "
        "pc.characteristic_key = c.key_id WHERE pc.preset_key = ? ORDER BY c.name ASC",
        {key}, names);
    return names;
}

// Keeps the highest key ever given, so that InsertPresetRow does not give a deleted preset's key
// to a new one. It must run before the delete: if 30 is the top key and its row goes, Status still
// says 30 and the next preset gets 31. The stored value never falls, and the casts make the
// comparison numeric, since as text "9" would rank above "10".
void PresetRows::RememberHighestKey()
{
    mDatabase.execute(
        "INSERT INTO Status (name, value, timestamp) VALUES (?, (SELECT IFNULL(MAX(key_id), 0) "
        "FROM Preset_Id), ?) ON CONFLICT(name) DO UPDATE SET value = CAST(MAX(CAST(value AS "
        "INTEGER), CAST(excluded.value AS INTEGER)) AS TEXT), timestamp = excluded.timestamp",
        {kStatusLastPresetKey, std::to_string(mClock())});
}

// Removes the row, its links and its file together. The file goes last, while the transaction is
// still open, so a failed removal can still undo the row changes. An empty path deletes only the
// database side.
bool PresetRows::DeletePreset(std::int64_t key, const std::string& filePath)
{
    if (!filePath.empty() && !IsUnderPresetsRoot(filePath))
    {
        Log()->Log(kLogPreset, CLog::kError, "Failed to remove preset ", key,
                   " : its file is outside the presets folder: ", filePath);
        return false;
    }
    DatabaseTransaction transaction = mDatabase.BeginTransaction();
    RememberHighestKey();
    // Playlist entries are kept and pointed at -1, so a playlist does not lose the entry itself.
    mDatabase.execute("UPDATE Preset_Playlists SET preset_key = -1 WHERE preset_key = ?", {key});
    mDatabase.execute("DELETE FROM Preset_Characteristics WHERE preset_key = ?", {key});
    mDatabase.execute("DELETE FROM Preset_Id WHERE key_id = ?", {key});
    if (!filePath.empty())
    {
        std::error_code error;
        // A file that is already gone is not an error for this call, so its row can still be
        // deleted.
        std::filesystem::remove(std::filesystem::u8path(filePath), error);
        if (error)
        {
            Log()->Log(kLogPreset, CLog::kError, "Failed to remove preset ", key,
                       " with error : ", error.message());
            return false;  // the transaction rolls back: the row stays with its file
        }
    }
    return transaction.Commit() == kSqliteOk;
}

bool PresetRows::DeletePresetByKey(std::int64_t key)
{
    return DeletePreset(key, GetFilePathByKey(key));
}

namespace {

// The found flag separates a missing row from one whose columns are NULL, as both would leave the
// other fields empty.
struct StoredPreset
{
    bool found = false;
    std::string filePath;
    std::int64_t soundDesignerKey = 0;
};

// Row callback for the two columns that updatePreset selects, in that order. NULL reads as "" or
// 0, and returning 0 lets the statement go on.
int ReadStoredPreset(void* context, int columnCount, char** values, char**)
{
    if (columnCount != 2)
        return 0;
    auto& stored = *static_cast<StoredPreset*>(context);
    stored.found = true;
    stored.filePath = values[0] != nullptr ? values[0] : "";
    stored.soundDesignerKey = values[1] != nullptr ? ParseKey(values[1]) : 0;
    return 0;
}

}  // namespace

// Applies an edit to the preset's file and then to its row. The checks that can refuse come before
// the first write, and the row is changed only once the file is in place. Returns the new identity
// with the old and new paths, or nothing when the edit was refused.
std::optional<EditedPreset> PresetRows::updatePreset(const PresetEditRecord& record,
                                                     std::int64_t key, bool writeComment,
                                                     bool writeCharacteristics)
{
    // Logs the reason with the key after it, which is why each message ends in "key_id=".
    const auto refuse = [&](const std::string& why) {
        Log()->Log(kLogPreset, CLog::kError, why, key);
        return std::optional<EditedPreset>();
    };
    StoredPreset stored;
    mDatabase.execute("SELECT file_path, sound_designer FROM Preset_Id WHERE key_id = ?", {key},
                      ReadStoredPreset, &stored);
    if (!stored.found)
        return refuse("Preset not found in DB. key_id=");
    if (stored.filePath.empty())
        return refuse("Preset path not exiting. key_id=");
    if (!IsUnderPresetsRoot(stored.filePath))
        return refuse("Preset file outside the presets folder, not edited. key_id=");

    // The characteristics come from the database and not from the record: with
    // writeCharacteristics the file receives the links stored at this moment, so a caller changing
    // them must link them first.
    const std::vector<std::string> characteristics = GetCharacteristicsOfKey(key);
    PresetData preset;
    if (!mFiles.ReadPreset(stored.filePath, preset))
        return refuse("Cannot read preset of key_id=");
    // A reference into the preset, so the changes below are part of what WritePreset stores.
    PresetDataId& id = preset.id;

    // A field holding kMultipleSelection means "leave as it is", as when several presets with
    // different values are edited at once.
    const auto given = [](const std::string& field) { return field != kMultipleSelection; };
    const std::string name = given(record.name) ? record.name : id.name;
    const std::string pack = given(record.pack) ? record.pack : id.pack;
    // Both become parts of a file path, so they are checked even when they come from the file and
    // not from the record.
    if (!mFiles.IsSafeName(name) || !mFiles.IsSafeName(pack))
        return refuse("Preset name or pack refused (\"" + name + "\", \"" + pack +
                      "\"), not edited. key_id=");
    const bool packChanged = pack != id.pack;

    id.name = name;
    id.pack = pack;
    if (given(record.soundDesigner))
        id.soundDesigner = record.soundDesigner;
    if (given(record.type))
        id.type = record.type;
    if (writeCharacteristics)
        id.characteristics = characteristics;
    id.saveTime = mClock();
    id.favorite = record.favorite;
    if (writeComment)
        id.comment = record.comment;

    // The file stays in its folder unless the pack changes. A new pack means a path built from the
    // root, the instrument's folder, the factory or user bank folder and the pack name.
    std::string folder = GetParentFolder(stored.filePath);
    if (packChanged)
    {
        const std::string instrumentFolder = mFiles.GetInstrumentFolderName(id.instrument);
        if (instrumentFolder.empty())
            return refuse("Preset of no known instrument cannot change its pack. key_id=");
        folder = JoinPath(JoinPath(JoinPath(mPresetsRoot, instrumentFolder),
                                   id.factory ? kFactoryBankFolder : kUserBankFolder),
                          pack);
    }
    // The preset's name is also its file name, so a rename moves the file even within the same
    // pack. Both paths are compared in normalized form, so a mere difference in spelling does not
    // count as a move.
    const std::string target = NormalizePresetPath(JoinPath(folder, name));
    const bool moved = target != NormalizePresetPath(stored.filePath);
    std::error_code error;
    if (moved && std::filesystem::exists(std::filesystem::u8path(target), error))
        return refuse("Another preset already has the file " + target + ", not edited. key_id=");

    // On a move the new file is written before the old one is removed, so a failed write leaves
    // the preset's old file in place.
    if (!mFiles.WritePreset(target, preset))
        return refuse("Cannot write preset " + target + " of key_id=");
    if (moved)
    {
        std::filesystem::remove(std::filesystem::u8path(stored.filePath), error);
        if (error)
        {
            // Keep one copy only: the preset stays where it was.
            std::error_code ignored;
            std::filesystem::remove(std::filesystem::u8path(target), ignored);
            return refuse("Cannot move preset (" + error.message() + "), not edited. key_id=");
        }
    }
    if (id.factory)
        mFiles.WriteFavoriteSidecar(target, id);

    ColumnValues values;
    // Stores the time of the file just written, so that the row agrees with the file; the edit's
    // own save time serves when the file's cannot be read.
    values.time = GetFileTime(target).value_or(id.saveTime);
    // Without a new sound designer the row keeps the key it had, whatever name the file carries.
    values.soundDesignerKey = given(record.soundDesigner)
                                  ? GetOrCreateSoundDesignerKey(record.soundDesigner)
                                  : stored.soundDesignerKey;
    values.favorite = record.favorite;
    if (writeComment)
        values.comment = record.comment;
    if (given(record.type))
        values.typeKey = GetOrCreateTypeKey(record.type);
    // The pack, type and name columns are written only when the record gives them, even though the
    // file was saved with all three.
    if (given(record.pack))
        values.packKey = GetOrCreatePackKey(pack, id.factory);
    if (given(record.name))
        values.name = name;
    values.filePath = target;
    values.mode = id.mode;
    UpdatePresetColumns(key, values);
    return EditedPreset{id, stored.filePath, target};
}

// The prefix ends in "/" so that a root of "/a/Presets" does not match "/a/Presets2/x". The path
// must be longer than the prefix, so the root itself is refused, and an empty root refuses every
// path.
bool PresetRows::IsUnderPresetsRoot(const std::string& path) const
{
    if (mPresetsRoot.empty() || path.empty())
        return false;
    const std::string normalized = NormalizePresetPath(path);
    const std::string prefix = mPresetsRoot == "/" ? mPresetsRoot : mPresetsRoot + "/";
    return normalized.size() > prefix.size() && normalized.compare(0, prefix.size(), prefix) == 0;
}

// Modification time in whole seconds since 1970. An empty path or a failed stat gives no value,
// and each caller picks its own fallback.
std::optional<std::int64_t> PresetRows::GetFileTime(const std::string& path)
{
    struct stat status
    {
    };
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(status.st_mtime);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
