/*
 * Stores and reads one product's playlists in the shared preset library through bound SQL
 * statements. The writing methods turn a playlist position into its row key with FindPlaylistKey,
 * limited to this product's instrument row, and then change rows by that key. The reading methods
 * join the tables themselves, and row callbacks append each result to the container passed as the
 * context pointer. Changes that belong together run in one transaction, which an early return
 * leaves uncommitted, so a playlist and its slots appear or vanish together. Nothing read is kept
 * between calls.
 */
#include "jucemeridanelib/PresetBrowser/Playlists/PresetPlaylists.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"

#include <cstdlib>
#include <map>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

CLog* Log()
{
    return CSingleton<CLog>::GetInstance();
}

// The whole text must read as a number: "42" gives 42, while "42x" gives no key. The empty text,
// which a look-up leaves behind when it finds no row, gives no key either.
std::optional<std::int64_t> ParseKey(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0')
        return std::nullopt;
    return value;
}

// Takes the number the text starts with: "12abc" gives 12, "abc" and NULL give 0. Callbacks that
// must tell NULL from a real 0 check the pointer first.
int ParseInt(const char* text)
{
    return text != nullptr ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
}

bool IsPlaylistIdx(int idx)
{
    return idx >= 0 && idx < kMaxPlaylistCount;
}

bool IsSlot(int slot)
{
    return slot >= 0 && slot < kPlaylistSlotCount;
}

// Writes the log entry and nothing else; the caller has to leave the slot out itself.
void RefuseSlot(int slot, const std::string& path)
{
    Log()->Log(kLogPreset, CLog::kError, "Playlist slot ", slot, " refused for ", path,
               ": slots are numbered 0 to ", kPlaylistSlotCount - 1);
}

// Row callback of GetPlaylists, with the columns idx, name and factory in that order. A row
// without an idx is passed over, because reading it as 0 would place it at a real position.
// Returning 0 lets the statement go on to the next row.
int ReadInfo(void* context, int columnCount, char** values, char**)
{
    if (columnCount != 3 || values[0] == nullptr)
        return 0;
    static_cast<std::vector<PlaylistInfo>*>(context)->push_back(
        {values[1] != nullptr ? values[1] : "", ParseInt(values[0]), ParseInt(values[2]) > 0});
    return 0;
}

// Row callback of GetPlaylistsOfPreset. Column 0, the playlist key, is not read here; the query
// selects it so that DISTINCT can tell playlists of the same name apart.
int ReadReference(void* context, int columnCount, char** values, char**)
{
    if (columnCount != 4 || values[2] == nullptr)
        return 0;
    static_cast<std::vector<PlaylistReference>*>(context)->push_back(
        {ParseInt(values[2]), values[1] != nullptr ? values[1] : "", ParseInt(values[3])});
    return 0;
}

// Row callback of GetPlaylistContent, whose outer join gives a NULL path for a slot without a
// preset. That becomes the empty path that marks an empty slot.
int ReadItem(void* context, int columnCount, char** values, char**)
{
    if (columnCount != 2 || values[0] == nullptr)
        return 0;
    static_cast<std::vector<PlaylistItem>*>(context)->push_back(
        {ParseInt(values[0]), values[1] != nullptr ? values[1] : ""});
    return 0;
}

}  // namespace

// The length is counted in bytes, which equals characters here because the permitted set is plain
// ASCII. "Live 1" passes, "Live/1" does not, since the slash is outside the set.
bool IsTypedPlaylistNameAllowed(const std::string& name)
{
    return !name.empty() && name.size() <= static_cast<std::size_t>(kPlaylistNameMaxLength) &&
           name.find_first_not_of(kPlaylistNameCharacters) == std::string::npos;
}

PresetPlaylists::PresetPlaylists(Database& database, int instrument)
    : mDatabase(database), mInstrument(instrument)
{
}

// When no row matches, the text stays empty and ParseKey turns it into no key. Callers take that
// as no playlist at this position.
std::optional<std::int64_t> PresetPlaylists::FindPlaylistKey(int idx)
{
    std::string key;
    mDatabase.ExecuteForValue("SELECT key_id FROM Playlists WHERE idx = ? AND instrument_id = ?",
                              {idx, mInstrument}, key);
    return ParseKey(key);
}

bool PresetPlaylists::AddPlaylist(const std::string& name, int idx, bool factory)
{
    if (name.empty() || idx < 0)
        return false;
    if (!IsPlaylistIdx(idx))
    {
        Log()->Log(kLogPreset, CLog::kError, "Playlist ", name, " refused: index ", idx,
                   " is not between 0 and ", kMaxPlaylistCount - 1);
        return false;
    }
    DatabaseTransaction transaction = mDatabase.BeginTransaction();
    if (const std::optional<std::int64_t> key = FindPlaylistKey(idx))
    {
        // IS NOT leaves the row untouched when it already has this name, and the method still
        // returns true. Unlike <>, it also matches a row whose name is NULL.
        if (mDatabase.execute("UPDATE Playlists SET name = ?1 WHERE key_id = ?2 AND name IS NOT ?1",
                              {name, *key}) != kSqliteOk)
            return false;
        return transaction.Commit() == kSqliteOk;
    }
    if (mDatabase.execute(
            "INSERT INTO Playlists (name, idx, instrument_id, factory) VALUES (?, ?, ?, ?)",
            {name, idx, mInstrument, factory}) != kSqliteOk)
        return false;
    // The slot rows refer to the playlist by key_id, so the key of the row just inserted is looked
    // up before they are made.
    const std::optional<std::int64_t> key = FindPlaylistKey(idx);
    if (!key)
        return false;
    // The recursive query counts from 0 while n + 1 is below the bound slot count: with 128 it
    // yields 0 to 127, thus 128 rows, each starting with preset key -1 for empty.
    if (mDatabase.execute("WITH RECURSIVE slot(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM slot "
                          "WHERE n + 1 < ?) INSERT INTO Preset_Playlists (preset_key, "
                          "playlist_key, idx) SELECT -1, ?, n FROM slot",
                          {kPlaylistSlotCount, *key}) != kSqliteOk)
        return false;  // the playlist goes with the rollback: no playlist without its slots
    return transaction.Commit() == kSqliteOk;
}

// The path is normalised first so that it compares equal to the form kept in file_path; a path the
// library does not hold gives no key.
std::optional<std::int64_t> PresetPlaylists::FindPresetKey(const std::string& path)
{
    std::string key;
    mDatabase.ExecuteForValue("SELECT key_id FROM Preset_Id WHERE file_path = ?",
                              {NormalizePresetPath(path)}, key);
    return ParseKey(key);
}

// There are four cases. An existing row takes the preset's key, or -1 when there is no preset; a
// missing row is made for a known preset and is left missing without one. The caller must have
// looked up slotKey for this same playlist and slot, since the update goes by that key alone.
void PresetPlaylists::FillSlot(std::int64_t playlistKey, int slot,
                               std::optional<std::int64_t> presetKey,
                               std::optional<std::int64_t> slotKey)
{
    // The IS NOT condition avoids rewriting a row that already holds the value, as happens when an
    // unchanged playlist is loaded again.
    if (slotKey)
        mDatabase.execute(
            "UPDATE Preset_Playlists SET preset_key = ?1 WHERE key_id = ?2 AND preset_key IS NOT "
            "?1",
            {presetKey ? *presetKey : -1, *slotKey});
    else if (presetKey)
        mDatabase.execute(
            "INSERT OR IGNORE INTO Preset_Playlists (preset_key, playlist_key, idx) "
            "VALUES (?, ?, ?)",
            {*presetKey, playlistKey, slot});
}

void PresetPlaylists::AddPresetToPlaylist(const std::string& path, int playlistIdx, int slot)
{
    if (!IsSlot(slot))
    {
        RefuseSlot(slot, path);
        return;
    }
    DatabaseTransaction transaction = mDatabase.BeginTransaction();
    const std::optional<std::int64_t> playlistKey = FindPlaylistKey(playlistIdx);
    if (!playlistKey)
        return;
    // An unknown path does not stop the method: FillSlot receives no preset key and empties the
    // slot, so the former preset does not stay in it.
    const std::optional<std::int64_t> presetKey = FindPresetKey(path);
    std::string slotKey;
    mDatabase.ExecuteForValue(
        "SELECT key_id FROM Preset_Playlists WHERE idx = ? AND playlist_key = ?",
        {slot, *playlistKey}, slotKey);
    FillSlot(*playlistKey, slot, presetKey, ParseKey(slotKey));
    transaction.Commit();
}

// Reads the slot rows once into a map and then handles each item by its number. Items are applied
// in order, so when two name slot 5 the later one decides its content. A slot number out of range
// costs that item alone, and the rest are still filled.
void PresetPlaylists::FillPlaylistSlots(int playlistIdx, const std::vector<PlaylistItem>& items)
{
    DatabaseTransaction transaction = mDatabase.BeginTransaction();
    const std::optional<std::int64_t> playlistKey = FindPlaylistKey(playlistIdx);
    if (!playlistKey)
        return;
    // Maps slot number to row key. Rows arrive by ascending key_id and assignment overwrites, so
    // if two rows had the same slot number, the one with the higher key would be used.
    std::map<int, std::int64_t> slotKeys;
    mDatabase.execute(
        "SELECT idx, key_id FROM Preset_Playlists WHERE playlist_key = ? ORDER BY key_id ASC",
        {*playlistKey},
        [](void* context, int columnCount, char** values, char**) {
            if (columnCount == 2 && values[0] != nullptr && values[1] != nullptr)
                (*static_cast<std::map<int, std::int64_t>*>(context))[ParseInt(values[0])] =
                    std::strtoll(values[1], nullptr, 10);
            return 0;
        },
        &slotKeys);
    for (const PlaylistItem& item : items)
    {
        if (!IsSlot(item.idx))
        {
            RefuseSlot(item.idx, item.path);
            continue;
        }
        const auto slotKey = slotKeys.find(item.idx);
        FillSlot(*playlistKey, item.idx, FindPresetKey(item.path),
                 slotKey != slotKeys.end() ? std::optional<std::int64_t>(slotKey->second)
                                           : std::nullopt);
        // FillSlot makes no row for an unknown preset, so this look-up can come back empty; the
        // map then stays without the slot and a later item may still create it.
        if (slotKey == slotKeys.end())
        {
            // A row made now is the one later items of that slot update.
            std::string made;
            mDatabase.ExecuteForValue(
                "SELECT key_id FROM Preset_Playlists WHERE idx = ? AND playlist_key = ?",
                {item.idx, *playlistKey}, made);
            if (const std::optional<std::int64_t> key = ParseKey(made))
                slotKeys[item.idx] = *key;
        }
    }
    transaction.Commit();
}

// No range check is needed: a slot number without a row matches nothing in the update.
void PresetPlaylists::ClearPlaylistSlot(int playlistIdx, int slot)
{
    const std::optional<std::int64_t> playlistKey = FindPlaylistKey(playlistIdx);
    if (!playlistKey)
        return;
    mDatabase.execute(
        "UPDATE Preset_Playlists SET preset_key = -1 WHERE idx = ? AND playlist_key = ?",
        {slot, *playlistKey});
}

bool PresetPlaylists::DeletePlaylist(int idx)
{
    DatabaseTransaction transaction = mDatabase.BeginTransaction();
    const std::optional<std::int64_t> key = FindPlaylistKey(idx);
    if (!key)
        return false;
    // Slot rows go first, then the playlist they refer to. If either statement fails, the return
    // comes before the commit and neither deletion is kept.
    if (mDatabase.execute("DELETE FROM Preset_Playlists WHERE playlist_key = ?", {*key}) !=
            kSqliteOk ||
        mDatabase.execute("DELETE FROM Playlists WHERE key_id = ?", {*key}) != kSqliteOk)
        return false;
    return transaction.Commit() == kSqliteOk;
}

// Compares the path as given, without the normalising that FindPresetKey does, so the caller must
// pass it in its stored form. One update empties all matching slots, and the rows themselves stay.
void PresetPlaylists::RemovePresetFromPlaylist(const std::string& path, int idx)
{
    const std::optional<std::int64_t> playlistKey = FindPlaylistKey(idx);
    std::string text;
    mDatabase.ExecuteForValue("SELECT key_id FROM Preset_Id WHERE file_path = ?", {path}, text);
    const std::optional<std::int64_t> presetKey = ParseKey(text);
    if (!playlistKey || !presetKey)
        return;
    mDatabase.execute(
        "UPDATE Preset_Playlists SET preset_key = -1 WHERE preset_key = ? AND playlist_key = ?",
        {*presetKey, *playlistKey});
}

bool PresetPlaylists::MovePlaylist(int previousIdx, int newIdx)
{
    if (!IsPlaylistIdx(newIdx))
    {
        Log()->Log(kLogPreset, CLog::kError, "Playlist ", previousIdx, " not moved: index ", newIdx,
                   " is not between 0 and ", kMaxPlaylistCount - 1);
        return false;
    }
    DatabaseTransaction transaction = mDatabase.BeginTransaction();
    const std::optional<std::int64_t> key = FindPlaylistKey(previousIdx);
    if (!key)
        return false;
    // Has to come before the test for an occupied target, which would otherwise find the playlist
    // itself and refuse the move. Nothing has been written, so there is nothing to commit.
    if (newIdx == previousIdx)
        return true;
    if (FindPlaylistKey(newIdx))
    {
        Log()->Log(kLogPreset, CLog::kError, "Playlist ", previousIdx,
                   " not moved: another playlist is at index ", newIdx);
        return false;
    }
    if (mDatabase.execute("UPDATE Playlists SET idx = ? WHERE key_id = ?", {newIdx, *key}) !=
        kSqliteOk)
        return false;
    return transaction.Commit() == kSqliteOk;
}

std::vector<PlaylistInfo> PresetPlaylists::GetPlaylists()
{
    std::vector<PlaylistInfo> playlists;
    mDatabase.execute(
        "SELECT idx, name, factory FROM Playlists WHERE instrument_id = ? ORDER BY "
        "idx ASC, key_id ASC",
        {mInstrument}, &ReadInfo, &playlists);
    return playlists;
}

// The temporary list lives until the loop ends, so its names can be moved out instead of copied.
std::vector<std::string> PresetPlaylists::GetPlaylistNames()
{
    std::vector<std::string> names;
    for (PlaylistInfo& playlist : GetPlaylists())
        names.push_back(std::move(playlist.name));
    return names;
}

std::vector<PlaylistReference> PresetPlaylists::GetPlaylistsOfPreset(const std::string& path)
{
    std::vector<PlaylistReference> references;
    if (path.empty())
        return references;
    // A preset in slots 3 and 40 of one playlist joins to two rows, which DISTINCT reduces to one.
    // There is no instrument condition, because playlists of other products count too.
    mDatabase.execute(
        "SELECT DISTINCT p.key_id, p.name, p.idx, p.instrument_id FROM Playlists p INNER JOIN "
        "Preset_Playlists pp ON pp.playlist_key = p.key_id INNER JOIN Preset_Id pi ON pi.key_id = "
        "pp.preset_key WHERE pi.file_path = ? ORDER BY p.idx ASC, p.instrument_id ASC, "
        "p.key_id ASC",
        {path}, &ReadReference, &references);
    return references;
}

std::vector<PlaylistItem> PresetPlaylists::GetPlaylistContent(int idx)
{
    std::vector<PlaylistItem> items;
    items.reserve(kPlaylistSlotCount);
    // The outer join keeps slots whose preset_key matches no preset row; an inner join would drop
    // the empty slots and shift the position of later ones in the result.
    mDatabase.execute(
        "SELECT pp.idx, pi.file_path FROM Preset_Playlists pp INNER JOIN Playlists pl ON "
        "pl.key_id = pp.playlist_key LEFT OUTER JOIN Preset_Id pi ON pi.key_id = pp.preset_key "
        "WHERE pl.instrument_id = ? AND pl.idx = ? ORDER BY pp.idx ASC, pp.key_id ASC",
        {mInstrument, idx}, &ReadItem, &items);
    return items;
}

// Uses the same joins and ordering as GetPlaylistContent, so entry n of both lists describes the
// same slot row as long as the playlist is not changed in between.
std::vector<std::string> PresetPlaylists::GetSlotPresetNames(int idx)
{
    std::vector<std::string> names;
    names.reserve(kPlaylistSlotCount);
    mDatabase.execute(
        "SELECT pi.name FROM Preset_Playlists pp INNER JOIN Playlists pl ON pl.key_id = "
        "pp.playlist_key LEFT OUTER JOIN Preset_Id pi ON pi.key_id = pp.preset_key WHERE "
        "pl.instrument_id = ? AND pl.idx = ? ORDER BY pp.idx ASC, pp.key_id ASC",
        {mInstrument, idx},
        [](void* context, int columnCount, char** values, char**) {
            if (columnCount == 1)
                static_cast<std::vector<std::string>*>(context)->push_back(
                    values[0] != nullptr ? values[0] : "");
            return 0;
        },
        &names);
    return names;
}

std::vector<std::pair<int, PlaylistItem>> PresetPlaylists::GetFilledSlots()
{
    std::vector<std::pair<int, PlaylistItem>> slots;
    // Here the inner join to Preset_Id is what drops empty slots, since they have no preset row to
    // match. The callback also passes over a preset row with an empty path.
    mDatabase.execute(
        "SELECT pl.idx, pp.idx, pi.file_path FROM Preset_Playlists pp INNER JOIN Playlists pl ON "
        "pl.key_id = pp.playlist_key INNER JOIN Preset_Id pi ON pi.key_id = pp.preset_key WHERE "
        "pl.instrument_id = ? ORDER BY pl.idx ASC, pp.idx ASC, pp.key_id ASC",
        {mInstrument},
        [](void* context, int columnCount, char** values, char**) {
            if (columnCount == 3 && values[0] != nullptr && values[1] != nullptr &&
                values[2] != nullptr && values[2][0] != '\0')
                static_cast<std::vector<std::pair<int, PlaylistItem>>*>(context)->push_back(
                    {ParseInt(values[0]), {ParseInt(values[1]), values[2]}});
            return 0;
        },
        &slots);
    return slots;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
