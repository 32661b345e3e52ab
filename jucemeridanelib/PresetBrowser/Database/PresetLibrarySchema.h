#pragma once
// The layout of the preset library database "db.db3", shared by every instance and every
// instrument of the maker on the machine: ten tables, the schema version kept in
// "PRAGMA user_version", and the names of the Status rows through which instances agree on
// who brings the library up to date.
//
// Tables are created with "CREATE TABLE IF NOT EXISTS" at every start, so a file that lost a
// table (or never had all of them) is completed without touching the others. A file written
// by an older layout keeps its rows: missing columns are added with their defaults, and a
// table whose key or unique column is missing (which ALTER TABLE cannot add) is renamed aside,
// rows and all, and created anew (see PresetBrowserModel).
//
// Every table or column name that reaches SQL from outside this header (a skin's list
// definition, a caller's argument) must be one of the names below: IsLibraryTable and
// IsLibraryColumn are the check.

#include "jucemeridanelib/Preset/PresetVocabulary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Meridane {
namespace JuceMeridaneLib {

constexpr int kSchemaVersion = 8;

// Status rows (their names, kStatusDBUpdate and kStatusUpdateCounter, are in the preset
// vocabulary). "DBUpdate" is "1" while an instance updates the library and "0" once it has
// finished; a "1" older than kUpdateLockSeconds counts as released (its owner died).
// "UpdateCounter" grows with every change an update makes; other instances poll it.
constexpr std::int64_t kUpdateLockSeconds = 120;

// The pack that the orphan clean-up keeps even when no preset is in it.
constexpr const char* kUserPackName = "User";

struct LibraryColumn
{
    const char* mName;
    // What follows "ALTER TABLE <t> ADD COLUMN" to add the column to an older table; null when
    // the column cannot be added (a key or a unique column).
    const char* mAddDefinition;
    bool mPrimaryKey;
};

struct LibraryTable
{
    const char* mName;
    const char* mCreateStatement;
    std::vector<LibraryColumn> mColumns;
};

// The ten tables in creation order: Status, Characteristics, Instruments, Packs,
// Preset_Characteristics, Preset_Id, Sound_Designers, Types, Preset_Playlists, Playlists.
const std::vector<LibraryTable>& GetLibraryTables();

// The indexes the browser's searches and look-ups run on ("CREATE INDEX IF NOT EXISTS"
// statements): the lower-case preset name the lists sort by, and the preset columns and the
// characteristic links the filters select by. They are no part of the stored layout: a library
// of any version gets the missing ones when it is opened, and a library without them (read
// only, or written by an older product) gives the same results, only more slowly.
const std::vector<const char*>& GetLibraryIndexes();

// Exact (case-sensitive) membership in the list above.
bool IsLibraryTable(const std::string& table);
bool IsLibraryColumn(const std::string& table, const std::string& column);

// True when a "DBUpdate" row with this value and timestamp is a live claim at time `now`
// (all in whole seconds since 1970): any value but "0" or empty, no more than
// kUpdateLockSeconds away from now in either direction.
bool IsUpdateClaimLive(const std::string& value, std::uint64_t timestamp, std::int64_t now);

}  // namespace JuceMeridaneLib
}  // namespace Meridane
