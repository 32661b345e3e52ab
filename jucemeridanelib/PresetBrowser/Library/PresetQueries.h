#pragma once
// The preset library's read queries: the browser search with its filter lists (conditions,
// results, and the "facets" that tell each filter list which of its names still lead to
// results), the ORDER BY of the result list, and the stand-alone look-ups that menus, combo
// boxes, the toolbar and the preset files use.
//
// The browser search. Each filter list contributes one condition; the favourites switch and
// the search text add theirs; when no instrument is selected the search keeps to the
// instruments the browser serves. Conditions combine with AND; the factory and user pack lists
// combine with OR between them ("a preset in any selected pack"). The characteristics
// condition keeps only presets carrying every selected characteristic. The search text matches
// a substring of the preset name in any letter case; "%" and "_" typed by the user match
// themselves. A filter list that is missing (the editor is closed) filters nothing; the rest
// of the search still applies.
// Facets: each list's names are listed under every condition except its own (so a list shows
// what the other filters leave); the characteristics list under all of them.
//
// Every value travels as a bound parameter (Database.h); table, column and alias names come
// from fixed lists or are checked (PresetFilterList.h).
//
// Threads: the message thread, on the browser's connection; RunPresetSearch also on the
// library update's task, with no lists and a view of the task's own (PresetLibraryUpdate.h).
// Results are returned by value or written into the caller's vector.

#include "jucemeridanelib/Preset/PresetDataId.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryTypes.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class Database;
class IPresetFilterList;
class PresetLibraryView;

// ---- Fixed pieces of the browser's statements.

// The 9 columns of a result row after its key (name, type, pack, file, sound designer,
// instrument key, favourite, factory, mode).
extern const char* const kResultColumns;
// "SELECT pi.key_id," + kResultColumns + " FROM Preset_Id pi ".
extern const std::string kBrowserSelect;
// The joins of the result and facet statements (ends with a blank).
extern const char* const kBrowserJoins;

// Reader of result rows (10 columns: key, then kResultColumns) into a
// std::vector<PresetResultEntry>; rows of another width are skipped; NULL reads as empty / 0.
int ReadResultEntry(void* context, int columnCount, char** values, char** names);

// ---- Sort.

// "LOWER(pi.name)" and so on for the codes 1 to 6; empty for any other code.
std::string GetSortExpression(int code);
// expression + " DESC " or " ASC "; empty for an empty expression.
std::string AppendSortDirection(const std::string& expression, bool descending);
// " ORDER BY " + first key [+ ", " + second key] + ", pi.key_id ASC" (the key keeps equal
// names in a stable order); empty when the first code gives no expression (the second is
// then ignored too).
std::string BuildOrderByClause(int firstCode, bool firstDescending, int secondCode,
                               bool secondDescending);

// ---- The browser search.

// The browser's query lists; any of them may be missing.
struct PresetFilterLists
{
    IPresetFilterList* factoryPacks = nullptr;
    IPresetFilterList* userPacks = nullptr;
    IPresetFilterList* types = nullptr;
    IPresetFilterList* characteristics = nullptr;
    IPresetFilterList* instruments = nullptr;
};

// The conditions of one search, each empty when it filters nothing.
struct PresetFilterConditions
{
    SqlClause characteristics;
    SqlClause favorites;
    SqlClause packs;
    SqlClause types;
    SqlClause instruments;
    SqlClause search;
};

// Builds the conditions. With `ignoreLists` the lists' selections are not read (only the
// instrument keys, the favourites switch and the search text count).
PresetFilterConditions BuildFilterConditions(Database& database, const PresetFilterLists& lists,
                                             const std::vector<std::string>& instrumentKeys,
                                             const std::string& searchText, bool favoritesOnly,
                                             bool ignoreLists);

// kBrowserJoins followed by the given conditions, in the order characteristics, favourites,
// packs, types, instruments, search; `skip` leaves out the ones that are set in it.
struct ConditionSkip
{
    bool packs = false;
    bool types = false;
    bool instruments = false;
};
SqlClause JoinConditions(const PresetFilterConditions& conditions, ConditionSkip skip = {});

// Runs the browser search into `results` (emptied first) and hands every visible list its
// matching names. With a `view` that can answer (PresetLibraryView.h), the joins, names and
// order come from it and one narrow statement (no join, no sort) tells which presets pass the
// packs, types and instruments conditions under the shared ones; the lists' own conditions
// (factory = 1) are read from their small tables. Otherwise two statements whatever the
// lists: the results, and one pass that gives every facet at once (the distinct combinations
// of instrument, type, pack and characteristic among the presets that the shared conditions
// leave, with the same flags). Both answer what each list's BuildItemQuery would. Returns the
// result statement's code (kSqliteOk from the view).
int RunPresetSearch(Database& database, const PresetFilterLists& lists,
                    const std::vector<std::string>& instrumentKeys, const PresetFilterState& state,
                    std::vector<PresetResultEntry>& results, PresetLibraryView* view = nullptr);

// The names of one list's item query (every non-NULL value of every row).
std::vector<std::string> ReadNames(Database& database, const SqlClause& query);

// Fills every given list with its items (SetItems, display order: lower-case name) among the
// presets of `instrumentKeys` (all when empty), in one statement; none without a list. Returns
// its code.
int ReloadListItems(Database& database, const PresetFilterLists& lists,
                    const std::vector<std::string>& instrumentKeys,
                    PresetLibraryView* view = nullptr);

// The display order of the lists' names: by lower-case name (ASCII letters only, as SQLite's
// LOWER), then by the name itself.
bool IsBeforeInListOrder(const std::string& left, const std::string& right);

// ---- Stand-alone look-ups.

class PresetQueries
{
public:
    // `clock`: whole seconds since 1970 (the save time given to listed presets).
    PresetQueries(Database& database, std::function<std::int64_t()> clock);

    // The copy of the library that the browser's searches and the look-ups below share.
    PresetLibraryView& GetView() { return mView; }

    // Presets of a mode (or kAnyMode) and an instrument row (or kAllInstruments), by name.
    std::vector<PresetDataId> GetFilteredPresets(int mode, int instrument);
    // Presets of a pack (empty: any), origin, type (empty: any), mode and instrument, ordered
    // by type name, then name.
    std::vector<PresetDataId> GetPresetsByType(int mode, const std::string& pack,
                                               PresetOrigin origin, const std::string& type,
                                               int instrument);
    // The types of the presets of a pack (empty: any), origin, mode and instrument.
    std::vector<std::string> GetTypesOfPacks(int mode, const std::string& pack, PresetOrigin origin,
                                             int instrument);
    // Pack or type names in use by presets of a mode and instrument.
    std::vector<std::string> GetPacks(PresetOrigin origin, int mode, int instrument);
    std::vector<std::string> GetTypes(int mode, int instrument);
    // Every pack name of an origin, in table order (a name shared by a factory and a user
    // pack comes twice for kOriginAll).
    std::vector<std::string> GetPackNames(PresetOrigin origin);

    // The file of the preset with the identity's name, instrument, pack and factory flag; ""
    // when there is none.
    std::string GetPresetFilePath(const PresetDataId& id);
    // Whether a preset (a pack) of that name exists, of either origin or of the given one.
    bool GetPresetFilePathByName(const std::string& name,
                                 std::optional<bool> factory = std::nullopt);
    bool PackExists(const std::string& name, std::optional<bool> factory = std::nullopt);
    // The row's identity with its characteristics; nothing when there is no such row.
    std::optional<PresetDataId> GetPresetRow(std::int64_t key);
    // Number of presets of the given instrument keys (every preset when empty).
    std::int64_t GetPresetCounts(const std::vector<std::string>& instrumentKeys);

    std::vector<std::string> GetCharacteristicNames();
    std::vector<std::string> GetCharacteristicsOfKeys(const std::vector<std::int64_t>& keys);
    std::map<std::string, std::int64_t> GetCharacteristicKeys();
    std::vector<std::string> GetTypeNames();
    std::string GetInstrumentName(int instrument);
    std::int64_t GetPackKey(const std::string& name, bool factory);
    std::int64_t GetTypeKey(const std::string& name);

private:
    std::vector<PresetDataId> ReadPresets(const SqlClause& conditions, const std::string& orderBy);
    std::vector<std::string> GetDistinctNames(const char* table, int mode, int instrument,
                                              const char* column, const char* filterColumn,
                                              std::optional<int> filterValue);

    Database& mDatabase;
    std::function<std::int64_t()> mClock;
    PresetLibraryView mView;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
