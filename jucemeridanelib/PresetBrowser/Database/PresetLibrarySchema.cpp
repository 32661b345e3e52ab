/*
 * Holds the preset library's table and index definitions as constant data and answers questions
 * about them. Each table entry pairs the statement that creates it with a column list, which says
 * how a column is added to an older file and which one is the key. The two name checks scan that
 * same list, so a table or column entered there is accepted in SQL at once, with no second list to
 * maintain. The claim check stands apart: it works only on the values passed in and reads neither
 * the database nor the clock.
 */
#include "jucemeridanelib/PresetBrowser/Database/PresetLibrarySchema.h"

#include <limits>

namespace Meridane {
namespace JuceMeridaneLib {

// Built once, on the first call, and constant afterwards, so callers may keep the reference. Each
// column list must name the columns of the statement above it. SQLite refuses to add a NOT NULL
// column without a non-null default, so the add definitions supply one even where the create
// statement has none, as for `version` in Instruments. Columns inside a UNIQUE constraint have a
// null definition too: `factory` in Packs has a default, yet it is part of uc_Pack and cannot be
// rebuilt by adding it alone.
const std::vector<LibraryTable>& GetLibraryTables()
{
    // The statements are the library's stored schema text: other products create the same
    // tables with the same words, blanks and tabs included.
    static const std::vector<LibraryTable> tables = {
        {"Status",
         "CREATE TABLE IF NOT EXISTS `Status` (`name` TEXT NOT NULL, `value` TEXT NOT NULL, "
         "`timestamp` TEXT NOT NULL, PRIMARY KEY(name)); ",
         {{"name", nullptr, true},
          {"value", "`value` TEXT NOT NULL DEFAULT ''", false},
          {"timestamp", "`timestamp` TEXT NOT NULL DEFAULT '0'", false}}},
        {"Characteristics",
         "CREATE TABLE IF NOT EXISTS `Characteristics` (`key_id` INTEGER, `name` TEXT UNIQUE "
         "NOT NULL, PRIMARY KEY(key_id));",
         {{"key_id", nullptr, true}, {"name", nullptr, false}}},
        {"Instruments",
         "CREATE TABLE IF NOT EXISTS `Instruments` (`key_id` INTEGER, `name` TEXT NOT NULL, "
         "`version` TEXT NOT NULL, PRIMARY KEY(key_id));",
         {{"key_id", nullptr, true},
          {"name", "`name` TEXT NOT NULL DEFAULT ''", false},
          {"version", "`version` TEXT NOT NULL DEFAULT ''", false}}},
        {"Packs",
         "CREATE TABLE IF NOT EXISTS `Packs` ( `key_id` INTEGER, `name` TEXT NOT NULL, "
         "`factory` INTEGER DEFAULT 0, PRIMARY KEY(key_id),CONSTRAINT uc_Pack UNIQUE "
         "(name,factory));",
         {{"key_id", nullptr, true}, {"name", nullptr, false}, {"factory", nullptr, false}}},
        {"Preset_Characteristics",
         "CREATE TABLE IF NOT EXISTS `Preset_Characteristics` ( `key_id` INTEGER NOT NULL, "
         "`preset_key` INTEGER, `characteristic_key` INTEGER, PRIMARY KEY(key_id), FOREIGN "
         "KEY(`preset_key`) REFERENCES Preset_Id(key_id), FOREIGN KEY(`characteristic_key`) "
         "REFERENCES Characteristics(key_id), CONSTRAINT uc_Preset_Char UNIQUE "
         "(preset_key,characteristic_key)); ",
         {{"key_id", nullptr, true},
          {"preset_key", nullptr, false},
          {"characteristic_key", nullptr, false}}},
        {"Preset_Id",
         "CREATE TABLE IF NOT EXISTS `Preset_Id` ( `key_id` INTEGER, `name`\tTEXT NOT NULL, "
         "`type`\tINTEGER NOT NULL, `instrument_key` INTEGER NOT NULL, `sound_designer` "
         "INTEGER NOT NULL, `rating` REAL NOT NULL DEFAULT 0.0, `pack`\tINTEGER NOT NULL, "
         "`comment` TEXT NOT NULL DEFAULT '', `file_path` TEXT UNIQUE NOT NULL, "
         "`time_last_save` TEXT NOT NULL, `favorite`\tINTEGER DEFAULT 0, `mode`\tINTEGER "
         "DEFAULT 0, PRIMARY KEY(key_id), FOREIGN KEY(`instrument_key`) REFERENCES "
         "Instruments ( key_id ) ); ",
         {{"key_id", nullptr, true},
          {"name", "`name` TEXT NOT NULL DEFAULT ''", false},
          {"type", "`type` INTEGER NOT NULL DEFAULT 0", false},
          {"instrument_key", "`instrument_key` INTEGER NOT NULL DEFAULT 0", false},
          {"sound_designer", "`sound_designer` INTEGER NOT NULL DEFAULT 0", false},
          {"rating", "`rating` REAL NOT NULL DEFAULT 0.0", false},
          {"pack", "`pack` INTEGER NOT NULL DEFAULT 0", false},
          {"comment", "`comment` TEXT NOT NULL DEFAULT ''", false},
          {"file_path", nullptr, false},
          // "0" rather than empty: the update then sees a changed file and reads it again.
          {"time_last_save", "`time_last_save` TEXT NOT NULL DEFAULT '0'", false},
          {"favorite", "`favorite` INTEGER DEFAULT 0", false},
          {"mode", "`mode` INTEGER DEFAULT 0", false}}},
        {"Sound_Designers",
         "CREATE TABLE IF NOT EXISTS `Sound_Designers` ( `key_id` INTEGER, `name` TEXT UNIQUE "
         "NOT NULL, PRIMARY KEY(key_id)); ",
         {{"key_id", nullptr, true}, {"name", nullptr, false}}},
        {"Types",
         "CREATE TABLE IF NOT EXISTS `Types` (`key_id` INTEGER, `name` TEXT UNIQUE NOT NULL, "
         "PRIMARY KEY(key_id)); ",
         {{"key_id", nullptr, true}, {"name", nullptr, false}}},
        {"Preset_Playlists",
         "CREATE TABLE IF NOT EXISTS `Preset_Playlists` ( `key_id` INTEGER NOT NULL, "
         "`preset_key` INTEGER DEFAULT -1, `playlist_key` INTEGER, `idx` INTEGER DEFAULT 0, "
         "PRIMARY KEY(key_id), FOREIGN KEY(`preset_key`) REFERENCES Preset_Id(key_id), "
         "FOREIGN KEY(`playlist_key`) REFERENCES Playlists(key_id) ); ",
         {{"key_id", nullptr, true},
          {"preset_key", "`preset_key` INTEGER DEFAULT -1", false},
          {"playlist_key", "`playlist_key` INTEGER", false},
          {"idx", "`idx` INTEGER DEFAULT 0", false}}},
        {"Playlists",
         "CREATE TABLE IF NOT EXISTS `Playlists` (`key_id` INTEGER, `name` TEXT NOT NULL "
         "DEFAULT '', `idx` INTEGER DEFAULT 0, `instrument_id` INTEGER DEFAULT 0, `factory` "
         "INTEGER DEFAULT 0,  PRIMARY KEY(key_id));",
         {{"key_id", nullptr, true},
          {"name", "`name` TEXT NOT NULL DEFAULT ''", false},
          {"idx", "`idx` INTEGER DEFAULT 0", false},
          {"instrument_id", "`instrument_id` INTEGER DEFAULT 0", false},
          {"factory", "`factory` INTEGER DEFAULT 0", false}}},
    };
    return tables;
}

// Run these only once the tables and their columns exist: IF NOT EXISTS covers an index that is
// already there, not a missing table or column, on which the statement fails.
const std::vector<const char*>& GetLibraryIndexes()
{
    // SQLite uses an index on an expression only for queries that contain the same expression, so
    // a list must sort or search by LOWER(name), not by plain name, to gain from the first one.
    static const std::vector<const char*> indexes = {
        "CREATE INDEX IF NOT EXISTS `Preset_Id_lower_name` ON `Preset_Id` (LOWER(name))",
        "CREATE INDEX IF NOT EXISTS `Preset_Id_type` ON `Preset_Id` (`type`)",
        "CREATE INDEX IF NOT EXISTS `Preset_Id_pack` ON `Preset_Id` (`pack`)",
        "CREATE INDEX IF NOT EXISTS `Preset_Id_instrument_key` ON `Preset_Id` (`instrument_key`)",
        "CREATE INDEX IF NOT EXISTS `Preset_Characteristics_characteristic_key` ON "
        "`Preset_Characteristics` (`characteristic_key`)",
    };
    return indexes;
}

// Compares whole strings, so "Status" passes while "status" fails, although SQLite itself would
// take both for the same table. An empty name matches nothing.
bool IsLibraryTable(const std::string& table)
{
    for (const auto& known : GetLibraryTables())
        if (table == known.mName)
            return true;
    return false;
}

// A column counts only within its own table: `idx` is accepted for Playlists but refused for
// Types. An unknown table gives false whatever the column.
bool IsLibraryColumn(const std::string& table, const std::string& column)
{
    for (const auto& known : GetLibraryTables())
        if (table == known.mName)
        {
            for (const auto& knownColumn : known.mColumns)
                if (column == knownColumn.mName)
                    return true;
            // Table names are unique in the list, so no later entry could still match.
            return false;
        }
    return false;
}

// Decides from the row's value first, then from its age, so a released row is never live, however
// fresh its timestamp.
bool IsUpdateClaimLive(const std::string& value, std::uint64_t timestamp, std::int64_t now)
{
    if (value.empty() || value == "0")
        return false;
    // Keeps both numbers between 0 and the largest signed value. The cast below then preserves the
    // timestamp, and the subtraction cannot overflow.
    if (timestamp > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) || now < 0)
        return false;
    const std::int64_t age = now - static_cast<std::int64_t>(timestamp);
    // With now = 1000, timestamps from 880 to 1120 are live, while 879 (age 121) and 1121 (age
    // -121) are not. The lower bound matters when the clock has been set back: without it, a claim
    // stamped far in the future would block updates until the clock caught up.
    return age <= kUpdateLockSeconds && age >= -kUpdateLockSeconds;
}

}  // namespace JuceMeridaneLib
}  // namespace Meridane
