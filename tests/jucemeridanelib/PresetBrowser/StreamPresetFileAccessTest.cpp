/*
 * Checks StreamPresetFileAccess against real files under a temporary folder that each disk test
 * makes for itself. Files written by the support helpers are read back through the class, and a
 * preset written by the class is read back through a helper, so one side checks the other. The
 * name rules need no disk and are checked from a table.
 */
#include "PresetTreeSupport.h"
#include "basictools/LogTestSupport.h"

#include "jucemeridanelib/PresetBrowser/Library/PresetFileAccess.h"

#include <gtest/gtest.h>

#include <filesystem>

using Meridane::JuceMeridaneLib::PresetDataFactoryModified;
using Meridane::JuceMeridaneLib::StreamPresetFileAccess;
using namespace TarnixTest;

TEST(StreamPresetFileAccessTest, TheIdentityFollowsTheFileAndAFactorySidecar)
{
    TempFolder folder;
    StreamPresetFileAccess files;
    PresetDataId written = MakeId("Inside Name", "Inside Pack", true);
    // A file renamed and moved by hand: its place is believed.
    const std::string path = folder / "Presets/Tarnix V3/Factory/Real Pack/Real Name";
    WritePresetAt(path, written);

    // Name and pack come from the last two path elements, not from the "Inside" values stored in
    // the file. With no sidecar yet, favorite reads false.
    PresetDataId id;
    ASSERT_TRUE(files.ReadPresetId(path, id));
    EXPECT_EQ(id.name, "Real Name");
    EXPECT_EQ(id.pack, "Real Pack");
    EXPECT_FALSE(id.favorite);

    id.favorite = true;
    ASSERT_TRUE(files.WriteFavoriteSidecar(path, id));
    // The sidecar mirrors the preset's path below "Presets/FactoryEdit" with ".info" appended.
    // Both ReadPresetId and ReadPreset must merge its favorite flag.
    const std::string sidecar =
        folder / "Presets/FactoryEdit/Tarnix V3/Factory/Real Pack/Real Name.info";
    ASSERT_TRUE(std::filesystem::exists(sidecar));
    PresetDataId again;
    ASSERT_TRUE(files.ReadPresetId(path, again));
    EXPECT_TRUE(again.favorite);
    PresetData whole;
    ASSERT_TRUE(files.ReadPreset(path, whole));
    EXPECT_TRUE(whole.id.favorite);
    EXPECT_EQ(whole.values.at("Cutoff"), 0.5f);

    // Unreadable: false, the target untouched.
    WriteFile(folder / "garbage", "22 serialization::archive 17 nonsense");
    // Filled beforehand, so a failed read that cleared or overwrote the name would show.
    PresetDataId untouched = MakeId("Keep", "Me", false);
    EXPECT_FALSE(files.ReadPresetId(folder / "garbage", untouched));
    EXPECT_FALSE(files.ReadPresetId(folder / "missing", untouched));
    EXPECT_EQ(untouched.name, "Keep");
}

TEST(StreamPresetFileAccessTest, AWriteReplacesTheFileOnlyWhenComplete)
{
    TempFolder folder;
    StreamPresetFileAccess files;
    PresetData preset;
    preset.id = MakeId("Saved", "Pack", false);
    // Neither "a" nor "b" exists yet, so the write has to create the parent folders.
    const std::string path = folder / "a/b/Saved";
    ASSERT_TRUE(files.WritePreset(path, preset));
    EXPECT_EQ(ReadPresetFile(path).id.name, "Saved");
    // A folder in the way: refused, nothing left behind.
    EXPECT_FALSE(files.WritePreset(folder / "a", preset));
    // The iterator is not recursive: the one entry expected in "a" is the folder "b" from the
    // first write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "a"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(StreamPresetFileAccessTest, NamesThatMayBecomePathElements)
{
    StreamPresetFileAccess files;
    // The last two rows pin the length limit: 250 characters pass, 251 do not.
    const std::pair<std::string, bool> cases[] = {
        {"Fat Bass", true},
        {"Bob's (old) [v2]", true},
        {"Ünïcode", true},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"a\\b", false},
        {std::string("a\nb"), false},
        {std::string(250, 'x'), true},
        {std::string(251, 'x'), false},
    };
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(files.IsSafeName(name), safe) << name;
    // A leading dot alone does not decide it: the temporary name is skipped, "." is not.
    EXPECT_TRUE(files.IsSkippedFileName(".preset-12-3.tmp"));
    EXPECT_FALSE(files.IsSkippedFileName("."));
    EXPECT_FALSE(files.IsSkippedFileName("Pad"));
    EXPECT_EQ(files.GetInstrumentFolderName(3), "Tarnix V3");
    EXPECT_EQ(files.GetInstrumentFolderName(0), "");
    EXPECT_EQ(files.GetDefaultCharacteristics().size(), 18u);
}
