/*
 * Keeps the state of one filter list and turns it into SQL with bound values. The constructor
 * checks the skin's table and column names once, and the methods that build SQL give nothing when
 * that check failed, since these names are pasted into the statement text, where no placeholder
 * can stand. Items, selection and matching names are held separately and compared by name, so new
 * items leave the selection alone. GetSelectedNames merges items and selection into the order in
 * which GetFilterClause binds the names. The browse index is only a position in the items, so the
 * methods that read an item through it check its range first.
 */
#include "jucemeridanelib/PresetBrowser/Library/PresetFilterList.h"

#include "basictools/log/CLog.h"
#include "jucemeridanelib/PresetBrowser/Database/Database.h"
#include "jucemeridanelib/PresetBrowser/Database/PresetLibrarySchema.h"

#include <algorithm>

namespace Meridane {
namespace JuceMeridaneLib {

namespace {

constexpr const char* kPresetTableAlias = "pi.";

// The alias becomes part of the SQL text, so only these fixed names pass; BuildItemQuery and
// GetItemCondition refuse any other.
bool IsKnownAlias(const std::string& alias)
{
    return alias == "p" || alias == "t" || alias == "i" || alias == "c" || alias == "sd";
}

}  // namespace

std::string SqlPlaceholders(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

PresetFilterListModel::PresetFilterListModel(PresetFilterListDefinition definition)
    : mDefinition(std::move(definition))
{
    // The characteristics list has its table names fixed in the SQL below, so the definition's
    // table and columns are neither checked nor used for it, and mColumnName stays empty.
    if (mDefinition.characteristics)
    {
        mValid = true;
        return;
    }
    mColumnName = mDefinition.column;
    // With start position 0, rfind can match only at the front, so this is a prefix test:
    // "pi.pack" becomes "pack", and "pack" stays as it is. The prefix has to go before the check
    // below, which looks up the bare column name.
    if (mColumnName.rfind(kPresetTableAlias, 0) == 0)
        mColumnName.erase(0, std::string(kPresetTableAlias).size());
    mValid = IsLibraryTable(mDefinition.table) && IsLibraryColumn(mDefinition.table, "key_id") &&
             IsLibraryColumn(mDefinition.table, "name") &&
             IsLibraryColumn("Preset_Id", mColumnName) &&
             (mDefinition.filterColumn.empty() ||
              IsLibraryColumn(mDefinition.table, mDefinition.filterColumn));
    // A list without a table (the playlists panel) takes its items from elsewhere.
    if (!mValid && !mDefinition.table.empty())
        CSingleton<CLog>::GetInstance()->Log(kLogDatabase, CLog::kError, "Filter list ",
                                             mDefinition.displayName, " refused: table '",
                                             mDefinition.table, "', column '", mDefinition.column,
                                             "', filter column '", mDefinition.filterColumn,
                                             "' are not library names");
}

SqlClause PresetFilterListModel::GetFilterClause(Database& database,
                                                 const std::string& separator) const
{
    const std::vector<std::string> names = GetSelectedNames();
    if (!mValid || names.empty())
        return {};
    SqlParams values(names.begin(), names.end());

    if (mDefinition.characteristics)
    {
        // Presets that carry every selected characteristic.
        const auto count = static_cast<long long>(names.size());
        // The count is bound last because its placeholder comes last. With "Dark" and "Warm"
        // selected, the values are the two names and then 2, so a preset needs two distinct
        // matching characteristics. GetSelectedNames returns no name twice, so the count equals
        // the number of different names. The separator plays no part here.
        values.emplace_back(count);
        return SqlClause(
            "pi.key_id IN (SELECT pc0.preset_key FROM Preset_Characteristics pc0 "
            "JOIN Characteristics c0 ON pc0.characteristic_key = c0.key_id WHERE "
            "c0.name IN (" +
                SqlPlaceholders(names.size()) +
                ") GROUP BY "
                "pc0.preset_key HAVING COUNT(DISTINCT c0.key_id) = ?)",
            std::move(values));
    }

    std::string keyQuery = "SELECT key_id FROM `" + mDefinition.table + "` WHERE name IN (" +
                           SqlPlaceholders(names.size()) + ")";
    if (!mDefinition.filterColumn.empty())
    {
        // Text and value are added together, after the names, so that the values keep the order of
        // their placeholders.
        keyQuery += " AND `" + mDefinition.filterColumn + "` = ?";
        values.emplace_back(mDefinition.filterValue);
    }
    keyQuery += " ORDER BY key_id";
    std::vector<std::string> keys;
    database.ExecuteForList(keyQuery, values, keys);
    if (keys.empty())
        return {};

    // The parentheses keep an " OR " between the keys from mixing with the " AND " that
    // AddCondition puts between conditions. Keys 3 and 7 of column "pack" give "(pi.`pack` = ? OR
    // pi.`pack` = ?)" with the values 3 and 7.
    SqlClause clause("(");
    for (std::size_t i = 0; i < keys.size(); ++i)
    {
        if (i > 0)
            clause.text += separator;
        clause.text += "pi.`" + mColumnName + "` = ?";
        // Keys arrive as text and are bound as numbers; stoll throws on text that does not start
        // with a number, so key_id must hold integers.
        clause.params.emplace_back(std::stoll(keys[i]));
    }
    clause.text += ")";
    return clause;
}

SqlClause PresetFilterListModel::BuildItemQuery(const SqlClause& clause,
                                                const std::string& alias) const
{
    if (!mValid || !IsKnownAlias(alias))
        return {};
    if (mDefinition.characteristics)
    {
        // The browser's clause goes inside the sub-query, where it narrows the presets. The outer
        // join then lists all characteristics of the presets that are left, not just the ones the
        // clause selected by.
        SqlClause query(
            "SELECT DISTINCT " + alias +
            ".name FROM (SELECT pi.name AS pName, pi.key_id AS pKey FROM Preset_Id pi ");
        query.Append(clause);
        query.Append(
            ") AS res JOIN Preset_Characteristics pc ON res.pKey = pc.preset_key JOIN "
            "Characteristics " +
            alias + " ON pc.characteristic_key = " + alias + ".key_id ORDER BY LOWER(" + alias +
            ".name) ASC");
        return query;
    }
    // Only Preset_Id is named here, so the clause itself must join the lookup table under this
    // alias. Append also takes over its hasCondition, by which AddCondition chooses between "
    // WHERE " and " AND ".
    SqlClause query("SELECT DISTINCT " + alias + ".name FROM Preset_Id pi ");
    query.Append(clause);
    if (!mDefinition.filterColumn.empty())
        query.AddCondition(SqlClause(alias + ".`" + mDefinition.filterColumn + "` = ?",
                                     {mDefinition.filterValue}));
    query.Append(" ORDER BY LOWER(" + alias + ".name) ASC");
    return query;
}

bool PresetFilterListModel::GetItemCondition(const std::string& alias, SqlClause& condition) const
{
    // Cleared first, so that a caller's reused clause holds no earlier condition when the result
    // is false or every row counts.
    condition = {};
    if (!mValid || !IsKnownAlias(alias))
        return false;
    if (!mDefinition.characteristics && !mDefinition.filterColumn.empty())
        condition =
            SqlClause(alias + ".`" + mDefinition.filterColumn + "` = ?", {mDefinition.filterValue});
    return true;
}

void PresetFilterListModel::SetItems(const std::vector<std::string>& names, bool replaceMatching,
                                     bool multiple)
{
    mItems = names;
    if (replaceMatching)
        mMatching = std::set<std::string>(names.begin(), names.end());
    mMultiple = multiple;
    // An index beyond the new items takes the cursor off the list: index 4 becomes -1 when only 3
    // items remain. An index still in range is kept, even if another item now stands there.
    if (mBrowseIndex >= GetItemCount())
        mBrowseIndex = -1;
}

void PresetFilterListModel::SetMatchingItems(const std::vector<std::string>& names)
{
    mMatching = std::set<std::string>(names.begin(), names.end());
}

bool PresetFilterListModel::IsMatchingName(const std::string& name) const
{
    return mMatching.count(name) != 0;
}

std::vector<std::string> PresetFilterListModel::GetSelectedNames() const
{
    // Items come first, each name once, then the other selected names in the set's sorted order.
    // Items Pad, Bass, Pad with Bass, Pad and Zap selected give Pad, Bass, Zap.
    std::vector<std::string> names;
    for (const std::string& item : mItems)
        if (mSelected.count(item) != 0 &&
            std::find(names.begin(), names.end(), item) == names.end())
            names.push_back(item);
    // Selected names that are not items (yet) still filter.
    for (const std::string& name : mSelected)
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    return names;
}

void PresetFilterListModel::SetSelection(const std::vector<std::string>& names)
{
    mSelected = std::set<std::string>(names.begin(), names.end());
}

bool PresetFilterListModel::IsItemMatching(int index) const
{
    return index >= 0 && index < GetItemCount() && IsMatchingName(mItems[index]);
}

FilterBrowseEntry PresetFilterListModel::GetBrowseEntry() const
{
    // SetBrowseIndex stores any number, so the range is tested here before the items are read.
    if (mBrowseIndex < 0 || mBrowseIndex >= GetItemCount())
        return {};
    const std::string& item = mItems[mBrowseIndex];
    return {item, mDefinition.displayName, mSelected.count(item) != 0};
}

void PresetFilterListModel::ToggleBrowseItem()
{
    if (mBrowseIndex < 0 || mBrowseIndex >= GetItemCount())
        return;
    const std::string& item = mItems[mBrowseIndex];
    // erase returns the number of names removed, so 0 means that the name was not selected and has
    // to be added.
    if (mSelected.erase(item) == 0)
        mSelected.insert(item);
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
