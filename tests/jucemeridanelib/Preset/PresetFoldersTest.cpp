// The presets root and its fallback, instrument folders, the names that may become files, and
// the preset vocabulary's texts that other parts compare.

#include "basictools/LogTestSupport.h"
#include "jucemeridanelib/Preset/PresetFolders.h"
#include "jucemeridanelib/Preset/PresetVocabulary.h"
#include "wrapperlib/LogCapture.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>

using namespace Meridane::JuceMeridaneLib;
using TarnixTest::LogCapture;
using TarnixTest::ScopedEnv;
using TarnixTest::ScopedLogConfig;
using TarnixTest::TempFolder;

TEST(PresetFolders, TheRootIsMadeUnderTheDataFolderAndFallsBackNextToTheResources)
{
    ScopedLogConfig config("description info\n");
    LogCapture log;
    TempFolder temp;
    const std::string data = temp / "data";
    // Ends in a slash, as the data folder does in the first call. The fallback is a sibling of
    // this folder: bundle/resources/ leads to bundle/preset.
    const std::string resources = temp / "bundle/resources/";

    // Missing: created under the data folder, never in the fallback.
    EXPECT_EQ(ResolvePresetsRootFolder(data + "/", resources), data + "/Meridane/Presets");
    EXPECT_TRUE(std::filesystem::is_directory(data + "/Meridane/Presets"));
    EXPECT_FALSE(std::filesystem::exists(temp / "bundle/preset"));
    EXPECT_TRUE(log.Contains("[CONF] Presets located on " + data + "/Meridane/Presets"));

    // A data folder that cannot hold it (a file in its way), or none at all: the fallback.
    std::ofstream(temp / "blocked") << "x";
    EXPECT_EQ(ResolvePresetsRootFolder(temp / "blocked", resources), temp / "bundle/preset");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "bundle/preset"));
    EXPECT_EQ(ResolvePresetsRootFolder("", resources), temp / "bundle/preset");

    // Neither: no root at all rather than one at the file system's root.
    EXPECT_EQ(ResolvePresetsRootFolder("", ""), "");
}

TEST(PresetFolders, TheRootFollowsTheDataFolderOverride)
{
    TempFolder temp;
    // Has to be set before the resources singleton is first used. The singleton lives as long as
    // the process, so if an earlier test has already set it up, the override comes too late and
    // the test is skipped instead of failing.
    ScopedEnv data(Meridane::kProgramDataDirEnv, temp.Path());
    Meridane::Resources* resources = Meridane::CSingleton<Meridane::Resources>::GetInstance();
    if (resources->GetProgramDataFolder() != temp.Path())
        GTEST_SKIP() << "the resources were set up before this test";
    EXPECT_EQ(GetPresetsRootFolder(), temp / "Meridane/Presets");
    EXPECT_TRUE(std::filesystem::is_directory(temp / "Meridane/Presets"));
}

TEST(PresetFolders, InstrumentFolders)
{
    EXPECT_EQ(GetInstrumentPresetsFolder("/p", 3), "/p/Tarnix V3");
    EXPECT_EQ(GetInstrumentPresetsFolder("/p/", 1), "/p/Corvale 2");
    EXPECT_EQ(GetInstrumentPresetsFolder("/p", 19), "/p/Test Plugin");
    // 0 and 20 lie just outside rows 1 and 19, which both have folders above. An unknown row gives
    // an empty string, not the presets root itself.
    for (const int32_t row : {0, 20, -1, 1000})
        EXPECT_EQ(GetInstrumentPresetsFolder("/p", row), "") << row;
    // An empty root must give an empty folder, since joining would make /Tarnix V3 at the file
    // system's root.
    EXPECT_EQ(GetInstrumentPresetsFolder("", 3), "");
}

TEST(PresetFolders, SafeNames)
{
    // Dots are fine next to other characters, leading or trailing, and so are colons and letters
    // outside ASCII.
    for (const std::string& name :
         std::vector<std::string>{"Pad", "Wait...", "..Pad", "a b", "Pad: Warm", "Ünïcode ♪",
                                  std::string(250, 'x')})
        EXPECT_TRUE(IsSafePresetName(name)) << name;
    // Names made only of dots and spaces are refused, so ".. " fails where "..Pad" passes. The
    // explicit length 3 keeps the NUL inside the string; without it the name would be just "a" and
    // pass.
    for (const std::string& name :
         {std::string(), std::string("."), std::string(".."), std::string(".. "),
          std::string(" . "), std::string("   "), std::string("a/b"), std::string("/"),
          std::string("a\\b"), std::string("a\0b", 3), std::string("a\x1F"), std::string("a\x7F"),
          std::string(251, 'x')})
        EXPECT_FALSE(IsSafePresetName(name)) << name;
}

TEST(PresetFolders, TemporaryFileNamesAreUniqueAndRecognised)
{
    const std::string first = MakeTemporaryFileName();
    const std::string second = MakeTemporaryFileName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(IsTemporaryPresetFileName(first));
    EXPECT_FALSE(IsTemporaryPresetFileName("Pad"));
    // A hidden file whose name merely starts with .preset- is not taken for a temporary one, so
    // scanners don't skip it.
    EXPECT_FALSE(IsTemporaryPresetFileName(".preset-notes"));
}

TEST(PresetFolders, CurrentTimeInSeconds)
{
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t now = GetCurrentTimeInSeconds();
    EXPECT_GE(now, before);
    // Allows for the clock ticking over between the two calls; exact equality would fail now and
    // then.
    EXPECT_LE(now, before + 2);
}

TEST(PresetVocabulary, LoaderModesAndCharacteristics)
{
    EXPECT_EQ(kPresetLoaderModes.at("single"), 0);
    EXPECT_EQ(kPresetLoaderModes.at("multi"), 1);
    EXPECT_EQ(kPresetLoaderModes.at("all"), 2);
    // The lookup is case-sensitive. count is used because at would throw on a missing key.
    EXPECT_EQ(kPresetLoaderModes.count("Single"), 0u);
    EXPECT_EQ(kPresetLoaderModes.count("ALL"), 0u);

    // Stops the test on a wrong size, because front and back are undefined on an empty list.
    ASSERT_EQ(kDefaultCharacteristics.size(), 18u);
    EXPECT_EQ(kDefaultCharacteristics.front(), "Acid");
    EXPECT_EQ(kDefaultCharacteristics.back(), "Soundtrack");
    EXPECT_TRUE(std::is_sorted(kDefaultCharacteristics.begin(), kDefaultCharacteristics.end()));
    // A sorted list may still hold equal neighbours, so the set is needed to show that the 18
    // entries differ.
    EXPECT_EQ(std::set<std::string>(kDefaultCharacteristics.begin(), kDefaultCharacteristics.end())
                  .size(),
              18u);
}
