#pragma once
// The values that the preset library's queries, rows and browser controller exchange: the
// browser's filter state and sort codes, the selectors of the stand-alone queries, one row of
// the browser's results, the hardware filter cursor's entry, and a piece of SQL with its bound
// values.
//
// Plain values; no threads of their own.

#include "jucemeridanelib/Preset/PresetDataId.h"
#include "jucemeridanelib/PresetBrowser/Database/Database.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

// Sort keys of the result list, as the list header passes them.
enum PresetSortColumn : int
{
    kSortNone = 0,
    kSortName = 1,
    kSortType = 2,
    kSortDesigner = 3,
    kSortFavorite = 4,
    kSortInstrument = 5,
    kSortBank = 6,
};

// Mode selector of the stand-alone queries: PresetDataId::kModeSingle, kModeMulti or any.
constexpr int kAnyMode = 2;
// Instrument selector of the stand-alone queries: every instrument (no condition, and no join
// to Instruments where the join is optional).
constexpr int kAllInstruments = 20;

// Pack origin selector. Note the inversion against the Packs.factory column: kOriginFactory
// selects factory = 1.
enum PresetOrigin : int
{
    kOriginFactory = 0,
    kOriginUser = 1,
    kOriginAll = 2,
};

// The text the information panel shows for a field whose value differs among the selected
// presets; an edit leaves such a field as each preset has it.
inline const std::string kMultipleSelection = "Multiple Selection";

// The browser search as the user last set it, replaced as a whole by every search.
struct PresetFilterState
{
    std::string searchText;
    bool favoritesOnly = false;
    int sortColumn = kSortName;
    bool sortDescending = false;
    int secondSortColumn = kSortNone;
    bool secondSortDescending = false;
    // The playlist whose content the results show in playlist mode; every search resets it.
    int browsedColumn = 0;
};

// One row of the browser's results. An empty playlist slot gives an entry with an empty name
// and path and instrument 0.
struct PresetResultEntry
{
    PresetDataId id;
    std::int64_t presetKey = 0;
    std::string filePath;
};

// The item under the hardware filter cursor: its text, the display name of its list and
// whether it is selected. Both texts empty: no item.
struct FilterBrowseEntry
{
    std::string itemText;
    std::string displayName;
    bool selected = false;

    bool IsEmpty() const { return itemText.empty() && displayName.empty(); }
};

// A piece of SQL and the values of its "?" placeholders, in order. Only anonymous "?"
// placeholders are used, so that pieces can be joined by appending text and values.
// `hasCondition`: the text holds a WHERE already, so the next condition starts with " AND ".
struct SqlClause
{
    std::string text;
    SqlParams params;
    bool hasCondition = false;

    SqlClause() = default;
    SqlClause(std::string inText, SqlParams inParams = {}, bool inHasCondition = false)
        : text(std::move(inText)), params(std::move(inParams)), hasCondition(inHasCondition)
    {
    }

    bool IsEmpty() const { return text.empty(); }

    // Appends text and values as they are (a join, an ORDER BY).
    SqlClause& Append(const SqlClause& other)
    {
        text += other.text;
        params.insert(params.end(), other.params.begin(), other.params.end());
        hasCondition = hasCondition || other.hasCondition;
        return *this;
    }
    SqlClause& Append(const std::string& other)
    {
        text += other;
        return *this;
    }

    // Appends a condition: " WHERE " before the first, " AND " before every later one; an
    // empty condition is skipped.
    SqlClause& AddCondition(const SqlClause& condition)
    {
        if (condition.text.empty())
            return *this;
        text += hasCondition ? " AND " : " WHERE ";
        hasCondition = true;
        text += condition.text;
        params.insert(params.end(), condition.params.begin(), condition.params.end());
        return *this;
    }
};

// "?, ?, ?" for `count` values (empty for none).
std::string SqlPlaceholders(std::size_t count);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
