/*
 * Checks the operations that change the library: adding, deleting, marking as favourite, linking
 * characteristics and editing. A test usually saves presets as a file plus a row, calls the
 * controller, and then looks at both sides separately, reading the tables with plain SQL and the
 * files from disk. The common demand is that rows and files agree afterwards; where an operation
 * is refused, the tests check that what it would have touched is as before. Row keys tie the
 * tables together, so they have to survive edits and must not be reused.
 */
#include "PresetLibraryTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"
#include "jucemeridanelib/PresetBrowser/Library/PresetFileAccess.h"
#include "wrapperlib/LogCapture.h"

#include <filesystem>

using Meridane::JuceMeridaneLib::kMultipleSelection;
using Meridane::JuceMeridaneLib::NormalizePresetPath;
using Meridane::JuceMeridaneLib::PresetDataId;
using Meridane::JuceMeridaneLib::PresetEditRecord;
using Names = std::vector<std::string>;
using namespace TarnixTest;
namespace fs = std::filesystem;

namespace {

// Starts each test with an open library that has no presets, so a test can count whole tables
// without allowing for rows it did not add.
class PresetRowsTest : public PresetLibraryFixture
{
protected:
    void SetUp() override { mController = OpenQuiet(); }

    // Writes the preset's file and adds its row as a save would.
    std::int64_t Save(const PresetDataId& id)
    {
        const std::string path = WritePreset(mRoot, id);
        mPaths[id.name] = path;
        return mController->AddPresetFromId(id, path, 0, true);
    }
    // Joins the names with commas, in the order the row access returns them. A key without links,
    // or one whose row is gone, gives an empty string.
    std::string Links(std::int64_t key)
    {
        const Names names = mController->GetRows().GetCharacteristicsOfKey(key);
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : ",") + name;
        return text;
    }
    // The column is put into the SQL text because a placeholder can stand for a value but not for
    // a column. It may also be an expression: "COUNT(*)" gives "0" once the row is deleted, where
    // a plain column would have no row to read.
    std::string Row(std::int64_t key, const std::string& column)
    {
        return Value(*mController, "SELECT " + column + " FROM Preset_Id WHERE key_id = ?", {key});
    }
    // Writes the slot straight into the table, without creating a playlist row. The tests here
    // look at what happens to the slots and never show a playlist.
    void AddToPlaylist(std::int64_t key, int playlist, int slot)
    {
        mController->GetModel().GetDatabase().execute(
            "INSERT INTO Preset_Playlists (preset_key, playlist_key, idx) VALUES (?, ?, ?)",
            {key, playlist, slot});
    }

    std::unique_ptr<PresetBrowserController> mController;
    // Holds the path each preset was first written to, by name. It does not follow a rename or
    // move, and the tests use that to check that the old file is gone or unchanged.
    std::map<std::string, std::string> mPaths;
};

// A row is recognised by its file. Adding the same path again updates the existing row, so the
// playlist slot that refers to the key still finds its preset, while the type and the links take
// the new values.
TEST_F(PresetRowsTest, AReAddedPresetKeepsItsKeyPlaylistSlotsAndCharacteristics)
{
    PresetDataId id = MakeId("Keeper", "Pack", false, "Bass", "Ada", {"Dark"});
    const std::int64_t key = Save(id);
    AddToPlaylist(key, 1, 0);

    id.type = "Lead";
    id.characteristics = {"Dark", "Soft"};
    // The same file, named another way.
    const std::string sameFile = mRoot + "/Tarnix V3/User/Pack/../Pack/Keeper";
    // "Pack/../Pack/Keeper" and the path from Save lead to the same file. Compared as plain text
    // they would differ, and a second row with a new key would appear.
    EXPECT_EQ(mController->AddPresetFromId(id, sameFile, 0, true), key);
    EXPECT_EQ(Value(*mController, "SELECT COUNT(*) FROM Preset_Id"), "1");
    EXPECT_EQ(Value(*mController, "SELECT preset_key FROM Preset_Playlists"), std::to_string(key));
    EXPECT_EQ(Links(key), "Dark,Soft");
    EXPECT_EQ(Value(*mController,
                    "SELECT t.name FROM Preset_Id pi JOIN Types t ON t.key_id = "
                    "pi.type WHERE pi.key_id = ?",
                    {key}),
              "Lead");
}

// Playlist slots refer to presets by key, so a reused key could make an old reference point to a
// different preset. The highest key is the one to delete here: by default SQLite gives a new row
// the largest existing key plus one, so after deleting key 2 of two, "Third" would get 2 again.
TEST_F(PresetRowsTest, KeysAreNeverGivenAgainAfterADeletion)
{
    Save(MakeId("First", "Pack", false));
    const std::int64_t highest = Save(MakeId("Second", "Pack", false));
    ASSERT_TRUE(mController->DeletePresetByKey(highest));
    EXPECT_GT(Save(MakeId("Third", "Pack", false)), highest);
    // Also when the library was emptied by the update's removal of vanished files.
    const std::int64_t third = std::stoll(Value(*mController, "SELECT MAX(key_id) FROM Preset_Id"));
    fs::remove_all(mRoot + "/Tarnix V3");
    ASSERT_TRUE(mController->UpdateDatabase(true, false));
    ASSERT_EQ(Value(*mController, "SELECT COUNT(*) FROM Preset_Id"), "0");
    // The table is empty at this point, and default numbering would begin again at 1. The new key
    // must still lie above the last one ever given.
    EXPECT_GT(Save(MakeId("Fourth", "Pack", false)), third);
}

// The slots of a deleted preset are set to -1 and not removed, so the slots after them keep their
// positions. The second preset shares the pack, type and characteristic to show that its own link
// and slot are left alone.
TEST_F(PresetRowsTest, DeletingRemovesRowLinksAndFileAndEmptiesPlaylistSlots)
{
    const std::int64_t key = Save(MakeId("Doomed", "Pack", false, "Bass", "Ada", {"Dark"}));
    const std::int64_t kept = Save(MakeId("Kept", "Pack", false, "Bass", "Ada", {"Dark"}));
    AddToPlaylist(key, 1, 0);
    AddToPlaylist(key, 2, 5);
    AddToPlaylist(kept, 2, 6);

    ASSERT_TRUE(mController->DeletePresetByKey(key));
    EXPECT_EQ(Row(key, "COUNT(*)"), "0");
    EXPECT_EQ(Links(key), "");
    EXPECT_FALSE(fs::exists(mPaths["Doomed"]));
    // Ordered by position, the slots are 0, 5 and 6: two emptied ones from different playlists,
    // then the untouched one.
    EXPECT_EQ(Column(*mController, "SELECT preset_key FROM Preset_Playlists ORDER BY idx"),
              (Names{"-1", "-1", std::to_string(kept)}));
    EXPECT_EQ(Links(kept), "Dark");
}

TEST_F(PresetRowsTest, ADeletionThatCannotRemoveTheFileChangesNothing)
{
    LogCapture log;
    // A folder in the file's place cannot be removed as a file.
    const std::int64_t blocked =
        mController->AddPresetFromId(MakeId("Blocked", "Pack", false, "Bass", "Ada", {"Dark"}),
                                     mRoot + "/Tarnix V3/User/Pack/Blocked", mNow, true);
    WriteFile(mRoot + "/Tarnix V3/User/Pack/Blocked/inside", "x");
    AddToPlaylist(blocked, 1, 0);
    EXPECT_FALSE(mController->DeletePresetByKey(blocked));
    EXPECT_TRUE(log.Contains("Failed to remove preset"));
    // The row, its links and its playlist slot must all still be there. If they went although the
    // file stayed, the library would no longer know a preset that is still on disk.
    EXPECT_EQ(Row(blocked, "COUNT(*)"), "1");
    EXPECT_EQ(Links(blocked), "Dark");
    EXPECT_EQ(Value(*mController, "SELECT preset_key FROM Preset_Playlists"),
              std::to_string(blocked));

    // A file outside the presets folder is never removed.
    const std::string outside = mFolder / "elsewhere/Stranger";
    WritePresetAt(outside, MakeId("Stranger", "elsewhere", false));
    // The library accepts a row for a file outside its folder; it is the deletion that refuses.
    // The row stays as well, so the refusal leaves both sides as they were.
    const std::int64_t stranger =
        mController->AddPresetFromId(MakeId("Stranger", "elsewhere", false), outside, mNow, true);
    EXPECT_FALSE(mController->DeletePresetByKey(stranger));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_EQ(Row(stranger, "COUNT(*)"), "1");
}

// A user preset carries the mark in its own file. A factory preset keeps its bytes, and the mark
// goes into a small file under FactoryEdit that repeats the preset's relative path with ".info"
// added. Reading the preset's id takes that file into account, so the mark is seen without a look
// at the database.
TEST_F(PresetRowsTest, AFavouriteRewritesAUserFileAndAFactorySidecar)
{
    const std::int64_t user = Save(MakeId("Mine", "Pack", false));
    const std::int64_t factory = Save(MakeId("Theirs", "Pack", true));
    const std::string factoryBytes = ReadFile(mPaths["Theirs"]);

    ASSERT_TRUE(mController->SetFavorite({user, factory}, true));
    EXPECT_EQ(Row(user, "favorite"), "1");
    EXPECT_EQ(Row(factory, "favorite"), "1");
    EXPECT_TRUE(ReadPresetFile(mPaths["Mine"]).id.favorite);
    EXPECT_EQ(ReadFile(mPaths["Theirs"]), factoryBytes) << "a factory file is never rewritten";
    const std::string sidecar =
        Meridane::JuceMeridaneLib::StreamPresetFileAccess::GetSidecarPath(mPaths["Theirs"]);
    EXPECT_EQ(sidecar, mRoot + "/FactoryEdit/Tarnix V3/Factory/Pack/Theirs.info");
    PresetDataId reread;
    ASSERT_TRUE(mFiles->ReadPresetId(mPaths["Theirs"], reread));
    EXPECT_TRUE(reread.favorite);
    // The rewritten file is not read again by the next update.
    mFiles->mIdReads = 0;
    ASSERT_TRUE(mController->UpdateDatabase(true, false));
    EXPECT_EQ(mFiles->mIdReads.load(), 0);
}

TEST_F(PresetRowsTest, AFavouriteThatCannotReachItsFileLeavesThatRowUnmarked)
{
    LogCapture log;
    const std::int64_t broken = Save(MakeId("Broken", "Pack", false));
    // The file is spoiled after saving, so there is a valid row whose file can no longer be read.
    WriteFile(mPaths["Broken"], "garbage");
    const std::int64_t fine = Save(MakeId("Fine", "Pack", false));

    // One failure makes the whole call answer false, but it does not stop the others from being
    // marked. A false result therefore does not mean that nothing changed; each row has to be
    // looked at. An empty list counts as success.
    EXPECT_FALSE(mController->SetFavorite({broken, fine}, true));
    EXPECT_TRUE(log.Contains("Cannot read preset " + mPaths["Broken"]));
    EXPECT_EQ(Row(broken, "favorite"), "0");
    EXPECT_EQ(Row(fine, "favorite"), "1") << "the others are still marked";
    EXPECT_TRUE(mController->SetFavorite({}, true));
}

// A library that cannot be written (read-only, immutable) answers false and leaves every file
// as it was: rows and sidecars keep agreeing.
TEST_F(PresetRowsTest, AFavouriteInALibraryThatCannotBeWrittenChangesNothing)
{
    LogCapture log;
    const std::int64_t user = Save(MakeId("Mine", "Pack", false));
    const std::int64_t factory = Save(MakeId("Theirs", "Pack", true));
    const std::string userBytes = ReadFile(mPaths["Mine"]);
    const std::string sidecar =
        Meridane::JuceMeridaneLib::StreamPresetFileAccess::GetSidecarPath(mPaths["Theirs"]);
    // From here on SQLite refuses changes through this connection while reads still work. It has
    // to come after the two saves, which need to write.
    mController->GetModel().GetDatabase().execute("PRAGMA query_only = ON");

    EXPECT_FALSE(mController->SetFavorite({user, factory}, true));
    EXPECT_TRUE(log.Contains("Cannot mark favourites: the library database cannot be written"));
    EXPECT_EQ(Row(user, "favorite"), "0");
    EXPECT_EQ(Row(factory, "favorite"), "0");
    // Neither the user's file nor a sidecar may have been touched, so the refusal of the database
    // must take effect before a file is changed for good.
    EXPECT_EQ(ReadFile(mPaths["Mine"]), userBytes);
    EXPECT_FALSE(fs::exists(sidecar));
    PresetDataId reread;
    ASSERT_TRUE(mFiles->ReadPresetId(mPaths["Theirs"], reread));
    EXPECT_FALSE(reread.favorite);
    mController->GetModel().GetDatabase().execute("PRAGMA query_only = OFF");
}

// The given names replace the old links as a whole. One unknown name refuses the entire call, so
// "Dark" and "Soft" stay linked even though "Dark" itself is known.
TEST_F(PresetRowsTest, CharacteristicLinksAreExactlyTheGivenNames)
{
    LogCapture log;
    const std::int64_t key = Save(MakeId("Tagged", "Pack", false, "Bass", "Ada", {"Dark", "Soft"}));
    EXPECT_FALSE(mController->linkPresetToCharacteristics({"Dark", "Unheard of"}, key, true));
    EXPECT_TRUE(
        log.Contains("| database        | error  | assert fail  => "
                     "linkPresetToCharacteristics\nat file : "));
    EXPECT_TRUE(log.Contains("Some characteristics are missing in the database"));
    EXPECT_EQ(Links(key), "Dark,Soft");
    // "Hard" is given twice and linked once, and "Soft" disappears because it is not among the
    // names. No preset saved here uses "Hard", yet the library already knows it, unlike "Unheard
    // of".
    EXPECT_TRUE(mController->linkPresetToCharacteristics({"Hard", "Dark", "Hard"}, key, true));
    EXPECT_EQ(Links(key), "Dark,Hard");
    // An empty list is a valid request that removes all links, not a request to leave them alone.
    EXPECT_TRUE(mController->linkPresetToCharacteristics({}, key, true));
    EXPECT_EQ(Links(key), "");
}

TEST_F(PresetRowsTest, QuotesAndEmptyLookupNamesAreStoredAsTheyAre)
{
    // Each text field contains an apostrophe, which would end a string literal if the value were
    // pasted into SQL. The fields must come back unchanged, and look-ups by such a pack name must
    // find it.
    PresetDataId quoted = MakeId("Bob's Bass", "Rock'n Roll", false, "Lead's", "O'Neil", {"Dark"});
    quoted.comment = "it's 'quoted'";
    const std::int64_t key = Save(quoted);
    const auto row = mController->GetPresetRow(key);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->name, quoted.name);
    EXPECT_EQ(row->pack, quoted.pack);
    EXPECT_EQ(row->type, quoted.type);
    EXPECT_EQ(row->soundDesigner, quoted.soundDesigner);
    EXPECT_EQ(row->comment, quoted.comment);
    EXPECT_TRUE(mController->PackExists("Rock'n Roll"));
    EXPECT_NE(mController->GetPresetFilePath(quoted), "");

    // A preset without type or author stays in the browser.
    Save(MakeId("Plain", "Pack", false, "", ""));
    // The results draw on other tables for type and designer. A preset whose names there are empty
    // must not be lost when the tables are joined.
    mController->InitResults();
    EXPECT_EQ(ResultNames(*mController), (Names{"Bob's Bass", "Plain"}));
}

// ---- Edits from the information panel.

PresetEditRecord Unchanged()
{
    // Builds a record that asks for no change in its text fields. kMultipleSelection marks a field
    // as "leave as it is", so a test fills in just the fields it wants to edit.
    PresetEditRecord record;
    record.name = record.comment = record.pack = record.type = record.soundDesigner =
        kMultipleSelection;
    return record;
}

TEST_F(PresetRowsTest, AnEditRenamesAndMovesTheFileAndKeepsTheKey)
{
    const std::int64_t key = Save(MakeId("Old Name", "Pack", false, "Bass", "Ada", {"Dark"}));
    mController->InitResults();
    // Makes the preset the current one before the edit, so that the last check can see whether the
    // current path moves along with the file.
    ASSERT_TRUE(mController->SelectResult(0));

    PresetEditRecord record = Unchanged();
    record.name = "New Name";
    record.pack = "Other Pack";
    record.comment = "moved";
    record.favorite = true;
    const auto edited = mController->updatePreset(record, key, true, true);
    ASSERT_TRUE(edited.has_value());
    // The pack is also the folder name, so changing pack and name together moves the file to
    // another folder under the same origin.
    const std::string target = mRoot + "/Tarnix V3/User/Other Pack/New Name";
    EXPECT_FALSE(fs::exists(mPaths["Old Name"]));
    const PresetData written = ReadPresetFile(target);
    EXPECT_EQ(written.id.name, "New Name");
    EXPECT_EQ(written.id.pack, "Other Pack");
    EXPECT_EQ(written.id.comment, "moved");
    EXPECT_TRUE(written.id.favorite);
    EXPECT_EQ(written.id.characteristics, Names{"Dark"});
    // An exact comparison works here because 0.5 has an exact binary form. It shows that the sound
    // values were carried over into the new file along with the id.
    EXPECT_EQ(written.values.at("Cutoff"), 0.5f) << "the sound itself is kept";
    EXPECT_EQ(Row(key, "name"), "New Name");
    EXPECT_EQ(Row(key, "file_path"), NormalizePresetPath(target));
    EXPECT_EQ(Row(key, "comment"), "moved");
    // Reads the pack's name and origin as one text; the 0 shows that the new pack was created as a
    // user pack.
    EXPECT_EQ(Value(*mController,
                    "SELECT p.name || '/' || p.factory FROM Preset_Id pi JOIN Packs "
                    "p ON p.key_id = pi.pack WHERE pi.key_id = ?",
                    {key}),
              "Other Pack/0");
    EXPECT_EQ(NormalizePresetPath(mController->GetModel().GetCurrentPresetPath()),
              NormalizePresetPath(target))
        << "the current preset follows its file";
}

// A refused edit returns no value and must leave file and row as they were, whether the reason is
// known beforehand, such as an occupied name, or appears during writing. The loop uses one preset
// for all cases, so a case that did change something would also upset those after it.
TEST_F(PresetRowsTest, AnEditThatCannotTakeItsPlaceChangesNothing)
{
    LogCapture log;
    const std::int64_t key = Save(MakeId("Mover", "Pack", false));
    Save(MakeId("Taken", "Pack", false));
    const std::string before = ReadFile(mPaths["Mover"]);

    struct Case
    {
        const char* label;
        std::string name;
        std::string pack;
        bool failWrites;
    };
    const Case cases[] = {
        {"another preset's file", "Taken", kMultipleSelection, false},
        {"a name that leaves the folder", "../../Escape", kMultipleSelection, false},
        {"a pack that is a path", kMultipleSelection, "a/b", false},
        {"a file that cannot be written", "Renamed", kMultipleSelection, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.label);
        // Set in each case, so that writing fails just for the case that asks for it and the
        // others are refused for their own reason.
        mFiles->mFailWrites = test.failWrites;
        PresetEditRecord record = Unchanged();
        record.name = test.name;
        record.pack = test.pack;
        EXPECT_FALSE(mController->updatePreset(record, key, false, false).has_value());
        EXPECT_EQ(ReadFile(mPaths["Mover"]), before);
        EXPECT_EQ(Row(key, "name"), "Mover");
        EXPECT_EQ(Row(key, "file_path"), NormalizePresetPath(mPaths["Mover"]));
    }
    // The failed write must not leave a file under the new name.
    EXPECT_FALSE(fs::exists(mRoot + "/Tarnix V3/User/Pack/Renamed"));
    EXPECT_FALSE(fs::exists(mRoot + "/Escape"));
}

// When several presets are edited together, the fields where they differ hold kMultipleSelection
// and keep their own values: the designers stay "Ada" and "Bo", and the names stay too. Type and
// favourite are given and apply to both presets, and the result is the number of presets edited.
TEST_F(PresetRowsTest, AnEditOfSeveralPresetsLeavesTheirDifferingFieldsAlone)
{
    const std::int64_t first = Save(MakeId("One", "Pack", false, "Bass", "Ada"));
    const std::int64_t second = Save(MakeId("Two", "Pack", false, "Lead", "Bo"));
    PresetEditRecord record = Unchanged();
    record.type = "Pad";
    record.favorite = true;
    EXPECT_EQ(mController->ApplyEditToSelection(record, {first, second}, false), 2);
    const std::string designers =
        "SELECT sd.name FROM Preset_Id pi JOIN Sound_Designers sd ON "
        "sd.key_id = pi.sound_designer WHERE pi.key_id = ?";
    EXPECT_EQ(Value(*mController, designers, {first}), "Ada");
    EXPECT_EQ(Value(*mController, designers, {second}), "Bo");
    EXPECT_EQ(ReadPresetFile(mPaths["Two"]).id.type, "Pad");
    EXPECT_EQ(Row(first, "favorite"), "1");
    EXPECT_EQ(Row(second, "favorite"), "1");
    EXPECT_EQ(Row(second, "name"), "Two");
    // The types nobody uses any more are gone.
    EXPECT_EQ(Column(*mController, "SELECT name FROM Types ORDER BY name"), Names{"Pad"});
}

}  // namespace

namespace {

TEST_F(PresetRowsTest, FactoryFavouritesMoveIntoSidecarsOncePerMachine)
{
    const std::int64_t key = Save(MakeId("Loved", "Pack", true));
    Save(MakeId("Plain", "Pack", true));
    // Marks the row directly in the table, past SetFavorite, so the mark exists in the database
    // while no sidecar holds it. This is the state the migration has to deal with.
    mController->GetModel().GetDatabase().execute(
        "UPDATE Preset_Id SET favorite = 1 WHERE key_id = ?", {key});
    // Closes the library before it is opened again with other options, since the move happens on
    // opening.
    mController.reset();

    auto options = ControllerOptions(&mNow, false);
    options.files = mFiles;
    options.migrateFavorites = true;
    mController = Open(std::move(options));
    PresetDataId loved;
    // Read from the files and not from the row, which was marked all along. The unmarked preset
    // must get no sidecar.
    ASSERT_TRUE(mFiles->ReadPresetId(mPaths["Loved"], loved));
    EXPECT_TRUE(loved.favorite);
    EXPECT_FALSE(fs::exists(
        Meridane::JuceMeridaneLib::StreamPresetFileAccess::GetSidecarPath(mPaths["Plain"])));
    EXPECT_TRUE(fs::exists(mRoot + "/FactoryEdit/Tarnix V3/info.txt"));

    // Once done, a later start leaves the sidecars alone.
    fs::remove(Meridane::JuceMeridaneLib::StreamPresetFileAccess::GetSidecarPath(mPaths["Loved"]));
    mController.reset();
    // The options were moved into the first Open call, so they are built anew before they are used
    // again.
    options = ControllerOptions(&mNow, false);
    options.migrateFavorites = true;
    mController = Open(std::move(options));
    ASSERT_TRUE(mFiles->ReadPresetId(mPaths["Loved"], loved));
    EXPECT_FALSE(loved.favorite);
}

}  // namespace
