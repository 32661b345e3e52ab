#include "jucemeridanelib/PresetBrowser/Database/PresetLibraryPaths.h"

#include "jucemeridanelib/Preset/PresetFolders.h"

#include "basictools/LogTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using Meridane::JuceMeridaneLib::GetDatabasePath;
using Meridane::JuceMeridaneLib::NormalizePresetPath;
using Meridane::JuceMeridaneLib::ResolvePresetsRootFolder;

TEST(PresetLibraryPaths, TheDatabaseLivesInThePresetsRootOfTheDataFolder)
{
    TarnixTest::TempFolder data;
    // The presets root is the preset model's (with its fallback and folder creation).
    const std::string root = ResolvePresetsRootFolder(data.Path(), "");
    EXPECT_EQ(root, data / "Meridane/Presets");
    EXPECT_EQ(GetDatabasePath(root), data / "Meridane/Presets/db.db3");
    EXPECT_EQ(GetDatabasePath("/x/Presets//"), "/x/Presets/db.db3");
}

TEST(PresetLibraryPaths, OneFileHasOneKeyAndLetterCaseIsKept)
{
    TarnixTest::TempFolder folder;
    const std::string root = std::filesystem::canonical(folder.Path()).string();
    TarnixTest::WriteFile(root + "/Pack/Pad.tpr", "a");
    TarnixTest::WriteFile(root + "/pack/PAD.tpr", "b");
    std::filesystem::create_directory_symlink(root + "/Pack", root + "/Link");

    struct Case
    {
        std::string mPath;
        std::string mKey;
    };
    const Case cases[] = {
        {root + "/Pack/Pad.tpr", root + "/Pack/Pad.tpr"},
        {root + "/pack/PAD.tpr", root + "/pack/PAD.tpr"},  // another file, not the same key
        {root + "/Pack/./../Pack//Pad.tpr", root + "/Pack/Pad.tpr"},
        {root + "/Link/Pad.tpr", root + "/Pack/Pad.tpr"},
        {root + "/Pack/", root + "/Pack"},
        {root + "/Pack/Gone/../Ünïcødé 'x'.tpr", root + "/Pack/Ünïcødé 'x'.tpr"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizePresetPath(c.mPath), c.mKey) << c.mPath;

    // A relative path is taken from the current folder.
    EXPECT_EQ(NormalizePresetPath("Some/Preset.tpr"),
              std::filesystem::current_path().string() + "/Some/Preset.tpr");

    // Deleting the file does not change its key, so its row is still found and removed.
    const std::string before = NormalizePresetPath(root + "/Link/Pad.tpr");
    std::filesystem::remove(root + "/Pack/Pad.tpr");
    EXPECT_EQ(NormalizePresetPath(root + "/Link/Pad.tpr"), before);
}
