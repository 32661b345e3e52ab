#pragma once
// PresetRows: every write of the preset library's rows outside the schema: the lookup tables
// (Instruments, Types, Sound_Designers, Packs, Characteristics) filled in bulk or one name at a
// time, one preset's row added or rewritten from its identity, its characteristic links, the
// favourite mark (row and file), deletion, and the information panel's edit of a preset (row
// and file: rename, move to another pack, new values).
//
// Keys. A preset's row is found by its file path (NormalizePresetPath), which is unique.
// Adding a preset whose path already has a row rewrites that row and keeps its key, so its
// playlist slots and characteristic links stay attached. A new row takes a key above every
// key the library ever gave (the "LastPresetKey" status row remembers the highest one before
// rows are deleted), so a key never comes back for another preset.
//
// Lookup names. Pack keys are looked up by name and factory flag (a factory and a user pack
// may share a name). A lookup name is stored as it is, the empty one included: a preset whose
// type or author is empty keeps a real lookup row and stays visible in the browser.
//
// Files. Only files under the presets root are rewritten, moved or deleted; names and packs of
// an edit must be safe path elements (IPresetFileAccess::IsSafeName). A file that cannot be
// written leaves everything as it was.
//
// Transactions. An operation asked to run "in its own transaction" opens one (a savepoint when
// the caller already holds one on the connection, see Database.h). Without it the statements
// join whatever transaction the calling thread holds: the library update batches its rows.
//
// Errors: statements that fail are logged by the connection and give empty keys or no rows;
// file failures are logged in category "preset". Nothing here throws, except
// std::bad_alloc.
//
// Threads: the library update (its own task) and the message thread use the same object; it
// keeps no state beyond its references.

#include "jucemeridanelib/Preset/PresetDataId.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class Database;
class IPresetFileAccess;

// The status row that remembers the highest preset key ever given.
constexpr const char* kStatusLastPresetKey = "LastPresetKey";

// The information panel's edit of one or several presets. A field reading kMultipleSelection
// is left as each preset has it.
struct PresetEditRecord
{
    std::string name;
    std::string comment;
    std::string pack;
    std::string type;
    std::string soundDesigner;
    bool favorite = false;
};

// A preset as an edit left it: identity and file (the file may have moved).
struct EditedPreset
{
    PresetDataId id;
    std::string previousPath;
    std::string path;
};

class PresetRows
{
public:
    // `presetsRoot`: the folder under which files may be touched. `clock`: whole seconds since
    // 1970 for save times.
    PresetRows(Database& database, IPresetFileAccess& files, std::string presetsRoot,
               std::function<std::int64_t()> clock);

    // ---- Lookup tables: one INSERT OR IGNORE per call (split in chunks for long lists);
    // nothing for an empty list. Instrument rows outside the instrument table are left out.
    void InsertCharacteristics(const std::vector<std::string>& names);
    void InsertCharacteristics(const std::set<std::string>& names);
    void InsertSoundDesigners(const std::set<std::string>& names);
    void InsertTypes(const std::set<std::string>& names);
    void InsertPacks(const std::set<std::pair<std::string, bool>>& packs);
    void InsertInstruments(const std::set<int>& rows);
    // One instrument row; nothing for row 0 or an empty name; an empty version becomes "1".
    void AddInstrumentRow(int row, const std::string& name, const std::string& version);

    // Keys of lookup names, created when missing.
    std::int64_t GetOrCreatePackKey(const std::string& name, bool factory);
    std::int64_t GetOrCreateSoundDesignerKey(const std::string& name);
    std::int64_t GetOrCreateTypeKey(const std::string& name);
    // Keys of existing lookup names; 0 when missing.
    std::int64_t FindPackKey(const std::string& name, bool factory);
    std::int64_t FindSoundDesignerKey(const std::string& name);
    std::int64_t FindTypeKey(const std::string& name);

    // ---- Preset rows.
    // Writes the row of the file at `filePath` (normalised) with these keys and values:
    // rewrites an existing row of that path (same key) or adds one with a new key. Returns
    // the row's key; 0 when it could not be written.
    std::int64_t InsertPresetRow(const PresetDataId& id, std::int64_t typeKey, int instrument,
                                 std::int64_t soundDesignerKey, std::int64_t packKey,
                                 const std::string& filePath, std::int64_t time);
    // A saved or imported preset: instrument row, lookup rows and characteristics created as
    // needed, then the row and its links. `time` 0: the file's last-write time (now when it
    // cannot be read).
    std::int64_t AddPresetFromId(const PresetDataId& id, const std::string& filePath,
                                 std::int64_t time, bool ownTransaction);
    // The same for callers that filled the lookup tables before (the library update): keys
    // are only looked up, characteristics only linked.
    std::int64_t AddPreset(const PresetDataId& id, const std::string& filePath, std::int64_t time,
                           bool ownTransaction);
    // A changed file's row: lookup keys, mode, favourite, comment and time rewritten; name,
    // path and instrument kept. Then its characteristic links.
    void UpdatePresetRow(const PresetDataId& id, std::int64_t key, std::int64_t time,
                         bool ownTransaction);

    // One UPDATE of the row `key`: the time always, each other column when given.
    struct ColumnValues
    {
        std::int64_t time = 0;
        std::optional<std::int64_t> soundDesignerKey;
        std::optional<bool> favorite;
        std::optional<std::string> comment;
        std::optional<std::int64_t> typeKey;
        std::optional<std::int64_t> packKey;
        std::optional<std::string> name;
        std::optional<std::string> filePath;
        std::optional<int> mode;
    };
    void UpdatePresetColumns(std::int64_t key, const ColumnValues& values);

    // Makes the preset's links exactly `names` (which must exist as characteristics: when one
    // is missing, nothing changes and the error is logged; false). Empty names: no links.
    bool linkPresetToCharacteristics(const std::vector<std::string>& names, std::int64_t key,
                                     bool ownTransaction);

    // ---- Favourites, deletion, look-ups.
    // `column` must be a Preset_Id column; nothing for no keys. The result code of the first
    // statement that failed (kSqliteOk when none did; an error for a refused column).
    int SetPresetColumn(const std::vector<std::int64_t>& keys, const std::string& column,
                        const SqlValue& value);
    // Sets the favourite mark in the rows and in each preset's file: the sidecar of a factory
    // preset, the preset file of a user preset. A preset whose file cannot be read or written
    // (or lies outside the presets root) keeps its former mark in its row too, and the error
    // is logged ("Cannot read preset " / "Cannot write preset " + path). When the rows cannot
    // be written (a read-only library), no file is touched either. True when every preset was
    // marked.
    bool SetFavorite(const std::vector<std::int64_t>& keys, bool favorite);

    // The file path of the row; empty when there is none.
    std::string GetFilePathByKey(std::int64_t key);
    // The characteristic names linked to the row, ordered by name.
    std::vector<std::string> GetCharacteristicsOfKey(std::int64_t key);

    // Removes the row, its characteristic links and its playlist slots' reference (slots
    // become empty, -1), then its file, in one transaction: when the file exists but cannot be
    // removed, or lies outside the presets root, nothing changes (logged). True when removed.
    bool DeletePreset(std::int64_t key, const std::string& filePath);
    bool DeletePresetByKey(std::int64_t key);

    // Applies an edit to one preset, row and file (see PresetEditRecord): the file is written
    // under its new name and pack (in the bank folder of its instrument) and the old one
    // removed; nothing changes when the new names are not safe, when another file already
    // has the new place, or when the file cannot be written. `writeComment`: the comment is
    // written; `writeCharacteristics`: the file takes the characteristics the row is linked
    // to. Returns the edited preset, or nothing when it was not changed (logged).
    std::optional<EditedPreset> updatePreset(const PresetEditRecord& record, std::int64_t key,
                                             bool writeComment, bool writeCharacteristics);

    // Records the highest preset key in use (kStatusLastPresetKey) before rows are deleted,
    // so that new rows never take a deleted row's key.
    void RememberHighestKey();

    // True when `path` lies inside the presets root (after normalisation).
    bool IsUnderPresetsRoot(const std::string& path) const;
    const std::string& GetPresetsRoot() const { return mPresetsRoot; }

    // The file's last-write time in whole seconds since 1970; nothing when unreadable.
    static std::optional<std::int64_t> GetFileTime(const std::string& path);

private:
    void InsertNames(const char* table, const std::set<std::string>& names);
    std::int64_t QueryKey(const std::string& sql, const SqlParams& params);

    Database& mDatabase;
    IPresetFileAccess& mFiles;
    std::string mPresetsRoot;
    std::function<std::int64_t()> mClock;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
