/*
 * Exercises the playlist XML file and its exchange with the preset database. InitPlaylistFile()
 * seeds the user's file from the factory file and names the first preset; ParsePlaylistFile() and
 * WritePlaylistFile() turn text into records and back; a controller opened with a file location
 * saves playlist changes to it. In the other direction PlaylistFile works in steps:
 * ParseFromFile(), then CleanPlaylistsInDatabase(), then LoadFromFileIntoDatabase(). Paths below
 * the presets root are stored relative to it, so the tests compare relative text in the file with
 * full paths in the database.
 */
#include "PresetLibraryTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"
#include "jucemeridanelib/PresetBrowser/Playlists/PlaylistFile.h"
#include "wrapperlib/LogCapture.h"

#include <filesystem>

using Meridane::JuceMeridaneLib::CanonicalPresetsRoot;
using Meridane::JuceMeridaneLib::InitPlaylistFile;
using Meridane::JuceMeridaneLib::NormalizePresetPath;
using Meridane::JuceMeridaneLib::ParsePlaylistFile;
using Meridane::JuceMeridaneLib::PlaylistFile;
using Meridane::JuceMeridaneLib::PlaylistFileLocation;
using Meridane::JuceMeridaneLib::PlaylistItem;
using Meridane::JuceMeridaneLib::PlaylistRecord;
using Meridane::JuceMeridaneLib::ResolvePlaylistPath;
using Meridane::JuceMeridaneLib::StoredPlaylistPath;
using Meridane::JuceMeridaneLib::WritePlaylistFile;
using namespace TarnixTest;
namespace fs = std::filesystem;

namespace {

// The parser accepts "rootnode" as document element; the parsing test shows another name being
// refused. The body has to bring its own line ends.
std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rootnode>\n" + body + "</rootnode>\n";
}

class PlaylistFileTest : public PresetLibraryFixture
{
protected:
    // The two files lie in different folders, and neither exists until a test writes it, so a test
    // chooses which of them InitPlaylistFile() finds.
    PlaylistFileLocation Location() const
    {
        return {mFolder / "data/Meridane/Tarnix3/User/plugin.playlist.xml",
                mFolder / "resources/plugin.playlist.xml", mRoot};
    }
    // A controller that keeps its own playlist file at Location().
    std::unique_ptr<PresetBrowserController> OpenWithFile(bool update = false)
    {
        // With update set the controller also runs the library update, which reads the playlist
        // file; without it a test calls the file's steps itself.
        auto options = ControllerOptions(&mNow, update, false);
        options.files = mFiles;
        options.playlistFile = Location();
        return Open(std::move(options));
    }
    PlaylistFile& FileOf(PresetBrowserController& controller)
    {
        // The cast is unchecked and the pointer is dereferenced at once, so the controller must
        // come from OpenWithFile().
        return *static_cast<PlaylistFile*>(controller.GetPlaylistFile());
    }
    // Writes the preset file and its row.
    std::string Add(PresetBrowserController& controller, const std::string& name,
                    const std::string& path = {})
    {
        const PresetDataId id = MakeId(name, "Pack", false);
        // An empty path means the usual place for this id below the root; a test gives its own
        // path to put the preset outside the root.
        const std::string file = path.empty() ? PresetPath(mRoot, id) : path;
        WritePresetAt(file, id);
        controller.AddPresetFromId(id, file, mNow, true);
        // The normalized form is the one the playlist slots are compared with, so callers can use
        // the result directly in their expected maps.
        return NormalizePresetPath(file);
    }
    std::vector<PlaylistRecord> Parse(const std::string& path, bool firstOnly = false)
    {
        std::vector<PlaylistRecord> records;
        // EXPECT does not stop here: after a failed parse the caller still gets the records read
        // before the error.
        EXPECT_TRUE(ParsePlaylistFile(path, records, firstOnly));
        return records;
    }
    // Maps slot number to path for the filled slots. A playlist's content also lists its empty
    // slots, 128 entries in one test below, so they are dropped to keep the expected maps short.
    std::map<int, std::string> Filled(PresetBrowserController& controller, int idx)
    {
        std::map<int, std::string> filled;
        for (const PlaylistItem& item : controller.GetPlaylistContent(idx))
            if (!item.path.empty())
                filled[item.idx] = item.path;
        return filled;
    }
};

TEST_F(PlaylistFileTest, FirstUseSeedsTheUserFileFromTheFactoryFile)
{
    // The preset is really written, because the result of the seeding is used further down to read
    // it. "Cold" has no file and is copied into the user's file all the same.
    const std::string preset = WritePreset(mRoot, MakeId("Warm", "Pads", true));
    WriteFile(Location().factoryFile,
              Xml("<playlist idx=\"0\" name=\"A\">\n"
                  "<item idx=\"0\" path=\"Tarnix V3/Factory/Pads/Warm\"/>\n"
                  "<item idx=\"1\" path=\"Tarnix V3/Factory/Pads/Cold\"/></playlist>\n"
                  "<playlist idx=\"2\" name=\"B\" factory=\"0\"/>\n"));
    const std::string first = InitPlaylistFile(Location());
    // The result is the first item of the first playlist as it is stored, relative to the root.
    EXPECT_EQ(first, "Tarnix V3/Factory/Pads/Warm");
    // The initial preset is the root + "/" + the result.
    PresetData loaded;
    EXPECT_TRUE(PresetData::ReadPresetFile(mRoot + "/" + first, loaded, false));
    EXPECT_EQ(loaded.id.name, "Warm");

    const std::vector<PlaylistRecord> seeded = Parse(Location().userFile);
    ASSERT_EQ(seeded.size(), 2u);
    EXPECT_EQ(seeded[0].name, "A");
    // The factory file gives "A" no flag and "B" the flag 0; both come out as factory playlists,
    // so seeding sets the flag itself.
    EXPECT_TRUE(seeded[0].factory);
    EXPECT_EQ(seeded[0].items.size(), 2u);
    EXPECT_EQ(seeded[1].idx, 2);
    EXPECT_TRUE(seeded[1].factory);
    EXPECT_NE(ReadFile(Location().userFile).find("factory=\"1\""), std::string::npos);

    // Later starts keep the user's file.
    WriteFile(Location().userFile, Xml("<playlist idx=\"0\" name=\"Mine\" factory=\"0\"/>\n"));
    // The result is empty because the user's own first playlist has no item; the factory file,
    // still there with "Warm" in it, is not asked again.
    EXPECT_EQ(InitPlaylistFile(Location()), "");
    EXPECT_EQ(Parse(Location().userFile)[0].name, "Mine");
}

TEST_F(PlaylistFileTest, WithoutAUsableFileThereIsNoInitialPreset)
{
    // No factory file: no user file either.
    EXPECT_EQ(InitPlaylistFile(Location()), "");
    EXPECT_FALSE(fs::exists(Location().userFile));
    // The folder for the user's file is made even when there is nothing to copy into it.
    EXPECT_TRUE(fs::is_directory(fs::path(Location().userFile).parent_path()));

    // A factory file that does not parse is not copied.
    WriteFile(Location().factoryFile, Xml("<playlist idx=\"0\"/>\n"));
    // The playlist lacks its name, which the parser requires.
    EXPECT_EQ(InitPlaylistFile(Location()), "");
    EXPECT_FALSE(fs::exists(Location().userFile));

    // The first playlist has no item.
    WriteFile(Location().userFile, Xml("<playlist idx=\"0\" name=\"Empty\" factory=\"0\"/>\n"
                                       "<playlist idx=\"1\" name=\"Full\" factory=\"0\">"
                                       "<item idx=\"0\" path=\"x\"/></playlist>\n"));
    // "Full" has an item but comes second, and the search for an initial preset does not go on to
    // it.
    EXPECT_EQ(InitPlaylistFile(Location()), "");

    // The user folder cannot be made (a file is in the way): logged, no exception.
    WriteFile(mFolder / "blocked", "");
    PlaylistFileLocation blocked = Location();
    // "blocked" is a regular file, so no folder can be made below it.
    blocked.userFile = mFolder / "blocked/User/plugin.playlist.xml";
    LogCapture log;
    EXPECT_EQ(InitPlaylistFile(blocked), "");
    EXPECT_TRUE(log.Contains("Cannot create the playlist folder"));
    // No location at all.
    EXPECT_EQ(InitPlaylistFile(PlaylistFileLocation{}), "");
}

TEST_F(PlaylistFileTest, ParsingReadsWhatItCanAndReportsTheFirstError)
{
    struct Case
    {
        const char* name;
        std::string content;
        bool read;
        std::size_t records;
        std::string logged;
    };
    // The record count shows what survives an error. Playlists completed before it are kept, so
    // the first row gives 1; the playlist in which the error lies is not added, so an item without
    // a path gives 0. A missing factory flag is logged but is no error.
    const Case cases[] = {
        {"a playlist without name",
         Xml("<playlist idx=\"0\" name=\"A\" factory=\"0\"/>\n"
             "<playlist idx=\"1\" factory=\"0\"/>\n"),
         false, 1, "Attribute (name) required not defined"},
        {"a playlist without idx", Xml("<playlist name=\"A\" factory=\"0\"/>\n"), false, 0,
         "Attribute (idx) required not defined"},
        {"a factory flag other than 0 or 1",
         Xml("<playlist idx=\"0\" name=\"A\" factory=\"yes\"/>\n"), false, 0, "required 0 or 1"},
        {"an item without path",
         Xml("<playlist idx=\"0\" name=\"A\" factory=\"0\"><item idx=\"0\"/>"
             "</playlist>\n"),
         false, 0, "Attribute (path) required not defined"},
        {"another document element", "<playlists><playlist idx=\"0\" name=\"A\"/></playlists>",
         false, 0, "Error on opening playlist XML file"},
        {"broken XML", "<rootnode><playlist idx=\"0\"", false, 0,
         "[XML] Error on parse playlist file"},
        {"an empty file", "", false, 0, "[XML] Error on parse playlist file"},
        {"no factory flag", Xml("<playlist idx=\"0\" name=\"A\"/>\n"), true, 1,
         "you should define a factory attribute for each playlist"},
        {"other names ignored, numbers read like atoi",
         Xml("<other/><Playlist idx=\"1\" name=\"x\"/><playlist idx=\" 7th\" name=\"y\" "
             "factory=\"1\"><thing/><item idx=\"+2\" path=\"p\"/></playlist>\n"),
         true, 1, ""},
    };
    for (const Case& c : cases)
    {
        // The rows share one file, each overwriting the last. The checks after the loop read what
        // the final row left, so that row has to stay at the end.
        WriteFile(Location().userFile, c.content);
        LogCapture log;
        std::vector<PlaylistRecord> records;
        EXPECT_EQ(ParsePlaylistFile(Location().userFile, records, false), c.read) << c.name;
        EXPECT_EQ(records.size(), c.records) << c.name;
        // An empty text means that the row makes no claim about the log.
        if (!c.logged.empty())
        {
            EXPECT_TRUE(log.Contains(c.logged)) << c.name << ": " << log.Text();
        }
    }
    std::vector<PlaylistRecord> records;
    ASSERT_TRUE(ParsePlaylistFile(Location().userFile, records, false));
    // Leading space and trailing letters are passed over: " 7th" gives 7 and "+2" gives 2. The
    // element "Playlist" with a capital letter is not taken for a playlist.
    EXPECT_EQ(records[0].idx, 7);
    EXPECT_TRUE(records[0].factory);
    ASSERT_EQ(records[0].items.size(), 1u);
    EXPECT_EQ(records[0].items[0].idx, 2);

    // A missing file is a failure too, unlike a well-formed file without playlists.
    fs::remove(Location().userFile);
    EXPECT_FALSE(ParsePlaylistFile(Location().userFile, records, false));
}

TEST_F(PlaylistFileTest, ItemPathsAreRelativeToTheRootAtASeparatorBoundary)
{
    const std::string root = CanonicalPresetsRoot(mRoot);
    WritePresetAt(mFolder / "elsewhere/Lead", MakeId("Lead", "x", false));
    // Gives the stored path a real file below the root, which the older forms with a leading
    // separator are resolved to further down.
    WritePresetAt(root + "/Tarnix V3/User/P/Pad", MakeId("Pad", "P", false));
    struct Case
    {
        std::string full;
        std::string stored;
    };
    // The second row has the root as a plain text prefix, but the next character is "2" and no
    // separator, so the path stays whole. The root itself has nothing after it and stays whole as
    // well.
    const Case cases[] = {
        {root + "/Tarnix V3/User/P/Pad", "Tarnix V3/User/P/Pad"},
        {root + "2/Tarnix V3/User/P/Pad", root + "2/Tarnix V3/User/P/Pad"},  // a sibling folder
        {NormalizePresetPath(mFolder / "elsewhere/Lead"),
         NormalizePresetPath(mFolder / "elsewhere/Lead")},
        {root, root},
    };
    for (const Case& c : cases)
    {
        // Storing and resolving must undo each other, or a path would change with a save and a
        // load.
        EXPECT_EQ(StoredPlaylistPath(root, c.full), c.stored) << c.full;
        EXPECT_EQ(ResolvePlaylistPath(root, c.stored), c.full) << c.stored;
    }
    // Older files: a leading separator, "\" separators.
    EXPECT_EQ(ResolvePlaylistPath(root, "/Tarnix V3/User/P/Pad"), root + "/Tarnix V3/User/P/Pad");
    // Both the leading separator and the ones between the names are converted, so the result
    // equals that of the line above.
    EXPECT_EQ(ResolvePlaylistPath(root, "\\Tarnix V3\\User\\P\\Pad"),
              root + "/Tarnix V3/User/P/Pad");
    // A missing file outside the root stays whole.
    EXPECT_EQ(ResolvePlaylistPath(root, "/gone/Lead"), "/gone/Lead");
    // Here the root already ends in the separator, and "a/b" must not lose its first letter to a
    // second one being skipped.
    EXPECT_EQ(StoredPlaylistPath("/", "/a/b"), "a/b");
}

TEST_F(PlaylistFileTest, SavingWritesTheFilledSlotsAndLoadingReadsThemBack)
{
    std::string inside;
    std::string outside;
    std::string sibling;
    // Holds an apostrophe, angle brackets, an ampersand and quotes, so the name survives only if
    // the writer escapes it and the parser undoes that.
    const std::string name = "Bob's <set> & \"mix\"";
    {
        // The scope closes the first controller before its database file is removed below.
        auto controller = OpenWithFile();
        inside = Add(*controller, "Pad");
        outside = Add(*controller, "Lead", mFolder / "elsewhere/Lead");
        // A folder beside the root whose name starts with the root's name; its path has to be
        // stored whole.
        sibling = Add(*controller, "Bass", mRoot + "2/Tarnix V3/User/Pack/Bass");
        controller->AddPlaylist(name, 4, false);
        controller->AddPlaylist("Empty", 9, true);
        controller->AddPresetToPlaylist(inside, 4, 0);
        controller->AddPresetToPlaylist(outside, 4, 5);
        controller->AddPresetToPlaylist(sibling, 4, 7);
        // The same preset again: a playlist may hold one preset in several slots, and both have to
        // come back.
        controller->AddPresetToPlaylist(inside, 4, 8);
    }
    const std::vector<PlaylistRecord> records = Parse(Location().userFile);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, name);
    EXPECT_EQ(records[0].idx, 4);
    EXPECT_FALSE(records[0].factory);
    std::vector<std::pair<int, std::string>> items;
    for (const PlaylistItem& item : records[0].items)
        items.emplace_back(item.idx, item.path);
    // Four items for four filled slots: the empty slots between them are left out, and the numbers
    // 0, 5, 7 and 8 keep the positions.
    EXPECT_EQ(items, (std::vector<std::pair<int, std::string>>{{0, "Tarnix V3/User/Pack/Pad"},
                                                               {5, outside},
                                                               {7, sibling},
                                                               {8, "Tarnix V3/User/Pack/Pad"}}));
    // A playlist without any filled slot is still written, with its flag, so that it is not lost.
    EXPECT_TRUE(records[1].items.empty());
    EXPECT_TRUE(records[1].factory);

    // A new library loads the same playlists from the file.
    fs::remove(mDatabasePath);
    auto controller = OpenWithFile();
    // The presets are added again because the new database does not know them, and loading fills
    // slots with known presets only.
    Add(*controller, "Pad");
    Add(*controller, "Lead", mFolder / "elsewhere/Lead");
    Add(*controller, "Bass", mRoot + "2/Tarnix V3/User/Pack/Bass");
    PlaylistFile& file = FileOf(*controller);
    // Parsing comes first, since the load takes no records as argument and works on what the parse
    // has kept.
    ASSERT_TRUE(file.ParseFromFile());
    file.LoadFromFileIntoDatabase();
    EXPECT_EQ(Filled(*controller, 4),
              (std::map<int, std::string>{{0, inside}, {5, outside}, {7, sibling}, {8, inside}}));
    ASSERT_EQ(controller->GetPlaylists().size(), 2u);
    EXPECT_EQ(controller->GetPlaylists()[0].name, name);
    EXPECT_TRUE(controller->GetPlaylists()[1].factory);
}

TEST_F(PlaylistFileTest, AFileThatDoesNotParseIsNeverReplaced)
{
    // A flag of "maybe" is refused by the parser, though the XML itself is well formed. That makes
    // the file unusable but still worth keeping.
    const std::string damaged =
        Xml("<playlist idx=\"0\" name=\"Hand edited\" factory=\"maybe\"/>\n");
    WriteFile(Location().userFile, damaged);
    LogCapture log;
    auto controller = OpenWithFile();
    // A change to the playlists leads to a save, which has to leave the damaged file alone.
    controller->AddPlaylist("Live", 0, false);
    EXPECT_EQ(ReadFile(Location().userFile), damaged);
    EXPECT_TRUE(log.Contains("it is kept as it is"));
    // The refusal lies in the writer itself, so a direct call is turned down as well.
    EXPECT_FALSE(WritePlaylistFile(Location().userFile, {}));
    EXPECT_EQ(ReadFile(Location().userFile), damaged);

    // The update neither cleans nor loads: the database keeps its playlists.
    controller.reset();
    controller = OpenWithFile(true);
    ASSERT_EQ(controller->GetPlaylists().size(), 1u);
    EXPECT_EQ(controller->GetPlaylists()[0].name, "Live");

    // An empty file holds nothing to keep.
    WriteFile(Location().userFile, "");
    // An empty file does not parse either, but it is the exception: it may be replaced.
    EXPECT_TRUE(WritePlaylistFile(Location().userFile, {}));
    EXPECT_TRUE(Parse(Location().userFile).empty());
}

TEST_F(PlaylistFileTest, CleaningRemovesWhatTheFileNoLongerHas)
{
    auto controller = OpenWithFile();
    const std::string a = Add(*controller, "A");
    const std::string b = Add(*controller, "B");
    const std::string c = Add(*controller, "C");
    controller->AddPlaylist("Keep", 0, false);
    controller->AddPlaylist("Gone", 1, false);
    controller->AddPlaylist("Factory", 2, true);
    controller->AddPlaylist("After", 3, false);
    // A goes into two slots, of which the file will name only slot 0. Cleaning must therefore
    // compare slot and path together, not just ask whether the preset occurs.
    for (int slot : {0, 4})
        controller->AddPresetToPlaylist(a, 0, slot);
    controller->AddPresetToPlaylist(b, 0, 1);
    controller->AddPresetToPlaylist(c, 0, 2);
    controller->AddPresetToPlaylist(b, 3, 0);
    // C stays in the database and in the file text below and loses just its file on disk. That
    // text is written after the last playlist change, because such a change saves the file and
    // would overwrite it.
    fs::remove(c);

    // The file: "Keep" holds A in slot 0 and C in slot 2; "Gone" moved to idx 5.
    WriteFile(Location().userFile,
              Xml("<playlist idx=\"0\" name=\"Keep\" factory=\"0\">"
                  "<item idx=\"0\" path=\"Tarnix V3/User/Pack/A\"/>"
                  "<item idx=\"2\" path=\"Tarnix V3/User/Pack/C\"/></playlist>\n"
                  "<playlist idx=\"5\" name=\"Gone\" factory=\"0\">"
                  "<item idx=\"3\" path=\"Tarnix V3/User/Pack/B\"/></playlist>\n"));
    LogCapture log;
    PlaylistFile& file = FileOf(*controller);
    ASSERT_TRUE(file.ParseFromFile());
    // Cleaning only removes. "Gone" has the same name in the file but the index 5 instead of 1, so
    // the playlist at index 1 counts as not found.
    file.CleanPlaylistsInDatabase();
    // Slot 4 (A again, not in the file) and 1 (B) go, slot 2 (C's file is gone) too; slot 0
    // stays. "Gone" is deleted; "After" follows a factory playlist and is left alone.
    EXPECT_EQ(Filled(*controller, 0), (std::map<int, std::string>{{0, a}}));
    std::vector<int> idx;
    for (const auto& playlist : controller->GetPlaylists())
        idx.push_back(playlist.idx);
    // Index 1 is gone and 5 is not there yet; loading adds it below.
    EXPECT_EQ(idx, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(Filled(*controller, 3), (std::map<int, std::string>{{0, b}}));
    EXPECT_TRUE(
        log.Contains("[Playlist Cleaning] Playlist Gone [idx:1] on db not found on file : Delete"));
    EXPECT_TRUE(log.Contains("[Playlist Cleaning] Preset " + b +
                             " [playlist idx:0] on db not found on file : Delete"));
    EXPECT_TRUE(log.Contains("[Playlist Cleaning] Preset " + c +
                             " [playlist idx:0] on db not found filesystem : Delete"));

    // Loading then brings "Gone" back at its new idx; C's missing file is skipped.
    file.LoadFromFileIntoDatabase();
    EXPECT_EQ(Filled(*controller, 5), (std::map<int, std::string>{{3, b}}));
    // Slot 2 is not filled again, although the file still names C there.
    EXPECT_EQ(Filled(*controller, 0), (std::map<int, std::string>{{0, a}}));
    EXPECT_TRUE(
        log.Contains("[Playlist] Preset " + c + " not found on filesystem for playlist Keep"));
}

TEST_F(PlaylistFileTest, LoadingRefusesOutOfRangeNumbersAndEmptiesSlotsOfUnknownPresets)
{
    auto controller = OpenWithFile();
    const std::string a = Add(*controller, "A");
    // A file on disk without a row in the library, which is what makes this preset unknown.
    WritePresetAt(mRoot + "/Tarnix V3/User/Pack/Unlisted", MakeId("Unlisted", "Pack", false));
    controller->AddPlaylist("Live", 0, false);
    controller->AddPresetToPlaylist(a, 0, 3);
    // Slot 6 has lost its row: an unknown preset makes none, a known one does.
    controller->GetModel().GetDatabase().execute("DELETE FROM Preset_Playlists WHERE idx = 6");
    // Slot 3 held A and is emptied by the unknown preset. Slot 200 is refused, and slot 1 takes A
    // through a path with backslashes. Slot 6 is named twice: the unknown preset leaves it without
    // a row, then A gets one. The playlist at index 400 is refused and the one without a name is
    // not added.
    const std::vector<PlaylistRecord> records = {
        {"Live",
         0,
         false,
         {{3, "Tarnix V3/User/Pack/Unlisted"},
          {200, "Tarnix V3/User/Pack/A"},
          {1, "\\Tarnix V3\\User\\Pack\\A"},
          {6, "Tarnix V3/User/Pack/Unlisted"},
          {6, "Tarnix V3/User/Pack/A"}}},
        {"Far", 400, false, {{0, "Tarnix V3/User/Pack/A"}}},
        {"", 7, false, {}},
    };
    LogCapture log;
    FileOf(*controller).LoadFromFileIntoDB(records, true);
    EXPECT_EQ(Filled(*controller, 0), (std::map<int, std::string>{{1, a}, {6, a}}));
    // Slot 200 has added no entry to the playlist.
    EXPECT_EQ(controller->GetPlaylistContent(0).size(), 128u);
    EXPECT_EQ(controller->GetPlaylists().size(), 1u);
    EXPECT_TRUE(log.Contains("Playlist slot 200 refused"));
    EXPECT_TRUE(log.Contains("Playlist Far refused: index 400"));

    // Without relative paths the stored text is used as it is.
    FileOf(*controller).LoadFromFileIntoDB({{"Live", 0, false, {{2, a}}}}, false);
    EXPECT_EQ(Filled(*controller, 0), (std::map<int, std::string>{{1, a}, {2, a}, {6, a}}));
}

// The library update parses the file after this product's folder, cleans and loads.
TEST_F(PlaylistFileTest, TheUpdateLoadsThePlaylistFileIntoANewLibrary)
{
    const std::string warm = NormalizePresetPath(WritePreset(mRoot, MakeId("Warm", "Pads", true)));
    WriteFile(Location().factoryFile, Xml("<playlist idx=\"0\" name=\"Start\"><item idx=\"0\" "
                                          "path=\"Tarnix V3/Factory/Pads/Warm\"/></playlist>\n"));
    // Has to run before the controller opens, because the update during opening reads the user's
    // file that this call creates.
    ASSERT_EQ(InitPlaylistFile(Location()), "Tarnix V3/Factory/Pads/Warm");

    auto controller = OpenWithFile(true);
    EXPECT_TRUE(controller->GetLastUpdateStats().playlistsSynced);
    ASSERT_EQ(controller->GetPlaylists().size(), 1u);
    EXPECT_EQ(controller->GetPlaylists()[0].name, "Start");
    // The factory file gave no flag; it was set when the user's file was seeded.
    EXPECT_TRUE(controller->GetPlaylists()[0].factory);
    EXPECT_EQ(Filled(*controller, 0), (std::map<int, std::string>{{0, warm}}));

    // A change is written back, relative to the root.
    controller->AddPresetToPlaylist(warm, 0, 9);
    const std::vector<PlaylistRecord> records = Parse(Location().userFile);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].items.size(), 2u);
    // The slot was filled with the full path, and the file gets the relative one.
    EXPECT_EQ(records[0].items[1].path, "Tarnix V3/Factory/Pads/Warm");
}

}  // namespace
