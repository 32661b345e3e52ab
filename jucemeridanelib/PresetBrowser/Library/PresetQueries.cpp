/*
 * Answers a preset browser's questions about its database: which presets match, in what order, and
 * which names each filter list should offer. A search turns the filter lists, favourites switch
 * and search text into separate SqlClause conditions, kept apart so that a list's names can be
 * worked out without that list's own choice. The search, the list reload and the by-instrument
 * look-up first try an in-memory library view, and take its answer only if the database's data
 * version still equals the view's. Otherwise they run SQL statements, whose rows reach the caller
 * through callbacks that read columns by position. The remaining look-ups are single statements
 * that share the same condition helpers.
 */
#include "jucemeridanelib/PresetBrowser/Library/PresetQueries.h"

#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryView.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <set>
#include <unordered_map>

namespace Meridane {
namespace JuceMeridaneLib {

// ReadResultEntry reads these nine columns by position, as values[1] to values[9]; kBrowserSelect
// puts the preset key in front as values[0]. Reordering them here means reordering them there.
const char* const kResultColumns =
    " pi.name, t.name, p.name, pi.file_path, sd.name, pi.instrument_key, pi.favorite, p.factory, "
    "pi.mode ";

// Every join is on a key of its table, so a preset gives at most one row: no DISTINCT needed.
const std::string kBrowserSelect =
    std::string("SELECT pi.key_id,") + kResultColumns + " FROM Preset_Id pi ";

// Defines the aliases t, i, p and sd that the conditions and sort expressions use. These are inner
// joins, so a preset whose type, instrument, pack or designer row is missing drops out of the
// results.
const char* const kBrowserJoins =
    "INNER JOIN Types t ON t.key_id = pi.type INNER JOIN Instruments i ON i.key_id = "
    "pi.instrument_key INNER JOIN Packs p ON p.key_id = pi.pack INNER JOIN Sound_Designers sd ON "
    "sd.key_id = pi.sound_designer ";

namespace {

// The preset key plus the nine kResultColumns. ReadResultEntry skips a row of another width
// without an error, so a column added on one side alone leaves the results empty.
constexpr int kResultColumnCount = 10;
// The number of columns in kPresetsSelect, checked by ReadPresetRow in the same way.
constexpr int kPresetColumnCount = 11;

// Read by position in ReadPresetRow, so the column order matters and the AS names do not. The
// instrument is i.key_id, which the join makes equal to pi.instrument_key.
const char* const kPresetsSelect =
    "SELECT pi.key_id, pi.name AS presetName, i.key_id AS instruID, i.version AS instruVers, "
    "sd.name AS sdName, t.name AS typeName, p.name AS pkName, pi.favorite AS pFav, p.factory as "
    "pkFactory, pi.comment, pi.mode ";
const char* const kPresetsFromAndJoins =
    " FROM Preset_Id pi  INNER JOIN Instruments i ON i.key_id = pi.instrument_key INNER JOIN "
    "Types t ON t.key_id = pi.type INNER JOIN Sound_Designers sd ON sd.key_id = "
    "pi.sound_designer INNER JOIN Packs p ON p.key_id = pi.pack ";
// No column of i is read through this join; its effect is to drop presets whose instrument row
// does not exist.
const char* const kInstrumentsJoin = " INNER JOIN Instruments i ON i.key_id = pi.instrument_key ";

// A NULL column arrives as a null pointer, from which a std::string must not be built, so it
// becomes an empty text.
std::string Text(const char* value)
{
    return value != nullptr ? value : "";
}

// Null and text without a leading number give 0, so a caller cannot tell these from a stored 0.
// Text after the number is ignored ("12abc" gives 12), and a value out of range is clamped to the
// limits of long long by strtoll.
long long Integer(const char* value)
{
    if (value == nullptr)
        return 0;
    char* end = nullptr;
    const long long number = std::strtoll(value, &end, 10);
    return end == value ? 0 : number;
}

// True for the exact text "1" and nothing else: "2" is false here, whereas IsTrue below accepts
// it.
bool Flag(const char* value)
{
    return value != nullptr && std::string(value) == "1";
}

// Binds the keys as integers although they arrive as text, one parameter per key, so the count
// agrees with SqlPlaceholders(keys.size()). A key that is not a number is bound as 0.
SqlParams KeyParams(const std::vector<std::string>& keys)
{
    SqlParams params;
    for (const std::string& key : keys)
        params.emplace_back(Integer(key.c_str()));
    return params;
}

// The context of ReadPresetRow. The time is taken once per query, so all presets of one answer
// carry the same saveTime.
struct PresetRowTarget
{
    std::vector<PresetDataId>* mPresets;
    std::int64_t mNow;
};

// Row callback for kPresetsSelect. It returns 0 even for a row it skips, because in the sqlite3
// callback convention a non-zero value aborts the statement.
int ReadPresetRow(void* context, int columnCount, char** values, char**)
{
    if (columnCount != kPresetColumnCount)
        return 0;
    auto& rows = *static_cast<PresetRowTarget*>(context);
    PresetDataId id;
    // values[0], the preset key, is not copied; a caller that needs the key must already have it.
    id.name = Text(values[1]);
    id.instrument = static_cast<int32_t>(Integer(values[2]));
    id.instrumentVersion = Text(values[3]);
    id.soundDesigner = Text(values[4]);
    id.type = Text(values[5]);
    id.pack = Text(values[6]);
    id.favorite = Flag(values[7]);
    id.factory = Flag(values[8]);
    id.comment = Text(values[9]);
    id.mode = static_cast<int32_t>(Integer(values[10]));
    // The time of the query, not a stored value: the statement selects no save time.
    id.saveTime = rows.mNow;
    rows.mPresets->push_back(std::move(id));
    return 0;
}

// The mode and instrument conditions of the stand-alone queries.
void AddModeAndInstrument(SqlClause& clause, int mode, int instrument)
{
    if (mode != kAnyMode)
        clause.AddCondition(SqlClause("pi.mode = ?", {mode}));
    if (instrument != kAllInstruments)
        clause.AddCondition(SqlClause("pi.instrument_key = ?", {instrument}));
}

// The caller's statement must already join Packs as p. An empty pack name adds no condition, and
// neither does an origin other than factory or user, so both together leave the clause unchanged.
void AddPackAndOrigin(SqlClause& clause, const std::string& pack, PresetOrigin origin)
{
    if (!pack.empty())
        clause.AddCondition(SqlClause("p.name = ?", {pack}));
    if (origin == kOriginFactory || origin == kOriginUser)
        clause.AddCondition(SqlClause("p.factory = ?", {origin == kOriginFactory ? 1 : 0}));
}

}  // namespace

// Row callback for kBrowserSelect; the context must be a vector of PresetResultEntry, to which
// rows are appended. The caller therefore clears the vector first.
int ReadResultEntry(void* context, int columnCount, char** values, char**)
{
    if (columnCount != kResultColumnCount)
        return 0;
    PresetResultEntry entry;
    entry.presetKey = Integer(values[0]);
    entry.id.name = Text(values[1]);
    entry.id.type = Text(values[2]);
    entry.id.pack = Text(values[3]);
    entry.filePath = Text(values[4]);
    entry.id.soundDesigner = Text(values[5]);
    entry.id.instrument = static_cast<int32_t>(Integer(values[6]));
    entry.id.favorite = Flag(values[7]);
    entry.id.factory = Flag(values[8]);
    entry.id.mode = static_cast<int32_t>(Integer(values[9]));
    static_cast<std::vector<PresetResultEntry>*>(context)->push_back(std::move(entry));
    return 0;
}

// --- Sort --------------------------------------------------------------------------------------

std::string GetSortExpression(int code)
{
    // The expressions are fixed texts, so no outside text gets into ORDER BY, which cannot take
    // its columns as bound values. An unknown code gives an empty text, which the callers take as
    // "do not sort by this". SQLite's built-in LOWER folds ASCII letters only.
    switch (code)
    {
    case kSortName:
        return "LOWER(pi.name)";
    case kSortType:
        return "LOWER(t.name)";
    case kSortDesigner:
        return "LOWER(sd.name)";
    case kSortFavorite:
        return "pi.favorite";
    case kSortInstrument:
        return "LOWER(i.name)";
    case kSortBank:
        return "LOWER(p.name)";
    default:
        return {};
    }
}

// An empty expression stays empty, so that no bare " ASC " reaches the statement and callers can
// still test for "no sort".
std::string AppendSortDirection(const std::string& expression, bool descending)
{
    if (expression.empty())
        return {};
    return expression + (descending ? " DESC " : " ASC ");
}

// Without a usable first code there is no ORDER BY at all, even if the second code is valid. Type
// descending then name ascending gives " ORDER BY LOWER(t.name) DESC , LOWER(pi.name) ASC ,
// pi.key_id ASC". The key at the end settles ties, so equal names keep the same order from one
// search to the next.
std::string BuildOrderByClause(int firstCode, bool firstDescending, int secondCode,
                               bool secondDescending)
{
    const std::string first = AppendSortDirection(GetSortExpression(firstCode), firstDescending);
    if (first.empty())
        return {};
    std::string clause = " ORDER BY " + first;
    const std::string second = AppendSortDirection(GetSortExpression(secondCode), secondDescending);
    if (!second.empty())
        clause += ", " + second;
    return clause + ", pi.key_id ASC";
}

// --- The browser search ------------------------------------------------------------------------

PresetFilterConditions BuildFilterConditions(Database& database, const PresetFilterLists& lists,
                                             const std::vector<std::string>& instrumentKeys,
                                             const std::string& searchText, bool favoritesOnly,
                                             bool ignoreLists)
{
    // Every part starts empty, and an empty part means "no restriction" to all the code that uses
    // these conditions.
    PresetFilterConditions conditions;
    if (!ignoreLists)
    {
        // A list that does not exist restricts nothing, just like one that returns an empty
        // clause.
        const auto anyOf = [&](IPresetFilterList* list) {
            return list != nullptr ? list->GetFilterClauseOr(database) : SqlClause();
        };
        // The characteristics list is asked for its AND clause, the other lists for their OR
        // clause: a preset can have several characteristics but has one type, one pack and one
        // instrument.
        conditions.characteristics = lists.characteristics != nullptr
                                         ? lists.characteristics->GetFilterClauseAnd(database)
                                         : SqlClause();
        const SqlClause factoryPacks = anyOf(lists.factoryPacks);
        const SqlClause userPacks = anyOf(lists.userPacks);
        conditions.types = anyOf(lists.types);
        conditions.instruments = anyOf(lists.instruments);
        // A preset has one pack, so choices in the two pack lists widen each other and are joined
        // with OR. The brackets are needed because AND binds tighter than OR once other conditions
        // follow. With one side empty the other is used alone, which avoids a dangling OR.
        if (!factoryPacks.IsEmpty() && !userPacks.IsEmpty())
            conditions.packs =
                SqlClause("( ").Append(factoryPacks).Append(" OR ").Append(userPacks).Append(" )");
        else
            conditions.packs = factoryPacks.IsEmpty() ? userPacks : factoryPacks;
    }
    // The given keys are a fallback, not a further restriction: a choice in the instrument list
    // replaces them. Keys "3" and "7" give an IN with two placeholders, bound to 3 and 7.
    if (conditions.instruments.IsEmpty() && !instrumentKeys.empty())
        conditions.instruments =
            SqlClause("(pi.instrument_key IN (" + SqlPlaceholders(instrumentKeys.size()) + "))",
                      KeyParams(instrumentKeys));
    if (favoritesOnly)
        conditions.favorites = SqlClause("(pi.favorite = 1)");
    // The typed text is a LIKE pattern of its own ("%" any run, "_" any one character), always
    // bound as a value, never part of the statement.
    if (!searchText.empty())
        conditions.search = SqlClause("LOWER(pi.name) LIKE LOWER(?)", {"%" + searchText + "%"});
    return conditions;
}

// Starts with the joins because the conditions may use their aliases. Packs, types and instruments
// can be left out through skip; characteristics, favourites and search text are kept in every
// case.
SqlClause JoinConditions(const PresetFilterConditions& conditions, ConditionSkip skip)
{
    SqlClause clause(kBrowserJoins);
    clause.AddCondition(conditions.characteristics);
    clause.AddCondition(conditions.favorites);
    if (!skip.packs)
        clause.AddCondition(conditions.packs);
    if (!skip.types)
        clause.AddCondition(conditions.types);
    if (!skip.instruments)
        clause.AddCondition(conditions.instruments);
    clause.AddCondition(conditions.search);
    return clause;
}

// An empty query runs nothing and gives an empty list. The status of the statement is not passed
// on.
std::vector<std::string> ReadNames(Database& database, const SqlClause& query)
{
    std::vector<std::string> names;
    if (!query.IsEmpty())
        database.ExecuteForList(query.text, query.params, names);
    return names;
}

namespace {

// The name columns of the one-pass facet statement, by the lists' table aliases.
constexpr const char* kFacetAliases[] = {"i", "t", "p", "c"};
// Must equal the length of kFacetAliases and the number of name columns that CollectFacetNames
// selects, since ReadFacetRow computes its column positions from it.
constexpr std::size_t kFacetNameCount = 4;
// The position of "c" in kFacetAliases. This name needs extra joins and can occur several times
// for one preset, hence its special treatment below.
constexpr std::size_t kCharacteristicColumn = 3;
// The conditions a facet may pass over: packs, types, instruments.
constexpr std::size_t kFlagCount = 3;

// One filter list together with the names found for it during a search or reload. Both ways of
// gathering names, by one SQL statement or from the view, work on a vector of these.
struct FacetList
{
    // Borrowed from the caller, never deleted here.
    IPresetFilterList* list = nullptr;
    std::size_t nameColumn = 0;  // index in kFacetAliases
    // True at f means that condition f does not limit this list's names. The order is that of the
    // flags: packs, types, instruments.
    bool ignores[kFlagCount] = {false, false, false};
    // The list's own condition on its items, filled in by GetItemCondition. It is separate from
    // the user's choices, which are in PresetFilterConditions.
    SqlClause condition;
    // A set, because the same name can come from many presets or from several rows.
    std::set<std::string> names;
};

// The context of ReadFacetRow. The vector must hold the same lists, in the same order, as the flag
// columns of the statement.
struct FacetPass
{
    std::vector<FacetList>* lists;
};

// Takes any non-zero integer as true, as a WHERE would, so it suits the result of an SQL
// condition. NULL counts as false.
bool IsTrue(const char* value)
{
    return value != nullptr && Integer(value) != 0;
}

// Columns: the three condition flags, the four names, then one flag per list.
int ReadFacetRow(void* context, int columnCount, char** values, char**)
{
    // With two lists a row has 3 + 4 + 2 = 9 columns: values[0] to [2] are the condition flags,
    // [3] to [6] the names, [7] and [8] the lists' own flags.
    auto& lists = *static_cast<FacetPass*>(context)->lists;
    const std::size_t listFlags = kFlagCount + kFacetNameCount;
    if (columnCount != static_cast<int>(listFlags + lists.size()))
        return 0;
    for (std::size_t l = 0; l < lists.size(); ++l)
    {
        FacetList& facet = lists[l];
        // The name is null for a preset without characteristics, because of the LEFT JOIN, and
        // also where the statement selects a literal NULL in that column.
        const char* name = values[kFlagCount + facet.nameColumn];
        if (name == nullptr || !IsTrue(values[listFlags + l]))
            continue;
        // A row with flags 1, 0, 1 fails the types condition. It still gives its name to the types
        // list, which ignores that flag, but not to a pack list, which ignores only the first.
        bool passes = true;
        for (std::size_t f = 0; f < kFlagCount && passes; ++f)
            passes = facet.ignores[f] || IsTrue(values[f]);
        if (passes)
            facet.names.insert(name);
    }
    return 0;
}

// An empty condition holds for every row, so its column is the constant 1 and the column count
// stays the same. The brackets keep a condition with OR in one piece.
SqlClause FlagColumn(const SqlClause& condition)
{
    if (condition.IsEmpty())
        return SqlClause("1");
    return SqlClause("(").Append(condition).Append(")");
}

// One statement for every list: the distinct combinations of the lists' names among the presets
// that `where` leaves, with the flags of `flags` (packs, types, instruments) and of each list's
// own condition. Lists that would list nothing get no names.
int CollectFacetNames(Database& database, const SqlClause& where,
                      const SqlClause (&flags)[kFlagCount], std::vector<FacetList>& lists)
{
    // Holds copies of just those lists that can show something, so that the statement has no flag
    // column for the others. The copy is made after GetItemCondition has filled in the condition.
    std::vector<FacetList> listed;
    bool characteristics = false;
    for (FacetList& facet : lists)
    {
        if (!facet.list->GetItemCondition(kFacetAliases[facet.nameColumn], facet.condition))
            continue;
        characteristics = characteristics || facet.nameColumn == kCharacteristicColumn;
        listed.push_back(facet);
    }
    if (listed.empty())
        return kSqliteOk;
    // The pieces must be appended in the order of the final text, because the placeholders are
    // matched with the parameters by position: condition flags, names, list flags, joins, then the
    // WHERE part.
    SqlClause statement("SELECT DISTINCT ");
    for (const SqlClause& flag : flags)
        statement.Append(FlagColumn(flag)).Append(", ");
    // The literal NULL keeps the number of name columns at four when no characteristics are
    // wanted. Leaving out that join also avoids one row per preset and characteristic.
    statement.Append(characteristics ? "i.name, t.name, p.name, c.name"
                                     : "i.name, t.name, p.name, NULL");
    for (const FacetList& facet : listed)
        statement.Append(", ").Append(FlagColumn(facet.condition));
    statement.Append(" FROM Preset_Id pi ").Append(kBrowserJoins);
    // LEFT joins, so that a preset without characteristics still gives its instrument, type and
    // pack names to the other lists.
    if (characteristics)
        statement.Append(
            "LEFT JOIN Preset_Characteristics pc ON pc.preset_key = pi.key_id LEFT JOIN "
            "Characteristics c ON c.key_id = pc.characteristic_key ");
    statement.Append(where);
    FacetPass pass{&listed};
    const int result = database.execute(statement.text, statement.params, &ReadFacetRow, &pass);
    // The names go back to the caller's lists, matched by list and column because listed may have
    // skipped some. A skipped list keeps the names it had.
    for (FacetList& facet : lists)
        for (FacetList& done : listed)
            if (done.list == facet.list && done.nameColumn == facet.nameColumn)
                facet.names = std::move(done.names);
    return result;
}

// A set is ordered by raw bytes, which would put "Zoo" before "air", so the names are sorted again
// for display.
std::vector<std::string> InListOrder(const std::set<std::string>& names)
{
    std::vector<std::string> ordered(names.begin(), names.end());
    std::stable_sort(ordered.begin(), ordered.end(), &IsBeforeInListOrder);
    return ordered;
}

}  // namespace

// Compares without regard to ASCII case, puts a text before a longer one that starts with it
// ("Pad" before "pads"), and falls back to raw bytes for a tie, so "Bass" comes before "bass". Two
// different texts are therefore never equal, which gives the lists one fixed order.
bool IsBeforeInListOrder(const std::string& left, const std::string& right)
{
    // The result is unsigned so that bytes from 128 up, as in UTF-8 text, sort after ASCII even
    // where char is signed.
    const auto lower = [](char c) {
        return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    };
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t i = 0; i < common; ++i)
        if (lower(left[i]) != lower(right[i]))
            return lower(left[i]) < lower(right[i]);
    if (left.size() != right.size())
        return left.size() < right.size();
    return left < right;
}

namespace {

// The tables of the lists' aliases, in kFacetAliases order.
constexpr const char* kFacetTables[] = {"Instruments", "Types", "Packs", "Characteristics"};

// A shown preset and the list conditions it passes (bit f for kFlag f: packs, types,
// instruments).
struct PassingRow
{
    // Borrowed from the view, so it must not be used after the view's rows have gone or been
    // replaced.
    const PresetLibraryView::Row* row;
    unsigned flags;
};
// With three flags this is 7: the preset meets the packs, types and instruments conditions
// together.
constexpr unsigned kAllFlags = (1u << kFlagCount) - 1;

// The context of ReadPassingRow: the view that keys are looked up in and the list the hits go to.
struct PassingTarget
{
    const PresetLibraryView* view;
    std::vector<PassingRow>* rows;
};

// Each row is a preset key and its flags as one number. The texts are not read from the database
// but taken from the view's row for that key.
int ReadPassingRow(void* context, int columnCount, char** values, char**)
{
    if (columnCount != 2 || values[0] == nullptr)
        return 0;
    auto& target = *static_cast<PassingTarget*>(context);
    const PresetLibraryView::Row* row = target.view->Find(Integer(values[0]));
    if (row == nullptr)
        return 0;  // not shown: one of its joined rows is missing
    target.rows->push_back({row, static_cast<unsigned>(Integer(values[1])) & kAllFlags});
    return 0;
}

// The shown presets that `where` leaves, each with the flags of `flags`; no statement when there
// is nothing to evaluate. False when the statement failed.
bool ReadPassingRows(Database& database, const PresetLibraryView& view, const SqlClause& where,
                     const SqlClause (&flags)[kFlagCount], std::vector<PassingRow>& rows)
{
    rows.clear();
    // With no condition at all, every row of the view passes with all flags set, so the database
    // need not be asked.
    if (where.IsEmpty() && flags[0].IsEmpty() && flags[1].IsEmpty() && flags[2].IsEmpty())
    {
        rows.reserve(view.GetRows().size());
        for (const PresetLibraryView::Row& row : view.GetRows())
            rows.push_back({&row, kAllFlags});
        return true;
    }
    // The flags as one number: bit f set when condition f holds (as a WHERE would take it).
    SqlClause statement("SELECT pi.key_id, 0");
    // The bits are 1 for packs, 2 for types and 4 for instruments. A preset that passes packs and
    // instruments but not types gives 0 + 1 + 0 + 4 = 5. CASE treats a NULL condition as false, so
    // its bit stays clear.
    for (std::size_t f = 0; f < kFlagCount; ++f)
    {
        const std::string bit = std::to_string(1u << f);
        if (flags[f].IsEmpty())
            statement.Append(" + " + bit);
        else
            statement.Append(" + (CASE WHEN ")
                .Append(flags[f])
                .Append(" THEN " + bit + " ELSE 0 END)");
    }
    // There are no joins here, unlike in the browser statement, so a condition used on this path
    // can refer to columns of pi but not directly to t, i, p or sd.
    statement.Append(" FROM Preset_Id pi ").Append(where);
    PassingTarget target{&view, &rows};
    return database.execute(statement.text, statement.params, &ReadPassingRow, &target) ==
           kSqliteOk;
}

// Every list's names among `rows` from the view (see CollectFacetNames). False when a
// statement failed.
bool CollectViewFacetNames(Database& database, const std::vector<PassingRow>& rows,
                           std::vector<FacetList>& lists)
{
    // Does in memory what CollectFacetNames does in SQL. The database is asked only for the rows
    // each list's own condition keeps; everything else comes from the presets already read.
    for (FacetList& facet : lists)
    {
        const char* alias = kFacetAliases[facet.nameColumn];
        if (!facet.list->GetItemCondition(alias, facet.condition))
            continue;
        // The rows of the list's table that its own condition keeps.
        std::set<std::int64_t> kept;
        const bool filtered = !facet.condition.IsEmpty();
        if (filtered)
        {
            // Selects from the list's own table under the same alias that GetItemCondition was
            // given, so the condition fits unchanged.
            SqlClause statement(std::string("SELECT ") + alias + ".key_id FROM " +
                                kFacetTables[facet.nameColumn] + " " + alias);
            statement.AddCondition(facet.condition);
            std::vector<std::string> keys;
            // Names of earlier lists may already be filled in at this point, so a caller that goes
            // on with SQL must start from empty names.
            if (database.ExecuteForList(statement.text, statement.params, keys) != kSqliteOk)
                return false;
            for (const std::string& key : keys)
                kept.insert(Integer(key.c_str()));
        }
        const auto keeps = [&](std::int64_t key) { return !filtered || kept.count(key) != 0; };
        // The bits a preset must have to count for this list. The types list ignores bit 2 and so
        // wants 1 + 4 = 5: flags 5 and 7 qualify, flags 4 does not.
        unsigned wanted = 0;
        for (std::size_t f = 0; f < kFlagCount; ++f)
            if (!facet.ignores[f])
                wanted |= 1u << f;
        // Rows of one table row share its name: names are gathered by key.
        std::unordered_map<std::int64_t, const std::string*> seen;
        // try_emplace keeps the first entry for a key, so many presets of one pack cost one name.
        // It stores pointers into the view's rows, which must stay unchanged until the names are
        // copied below.
        const auto see = [&](std::int64_t key, const std::string& name) {
            if (keeps(key))
                seen.try_emplace(key, &name);
        };
        for (const PassingRow& passing : rows)
        {
            if ((passing.flags & wanted) != wanted)
                continue;
            const PresetLibraryView::Row& row = *passing.row;
            switch (facet.nameColumn)
            {
            case 0:
                see(row.instrumentRow, row.instrumentName);
                break;
            case 1:
                see(row.typeKey, row.entry.id.type);
                break;
            case 2:
                see(row.packKey, row.entry.id.pack);
                break;
            default:
                // A preset can add several characteristics, or none, where the other columns add
                // one name per preset.
                for (const auto& [key, name] : row.characteristics)
                    see(key, name);
                break;
            }
        }
        // Different keys can have the same name; the set merges them.
        for (const auto& [key, name] : seen)
            facet.names.insert(*name);
    }
    return true;
}

std::vector<FacetList> SearchFacets(const PresetFilterLists& lists)
{
    // Each list's names under every condition but its own; the characteristics under all.
    std::vector<FacetList> facets;
    const auto facet = [&](IPresetFilterList* list, std::size_t nameColumn,
                           std::initializer_list<bool> ignores) {
        // A missing or hidden list gets no entry, so no names are gathered for it and its items
        // are left as they are.
        if (list == nullptr || !list->IsVisible())
            return;
        FacetList entry;
        entry.list = list;
        entry.nameColumn = nameColumn;
        // The array has room for kFlagCount values, so no call may pass more than three.
        std::copy(ignores.begin(), ignores.end(), entry.ignores);
        facets.push_back(std::move(entry));
    };
    facet(lists.instruments, 0, {false, false, true});
    facet(lists.types, 1, {false, true, false});
    // Both pack lists ignore the packs condition, since it combines the choices of the two. What
    // separates their names is each list's own item condition.
    facet(lists.factoryPacks, 2, {true, false, false});
    facet(lists.userPacks, 2, {true, false, false});
    facet(lists.characteristics, kCharacteristicColumn, {false, false, false});
    return facets;
}

// The second sort matters only if it has an expression; otherwise the SQL would leave it out too.
// The first must be one the view supports.
bool IsSortedByView(const PresetLibraryView& view, const PresetFilterState& state)
{
    return view.Sorts(state.sortColumn) && (GetSortExpression(state.secondSortColumn).empty() ||
                                            view.Sorts(state.secondSortColumn));
}

// The conditions every facet keeps: characteristics, favourites, search text.
SqlClause SharedConditions(const PresetFilterConditions& conditions)
{
    // Packs, types and instruments are left out because some list ignores each of them; they are
    // passed separately as flags.
    SqlClause shared;
    shared.AddCondition(conditions.characteristics);
    shared.AddCondition(conditions.favorites);
    shared.AddCondition(conditions.search);
    return shared;
}

// The search through the view; false (results and lists untouched) when it cannot answer.
bool RunViewSearch(Database& database, PresetLibraryView& view,
                   const PresetFilterConditions& conditions, const PresetFilterLists& lists,
                   const PresetFilterState& state, std::vector<PresetResultEntry>& results)
{
    // The sort is checked first because it needs no database access; Refresh brings the view up to
    // date before any of its rows are used.
    if (!IsSortedByView(view, state) || !view.Refresh(database))
        return false;
    const SqlClause shared = SharedConditions(conditions);
    const SqlClause flags[kFlagCount] = {conditions.packs, conditions.types,
                                         conditions.instruments};
    std::vector<PassingRow> passing;
    std::vector<FacetList> facets = SearchFacets(lists);
    // The version is compared last, after all statements have run. If the data changed in between,
    // keys from the database and rows from the view could belong to different states, so the
    // answer is dropped before results or lists are touched.
    if (!ReadPassingRows(database, view, shared, flags, passing) ||
        !CollectViewFacetNames(database, passing, facets) ||
        database.GetDataVersion() != view.GetVersion())
        return false;

    std::vector<const PresetLibraryView::Row*> shown;
    // The results need all three conditions. Presets that fail one were still read, because they
    // can add names to the list that ignores it.
    for (const PassingRow& row : passing)
        if (row.flags == kAllFlags)
            shown.push_back(row.row);
    PresetLibraryView::Sort(shown, state.sortColumn, state.sortDescending, state.secondSortColumn,
                            state.secondSortDescending);
    // Assigned over the last results, whose texts mostly have room for the new ones already.
    results.resize(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        results[i] = shown[i]->entry;
    for (FacetList& entry : facets)
        entry.list->SetMatchingItems(InListOrder(entry.names));
    return true;
}

}  // namespace

int RunPresetSearch(Database& database, const PresetFilterLists& lists,
                    const std::vector<std::string>& instrumentKeys, const PresetFilterState& state,
                    std::vector<PresetResultEntry>& results, PresetLibraryView* view)
{
    // The conditions are built once and serve both ways of searching, so the view and the SQL
    // statement answer the same question.
    const PresetFilterConditions conditions =
        BuildFilterConditions(database, lists, instrumentKeys, state.searchText,
                              state.favoritesOnly, false);
    if (view != nullptr && RunViewSearch(database, *view, conditions, lists, state, results))
        return kSqliteOk;

    // Select, joins with conditions, then ORDER BY: the order SQL requires.
    SqlClause statement(kBrowserSelect);
    statement.Append(JoinConditions(conditions));
    statement.Append(BuildOrderByClause(state.sortColumn, state.sortDescending,
                                        state.secondSortColumn, state.secondSortDescending));
    // ReadResultEntry appends, so the entries of the previous search must go first.
    results.clear();
    const int result =
        database.execute(statement.text, statement.params, &ReadResultEntry, &results);

    std::vector<FacetList> facets = SearchFacets(lists);
    if (facets.empty())
        return result;
    // The name statement joins the tables itself, so it gets the bare conditions and not the
    // clause from JoinConditions, which would repeat the joins.
    const SqlClause shared = SharedConditions(conditions);
    const SqlClause flags[kFlagCount] = {conditions.packs, conditions.types,
                                         conditions.instruments};
    CollectFacetNames(database, shared, flags, facets);
    for (FacetList& entry : facets)
        entry.list->SetMatchingItems(InListOrder(entry.names));
    return result;
}

int ReloadListItems(Database& database, const PresetFilterLists& lists,
                    const std::vector<std::string>& instrumentKeys, PresetLibraryView* view)
{
    // Fills the lists with everything they can offer, regardless of what is chosen in them; just
    // the instrument keys restrict it. Hidden lists are filled as well, unlike in a search.
    std::vector<FacetList> facets;
    // The number is the list's index in kFacetAliases; both pack lists read the same column.
    const std::pair<IPresetFilterList*, std::size_t> slots[] = {{lists.factoryPacks, 2},
                                                                {lists.userPacks, 2},
                                                                {lists.types, 1},
                                                                {lists.characteristics, 3},
                                                                {lists.instruments, 0}};
    for (const auto& [list, nameColumn] : slots)
        if (list != nullptr)
        {
            FacetList entry;
            entry.list = list;
            entry.nameColumn = nameColumn;
            facets.push_back(std::move(entry));
        }
    if (facets.empty())
        return kSqliteOk;  // no list to fill: the editor is closed
    // With no lists, no search text and no favourites switch, the instruments part can come only
    // from the given keys and stays empty if there are none.
    SqlClause where;
    where.AddCondition(
        BuildFilterConditions(database, {}, instrumentKeys, "", false, true).instruments);
    // Three empty conditions, which count as met, so the names depend on where and on each list's
    // own condition.
    const SqlClause noFlags[kFlagCount];
    int result = kSqliteOk;
    std::vector<PassingRow> passing;
    // The order matters: refresh, read the presets, gather the names, then check that the data has
    // not changed meanwhile. The first step that fails ends the attempt.
    const bool viewed = view != nullptr && view->Refresh(database) &&
                        ReadPassingRows(database, *view, where, noFlags, passing) &&
                        CollectViewFacetNames(database, passing, facets) &&
                        database.GetDataVersion() == view->GetVersion();
    if (!viewed)
    {
        // A failed attempt with the view may have left some names behind; they must not mix with
        // those from SQL.
        for (FacetList& entry : facets)
            entry.names.clear();
        result = CollectFacetNames(database, where, noFlags, facets);
    }
    for (FacetList& entry : facets)
        entry.list->SetItems(InListOrder(entry.names), false, false);
    return result;
}

// --- Stand-alone look-ups ----------------------------------------------------------------------

PresetQueries::PresetQueries(Database& database, std::function<std::int64_t()> clock)
    : mDatabase(database), mClock(std::move(clock))
{
}

// The conditions may use the aliases pi, i, t, sd and p. orderBy becomes part of the statement
// text and is not bound, so it must be a fixed text, as it is in the callers here.
std::vector<PresetDataId> PresetQueries::ReadPresets(const SqlClause& conditions,
                                                     const std::string& orderBy)
{
    std::vector<PresetDataId> presets;
    SqlClause statement(std::string(kPresetsSelect) + kPresetsFromAndJoins);
    statement.Append(conditions);
    statement.Append(orderBy);
    PresetRowTarget rows{&presets, mClock()};
    mDatabase.execute(statement.text, statement.params, &ReadPresetRow, &rows);
    return presets;
}

std::vector<PresetDataId> PresetQueries::GetFilteredPresets(int mode, int instrument)
{
    SqlClause conditions;
    AddModeAndInstrument(conditions, mode, instrument);
    std::vector<PassingRow> passing;
    // The empty braces stand for three empty flag conditions, so every row read has all flags and
    // needs no check. The conditions name pi columns alone, as the view path requires.
    if (mView.Refresh(mDatabase) && ReadPassingRows(mDatabase, mView, conditions, {}, passing) &&
        mDatabase.GetDataVersion() == mView.GetVersion())
    {
        std::vector<const PresetLibraryView::Row*> rows;
        rows.reserve(passing.size());
        for (const PassingRow& row : passing)
            rows.push_back(row.row);
        // The same name order that the SQL statement below asks for.
        PresetLibraryView::Sort(rows, kSortName, false, kSortNone, false);
        std::vector<PresetDataId> presets;
        presets.reserve(rows.size());
        const std::int64_t now = mClock();
        for (const PresetLibraryView::Row* row : rows)
        {
            // Must fill the same fields as ReadPresetRow, or a preset would look different
            // depending on which way it was read. instrumentRow takes the place of i.key_id.
            PresetDataId id;
            id.name = row->entry.id.name;
            id.instrument = static_cast<int32_t>(row->instrumentRow);
            id.instrumentVersion = row->instrumentVersion;
            id.soundDesigner = row->entry.id.soundDesigner;
            id.type = row->entry.id.type;
            id.pack = row->entry.id.pack;
            id.favorite = row->entry.id.favorite;
            id.factory = row->entry.id.factory;
            id.comment = row->comment;
            id.mode = row->entry.id.mode;
            id.saveTime = now;
            presets.push_back(std::move(id));
        }
        return presets;
    }
    // Reached when the view could not be refreshed, its statement failed or the data changed while
    // it was read.
    return ReadPresets(conditions, " ORDER BY LOWER(pi.name) ASC, pi.key_id ASC");
}

// An empty pack or type means no restriction on it. Sorting by type before name keeps the presets
// of one type together.
std::vector<PresetDataId> PresetQueries::GetPresetsByType(int mode, const std::string& pack,
                                                          PresetOrigin origin,
                                                          const std::string& type, int instrument)
{
    SqlClause conditions;
    AddPackAndOrigin(conditions, pack, origin);
    if (!type.empty())
        conditions.AddCondition(SqlClause("t.name = ?", {type}));
    AddModeAndInstrument(conditions, mode, instrument);
    return ReadPresets(conditions,
                       " ORDER BY LOWER(t.name) ASC, LOWER(pi.name) ASC, pi.key_id ASC");
}

std::vector<std::string> PresetQueries::GetTypesOfPacks(int mode, const std::string& pack,
                                                        PresetOrigin origin, int instrument)
{
    // The join gives one row per preset, so DISTINCT reduces them to one per type name. A type
    // without presets does not appear.
    SqlClause statement(
        "SELECT DISTINCT(t.name) FROM Types t INNER JOIN Preset_Id pi ON pi.type "
        "= t.key_id INNER JOIN Packs p ON pi.pack = p.key_id ");
    if (instrument != kAllInstruments)
        statement.Append(kInstrumentsJoin);
    AddPackAndOrigin(statement, pack, origin);
    AddModeAndInstrument(statement, mode, instrument);
    statement.Append(" ORDER BY LOWER(t.name) ASC");
    return ReadNames(mDatabase, statement);
}

// Table and column names cannot be bound as values and go into the statement text, so callers must
// pass fixed names, as those here do. Only names that at least one matching preset uses are
// returned.
std::vector<std::string> PresetQueries::GetDistinctNames(const char* table, int mode,
                                                         int instrument, const char* column,
                                                         const char* filterColumn,
                                                         std::optional<int> filterValue)
{
    SqlClause statement(std::string("SELECT DISTINCT(t.name) FROM ") + table +
                        " t  INNER JOIN Preset_Id pi ON pi." + column + " = t.key_id ");
    if (instrument != kAllInstruments)
        statement.Append(kInstrumentsJoin);
    AddModeAndInstrument(statement, mode, instrument);
    // The filter applies only if both its column and its value are given.
    if (filterColumn != nullptr && filterValue)
        statement.AddCondition(
            SqlClause(std::string("t.") + filterColumn + " = ?", {*filterValue}));
    statement.Append(" ORDER BY LOWER(t.name) ASC");
    return ReadNames(mDatabase, statement);
}

std::vector<std::string> PresetQueries::GetPacks(PresetOrigin origin, int mode, int instrument)
{
    // Any other origin lists the packs of both kinds.
    if (origin == kOriginFactory || origin == kOriginUser)
        return GetDistinctNames("Packs", mode, instrument, "pack", "factory",
                                origin == kOriginFactory ? 1 : 0);
    return GetDistinctNames("Packs", mode, instrument, "pack", nullptr, std::nullopt);
}

std::vector<std::string> PresetQueries::GetTypes(int mode, int instrument)
{
    return GetDistinctNames("Types", mode, instrument, "type", nullptr, std::nullopt);
}

// Reads Packs alone, so packs without presets are included, unlike in GetPacks. Without an ORDER
// BY the order is not fixed.
std::vector<std::string> PresetQueries::GetPackNames(PresetOrigin origin)
{
    SqlClause statement("SELECT name FROM Packs ");
    if (origin == kOriginFactory || origin == kOriginUser)
        statement.AddCondition(SqlClause("factory = ?", {origin == kOriginFactory ? 1 : 0}));
    return ReadNames(mDatabase, statement);
}

// Looks a preset up by name, instrument, pack name and pack origin together; its type and designer
// play no part. The path stays empty if nothing matches.
std::string PresetQueries::GetPresetFilePath(const PresetDataId& id)
{
    std::string path;
    mDatabase.ExecuteForValue(
        "SELECT file_path FROM Preset_Id pi INNER JOIN Packs p ON p.key_id = pi.pack WHERE "
        "pi.name = ? AND pi.instrument_key = ? AND p.name = ? AND p.factory = ?",
        {id.name, id.instrument, id.pack, id.factory ? 1 : 0}, path);
    return path;
}

// True if a non-empty path was found, so a preset stored with an empty path counts as not found.
// Without an origin the Packs table is not needed and a preset from any pack will do.
bool PresetQueries::GetPresetFilePathByName(const std::string& name, std::optional<bool> factory)
{
    std::string found;
    if (factory)
        mDatabase.ExecuteForValue(
            "SELECT pi.file_path FROM Preset_Id pi INNER JOIN Packs p ON "
            "p.key_id = pi.pack WHERE pi.name = ? AND p.factory = ? LIMIT 1",
            {name, *factory ? 1 : 0}, found);
    else
        mDatabase.ExecuteForValue("SELECT file_path FROM Preset_Id WHERE name = ? LIMIT 1", {name},
                                  found);
    return !found.empty();
}

// Selects the constant 1, so the found text depends on whether a row exists and not on what it
// contains.
bool PresetQueries::PackExists(const std::string& name, std::optional<bool> factory)
{
    std::string found;
    if (factory)
        mDatabase.ExecuteForValue("SELECT 1 FROM Packs WHERE name = ? AND factory = ? LIMIT 1",
                                  {name, *factory ? 1 : 0}, found);
    else
        mDatabase.ExecuteForValue("SELECT 1 FROM Packs WHERE name = ? LIMIT 1", {name}, found);
    return !found.empty();
}

// Gives no value if the key is unknown or one of the preset's joined rows is missing. The
// characteristics need a second query because ReadPresetRow does not fill them.
std::optional<PresetDataId> PresetQueries::GetPresetRow(std::int64_t key)
{
    std::vector<PresetDataId> presets;
    PresetRowTarget rows{&presets, mClock()};
    mDatabase.execute(std::string(kPresetsSelect) + kPresetsFromAndJoins + " WHERE pi.key_id = ?",
                      {key}, &ReadPresetRow, &rows);
    if (presets.empty())
        return std::nullopt;
    PresetDataId id = presets.back();
    id.characteristics = GetCharacteristicsOfKeys({key});
    return id;
}

// No keys means all presets are counted. Nothing is joined, so presets that the browser statement
// drops for a missing type, pack or designer are counted too.
std::int64_t PresetQueries::GetPresetCounts(const std::vector<std::string>& instrumentKeys)
{
    std::string count;
    if (instrumentKeys.empty())
        mDatabase.ExecuteForValue("SELECT COUNT(key_id) FROM Preset_Id", count);
    else
        mDatabase.ExecuteForValue("SELECT COUNT(key_id) FROM Preset_Id WHERE instrument_key IN (" +
                                      SqlPlaceholders(instrumentKeys.size()) + ")",
                                  KeyParams(instrumentKeys), count);
    return Integer(count.c_str());
}

std::vector<std::string> PresetQueries::GetCharacteristicNames()
{
    return ReadNames(mDatabase,
                     SqlClause("SELECT name FROM Characteristics ORDER BY LOWER(name) ASC"));
}

std::vector<std::string> PresetQueries::GetCharacteristicsOfKeys(
    const std::vector<std::int64_t>& keys)
{
    // Without keys there is no preset to ask about, so no statement is run.
    if (keys.empty())
        return {};
    // The inner query finds the characteristics of any of the presets. Because the names come from
    // Characteristics itself, one shared by several presets appears once.
    SqlClause statement(
        "SELECT name FROM Characteristics WHERE key_id IN (SELECT "
        "characteristic_key FROM Preset_Characteristics WHERE preset_key IN (" +
        SqlPlaceholders(keys.size()) + ")) ORDER BY LOWER(name) ASC");
    for (const std::int64_t key : keys)
        statement.params.emplace_back(key);
    return ReadNames(mDatabase, statement);
}

std::map<std::string, std::int64_t> PresetQueries::GetCharacteristicKeys()
{
    std::map<std::string, std::int64_t> keys;
    // The lambda captures nothing, so it can serve as a plain callback; the map reaches it through
    // the context pointer.
    mDatabase.execute(
        "SELECT key_id, name FROM Characteristics",
        [](void* context, int count, char** values, char**) {
            // A null name cannot become a map key, so such a row is skipped. If two rows have the
            // same name, the one read later wins.
            if (count == 2 && values[0] != nullptr && values[1] != nullptr)
                (*static_cast<std::map<std::string, std::int64_t>*>(context))[values[1]] =
                    Integer(values[0]);
            return 0;
        },
        &keys);
    return keys;
}

// Includes types that no preset uses, unlike GetTypes, and in no fixed order.
std::vector<std::string> PresetQueries::GetTypeNames()
{
    return ReadNames(mDatabase, SqlClause("SELECT name FROM Types"));
}

std::string PresetQueries::GetInstrumentName(int instrument)
{
    std::string name;
    mDatabase.ExecuteForValue("SELECT name FROM Instruments WHERE key_id = ?", {instrument}, name);
    return name;
}

// Returns 0 when there is no such pack; an empty name gives 0 without a query. The origin is part
// of the look-up, so a factory and a user pack of the same name are told apart.
std::int64_t PresetQueries::GetPackKey(const std::string& name, bool factory)
{
    if (name.empty())
        return 0;
    std::string key;
    mDatabase.ExecuteForValue("SELECT key_id FROM Packs WHERE name = ? AND factory = ?",
                              {name, factory ? 1 : 0}, key);
    return Integer(key.c_str());
}

// As with GetPackKey, 0 means that the type was not found or the name was empty.
std::int64_t PresetQueries::GetTypeKey(const std::string& name)
{
    if (name.empty())
        return 0;
    std::string key;
    mDatabase.ExecuteForValue("SELECT key_id FROM Types WHERE name = ?", {name}, key);
    return Integer(key.c_str());
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
