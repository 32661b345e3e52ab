// What processor and controller do alike at start-up and around their states: the user data
// folder, the initial preset file, the state debug dump and the preset-player product's
// resources folders.

#include "wrapperlib/Shared/IParametersModifier.h"
#include "wrapperlib/Shared/UserDataFolder.h"

#include "basictools/LogTestSupport.h"
#include "basictools/resources/Resources.h"
#include "jucemeridanelib/Preset/InstrumentTable.h"
#include "jucemeridanelib/Preset/PresetData.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

using Meridane::CSingleton;
using Meridane::Resources;
using Meridane::JuceMeridaneLib::PresetData;
using Meridane::WrapperLib::IParametersModifier;
using TarnixTest::LogCapture;
using TarnixTest::ScopedEnv;
using TarnixTest::ScopedLogConfig;
using TarnixTest::TempFolder;

namespace {

// Gives each test a data folder and a resources folder of its own. The first is reached through
// the environment variable, the second is set on the shared Resources object, which is dropped
// again at the end.
class ModifierServicesTest : public ::testing::Test
{
protected:
    ModifierServicesTest()
    {
        // Starts from a new Resources object, so that folders set or added by an earlier test do
        // not carry over.
        CSingleton<Resources>::DestroyInstance();
        CSingleton<Resources>::GetInstance()->SetResourcesFolder(mResources.Path());
    }
    ~ModifierServicesTest() override { CSingleton<Resources>::DestroyInstance(); }

    std::string ProductFolder() const
    {
        // The product name is asked of the current Resources object on each call, so the result
        // follows that object and is not fixed when the fixture is built.
        return mData.Path() + "/Meridane/" + CSingleton<Resources>::GetInstance()->GetProductName();
    }

    static PresetData Preset(int32_t inInstrument, float inCutoff)
    {
        PresetData preset;
        preset.id.name = "Init";
        preset.id.instrument = inInstrument;
        preset.values["Cutoff"] = inCutoff;
        return preset;
    }

    static void WritePreset(const std::string& inPath, const PresetData& inPreset)
    {
        // An output file stream creates the file but not its folders, so these have to exist
        // first.
        std::filesystem::create_directories(std::filesystem::path(inPath).parent_path());
        std::ofstream file(inPath, std::ios::binary);
        PresetData::SaveToStream(file, inPreset);
    }

    TempFolder mData;
    // Has to stay below mData: members are initialised in the order of their declaration, and this
    // one reads the folder's path. In the other direction, the variable's guard is destroyed
    // before the folder it points to.
    ScopedEnv mDataEnv{Meridane::kProgramDataDirEnv, mData.Path()};
    TempFolder mResources;
};

}  // namespace

TEST_F(ModifierServicesTest, UserFoldersLieUnderTheApplicationDataFolder)
{
    EXPECT_EQ(Meridane::WrapperLib::GetUserDataFolder(), ProductFolder());
    EXPECT_EQ(Meridane::WrapperLib::GetUserTmpFolder(), ProductFolder() + "/tmp");

    // Without a data folder there is no place to write: never the system's /tmp.
    ScopedEnv noData(Meridane::kProgramDataDirEnv, std::string("/"));
    // HOME and XDG_DATA_HOME go as well, so no other variable can supply a data folder in place of
    // the first.
    ScopedEnv noHome("HOME", std::nullopt);
    ScopedEnv noXdg("XDG_DATA_HOME", std::nullopt);
    CSingleton<Resources>::DestroyInstance();
    EXPECT_EQ(Meridane::WrapperLib::GetUserDataFolder(), "");
    // The temporary folder is normally the user folder plus "/tmp". Appending that to an empty
    // user folder would give the system's /tmp, so the empty case has to stay empty.
    EXPECT_EQ(Meridane::WrapperLib::GetUserTmpFolder(), "");
}

TEST_F(ModifierServicesTest, InitialPresetIsReadFromItsFolder)
{
    WritePreset(mData / "presets/Bank/Init", Preset(3, 0.25f));
    PresetData read;
    // The last argument is the product's own instrument. It matches the preset's instrument 3
    // here, so the preset comes back unchanged.
    ASSERT_TRUE(IParametersModifier::InitPresetPath("Bank/Init", mData / "presets", read, 3));
    EXPECT_EQ(read, Preset(3, 0.25f));

    // The preset player turns a preset of another instrument into slot 1 of a multi preset and
    // keeps its own presets as they are.
    ASSERT_TRUE(IParametersModifier::InitPresetPath("Bank/Init", mData / "presets", read, 1));
    // The preset now belongs to the player, instrument 1. Its former instrument 3 moves to the
    // first slot child, and its value is renamed from Cutoff to _Slot1_Cutoff: slot 1 in the name
    // is index 0 in slotChildren.
    EXPECT_EQ(read.id.instrument, 1);
    ASSERT_EQ(read.slotChildren.size(), 2u);
    EXPECT_EQ(read.slotChildren[0].instrument, 3);
    EXPECT_FLOAT_EQ(read.values.at("_Slot1_Cutoff"), 0.25f);
    WritePreset(mData / "presets/Bank/Multi", Preset(1, 0.5f));
    ASSERT_TRUE(IParametersModifier::InitPresetPath("Bank/Multi", mData / "presets", read, 1));
    EXPECT_EQ(read, Preset(1, 0.5f));
}

TEST_F(ModifierServicesTest, MissingOrDamagedInitialPresetLeavesThePresetAlone)
{
    const PresetData before = Preset(3, 0.75f);
    PresetData preset = before;
    LogCapture log;
    const std::string missing = mData / "presets";
    // The empty name leads to the bare folder path with a slash at its end, which is reported as
    // not found just like a file that is absent.
    for (const std::string& name : {std::string(), std::string("Nowhere")})
    {
        EXPECT_FALSE(IParametersModifier::InitPresetPath(name, missing, preset, 3));
        EXPECT_TRUE(
            log.Contains("Load preset failed [File not found] \n[LOG] ## initPresetPath = " + name +
                         "\n[LOG] ## path = " + missing + "/" + name))
            << log.Text();
    }
    // A file that is not a preset archive is the caller's to report.
    TarnixTest::WriteFile(mData / "presets/Broken", "22 serialization::archive 17 garbage");
    // Unlike a missing file, which returns false and logs, damaged contents raise an exception.
    // The preset still equals its old value afterwards, so a failed read leaves nothing half
    // loaded in it.
    EXPECT_ANY_THROW(IParametersModifier::InitPresetPath("Broken", missing, preset, 3));
    EXPECT_EQ(preset, before);
}

TEST_F(ModifierServicesTest, StateDumpIsWrittenOnlyWhenTheStateCategoryDebugs)
{
    const std::string dump = ProductFolder() + "/debug_getStateProcessor.bin";
    // Without the debug setting the call returns without creating the file.
    IParametersModifier::DumpStateToFile(Preset(3, 0.5f), "debug_getStateProcessor.bin");
    EXPECT_FALSE(std::filesystem::exists(dump));

    // Switches on debug output for the state category; the same call as before now writes the
    // file.
    ScopedLogConfig config("state debug\n");
    IParametersModifier::DumpStateToFile(Preset(3, 0.5f), "debug_getStateProcessor.bin");
    std::ifstream file(dump, std::ios::binary);
    PresetData read;
    // The dump has the same format as a saved preset, so it can be loaded back and compared whole.
    PresetData::LoadFromStream(read, file);
    EXPECT_EQ(read, Preset(3, 0.5f));
    // Nothing lands in the resources folder, which is read-only once installed.
    EXPECT_TRUE(std::filesystem::is_empty(mResources.Path()));
}

TEST_F(ModifierServicesTest, PresetPlayerFindsTheResourcesOfEveryHostedInstrument)
{
    Resources& resources = *CSingleton<Resources>::GetInstance();
    // The product gets a folder of its own inside the temporary one, because the folders of the
    // hosted instruments are also looked for next to it.
    const std::string product = mResources / "Corvale";
    resources.SetResourcesFolder(product + "/data/resources");
    // Builds the ordinary search list first, so that the copy taken next is a baseline for what
    // the player adds.
    resources.BuildSearchPaths();
    const std::vector<std::string> before = resources.GetSearchFolders();

    // Any other product changes nothing.
    IParametersModifier::AddPresetPlayerResourcePaths(3);
    EXPECT_EQ(resources.GetSearchFolders(), before);

    IParametersModifier::AddPresetPlayerResourcePaths(1);
    const std::vector<std::string> folders = resources.GetSearchFolders();
    // The folder was set without a slash at the end and is reported with one, the form the search
    // folders below have too.
    EXPECT_EQ(resources.GetResourcesFolder(), product + "/data/resources/");
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), product + "/data/resources/");
    // Row 2 is the first hosted instrument, taken as a sample for all rows.
    const std::string name = Meridane::JuceMeridaneLib::GetInstrumentFullName(2);
    // Each hosted instrument adds two places: its own product folder beside this one, and a folder
    // with its name inside this product's resources.
    for (const std::string& expected : {mResources.Path() + "/" + name + "/data/resources/",
                                        product + "/data/resources/" + name + "/resources/"})
        EXPECT_NE(std::find(folders.begin(), folders.end(), expected), folders.end()) << expected;
    // Rows 0 and 1 are not hosted; 18 rows, two folders each, plus the resources folder.
    EXPECT_EQ(folders.size(), before.size() + 18 * 2 + 1);

    // A second start only reorders.
    IParametersModifier::AddPresetPlayerResourcePaths(1);
    // The same 37 folders come up again, and the unchanged size shows that none is entered twice.
    EXPECT_EQ(resources.GetSearchFolders().size(), folders.size());
}
