#pragma once
// IPresetFilterList: one filter list of the preset browser ("Types Filter", "Factory Packs
// Filter", "User Packs Filter", "Characteristics Filter", "Instruments Filter") as the browser
// controller sees it: its items (the names of one lookup table), the names the user selected,
// the names that still lead to results under the other filters ("matching" names), the
// hardware filter cursor (browse index), and the two pieces of SQL the list contributes to a
// search: its condition (GetFilterClause) and the query that lists its names under a clause
// (BuildItemQuery).
//
// PresetFilterListModel is the list's state and SQL without any widget; the browser's list
// widgets keep one (or derive from it) and the tests drive it directly. Two kinds:
//   - a name list: `table` is the lookup table (Packs, Types, Instruments), `column` the
//     Preset_Id column that holds its key ("pack", or "pi.pack"), and the optional pair
//     `filterColumn`/`filterValue` a further condition on the lookup table (factory = 1 for the
//     factory packs). Its condition is "(pi.pack=3 OR pi.pack=7)" over the keys of the
//     selected names; names that match no key give no condition (the list then filters
//     nothing rather than hiding everything).
//   - the characteristics list: its condition keeps the presets that carry every selected
//     characteristic (a sub-query grouped by preset), so it combines with the other
//     conditions like any of them, in the search and in every facet.
// Table and column names come from the skin: they must be library names
// (PresetLibrarySchema.h); a list whose names are not is refused (logged) and filters nothing.
// Names and the filter value always travel as bound values.
//
// Message thread only (the widgets' thread).

#include "jucemeridanelib/PresetBrowser/Library/PresetLibraryTypes.h"

#include <set>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

class Database;

class IPresetFilterList
{
public:
    virtual ~IPresetFilterList() = default;

    // The list's condition (with `separator` between the terms of a name list), or an empty
    // clause when it filters nothing. Reads the keys of the selected names from `database`.
    virtual SqlClause GetFilterClause(Database& database, const std::string& separator) const = 0;
    // The condition of a list any of whose names may match (packs, types, instruments)...
    SqlClause GetFilterClauseOr(Database& database) const
    {
        return GetFilterClause(database, " OR ");
    }
    // ...and of a list all of whose names must match (the characteristics).
    SqlClause GetFilterClauseAnd(Database& database) const
    {
        return GetFilterClause(database, " AND ");
    }
    // The statement that lists this list's names (one column) among the presets that
    // `clause` (the browser's joins and conditions) leaves; `alias` is the list's table alias
    // in that statement ("p", "t", "i", "c").
    virtual SqlClause BuildItemQuery(const SqlClause& clause, const std::string& alias) const = 0;
    // The same list as a condition on the row of its table under `alias` (the pair
    // filterColumn/filterValue; an empty clause when every row counts), for the searches that
    // read every list's names in one pass. False when the list would list nothing (a refused
    // definition, an unknown alias).
    virtual bool GetItemCondition(const std::string& alias, SqlClause& condition) const = 0;

    // Items, in display order. With `replaceMatching` the matching names become exactly these
    // names. `multiple`: the items stand for several presets' values (information panel).
    virtual void SetItems(const std::vector<std::string>& names, bool replaceMatching,
                          bool multiple) = 0;
    virtual const std::vector<std::string>& GetItems() const = 0;
    virtual void SetMatchingItems(const std::vector<std::string>& names) = 0;
    virtual bool IsMatchingName(const std::string& name) const = 0;

    virtual bool IsVisible() const = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual const std::string& GetDisplayName() const = 0;

    // The selected names, in item order.
    virtual std::vector<std::string> GetSelectedNames() const = 0;
    virtual void SetSelection(const std::vector<std::string>& names) = 0;
    virtual void ClearSelection() = 0;

    // Hardware filter cursor: -1 when it is not on this list.
    virtual int GetItemCount() const = 0;
    virtual bool IsItemMatching(int index) const = 0;
    virtual int GetBrowseIndex() const = 0;
    virtual void SetBrowseIndex(int index) = 0;
    // The item under the cursor; empty without one.
    virtual FilterBrowseEntry GetBrowseEntry() const = 0;
    // Selects or unselects the item under the cursor.
    virtual void ToggleBrowseItem() = 0;
};

struct PresetFilterListDefinition
{
    std::string displayName;
    std::string table;
    std::string column;
    std::string filterColumn;
    std::string filterValue;
    bool characteristics = false;
};

class PresetFilterListModel : public IPresetFilterList
{
public:
    explicit PresetFilterListModel(PresetFilterListDefinition definition);

    SqlClause GetFilterClause(Database& database, const std::string& separator) const override;
    SqlClause BuildItemQuery(const SqlClause& clause, const std::string& alias) const override;
    bool GetItemCondition(const std::string& alias, SqlClause& condition) const override;

    void SetItems(const std::vector<std::string>& names, bool replaceMatching,
                  bool multiple) override;
    const std::vector<std::string>& GetItems() const override { return mItems; }
    void SetMatchingItems(const std::vector<std::string>& names) override;
    bool IsMatchingName(const std::string& name) const override;

    bool IsVisible() const override { return mVisible; }
    void SetVisible(bool visible) override { mVisible = visible; }
    const std::string& GetDisplayName() const override { return mDefinition.displayName; }

    std::vector<std::string> GetSelectedNames() const override;
    void SetSelection(const std::vector<std::string>& names) override;
    void ClearSelection() override { mSelected.clear(); }

    int GetItemCount() const override { return static_cast<int>(mItems.size()); }
    bool IsItemMatching(int index) const override;
    int GetBrowseIndex() const override { return mBrowseIndex; }
    void SetBrowseIndex(int index) override { mBrowseIndex = index; }
    FilterBrowseEntry GetBrowseEntry() const override;
    void ToggleBrowseItem() override;

    bool IsSelectedName(const std::string& name) const { return mSelected.count(name) != 0; }
    bool IsMultiple() const { return mMultiple; }
    const PresetFilterListDefinition& GetDefinition() const { return mDefinition; }
    // True when the skin's table and columns are library names (else the list filters nothing).
    bool HasValidDefinition() const { return mValid; }

private:
    PresetFilterListDefinition mDefinition;
    std::string mColumnName;  // the Preset_Id column, without a "pi." prefix
    bool mValid = false;
    bool mVisible = true;
    bool mMultiple = false;
    std::vector<std::string> mItems;
    std::set<std::string> mSelected;
    std::set<std::string> mMatching;
    int mBrowseIndex = -1;
};

}  // namespace JuceMeridaneLib
}  // namespace Meridane
