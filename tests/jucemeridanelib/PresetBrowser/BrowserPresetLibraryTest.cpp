/*
 * Runs PresetLibraryFiles against the real browser database instead of a fake one.
 * BrowserPresetLibrary stands between them: saves, lookups and imports made through the files
 * object end up as rows read or written by the controller. The single test follows one database
 * through a save, unique names and an import, so each step relies on the rows left by the one
 * before.
 */
#include "PresetLibraryTestSupport.h"

#include "jucemeridanelib/Preset/PresetLibraryFiles.h"
#include "jucemeridanelib/PresetBrowser/Controller/BrowserPresetLibrary.h"

#include <filesystem>

using Meridane::JuceMeridaneLib::BrowserPresetLibrary;
using Meridane::JuceMeridaneLib::PresetLibraryFiles;
using namespace TarnixTest;

namespace {

class BrowserPresetLibraryTest : public PresetLibraryFixture
{
protected:
    void SetUp() override { mController = OpenQuiet(); }

    // The id is built with the factory flag false, so the saved file belongs under the User
    // folder.
    PresetData Preset(const std::string& name, const std::string& pack)
    {
        PresetData preset;
        preset.id = MakeId(name, pack, false);
        preset.values["Cutoff"] = 0.75f;
        return preset;
    }

    std::unique_ptr<PresetBrowserController> mController;
};

// The preset files save, look up and import through the browser's database.
TEST_F(BrowserPresetLibraryTest, ThePresetFilesReachTheBrowsersDatabase)
{
    // Both objects work on the fixture's controller, so the SQL checks below see the rows that the
    // files object caused.
    BrowserPresetLibrary library(*mController);
    PresetLibraryFiles files(mRoot, &library);

    ASSERT_TRUE(files.SavePresetFileAndUpdatePresetList(Preset("Pad", "Mine"), 0));
    const std::string path = mRoot + "/Tarnix V3/User/Mine/Pad";
    EXPECT_EQ(Value(*mController, "SELECT file_path FROM Preset_Id WHERE name = 'Pad'"), path);
    EXPECT_TRUE(files.PresetExistsInDatabase(MakeId("Pad", "Mine", false)));
    PresetData read;
    ASSERT_TRUE(files.ReadPresetFromDatabase(MakeId("Pad", "Mine", false), read));
    EXPECT_EQ(read.values.at("Cutoff"), 0.75f);

    // Names and packs taken in the database are made unique.
    EXPECT_EQ(files.MakeUniquePresetName("Pad"), "Pad_1");
    EXPECT_EQ(files.MakeUniquePackName("Mine"), "Mine_1");
    // Lead is not in the database yet, so it comes back without a suffix; the import below relies
    // on this too.
    EXPECT_EQ(files.MakeUniquePresetName("Lead"), "Lead");

    // An import lands in the database and makes the playlists panel reload.
    FakePlaylistList playlists;
    // Registered before the import so that it receives the reload, and the playlist row inserted
    // next gives that reload a name to deliver.
    mController->SetPlaylistsList(&playlists);
    mController->GetModel().GetDatabase().execute(
        "INSERT INTO Playlists (name, idx, instrument_id, factory) VALUES ('Live', 0, ?, 0)",
        {kTarnixRow});
    const std::string archive = mFolder / "export.zip";
    ASSERT_TRUE(files.Export(archive, {Preset("Lead", "Other")}));
    const auto result = files.Import(archive);
    // The message takes the first problem only if there is one, as indexing an empty list would be
    // undefined.
    ASSERT_EQ(result.imported.size(), 1u) << (result.problems.empty() ? "" : result.problems[0]);
    // Pad from the save and Lead from the import. Exporting Lead did not add it, or the import
    // would have met an existing preset.
    EXPECT_EQ(Value(*mController, "SELECT COUNT(*) FROM Preset_Id"), "2");
    EXPECT_EQ(playlists.mNames, std::vector<std::string>{"Live"});
}

}  // namespace
