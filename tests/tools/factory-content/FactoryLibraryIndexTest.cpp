// The factory pack as the preset library sees it: the generated tree, installed under a presets
// root as the plug-in installs it, is indexed by the library update like any pack, each preset
// with its factory pack, type, sound designer and characteristics.
#include "tools/factory-content/FactoryContentWriter.h"
#include "tools/factory-content/FactoryPresetBuilder.h"

#include "FactoryTestSupport.h"

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/Preset/FactoryPresetInstall.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/PresetBrowser/Controller/PresetBrowserController.h"
#include "jucemeridanelib/PresetBrowser/PresetDatabaseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::BuildResourcesFolder;
using TarnixTest::ShippedPack;
using TarnixTest::TempFolder;

// The pack goes into an empty presets root, the controller indexes that root while it is being
// constructed, and SQL queries then read the index back. The pack's source supplies the expected
// side of the comparisons and the database the actual side, so a value lost in generating,
// installing or indexing shows up here.
TEST(FactoryLibraryIndexTest, TheLibraryIndexesTheFactoryPackWithItsTypesAndCharacteristics)
{
    TarnixTest::CoutCapture quiet;
    TempFolder folder;
    const std::string root = folder / "Presets";
    std::filesystem::create_directories(root);
    // Installed as the plug-in installs it on first use: read-only copies under the root.
    const FactoryInstallReport installed =
        InstallFactoryPresets(FactoryPresetsRoot(BuildResourcesFolder()), root);
    // The root was created just above and holds nothing yet, so each preset has to count as
    // installed and none as skipped.
    EXPECT_EQ(installed.mInstalled, static_cast<int>(ShippedPack().mPresets.size()));
    EXPECT_EQ(installed.mSkipped, 0);

    PresetBrowserControllerOptions options;
    options.update = true;
    // The queries below follow the constructor without any wait, so the update has to be finished
    // when it returns.
    options.asynchronous = false;
    options.model.mSqliteSearch = TarnixTest::SystemSqlite();
    PresetBrowserController controller(root + "/db.db3", {GetInstrumentName(kTarnixInstrument)},
                                       GetInstrumentName(kTarnixInstrument), std::move(options));
    Database& database = controller.GetModel().GetDatabase();

    const FactoryPackSource& pack = ShippedPack();
    // The count covers the whole table, so a stray extra preset fails here just as a missing one
    // does.
    EXPECT_EQ(TarnixTest::QueryValue(database, "SELECT COUNT(*) FROM Preset_Id"),
              std::to_string(pack.mPresets.size()));
    // Name and flag are joined into one text: a pack X with factory 1 reads "X/1". Comparing with
    // a one-element list also fails when presets point at a second pack.
    EXPECT_EQ(TarnixTest::QueryColumn(database,
                                      "SELECT name || '/' || factory FROM Packs WHERE "
                                      "key_id IN (SELECT pack FROM Preset_Id)"),
              std::vector<std::string>{pack.mPackName + "/1"});
    for (const FactoryPresetSource& preset : pack.mPresets)
    {
        SCOPED_TRACE(preset.mName);
        // The lookup uses the name alone, which relies on preset names being unique within the
        // pack.
        const std::string key =
            TarnixTest::QueryValue(database, "SELECT key_id FROM Preset_Id WHERE name = ?",
                                   {preset.mName});
        // std::stoll throws on an empty text, so a preset that was not indexed has to end the test
        // here.
        ASSERT_FALSE(key.empty());
        const SqlParams row = {std::stoll(key)};
        // The inner join yields a row only if the preset's type key exists in Types, so the link
        // is tested along with the name.
        EXPECT_EQ(TarnixTest::QueryValue(database,
                                         "SELECT t.name FROM Preset_Id pi JOIN Types t ON "
                                         "t.key_id = pi.type WHERE pi.key_id = ?",
                                         row),
                  preset.mType);
        EXPECT_EQ(TarnixTest::QueryValue(database,
                                         "SELECT sd.name FROM Preset_Id pi JOIN Sound_Designers sd "
                                         "ON sd.key_id = pi.sound_designer WHERE pi.key_id = ?",
                                         row),
                  preset.mSoundDesigner);
        EXPECT_EQ(TarnixTest::QueryValue(database,
                                         "SELECT instrument_key FROM Preset_Id WHERE key_id = ?",
                                         row),
                  std::to_string(kTarnixInstrument));
        std::vector<std::string> characteristics = TarnixTest::QueryColumn(
            database,
            "SELECT c.name FROM Characteristics c JOIN Preset_Characteristics pc ON "
            "pc.characteristic_key = c.key_id WHERE pc.preset_key = ? ORDER BY c.name",
            row);
        std::vector<std::string> expected = preset.mCharacteristics;
        // The source may list characteristics in any order, so both sides are sorted by name. A
        // characteristic linked twice still fails, because the lists then differ in length.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(characteristics, expected);
    }
}
